// The settings dialog's decisions: reading the five-line settings file, the automatic nick,
// the server list's sorted order and the lines both files are written with.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// The settings in the order the file keeps them: server, port, nick, user name, full name.
constexpr int kSettingsLineCount = 5;
constexpr int kNickLine = 2;

// What a reading of "ConfigIRC.cfg" gives before it stops.
struct SettingsRead {
    // The values read, in file order, up to the first missing line; a nick of one blank is
    // already replaced by the automatic nick.
    QStringList values;
    // The zero-based number of the first missing line; none when all five were there.
    std::optional<int> missingLine;
};

// Reads the settings from the file's lines; lines after the fifth are ignored. Values are
// taken exactly as read and decoded for display.
SettingsRead ReadSettings(const QList<QByteArray>& lines, QTime now);

// The nick that stands in for a stored blank: "inv" and the time as hhmmss, 24-hour clock.
QString AutomaticNick(QTime now);

// What a field's text is stored as: an empty text becomes one blank, any other stays.
QString StoredValue(const QString& text);

// The lines of "ConfigIRC.cfg" for the values in file order, each stored as StoredValue.
QList<QByteArray> SettingsLines(const QStringList& values);

// True when a sorts before b, comparing without regard to the case of the letters a-z.
bool SortsBefore(const QString& a, const QString& b);

// Where entry goes in a sorted list: after every entry that does not sort after it, so an
// entry equal to others, with or without regard to case, goes after them.
qsizetype SortedPosition(const QStringList& sorted, const QString& entry);

// The lines of a list file, decoded for display, each put at its sorted place.
QStringList SortedEntries(const QList<QByteArray>& lines);

// The lines of a list file for the entries, in their order.
QList<QByteArray> ListLines(const QStringList& entries);
