// The one failure type of the program: it carries the text the user is shown.
#pragma once

#include <QString>
#include <stdexcept>

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message);

    QString Message() const { return QString::fromUtf8(what()); }

    static Failure CannotOpenFile(const QString& path);
    static Failure CannotCreateFile(const QString& path);
    static Failure ListIndexOutOfBounds(int index);
};
