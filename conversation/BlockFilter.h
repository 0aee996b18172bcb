// Which runs of three characters a block of a conversation shows, to pass over blocks in a search.
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <array>

// Every run of three characters of the block's lines as shown (within a line), each character
// case-folded as a search without regard to case compares it, set as a bit for a hash of the run.
// A needle of three characters or more whose runs are not all set can match no line of the
// block. 4 KiB beside a block.
class BlockFilter {
public:
    BlockFilter() { bits_.fill(0); }
    // A line of ASCII bytes: shown as stored.
    void AddAscii(QByteArrayView line);
    // A line as shown.
    void AddText(QStringView line);
    // False when no line of the block can hold needle, letter case aside.
    bool MayHold(QStringView needle) const;

private:
    static constexpr int kBits = 1 << 15;
    std::array<quint64, kBits / 64> bits_;
};
