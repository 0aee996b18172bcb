// A conversation's view: lays out and paints the lines on screen, scrolls, selects and copies,
// and reads the text to assistive tools line by line.
#include "windows/Memo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <algorithm>
#include <climits>

namespace {

constexpr int kMargin = 3;
constexpr qint64 kFrameMs = 16;
// Pieces laid out and kept: a screenful many times over, far fewer than a conversation holds.
constexpr int kKeptLayouts = 256;
// A line is laid out in pieces of at most this many characters: one takes about a millisecond
// even without a blank, where Qt takes hundreds to lay out a whole 64 KiB line without one.
constexpr qsizetype kPieceLength = 2048;
// Decoded lines kept, counted in pieces: half a million characters.
constexpr int kKeptViews = 256;
// Lines per block of the scroll bar's row estimates.
constexpr qsizetype kEstimateBlock = 4096;

qreal LayoutHeight(const QTextLayout* layout)
{
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return last.y() + last.height();
}

int ToInt(qsizetype value)
{
    return int(std::min<qsizetype>(value, INT_MAX));
}

// Where the piece ending near nominal ends: after the last blank of its last quarter if it has
// one, so that the break looks like wrapping, otherwise at nominal; either moved back so that no
// character is cut (a surrogate pair, a letter and its combining marks).
qsizetype PieceBreak(const QString& text, qsizetype nominal)
{
    qsizetype at = nominal;
    for (qsizetype i = nominal - 1; i >= nominal - kPieceLength / 4; --i) {
        if (text[i] == QLatin1Char(' ')) {
            at = i + 1;
            break;
        }
    }
    // Characters are short: a few neighbours on each side decide where they begin.
    const qsizetype from = at - 16;
    const qsizetype to = std::min(text.size(), at + 16);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.constData() + from,
                                   to - from);
    characters.setPosition(at - from);
    if (characters.isAtBoundary())
        return at;
    const qsizetype previous = characters.toPreviousBoundary();
    if (previous > 0)
        return from + previous;
    return text[at].isLowSurrogate() ? at - 1 : at;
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

Memo::Memo(QWidget* parent)
    : QAbstractScrollArea(parent), views_(kKeptViews), layouts_(kKeptLayouts)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(MemoAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    // The pointer turns into a hand over a link.
    viewport()->setMouseTracking(true);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &Memo::BarAction);

