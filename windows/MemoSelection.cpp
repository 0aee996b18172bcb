// Selecting in a conversation's view with the mouse, copying, and opening links.
#include "windows/Memo.h"

#include "platform/Dialogs.h"
#include "windows/MemoAccessible.h"
#include "windows/MemoParts.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Opens address with the desktop's program for it; where none opens it, says so and offers to
// copy it. The box opens after the current event, so that no window's handler waits under it.
void OpenLink(const QString& address)
{
    if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
        return;
    QMetaObject::invokeMethod(
        qApp,
        [address] {
            if (OfferToCopyAddress(address))
                QGuiApplication::clipboard()->setText(address);
        },
        Qt::QueuedConnection);
}

} // namespace

void Memo::Select(Place anchor, Place caret)
{
    anchor_ = anchor;
    caret_ = caret;
    AnnounceSelection(this);
    update(textArea_);
}

void Memo::SelectAll()
{
    const qsizetype last = LineCount() - 1;
    if (last >= 0)
        Select({}, {last, LineText(last).size()});
}

QString Memo::SelectedText() const
{
    const auto [from, to] = std::minmax(anchor_, caret_);
    if (from == to)
        return QString();
    QString text;
    for (qsizetype line = from.line; line <= to.line; ++line) {
        const QString shown = LineText(line);
        const qsizetype begin = line == from.line ? from.column : 0;
        const qsizetype end = line == to.line ? to.column : shown.size();
        if (line > from.line)
            text += QLatin1Char('\n');
        text += QStringView(shown).mid(begin, end - begin);
    }
    return text;
}

void Memo::Copy() const
{
    const QString text = SelectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void Memo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const Place place = PlaceAt(point);
    const bool extending = event->modifiers() & Qt::ShiftModifier;
    Select(extending ? anchor_ : place, place);
    selecting_ = true;
    pressPoint_ = point;
    pressedLink_ = extending ? std::nullopt : LinkAt(point);
}

void Memo::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        const bool overLink = LinkAt(point).has_value();
        if (overLink != overLink_)
            setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
        overLink_ = overLink;
        return;
    }
    if (!selecting_)
        return;
    // A press on a link selects only once the pointer has moved away from where it was pressed.
    if (pressedLink_) {
        if ((point - pressPoint_).manhattanLength() < QApplication::startDragDistance())
            return;
        pressedLink_.reset();
    }
    // Dragging past an edge scrolls one row per move.
    if (point.y() < textArea_.top())
        ScrollRows(-1);
    else if (point.y() > textArea_.bottom())
        ScrollRows(1);
    Select(anchor_, PlaceAt(point));
}

void Memo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !selecting_)
        return;
    selecting_ = false;
    const QPoint point = event->position().toPoint();
    if (pressedLink_ &&
        (point - pressPoint_).manhattanLength() < QApplication::startDragDistance()) {
        const QString address = pressedLink_->address;
        pressedLink_.reset();
        OpenLink(address);
        return;
    }
    pressedLink_.reset();
    Select(anchor_, PlaceAt(point));
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (anchor_ != caret_ && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void Memo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || LineCount() == 0)
        return;
    // The word under the pointer.
    const Place place = PlaceAt(event->position().toPoint());
    const QString shown = View(place.line).text;
    const auto [begin, end] = WordAround(shown, place.column);
    Select({place.line, begin}, {place.line, end < 0 ? shown.size() : end});
}
