// A conversation's view: lays out and paints the lines on screen, scrolls, selects and copies,
// and reads the text to assistive tools line by line.
#include "windows/Memo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>

namespace {

constexpr int kMargin = 3;
constexpr qint64 kFrameMs = 16;
// Lines laid out and kept: a screenful many times over, far fewer than a conversation holds.
constexpr int kKeptLayouts = 256;

qreal LayoutHeight(const QTextLayout* layout)
{
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return last.y() + last.height();
}

int ToInt(qsizetype value)
{
    return int(std::min<qsizetype>(value, INT_MAX));
}

// The accessibility interface: offsets count every shown line followed by one "\n"; text is
// decoded only for the lines asked about.
class MemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MemoAccessible(Memo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (index != 0 || selectionCount() == 0)
            return;
        const Memo::Place anchor = memo()->Anchor();
        const Memo::Place caret = memo()->Caret();
        *startOffset = Offset(std::min(anchor, caret));
        *endOffset = Offset(std::max(anchor, caret));
    }
    int selectionCount() const override { return memo()->Anchor() != memo()->Caret() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override
    {
        if (index == 0)
            memo()->Select(memo()->Caret(), memo()->Caret());
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0)
            memo()->Select(PlaceOf(startOffset), PlaceOf(endOffset));
    }

    int cursorPosition() const override { return Offset(memo()->Caret()); }
    void setCursorPosition(int position) override
    {
        memo()->Select(PlaceOf(position), PlaceOf(position));
    }

    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }

    QString text(int startOffset, int endOffset) const override
    {
        QString text;
        if (store().LineCount() == 0)
            return text;
        for (qsizetype line = store().LineAtDisplayOffset(std::max(startOffset, 0));
             line < store().LineCount(); ++line) {
            const qsizetype lineStart = store().DisplayOffset(line);
            if (lineStart >= endOffset)
                break;
            const QString shown = store().LineText(line) + QLatin1Char('\n');
            const qsizetype from = std::max<qsizetype>(startOffset - lineStart, 0);
            text +=
                shown.mid(from, std::min<qsizetype>(endOffset - lineStart, shown.size()) - from);
        }
        return text;
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const int count = characterCount();
        if (count == 0 || offset < 0)
            return QString();
        offset = std::min(offset, count - 1);
        switch (boundary) {
        case QAccessible::CharBoundary:
            *startOffset = offset;
            *endOffset = offset + 1;
            break;
        case QAccessible::WordBoundary: {
            const Memo::Place place = PlaceOf(offset);
            const QString shown = store().LineText(place.line);
            QTextBoundaryFinder finder(QTextBoundaryFinder::Word, shown);
            finder.setPosition(int(place.column));
            const qsizetype begin =
                finder.isAtBoundary() ? place.column : finder.toPreviousBoundary();
            finder.setPosition(int(place.column));
            qsizetype end = finder.toNextBoundary();
            if (end < 0)
                end = shown.size() + 1;
            const int lineStart = ToInt(store().DisplayOffset(place.line));
            *startOffset = lineStart + int(std::max<qsizetype>(begin, 0));
            *endOffset = lineStart + int(end);
            break;
        }
        case QAccessible::NoBoundary:
            *endOffset = count;
            break;
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary: {
            const qsizetype line = store().LineAtDisplayOffset(offset);
            *startOffset = ToInt(store().DisplayOffset(line));
            *endOffset = ToInt(store().DisplayOffset(line + 1));
            break;
        }
        }
        return text(*startOffset, *endOffset);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        int start = 0;
        int end = 0;
        textAtOffset(offset, boundary, &start, &end);
        *startOffset = *endOffset = 0;
        if (start <= 0)
            return QString();
        return textAtOffset(start - 1, boundary, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        int start = 0;
        int end = 0;
        textAtOffset(offset, boundary, &start, &end);
        *startOffset = *endOffset = characterCount();
        if (end >= characterCount())
            return QString();
        return textAtOffset(end, boundary, startOffset, endOffset);
    }

    int characterCount() const override { return ToInt(store().DisplaySize()); }

    QRect characterRect(int offset) const override
    {
        const QRect rect = memo()->CharacterRect(PlaceOf(offset));
        if (rect.isEmpty())
            return rect;
        return rect.translated(memo()->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Offset(memo()->PlaceAt(memo()->viewport()->mapFromGlobal(point)));
    }

    void scrollToSubstring(int startIndex, int) override
    {
        memo()->ScrollToLine(store().LineAtDisplayOffset(startIndex));
    }

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        // One look for all the text.
        *startOffset = 0;
        *endOffset = std::max(characterCount(), offset);
        return QString();
    }

private:
    Memo* memo() const { return static_cast<Memo*>(widget()); }
    const ConversationStore& store() const { return memo()->Store(); }

    int Offset(Memo::Place place) const
    {
        return ToInt(store().DisplayOffset(place.line) + place.column);
    }
    Memo::Place PlaceOf(int offset) const
    {
        if (store().LineCount() == 0 || offset <= 0)
            return {};
        const qsizetype line = store().LineAtDisplayOffset(offset);
        const qsizetype column = offset - store().DisplayOffset(line);
        return {line, std::min(column, store().LineText(line).size())};
    }
};