    menu_ = new QMenu(this);
    copyLink_ = menu_->addAction(QStringLiteral("Copiar enlace"), this,
                                 [this] { QGuiApplication::clipboard()->setText(menuLink_); });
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
    // The last line may have been waiting for the rest of a character: it is shown anew. Its
    // pieces are at most as many as its bytes allow, whether or not its text is still kept.
    if (const qsizetype last = LineCount() - 1; last >= 0) {
        views_.remove(last);
        if (hugeLine_ == last)
            hugeView_.reset();
        for (qsizetype k = 0; k <= (store_.LineSize(last) + 4) / kPieceLength; ++k)
            layouts_.remove({last, k});
    }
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

void Memo::ScrollToLine(qsizetype line)
{
    SetTop({std::clamp<qsizetype>(line, 0, std::max<qsizetype>(LineCount() - 1, 0)), 0, 0});
}

QRect Memo::CharacterRect(Place place)
{
    QRect rect;
    ForEachVisible([&](qsizetype line, qsizetype start, QTextLayout* layout, qreal y) {
        const qsizetype length = layout->text().size();
        const qsizetype column = place.column - start;
        // A column at the end of a piece is the start of the next one, past the line's last.
        if (line != place.line || column < 0 || column > length ||
            (column == length && start + length < View(line).text.size()))
            return;
        const QTextLine row = layout->lineForTextPosition(int(column));
        if (!row.isValid())
            return;
        const qreal x = row.cursorToX(int(column));
        const qreal next = column < length ? row.cursorToX(int(column) + 1) : x + 1;
        rect = QRectF(kMargin + x, y + row.y(), std::max<qreal>(next - x, 1), row.height())
                   .toAlignedRect();
    });
    // Rows of the top piece above the screen are laid out but not shown.
    return rect.intersects(viewport()->rect()) ? rect : QRect();
}

Memo::Place Memo::PlaceAt(QPoint point)
{
    Place place;
    bool found = false;
    ForEachVisible([&](qsizetype line, qsizetype start, QTextLayout* layout, qreal y) {
        if (found)
            return;
        place = {line, start + layout->text().size()};
        if (point.y() >= y + LayoutHeight(layout))
            return;
        for (int r = 0; r < layout->lineCount(); ++r) {
            const QTextLine row = layout->lineAt(r);
            if (point.y() < y + row.y() + row.height() || r == layout->lineCount() - 1) {
                place.column = start + row.xToCursor(point.x() - kMargin);
                break;
            }
        }
        found = true;
    });
    return place;
}

void Memo::ScrollToPlace(Place place)
{
    if (LineCount() == 0)
        return;
    const QRect rect = CharacterRect(place);
    if (!rect.isEmpty() && viewport()->rect().contains(rect))
        return;
    // A third of a screen above it, so that what led to it shows too.
    Top top = TopAtColumn(place.line, place.column);
    for (int rows = PageRows() / 3; rows > 0 && PreviousRow(top); --rows) {
    }
    SetTop(top);
}

std::optional<Link> Memo::LinkAt(QPoint point)
{
    std::optional<Link> found;
    bool done = false;
    ForEachVisible([&](qsizetype line, qsizetype start, QTextLayout* layout, qreal y) {
        if (done || point.y() < y || point.y() >= y + LayoutHeight(layout))
            return;
        done = true;
        const qreal x = point.x() - kMargin;
        for (int r = 0; r < layout->lineCount(); ++r) {
            const QTextLine row = layout->lineAt(r);
            if (point.y() >= y + row.y() + row.height())
                continue;
            // Only a character under the pointer counts, not the blank beside a row.
            if (x < row.x() || x >= row.x() + row.naturalTextWidth())
                return;
            const qsizetype column = start + row.xToCursor(x, QTextLine::CursorOnCharacter);
            for (const Link& link : LinksOf(line))
                if (link.start <= column && column < link.end)
                    found = link;
            return;
        }
    });
    return found;
}

void Memo::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // Rows of a piece outside the clip are not drawn.
    painter.setClipRect(viewport()->rect());
    painter.fillRect(viewport()->rect(), palette().brush(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    ForEachVisible([&](qsizetype line, qsizetype start, QTextLayout* layout, qreal y) {
        PaintPiece(painter, line, start, layout, QPointF(kMargin, y));
    });
}

void Memo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void Memo::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Relayout();
}

void Memo::scrollContentsBy(int, int)
{
    if (settingBar_)
        return;
    // The user moved the thumb: the view goes where its value says.
    QScrollBar* bar = verticalScrollBar();
    barValue_ = bar->value();
    following_ = barValue_ >= bar->maximum();
    if (!following_)
        barTop_ = top_ = TopAtBarValue(barValue_);
    Refresh();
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
        const qsizetype last = LineCount() - 1;
        if (last >= 0)
            Select({}, {last, LineText(last).size()});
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
            viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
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
    const QPoint point = event->position().toPoint();
    if (pressedLink_ &&
        (point - pressPoint_).manhattanLength() < QApplication::startDragDistance()) {
        const QString address = pressedLink_->address;
        pressedLink_.reset();
        QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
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
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, shown);
    finder.setPosition(int(place.column));
    const qsizetype begin = finder.isAtBoundary() ? place.column : finder.toPreviousBoundary();
    finder.setPosition(int(place.column));
    const qsizetype end = finder.toNextBoundary();
    Select({place.line, std::max<qsizetype>(begin, 0)}, {place.line, end < 0 ? shown.size() : end});
}

void Memo::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu asked for with the mouse over a link offers to copy its address.
    std::optional<Link> link;
    if (event->reason() == QContextMenuEvent::Mouse)
        link = LinkAt(event->pos());
    menuLink_ = link ? link->address : QString();
    copyLink_->setVisible(link.has_value());
    menu_->exec(event->globalPos());
}

Memo::LineView& Memo::View(qsizetype line)
{
    if (LineView* kept = views_.object(line))
        return *kept;
    if (hugeView_ && hugeLine_ == line)
        return *hugeView_;
    auto* view = new LineView{store_.LineText(line), {0}, {}};
    for (qsizetype nominal = kPieceLength; nominal < view->text.size(); nominal += kPieceLength)
        view->starts.push_back(PieceBreak(view->text, nominal));
    // A line longer than the whole cache is kept on its own, so that showing it beside other
    // lines does not decode it again at every paint.
    if (qsizetype(view->starts.size()) > kKeptViews) {
        hugeView_.reset(view);
        hugeLine_ = line;
        return *view;
    }
    views_.insert(line, view, int(view->starts.size()));
    return *view;
}

