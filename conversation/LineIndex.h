// Where each line of a conversation lies: its block, its start and end within the block.
#pragma once

#include <QByteArrayView>

#include <memory>
#include <vector>

// Fixed-size chunks that are allocated as needed and never move: an array that grows by one
// chunk at a time, without copying what it holds.
template <typename T, qsizetype ChunkSize> class ChunkedArray {
public:
    qsizetype Size() const { return size_; }
    T& operator[](qsizetype i) { return chunks_[i / ChunkSize][i % ChunkSize]; }
    const T& operator[](qsizetype i) const { return chunks_[i / ChunkSize][i % ChunkSize]; }
    void Push(T value)
    {
        if (size_ % ChunkSize == 0 && size_ / ChunkSize == qsizetype(chunks_.size()))
            chunks_.push_back(std::unique_ptr<T[]>(new T[ChunkSize]));
        (*this)[size_++] = value;
    }
    void Clear()
    {
        chunks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    qsizetype size_ = 0;
};

// The lines of a text kept in blocks of whole pieces, each piece followed by CR LF. A line costs
// four bytes: where it ends in its block, its line end included, and two flags.
class LineIndex {
public:
    LineIndex() { Clear(); }

    qsizetype LineCount() const { return ends_.Size(); }
    qsizetype BlockCount() const { return qsizetype(blockFirstLines_.size()); }
    // The block holding line: O(log of the blocks).
    qsizetype BlockOf(qsizetype line) const;
    // The lines [first, end) of block.
    qsizetype FirstLine(qsizetype block) const { return blockFirstLines_[block]; }
    qsizetype EndLine(qsizetype block) const
    {
        return block + 1 < BlockCount() ? blockFirstLines_[block + 1] : LineCount();
    }
    // Offsets of line i within its block: where it starts, where its content ends.
    qsizetype Start(qsizetype i) const
    {
        return ends_[i] & kFirstInBlock ? 0 : ends_[i - 1] & kEndMask;
    }
    qsizetype ContentEnd(qsizetype i) const
    {
        return (ends_[i] & kEndMask) - (ends_[i] & kEndsInCrLf ? 2 : 1);
    }

    // Indexes piece, which was put at offset base of the last block with CR LF after it.
    void Add(QByteArrayView piece, qsizetype base);
    // The lines added from now on go to a new block.
    void StartBlock() { blockFirstLines_.push_back(LineCount()); }
    void Clear();

    // The longest block the index can address.
    static constexpr qsizetype kMaxBlock = (qsizetype(1) << 30) - 1;

private:
    static constexpr quint32 kEndMask = quint32(kMaxBlock);
    static constexpr quint32 kFirstInBlock = quint32(1) << 30;
    static constexpr quint32 kEndsInCrLf = quint32(1) << 31;

    ChunkedArray<quint32, 4096> ends_;
    std::vector<qsizetype> blockFirstLines_;
};
