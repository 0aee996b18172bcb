// A conversation: its exact text as bytes, shown read-only and decoded for display.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPlainTextEdit>

// Appending is cheap on the bytes; the view catches up once per event-loop turn, so a flood
// of lines costs one view update per turn rather than one per line.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);

    // The conversation: every appended piece followed by CR LF.
    const QByteArray& Text() const { return text_; }
    // Appends one piece; line breaks inside it are kept.
    void Append(QByteArrayView piece);
    void Clear();

private:
    void ShowPending();

    QByteArray text_;
    QList<QByteArray> pending_;
    bool showScheduled_ = false;
};
