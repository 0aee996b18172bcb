// What every conversation window shares: its kind, its caption as bytes, and a lifetime that
// never ends while one of its own handlers is still running.
#pragma once

#include "area/WindowArea.h"
#include "protocol/ClientWindows.h"
#include "protocol/SendQueue.h"
#include "protocol/SentLines.h"
#include "protocol/UserInput.h"
#include "protocol/WaitingEchoes.h"

#include <QByteArray>
#include <QString>
#include <memory>

class ConversationWindow;
class InputKeys;
class InputStrip;
class LogWriter;
class Memo;
class QLineEdit;

// What a conversation window may ask of the client: the window list and the rest that the
// reactions reach, and the frame's own part for the windows it holds.
class ChatHost : public ClientWindows {
public:
    // Puts a new window into the frame and the window list, shown as the active child.
    virtual void AddConversationWindow(ConversationWindow* window) = 0;
    // Takes a window out of the window list; called when the window is retired and by its
    // own destructor.
    virtual void RemoveConversationWindow(ConversationWindow* window) = 0;
    // Brings a window to the front as the active child.
    virtual void BringToFront(ConversationWindow* window) = 0;
    // Who the server says the user's messages come from: the nick it confirmed, else the
    // settings' nick; the user name it showed, if any.
    virtual Sender MessageSender() const = 0;
    // A window's caption changed from old (the list finds windows by caption).
    virtual void CaptionChanged(ConversationWindow* window, const QByteArray& old) = 0;
    // Hands lines to the connection's outgoing queue, all of them before any is written. Once
    // the bytes of one were written, the window whose serial number is its owner is told its
    // tag (LineWritten).
    virtual void SendLines(QList<QueuedLine> lines, Urgency urgency) = 0;
    void Send(QueuedLine line, Urgency urgency) { SendLines({std::move(line)}, urgency); }
    // Drops the waiting lines of a window (its serial number); returns how many.
    virtual qsizetype DropWaiting(quint64 owner) = 0;
    // How long from now until lines, sent after those waiting, will have gone.
    virtual qint64 TimeToSend(const QList<QByteArray>& lines) = 0;
    // Where the conversations of this connection are logged, and the server their logs are kept
    // under; nullptr while conversations are not kept on disk.
    virtual LogWriter* Logs() = 0;
    virtual QByteArray LogServer() const = 0;

protected:
    ~ChatHost() = default;
};

class ConversationWindow : public SubWindow, public ChatWindow {
    Q_OBJECT
public:
    ConversationWindow(ChatHost& host, WindowKind kind);
    ~ConversationWindow() override;

    // ChatWindow
    WindowKind Kind() const override { return kind_; }
    const QByteArray& Caption() const override { return caption_; }
    void SetCaption(const QByteArray& caption) override;
    void AppendLine(QByteArrayView line) override;
    void ClearConversation() override;
    void CloseWindow() override;
    bool Closing() const override { return closeAsked_ || retired_; }
    NickList* Nicks() override { return nullptr; }
    void MessageArrived(const QByteArray& sender, bool forUser) override;

    // Takes the window away at once (out of the window list, hidden); it is destroyed as soon
    // as none of its own handlers is still running. The only way a conversation window is
    // destroyed while the client runs.
    void Retire();
    bool IsRetired() const { return retired_; }
    // A number no other window of this run has: the outgoing queue knows the window's lines by
    // it, and a window made later at the same address is not taken for this one.
    quint64 Serial() const { return serial_; }
    // The line of this window sent with tag was written: its echo is shown.
    void LineWritten(quint64 tag);

    // The conversation shown in the window.
    virtual Memo* Conversation() = 0;
    // The input field, or nullptr when the window shows none (the status window).
    QLineEdit* InputField() const;
    // Puts the keyboard focus where target says.
    void TakeKeyboard(KeyboardTarget target);
    // The window shows only its conversation: no input field, no save button (the status
    // window).
    void HideInputStrip();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The conversation area above the input strip.
    void LayOutBody(const QRect& body) override;

    // Held by every handler that can send or open a dialog, since the connection can end
    // meanwhile and take the window away.
    class HandlerScope {
    public:
        explicit HandlerScope(ConversationWindow* window);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        ConversationWindow* window_;
    };

    // Lays the window out: the conversation area above an input strip whose save button is
    // buttonHeight high, the border with the system menu and the minimize and maximize buttons,
    // the given size. Enter in the strip's field sends the typed line; its button saves the
    // conversation. Returns the strip.
    InputStrip& SetUpBody(QWidget* conversationArea, int buttonHeight, QSize size);

    // Enter in the input field: each line of the text goes as "PRIVMSG <caption> :<text>", in
    // as many pieces as one line needs, each echoed as "<nick> piece" into the conversation
    // once it was written; the field is emptied. Past a few lines the user is asked first, and a
    // "no" leaves the text where it was.
    void SendTypedLine(QLineEdit* field);
    // Escape in the input field: the window's lines that still wait are dropped, and the
    // conversation says how many lines typed they were, and in how many pieces. Returns whether
    // any was dropped.
    bool DropWaitingLines();
    // Adds a line to the conversation and to the window's log.
    void ShowLine(QByteArrayView line);
    // The nicks that complete prefix with Tab in the input field, in the order offered.
    virtual QList<QByteArray> CompletionsOf(QByteArrayView prefix) const;
    // Asks for a path (starting from the one chosen last) and writes the conversation there
    // exactly as held, replacing an existing file without a question.
    void SaveConversation(const Memo* memo);

    ChatHost& host_;

private:
    QString lastSavePath_;
    std::unique_ptr<InputStrip> strip_;
    QLineEdit* input_ = nullptr;
    InputKeys* inputKeys_ = nullptr;
    const WindowKind kind_;
    const quint64 serial_;
    // A channel or private window shows the end of its log when it opens: the last lines, dimmed,
    // between a heading and the time the new conversation begins.
    void ShowEarlierTalk();
    void CloseLog();

    QByteArray caption_;
    // The echoes of this window's lines still waiting to go, and how many lines were typed.
    WaitingEchoes echoes_;
    quint64 typedLines_ = 0;
    // The handle of the window's log with the host's writer; -1 while it has none.
    int log_ = -1;
    int runningHandlers_ = 0;
    bool closeAsked_ = false;
    bool retired_ = false;
};
