// The blocks of a conversation's bytes, and their compressed forms.
#include "conversation/TextBlocks.h"

#include <algorithm>
#include <zstd.h>

namespace {

// How many of a store's blocks may wait for the packing thread at most.
constexpr qsizetype kMostPacking = 16;

ZSTD_DCtx* Decompressor()
{
    thread_local const std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(),
                                                                                  ZSTD_freeDCtx);
    return context.get();
}

void Decompress(QByteArrayView compressed, QByteArray& into, qsizetype size)
{
    into.resize(size);
    into.squeeze();
    ZSTD_decompressDCtx(Decompressor(), into.data(), size_t(size), compressed.data(),
                        size_t(compressed.size()));
}

} // namespace

QByteArrayView BlockCopies::Get(qsizetype block, QByteArrayView compressed, qsizetype size)
{
    if (copies_[0].block == block)
        return copies_[0].bytes;
    std::swap(copies_[0], copies_[1]);
    if (copies_[0].block != block) {
        // The copy read longest ago makes way.
        copies_[0].block = block;
        Decompress(compressed, copies_[0].bytes, size);
    }
    return copies_[0].bytes;
}

qsizetype BlockCopies::HeldBytes() const
{
    return copies_[0].bytes.capacity() + copies_[1].bytes.capacity();
}

TextBlocks::TextBlocks(qsizetype blockBytes) : blockBytes_(blockBytes)
{
    blocks_.emplace_back();
}

TextBlocks::~TextBlocks() = default;

qsizetype TextBlocks::Append(QByteArrayView piece)
{
    Block& open = blocks_.back();
    const qsizetype base = open.size;
    // The open block grows by doubling, but not past the block size unless one piece does.
    const qsizetype needed = base + piece.size() + 2;
    if (open.kept.capacity() < needed)
        open.kept.reserve(std::max(needed, std::min(2 * open.kept.capacity(), blockBytes_)));
    open.kept.append(piece.data(), piece.size());
    open.kept.append("\r\n", 2);
    open.size = open.kept.size();
    size_ += piece.size() + 2;
    return base;
}

void TextBlocks::Seal(QByteArrayView received, std::vector<std::pair<qsizetype, int>> givers)
{
    auto sealed = std::make_shared<SealedBlock>();
    sealed->plain = std::move(blocks_.back().kept);
    sealed->received = received.toByteArray();
    sealed->givers = std::move(givers);
    blocks_.back().packing = sealed;
    blocks_.push_back(Block{size_, 0, {}, false, nullptr, nullptr, 0});
    // A conversation that filled a block is likely to fill the next: its room is taken at once.
    blocks_.back().kept.reserve(blockBytes_);
    BlockPacker::Shared().Pack(std::move(sealed));
    // A packing thread that falls behind (a busy machine) holds up the flood rather than letting
    // uncompressed blocks pile up.
    TakePacked();
    WaitForPacking(kMostPacking);
}

void TextBlocks::TakeIn(Block& block)
{
    SealedBlock& packed = *block.packing;
    block.compressed = !packed.compressed.isEmpty();
    block.kept = block.compressed ? std::move(packed.compressed) : std::move(packed.plain);
    // A block kept as it was gives back the room it was given to grow in.
    block.kept.squeeze();
    block.filter = std::move(packed.filter);
    block.shownLength = packed.shownLength;
    block.packing.reset();
}

void TextBlocks::TakePacked()
{
    const qsizetype sealed = Count() - 1;
    while (firstPacking_ < sealed &&
           blocks_[firstPacking_].packing->done.load(std::memory_order_acquire))
        TakeIn(blocks_[firstPacking_++]);
}

void TextBlocks::WaitForPacking(qsizetype waiting)
{
    for (; Count() - 1 - firstPacking_ > waiting; ++firstPacking_) {
        blocks_[firstPacking_].packing->done.wait(false, std::memory_order_acquire);
        TakeIn(blocks_[firstPacking_]);
    }
}

void TextBlocks::Clear()
{
    blocks_.clear();
    blocks_.emplace_back();
    size_ = 0;
    firstPacking_ = 0;
}

QByteArrayView TextBlocks::Bytes(qsizetype block, BlockCopies& copies) const
{
    const Block& held = blocks_[block];
    if (held.packing)
        return held.packing->plain;
    if (held.compressed)
        return copies.Get(block, held.kept, held.size);
    return held.kept;
}

bool TextBlocks::ForEach(const std::function<bool(QByteArrayView)>& take) const
{
    QByteArray buffer;
    for (const Block& block : blocks_) {
        QByteArrayView bytes = block.packing ? QByteArrayView(block.packing->plain) : block.kept;
        if (block.compressed) {
            Decompress(block.kept, buffer, block.size);
            bytes = buffer;
        }
        if (!take(bytes))
            return false;
    }
    return true;
}

const BlockFilter* TextBlocks::Filter(qsizetype block) const
{
    const Block& held = blocks_[block];
    if (!held.packing)
        return held.filter.get();
    return held.packing->done.load(std::memory_order_acquire) ? held.packing->filter.get()
                                                              : nullptr;
}

std::optional<qsizetype> TextBlocks::ShownLength(qsizetype block) const
{
    if (block + 1 == Count())
        return std::nullopt;
    const Block& held = blocks_[block];
    if (!held.packing)
        return held.shownLength;
    // Measuring it here would cost as much as the wait, and again at every question.
    held.packing->done.wait(false, std::memory_order_acquire);
    return held.packing->shownLength;
}

qsizetype TextBlocks::HeldBytes() const
{
    qsizetype held = 0;
    for (const Block& block : blocks_) {
        held += block.kept.capacity();
        // The compressed bytes are the packing thread's until it is done.
        if (block.packing) {
            held += block.packing->plain.capacity();
            if (block.packing->done.load(std::memory_order_acquire))
                held += block.packing->compressed.capacity();
        }
    }
    return held;
}

qsizetype TextBlocks::CompressedCount() const
{
    return std::count_if(blocks_.begin(), blocks_.end(), [](const Block& block) {
        if (!block.packing)
            return block.compressed;
        block.packing->done.wait(false, std::memory_order_acquire);
        return !block.packing->compressed.isEmpty();
    });
}
