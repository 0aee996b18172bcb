// The settings dialog's decisions on its file.
#include "settings/SettingsFiles.h"

#include "platform/Text.h"

// Converts settings between file lines, values and shown text, without touching the file itself.
// An automatic nick is built from the time, 09:05:07 giving "inv090507".
QByteArray AutomaticNick(QTime now)
{
    return "inv" + now.toString(QStringLiteral("HHmmss")).toLatin1();
}

SettingsRead ReadSettings(const QList<QByteArray>& lines, QTime now)
{
    SettingsRead read;
    for (int i = 0; i < kSettingsLineCount; ++i) {
        if (i >= lines.size()) {
            read.missingLine = i;
            break;
        }
        // Only a nick of exactly one blank is replaced. StoredValue writes an empty nick that way,
        // so one left empty gets a new automatic nick at each reading.
        read.values.append(i == kNickLine && lines[i] == " " ? AutomaticNick(now) : lines[i]);
    }
    return read;
}

QByteArray StoredValue(const QByteArray& value)
{
    return value.isEmpty() ? QByteArray(" ") : value;
}

QList<QByteArray> SettingsLines(const QList<QByteArray>& values)
{
    QList<QByteArray> lines;
    for (const QByteArray& value : values)
        lines.append(StoredValue(value));
    return lines;
}

QString ShownValue(QByteArrayView bytes)
{
    return DecodeForDisplay(bytes).replace(QChar(0), QChar(0x2400));
}
