// The input strip at the bottom of a conversation window: the typing field and the save button.
#pragma once

#include "windows/BodyGeometry.h"

class QLineEdit;
class QToolButton;
class QWidget;

// The field and the button are parts of the window itself, placed by it: a panel of their own
// would be one more widget in each of the thousands of windows a flood of senders can open.
class InputStrip {
public:
    // A field and a save button 23 pixels wide and buttonHeight high, made in window.
    InputStrip(int buttonHeight, QWidget* window);

    // The strip's measures as the style and the field's font give them now.
    StripMeasures Measures() const;
    // Puts the field and the button where places says.
    void Place(const BodyPlaces& places) const;
    void Hide() const;
    bool IsHidden() const;

    QLineEdit* const Edit1;
    QToolButton* const SpeedButton1;
};
