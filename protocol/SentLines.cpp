// The lines the client sends, and the splitting of long messages.
#include "protocol/SentLines.h"

#include "platform/Bytes.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

QByteArray Line(QByteArrayView text)
{
    return WithoutBreaksOrNul(text) + "\r\n";
}

// The longest UTF-8 character: a piece always has room for one.
constexpr qsizetype kLongestCharacter = 4;

} // namespace

QByteArray NickLine(QByteArrayView nick)
{
    return Line("NICK " + nick.toByteArray());
}

QByteArray UserLine(QByteArrayView user, QByteArrayView fullName)
{
    return Line("USER " + user.toByteArray() + " \"\" \"\" :" + fullName.toByteArray());
}

QByteArray PongLine(QByteArrayView token)
{
    return Line("PONG " + token.toByteArray());
}

QByteArray QuitLine()
{
    return Line("QUIT");
}

QByteArray JoinLine(QByteArrayView channel)
{
    return Line("JOIN #" + channel.toByteArray());
}

QByteArray PartLine(QByteArrayView caption)
{
    return Line("PART " + caption.toByteArray());
}

QByteArray PrivmsgLine(QByteArrayView target, QByteArrayView text)
{
    return Line("PRIVMSG " + target.toByteArray() + " :" + text.toByteArray());
}

std::optional<QByteArray> RawLine(QByteArrayView command)
{
    QByteArray line = Line(command);
    if (line.size() > kMaxLineBytes)
        return std::nullopt;
    return line;
}

QList<QByteArray> MessagePieces(QByteArrayView target, QByteArrayView text, const Sender& sender)
{
    // The relayed line: ":" nick "!~" user "@" host " PRIVMSG " target " :" text CR LF. The
    // server may mark a user name it could not verify with "~".
    const QByteArray cleanTarget = WithoutBreaksOrNul(target);
    const qsizetype user =
        sender.user.isEmpty() ? kMaxUserBytes : WithoutBreaksOrNul(sender.user).size();
    const qsizetype around = QByteArrayView(":!~@ PRIVMSG  :\r\n").size() +
                             WithoutBreaksOrNul(sender.nick).size() + user + kMaxHostBytes +
                             cleanTarget.size();
    const qsizetype room = std::max(kLongestCharacter, kMaxLineBytes - around);

    const QByteArray clean = WithoutBreaksOrNul(text);
    QByteArrayView rest(clean);
    QList<QByteArray> pieces;
    while (rest.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && IsUtf8Continuation(rest[cut]))
            --cut;
        if (const qsizetype blank = rest.first(cut).lastIndexOf(' '); blank > 0)
            cut = blank + 1;
        if (cut == 0)
            cut = room; // no character starts in reach: bytes that are not UTF-8
        pieces.append(rest.first(cut).toByteArray());
        rest = rest.sliced(cut);
    }
    pieces.append(rest.toByteArray());
    return pieces;
}
