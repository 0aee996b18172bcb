// The lines of a log file: conversation lines with their local date and time, and the markers
// that say when a log was opened and closed.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <optional>

// The length of "YYYY-MM-DD HH:MM:SS ", the prefix of every conversation line.
constexpr qsizetype kLogTimeBytes = 20;

// "YYYY-MM-DD HH:MM:SS " (time in local time) + line + "\n". The line's bytes are kept as they
// are, except that each CR, LF and NUL becomes one blank: a window line holds none, and one
// that did must still give one log line, never two. An invalid time is written as
// "0000-00-00 00:00:00", which ParseLogLine does not take as a conversation line.
QByteArray LogLine(const QDateTime& time, QByteArrayView line);

// The same into out, with the prefix given: what LogLine is made of, for a writer that reuses
// one second's prefix for many lines.
void AppendLogLine(QByteArray& out, QByteArrayView prefix, QByteArrayView line);
// "YYYY-MM-DD HH:MM:SS " for time, in local time.
QByteArray LogTimePrefix(const QDateTime& time);

// "--- Registro abierto el YYYY-MM-DD HH:MM:SS\n" and "--- Registro cerrado el ...\n".
QByteArray LogOpenedLine(const QDateTime& time);
QByteArray LogClosedLine(const QDateTime& time);

// A conversation line read back from a log.
struct LoggedLine {
    QDateTime time;   // local time, to the second
    QByteArray bytes; // the line as the window had it
    bool cut = false; // only its start was read (ReadLogTail's limit)
};

// A log line (without its "\n") read back: its time and bytes when it starts with a valid
// "YYYY-MM-DD HH:MM:SS " prefix; nothing for the markers, an empty line, a line torn before
// the end of its prefix and any line that is not this format.
std::optional<LoggedLine> ParseLogLine(QByteArrayView line);
