// Finding addresses in a shown line: where each begins, where it ends, and what it opens.
#include "conversation/Links.h"

#include "platform/Bytes.h"
#include "protocol/FormatCodes.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<QLatin1StringView, 4> kPrefixes = {
    QLatin1StringView("http://"), QLatin1StringView("https://"), QLatin1StringView("irc://"),
    QLatin1StringView("www.")};

bool IsAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Whether line holds prefix at position at, ASCII letters folded (so "HTTP://" counts but a
// character that folds to an ASCII letter, such as the long s, does not).
bool HasPrefixAt(QStringView line, qsizetype at, QLatin1StringView prefix)
{
    if (line.size() - at < prefix.size())
        return false;
    for (qsizetype k = 0; k < prefix.size(); ++k) {
        const char16_t c = line[at + k].unicode();
        if (AsciiLower(c) != char16_t(prefix[k].unicode()))
            return false;
    }
    return true;
}

// An address begins a word: nothing but a blank, punctuation or a control code before it (a
// colour code's digits included); not a letter, and not a character that joins it to an
// e-mail address, a path or a host name before it.
bool BeginsWord(QStringView line, qsizetype at)
{
    if (at == 0)
        return true;
    const QChar before = line[at - 1];
    if (before.isDigit() && ColourCodeEndsAt(line, at))
        return true;
    if (before.isLetterOrNumber() || before.isMark())
        return false;
    return !QStringView(u"@./-_").contains(before);
}

// Characters an address may hold: the ones URLs allow in ASCII, and letters, digits and marks
// beyond it (an address such as https://es.wikipedia.org/wiki/España is read whole).
bool InAddress(QChar c)
{
    if (c.unicode() >= 0x80)
        return c.isLetterOrNumber() || c.isMark();
    return IsAsciiLetterOrDigit(c) || QStringView(u"-._~:/?#[]@!$&'()*+,;=%").contains(c);
}

// The end of the address whose part after its prefix is line[start, end), once trailing
// punctuation is left out.
qsizetype TrimmedEnd(QStringView line, qsizetype start, qsizetype end)
{
    while (end > start) {
        const QChar last = line[end - 1];
        if (QStringView(u".,:;!?'*").contains(last)) {
            --end;
            continue;
        }
        const QChar opening = last == u')' ? u'(' : last == u']' ? u'[' : QChar();
        if (opening.isNull())
            break;
        const QStringView address = line.sliced(start, end - start);
        if (address.count(opening) >= address.count(last))
            break;
        --end;
    }
    return end;
}

} // namespace

QList<Link> FindLinks(QStringView line)
{
    QList<Link> links;
    qsizetype at = 0;
    while (at < line.size()) {
        const auto prefix = std::find_if(kPrefixes.begin(), kPrefixes.end(),
                                         [&](auto p) { return HasPrefixAt(line, at, p); });
        if (prefix == kPrefixes.end() || !BeginsWord(line, at)) {
            ++at;
            continue;
        }
        qsizetype end = at + prefix->size();
        while (end < line.size() && InAddress(line[end]))
            ++end;
        end = TrimmedEnd(line, at + prefix->size(), end);
        const QStringView rest = line.sliced(at + prefix->size(), end - at - prefix->size());
        if (!std::any_of(rest.begin(), rest.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
            at += prefix->size();
            continue;
        }
        QString address = line.sliced(at, end - at).toString();
        if (*prefix == QLatin1StringView("www."))
            address.prepend(QLatin1StringView("http://"));
        links.append(Link{at, end, address});
        at = end;
    }
    return links;
}
