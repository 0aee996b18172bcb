// When the lines of a conversation arrived, kept a second at a time.
#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

// The first line of each second that saw lines, and that second: a flood adds one entry a
// second, a slow talk at most one a line.
class ArrivalTimes {
public:
    // Lines from firstLine on arrive at secondsSinceEpoch (never before the lines already held).
    void Arrive(qsizetype firstLine, qint64 secondsSinceEpoch)
    {
        if (seconds_.empty() || seconds_.back().second != secondsSinceEpoch)
            seconds_.emplace_back(firstLine, secondsSinceEpoch);
    }
    // When line arrived: O(log of the seconds that saw lines).
    qint64 Of(qsizetype line) const;
    void Clear() { seconds_.clear(); }

private:
    std::vector<std::pair<qsizetype, qint64>> seconds_;
};
