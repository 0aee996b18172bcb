// The last conversation lines of a log, read backwards from its end.
#pragma once

#include "log/LogLine.h"

#include <QList>
#include <QString>

// The most bytes of one line that ReadLogTail returns; a longer line is cut to its start.
constexpr qsizetype kMaxTailLineBytes = 64 * 1024;

struct LogTail {
    // The conversation lines, oldest first; markers and lines of another shape are left out.
    QList<LoggedLine> lines;
    // How many bytes of the file were read to find them.
    qint64 bytesRead = 0;
};

// The last count conversation lines of the log at path, read in blocks from its end, so a long
// log costs no more than its last lines do. A line longer than kMaxTailLineBytes comes cut to
// its first kMaxTailLineBytes bytes, marked cut: memory stays bounded, though finding where
// such a line starts reads it through. A last line without its "\n" (a write cut short) counts
// like any other. No lines for a file that is missing or cannot be read.
LogTail ReadLogTail(const QString& path, int count);
