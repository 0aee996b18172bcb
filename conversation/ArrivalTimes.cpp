// Looking up when a line arrived.
#include "conversation/ArrivalTimes.h"

#include <algorithm>

// Finds the last entry whose first line is not after the given line; before the first entry it
// returns 0.
qint64 ArrivalTimes::Of(qsizetype line) const
{
    const auto after =
        std::upper_bound(seconds_.begin(), seconds_.end(), line,
                         [](qsizetype l, const auto& entry) { return l < entry.first; });
    return after == seconds_.begin() ? 0 : std::prev(after)->second;
}
