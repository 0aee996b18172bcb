// The conversation view's layout: each shown line decoded and cut into pieces, the pieces laid
// out and kept, rows walked, and what lies at a point of the screen.
#include "windows/Memo.h"

#include "windows/MemoParts.h"

namespace {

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

} // namespace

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
    const qreal width = std::max(1, textArea_.width() - 2 * kMargin);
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

void Memo::ForgetLayouts()
{
    views_.clear();
    hugeView_.reset();
    layouts_.clear();
    rowsBeforeBlock_.clear();
    // A value kept from before stands for a top at another width.
    barTop_ = {-1, 0, 0};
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
    const qreal height = textArea_.height() - 2 * kMargin;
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
        rect = QRectF(textArea_.left() + kMargin + x, y + row.y(), std::max<qreal>(next - x, 1),
                      row.height())
                   .toAlignedRect();
    });
    // Rows of the top piece above the screen are laid out but not shown.
    return rect.intersects(textArea_) ? rect : QRect();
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
                place.column = start + row.xToCursor(point.x() - textArea_.left() - kMargin);
                break;
            }
        }
        found = true;
    });
    return place;
}

std::optional<Link> Memo::LinkAt(QPoint point)
{
    std::optional<Link> found;
    bool done = false;
    ForEachVisible([&](qsizetype line, qsizetype start, QTextLayout* layout, qreal y) {
        if (done || point.y() < y || point.y() >= y + LayoutHeight(layout))
            return;
        done = true;
        const qreal x = point.x() - textArea_.left() - kMargin;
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
