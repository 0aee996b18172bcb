// Byte-string helpers: trimming, display decoding and one-value fields.
#include "platform/Text.h"

#include "platform/Bytes.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace {

// Cleans, compares and decodes byte strings, and shortens the text of edited fields. Trim copies
// what TrimmedView finds, and DecodeForDisplay falls back on DecodeCp1252 when UTF-8 fails. The
// two field functions take an edit by value and return it cut to its limits, moving the cursor
// back by what goes before it, so that it still marks where the edit's own text ends.
bool IsControlOrBlank(char c)
{
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass as
    // blanks and accented letters would be trimmed.
    return static_cast<unsigned char>(c) <= 32;
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; undefined codes map to themselves.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString DecodeCp1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

} // namespace

QByteArrayView TrimmedView(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsControlOrBlank(text[begin]))
        ++begin;
    while (end > begin && IsControlOrBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool EqualIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

QByteArray Trim(QByteArrayView text)
{
    return TrimmedView(text).toByteArray();
}

QString DecodeForDisplay(QByteArrayView bytes)
{
    // Stateless makes a sequence cut short at the end count as an error instead of being held for
    // a next call, so such bytes take the fallback too.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeCp1252(bytes);
}

QByteArray WithoutBreaksOrNul(QByteArrayView bytes)
{
    QByteArray kept;
    kept.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\r' && c != '\n' && c != '\0')
            kept.append(c);
    return kept;
}

QByteArray WithoutBreaksOrNul(const QByteArray& bytes)
{
    const bool clean = std::none_of(bytes.begin(), bytes.end(),
                                    [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    // The explicit view selects the other overload; passing bytes itself would call this function
    // again without end.
    return clean ? bytes : WithoutBreaksOrNul(QByteArrayView(bytes));
}

FieldEdit FitOneValue(FieldEdit edit, std::optional<qsizetype> room)
{
    QString& text = edit.text;
    for (qsizetype at; (at = text.indexOf(QChar(0))) >= 0;) {
        text.remove(at, 1);
        if (at < edit.cursor)
            --edit.cursor;
    }
    auto lineBreak = [&] {
        return std::find_if(text.cbegin(), text.cend(), IsLineBreak<QChar>) - text.cbegin();
    };
    for (qsizetype at; (at = lineBreak()) < text.size();) {
        // A break before the cursor goes with all up to the cursor, and the text after it is
        // joined on: "one\ntwoend" with the cursor at 7 becomes "oneend" with the cursor at 3.
        const qsizetype end = at < edit.cursor ? edit.cursor : text.size();
        text.remove(at, end - at);
        edit.cursor = std::min(edit.cursor, at);
    }
    if (room && text.size() > *room) {
        // No more than the cursor's distance from the start can go, so the text after the cursor
        // is kept even if the result is still longer than room.
        const qsizetype excess = std::min(text.size() - *room, edit.cursor);
        text.remove(edit.cursor - excess, excess);
        edit.cursor -= excess;
    }
    return edit;
}

FieldEdit FitLines(FieldEdit edit, qsizetype limit)
{
    QString& text = edit.text;
    // Removes count units from at, widened to whole surrogate pairs: half of a character would
    // reach the server as "?". Returns how many units went.
    auto remove = [&](qsizetype at, qsizetype count) {
        if (at > 0 && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate()) {
            --at;
            ++count;
        }
        if (at + count < text.size() && text[at + count].isLowSurrogate() &&
            text[at + count - 1].isHighSurrogate())
            ++count;
        text.remove(at, count);
        // A cursor before the cut stays, one inside it moves to its start, and one behind it moves
        // back by count.
        edit.cursor -= std::clamp<qsizetype>(edit.cursor - at, 0, count);
        return count;
    };
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = start;
        while (end < text.size() && !IsLineBreak(text[end]))
            ++end;
        qsizetype excess = end - start - limit;
        if (excess > 0 && edit.cursor > start && edit.cursor <= end) {
            // With a limit of 5, "abcdefgh" and the cursor at 2 lose "ab" here, and the 1 still in
            // excess goes from the end below, leaving "cdefg".
            const qsizetype typed = std::min(excess, edit.cursor - start);
            const qsizetype removed = remove(edit.cursor - typed, typed);
            // Both follow what really went, which a widened pair can make more than was asked;
            // excess may then drop below 0.
            end -= removed;
            excess -= removed;
        }
        if (excess > 0)
            end -= remove(end - excess, excess);
        start = end + 1;
    }
    return edit;
}

qsizetype TypingRoom(int limit, qsizetype length)
{
    return std::max<qsizetype>(limit, length);
}
