// Field extractors: cut one received line into the few fields the reactions act on.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The four fields of a prefixed message: who sent it, and what the command was about.
struct MessageFields {
    QByteArray nick;     // before the first "!"
    QByteArray userHost; // between the "!" and the command keyword
    QByteArray argument; // the command word, channel, new nick or target
    QByteArray text;     // the quit, part or message text; empty for NICK and JOIN
};

// The four fields of a names reply.
struct NamesReplyFields {
    QByteArray server;  // before the first blank
    QByteArray head;    // the reply number and own nick, up to " = " or " @ "
    QByteArray channel; // up to the next ":"
    QByteArray names;   // the rest, untrimmed
};

// Each extractor finds its separators by plain, case-sensitive substring search and never
// fails: a missing separator gives the fields its cut rule gives, usually empty ones.
MessageFields ExtraerQuit(QByteArrayView line);
// The channel stands before the first ":" after " PART"; when nothing but blanks stands there,
// it is the first word after that ":".
MessageFields ExtraerPart(QByteArrayView line);
MessageFields ExtraerNick(QByteArrayView line);
MessageFields ExtraerPrivmsg(QByteArrayView line);
// ExtraerPrivmsg's fields as views into line, copying nothing: for the reaction that runs on
// every message of a flood.
struct PrivmsgViews {
    QByteArrayView nick;
    QByteArrayView userHost;
    QByteArrayView argument;
    QByteArrayView text;
};
PrivmsgViews ExtraerPrivmsgViews(QByteArrayView line);
MessageFields ExtraerJoin(QByteArrayView line);
// Sets every field of fields except head when the line holds neither " = " nor " @ ":
// then head keeps the value the caller put in it.
void ExtraerNombres(QByteArrayView line, NamesReplyFields& fields);

// Appends the blank-separated nicks of a names text to list, then trims every entry of the
// list (those it held before too) and strips one leading mark from entries holding "@" or "+".
void SepararNicks(QByteArrayView names, QList<QByteArray>& list);
