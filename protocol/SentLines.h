// Every line the client sends, built in one place. No CR, LF or NUL that a caller hands over
// gets inside a line, and a message too long for one line is sent in pieces.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

// The most bytes a server takes in one line, CR LF included.
constexpr qsizetype kMaxLineBytes = 512;
// The longest host name a server may show in the prefix it puts before a relayed message.
constexpr qsizetype kMaxHostBytes = 63;
// The longest user name a server shows in that prefix, after the "~" of a name it could not
// verify. Most servers keep 10 bytes; ngircd, the server the client is tried against, keeps 18,
// so 18 is what a user name not known is budgeted at: it costs 8 bytes of a 400-byte piece.
constexpr qsizetype kMaxUserBytes = 18;

QByteArray NickLine(QByteArrayView nick);
// "USER " + user + " \"\" \"\" :" + full name: the host and server names given as empty pairs
// of double quotes.
QByteArray UserLine(QByteArrayView user, QByteArrayView fullName);
QByteArray PongLine(QByteArrayView token);
QByteArray QuitLine();
// "JOIN #" + channel, the channel named without its "#".
QByteArray JoinLine(QByteArrayView channel);
// "PART " + the channel window's caption.
QByteArray PartLine(QByteArrayView caption);
// One piece of a message; MessagePieces gives the pieces.
QByteArray PrivmsgLine(QByteArrayView target, QByteArrayView text);
// A command the user typed, as it is; nothing when it does not fit in one line, since a command
// cut in two would mean something else.
std::optional<QByteArray> RawLine(QByteArrayView command);

// What a line shows of itself in a conversation: the line without its CR LF.
inline QByteArrayView Shown(const QByteArray& line)
{
    return QByteArrayView(line).chopped(2);
}

// Who the server says a relayed message comes from.
struct Sender {
    QByteArray nick;
    // The user name without the server's "~"; empty when not known, and then kMaxUserBytes are
    // budgeted for it.
    QByteArray user;
};

// The pieces a message text for target is sent in, in order; joined, they give the text again.
// Each is short enough that the line the server relays to others, with the prefix
// ":" nick "!~" user "@" host before it and a host of the longest length, fits in one line.
// A piece ends after the last blank that fits, where one does, and never inside a UTF-8
// character. An empty text is one empty piece.
QList<QByteArray> MessagePieces(QByteArrayView target, QByteArrayView text, const Sender& sender);
