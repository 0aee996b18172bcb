// Cuts received text into lines, keeping an unfinished line until the rest of it arrives.
#pragma once

#include <QByteArray>
#include <QList>

// Each step cuts at CR LF when the remaining text holds one anywhere, otherwise at CR;
// text after the last line end waits for the next chunk. A CR at the very end also waits,
// since its LF may come first thing in the next chunk. Text that waits longer than
// kMaxPending bytes without a line end is dropped; the cutter counts what it dropped of a
// line until that line ends, so that each too long line is reported once, with its size.
class LineCutter {
public:
    static constexpr qsizetype kMaxPending = 64 * 1024;

    // Returns the complete lines of the pending text followed by the chunk, without their ends.
    QList<QByteArray> Feed(const QByteArray& chunk);
    // The sizes in bytes, line end not counted, of the lines that ended in the chunks fed since
    // the last call and of which text was dropped; each such line once.
    QList<qsizetype> TakeTooLong();
    void Reset();

private:
    QByteArray pending_;
    // Bytes dropped so far of the line not yet ended.
    qsizetype dropped_ = 0;
    QList<qsizetype> tooLong_;
};
