// Text files as lines of bytes: read with any line end, written with CR LF after every line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;

// Reads the lines of a text file. A line ends at CR LF, CR or LF; a NUL is a byte like any other.
// Throws Failure ("Cannot open file ...") when the file cannot be read.
QList<QByteArray> ReadLines(const QString& path);

// Writes every line followed by CR LF. The file is replaced only once the whole text is
// written; throws Failure ("Cannot create file ...") and leaves an existing file as it was.
void WriteLines(const QString& path, const QList<QByteArray>& lines);

// Writes the bytes exactly as given, with the same all-or-nothing replacement.
void WriteFile(const QString& path, const QByteArray& bytes);
// The same, with the bytes written by write, which returns false when a write failed: a long
// text goes to the file piece by piece, never whole in memory.
void WriteFile(const QString& path, const std::function<bool(QIODevice&)>& write);
