// A field of the settings dialogs: one value, shown decoded, that keeps the bytes it was read as
// until the user changes it.
#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QString>

class ValueField : public QLineEdit {
    Q_OBJECT
public:
    // typingLimit: the most characters the user's edits may make of the text; 0 for no limit.
    ValueField(const QByteArray& bytes, QWidget* parent, int typingLimit = 0);

    // Shows the bytes decoded, from their start, and keeps them.
    void SetBytes(const QByteArray& bytes);

    // The bytes last set while the field shows them unchanged; otherwise the text, in UTF-8.
    // Never holds a line break.
    QByteArray Bytes() const { return value_; }

private:
    void UpdateValue();

    QByteArray bytes_;
    QString shown_;
    // What Bytes gives.
    QByteArray value_;
};
