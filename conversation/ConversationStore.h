// A conversation's bytes, kept in blocks that are compressed once full, with an index of its lines.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The text is every appended piece followed by CR LF. For display it is cut into lines at
// CR LF, lone CR and lone LF, and each line is decoded on its own: UTF-8 where it is valid,
// otherwise Windows-1252. A piece whose last line is UTF-8 but ends inside a character waits
// for the next piece: when that piece begins with the bytes that complete the character, the
// whole character is shown at the start of the next piece's first line, as a reader decoding
// the pieces as one stream would show it. Until then the line is shown as it stands (so a
// Windows-1252 line ending in a letter such as "é" shows it at once, and keeps it when the
// next piece does not complete a character).
//
// The bytes lie in blocks of whole pieces. Pieces are added to the open block; when the next
// piece would take it past the block size, the open block is sealed: compressed with zstd,
// unless that does not make it smaller. Reading a line of a compressed block decompresses the
// whole block into one of two copies kept for the blocks read last, so that reading on through a
// block, or back and forth between two, decompresses each once; the copy is dropped when two
// other blocks have been read since, or when DropCopies says it is no longer needed. Each line
// costs four bytes of index beyond its text, each sealed block 4 KiB telling a search what it
// may hold.
class ConversationStore {
public:
    // The size of a block of 80-byte lines holds some three thousand of them: big enough to
    // compress well, small enough to decompress within a frame.
    static constexpr qsizetype kBlockBytes = 256 * 1024;

    // blockBytes smaller than the default makes many blocks of a short text, for tests; a
    // block holds kMaxPiece bytes at most.
    explicit ConversationStore(qsizetype blockBytes = kBlockBytes);
    ~ConversationStore();
    ConversationStore(const ConversationStore&) = delete;
    ConversationStore& operator=(const ConversationStore&) = delete;

    // Adds piece and CR LF, its lines arriving now. O(piece's length), and when the piece seals
    // a block, the block's compression: amortised O(1) a byte. A piece is shorter than kMaxPiece
    // bytes (what the client shows comes in lines of at most some kilobytes).
    void Append(QByteArrayView piece);
    // The same, its lines arriving at secondsSinceEpoch (never before the lines already held).
    void AppendAt(QByteArrayView piece, qint64 secondsSinceEpoch);
    void Clear();
    static constexpr qsizetype kMaxPiece = (qsizetype(1) << 30) - 2;

    // The exact bytes: every piece followed by CR LF.
    QByteArray Text() const;
    qsizetype Size() const { return size_; }

    qsizetype LineCount() const { return lineEnds_.Size(); }
    // Line i's stored bytes, without its line end.
    QByteArray LineBytes(qsizetype i) const;
    // Line i's stored bytes without a copy, for reading many lines fast. Valid until the store
    // is read or changed again.
    QByteArrayView LineView(qsizetype i) const;
    // How many bytes LineBytes(i) holds, from the index alone.
    qsizetype LineSize(qsizetype i) const { return ContentEnd(i) - LineStart(i); }
    // Line i as the view shows it.
    QString LineText(qsizetype i) const;
    // When line i arrived, in seconds since the epoch. O(log of the seconds that saw lines).
    qint64 LineTime(qsizetype i) const;

    // Offsets into the shown text, taken as every shown line followed by one "\n". The index
    // behind them is built on first use and extended as lines are added.
    qsizetype DisplayOffset(qsizetype line) const;
    qsizetype DisplaySize() const;
    // The line holding the shown character at offset (the last line past the end).
    qsizetype LineAtDisplayOffset(qsizetype offset) const;

    // The lines [first, end) kept in one block with line.
    std::pair<qsizetype, qsizetype> BlockLines(qsizetype line) const;
    // False when line's block surely holds no run of the bytes folded, ASCII letters compared
    // without regard to case (folded is lower case): a search passes over the block without
    // decompressing it. Each sealed block keeps which runs of three bytes it holds, as bits.
    bool BlockMayHold(qsizetype line, QByteArrayView folded) const;

