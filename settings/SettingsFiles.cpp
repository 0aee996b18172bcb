// The settings dialog's decisions on its two files.
#include "settings/SettingsFiles.h"

#include "platform/Text.h"

#include <algorithm>

namespace {

char16_t FoldLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? char16_t(u - u'A' + u'a') : u;
}

} // namespace

QString AutomaticNick(QTime now)
{
    return QStringLiteral("inv") + now.toString(QStringLiteral("HHmmss"));
}

SettingsRead ReadSettings(const QList<QByteArray>& lines, QTime now)
{
    SettingsRead read;
    for (int i = 0; i < kSettingsLineCount; ++i) {
        if (i >= lines.size()) {
            read.missingLine = i;
            break;
        }
        QString value = DecodeForDisplay(lines[i]);
        if (i == kNickLine && value == QStringLiteral(" "))
            value = AutomaticNick(now);
        read.values.append(value);
    }
    return read;
}

QString StoredValue(const QString& text)
{
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QList<QByteArray> SettingsLines(const QStringList& values)
{
    QList<QByteArray> lines;
    for (const QString& value : values)
        lines.append(StoredValue(value).toUtf8());
    return lines;
}

bool SortsBefore(const QString& a, const QString& b)
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](QChar x, QChar y) { return FoldLetter(x) < FoldLetter(y); });
}

qsizetype SortedPosition(const QStringList& sorted, const QString& entry)
{
    return std::upper_bound(sorted.begin(), sorted.end(), entry, SortsBefore) - sorted.begin();
}

QStringList SortedEntries(const QList<QByteArray>& lines)
{
    QStringList entries;
    for (const QByteArray& line : lines)
        entries.append(DecodeForDisplay(line));
    // Stable, so equal entries keep their file order, as one insertion after another would.
    std::stable_sort(entries.begin(), entries.end(), SortsBefore);
    return entries;
}

QList<QByteArray> ListLines(const QStringList& entries)
{
    QList<QByteArray> lines;
    for (const QString& entry : entries)
        lines.append(entry.toUtf8());
    return lines;
}
