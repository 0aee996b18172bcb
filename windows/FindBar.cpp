// The find field over a conversation: searches the store as the user types and selects matches.
#include "windows/FindBar.h"

#include "windows/Memo.h"

#include <QKeyEvent>
#include <algorithm>

namespace {

constexpr int kMargin = 4;
constexpr int kWidth = 220;

} // namespace

FindBar::FindBar(Memo* memo) : QLineEdit(memo), memo_(memo)
{
    setAccessibleName(QStringLiteral("Buscar"));
    setPlaceholderText(QStringLiteral("Buscar"));
    setClearButtonEnabled(true);
    hide();
    memo->installEventFilter(this);
    // Typing finds the newest match of what is typed.
    connect(this, &QLineEdit::textEdited, this, [this] {
        match_.reset();
        FindNext(true);
    });
}

void FindBar::Open()
{
    Place();
    show();
    raise();
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

void FindBar::FindNext(bool upwards)
{
    const ConversationStore& store = memo_->Store();
    if (upwards) {
        const TextPlace from =
            match_ ? TextPlace{match_->line, match_->start} : TextPlace{store.LineCount(), 0};
        Show(FindUpwards(store, text(), from));
    } else {
        const TextPlace from =
            match_ ? TextPlace{match_->line, match_->start + 1} : TextPlace{0, 0};
        Show(FindDownwards(store, text(), from));
    }
}

void FindBar::Show(std::optional<TextMatch> match)
{
    match_ = match;
    // A text that is nowhere in the conversation tints the field.
    QPalette colours = memo_->palette();
    if (!match && !text().isEmpty())
        colours.setColor(QPalette::Base, QColor(110, 0, 0));
    setPalette(colours);
    if (!match) {
        memo_->Select(memo_->Caret(), memo_->Caret());
        return;
    }
    memo_->Select({match->line, match->start}, {match->line, match->end});
    memo_->ScrollToPlace({match->line, match->start});
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        FindNext(!shift);
        break;
    case Qt::Key_Escape:
        hide();
        memo_->ReserveTop(0);
        emit Closed();
        break;
    default:
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memo_ && event->type() == QEvent::Resize && !isHidden())
        Place();
    return QLineEdit::eventFilter(watched, event);
}

void FindBar::Place()
{
    // At the top right of the text, clear of the scroll bar, in a band of its own above the
    // text: a match on the first line shows wholly under it.
    const int height = sizeHint().height();
    memo_->ReserveTop(height + 2 * kMargin);
    const QRect band = memo_->TopBand();
    const int width = std::min(kWidth, std::max(band.width() / 2, 80));
    setGeometry(band.right() + 1 - width - kMargin, band.top() + kMargin, width,
                std::min(height, std::max(1, band.height() - 2 * kMargin)));
}
