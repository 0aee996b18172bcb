// The reactions to received lines, as walks over the window list.
#include "protocol/Reactions.h"

#include "platform/Text.h"
#include "protocol/LineTests.h"
#include "protocol/Mention.h"
#include "protocol/Misc.h"
#include "protocol/NickList.h"
#include "protocol/SentLines.h"

#include <algorithm>
#include <vector>

void Reactions::ProcesarLineas(const QByteArray& chunk)
{
    // All complete lines are cut before any reaction runs: a reaction may wait in a dialog,
    // during which later chunks are handled by a nested call.
    const QList<QByteArray> lines = cutter_.Feed(chunk);
    for (const qsizetype size : cutter_.TakeTooLong())
        AppendToStatusWindows(TooLongLineNotice(size));
    for (const QByteArray& received : lines) {
        identity_.Feed(received);
        const QByteArrayView line = WithoutLeadingColon(received);
        try {
            TestLine(line).ForEach([&](Reaction reaction) {
                switch (reaction) {
                case Reaction::Registrar:
                    Registrar();
                    break;
                case Reaction::TratarMode:
                    TratarMode();
                    break;
                case Reaction::TratarPing:
                    TratarPing(line);
                    break;
                case Reaction::TratarPart:
                    TratarPart(line);
                    break;
                case Reaction::TratarNick:
                    TratarNick(line);
                    break;
                case Reaction::TratarQuit:
                    TratarQuit(line);
                    break;
                case Reaction::TratarJoin:
                    TratarJoin(line);
                    break;
                case Reaction::TratarNombres:
                    TratarNombres(line);
                    break;
                case Reaction::TratarPrivmsg:
                    TratarPrivmsg(line);
                    break;
                }
            });
        } catch (const std::exception&) {
            // A failing reaction ends the handling of its own line only.
        }
    }
}

QByteArray TooLongLineNotice(qsizetype size)
{
    return "***Línea recibida demasiado larga (" + QByteArray::number(size) +
           " bytes): no se ha tratado";
}

void Reactions::AppendToStatusWindows(QByteArrayView line)
{
    // Asked for each received line: the list finds the status windows by their caption.
    for (ChatWindow* window : windows_.Captioned(kStatusCaption))
        if (!window->Closing() && IsStatusWindow(window))
            window->AppendLine(line);
}

void Reactions::NoteConnection(const QByteArray& line)
{
    connectionNote_ = line;
    AppendToStatusWindows(line);
}

void Reactions::Registrar()
{
    if (windows_.ReadSetting(Setting::User).isEmpty())
        windows_.WriteSetting(Setting::User, "SoyYo");
    if (windows_.ReadSetting(Setting::FullName).isEmpty())
        windows_.WriteSetting(Setting::FullName, "MiNombre");

    auto nickLine = [this] { return NickLine(windows_.ReadSetting(Setting::Nick)); };
    auto userLine = [this] {
        return UserLine(windows_.ReadSetting(Setting::User),
                        windows_.ReadSetting(Setting::FullName));
    };
    windows_.SendAtOnce(nickLine());
    windows_.SendAtOnce(userLine());

    Walk(windows_, [&](ChatWindow* window) {
        if (!IsStatusWindow(window))
            return false;
        window->ClearConversation();
        if (!connectionNote_.isEmpty())
            window->AppendLine(connectionNote_);
        window->AppendLine(Shown(nickLine()));
        window->AppendLine(Shown(userLine()));
        window->AppendLine("Conectando al Servidor");
        return false;
    });
}

void Reactions::TratarPing(QByteArrayView line)
{
    const QByteArray answer = PongLine(PingToken(line));
    windows_.SendAtOnce(answer);
    AppendToStatusWindows(Shown(answer));
}

void Reactions::TratarMode()
{
    // The join command waits in a dialog while lines go on arriving, and its new window moves
    // the others back: the walk reads the list anew at each step and treats each status
    // window once. Only windows still in the list are compared, so a stale address never
    // matches (no status window can be created while the dialog is open).
    std::vector<const ChatWindow*> treated;
    for (int i = 0; i < windows_.MDIChildCount(); ++i) {
        ChatWindow* window = Usable(i);
        if (!IsStatusWindow(window) || std::ranges::find(treated, window) != treated.end())
            continue;
        treated.push_back(window);
        window->AppendLine("Conectado al Servidor , puede entrar en un Canal");
        windows_.RunJoinCommand();
    }
}