QAccessibleInterface* MemoAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("Memo") && object && object->isWidgetType())
        return new MemoAccessible(static_cast<Memo*>(object));
    return nullptr;
}

} // namespace

Memo::Memo(QWidget* parent) : QAbstractScrollArea(parent), layouts_(kKeptLayouts)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(MemoAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);

    menu_ = new QMenu(this);
    QAction* copy = menu_->addAction(QStringLiteral("Copiar"), this, &Memo::Copy);
    copy->setShortcut(QKeySequence::Copy);
    QAction* all = menu_->addAction(QStringLiteral("Seleccionar todo"), this, [this] {
        const qsizetype last = LineCount() - 1;
        if (last >= 0)
            Select({}, {last, LineText(last).size()});
    });
    all->setShortcut(QKeySequence::SelectAll);
    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, &Memo::Refresh);
    sinceRefresh_.start();
    connect(menu_, &QMenu::aboutToShow, this,
            [this, copy] { copy->setEnabled(anchor_ != caret_); });
    Refresh();
}

Memo::~Memo() = default;

void Memo::Append(QByteArrayView piece)
{
    // The last line may have been waiting for the rest of a character.
    if (LineCount() > 0)
        layouts_.remove(LineCount() - 1);
    store_.Append(piece);
    ScheduleRefresh();
}

void Memo::Clear()
{
    const bool hadText = LineCount() > 0;
    store_.Clear();
    ForgetLayouts();
    following_ = true;
    top_ = {};
    anchor_ = caret_ = {};
    reportedLines_ = 0;
    if (hadText && QAccessible::isActive()) {
        // The text went away as a whole: tell assistive tools to read it again.
        QAccessibleTextUpdateEvent event(this, 0, QString(), QString());
        QAccessible::updateAccessibility(&event);
    }
    Refresh();
}

void Memo::Select(Place anchor, Place caret)
{
    anchor_ = anchor;
    caret_ = caret;
    ReportSelection();
    viewport()->update();
}

QString Memo::SelectedText() const
{
    const auto [from, to] = std::minmax(anchor_, caret_);
    if (from == to)
        return QString();
    QString text = LineSlice(from.line, from.column, from.line == to.line ? to.column : -1);
    for (qsizetype line = from.line + 1; line <= to.line; ++line)
        text += QLatin1Char('\n') + LineSlice(line, 0, line == to.line ? to.column : -1);
    return text;
}

