// The input strip shared by the status, private and channel windows.
#include "windows/InputStrip.h"

#include "windows/ConversationStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

InputStrip::InputStrip(int buttonHeight, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(39);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Edit1 = new QLineEdit(this);
    StyleInputField(Edit1);
    Edit1->setAccessibleName(QStringLiteral("Mensaje"));
    SpeedButton1 = new QToolButton(this);
    StyleSaveButton(SpeedButton1, 23, buttonHeight);
    SpeedButton1->setAccessibleName(QStringLiteral("Guardar Conversación"));
    layout->addWidget(Edit1, 1);
    layout->addWidget(SpeedButton1);
}
