// The settings dialog's decisions: reading the five-line settings file, the automatic nick, the
// lines the file is written with, and how a value read from a file is shown.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

// The settings in the order the file keeps them: server, port, nick, user name, full name.
constexpr int kSettingsLineCount = 5;
constexpr int kNickLine = 2;

// What a reading of "ConfigIRC.cfg" gives before it stops.
struct SettingsRead {
    // The values read, in file order, up to the first missing line; a nick of one blank is
    // already replaced by the automatic nick.
    QList<QByteArray> values;
    // The zero-based number of the first missing line; none when all five were there.
    std::optional<int> missingLine;
};

// Reads the settings from the file's lines; lines after the fifth are ignored. Values are
// taken exactly as read: the bytes they are sent and written back as.
SettingsRead ReadSettings(const QList<QByteArray>& lines, QTime now);

// The nick that stands in for a stored blank: "inv" and the time as hhmmss, 24-hour clock.
QByteArray AutomaticNick(QTime now);

// What a value is stored as: an empty value becomes one blank, any other stays.
QByteArray StoredValue(const QByteArray& value);

// The lines of "ConfigIRC.cfg" for the values in file order, each stored as StoredValue.
QList<QByteArray> SettingsLines(const QList<QByteArray>& values);

// How a value read from a file is shown: decoded for display, a NUL as the visible U+2400,
// since a field or list shows nothing for U+0000.
QString ShownValue(QByteArrayView bytes);
