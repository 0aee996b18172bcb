// How the time a line arrived is shown, in local time.
#pragma once

#include <QString>

// In the margin before the line: "HH:MM".
QString MarginTime(qint64 secondsSinceEpoch);
// In the line's tooltip: the date and the time, "dd/MM/yyyy HH:mm:ss".
QString FullTime(qint64 secondsSinceEpoch);
