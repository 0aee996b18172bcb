// Case-blind search over a conversation's lines: stored bytes for ASCII lines, decoded text else.
#include "conversation/Search.h"

#include "conversation/ConversationStore.h"
#include "conversation/LineJoins.h"
#include "platform/Bytes.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <bit>
#include <bitset>
#include <limits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype kLineEnd = std::numeric_limits<qsizetype>::max();

// The ASCII characters that a character beyond ASCII case-folds to (the Kelvin sign folds to
// k, the long s to s), read once from Qt's own tables.
const std::bitset<128>& FoldedFromBeyondAscii()
{
    static const std::bitset<128> targets = [] {
        std::bitset<128> found;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c)
            if (const char32_t folded = QChar::toCaseFolded(c); folded < 0x80)
                found.set(folded);
        return found;
    }();
    return targets;
}

// An ASCII text, case-folded, found in bytes with their ASCII letters folded.
class AsciiPattern {
public:
    explicit AsciiPattern(QByteArray folded) : folded_(std::move(folded)) {}
    bool IsEmpty() const { return folded_.isEmpty(); }
    // The first position at or after from where bytes hold the text, or -1.
    qsizetype Find(QByteArrayView bytes, qsizetype from) const;

private:
    QByteArray folded_;
};

qsizetype AsciiPattern::Find(QByteArrayView bytes, qsizetype from) const
{
    const qsizetype m = folded_.size();
    const char* text = folded_.constData();
    const char* h = bytes.data();
    const qsizetype lastStart = bytes.size() - m;
    const auto holdsAt = [&](qsizetype at) {
        return std::equal(text, text + m, h + at,
                          [](char t, char c) { return t == AsciiLower(c); });
    };
    qsizetype at = std::max<qsizetype>(from, 0);
#ifdef __SSE2__
    // Sixteen starts at a time: only those whose first and last bytes both fit are compared
    // in full. The last sixteen overlap the ones before when the starts left are fewer.
    // Plain variables rather than structured bindings: clang 14 cannot capture those.
    const __m128i first = _mm_set1_epi8(text[0]);
    const __m128i firstUpper = _mm_set1_epi8(AsciiUpper(text[0]));
    const __m128i last = _mm_set1_epi8(text[m - 1]);
    const __m128i lastUpper = _mm_set1_epi8(AsciiUpper(text[m - 1]));
    const auto fitting = [&](qsizetype block) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + block));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + block + m - 1));
        return unsigned(_mm_movemask_epi8(_mm_and_si128(
            _mm_or_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(heads, firstUpper)),
            _mm_or_si128(_mm_cmpeq_epi8(tails, last), _mm_cmpeq_epi8(tails, lastUpper)))));
    };
    if (lastStart >= 15) {
        while (at <= lastStart) {
            const qsizetype block = std::min(at, lastStart - 15);
            for (unsigned candidates = fitting(block) >> (at - block) << (at - block);
                 candidates != 0; candidates &= candidates - 1) {
                const qsizetype start = block + std::countr_zero(candidates);
                if (holdsAt(start))
                    return start;
            }
            at = block + 16;
        }
        return -1;
    }
#endif
    for (; at <= lastStart; ++at)
        if (holdsAt(at))
            return at;
    return -1;
}

// Finds the starts of needle's matches in one line at a time.
//
// QString compares without regard to case by case-folding each character. An ASCII character
// folds to its lower case, and a line of ASCII bytes decodes to the same characters, so there
// the needle is compared byte for byte once it is folded itself; a needle whose folded form is
// not all ASCII matches no ASCII line. A character beyond ASCII never folds to an ASCII one,
// but for a few (the Kelvin sign, the long s): so the longest run of the needle's characters
// that fold to ASCII characters no other character folds to can only be matched by ASCII
// characters, which are ASCII bytes in both decodings. A line whose bytes lack that run is
// passed over undecoded; any other line that is not ASCII is decoded and searched as shown.
class LineSearch {
public:
    LineSearch(const ConversationStore& store, QStringView needle);

    qsizetype Length() const { return needle_.size(); }
    // The first match starting at or after from, or -1.
    qsizetype First(qsizetype line, qsizetype from) const;
    // The last match starting before before, or -1.
    qsizetype Last(qsizetype line, qsizetype before) const;

private:
    // How line is searched: not at all (it can hold no match), in its ASCII bytes, which are
    // put in bytes, or decoded.
    enum class Reading { None, Ascii, Decoded };
    Reading Read(qsizetype line, QByteArrayView& bytes) const;

    const ConversationStore& store_;
    QString needle_;
    // The folded needle when it is all ASCII, else empty.
    AsciiPattern whole_;
    // The longest run of the needle that only ASCII characters match, folded; may be empty.
    AsciiPattern sieve_;
    // The lines of the block read last, and whether it may hold the needle.
    mutable std::pair<qsizetype, qsizetype> blockLines_{0, 0};
    mutable bool blockMayHold_ = true;
};

