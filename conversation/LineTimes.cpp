// The times of lines as the view shows them.
#include "conversation/LineTimes.h"

#include <QDateTime>

QString MarginTime(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("HH:mm"));
}

QString FullTime(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch)
        .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}
