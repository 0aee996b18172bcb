// Window titles that show their text exactly.
#include "protocol/WindowTitle.h"

QString LiteralTitle(const QString& text)
{
    QString title = text;
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
