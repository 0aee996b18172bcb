// TForm1: the main window, its menu and window list, and the connection commands.
#include "app/Unit1.h"

#include "about/Unit6.h"
#include "app/Mnemonics.h"
#include "area/WindowArea.h"
#include "log/LogWriter.h"
#include "log/Reconnect.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "platform/Text.h"
#include "platform/WSocket.h"
#include "protocol/Encryption.h"
#include "protocol/SentLines.h"
#include "protocol/UserInput.h"
#include "settings/Unit3.h"
#include "settings/Unit5.h"
#include "settings/ValueField.h"
#include "windows/Memo.h"
#include "windows/Unit4.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <algorithm>
#include <utility>

TForm1::TForm1()
{
    setWindowTitle(QStringLiteral("Parlotex 1.0"));
    QFont frameFont(QStringLiteral("MS Sans Serif"));
    frameFont.setPointSize(8);
    setFont(frameFont);

    ClientArea = new WindowArea(this);
    ClientArea->setBackground(QColor(0x80, 0x00, 0x00));
    setCentralWidget(ClientArea);
    connect(ClientArea, &WindowArea::subWindowActivated, this, [this](SubWindow* window) {
        WindowActivated(qobject_cast<ConversationWindow*>(window));
    });

    WSocket1 = new WSocket(this);
    // Socket events arrive from the event loop: each catches at its entry, like a command.
    WSocket1->OnDataAvailable = [this] { WSocket1DataAvailable(); };
    WSocket1->OnSessionClosed = Command(this, &TForm1::WSocket1SessionClosed);
    WSocket1->OnSessionConnected = Command(this, &TForm1::WSocket1SessionConnected);
    WSocket1->OnError = Command(this, &TForm1::WSocket1Error);
    WSocket1->OnCertificate = [this](const TlsSession& session) {
        return WSocket1Certificate(session);
    };

    // The pace timer writes lines from the event loop: showing an echo catches its failures
    // like a command, and the socket's handlers catch theirs.
    sender_ = new PacedSender(
        [this](const QByteArray& line) { return WSocket1->SendStr(line); },
        [this](const QueuedLine& line) { RunCommand([this, &line] { LineWritten(line); }); }, this);

    CreateMenu();
    SetMenuConnected(false);

    // Wide enough for the whole menu bar, which does not wrap here.
    resize(std::max(452, menuBar()->sizeHint().width()), 300);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1()
{
    // The connection is dropped with the window: nothing more is sent or reported. The child
    // windows go after this window's own members, so they must not report back to it.
    ClientArea->disconnect(this);
    delete WSocket1;
    // The conversation windows take themselves out of the list while it still exists.
    delete ClientArea;
}

void TForm1::UseDialogs(TForm3& settings, TForm5& channels, TForm6& about)
{
    form3_ = &settings;
    form5_ = &channels;
    form6_ = &about;
}

void TForm1::CreateMenu()
{
    QMenuBar* bar = menuBar();
    auto command = [this, bar](const QString& caption, void (TForm1::*handler)()) {
        QAction* action = bar->addAction(caption);
        connect(action, &QAction::triggered, this, Command(this, handler));
        return action;
    };
    Conectar1 = command(QStringLiteral("Conectar"), &TForm1::Conectar);
    Desconectar1 = command(QStringLiteral("Desconectar"), &TForm1::Desconectar1Click);
    EntrarenCanal1 = command(QStringLiteral("Entrar en Canal"), &TForm1::EntrarenCanal1Click);
    EnviarMensaje1 = command(QStringLiteral("Enviar Comando"), &TForm1::EnviarMensaje1Click);
    Configurar1 = command(QStringLiteral("Configuración"), &TForm1::Configurar1Click);
    Ventana1 = bar->addMenu(QStringLiteral("Ventana"));
    Cascada1 = Ventana1->addAction(QStringLiteral("Cascada"));
    connect(Cascada1, &QAction::triggered, this, Command(this, &TForm1::Cascada1Click));
    Mosaico1 = Ventana1->addAction(QStringLiteral("Mosaico"));
    connect(Mosaico1, &QAction::triggered, this, Command(this, &TForm1::Mosaico1Click));
    Acercade1 = command(QStringLiteral("Acerca de ..."), &TForm1::Acercade1Click);

    auto* mnemonics = new MenuMnemonics(this);
    mnemonics->AddToBar(Conectar1, QStringLiteral("&Conectar"));
    mnemonics->AddToBar(Desconectar1, QStringLiteral("&Desconectar"));
    mnemonics->AddToBar(EntrarenCanal1, QStringLiteral("&Entrar en Canal"));
    mnemonics->AddToBar(EnviarMensaje1, QStringLiteral("Enviar C&omando"));
    mnemonics->AddToBar(Configurar1, QStringLiteral("Con&figuración"));
    mnemonics->AddToBar(Ventana1->menuAction(), QStringLiteral("&Ventana"));
    mnemonics->AddToMenu(Ventana1, Cascada1, QStringLiteral("&Cascada"));
    mnemonics->AddToMenu(Ventana1, Mosaico1, QStringLiteral("&Mosaico"));
    mnemonics->AddToBar(Acercade1, QStringLiteral("&Acerca de ..."));
}

void TForm1::SetMenuConnected(bool connected)
{
    Conectar1->setEnabled(!connected);
    Desconectar1->setEnabled(connected);
    EntrarenCanal1->setEnabled(connected);
    EnviarMensaje1->setEnabled(connected);
    Configurar1->setEnabled(!connected);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    ClientArea->cascadeSubWindows();
}

// ---- window list ----

// The list is the area's activation order, the one activated last first: the area holds the
// conversation windows only, and a window is in it from its showing to its retiring.

int TForm1::MDIChildCount()
{
    return ClientArea->subWindowCount();
}

ConversationWindow* TForm1::MDIChildren(int i)
{
    return static_cast<ConversationWindow*>(ClientArea->subWindowAt(i));
}

void TForm1::WindowActivated(ConversationWindow* window)
{
    // A click into one of the window's parts leaves the keyboard there.
    if (window && !ClientArea->activatedFromPart())
        GiveKeyboard(window);
}

void TForm1::GiveKeyboard(ConversationWindow* window)
{
    // After the frame has placed the focus where it keeps it for the window (the part last
    // focused), and after its creator has hidden the status window's input strip.
    const bool pending = keyboardFor_ != nullptr;
    keyboardFor_ = window;
    if (pending)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QPointer<ConversationWindow> window = std::exchange(keyboardFor_, nullptr);
            // A minimized window shows no part to take it; restoring gives the keyboard back.
            if (window && ClientArea->activeSubWindow() == window && !window->isMinimized())
                window->TakeKeyboard(
                    KeyboardOnOpening(Opener::User, false, window->InputField() != nullptr));
        },
        Qt::QueuedConnection);
}

