// TForm3: the connection settings dialog.
#include "settings/Unit3.h"

#include "platform/TypingLimit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm3::TForm3(const QString& filesDirectory, QWidget* parent)
    : QDialog(parent), filesDirectory_(filesDirectory)
{
    setWindowTitle(QStringLiteral("Configuración"));
    Edit1 = new QLineEdit(QStringLiteral("localhost"), this);
    Edit2 = new QLineEdit(QStringLiteral("6667"), this);
    LimitTyping(Edit2, 4);
    Edit5 = new QLineEdit(QStringLiteral("charlador"), this);
    LimitTyping(Edit5, 9);
    Edit3 = new QLineEdit(QStringLiteral("SoyYo"), this);
    Edit4 = new QLineEdit(QStringLiteral("Mi Nombre Completo"), this);

    auto* portAndNick = new QHBoxLayout;
    Edit2->setFixedWidth(50);
    portAndNick->addWidget(Edit2);
    portAndNick->addWidget(new QLabel(QStringLiteral("Nick"), this));
    portAndNick->addWidget(Edit5, 1);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Servidor"), Edit1);
    form->addRow(QStringLiteral("Puerto"), portAndNick);
    form->addRow(QStringLiteral("Usuario"), Edit3);
    form->addRow(QStringLiteral("Nombre completo"), Edit4);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    form->addRow(buttons);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Edit5);
}