const QList<Link>& Memo::LinksOf(qsizetype line)
{
    LineView& view = View(line);
    if (!view.links)
        view.links = FindLinks(view.text);
    return *view.links;
}

QTextLayout* Memo::Layout(qsizetype line, qsizetype piece)
{
    if (QTextLayout* kept = layouts_.object({line, piece}))
        return kept;
    const LineView& view = View(line);
    const qsizetype start = view.starts[piece];
    const qsizetype end =
        piece + 1 < qsizetype(view.starts.size()) ? view.starts[piece + 1] : view.text.size();
    const QString text = view.text.mid(start, end - start);
    auto* layout = new QTextLayout(text, font());
    // Text without a blank wraps anywhere in either mode, and Qt finds its rows in linear time
    // only when told so (looking for a word boundary first costs the square of the run).
    QTextOption option;
    option.setWrapMode(text.contains(QLatin1Char(' ')) ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                       : QTextOption::WrapAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    // Links are underlined in the text's own colour; one may run on from the piece before.
    QList<QTextLayout::FormatRange> underlined;
    for (const Link& link : LinksOf(line)) {
        const qsizetype from = std::max(link.start, start);
        const qsizetype to = std::min(link.end, end);
        if (from >= to)
            continue;
        QTextLayout::FormatRange range;
        range.start = int(from - start);
        range.length = int(to - from);
        range.format.setFontUnderline(true);
        underlined.append(range);
    }
    layout->setFormats(underlined);
    const qreal width = std::max(1, viewport()->width() - 2 * kMargin);
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    layouts_.insert({line, piece}, layout);
    return layout;
}

bool Memo::NextRow(Top& top)
{
    if (top.row + 1 < Layout(top.line, top.piece)->lineCount())
        ++top.row;
    else if (top.piece + 1 < PieceCount(top.line))
        top = {top.line, top.piece + 1, 0};
    else if (top.line + 1 < LineCount())
        top = {top.line + 1, 0, 0};
    else
        return false;
    return true;
}

bool Memo::PreviousRow(Top& top)
{
    if (top.row > 0) {
        --top.row;
        return true;
    }
    if (top.piece > 0)
        --top.piece;
    else if (top.line > 0)
        top = {top.line - 1, PieceCount(top.line - 1) - 1, 0};
    else
        return false;
    top.row = Layout(top.line, top.piece)->lineCount() - 1;
    return true;
}

Memo::Top Memo::BottomTop()
{
    // The highest first row from which every row to the end still fits on screen.
    const qreal height = viewport()->height() - 2 * kMargin;
    qreal used = 0;
    bool lastRow = true;
    for (qsizetype line = LineCount() - 1; line >= 0; --line) {
        for (qsizetype piece = PieceCount(line) - 1; piece >= 0; --piece) {
            const QTextLayout* layout = Layout(line, piece);
            for (int row = layout->lineCount() - 1; row >= 0; --row) {
                used += layout->lineAt(row).height();
                if (used > height) {
                    Top top{line, piece, row};
                    if (!lastRow)
                        NextRow(top);
                    return top;
                }
                lastRow = false;
            }
        }
    }
    return {};
}

Memo::Top Memo::CurrentTop()
{
    if (following_ || top_.line >= LineCount())
        return BottomTop();
    // The last line's text can shrink when its last character moves to the next line.
    Top top = top_;
    top.piece = std::min(top.piece, PieceCount(top.line) - 1);
    top.row = std::min(top.row, Layout(top.line, top.piece)->lineCount() - 1);
    return top;
}

qsizetype Memo::TopColumn(Top top)
{
    const qsizetype start = View(top.line).starts[top.piece];
    return start + Layout(top.line, top.piece)->lineAt(top.row).textStart();
}

Memo::Top Memo::TopAtColumn(qsizetype line, qsizetype column)
{
    const LineView& view = View(line);
    column = std::clamp<qsizetype>(column, 0, view.text.size());
    const auto after = std::upper_bound(view.starts.begin() + 1, view.starts.end(), column);
    const qsizetype piece = after - view.starts.begin() - 1;
    const qsizetype start = view.starts[piece];
    const QTextLayout* layout = Layout(line, piece);
    const QTextLine row = layout->lineForTextPosition(int(column - start));
    return {line, piece, row.isValid() ? row.lineNumber() : layout->lineCount() - 1};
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
            rows += y + row.y() >= 0 && y + row.y() + row.height() <= viewport()->height();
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
    QScrollBar* bar = verticalScrollBar();
    settingBar_ = true;
    bar->setRange(0, maximum);
    bar->setPageStep(std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing())));
    bar->setValue(barValue_);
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
    views_.clear();
    hugeView_.reset();
    layouts_.clear();
    rowsBeforeBlock_.clear();
    // A value kept from before stands for a top at another width.
    barTop_ = {-1, 0, 0};
}

