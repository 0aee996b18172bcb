// The packing thread: zstd, the shown length and the search filter of each sealed block.
#include "conversation/BlockPacker.h"

#include "conversation/LineJoins.h"
#include "platform/Bytes.h"

#include <optional>
#include <utility>
#include <zstd.h>

namespace {

// Level 4 on blocks of 256 KiB of made-up talk keeps 27 % of raw lines and 37 % of shown ones
// (level 1: 30 % and 41 %) at some 50-75 MB/s on one core; level 5 keeps little less and cannot
// keep up with a flood on a busy machine.
constexpr int kLevel = 4;
// Its match table at half the size level 4 picks for such a block: the context takes 0.9 MiB
// rather than 1.3, and a block keeps some 0.5 % more bytes.
constexpr int kHashLog = 16;
// When more blocks than this wait, the thread falls behind the flood: it packs at zstd's fastest
// level until it catches up, so that blocks do not pile up uncompressed.
constexpr size_t kBehind = 4;
constexpr int kCatchUpLevel = 1;

// The shown length of a block's lines (every line as shown, followed by one "\n"), with
// received and givers as in SealedBlock; adds each shown line's runs to filter.
qsizetype SummarizeBlock(QByteArrayView bytes, QByteArrayView received,
                         const std::vector<std::pair<qsizetype, int>>& givers, BlockFilter& filter)
{
    qsizetype shown = 0;
    qsizetype line = 0;
    auto giver = givers.begin();
    // What the line before gives this one.
    QByteArrayView from = received;
    LineBreaks breaks(bytes);
    for (qsizetype start = 0; start < bytes.size(); ++line) {
        const std::optional<LineBreak> found = breaks.Next();
        const qsizetype end = found ? found->at : bytes.size();
        const QByteArrayView content = bytes.sliced(start, end - start);
        start = found ? found->at + found->size : bytes.size();
        int given = 0;
        if (giver != givers.end() && giver->first == line)
            given = (giver++)->second;
        const QByteArrayView receives = std::exchange(from, content.last(given));
        if (receives.isEmpty() && given == 0 && IsAscii(content)) {
            shown += content.size() + 1;
            filter.AddAscii(content);
            continue;
        }
        const QString text = ShownLine(content, receives, given);
        shown += text.size() + 1;
        filter.AddText(text);
    }
    return shown;
}

// Compresses at level, summarizes and marks done one sealed block.
void PackBlock(SealedBlock& block, int level)
{
    thread_local const std::unique_ptr<ZSTD_CCtx, size_t (*)(ZSTD_CCtx*)> context(ZSTD_createCCtx(),
                                                                                  ZSTD_freeCCtx);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_hashLog, level == kLevel ? kHashLog : 0);
    const qsizetype size = block.plain.size();
    // Compressed straight into the bytes kept, then cut to what was written: the room beyond is
    // given back where it lies, and pages never written are never touched.
    QByteArray compressed(size, Qt::Uninitialized);
    const size_t written = ZSTD_compress2(context.get(), compressed.data(), size_t(size),
                                          block.plain.constData(), size_t(size));
    // Only a block that gets smaller is kept compressed; the rest stays as it is.
    if (!ZSTD_isError(written) && qsizetype(written) < size) {
        compressed.truncate(qsizetype(written));
        compressed.squeeze();
        block.compressed = std::move(compressed);
    }
    block.filter = std::make_unique<BlockFilter>();
    block.shownLength = SummarizeBlock(block.plain, block.received, block.givers, *block.filter);
    block.done.store(true, std::memory_order_release);
    block.done.notify_all();
}

} // namespace

BlockPacker& BlockPacker::Shared()
{
    static BlockPacker packer;
    return packer;
}

BlockPacker::BlockPacker() : thread_([this](std::stop_token stop) { Run(stop); }) {}

BlockPacker::~BlockPacker()
{
    thread_.request_stop();
    wake_.notify_all();
}

void BlockPacker::Pack(std::shared_ptr<SealedBlock> block)
{
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(block));
    }
    wake_.notify_one();
}

void BlockPacker::Run(std::stop_token stop)
{
    for (;;) {
        std::shared_ptr<SealedBlock> next;
        int level = kLevel;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !waiting_.empty(); }))
                return;
            next = std::move(waiting_.front());
            waiting_.pop_front();
            if (waiting_.size() > kBehind)
                level = kCatchUpLevel;
        }
        PackBlock(*next, level);
    }
}
