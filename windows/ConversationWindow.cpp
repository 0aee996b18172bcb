// Conversation windows' caption and lifetime.
#include "windows/ConversationWindow.h"

#include "log/LogTail.h"
#include "log/LogWriter.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "protocol/SentLines.h"
#include "protocol/UserInput.h"
#include "windows/FindBar.h"
#include "windows/InputKeys.h"
#include "windows/InputStrip.h"
#include "windows/Memo.h"
#include "windows/SaveDialog.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

// How many lines of its log a window that opens again shows.
constexpr int kEarlierLines = 100;

quint64 NextSerial()
{
    static quint64 last = 0;
    return ++last;
}

} // namespace

ConversationWindow::ConversationWindow(ChatHost& host, WindowKind kind)
    : host_(host), kind_(kind), serial_(NextSerial())
{
}

ConversationWindow::~ConversationWindow()
{
    // Out of the list before the derived parts are gone, so no walk meets a half-window.
    host_.RemoveConversationWindow(this);
    CloseLog();
}

void ConversationWindow::AppendLine(QByteArrayView line)
{
    ShowLine(line);
    SetMark(MarkAfterLine(Mark(), IsActive(), false));
}

void ConversationWindow::ShowLine(QByteArrayView line)
{
    Memo* conversation = Conversation();
    const qsizetype first = conversation->LineCount();
    conversation->Append(line);
    LogWriter* logs = host_.Logs();
    if (log_ < 0 || !logs)
        return;
    // The log gets the lines as the conversation keeps them: a piece with line breaks (the status
    // window's received text) is as many lines.
    const qint64 now = LogWriter::Now();
    const ConversationStore& store = conversation->Store();
    for (qsizetype i = first; i < store.LineCount(); ++i)
        logs->Append(log_, store.LineBytesView(i), now);
}

void ConversationWindow::CloseLog()
{
    if (log_ < 0)
        return;
    if (LogWriter* logs = host_.Logs())
        logs->Close(log_);
    log_ = -1;
}

void ConversationWindow::ShowEarlierTalk()
{
    LogWriter* logs = host_.Logs();
    // A conversation still open in another window (ana's beside Ana's) did not stop.
    if (log_ < 0 || !logs || logs->SharedWithAnotherWindow(log_))
        return;
    // What a window of the same conversation wrote last is on disk before it is read; a
    // conversation new to this run has nothing waiting.
    if (logs->WrittenBefore(log_))
        logs->Flush();
    const LogTail tail = ReadLogTail(logs->Path(log_), kEarlierLines);
    if (tail.lines.isEmpty())
        return;
    // Shown, not logged again: the log holds them already.
    Memo* conversation = Conversation();
    conversation->AppendAt("*** Conversación anterior",
                           tail.lines.constFirst().time.toSecsSinceEpoch());
    for (const LoggedLine& line : tail.lines)
        conversation->AppendAt(line.bytes, line.time.toSecsSinceEpoch());
    conversation->DimFirstLines(conversation->LineCount());
    conversation->Append("*** Conversación actual, desde el " +
                         LogTimePrefix(QDateTime::currentDateTime()).trimmed());
}

void ConversationWindow::MessageArrived(const QByteArray&, bool forUser)
{
    SetMark(MarkAfterLine(Mark(), IsActive(), forUser));
}

QList<QByteArray> ConversationWindow::CompletionsOf(QByteArrayView) const
{
    return {};
}

void ConversationWindow::ClearConversation()
{
    Conversation()->Clear();
}

void ConversationWindow::CloseWindow()
{
    // Closed once the current event is done: until then the window keeps its place in the
    // list, though walks pass it by, and no other window is activated in the middle of a walk.
    closeAsked_ = true;
    // It takes no line from now on: its log ends, so that a window opened meanwhile for the same
    // conversation shows where this one stopped. The status window, which refuses to close,
    // keeps its log.
    if (!IsStatusWindow(this))
        CloseLog();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!close())
                closeAsked_ = false; // refused: the window stays and takes lines again
        },
        Qt::QueuedConnection);
}

