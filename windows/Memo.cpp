// A conversation's view: its frame and bar, appending, painting, following new lines, scrolling
// by key and wheel, and its context menu.
#include "windows/Memo.h"

#include "conversation/LineTimes.h"
#include "windows/MemoAccessible.h"
#include "windows/MemoParts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {

constexpr qint64 kFrameMs = 16;

// The style's sunken panel, as drawn around a scroll area, over rect.
QStyleOptionFrame FrameOption(const QWidget* widget, QRect rect)
{
    QStyleOptionFrame option;
    option.initFrom(widget);
    option.rect = rect;
    option.frameShape = QFrame::StyledPanel;
    option.state |= QStyle::State_Sunken;
    option.lineWidth = 1;
    option.midLineWidth = 0;
    return option;
}

// A one-pixel line round rect in the highlight colour: the mark of a view that holds the keyboard.
void DrawFocusLine(QPainter& painter, const QPalette& palette, QRect rect)
{
    painter.setPen(palette.color(QPalette::Highlight));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

Memo::Memo(QWidget* parent)
    : QWidget(parent), bar_(new QScrollBar(Qt::Vertical, this)), views_(kKeptViews),
      layouts_(kKeptLayouts)
{
    InstallMemoAccessible();

    // Every pixel is painted here: nothing below needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::IBeamCursor);
    // The pointer turns into a hand over a link.
    setMouseTracking(true);
    bar_->setCursor(Qt::ArrowCursor);
    connect(bar_, &QAbstractSlider::actionTriggered, this, &Memo::BarAction);
    connect(bar_, &QAbstractSlider::valueChanged, this, &Memo::BarMoved);
    PlaceBar();

    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, &Memo::Refresh);
    sinceRefresh_.start();
    Refresh();
}

QMenu* Memo::ContextMenu()
{
    // Made the first time it is asked for: a conversation seldom needs it, and each of its
    // keys would otherwise be registered for every window the client opens.
    if (menu_)
        return menu_;
    menu_ = new QMenu(this);
    // Each entry has a letter of its own, so that the keyboard reaches it once the menu is open.
    copyLink_ = menu_->addAction(QStringLiteral("Copiar &enlace"), this,
                                 [this] { QGuiApplication::clipboard()->setText(menuLink_); });
    QAction* copy = menu_->addAction(QStringLiteral("&Copiar"), this, &Memo::Copy);
    copy->setShortcut(QKeySequence::Copy);
    QAction* all = menu_->addAction(QStringLiteral("Seleccionar &todo"), this, &Memo::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu_->addSeparator();
    QAction* times = menu_->addAction(QStringLiteral("&Mostrar la hora"), this, &Memo::ShowTimes);
    times->setCheckable(true);
    connect(menu_, &QMenu::aboutToShow, this, [this, copy, times] {
        copy->setEnabled(anchor_ != caret_);
        times->setChecked(showTimes_);
    });
    return menu_;
}

Memo::~Memo() = default;

Memo::Areas Memo::CurrentAreas() const
{
    const int barWidth = bar_->sizeHint().width();
    QStyleOptionFrame option = FrameOption(this, rect());
    Areas areas;
    if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, &option, this)) {
        // The frame goes round the text only, and the bar stands beside it.
        const int spacing =
            style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, &option, this);
        areas.bar = QRect(width() - barWidth, 0, barWidth, height());
        areas.frame = rect().adjusted(0, 0, -barWidth - spacing, 0);
        option.rect = areas.frame;
        areas.text = style()->subElementRect(QStyle::SE_ShapedFrameContents, &option, this);
    } else {
        areas.frame = rect();
        const QRect inside = style()->subElementRect(QStyle::SE_ShapedFrameContents, &option, this);
        areas.bar = QRect(inside.right() + 1 - barWidth, inside.top(), barWidth, inside.height());
        areas.text = inside.adjusted(0, 0, -barWidth, 0);
    }
    if (reservedTop_ > 0) {
        // The band over the text; at least half the text area stays for the text.
        const int band = std::min(reservedTop_, areas.text.height() / 2);
        areas.band = QRect(areas.text.topLeft(), QSize(areas.text.width(), band));
        areas.text.setTop(areas.text.top() + band);
    }
    if (showTimes_) {
        // As wide as the widest time, a margin on either side; the text moves over for it.
        const int width =
            std::min(fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 2 * kMargin,
                     areas.text.width() / 2);
        areas.times = QRect(areas.text.topLeft(), QSize(width, areas.text.height()));
        areas.text.setLeft(areas.text.left() + width);
    }
    return areas;
}