void Reactions::TratarPrivmsg(QByteArrayView line)
{
    // Under a flood this runs for every line: the fields are views into the line, and only the
    // sender's nick, which the window keeps, and the shown line are copied.
    const PrivmsgViews message = ExtraerPrivmsgViews(line);
    const QByteArray nick = message.nick.toByteArray();
    QByteArray shown;
    shown.reserve(nick.size() + message.text.size() + 3);
    shown.append('<').append(nick).append("> ").append(message.text);
    // A message reaches the first window of its kind whose caption is its channel, or its
    // sender for a private message; else a new private window with the sender.
    const bool toChannel = message.argument.contains('#');
    // Looked up without a copy: the lookup keeps no caption.
    const QByteArray channel =
        QByteArray::fromRawData(message.argument.data(), message.argument.size());
    ChatWindow* window = windows_.FirstCaptioned(toChannel ? channel : nick, toChannel);
    if (!window)
        window = windows_.OpenPrivateWindow(nick);
    window->AppendLine(shown);
    // A private message is for the user; a channel line only where it names the user: by the
    // nick the server confirmed, or before it confirmed one, the nick registration sent.
    bool forUser = !toChannel;
    if (!forUser) {
        const QByteArray& confirmed = identity_.Nick();
        forUser = confirmed.isEmpty()
                      ? MentionsNick(message.text, windows_.ReadSetting(Setting::Nick))
                      : MentionsNick(message.text, confirmed);
    }
    window->MessageArrived(nick, forUser);
    if (forUser)
        windows_.AskForAttention();
}

void Reactions::TratarJoin(QByteArrayView line)
{
    const MessageFields join = ExtraerJoin(line);
    Walk(windows_, [&](ChatWindow* window) {
        if (!IsChannelWindow(window) || window->Caption() != join.argument)
            return false;
        if (NickList* nicks = window->Nicks(); nicks->Find(join.nick) < 0)
            nicks->Append(join.nick);
        window->AppendLine("***Ha entrado en el Canal " + join.nick);
        return false;
    });
}

void Reactions::TratarPart(QByteArrayView line)
{
    const MessageFields part = ExtraerPart(line);
    Walk(windows_, [&](ChatWindow* window) {
        if (!IsChannelWindow(window) || window->Caption() != part.argument)
            return false;
        NickList* nicks = window->Nicks();
        if (const qsizetype at = nicks->Find(part.nick); at >= 0)
            nicks->RemoveAt(at);
        window->AppendLine("***Ha salido del Canal " + part.nick);
        return false;
    });
}

void Reactions::TratarQuit(QByteArrayView line)
{
    const QByteArray nick = ExtraerQuit(line).nick;
    Walk(windows_, [&](ChatWindow* window) {
        if (IsPrivateWindow(window) && window->Caption() == nick) {
            // Goes once the current event is done: the walk still meets it.
            window->CloseWindow();
        } else if (IsChannelWindow(window)) {
            NickList* nicks = window->Nicks();
            if (const qsizetype at = nicks->Find(nick); at >= 0) {
                nicks->RemoveAt(at);
                window->AppendLine("***Se ha desconectado " + nick);
            }
        }
        return false;
    });
}

void Reactions::TratarNick(QByteArrayView line)
{
    const MessageFields change = ExtraerNick(line);
    const QByteArray& oldNick = change.nick;
    const QByteArray& newNick = change.argument;
    Walk(windows_, [&](ChatWindow* window) {
        if (IsPrivateWindow(window) && window->Caption() == oldNick) {
            window->SetCaption(newNick); // the private window follows its peer
        } else if (IsChannelWindow(window)) {
            NickList* nicks = window->Nicks();
            if (const qsizetype at = nicks->Find(oldNick); at >= 0) {
                window->AppendLine("***" + nicks->At(at) + " ha cambiado su Nick por " + newNick);
                nicks->ReplaceAt(at, newNick);
            }
        }
        return false;
    });
}

void Reactions::TratarNombres(QByteArrayView line)
{
    NamesReplyFields reply;
    ExtraerNombres(line, reply);
    QList<QByteArray> listed;
    SepararNicks(reply.names, listed);
    Walk(windows_, [&](ChatWindow* window) {
        if (!IsChannelWindow(window) || !EqualIgnoringCase(window->Caption(), reply.channel))
            return false;
        // The new entries go in as one block, so the view takes them in once.
        window->Nicks()->AppendAbsent(listed);
        return false;
    });
}
