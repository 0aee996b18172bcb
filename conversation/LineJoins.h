// Partial UTF-8 characters that a line hands to the next one, and how a line is shown.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <utility>
#include <vector>

// A piece whose last line ends inside a UTF-8 character gives those bytes to the next piece's
// first line when that piece completes the character: the giver is shown without them, the
// receiver with them in front. Rare: a join costs a few bytes.
class LineJoins {
public:
    // The bytes line gives to the next line; empty when it gives none.
    QByteArrayView GivenBy(qsizetype line) const;
    // line gives the last length bytes of bytes; lines come in increasing order.
    void Add(qsizetype line, QByteArrayView bytes);
    // The lines in [first, end) that give, as (line - first, bytes given).
    std::vector<std::pair<qsizetype, int>> GiversIn(qsizetype first, qsizetype end) const;
    void Clear() { joins_.clear(); }

private:
    struct Join {
        qsizetype line;
        std::array<char, 3> bytes;
        int length;
    };
    std::vector<Join> joins_;
};

// Whether bytes are all ASCII: such a line is shown as it is stored, a character a byte.
bool IsAscii(QByteArrayView bytes);

// A stored line as the view shows it: the bytes received from the line before in front, the
// given bytes off its end, decoded as UTF-8 where valid, otherwise as Windows-1252.
QString ShownLine(QByteArrayView bytes, QByteArrayView received, int given);