QByteArray FoldedIfAscii(QStringView text)
{
    QByteArray folded;
    for (QChar c : text) {
        const char16_t f = c.toCaseFolded().unicode();
        if (c.isSurrogate() || f >= 0x80)
            return {};
        folded.append(static_cast<char>(f));
    }
    return folded;
}

QByteArray LongestAsciiOnlyRun(QStringView needle)
{
    QByteArray longest;
    QByteArray run;
    for (QChar c : needle) {
        const char16_t f = c.toCaseFolded().unicode();
        if (!c.isSurrogate() && f < 0x80 && !FoldedFromBeyondAscii().test(f)) {
            run.append(static_cast<char>(f));
            if (run.size() > longest.size())
                longest = run;
        } else {
            run.clear();
        }
    }
    return longest;
}

LineSearch::LineSearch(const ConversationStore& store, QStringView needle)
    : store_(store), needle_(needle.toString()), whole_(FoldedIfAscii(needle)),
      sieve_(LongestAsciiOnlyRun(needle))
{
}

LineSearch::Reading LineSearch::Read(qsizetype line, QByteArrayView& bytes) const
{
    // A block that cannot hold the needle is passed over whole, undecompressed.
    if (line < blockLines_.first || line >= blockLines_.second) {
        blockLines_ = store_.BlockLines(line);
        blockMayHold_ = store_.BlockMayHold(line, needle_);
    }
    if (!blockMayHold_)
        return Reading::None;
    bytes = store_.LineBytesView(line);
    if (!sieve_.IsEmpty() && sieve_.Find(bytes, 0) < 0)
        return Reading::None;
    if (IsAscii(bytes))
        return whole_.IsEmpty() ? Reading::None : Reading::Ascii;
    return Reading::Decoded;
}

qsizetype LineSearch::First(qsizetype line, qsizetype from) const
{
    QByteArrayView bytes;
    switch (Read(line, bytes)) {
    case Reading::None:
        return -1;
    case Reading::Ascii:
        return whole_.Find(bytes, from);
    case Reading::Decoded:
        break;
    }
    return store_.LineText(line).indexOf(needle_, from, Qt::CaseInsensitive);
}

qsizetype LineSearch::Last(qsizetype line, qsizetype before) const
{
    if (before <= 0)
        return -1;
    QByteArrayView bytes;
    switch (Read(line, bytes)) {
    case Reading::None:
        return -1;
    case Reading::Ascii: {
        qsizetype last = -1;
        for (qsizetype at = whole_.Find(bytes, 0); at >= 0 && at < before;
             at = whole_.Find(bytes, at + 1))
            last = at;
        return last;
    }
    case Reading::Decoded:
        break;
    }
    const QString text = store_.LineText(line);
    if (text.isEmpty())
        return -1;
    return text.lastIndexOf(needle_, std::min(before - 1, text.size() - 1), Qt::CaseInsensitive);
}

// Upwards or downwards from place: the place's line on the near side of the place, the other
// lines in turn, then round to the place's line again, where only the matches on the far side
// of the place are left.
std::optional<TextMatch> Find(const ConversationStore& store, QStringView needle, TextPlace place,
                              bool upwards)
{
    const qsizetype count = store.LineCount();
    if (needle.isEmpty() || count == 0)
        return std::nullopt;
    const LineSearch search(store, needle);
    // The end is below the last line going up, and above the first going down (round once).
    const bool fromEnd = place.line >= count;
    qsizetype line = fromEnd ? (upwards ? count - 1 : 0) : std::max<qsizetype>(place.line, 0);
    const qsizetype column =
        fromEnd ? (upwards ? kLineEnd : 0) : std::max<qsizetype>(place.column, 0);
    for (qsizetype step = 0; step <= count; ++step) {
        const qsizetype start = upwards ? search.Last(line, step == 0 ? column : kLineEnd)
                                        : search.First(line, step == 0 ? column : 0);
        const bool beyondPlace = upwards ? start < column : start >= column;
        if (start >= 0 && !(step == count && beyondPlace))
            return TextMatch{line, start, start + search.Length()};
        if (upwards)
            line = line == 0 ? count - 1 : line - 1;
        else
            line = line == count - 1 ? 0 : line + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<TextMatch> FindUpwards(const ConversationStore& store, QStringView needle,
                                     TextPlace place)
{
    return Find(store, needle, place, true);
}

std::optional<TextMatch> FindDownwards(const ConversationStore& store, QStringView needle,
                                       TextPlace place)
{
    return Find(store, needle, place, false);
}
