// What the reactions to received lines may see and change of the client's windows.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>
#include <concepts>
#include <vector>

class NickList;

enum class WindowKind { Status, Private, Channel };

// One conversation window, as the reactions see it. A window is used only while it is in
// the window list: the reactions read it anew at each position of a walk.
class ChatWindow {
public:
    virtual WindowKind Kind() const = 0;
    virtual const QByteArray& Caption() const = 0;
    virtual void SetCaption(const QByteArray& caption) = 0;
    // Adds one line at the end of the conversation.
    virtual void AppendLine(QByteArrayView line) = 0;
    virtual void ClearConversation() = 0;
    // Closes the window as its close box does; it is destroyed once the current event is done.
    virtual void CloseWindow() = 0;
    // Whether the window was asked to close and is about to go: walks hand it no line.
    virtual bool Closing() const = 0;
    // The channel's nick list; nullptr for a window that has none.
    virtual NickList* Nicks() = 0;
    // The line of a message from sender was just added; forUser when the message is private
    // or names the user.
    virtual void MessageArrived(const QByteArray& sender, bool forUser) = 0;

protected:
    ~ChatWindow() = default;
};

// The caption that makes a window other than a channel window the status window.
extern const QByteArray kStatusCaption;
// The status window is known by its caption, but a channel window never is one.
bool IsStatusWindow(const ChatWindow* window);
// A window that may be used as a channel window.
bool IsChannelWindow(const ChatWindow* window);
// A window that may be used as a private window.
bool IsPrivateWindow(const ChatWindow* window);
// Whether a window is usable (not closing), of the kind asked and captioned as asked.
bool IsCaptioned(const ChatWindow* window, const QByteArray& caption, bool channel);
// Whether a window is the usable window of the channel captioned caption. Servers take channel
// names without regard to letter case, so joining "#Linux" while "#linux" is open joins nothing
// new.
bool IsWindowOfChannel(const ChatWindow* window, QByteArrayView caption);

// The windows found under one caption: held in place, without an allocation, when there is one
// (a flood of messages asks for its channel's window once per line).
using CaptionedWindows = QVarLengthArray<ChatWindow*, 1>;

// The connection settings, read at the moment of use.
enum class Setting { Server, Port, Nick, User, FullName };

// The window list and the rest of the client, as the reactions reach them.
class ClientWindows {
public:
    // The number of conversation windows now, and the one at position i now (most recently
    // activated first); nullptr at or beyond the count.
    virtual int MDIChildCount() = 0;
    virtual ChatWindow* MDIChildren(int i) = 0;
    // A new private window owned by the main window, captioned, its conversation empty,
    // in front.
    virtual ChatWindow* OpenPrivateWindow(const QByteArray& caption) = 0;
    // Hands a whole line (CR LF included) to the connection at once, ahead of the lines that
    // wait their turn: the answers and registration lines a server expects without delay.
    virtual void SendAtOnce(const QByteArray& line) = 0;
    virtual QByteArray ReadSetting(Setting setting) = 0;
    virtual void WriteSetting(Setting setting, const QByteArray& value) = 0;
    // The menu's join command: asks for a channel, joins it and opens its window.
    virtual void RunJoinCommand() = 0;
    // The windows whose caption is caption, closing ones too, in the list's order: what a walk
    // of the whole list finds. A list may answer without visiting every window.
    virtual CaptionedWindows Captioned(const QByteArray& caption);
    // The first window in the list's order, not closing, whose caption is caption: a channel
    // window when channel is set, else a private window.
    ChatWindow* FirstCaptioned(const QByteArray& caption, bool channel);
    // A message for the user arrived: the desktop is asked to draw the user's eye to the
    // client while another application is active. Nothing where there is no desktop.
    virtual void AskForAttention() {}

protected:
    ~ClientWindows() = default;
};

// Which windows a walk of the window list hands to its visitor.
enum class Visit { Usable, EvenClosing };

// The walk of the window list: the count is read once, and each position is read anew when it
// is visited; a position left without a window is skipped, and so is a closing window unless
// which says otherwise. visit is handed the window as the list's own type gives it, and returns
// true to stop the walk. Returns whether it was stopped.
template <std::derived_from<ClientWindows> List, typename F>
bool Walk(List& windows, F&& visit, Visit which = Visit::Usable)
{
    const int count = windows.MDIChildCount();
    for (int i = 0; i < count; ++i) {
        auto* window = windows.MDIChildren(i);
        if (window && (which == Visit::EvenClosing || !window->Closing()) && visit(window))
            return true;
    }
    return false;
}
