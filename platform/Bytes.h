// Text primitives the core shares: UTF-8 continuation bytes, ASCII letter case and line breaks.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

// Whether c is a byte inside a UTF-8 character, after its first byte.
constexpr bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The character with A-Z lower-cased (AsciiLower) or a-z upper-cased (AsciiUpper), every other
// one as it is: where letter case does not count, only these letters fold, as servers compare.
// For bytes (char, unsigned char) and UTF-16 units (char16_t).
template <typename Char> constexpr Char AsciiLower(Char c)
{
    return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}
template <typename Char> constexpr Char AsciiUpper(Char c)
{
    return c >= Char('a') && c <= Char('z') ? Char(c - Char('a') + Char('A')) : c;
}

// Whether c ends a line: a CR or an LF.
template <typename Char> constexpr bool IsLineBreak(Char c)
{
    return c == Char(u'\r') || c == Char(u'\n');
}

// A line break in a text: where it begins and how many bytes it takes, 2 for a CR LF.
struct LineBreak {
    qsizetype at;
    qsizetype size;
};

// The line breaks of a byte text in order, a CR LF as one. CR and LF are each found with memchr
// and looked for again only once passed, so a long line and many breaks both cost little.
class LineBreaks {
public:
    explicit LineBreaks(QByteArrayView text);
    // The break after the last one given; nothing once there is none.
    std::optional<LineBreak> Next();

private:
    qsizetype Find(char c, qsizetype from) const;

    QByteArrayView text_;
    qsizetype from_ = 0;
    qsizetype cr_;
    qsizetype lf_;
};

// What cutting a text into lines does with an empty line: a text file keeps it, typed text
// drops it.
enum class EmptyLines { Kept, Dropped };

// The lines of text, cut at each CR LF, CR or LF, without their breaks. The text after the last
// break is a line only when it is not empty.
QList<QByteArray> SplitLines(QByteArrayView text, EmptyLines empty);