QRect Memo::TextArea() const
{
    return CurrentAreas().text;
}

void Memo::PlaceBar()
{
    const Areas areas = CurrentAreas();
    frame_ = areas.frame;
    textArea_ = areas.text;
    timeMargin_ = areas.times;
    topBand_ = areas.band;
    bar_->setGeometry(areas.bar);
}

QSize Memo::sizeHint() const
{
    // What a scroll area asks for.
    return {256, 192};
}

QSize Memo::minimumSizeHint() const
{
    // As small as a scroll area with both bars gets (a bar's length of text each way, beside the
    // bar, inside the frame), so the windows keep the smallest size they had.
    const int side = bar_->sizeHint().height() + width() - CurrentAreas().text.width();
    return {side, side};
}

void Memo::Append(QByteArrayView piece)
{
    ForgetLastLine();
    store_.Append(piece);
    ScheduleRefresh();
}

void Memo::AppendAt(QByteArrayView piece, qint64 secondsSinceEpoch)
{
    ForgetLastLine();
    store_.AppendAt(piece, secondsSinceEpoch);
    ScheduleRefresh();
}

void Memo::ForgetLastLine()
{
    // The last line may have been waiting for the rest of a character: it is shown anew. Its
    // pieces are at most as many as its bytes allow, whether or not its text is still kept.
    if (const qsizetype last = LineCount() - 1; last >= 0) {
        views_.remove(last);
        if (hugeLine_ == last)
            hugeView_.reset();
        for (qsizetype k = 0; k <= (store_.LineSize(last) + 4) / kPieceLength; ++k)
            layouts_.remove({last, k});
    }
}

void Memo::DimFirstLines(qsizetype count)
{
    dimmedLines_ = count;
    update();
}

void Memo::Clear()
{
    const bool hadText = LineCount() > 0;
    store_.Clear();
    dimmedLines_ = 0;
    ForgetLayouts();
    following_ = true;
    top_ = {};
    anchor_ = caret_ = {};
    reportedLines_ = 0;
    if (hadText)
        AnnounceCleared(this);
    Refresh();
}

void Memo::ScrollToLine(qsizetype line)
{
    SetTop({std::clamp<qsizetype>(line, 0, std::max<qsizetype>(LineCount() - 1, 0)), 0, 0});
}

void Memo::ScrollToPlace(Place place)
{
    if (LineCount() == 0)
        return;
    const QRect rect = CharacterRect(place);
    if (!rect.isEmpty() && textArea_.contains(rect))
        return;
    // A third of a screen above it, so that what led to it shows too.
    Top top = TopAtColumn(place.line, place.column);
    for (int rows = PageRows() / 3; rows > 0 && PreviousRow(top); --rows) {
    }
    SetTop(top);
}

void Memo::ReserveTop(int height)
{
    if (reservedTop_ == height)
        return;
    reservedTop_ = height;
    AreasChanged();
}

void Memo::ShowTimes(bool show)
{
    if (showTimes_ == show)
        return;
    showTimes_ = show;
    AreasChanged();
}

void Memo::AreasChanged()
{
    PlaceBar();
    Relayout();
    update();
}

std::optional<qsizetype> Memo::LineAtHeight(int y)
{
    std::optional<qsizetype> found;
    ForEachVisible([&](qsizetype line, qsizetype, QTextLayout* layout, qreal top) {
        if (y >= top && y < top + LayoutHeight(layout))
            found = line;
    });
    return found;
}

bool Memo::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPoint at = help->pos();
    const std::optional<qsizetype> line =
        (textArea_.contains(at) || timeMargin_.contains(at)) ? LineAtHeight(at.y()) : std::nullopt;
    if (line)
        QToolTip::showText(help->globalPos(), FullTime(store_.LineTime(*line)), this);
    else
        QToolTip::hideText();
    return true;
}