void Memo::Copy() const
{
    const QString text = SelectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void Memo::ScrollToLine(qsizetype line)
{
    SetTop({std::clamp<qsizetype>(line, 0, std::max<qsizetype>(LineCount() - 1, 0)), 0});
}

QRect Memo::CharacterRect(Place place)
{
    QRect rect;
    ForEachVisible([&](qsizetype line, QTextLayout* layout, qreal y) {
        if (line != place.line)
            return;
        const int column = int(std::min(place.column, layout->text().size()));
        const QTextLine row = layout->lineForTextPosition(column);
        if (!row.isValid())
            return;
        const qreal x = row.cursorToX(column);
        const qreal next = column < layout->text().size() ? row.cursorToX(column + 1) : x + 1;
        rect = QRectF(kMargin + x, y + row.y(), std::max<qreal>(next - x, 1), row.height())
                   .toAlignedRect();
    });
    return rect;
}

Memo::Place Memo::PlaceAt(QPoint point)
{
    Place place;
    bool found = false;
    ForEachVisible([&](qsizetype line, QTextLayout* layout, qreal y) {
        if (found)
            return;
        place = {line, layout->text().size()};
        if (point.y() >= y + LayoutHeight(layout))
            return;
        for (int r = 0; r < layout->lineCount(); ++r) {
            const QTextLine row = layout->lineAt(r);
            if (point.y() < y + row.y() + row.height() || r == layout->lineCount() - 1) {
                place.column = row.xToCursor(point.x() - kMargin);
                break;
            }
        }
        found = true;
    });
    return place;
}

void Memo::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().brush(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    const auto [from, to] = std::minmax(anchor_, caret_);
    ForEachVisible([&](qsizetype line, QTextLayout* layout, qreal y) {
        QList<QTextLayout::FormatRange> selection;
        if (from != to && line >= from.line && line <= to.line) {
            QTextLayout::FormatRange range;
            range.start = int(line == from.line ? from.column : 0);
            range.length = int((line == to.line ? to.column : layout->text().size()) - range.start);
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            if (range.length > 0)
                selection.append(range);
        }
        layout->draw(&painter, QPointF(kMargin, y), selection);
    });
}

void Memo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ForgetLayouts();
    Refresh();
}

void Memo::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        ForgetLayouts();
        Refresh();
    }
}

void Memo::scrollContentsBy(int, int)
{
    if (settingBar_)
        return;
    const int value = verticalScrollBar()->value();
    following_ = value >= verticalScrollBar()->maximum();
    if (!following_)
        top_ = {value, 0};
    viewport()->update();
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
    const int page =
        std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()) - 1);
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        const qsizetype last = LineCount() - 1;
        if (last >= 0)
            Select({}, {last, LineText(last).size()});
    } else if (event->key() == Qt::Key_Up) {
        ScrollRows(-1);
    } else if (event->key() == Qt::Key_Down) {
        ScrollRows(1);
    } else if (event->key() == Qt::Key_PageUp) {
        ScrollRows(-page);
    } else if (event->key() == Qt::Key_PageDown) {
        ScrollRows(page);
    } else if (event->key() == Qt::Key_Home) {
        SetTop({});
    } else if (event->key() == Qt::Key_End) {
        following_ = true;
        Refresh();
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Memo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const Place place = PlaceAt(event->position().toPoint());
    Select(event->modifiers() & Qt::ShiftModifier ? anchor_ : place, place);
    selecting_ = true;
}

void Memo::mouseMoveEvent(QMouseEvent* event)
{
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls one row per move.
    if (point.y() < 0)
        ScrollRows(-1);
    else if (point.y() >= viewport()->height())
        ScrollRows(1);
    Select(anchor_, PlaceAt(point));
}

void Memo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !selecting_)
        return;
    selecting_ = false;
    Select(anchor_, PlaceAt(event->position().toPoint()));
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (anchor_ != caret_ && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void Memo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The word under the pointer.
    const Place place = PlaceAt(event->position().toPoint());
    const QString shown = LineText(place.line);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, shown);
    finder.setPosition(int(place.column));
    const qsizetype begin = finder.isAtBoundary() ? place.column : finder.toPreviousBoundary();
    finder.setPosition(int(place.column));
    const qsizetype end = finder.toNextBoundary();
    if (LineCount() > 0)
        Select({place.line, std::max<qsizetype>(begin, 0)},
               {place.line, end < 0 ? shown.size() : end});
}

void Memo::contextMenuEvent(QContextMenuEvent* event)
{
    menu_->exec(event->globalPos());
}

