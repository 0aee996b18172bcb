// A conversation's bytes, kept in blocks that are compressed once full, with an index of its lines.
#pragma once

#include "conversation/ArrivalTimes.h"
#include "conversation/LineIndex.h"
#include "conversation/LineJoins.h"
#include "conversation/ShownOffsets.h"
#include "conversation/TextBlocks.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

class QIODevice;

// The text is every appended piece followed by CR LF. For display it is cut into lines at
// CR LF, lone CR and lone LF, and each line is decoded on its own: UTF-8 where it is valid,
// otherwise Windows-1252. A piece whose last line is UTF-8 but ends inside a character waits
// for the next piece: when that piece begins with the bytes that complete the character, the
// whole character is shown at the start of the next piece's first line, as a reader decoding
// the pieces as one stream would show it. Until then the line is shown as it stands (so a
// Windows-1252 line ending in a letter such as "é" shows it at once, and keeps it when the
// next piece does not complete a character).
//
// The store is the one face of its parts: the blocks and their compression (TextBlocks, packed
// on a thread of their own), the line index, the joins between lines, the arrival times, and two
// read caches: the decompressed copies of the blocks read last, and the shown starts of the lines
// of the block a screen reader asked about last. Each line costs four bytes of index beyond its
// text, each sealed block 4 KiB telling a search what it may hold.
class ConversationStore {
public:
    // The size of a block of 80-byte lines holds some three thousand of them: big enough to
    // compress well, small enough to decompress within a frame (well under a millisecond).
    static constexpr qsizetype kBlockBytes = 256 * 1024;

    // blockBytes smaller than the default makes many blocks of a short text, for tests; a
    // block holds kMaxPiece bytes at most.
    explicit ConversationStore(qsizetype blockBytes = kBlockBytes);
    ~ConversationStore();
    ConversationStore(const ConversationStore&) = delete;
    ConversationStore& operator=(const ConversationStore&) = delete;

    // Adds piece and CR LF, its lines arriving now. O(piece's length); a piece that seals a
    // block hands it to the packing thread. A piece is shorter than kMaxPiece bytes (what the
    // client shows comes in lines of at most some kilobytes).
    void Append(QByteArrayView piece);
    // The same, its lines arriving at secondsSinceEpoch (never before the lines already held).
    void AppendAt(QByteArrayView piece, qint64 secondsSinceEpoch);
    void Clear();
    static constexpr qsizetype kMaxPiece = (qsizetype(1) << 30) - 2;

    // The exact bytes: every piece followed by CR LF.
    QByteArray Text() const;
    // Writes the exact bytes to device a block at a time, decompressing one block at a time;
    // false when a write fails.
    bool WriteTo(QIODevice& device) const;
    qsizetype Size() const { return blocks_.Size(); }

    qsizetype LineCount() const { return index_.LineCount(); }
    // Line i's stored bytes, without its line end.
    QByteArray LineBytes(qsizetype i) const;
    // Line i's stored bytes without a copy, for reading many lines fast. Valid until the store
    // is read or changed again.
    QByteArrayView LineBytesView(qsizetype i) const;
    // How many bytes LineBytes(i) holds, from the index alone.
    qsizetype LineSize(qsizetype i) const { return index_.ContentEnd(i) - index_.Start(i); }
    // Line i as the view shows it.
    QString LineText(qsizetype i) const;
    // When line i arrived, in seconds since the epoch. O(log of the seconds that saw lines).
    qint64 LineTime(qsizetype i) const { return times_.Of(i); }

    // Offsets into the shown text, taken as every shown line followed by one "\n": from the
    // shown length of each sealed block, and within a block from its lines, measured for the
    // block asked about only.
    qsizetype DisplayOffset(qsizetype line) const;
    qsizetype DisplaySize() const;
    // The line holding the shown character at offset (the last line past the end).
    qsizetype LineAtDisplayOffset(qsizetype offset) const;

    // The lines [first, end) kept in one block with line.
    std::pair<qsizetype, qsizetype> BlockLines(qsizetype line) const;
    // False when line's block surely holds no match of needle, letter case aside (as a search
    // compares): a search passes over the block without decompressing it.
    bool BlockMayHold(qsizetype line, QStringView needle) const;

    // Drops the decompressed copies of blocks; the next reading of their lines decompresses them
    // again. A view calls it once it has painted, so that only what it is busy with stays
    // decompressed.
    void DropCopies() const { copies_.Drop(); }
    // Waits until every sealed block is compressed and keeps only its compressed form.
    void FinishPacking() { blocks_.FinishPacking(); }

    // What the text takes in memory now: the blocks as kept (compressed or not), the open block,
    // blocks being compressed and the decompressed copies.
    qsizetype HeldBytes() const { return blocks_.HeldBytes() + copies_.HeldBytes(); }
    // How many sealed blocks are kept compressed, once packed (it waits for the packing thread).
    qsizetype CompressedBlocks() const { return blocks_.CompressedCount(); }

private:
    // A partial UTF-8 character at the end of a piece's last line.
    struct Tail {
        qsizetype line;
        int missing;
        QByteArray bytes;
    };

    void Seal();
    std::optional<Tail> FindTail(qsizetype line) const;
    // The shown start of block.
    qsizetype BlockShownStart(qsizetype block) const;
    qsizetype ShownLineLength(qsizetype line) const { return LineText(line).size() + 1; }

    TextBlocks blocks_;
    LineIndex index_;
    LineJoins joins_;
    ArrivalTimes times_;
    std::optional<Tail> waiting_;
    mutable BlockCopies copies_;
    mutable ShownStartsCache shownStarts_;
};