void Memo::PaintTimes(QPainter& painter)
{
    // Dimmer than the text: halfway to the background.
    const QColor text = palette().color(QPalette::Text);
    const QColor base = palette().color(QPalette::Base);
    painter.fillRect(timeMargin_, base);
    painter.setPen(QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                          (text.blue() + base.blue()) / 2));
    ForEachVisible([&](qsizetype line, qsizetype start, QTextLayout* layout, qreal y) {
        if (start != 0)
            return;
        const QTextLine first = layout->lineAt(0);
        painter.drawText(QPointF(timeMargin_.left() + kMargin, y + first.y() + first.ascent()),
                         MarginTime(store_.LineTime(line)));
    });
}

void Memo::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!textArea_.contains(event->rect()))
        PaintFrame(painter);
    if (const QRect margin = event->rect() & timeMargin_; !margin.isEmpty()) {
        painter.save();
        painter.setClipRect(margin);
        PaintTimes(painter);
        painter.restore();
    }
    // The text only where it needs painting: not when only the bar changed. Rows of a piece
    // outside the clip are not drawn.
    const QRect clip = event->rect() & textArea_;
    if (clip.isEmpty())
        return;
    painter.setClipRect(clip);
    painter.fillRect(textArea_, palette().brush(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    ForEachVisible([&](qsizetype line, qsizetype start, QTextLayout* layout, qreal y) {
        PaintPiece(painter, line, start, layout, QPointF(textArea_.left() + kMargin, y));
    });
    if (hasFocus())
        DrawFocusLine(painter, palette(), textArea_);
    // What shows is laid out and kept as such: the blocks it was read from need not stay
    // decompressed.
    store_.DropCopies();
}

void Memo::PaintFrame(QPainter& painter)
{
    // Around the text: the window's background (under the bar too, which paints over it) and
    // the style's frame.
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(textArea_));
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    const QStyleOptionFrame option = FrameOption(this, frame_);
    style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, this);
    if (hasFocus()) {
        // The style draws no mark on a frame of this kind: the frame turns the highlight colour,
        // and so does the text area's outermost pixel (paintEvent), for a ring that shows.
        DrawFocusLine(painter, palette(), frame_);
        DrawFocusLine(painter, palette(), frame_.adjusted(1, 1, -1, -1));
    }
    painter.fillRect(topBand_, palette().brush(QPalette::Base));
    painter.restore();
}

void Memo::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void Memo::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void Memo::resizeEvent(QResizeEvent*)
{
    PlaceBar();
    Relayout();
}

void Memo::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        PlaceBar();
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        Relayout();
}

void Memo::wheelEvent(QWheelEvent* event)
{
    const int rowsPerNotch = std::max(1, QApplication::wheelScrollLines());
    wheelRemainder_ += event->angleDelta().y();
    const int rows = wheelRemainder_ * rowsPerNotch / 120;
    wheelRemainder_ -= rows * 120 / rowsPerNotch;
    if (rows != 0)
        ScrollRows(-rows);
    event->accept();
}

void Memo::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->key() == Qt::Key_Up) {
        ScrollRows(-1);
    } else if (event->key() == Qt::Key_Down) {
        ScrollRows(1);
    } else if (event->key() == Qt::Key_PageUp) {
        ScrollRows(-PageRows());
    } else if (event->key() == Qt::Key_PageDown) {
        ScrollRows(PageRows());
    } else if (event->key() == Qt::Key_Home) {
        SetTop({});
    } else if (event->key() == Qt::Key_End) {
        following_ = true;
        Refresh();
    } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Nothing scrolls sideways; the keys stop here rather than move what is around the view.
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Memo::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu asked for over a link offers to copy its address: with the mouse, the link under
    // the pointer; with the keyboard, the one at the caret. The keyboard's menu opens under the
    // caret, or at the text's top left corner while the caret is off screen, never where the
    // pointer happens to be.
    QPoint at = event->pos();
    std::optional<Link> link;
    if (event->reason() == QContextMenuEvent::Mouse) {
        link = LinkAt(at);
    } else if (const QRect caret = CharacterRect(caret_); !caret.isEmpty()) {
        at = caret.bottomLeft();
        link = LinkAt(caret.center());
    } else {
        at = textArea_.topLeft();
    }
    menuLink_ = link ? link->address : QString();
    QMenu* menu = ContextMenu();
    copyLink_->setVisible(link.has_value());
    menu->exec(mapToGlobal(at));
}

