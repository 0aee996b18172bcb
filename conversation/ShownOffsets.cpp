// The shown starts of one block's lines.
#include "conversation/ShownOffsets.h"

#include <algorithm>

// Start and LineAt read running sums of line lengths, which Reach extends as far as asked and
// restarts for another block.
void ShownStartsCache::Reach(qsizetype block, qsizetype first, qsizetype line,
                             const LineLength& length)
{
    if (block_ != block) {
        block_ = block;
        starts_.assign(1, 0);
    }
    for (qsizetype k = first + qsizetype(starts_.size()); k <= line; ++k)
        starts_.push_back(starts_.back() + length(k - 1));
}

qsizetype ShownStartsCache::Start(qsizetype block, qsizetype first, qsizetype line,
                                  const LineLength& length)
{
    Reach(block, first, line, length);
    return starts_[line - first];
}

qsizetype ShownStartsCache::LineAt(qsizetype block, qsizetype first, qsizetype end,
                                   qsizetype within, const LineLength& length)
{
    Reach(block, first, end - 1, length);
    // For starts 0, 5, 9 and within 5, after is index 2, giving first + 1.
    const auto after = std::upper_bound(starts_.begin(), starts_.begin() + (end - first), within);
    return first + std::max<qsizetype>(0, (after - starts_.begin()) - 1);
}

void ShownStartsCache::Clear()
{
    block_ = -1;
    starts_.clear();
}
