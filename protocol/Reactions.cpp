// The reactions to received lines, as walks over the window list.
#include "protocol/Reactions.h"

#include "protocol/LineTests.h"

#include <algorithm>
#include <vector>

bool IsStatusWindow(const ChatWindow* window)
{
    return window && window->Kind() != WindowKind::Channel && window->Caption() == "#Status";
}

bool IsChannelWindow(const ChatWindow* window)
{
    return window && window->Kind() == WindowKind::Channel;
}

bool IsPrivateWindow(const ChatWindow* window)
{
    return window && window->Kind() != WindowKind::Channel && !IsStatusWindow(window);
}

void Reactions::ProcesarLineas(const QByteArray& chunk)
{
    // All complete lines are cut before any reaction runs: a reaction may wait in a dialog,
    // during which later chunks are handled by a nested call.
    const QList<QByteArray> lines = cutter_.Feed(chunk);
    for (const QByteArray& received : lines) {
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
                }
            });
        } catch (const std::exception&) {
            // A failing reaction ends the handling of its own line only.
        }
    }
}

void Reactions::AppendToStatusWindows(QByteArrayView line)
{
    const int count = windows_.MDIChildCount();
    for (int i = 0; i < count; ++i)
        if (ChatWindow* window = windows_.MDIChildren(i); IsStatusWindow(window))
            window->AppendLine(line);
}

void Reactions::Registrar()
{
    if (windows_.ReadSetting(Setting::User).isEmpty())
        windows_.WriteSetting(Setting::User, "SoyYo");
    if (windows_.ReadSetting(Setting::FullName).isEmpty())
        windows_.WriteSetting(Setting::FullName, "MiNombre");

    auto nickLine = [this] { return "NICK " + windows_.ReadSetting(Setting::Nick); };
    auto userLine = [this] {
        return "USER " + windows_.ReadSetting(Setting::User) + " \"\" \"\" :" +
               windows_.ReadSetting(Setting::FullName);
    };
    windows_.SendLine(nickLine() + "\r\n");
    windows_.SendLine(userLine() + "\r\n");

    const int count = windows_.MDIChildCount();
    for (int i = 0; i < count; ++i) {
        ChatWindow* window = windows_.MDIChildren(i);
        if (!IsStatusWindow(window))
            continue;
        window->ClearConversation();
        window->AppendLine(nickLine());
        window->AppendLine(userLine());
        window->AppendLine("Conectando al Servidor");
    }
}

void Reactions::TratarPing(QByteArrayView line)
{
    const QByteArray answer = "PONG " + PingToken(line);
    windows_.SendLine(answer + "\r\n");
    AppendToStatusWindows(answer);
}

void Reactions::TratarMode()
{
    // The join command waits in a dialog while lines go on arriving, and its new window moves
    // the others back: the walk reads the list anew at each step and treats each status
    // window once. Only windows still in the list are compared, so a stale address never
    // matches (no status window can be created while the dialog is open).
    std::vector<const ChatWindow*> treated;
    for (int i = 0; i < windows_.MDIChildCount(); ++i) {
        ChatWindow* window = windows_.MDIChildren(i);
        if (!IsStatusWindow(window) || std::ranges::find(treated, window) != treated.end())
            continue;
        treated.push_back(window);
        window->AppendLine("Conectado al Servidor , puede entrar en un Canal");
        windows_.RunJoinCommand();
    }
}