ConversationWindow* TForm1::EnclosingWindow(QWidget* widget)
{
    for (QObject* parent = widget->parent(); parent; parent = parent->parent())
        if (auto* window = qobject_cast<ConversationWindow*>(parent))
            return window;
    return nullptr;
}

QLineEdit* TForm1::FieldBeingTyped() const
{
    auto* field = qobject_cast<QLineEdit*>(focusWidget());
    if (!field || field->text().isEmpty())
        return nullptr;
    const ConversationWindow* window = EnclosingWindow(field);
    return window && window->InputField() == field ? field : nullptr;
}

void TForm1::AddConversationWindow(ConversationWindow* window)
{
    captions_[window->Caption()].push_back(window);
    serials_.insert(window->Serial(), window);
    ClientArea->addSubWindow(window);
    ClientArea->showSubWindow(window, !openingWithoutKeyboard_);
}

void TForm1::BringToFront(ConversationWindow* window)
{
    window->show();
    window->raise();
    ClientArea->setActiveSubWindow(window);
    WindowActivated(window);
}

void TForm1::SendAtOnce(const QByteArray& line)
{
    Send({line}, Urgency::AtOnce);
}

void TForm1::SendLines(QList<QueuedLine> lines, Urgency urgency)
{
    sender_->Send(std::move(lines), urgency);
}

