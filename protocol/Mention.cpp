// Looking for the user's nick as a word of its own in a line's bytes.
#include "protocol/Mention.h"

#include "platform/Bytes.h"
#include "platform/Text.h"
#include "protocol/FormatCodes.h"

#include <cstring>

namespace {

bool IsNickCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("[]\\`^{}|_-", c) != nullptr);
}

} // namespace

bool MentionsNick(QByteArrayView text, QByteArrayView nick)
{
    if (nick.isEmpty())
        return false;
    // Most places differ at their first byte: that is compared before the rest.
    const char first = AsciiUpper(nick.front());
    for (qsizetype at = 0; at + nick.size() <= text.size(); ++at) {
        if (AsciiUpper(text[at]) != first || !EqualIgnoringCase(text.sliced(at, nick.size()), nick))
            continue;
        const qsizetype end = at + nick.size();
        const bool startsWord =
            at == 0 || !IsNickCharacter(text[at - 1]) || ColourCodeEndsAt(text, at);
        const bool endsWord = end == text.size() || !IsNickCharacter(text[end]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}
