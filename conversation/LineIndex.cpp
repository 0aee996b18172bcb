// The line index of a conversation's blocks.
#include "conversation/LineIndex.h"

#include "platform/Bytes.h"

#include <algorithm>
#include <optional>

qsizetype LineIndex::BlockOf(qsizetype line) const
{
    const auto after = std::upper_bound(blockFirstLines_.begin(), blockFirstLines_.end(), line);
    return std::max<qsizetype>(0, (after - blockFirstLines_.begin()) - 1);
}

void LineIndex::Add(QByteArrayView piece, qsizetype base)
{
    const qsizetype blockStart = blockFirstLines_.back();
    auto push = [&](qsizetype lineEnd, bool crLf) {
        quint32 entry = quint32(lineEnd);
        if (ends_.Size() == blockStart)
            entry |= kFirstInBlock;
        if (crLf)
            entry |= kEndsInCrLf;
        ends_.Push(entry);
    };
    LineBreaks breaks(piece);
    while (const std::optional<LineBreak> found = breaks.Next())
        push(base + found->at + found->size, found->size == 2);
    // A CR at the very end of the piece stays a line end of its own: the added CR LF follows.
    push(base + piece.size() + 2, true);
}

void LineIndex::Clear()
{
    ends_.Clear();
    blockFirstLines_.assign(1, 0);
}
