// TForm2: the channel window.
#include "windows/Unit2.h"

#include "platform/Application.h"
#include "protocol/NickList.h"
#include "protocol/SentLines.h"
#include "windows/ConversationStyle.h"
#include "windows/InputStrip.h"
#include "windows/Memo.h"
#include "windows/Unit4.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

TForm2::TForm2(ChatHost& host) : ConversationWindow(host, WindowKind::Channel)
{
    nicks_ = new NickList(this);

    Memo1 = new Memo;
    StyleConversation(Memo1);
    Panel3 = FillingPanel(Memo1);
    ListBox1 = new QListView;
    ListBox1->setModel(nicks_);
    StyleNickList(ListBox1);
    Panel2 = FillingPanel(ListBox1);
    Panel2->setFixedWidth(103);
    Panel4 = new QWidget;
    auto* panel4Layout = new QHBoxLayout(Panel4);
    panel4Layout->setContentsMargins(0, 0, 0, 0);
    panel4Layout->setSpacing(0);
    panel4Layout->addWidget(Panel3, 1);
    panel4Layout->addWidget(Panel2);

    const InputStrip& strip = SetUpBody(Panel4, 25, QSize(392, 229));
    Edit1 = strip.Edit1;
    SpeedButton1 = strip.SpeedButton1;

    connect(ListBox1, &QListView::doubleClicked, this,
            [this] { RunCommand([this] { ListBox1DblClick(); }); });
    ListBox1->installEventFilter(this);

    host_.AddConversationWindow(this);
    FormShow();
}

TForm2::~TForm2()
{
    for (const QPointer<ConversationWindow>& window : ownedPrivates_) {
        if (window) {
            host_.RemoveConversationWindow(window);
            window->Retire();
        }
    }
}

void TForm2::FormShow()
{
    Edit1->clear();
    Memo1->Clear();
    nicks_->Clear();
}

void TForm2::ListBox1DblClick()
{
    if (nicks_->Count() == 0)
        return;
    const QModelIndex selected = ListBox1->currentIndex();
    if (!selected.isValid() || !ListBox1->selectionModel()->isSelected(selected))
        return;
    const QByteArray nick = nicks_->At(selected.row());
    // Any window with the nick as caption, even a closing one, is the nick's window already.
    const auto captioned = [&](ChatWindow* window) { return window->Caption() == nick; };
    if (Walk(host_, captioned, Visit::EvenClosing))
        return;
    auto* window = new TForm4(host_, WindowKind::Private);
    ownedPrivates_.emplace_back(window);
    // A new window: its conversation is empty, or shows where the last one with this nick ended.
    window->SetCaption(nick);
    host_.BringToFront(window);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a nick does what a double click on it does: the keyboard's way to the same window.
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & ~Qt::KeypadModifier) &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            RunCommand([this] { ListBox1DblClick(); });
            return true;
        }
    }
    return ConversationWindow::eventFilter(watched, event);
}

void TForm2::MessageArrived(const QByteArray& sender, bool forUser)
{
    ConversationWindow::MessageArrived(sender, forUser);
    speakers_.Note(sender);
}

QList<QByteArray> TForm2::CompletionsOf(QByteArrayView prefix) const
{
    return ChannelMatches(prefix, *nicks_, speakers_);
}

void TForm2::closeEvent(QCloseEvent* event)
{
    HandlerScope scope(this);
    // Leaving the channel: the PART line, then a line in every status window.
    // The PART goes after the lines this window still has waiting, which keep their turn.
    host_.Send({PartLine(Caption())}, Urgency::Paced);
    Walk(
        host_,
        [this](ChatWindow* window) {
            if (IsStatusWindow(window))
                window->AppendLine("Saliendo del Canal " + Caption());
            return false;
        },
        Visit::EvenClosing);
    event->accept();
    Retire();
}