void ConversationWindow::SetCaption(const QByteArray& caption)
{
    const QByteArray old = std::exchange(caption_, caption);
    host_.CaptionChanged(this, old);
    setWindowTitle(DecodeForDisplay(caption));
    // The log follows the caption: a private window whose peer changed nick goes on in the log
    // of the new nick.
    const bool opening = log_ < 0;
    CloseLog();
    if (LogWriter* logs = host_.Logs(); logs && !retired_)
        log_ = IsStatusWindow(this) ? logs->OpenStatus(host_.LogServer())
                                    : logs->Open(host_.LogServer(), caption_);
    if (opening && kind_ != WindowKind::Status)
        ShowEarlierTalk();
}

void ConversationWindow::Retire()
{
    if (retired_)
        return;
    retired_ = true;
    // Out of the list at once, even where a dialog of its own holds the window longer: no walk
    // hands it a line, and the next message from its peer opens a new window.
    host_.RemoveConversationWindow(this);
    CloseLog();
    hide();
    if (runningHandlers_ == 0)
        deleteLater();
}

ConversationWindow::HandlerScope::HandlerScope(ConversationWindow* window) : window_(window)
{
    ++window_->runningHandlers_;
}

ConversationWindow::HandlerScope::~HandlerScope()
{
    if (--window_->runningHandlers_ == 0 && window_->retired_)
        window_->deleteLater();
}

InputStrip& ConversationWindow::SetUpBody(QWidget* conversationArea, int buttonHeight, QSize size)
{
    // The parts are placed by hand rather than by layouts inside a body widget: with thousands
    // of windows open, every widget and layout a window has costs again in each. Made in the
    // order Tab visits them.
    setWidget(conversationArea);
    strip_ = std::make_unique<InputStrip>(buttonHeight, this);
    setWindowFlags(Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(size);

    // A screen reader names the conversation after its window.
    Memo* conversation = Conversation();
    conversation->setAccessibleName(QStringLiteral("Conversación"));
    connect(this, &QWidget::windowTitleChanged, conversation, [this, conversation] {
        setAccessibleName(windowTitle());
        conversation->setAccessibleName(QStringLiteral("Conversación ") + windowTitle());
    });

    QLineEdit* field = strip_->Edit1;
    input_ = field;
    // The field's Escape is seen before the field itself handles it.
    field->installEventFilter(this);
    inputKeys_ =
        new InputKeys(field, [this](QByteArrayView prefix) { return CompletionsOf(prefix); });
    connect(field, &QLineEdit::returnPressed, this,
            [this, field] { RunCommand([this, field] { SendTypedLine(field); }); });
    connect(strip_->SpeedButton1, &QToolButton::clicked, this,
            [this] { RunCommand([this] { SaveConversation(Conversation()); }); });
    return *strip_;
}

void ConversationWindow::HideInputStrip()
{
    strip_->Hide();
    PlaceBody();
}

void ConversationWindow::LayOutBody(const QRect& body)
{
    const bool withStrip = strip_ && !strip_->IsHidden();
    const BodyPlaces places =
        PlaceBodyParts(body, withStrip ? std::optional(strip_->Measures()) : std::nullopt);
    widget()->setGeometry(places.conversation);
    if (withStrip)
        strip_->Place(places);
}

bool ConversationWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == input_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Taken only when it dropped lines; else the field and the window see it as before.
        bool dropped = false;
        RunCommand([this, &dropped] { dropped = DropWaitingLines(); });
        if (dropped)
            return true;
    }
    return SubWindow::eventFilter(watched, event);
}

