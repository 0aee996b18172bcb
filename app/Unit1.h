// TForm1: the main window. Its menu carries every command; its client area holds the
// conversation windows, listed in the area's activation order, most recently activated first.
#pragma once

#include "protocol/ClientWindows.h"
#include "protocol/ConnectionEnd.h"
#include "protocol/PacedSender.h"
#include "protocol/Reactions.h"
#include "windows/ConversationWindow.h"

#include <QByteArray>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class LogWriter;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TrustQuestion;
class WSocket;
class WindowArea;

class TForm1 : public QMainWindow, public ChatHost {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // The dialogs that live for the whole run, created after this window.
    void UseDialogs(TForm3& settings, TForm5& channels, TForm6& about);

    // The window list: the number of conversation windows now, and the one at position i
    // (nullptr at or beyond the count).
    int MDIChildCount() override;
    ConversationWindow* MDIChildren(int i) override;

    // ChatHost
    void AddConversationWindow(ConversationWindow* window) override;
    void RemoveConversationWindow(ConversationWindow* window) override;
    void BringToFront(ConversationWindow* window) override;
    void CaptionChanged(ConversationWindow* window, const QByteArray& old) override;
    Sender MessageSender() const override;
    void SendLines(QList<QueuedLine> lines, Urgency urgency) override;
    qsizetype DropWaiting(quint64 owner) override;
    qint64 TimeToSend(const QList<QByteArray>& lines) override;
    LogWriter* Logs() override;
    QByteArray LogServer() const override { return logServer_; }

    // ClientWindows
    ChatWindow* OpenPrivateWindow(const QByteArray& caption) override;
    CaptionedWindows Captioned(const QByteArray& caption) override;
    void SendAtOnce(const QByteArray& line) override;
    QByteArray ReadSetting(Setting setting) override;
    void WriteSetting(Setting setting, const QByteArray& value) override;
    void RunJoinCommand() override;
    void AskForAttention() override;

    WSocket* WSocket1;
    WindowArea* ClientArea;
    QAction* Conectar1;
    QAction* Desconectar1;
    QAction* EntrarenCanal1;
    QAction* EnviarMensaje1;
    QAction* Configurar1;
    QMenu* Ventana1;
    QAction* Cascada1;
    QAction* Mosaico1;
    QAction* Acercade1;

    // Menu commands.
    void Conectar();
    // "Reconectar" in the box that tells an end: connects with the same settings, registers at
    // once and enters again the channels that had windows when the connection ended.
    void Reconectar();
    void Desconectar1Click();
    void EntrarenCanal1Click();
    // Sends the JOIN of channel (named without its "#") and opens its window, or brings the one
    // open to the front.
    void EnterChannel(const QByteArray& channel);
    void EnviarMensaje1Click();
    void Configurar1Click();
    void Cascada1Click();
    void Mosaico1Click();
    void Acercade1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The user's nick as the settings hold it now.
    QByteArray Nick() const;
    void CreateMenu();
    void SetMenuConnected(bool connected);
    void FormShow();
    void WindowActivated(ConversationWindow* window);
    // Puts the keyboard in the window, once the frame has finished activating it.
    void GiveKeyboard(ConversationWindow* window);
    // Takes a window out of the caption index, where it stood under caption.
    void Unindex(ConversationWindow* window, const QByteArray& caption);
    // The conversation input field that has the focus, when it holds unsent text.
    QLineEdit* FieldBeingTyped() const;
    // The conversation window that holds widget, if any.
    static ConversationWindow* EnclosingWindow(QWidget* widget);

    // Socket events.
    void WSocket1DataAvailable();
    void WSocket1SessionClosed();
    void WSocket1Error();
    // The connection is open: a connection made again registers at once.
    void WSocket1SessionConnected();
    // Judges the certificate of an encrypted connection, asking the user when it does not
    // verify; whether the connection goes on.
    bool WSocket1Certificate(const TlsSession& session);

    // Tells the user, in a box, that the connection ended, why, and how many of the user's lines
    // were still waiting and did not go: after the event that ended it has been handled, one box
    // after another in the order of the ends.
    void TellEnd(SocketEnd reason, int unsentLines, bool offerReconnect);
    void ShowUntoldEnds();

    // Received text goes to the reactions.
    void ProcesarLineas(const QByteArray& chunk);

    // A line of the connection was written: its echo is shown where it belongs.
    void LineWritten(const QueuedLine& line);
    // The tag of a command typed in "Enviar Comando", shown in the status windows once written.
    static constexpr quint64 kTypedCommand = 1;

    TForm3* form3_ = nullptr;
    TForm5* form5_ = nullptr;
    TForm6* form6_ = nullptr;
    Reactions reactions_{*this};
    ServerFarewell farewell_;
    // Set while "Desconectar" ends the connection: an end the user asked for is not told.
    bool endingByUser_ = false;
    // The ends not told yet, the oldest first: the text, and whether the box offers
    // "Reconectar"; whether a box of them is open.
    struct UntoldEnd {
        QString text;
        bool offerReconnect = false;
    };
    QList<UntoldEnd> untoldEnds_;
    bool tellingEnds_ = false;
    // The conversation windows by caption, so that finding the window of a message does not visit
    // every window: a message from each of ten thousand senders would otherwise cost a walk.
    QHash<QByteArray, std::vector<ConversationWindow*>> captions_;
    // The window to get the keyboard once the current event is done: one pending hand-over
    // however many windows a burst of messages opens.
    QPointer<ConversationWindow> keyboardFor_;
    // Set while a window that takes no keyboard is being made: it is shown behind the active one.
    bool openingWithoutKeyboard_ = false;
    // The question about the certificate of the connection being made, while it is open.
    TrustQuestion* trustQuestion_ = nullptr;
    // The conversations' logs, while the settings keep them on disk; the server of the connection,
    // whose folder they go to.
    std::unique_ptr<LogWriter> logs_;
    bool logging_ = false;
    QByteArray logServer_;
    // What the last connection left for "Reconectar": the nick it had and its channels. While a
    // connection made again registers, the channels it is to enter.
    QByteArray nickAtEnd_;
    QList<QByteArray> channelsAtEnd_;
    bool registerOnOpen_ = false;
    QList<QByteArray> channelsToEnter_;
    bool shown_ = false;
    // The connection's outgoing lines, written at the pace servers take.
    PacedSender* sender_;
    // The conversation windows by serial number, so that the owner of a line written is found
    // without a walk.
    QHash<quint64, ConversationWindow*> serials_;
};