template <typename Visit> void Memo::ForEachVisible(Visit visit)
{
    if (LineCount() == 0)
        return;
    Top at = CurrentTop();
    qreal y = kMargin - Layout(at.line, at.piece)->lineAt(at.row).y();
    while (y < viewport()->height()) {
        const qsizetype start = View(at.line).starts[at.piece];
        QTextLayout* layout = Layout(at.line, at.piece);
        visit(at.line, start, layout, y);
        y += LayoutHeight(layout);
        if (++at.piece == PieceCount(at.line)) {
            if (++at.line == LineCount())
                break;
            at.piece = 0;
        }
    }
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
    layout->draw(&painter, at, selection);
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

qint64 Memo::EstimatedRows(qsizetype line) const
{
    const qint64 width = store_.LineSize(line) * estimateCharWidth_;
    return std::max<qint64>(1, (width + estimateWidth_ - 1) / estimateWidth_);
}

qint64 Memo::RowsBefore(qsizetype line)
{
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    const int charWidth = std::max(1, fontMetrics().averageCharWidth());
    if (width != estimateWidth_ || charWidth != estimateCharWidth_) {
        rowsBeforeBlock_.clear();
        estimateWidth_ = width;
        estimateCharWidth_ = charWidth;
    }
    if (rowsBeforeBlock_.empty())
        rowsBeforeBlock_.push_back(0);
    // Whole blocks are summed once; lines are only added, and their bytes never change.
    const qsizetype block = line / kEstimateBlock;
    while (qsizetype(rowsBeforeBlock_.size()) <= block) {
        const qsizetype first = qsizetype(rowsBeforeBlock_.size() - 1) * kEstimateBlock;
        qint64 rows = rowsBeforeBlock_.back();
        for (qsizetype i = first; i < first + kEstimateBlock; ++i)
            rows += EstimatedRows(i);
        rowsBeforeBlock_.push_back(rows);
    }
    qint64 rows = rowsBeforeBlock_[block];
    for (qsizetype i = block * kEstimateBlock; i < line; ++i)
        rows += EstimatedRows(i);
    return rows;
}

int Memo::BarValue(Top top)
{
    if (LineCount() == 0)
        return 0;
    // The estimated rows before the line, and the share of the line's own that lies above.
    const qint64 before = RowsBefore(top.line);
    const qint64 characters = std::max<qsizetype>(1, View(top.line).text.size());
    return ToInt(before + EstimatedRows(top.line) * TopColumn(top) / characters);
}

Memo::Top Memo::TopAtBarValue(int value)
{
    if (LineCount() == 0)
        return {};
    RowsBefore(LineCount() - 1);
    const auto after =
        std::upper_bound(rowsBeforeBlock_.begin(), rowsBeforeBlock_.end(), qint64(value));
    qsizetype line = qsizetype(after - rowsBeforeBlock_.begin() - 1) * kEstimateBlock;
    qint64 before = rowsBeforeBlock_[line / kEstimateBlock];
    while (line + 1 < LineCount() && before + EstimatedRows(line) <= value)
        before += EstimatedRows(line++);
    const qint64 characters = View(line).text.size();
    return TopAtColumn(line, qsizetype((value - before) * characters / EstimatedRows(line)));
}

void Memo::BarAction(int action)
{
    // Steps and pages scroll real rows; the value the bar moved to is replaced by the one that
    // stands for the new top.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        ScrollRows(1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        ScrollRows(-1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ScrollRows(PageRows());
        break;
    case QAbstractSlider::SliderPageStepSub:
        ScrollRows(-PageRows());
        break;
    default:
        break;
    }
}
