// The program's failure texts.
#include "platform/Failure.h"

#include <QDir>

// Builds the program's exceptions: the factories put a path, in the platform's own separators, or
// an index into a fixed text, and the constructor stores it as UTF-8 for Message() to decode.
Failure::Failure(const QString& message) : std::runtime_error(message.toStdString()) {}

Failure Failure::CannotOpenFile(const QString& path)
{
    return Failure(QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path)));
}

Failure Failure::CannotCreateFile(const QString& path)
{
    return Failure(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
}

Failure Failure::ListIndexOutOfBounds(int index)
{
    return Failure(QStringLiteral("List index out of bounds (%1)").arg(index));
}
