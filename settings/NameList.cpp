// The saved name lists' order and additions.
#include "settings/NameList.h"

#include "platform/Bytes.h"
#include "settings/ChannelName.h"
#include "settings/SettingsFiles.h"

#include <QStringList>
#include <algorithm>
#include <numeric>

namespace {

// Sorts saved names and finds where a new one belongs, comparing the shown text while handing back
// the stored bytes. Both jobs decode the entries first and order them with SortsBefore. AddedEntry
// searches by halves, so the list it gets must already be in the order SortedEntries gives.
QStringList Shown(const QList<QByteArray>& entries)
{
    QStringList shown;
    for (const QByteArray& entry : entries)
        shown.append(ShownValue(entry));
    return shown;
}

} // namespace

bool SortsBefore(const QString& a, const QString& b)
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](QChar x, QChar y) { return AsciiLower(x.unicode()) < AsciiLower(y.unicode()); });
}

QList<QByteArray> SortedEntries(const QList<QByteArray>& lines)
{
    const QStringList shown = Shown(lines);
    // Indexes are sorted instead of entries, so each line is decoded once and its bytes are
    // fetched by index at the end: "b", "A", "a" give the order 1, 2, 0.
    QList<qsizetype> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal entries keep their file order, as one insertion after another would.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return SortsBefore(shown[a], shown[b]); });
    QList<QByteArray> sorted;
    for (qsizetype i : order)
        sorted.append(lines[i]);
    return sorted;
}

std::optional<Addition> AddedEntry(NameListKind kind, const QList<QByteArray>& sorted,
                                   QByteArrayView typed)
{
    if (typed.isEmpty())
        return std::nullopt;
    const QStringList shown = Shown(sorted);
    if (kind == NameListKind::Servers) {
        const QString name = ShownValue(typed);
        // The first place past all equal names: "b" typed into "a", "B", "c" gets position 2.
        const auto at = std::upper_bound(shown.begin(), shown.end(), name, SortsBefore);
        return Addition{at - shown.begin(), typed.toByteArray()};
    }
    const QByteArray entry = ChannelName(typed);
    const QString name = ShownValue(entry);
    const auto at = std::lower_bound(shown.begin(), shown.end(), name, SortsBefore);
    // at is the first entry not before name; if name is not before it either, the two are equal.
    // With "ayuda" and "Linux" held, "#linux" finds "Linux" and adds nothing, while "cine" gets
    // position 1.
    if (entry.isEmpty() || (at != shown.end() && !SortsBefore(name, *at)))
        return std::nullopt;
    return Addition{at - shown.begin(), entry};
}