    // Drops the decompressed copies of blocks; the next reading of their lines decompresses them
    // again. A view calls it once it has painted, so that only what it is busy with stays
    // decompressed.
    void DropCopies() const;

    // What the text takes in memory now: the blocks as kept (compressed or not), the open block
    // and the decompressed copies.
    qsizetype HeldBytes() const;
    // How many sealed blocks are kept compressed.
    qsizetype CompressedBlocks() const;

private:
    // Fixed-size blocks that are allocated as needed and never move.
    template <typename T, qsizetype BlockSize> class Blocks {
    public:
        qsizetype Size() const { return size_; }
        T& operator[](qsizetype i) { return blocks_[i / BlockSize][i % BlockSize]; }
        const T& operator[](qsizetype i) const { return blocks_[i / BlockSize][i % BlockSize]; }
        void Push(T value)
        {
            if (size_ % BlockSize == 0 && size_ / BlockSize == qsizetype(blocks_.size()))
                blocks_.push_back(std::unique_ptr<T[]>(new T[BlockSize]));
            (*this)[size_++] = value;
        }
        void Clear()
        {
            blocks_.clear();
            size_ = 0;
        }

    private:
        std::vector<std::unique_ptr<T[]>> blocks_;
        qsizetype size_ = 0;
    };

    // Which runs of three bytes, ASCII letters in lower case, a sealed block holds: a bit for
    // each hash of a run. 4 KiB beside a block of 256 KiB.
    using Trigrams = std::array<quint64, 512>;
    // A block of whole pieces: the last one is open and grows, the others are sealed.
    struct Block {
        qsizetype firstLine = 0;
        qsizetype firstByte = 0;
        qsizetype size = 0;
        // Compressed when packed, else the bytes themselves.
        QByteArray kept;
        bool packed = false;
        std::unique_ptr<Trigrams> trigrams;
    };
    // A decompressed copy of a block.
    struct Copy {
        qsizetype block = -1;
        QByteArray bytes;
    };

    // A partial UTF-8 character at the end of a piece's last line.
    struct Tail {
        qsizetype line;
        int length;
        int missing;
        QByteArray bytes;
    };

    // A line's index entry: where it ends in its block, its line end included, and two flags.
    static constexpr quint32 kEndMask = (quint32(1) << 30) - 1;
    static constexpr quint32 kFirstInBlock = quint32(1) << 30;
    static constexpr quint32 kEndsInCrLf = quint32(1) << 31;

    void Seal();
    void Index(QByteArrayView piece, qsizetype base);
    // Offsets within the line's block.
    qsizetype LineStart(qsizetype i) const
    {
        return lineEnds_[i] & kFirstInBlock ? 0 : lineEnds_[i - 1] & kEndMask;
    }
    qsizetype ContentEnd(qsizetype i) const
    {
        return (lineEnds_[i] & kEndMask) - (lineEnds_[i] & kEndsInCrLf ? 2 : 1);
    }
    qsizetype BlockOf(qsizetype line) const;
    bool Holds(qsizetype block, qsizetype line) const;
    QByteArrayView BlockBytes(qsizetype block) const;
    std::optional<Tail> FindTail(qsizetype line) const;
    int JoinedLength(qsizetype giver) const;

    qsizetype blockBytes_;
    std::vector<Block> blocks_;
    qsizetype size_ = 0;
    // The decompressed copies, the one read last first.
    mutable std::array<Copy, 2> copies_;
    // The block that held the line looked up last.
    mutable qsizetype lastBlock_ = 0;
    Blocks<quint32, 4096> lineEnds_;
    // When the lines arrived: the first line of each second that saw lines, and that second.
    // A flood adds one entry a second, a slow talk at most one a line.
    std::vector<std::pair<qsizetype, qint64>> times_;
    // Lines whose trailing partial character moved to the next line, in line order.
    std::vector<std::pair<qsizetype, int>> joins_;
    std::optional<Tail> waiting_;
    // Shown offset of each line's start, for lines whose text is final: from the shown start of
    // the line's block, and the shown start of each block reached.
    mutable Blocks<quint32, 4096> displayStarts_;
    mutable std::vector<qsizetype> displayBlockStarts_;
};
