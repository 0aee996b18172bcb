// The input strip shared by the status, private and channel windows.
#include "windows/InputStrip.h"

#include "windows/ConversationStyle.h"

#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int kStripHeight = 39;
constexpr int kMargin = 4;

} // namespace

InputStrip::InputStrip(int buttonHeight, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kStripHeight);
    Edit1 = new QLineEdit(this);
    StyleInputField(Edit1);
    Edit1->setAccessibleName(QStringLiteral("Mensaje"));
    SpeedButton1 = new QToolButton(this);
    StyleSaveButton(SpeedButton1, 23, buttonHeight);
    SpeedButton1->setAccessibleName(QStringLiteral("Guardar Conversación"));
}

void InputStrip::resizeEvent(QResizeEvent*)
{
    // The field takes the width the button leaves; both stand centred in the strip. Placed by
    // hand: a layout would cost its own events in each of thousands of windows.
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    const int inner = height() - 2 * kMargin;
    const QSize button = SpeedButton1->size();
    const int buttonX = width() - kMargin - button.width();
    SpeedButton1->move(buttonX, kMargin + (inner - button.height()) / 2);
    const int fieldHeight = std::min(inner, Edit1->sizeHint().height());
    Edit1->setGeometry(kMargin, kMargin + (inner - fieldHeight) / 2,
                       std::max(0, buttonX - spacing - kMargin), fieldHeight);
}