void ConversationWindow::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+F from anywhere in the window (the parts pass on what they do not use) opens the
    // find field, made the first time it is asked for; closing it hands the keyboard back to
    // where the user types. A key of the window, not a shortcut: a registered shortcut for
    // each of thousands of windows would make every new one cost more.
    if (!event->matches(QKeySequence::Find)) {
        SubWindow::keyPressEvent(event);
        return;
    }
    // A minimized window is restored first, so that the find field shows.
    if (isMinimized())
        showNormal();
    Memo* conversation = Conversation();
    auto* find = conversation->findChild<FindBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!find) {
        find = new FindBar(conversation);
        connect(find, &FindBar::Closed, this, [this] {
            TakeKeyboard(InputField() ? KeyboardTarget::InputField : KeyboardTarget::Conversation);
        });
    }
    find->Open();
}

void ConversationWindow::SendTypedLine(QLineEdit* field)
{
    HandlerScope scope(this);
    // A caption that no line can hold (a name received with a line break in it) names no one
    // the server could understand: nothing is sent, and the typed text stays.
    if (!FitsInLine(caption_))
        return;
    const QList<QByteArray> typed = TypedLines(field->text().toUtf8());
    // Echoed under the nick the server knows the user by, which a NICK may have changed.
    const Sender sender = host_.MessageSender();
    QList<QByteArray> lines;
    QList<QByteArray> echoes;
    QList<qsizetype> typedEnds; // where the pieces of each typed line end in lines
    for (const QByteArray& text : typed) {
        for (const QByteArray& piece : MessagePieces(caption_, text, sender)) {
            lines.append(PrivmsgLine(caption_, piece));
            echoes.append("<" + sender.nick + "> " + piece);
        }
        typedEnds.append(lines.size());
    }
    // Counted as they will go: one long line split in many pieces waits as long as a paste.
    if (lines.size() > kLinesWithoutAsking) {
        if (!Confirm(PasteQuestion(lines.size(), caption_, host_.TimeToSend(lines))) || retired_)
            return;
    }
    // The history keeps each typed line as it was typed, once it is on its way.
    for (const QByteArray& text : typed)
        inputKeys_->Record(text);
    // Each piece is echoed once it was written, if this window is still open then.
    QList<QueuedLine> queued;
    qsizetype typedLine = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        while (i >= typedEnds[typedLine])
            ++typedLine;
        queued.append({lines[i], serial_, echoes_.Add(echoes[i], typedLines_ + typedLine)});
    }
    typedLines_ += typed.size();
    host_.SendLines(std::move(queued), Urgency::Paced);
    field->clear();
}

bool ConversationWindow::DropWaitingLines()
{
    const qsizetype dropped = host_.DropWaiting(serial_);
    // Every line of the window that waited is gone: the echoes left are theirs.
    const WaitingEchoes::Dropped typed = echoes_.DropAll();
    if (dropped > 0)
        ShowLine(NotSentNotice(typed.lines, dropped));
    return dropped > 0;
}

void ConversationWindow::LineWritten(quint64 tag)
{
    if (std::optional<QByteArray> echo = echoes_.Written(tag))
        ShowLine(*echo);
}

QLineEdit* ConversationWindow::InputField() const
{
    return input_ && input_->isVisibleTo(this) ? input_ : nullptr;
}

void ConversationWindow::TakeKeyboard(KeyboardTarget target)
{
    if (target == KeyboardTarget::InputField && InputField())
        InputField()->setFocus(Qt::OtherFocusReason);
    else if (target == KeyboardTarget::Conversation)
        Conversation()->setFocus(Qt::OtherFocusReason);
}

void ConversationWindow::SaveConversation(const Memo* memo)
{
    HandlerScope scope(this);
    SaveDialog dialog(this);
    if (!lastSavePath_.isEmpty())
        dialog.selectFile(lastSavePath_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    lastSavePath_ = dialog.selectedFiles().constFirst();
    WriteFile(lastSavePath_, [memo](QIODevice& file) { return memo->Store().WriteTo(file); });
}