void TForm1::LineWritten(const QueuedLine& line)
{
    if (line.owner != 0) {
        // A window that is gone shows nothing; its lines went all the same.
        if (ConversationWindow* window = serials_.value(line.owner))
            window->LineWritten(line.tag);
    } else if (line.tag == kTypedCommand) {
        reactions_.AppendToStatusWindows(Shown(line.line));
    }
}

qsizetype TForm1::DropWaiting(quint64 owner)
{
    return sender_->DropOwner(owner);
}

qint64 TForm1::TimeToSend(const QList<QByteArray>& lines)
{
    return sender_->TimeToSend(lines);
}

LogWriter* TForm1::Logs()
{
    return logging_ ? logs_.get() : nullptr;
}

QByteArray TForm1::Nick() const
{
    return WithoutBreaksOrNul(form3_->Value(Setting::Nick));
}

Sender TForm1::MessageSender() const
{
    return reactions_.Identity().MessageSender(Nick());
}

void TForm1::RemoveConversationWindow(ConversationWindow* window)
{
    Unindex(window, window->Caption());
    serials_.remove(window->Serial());
}

void TForm1::Unindex(ConversationWindow* window, const QByteArray& caption)
{
    const auto found = captions_.find(caption);
    if (found == captions_.end())
        return;
    std::erase(*found, window);
    if (found->empty())
        captions_.erase(found);
}

void TForm1::CaptionChanged(ConversationWindow* window, const QByteArray& old)
{
    if (window->IsRetired())
        return;
    Unindex(window, old);
    captions_[window->Caption()].push_back(window);
}

CaptionedWindows TForm1::Captioned(const QByteArray& caption)
{
    const auto found = captions_.constFind(caption);
    if (found == captions_.constEnd())
        return {};
    if (found->size() == 1)
        return {found->front()};
    // Several windows share the caption: in the list's order, the one activated last first.
    CaptionedWindows ordered;
    for (int i = 0; i < MDIChildCount(); ++i)
        if (MDIChildren(i)->Caption() == caption)
            ordered.push_back(MDIChildren(i));
    return ordered;
}

ChatWindow* TForm1::OpenPrivateWindow(const QByteArray& caption)
{
    // While the user types a line, the window of that line stays the active one, in front and
    // with the keyboard: the new window opens behind it, and its mark tells it is there.
    const bool takesKeyboard =
        KeyboardOnOpening(Opener::ReceivedMessage, FieldBeingTyped() != nullptr, true) !=
        KeyboardTarget::Unchanged;
    TForm4* window = nullptr;
    {
        const QScopedValueRollback opening(openingWithoutKeyboard_, !takesKeyboard);
        window = new TForm4(*this, WindowKind::Private);
    }
    // A new window: its conversation is empty, or shows where the last one with this peer ended.
    window->SetCaption(caption);
    if (takesKeyboard)
        BringToFront(window);
    return window;
}

void TForm1::AskForAttention()
{
    // Only while another application is active: the desktop marks the taskbar entry until
    // the user comes back.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        QApplication::alert(this);
}

QByteArray TForm1::ReadSetting(Setting setting)
{
    // What is sent: the stored bytes, less a NUL that the file may hold, which no line can carry.
    return WithoutBreaksOrNul(form3_->Value(setting));
}

void TForm1::WriteSetting(Setting setting, const QByteArray& value)
{
    form3_->SetValue(setting, value);
}

// ---- menu commands ----

