// Up, Down, Tab and Shift+Tab in a conversation's input field: the lines sent before, and
// nicks completed.
#pragma once

#include "conversation/TypedHistory.h"
#include "protocol/NickCompletion.h"

#include <QObject>

class QLineEdit;

class InputKeys : public QObject {
public:
    // Watches field, and is destroyed with it. matcher gives the nicks that complete a word.
    InputKeys(QLineEdit* field, NickMatcher matcher);

    // A line was sent from the field.
    void Record(const QByteArray& sent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Recall(bool older);
    bool Complete(bool forward);

    QLineEdit* field_;
    NickMatcher matcher_;
    TypedHistory history_;
    NickCompleter completer_;
};
