// A conversation's bytes in blocks: the open one grows, the sealed ones are compressed.
#pragma once

#include "conversation/BlockPacker.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Decompressed copies of the two blocks read last, so that reading on through a block, or back
// and forth between two, decompresses each once. A read cache: what it holds changes as blocks
// are read, never what they read.
class BlockCopies {
public:
    // block's bytes, decompressed from compressed into a copy unless one is kept.
    QByteArrayView Get(qsizetype block, QByteArrayView compressed, qsizetype size);
    void Drop() { copies_ = {}; }
    qsizetype HeldBytes() const;

private:
    struct Copy {
        qsizetype block = -1;
        QByteArray bytes;
    };
    // The one read last first.
    std::array<Copy, 2> copies_;
};

// Pieces go into the open block; when the next piece would take it past the block size, the open
// block is sealed and handed to the packing thread, which compresses it (unless that does not make
// it smaller) and works out its shown length and search filter. Until that is done the block is
// read as it was; the store takes in the result on its next change or when asked to finish.
class TextBlocks {
public:
    explicit TextBlocks(qsizetype blockBytes);
    ~TextBlocks();

    qsizetype Count() const { return qsizetype(blocks_.size()); }
    qsizetype Size() const { return size_; }
    // Whether piece (with its CR LF) no longer fits in the open block.
    bool MustSeal(qsizetype pieceSize) const
    {
        return blocks_.back().size > 0 && blocks_.back().size + pieceSize + 2 > blockBytes_;
    }
    // Adds piece and CR LF to the open block, at the offset returned.
    qsizetype Append(QByteArrayView piece);
    // Seals the open block, whose first line receives received and whose lines givers give.
    void Seal(QByteArrayView received, std::vector<std::pair<qsizetype, int>> givers);
    // Takes in the blocks the packing thread is done with: their uncompressed bytes go.
    void TakePacked();
    // Waits until every sealed block is packed, and takes them in.
    void FinishPacking() { WaitForPacking(0); }
    void Clear();

    // block's bytes; a compressed one is decompressed into copies.
    QByteArrayView Bytes(qsizetype block, BlockCopies& copies) const;
    // Each block's bytes in turn, decompressing one at a time into a buffer of its own; stops
    // when take returns false, and returns what the last call did.
    bool ForEach(const std::function<bool(QByteArrayView)>& take) const;
    // A sealed block's filter, or null while it is being packed and for the open block.
    const BlockFilter* Filter(qsizetype block) const;
    // A sealed block's shown length, once the packing thread has measured it (it waits for it);
    // nothing for the open block.
    std::optional<qsizetype> ShownLength(qsizetype block) const;

    // The blocks as kept, compressed or not, the open block and any block being packed.
    qsizetype HeldBytes() const;
    // How many sealed blocks are kept compressed, once the packing thread is done with them:
    // waits for it.
    qsizetype CompressedCount() const;

private:
    struct Block {
        qsizetype firstByte = 0;
        qsizetype size = 0;
        // The bytes, compressed when compressed is set; empty while packing.
        QByteArray kept;
        bool compressed = false;
        // Set from sealing until taken in.
        std::shared_ptr<SealedBlock> packing;
        std::unique_ptr<BlockFilter> filter;
        qsizetype shownLength = 0;
    };
    void TakeIn(Block& block);
    // Takes in the oldest blocks being packed, waiting for each, until waiting are left.
    void WaitForPacking(qsizetype waiting);

    qsizetype blockBytes_;
    std::vector<Block> blocks_;
    qsizetype size_ = 0;
    // The first block that may still be packing.
    qsizetype firstPacking_ = 0;
};
