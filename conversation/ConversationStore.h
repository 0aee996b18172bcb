// A conversation's bytes, kept once in chunks that never move, with an index of its lines.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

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
class ConversationStore {
public:
    ConversationStore();
    ~ConversationStore();
    ConversationStore(const ConversationStore&) = delete;
    ConversationStore& operator=(const ConversationStore&) = delete;

    // Adds piece and CR LF, its lines arriving now. O(piece's length).
    void Append(QByteArrayView piece);
    // The same, its lines arriving at secondsSinceEpoch (never before the lines already held).
    void AppendAt(QByteArrayView piece, qint64 secondsSinceEpoch);
    void Clear();

    // The exact bytes: every piece followed by CR LF.
    QByteArray Text() const;
    qsizetype Size() const { return size_; }

    qsizetype LineCount() const { return lineEnds_.Size(); }
    // Line i's stored bytes, without its line end.
    QByteArray LineBytes(qsizetype i) const;
    // Line i's stored bytes without a copy where they lie in one chunk (else copied into
    // buffer), for reading many lines fast. Valid until the store or buffer changes.
    QByteArrayView LineView(qsizetype i, QByteArray& buffer) const;
    // How many bytes LineBytes(i) holds, without copying them.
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

    // A partial UTF-8 character at the end of a piece's last line.
    struct Tail {
        qsizetype line;
        int length;
        int missing;
    };

    void Write(QByteArrayView bytes);
    void Index(QByteArrayView piece, qsizetype base);
    qsizetype LineStart(qsizetype i) const { return i == 0 ? 0 : lineEnds_[i - 1]; }
    qsizetype ContentEnd(qsizetype i) const;
    void CopyOut(qsizetype from, qsizetype to, char* out) const;
    std::optional<Tail> FindTail(qsizetype line) const;
    int JoinedLength(qsizetype giver) const;

    static constexpr qsizetype kChunkSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> chunks_;
    qsizetype size_ = 0;
    // Where each line ends, its line end included.
    Blocks<qsizetype, 4096> lineEnds_;
    // When the lines arrived: the first line of each second that saw lines, and that second.
    // A flood adds one entry a second, a slow talk at most one a line.
    std::vector<std::pair<qsizetype, qint64>> times_;
    // Lines whose trailing partial character moved to the next line, in line order.
    std::vector<std::pair<qsizetype, int>> joins_;
    std::optional<Tail> waiting_;
    // Shown offset of each line's start, for lines whose text is final.
    mutable Blocks<qsizetype, 4096> displayStarts_;
};
