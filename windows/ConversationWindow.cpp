// Conversation windows' caption and lifetime.
#include "windows/ConversationWindow.h"

#include "platform/Application.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "protocol/UserInput.h"
#include "windows/FindBar.h"
#include "windows/InputKeys.h"
#include "windows/InputStrip.h"
#include "windows/Memo.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

ConversationWindow::ConversationWindow(ChatHost& host, WindowKind kind) : host_(host), kind_(kind)
{
}

ConversationWindow::~ConversationWindow()
{
    // Out of the list before the derived parts are gone, so no walk meets a half-window.
    host_.RemoveConversationWindow(this);
}

void ConversationWindow::AppendLine(QByteArrayView line)
{
    Conversation()->Append(line);
    SetMark(MarkAfterLine(Mark(), IsActive(), false));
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
}

void ConversationWindow::Retire()
{
    if (retired_)
        return;
    retired_ = true;
    // Out of the list at once, even where a dialog of its own holds the window longer: no walk
    // hands it a line, and the next message from its peer opens a new window.
    host_.RemoveConversationWindow(this);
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
    inputKeys_ = new InputKeys(field, [this](QByteArrayView prefix) { return CompletionsOf(prefix); });
    connect(field, &QLineEdit::returnPressed, this,
            [this, field] { RunCommand([this, field] { SendTypedLine(field, Conversation()); }); });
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

void ConversationWindow::SendTypedLine(QLineEdit* field, Memo* memo)
{
    HandlerScope scope(this);
    // A caption that no line can hold (a name received with a line break in it) names no one
    // the server could understand: nothing is sent, and the typed text stays.
    if (!FitsInLine(caption_))
        return;
    for (const QByteArray& text : TypedLines(field->text().toUtf8())) {
        host_.SendLine("PRIVMSG " + caption_ + " :" + text + "\r\n");
        inputKeys_->Record(text);
        memo->Append("<" + host_.Nick() + "> " + text);
    }
    field->clear();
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
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    if (!lastSavePath_.isEmpty())
        dialog.selectFile(lastSavePath_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    lastSavePath_ = dialog.selectedFiles().constFirst();
    WriteFile(lastSavePath_, memo->Text());
}
