// Field extractors: every one is built from the same cut of a working text at a separator.
#include "protocol/Misc.h"

#include "platform/Text.h"

namespace {

// Cuts work at the first occurrence of separator: returns what stands before it, trimmed,
// and drops it and the separator from work. When the separator is missing, the piece is
// empty and work still loses as many characters as the separator has, less one.
QByteArrayView CutView(QByteArrayView& work, QByteArrayView separator)
{
    const qsizetype at = work.indexOf(separator);
    const QByteArrayView piece = at > 0 ? TrimmedView(work.first(at)) : QByteArrayView();
    const qsizetype dropped = at >= 0 ? at + separator.size() : separator.size() - 1;
    work = work.sliced(qMin(dropped, work.size()));
    return piece;
}

// The same piece, copied.
QByteArray Cut(QByteArrayView& work, QByteArrayView separator)
{
    return CutView(work, separator).toByteArray();
}

// The common start of the prefixed messages: the nick, then the user and host up to keyword.
MessageFields CutPrefix(QByteArrayView& work, QByteArrayView keyword)
{
    MessageFields fields;
    fields.nick = Cut(work, "!");
    fields.userHost = Cut(work, keyword);
    return fields;
}

} // namespace

MessageFields ExtraerQuit(QByteArrayView line)
{
    QByteArrayView work = line;
    MessageFields fields = CutPrefix(work, " QUIT");
    fields.argument = "QUIT";
    const qsizetype colon = work.indexOf(':');
    if (colon >= 0)
        fields.text = Trim(work.sliced(colon + 1));
    return fields;
}

MessageFields ExtraerPart(QByteArrayView line)
{
    QByteArrayView work = line;
    MessageFields fields = CutPrefix(work, " PART");
    const qsizetype colon = work.indexOf(':');
    fields.argument = Trim(colon >= 0 ? work.first(colon) : work);
    fields.text = work.sliced(colon + 1).toByteArray();
    if (colon >= 0 && fields.argument.isEmpty()) {
        // "PART :#canal", as some servers relay a PART without a reason: the channel is the
        // first word after the ":".
        const QByteArrayView after = TrimmedView(work.sliced(colon + 1));
        qsizetype end = 0;
        while (end < after.size() && static_cast<unsigned char>(after[end]) > 32)
            ++end;
        fields.argument = after.first(end).toByteArray();
    }
    return fields;
}

MessageFields ExtraerNick(QByteArrayView line)
{
    QByteArrayView work = line;
    MessageFields fields = CutPrefix(work, " NICK");
    QByteArrayView newNick = TrimmedView(work);
    const qsizetype colon = newNick.indexOf(':');
    if (colon >= 0)
        newNick = TrimmedView(newNick.sliced(colon + 1));
    fields.argument = newNick.toByteArray();
    return fields;
}

PrivmsgViews ExtraerPrivmsgViews(QByteArrayView line)
{
    QByteArrayView work = line;
    PrivmsgViews fields;
    fields.nick = CutView(work, "!");
    fields.userHost = CutView(work, " PRIVMSG");
    fields.argument = CutView(work, ":");
    fields.text = work;
    return fields;
}

MessageFields ExtraerPrivmsg(QByteArrayView line)
{
    const PrivmsgViews views = ExtraerPrivmsgViews(line);
    return {views.nick.toByteArray(), views.userHost.toByteArray(), views.argument.toByteArray(),
            views.text.toByteArray()};
}

MessageFields ExtraerJoin(QByteArrayView line)
{
    QByteArrayView work = line;
    MessageFields fields = CutPrefix(work, " JOIN");
    fields.argument = Trim(work.sliced(work.indexOf(':') + 1));
    return fields;
}

void ExtraerNombres(QByteArrayView line, NamesReplyFields& fields)
{
    QByteArrayView work = line;
    fields.server = Cut(work, " ");
    if (work.contains(" = "))
        fields.head = Cut(work, " = ");
    else if (work.contains(" @ "))
        fields.head = Cut(work, " @ ");
    fields.channel = Cut(work, ":");
    fields.names = work.toByteArray();
}

void SepararNicks(QByteArrayView names, QList<QByteArray>& list)
{
    // The entries held before are trimmed and stripped as they are; a new one is trimmed and
    // stripped before it is copied, so that it is copied once, into a list sized once.
    for (QByteArray& entry : list) {
        const QByteArrayView trimmed = TrimmedView(entry);
        if (trimmed.size() != entry.size())
            entry = trimmed.toByteArray();
        if (entry.contains('@') || entry.contains('+'))
            entry.remove(0, 1);
    }
    QByteArrayView rest = TrimmedView(names);
    list.reserve(list.size() + rest.count(' ') + 1);
    const auto add = [&list](QByteArrayView piece) {
        piece = TrimmedView(piece);
        if (piece.contains('@') || piece.contains('+'))
            piece = piece.sliced(1);
        list.append(piece.toByteArray());
    };
    for (qsizetype blank = rest.indexOf(' '); blank >= 0; blank = rest.indexOf(' ')) {
        add(rest.first(blank));
        rest = rest.sliced(blank + 1);
    }
    add(rest);
}
