// The find field that floats over the top of a conversation and finds text in it.
#pragma once

#include "conversation/Search.h"

#include <QLineEdit>
#include <optional>

class Memo;

// A small field at the top right of a conversation view, hidden until opened. Typing finds the
// newest match; Enter or F3 goes to the next one upwards, Shift+Enter or Shift+F3 downwards.
// Each match is selected and scrolled into view. Escape hides the field and emits Closed.
class FindBar : public QLineEdit {
    Q_OBJECT
public:
    explicit FindBar(Memo* memo);

    // Shows the field with the keyboard in it, its text selected.
    void Open();
    // Finds the next match going up (the newest first) or down from the last one.
    void FindNext(bool upwards);

signals:
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    void Show(std::optional<TextMatch> match);

    Memo* memo_;
    std::optional<TextMatch> match_;
};
