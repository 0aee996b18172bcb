// Cuts received text into lines, keeping an unfinished line until the rest of it arrives.
#pragma once

#include <QByteArray>
#include <QList>

// Each step cuts at CR LF when the remaining text holds one anywhere, otherwise at CR;
// text after the last line end waits for the next chunk. A CR at the very end also waits,
// since its LF may come first thing in the next chunk. Text that waits longer than
// kMaxPending bytes without a line end is dropped.
class LineCutter {
public:
    static constexpr qsizetype kMaxPending = 64 * 1024;

    // Returns the complete lines of the pending text followed by the chunk, without their ends.
    QList<QByteArray> Feed(const QByteArray& chunk);
    void Reset() { pending_.clear(); }

private:
    QByteArray pending_;
};
