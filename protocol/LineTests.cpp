// The nine line tests and the PING token.
#include "protocol/LineTests.h"

#include "platform/Text.h"

QByteArrayView WithoutLeadingColon(QByteArrayView line)
{
    return line.startsWith(':') ? line.sliced(1) : line;
}

namespace {

// The words of the tests that start with a blank, each with the reaction it calls; the blank is
// matched apart. " = " and " @ " both call TratarNombres.
struct BlankWord {
    QByteArrayView word;
    Reaction reaction;
};
constexpr BlankWord kBlankWords[] = {
    {"PRIVMSG ", Reaction::TratarPrivmsg}, {"NOTICE IP_LOOKUP ", Reaction::Registrar},
    {"MODE ", Reaction::TratarMode},       {"PART", Reaction::TratarPart},
    {"NICK", Reaction::TratarNick},        {"QUIT", Reaction::TratarQuit},
    {"JOIN ", Reaction::TratarJoin},       {"= ", Reaction::TratarNombres},
    {"@ ", Reaction::TratarNombres},
};

} // namespace

ReactionSet TestLine(QByteArrayView line)
{
    // Every test but PING's looks for a blank followed by a word: one pass over the blanks
    // finds them all, instead of one search of the whole line per test.
    ReactionSet seen;
    for (qsizetype at = 1; at < line.size(); ++at) {
        if (line[at - 1] != ' ')
            continue;
        const QByteArrayView rest = line.sliced(at);
        for (const BlankWord& test : kBlankWords)
            if (rest.front() == test.word.front() && rest.startsWith(test.word))
                seen.Add(test.reaction);
    }

    // Registrar, TratarMode and TratarNombres never run on a PRIVMSG line.
    const bool privmsg = seen.Has(Reaction::TratarPrivmsg);
    ReactionSet found;
    seen.ForEach([&](Reaction r) {
        if (!privmsg ||
            (r != Reaction::Registrar && r != Reaction::TratarMode && r != Reaction::TratarNombres))
            found.Add(r);
    });
    if (TrimmedView(line).startsWith("PING"))
        found.Add(Reaction::TratarPing);
    return found;
}

QByteArray PingToken(QByteArrayView line)
{
    if (const qsizetype colon = line.indexOf(':'); colon >= 0)
        return line.sliced(colon + 1).toByteArray();
    qsizetype pos = line.indexOf("PING");
    pos = pos < 0 ? line.size() : pos + 4;
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    return line.sliced(pos).toByteArray();
}
