// The input strip shared by the status, private and channel windows.
#include "windows/InputStrip.h"

#include "windows/ConversationStyle.h"

#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int kMargin = 4;

} // namespace

InputStrip::InputStrip(int buttonHeight, QWidget* window)
    : Edit1(new QLineEdit(window)), SpeedButton1(new QToolButton(window))
{
    StyleInputField(Edit1);
    Edit1->setAccessibleName(QStringLiteral("Mensaje"));
    StyleSaveButton(SpeedButton1, 23, buttonHeight);
    SpeedButton1->setAccessibleName(QStringLiteral("Guardar Conversación"));
}

void InputStrip::Place(const QRect& strip) const
{
    const int spacing =
        Edit1->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, Edit1);
    const int inner = strip.height() - 2 * kMargin;
    const int top = strip.y() + kMargin;
    const QSize button = SpeedButton1->size();
    const int buttonX = strip.right() + 1 - kMargin - button.width();
    SpeedButton1->move(buttonX, top + (inner - button.height()) / 2);
    const int fieldHeight = std::min(inner, Edit1->sizeHint().height());
    const int fieldX = strip.x() + kMargin;
    Edit1->setGeometry(fieldX, top + (inner - fieldHeight) / 2,
                       std::max(0, buttonX - spacing - fieldX), fieldHeight);
}

void InputStrip::Hide() const
{
    Edit1->hide();
    SpeedButton1->hide();
}

bool InputStrip::IsHidden() const
{
    return Edit1->isHidden();
}
