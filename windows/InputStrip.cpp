// The input strip shared by the status, private and channel windows.
#include "windows/InputStrip.h"

#include "windows/ConversationStyle.h"

#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

// Both widgets are children of window, which deletes them; the strip itself frees nothing, so its
// pointers are valid only while window lives.
InputStrip::InputStrip(int buttonHeight, QWidget* window)
    : Edit1(new QLineEdit(window)), SpeedButton1(new QToolButton(window))
{
    StyleInputField(Edit1);
    Edit1->setAccessibleName(QStringLiteral("Mensaje"));
    StyleSaveButton(SpeedButton1, 23, buttonHeight);
    SpeedButton1->setAccessibleName(QStringLiteral("Guardar Conversación"));
}

StripMeasures InputStrip::Measures() const
{
    StripMeasures measures;
    measures.spacing =
        Edit1->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, Edit1);
    // The button gives its current size but the field its hint, so a field stretched by Place
    // doesn't alter the next measures.
    measures.button = SpeedButton1->size();
    measures.fieldHeight = Edit1->sizeHint().height();
    return measures;
}

void InputStrip::Place(const BodyPlaces& places) const
{
    SpeedButton1->setGeometry(places.button);
    Edit1->setGeometry(places.field);
}

void InputStrip::Hide() const
{
    Edit1->hide();
    SpeedButton1->hide();
}

bool InputStrip::IsHidden() const
{
    // The field answers for both, as Hide hides them together; a hidden window alone doesn't make
    // this true.
    return Edit1->isHidden();
}
