// The input strip at the bottom of a conversation window: the typing field and the save button.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class InputStrip : public QWidget {
    Q_OBJECT
public:
    // A strip 39 pixels high whose save button is 23 wide and buttonHeight high.
    InputStrip(int buttonHeight, QWidget* parent);

    QLineEdit* Edit1;
    QToolButton* SpeedButton1;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