void Memo::ScrollRows(qsizetype rows)
{
    Top top = CurrentTop();
    const Top bottom = BottomTop();
    for (; rows > 0 && top < bottom && NextRow(top); --rows) {
    }
    for (; rows < 0 && PreviousRow(top); ++rows) {
    }
    SetTop(top);
}

int Memo::PageRows()
{
    // The rows wholly on screen: paging by them makes the first row not wholly shown the new
    // top (or the old top the first row below the screen), so no row is skipped.
    int rows = 0;
    ForEachVisible([&](qsizetype, qsizetype, QTextLayout* layout, qreal y) {
        for (int r = 0; r < layout->lineCount(); ++r) {
            const QTextLine row = layout->lineAt(r);
            rows += y + row.y() >= textArea_.top() &&
                    y + row.y() + row.height() <= textArea_.top() + textArea_.height();
        }
    });
    return std::max(1, rows);
}

void Memo::SetTop(Top top)
{
    following_ = top >= BottomTop();
    top_ = top;
    Refresh();
}

void Memo::Relayout()
{
    // The top keeps its first character on screen: its row changes with the width.
    const qsizetype column = following_ || LineCount() == 0 ? 0 : TopColumn(CurrentTop());
    ForgetLayouts();
    if (!following_ && LineCount() > 0)
        top_ = TopAtColumn(top_.line, column);
    Refresh();
}

void Memo::Refresh()
{
    refreshTimer_.stop();
    sinceRefresh_.restart();
    const Top bottom = BottomTop();
    if (!following_ && top_ >= bottom)
        following_ = true;
    // The thumb is at the end exactly when the view is.
    int maximum = BarValue(bottom);
    if (following_) {
        barValue_ = maximum;
        barTop_ = bottom;
    } else {
        if (top_ != barTop_)
            barValue_ = BarValue(top_);
        barTop_ = top_;
        maximum = std::max(maximum, barValue_ + 1);
    }
    settingBar_ = true;
    bar_->setRange(0, maximum);
    bar_->setPageStep(std::max(1, textArea_.height() / std::max(1, fontMetrics().lineSpacing())));
    bar_->setValue(barValue_);
    settingBar_ = false;

    AnnounceLinesAdded(this, reportedLines_);
    reportedLines_ = LineCount();
    update(textArea_ | timeMargin_);
}

void Memo::ScheduleRefresh()
{
    if (refreshTimer_.isActive())
        return;
    // At most one refresh a frame: under a flood, lines arrive far faster than anyone reads.
    refreshTimer_.start(std::max<qint64>(0, kFrameMs - sinceRefresh_.elapsed()));
}

void Memo::PaintPiece(QPainter& painter, qsizetype line, qsizetype start, QTextLayout* layout,
                      QPointF at)
{
    // The selection's part within this piece.
    QList<QTextLayout::FormatRange> selection;
    const auto [from, to] = std::minmax(anchor_, caret_);
    if (from != to && line >= from.line && line <= to.line) {
        const qsizetype length = layout->text().size();
        const qsizetype begin =
            std::max<qsizetype>((line == from.line ? from.column : 0) - start, 0);
        const qsizetype end = std::min(line == to.line ? to.column - start : length, length);
        if (end > begin) {
            QTextLayout::FormatRange range;
            range.start = int(begin);
            range.length = int(end - begin);
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            selection.append(range);
        }
    }
    if (line < dimmedLines_) {
        // Earlier talk: halfway between the text's colour and the background's.
        const QColor text = palette().color(QPalette::Text);
        const QColor base = palette().color(QPalette::Base);
        painter.save();
        painter.setPen(QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                              (text.blue() + base.blue()) / 2));
        layout->draw(&painter, at, selection);
        painter.restore();
        return;
    }
    layout->draw(&painter, at, selection);
}
