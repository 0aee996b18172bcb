// Text files as lines of bytes.
#include "platform/TextFile.h"

#include "platform/Bytes.h"
#include "platform/Failure.h"

#include <QFile>
#include <QSaveFile>

// Reads a file whole and splits it into lines, or writes one through the callback overload of
// WriteFile, in which the other two writers end.
QList<QByteArray> ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure::CannotOpenFile(path);
    return SplitLines(file.readAll(), EmptyLines::Kept);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    WriteFile(path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

void WriteFile(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    QSaveFile file(path);
    // The order matters: commit() comes only after a full write, and without it QSaveFile discards
    // its temporary file and leaves the old one.
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit())
        throw Failure::CannotCreateFile(path);
}

void WriteLines(const QString& path, const QList<QByteArray>& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    WriteFile(path, text);
}
