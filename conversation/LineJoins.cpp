// Joins of partial characters between lines, and a line's shown text.
#include "conversation/LineJoins.h"

#include "platform/Text.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace {

auto Before(qsizetype line)
{
    return [line](const auto& join) { return join.line < line; };
}

} // namespace

// A binary search, which relies on joins_ being sorted by line. The view points into joins_, so it
// must not be kept across Add or Clear.
QByteArrayView LineJoins::GivenBy(qsizetype line) const
{
    const auto found = std::partition_point(joins_.begin(), joins_.end(), Before(line));
    if (found == joins_.end() || found->line != line)
        return {};
    return QByteArrayView(found->bytes.data(), found->length);
}

void LineJoins::Add(qsizetype line, QByteArrayView bytes)
{
    Join join{line, {}, int(std::min<qsizetype>(bytes.size(), 3))};
    // When more than three bytes come in, the last ones are kept, since they are what the line
    // ends in.
    std::copy(bytes.end() - join.length, bytes.end(), join.bytes.begin());
    joins_.push_back(join);
}

std::vector<std::pair<qsizetype, int>> LineJoins::GiversIn(qsizetype first, qsizetype end) const
{
    std::vector<std::pair<qsizetype, int>> givers;
    for (auto at = std::partition_point(joins_.begin(), joins_.end(), Before(first));
         at != joins_.end() && at->line < end; ++at)
        givers.emplace_back(at->line - first, at->length);
    return givers;
}

// Eight bytes at a time: a line of chat is checked in a few steps.
bool IsAscii(QByteArrayView bytes)
{
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word;
        // memcpy reads the word wherever it lies, aligned or not.
        std::memcpy(&word, bytes.data() + i, 8);
        any |= word;
    }
    for (; i < bytes.size(); ++i)
        any |= static_cast<unsigned char>(bytes[i]);
    // A byte is ASCII when its top bit is clear, so one mask over everything gathered answers for
    // the whole line.
    return (any & 0x8080808080808080ULL) == 0;
}

QString ShownLine(QByteArrayView bytes, QByteArrayView received, int given)
{
    // Without received bytes the line is decoded in place, with no joined copy.
    if (received.isEmpty())
        return DecodeForDisplay(bytes.chopped(given));
    QByteArray joined;
    joined.reserve(received.size() + bytes.size());
    joined.append(received).append(bytes.chopped(given));
    return DecodeForDisplay(joined);
}