void TForm1::Conectar()
{
    for (const Setting required : {Setting::Server, Setting::Port, Setting::Nick}) {
        if (Trim(form3_->Value(required)).isEmpty()) {
            ShowMessage(QStringLiteral("Debes rellenar los campos :Servidor,Puerto y Nick"));
            return;
        }
    }
    const ServerTarget target = TargetOf(form3_->Edit1->text(), form3_->Edit2->text());
    WSocket1->Addr = target.host;
    WSocket1->Tls = target.tls;
    WSocket1->Port = form3_->Edit2->text();
    // The conversations of this connection are logged under its server, if the settings say so.
    logServer_ = target.host.toUtf8();
    logging_ = form3_->CurrentOptions().keepLogs;
    if (logging_ && !logs_) {
        logs_ = std::make_unique<LogWriter>(form3_->FilesFolder());
        // Told once per log, in the status window: the conversation goes on unlogged.
        connect(logs_.get(), &LogWriter::WriteFailed, this,
                [this](int, const QByteArray& line) { reactions_.AppendToStatusWindows(line); });
    }
    // A connection the user makes registers as the user says; one made again, at once.
    registerOnOpen_ = false;
    nickAtEnd_.clear();
    channelsToEnter_.clear();
    reactions_.ResetLines();
    farewell_.Reset();
    // A new connection owes the server nothing.
    sender_->Reset();
    WSocket1->Connect();
    if (!WSocket1->IsActive()) {
        // The attempt failed at once: it is told, and no window waits for a connection.
        TellEnd(WSocket1->EndReason(), 0, true);
        return;
    }
    form5_->Reset();
    SetMenuConnected(true);

    auto* status = new TForm4(*this, WindowKind::Status);
    status->SetCaption(kStatusCaption);
    BringToFront(status);
    status->HideInputStrip();
}

void TForm1::Reconectar()
{
    if (!Conectar1->isEnabled())
        return;
    const QByteArray nick = nickAtEnd_.isEmpty() ? Nick() : nickAtEnd_;
    const QList<QByteArray> channels = channelsAtEnd_;
    Conectar();
    // Kept for the next "Reconectar" should this attempt fail.
    nickAtEnd_ = nick;
    if (!WSocket1->IsActive())
        return;
    registerOnOpen_ = true;
    channelsToEnter_ = channels;
}

void TForm1::WSocket1SessionConnected()
{
    if (!std::exchange(registerOnOpen_, false))
        return;
    // The user is coming back: registered at once, under the nick the connection ended with.
    for (const QByteArray& line :
         {NickLine(nickAtEnd_),
          UserLine(ReadSetting(Setting::User), ReadSetting(Setting::FullName))}) {
        SendAtOnce(line);
        reactions_.AppendToStatusWindows(Shown(line));
    }
}

void TForm1::Desconectar1Click()
{
    if (Conectar1->isEnabled())
        return;
    endingByUser_ = true;
    SendAtOnce(QuitLine());
    WSocket1->Close();
    endingByUser_ = false;
    SetMenuConnected(false);
}

void TForm1::EnviarMensaje1Click()
{
    QString typed;
    if (!InputQuery(QStringLiteral("Mensaje al Servidor"), QStringLiteral("Mensaje "), typed))
        return;
    // A text of several lines goes as one command per line; an empty command is not sent. A
    // command that one line cannot hold stops the whole text, since a part of it would do
    // something else than the user meant.
    QList<QByteArray> lines;
    for (const QByteArray& text : TypedLines(typed.toUtf8())) {
        if (text.isEmpty())
            continue;
        const std::optional<QByteArray> line = RawLine(text);
        if (!line) {
            ShowMessage(CommandTooLongNotice(text.size()));
            return;
        }
        lines.append(*line);
    }
    if (lines.size() > kLinesWithoutAsking &&
        !Confirm(PasteQuestion(lines.size(), std::nullopt, TimeToSend(lines))))
        return;
    // Each is shown in the status windows once it was written.
    QList<QueuedLine> queued;
    for (const QByteArray& line : lines)
        queued.append({line, 0, kTypedCommand});
    SendLines(std::move(queued), Urgency::Paced);
}

