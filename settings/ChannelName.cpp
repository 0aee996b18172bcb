// The channel chooser's decisions.
#include "settings/ChannelName.h"

#include "platform/Text.h"
#include "settings/SettingsFiles.h"

#include <algorithm>

QByteArray ChannelName(QByteArrayView typed)
{
    const QByteArrayView name = TrimmedView(typed);
    return (name.startsWith('#') ? name.sliced(1) : name).toByteArray();
}

std::optional<qsizetype> NewChannelPosition(const QStringList& sorted, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), name, SortsBefore);
    if (at != sorted.end() && !SortsBefore(name, *at))
        return std::nullopt;
    return at - sorted.begin();
}