QTextLayout* Memo::Layout(qsizetype line)
{
    if (QTextLayout* kept = layouts_.object(line))
        return kept;
    auto* layout = new QTextLayout(store_.LineText(line), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const qreal width = std::max(1, viewport()->width() - 2 * kMargin);
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    layouts_.insert(line, layout);
    return layout;
}

Memo::Top Memo::BottomTop()
{
    // The highest first row from which every row to the end still fits on screen.
    const qreal height = viewport()->height() - 2 * kMargin;
    qreal used = 0;
    for (qsizetype line = LineCount() - 1; line >= 0; --line) {
        const QTextLayout* layout = Layout(line);
        for (int row = layout->lineCount() - 1; row >= 0; --row) {
            used += layout->lineAt(row).height();
            if (used > height) {
                if (line == LineCount() - 1 && row == layout->lineCount() - 1)
                    return {line, row};
                return row + 1 < layout->lineCount() ? Top{line, row + 1} : Top{line + 1, 0};
            }
        }
    }
    return {};
}

Memo::Top Memo::CurrentTop()
{
    return following_ ? BottomTop() : top_;
}

void Memo::ScrollRows(qsizetype rows)
{
    Top top = CurrentTop();
    const Top bottom = BottomTop();
    for (; rows > 0 && top < bottom; --rows) {
        if (top.row + 1 < Layout(top.line)->lineCount())
            ++top.row;
        else
            top = {top.line + 1, 0};
    }
    for (; rows < 0 && top > Top{}; ++rows) {
        if (top.row > 0)
            --top.row;
        else
            top = {top.line - 1, Layout(top.line - 1)->lineCount() - 1};
    }
    SetTop(top);
}

void Memo::SetTop(Top top)
{
    following_ = top >= BottomTop();
    top_ = top;
    Refresh();
}

void Memo::Refresh()
{
    refreshTimer_.stop();
    sinceRefresh_.restart();
    const Top bottom = BottomTop();
    if (!following_ && top_ >= bottom)
        following_ = true;
    QScrollBar* bar = verticalScrollBar();
    settingBar_ = true;
    bar->setRange(0, ToInt(bottom.line));
    bar->setPageStep(std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing())));
    bar->setValue(following_ ? bar->maximum() : ToInt(top_.line));
    settingBar_ = false;

    if (reportedLines_ < LineCount() && QAccessible::isActive()) {
        QString added;
        for (qsizetype line = reportedLines_; line < LineCount(); ++line)
            added += LineText(line) + QLatin1Char('\n');
        QAccessibleTextInsertEvent event(this, ToInt(store_.DisplayOffset(reportedLines_)), added);
        QAccessible::updateAccessibility(&event);
    }
    reportedLines_ = LineCount();
    viewport()->update();
}

void Memo::ScheduleRefresh()
{
    if (refreshTimer_.isActive())
        return;
    // At most one refresh a frame: under a flood, lines arrive far faster than anyone reads.
    refreshTimer_.start(std::max<qint64>(0, kFrameMs - sinceRefresh_.elapsed()));
}

void Memo::ForgetLayouts()
{
    layouts_.clear();
}

template <typename Visit> void Memo::ForEachVisible(Visit visit)
{
    if (LineCount() == 0)
        return;
    const Top top = CurrentTop();
    if (top.line >= LineCount())
        return;
    QTextLayout* first = Layout(top.line);
    qreal y = kMargin - first->lineAt(std::min(top.row, first->lineCount() - 1)).y();
    for (qsizetype line = top.line; line < LineCount() && y < viewport()->height(); ++line) {
        QTextLayout* layout = Layout(line);
        visit(line, layout, y);
        y += LayoutHeight(layout);
    }
}

QString Memo::LineSlice(qsizetype line, qsizetype from, qsizetype to) const
{
    const QString shown = LineText(line);
    return to < 0 ? shown.mid(from) : shown.mid(from, to - from);
}

void Memo::ReportSelection()
{
    if (!QAccessible::isActive())
        return;
    const auto [from, to] = std::minmax(anchor_, caret_);
    const qsizetype caret = store_.DisplayOffset(caret_.line) + caret_.column;
    QAccessibleTextCursorEvent moved(this, ToInt(caret));
    QAccessible::updateAccessibility(&moved);
    QAccessibleTextSelectionEvent selected(this,
                                           ToInt(store_.DisplayOffset(from.line) + from.column),
                                           ToInt(store_.DisplayOffset(to.line) + to.column));
    QAccessible::updateAccessibility(&selected);
}