void TForm1::Configurar1Click()
{
    ShowModal(*form3_);
}

void TForm1::Cascada1Click()
{
    ClientArea->cascadeSubWindows();
}

void TForm1::Mosaico1Click()
{
    ClientArea->tileSubWindows();
}

void TForm1::Acercade1Click()
{
    ShowModal(*form6_);
}

// ---- socket events ----

void TForm1::WSocket1DataAvailable()
{
    const QByteArray text = WSocket1->ReceiveStr();
    reactions_.AppendToStatusWindows(text);
    farewell_.Feed(text);
    if (!text.isEmpty())
        ProcesarLineas(text);
}

void TForm1::WSocket1SessionClosed()
{
    // Nothing waiting goes out on a later connection; the user is told how much did not go.
    // A question about the certificate goes with the connection it was about.
    if (trustQuestion_)
        trustQuestion_->Dismiss();
    const qsizetype unsent = sender_->DropAll();
    // What "Reconectar" brings back: the nick, and the channels that had windows, with those a
    // connection made again had still to enter.
    QList<WindowAtEnd> windows;
    for (int i = 0; i < MDIChildCount(); ++i)
        windows.append({MDIChildren(i)->Kind(), MDIChildren(i)->Caption()});
    QList<QByteArray> channels = ChannelsToEnterAgain(windows);
    for (const QByteArray& channel : std::exchange(channelsToEnter_, {}))
        if (!channels.contains(channel))
            channels.append(channel);
    channelsAtEnd_ = channels;
    // The nick the server confirmed last; a connection made again that ended before a welcome
    // keeps the nick it registered with.
    if (const QByteArray& confirmed = reactions_.Identity().Nick(); !confirmed.isEmpty())
        nickAtEnd_ = confirmed;
    registerOnOpen_ = false;
    // Every conversation window goes at once, without its close handling. The index is empty
    // before the first is retired; the front window goes last, so that the area need not
    // activate the others one by one.
    captions_.clear();
    for (SubWindow* window : ClientArea->subWindowList(WindowArea::ActivationHistoryOrder))
        static_cast<ConversationWindow*>(window)->Retire();
    // The menu follows the connection. An end the user did not ask for is told, and so is
    // "Desconectar" while lines still waited, which then never go.
    SetMenuConnected(false);
    if (!endingByUser_ || unsent > 0)
        TellEnd(WSocket1->EndReason(), static_cast<int>(unsent), !endingByUser_);
}

void TForm1::TellEnd(SocketEnd reason, int unsentLines, bool offerReconnect)
{
    // The words are taken now: a new connection may start before the box shows.
    const ConnectionEnd end{reason, farewell_.Text(), WSocket1->Addr.trimmed(),
                            WSocket1->Port.trimmed(), WSocket1->TlsError()};
    const QString text = ConnectionEndText(end, unsentLines);
    if (text.isEmpty())
        return;
    untoldEnds_.append({text, offerReconnect});
    QMetaObject::invokeMethod(this, &TForm1::ShowUntoldEnds, Qt::QueuedConnection);
}

void TForm1::ShowUntoldEnds()
{
    // A box's own event loop may run this again: the open box's loop shows the next.
    if (tellingEnds_)
        return;
    tellingEnds_ = true;
    while (!untoldEnds_.isEmpty()) {
        const UntoldEnd end = untoldEnds_.takeFirst();
        if (!end.offerReconnect)
            ShowFailure(end.text);
        else if (ShowEndOfferingReconnect(end.text))
            Reconectar();
    }
    tellingEnds_ = false;
}

void TForm1::ProcesarLineas(const QByteArray& chunk)
{
    reactions_.ProcesarLineas(chunk);
}

void TForm1::WSocket1Error()
{
    WSocket1->Close();
    reactions_.AppendToStatusWindows("Desconectado");
}
