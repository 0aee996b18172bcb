// The input strip at the bottom of a conversation window: the typing field and the save button.
#pragma once

#include <QRect>

class QLineEdit;
class QToolButton;
class QWidget;

// The field and the button are parts of the window itself, placed by it: a panel of their own
// would be one more widget in each of the thousands of windows a flood of senders can open.
class InputStrip {
public:
    static constexpr int kHeight = 39;

    // A field and a save button 23 pixels wide and buttonHeight high, made in window.
    InputStrip(int buttonHeight, QWidget* window);

    // Places both in the strip's rectangle: the field takes the width the button leaves, and
    // both stand centred in the strip's height.
    void Place(const QRect& strip) const;
    void Hide() const;
    bool IsHidden() const;

    QLineEdit* const Edit1;
    QToolButton* const SpeedButton1;
};
