// The nine line tests and the PING token.
#include "protocol/LineTests.h"

#include "platform/Text.h"

QByteArrayView WithoutLeadingColon(QByteArrayView line)
{
    return line.startsWith(':') ? line.sliced(1) : line;
}

ReactionSet TestLine(QByteArrayView line)
{
    ReactionSet found;
    const bool privmsg = line.contains(" PRIVMSG ");
    if (!privmsg && line.contains(" NOTICE IP_LOOKUP "))
        found.Add(Reaction::Registrar);
    if (!privmsg && line.contains(" MODE "))
        found.Add(Reaction::TratarMode);
    if (TrimmedView(line).startsWith("PING"))
        found.Add(Reaction::TratarPing);
    if (line.contains(" PART"))
        found.Add(Reaction::TratarPart);
    if (line.contains(" NICK"))
        found.Add(Reaction::TratarNick);
    if (line.contains(" QUIT"))
        found.Add(Reaction::TratarQuit);
    if (line.contains(" JOIN "))
        found.Add(Reaction::TratarJoin);
    if (!privmsg && (line.contains(" = ") || line.contains(" @ ")))
        found.Add(Reaction::TratarNombres);
    if (privmsg)
        found.Add(Reaction::TratarPrivmsg);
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
