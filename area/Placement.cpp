// The placing of the area's windows: cascade, tile, minimized places and reach.
#include "area/Placement.h"

#include <algorithm>

namespace {

int CeilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

// How the minimized places are laid out: columns per row, each this wide.
struct MinimizedGrid {
    int columns;
    int width;
};

MinimizedGrid MinimizedLayout(const AreaMeasures& measures, int used)
{
    const int width = std::max(1, measures.area.width());
    const int fitColumns = std::max(1, width / std::max(1, measures.minimized.width()));
    const int fitRows =
        std::max(1, measures.area.height() / std::max(1, measures.minimized.height()));
    if (CeilDiv(std::max(1, used), fitColumns) <= fitRows)
        return {fitColumns, measures.minimized.width()};
    // Narrower places, so that as many rows as fit hold them all.
    const int columns = CeilDiv(used, fitRows);
    return {columns, std::max(1, width / columns)};
}

// A window's size at its place in free: its own, but no smaller than the smallest and no larger
// than what lies between the place and free's right and bottom edges.
QSize FittedSize(const QSize& size, const QSize& smallest, const QRect& free, const QPoint& at)
{
    const int width = std::min(std::max(size.width(), smallest.width()), free.right() + 1 - at.x());
    const int height =
        std::min(std::max(size.height(), smallest.height()), free.bottom() + 1 - at.y());
    return QSize(std::max(1, width), std::max(1, height));
}

QSize Smallest(const AreaMeasures& measures, const QRect& free)
{
    return measures.smallest.boundedTo(free.size());
}

// How many cascade steps one column of free holds.
int StepsPerColumn(const AreaMeasures& measures, const QRect& free)
{
    const int step = std::max(1, measures.titleBar);
    return std::max(1, (free.height() - Smallest(measures, free).height()) / step + 1);
}

} // namespace

QRect MinimizedSlot(const AreaMeasures& measures, int slot, int used)
{
    const MinimizedGrid grid = MinimizedLayout(measures, used);
    const int height = measures.minimized.height();
    const int row = slot / grid.columns;
    return QRect((slot % grid.columns) * grid.width,
                 std::max(0, measures.area.height() - (row + 1) * height), grid.width, height);
}

QRect AboveMinimized(const AreaMeasures& measures, int used)
{
    const int area = measures.area.height();
    int rows = 0;
    if (used > 0)
        rows = CeilDiv(used, MinimizedLayout(measures, used).columns);
    const int height = std::max(area - rows * measures.minimized.height(),
                                std::min(area, measures.smallest.height()));
    return QRect(0, 0, measures.area.width(), height);
}

std::vector<QRect> Cascade(const AreaMeasures& measures, const QRect& free,
                           const std::vector<QSize>& sizes)
{
    const int count = static_cast<int>(sizes.size());
    if (count == 0)
        return {};
    QSize smallest = Smallest(measures, free);
    const int step = std::max(1, measures.titleBar);
    // What a window of an earlier column keeps in sight of its title bar: the system menu and
    // some caption.
    int reach = measures.captionLeft + measures.grab;
    // Crowded, the last column's windows are made narrower, down to a title bar with caption
    // to grab and its buttons.
    const int narrowest = std::min(smallest.width(), reach + measures.captionRight);
    const int mostColumns = std::max(1, (free.width() - narrowest) / reach + 1);
    int perColumn = StepsPerColumn(measures, free);
    if (CeilDiv(count, perColumn) > mostColumns) {
        // More windows than the columns that fit hold: lower windows, down to a title bar, so
        // that a column holds more steps.
        const int lowest = std::min(smallest.height(), measures.minimized.height());
        const int rowsNeeded = CeilDiv(count, mostColumns);
        smallest.setHeight(std::max(lowest, free.height() - (rowsNeeded - 1) * step));
        perColumn = std::max(1, (free.height() - smallest.height()) / step + 1);
    }
    const int columns = CeilDiv(count, perColumn);
    const int rows = CeilDiv(count, columns);
    int room = free.width() - smallest.width() - (columns - 1) * reach;
    if (room < 0) {
        smallest.setWidth(std::max(free.width() - (columns - 1) * reach, narrowest));
        room = free.width() - smallest.width() - (columns - 1) * reach;
    }
    // The steps to the right share the width that the columns leave, in one column as in many:
    // the last window of the last column keeps the smallest width inside free.
    int across = step;
    if (room < 0) {
        across = 0;
        reach = std::max(0, (free.width() - smallest.width()) / (columns - 1));
    } else if (rows > 1) {
        across = std::min(step, room / (columns * (rows - 1)));
    }
    const int columnWidth = (rows - 1) * across + reach;
    std::vector<QRect> places;
    places.reserve(sizes.size());
    for (int i = 0; i < count; ++i) {
        const int row = i % rows;
        const QPoint at =
            free.topLeft() + QPoint((i / rows) * columnWidth + row * across, row * step);
        places.emplace_back(at, FittedSize(sizes[i], smallest, free, at));
    }
    return places;
}

QRect CascadeStep(const AreaMeasures& measures, const QRect& free, int step, QSize size)
{
    const QSize smallest = Smallest(measures, free);
    const int titleBar = std::max(1, measures.titleBar);
    const int across = std::max(1, (free.width() - smallest.width()) / titleBar + 1);
    const int row = step % std::min(StepsPerColumn(measures, free), across);
    const QPoint at = free.topLeft() + QPoint(row * titleBar, row * titleBar);
    return QRect(at, FittedSize(size, smallest, free, at));
}

namespace {

// How many columns tiling count windows takes: as few as keep each window as high as the
// smallest. When the smallest size cannot hold them all, the rows and columns that keep the
// windows closest to the smallest size in both directions, no lower than a title bar.
int TileColumns(const AreaMeasures& measures, const QRect& free, int count)
{
    const QSize smallest = Smallest(measures, free).expandedTo(QSize(1, 1));
    const int columns = CeilDiv(count, std::max(1, free.height() / smallest.height()));
    if (free.width() / columns >= smallest.width())
        return columns;
    const int mostRows =
        std::max(1, std::min(count, free.height() / std::max(1, measures.minimized.height())));
    int best = 1;
    long bestFit = -1;
    for (int rows = 1; rows <= mostRows; ++rows) {
        const int across = CeilDiv(count, rows);
        // The smaller of the two proportions to the smallest size, in thousandths.
        const long fit = std::min(1000L * (free.width() / across) / smallest.width(),
                                  1000L * (free.height() / rows) / smallest.height());
        if (fit > bestFit) {
            bestFit = fit;
            best = across;
        }
    }
    return best;
}

} // namespace

std::vector<QRect> Tile(const AreaMeasures& measures, const QRect& free, int count)
{
    if (count <= 0)
        return {};
    const int columns = TileColumns(measures, free, count);
    std::vector<QRect> places;
    places.reserve(static_cast<std::size_t>(count));
    // The first columns take one window more when they do not share evenly; each column
    // shares free's height, and the last window and column take what division leaves.
    const int width = free.width() / columns;
    for (int column = 0; column < columns; ++column) {
        const int inColumn = count / columns + (column < count % columns ? 1 : 0);
        const int left = free.left() + column * width;
        const int right = column == columns - 1 ? free.right() + 1 : left + width;
        const int height = free.height() / inColumn;
        for (int row = 0; row < inColumn; ++row) {
            const int top = free.top() + row * height;
            const int bottom = row == inColumn - 1 ? free.bottom() + 1 : top + height;
            places.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
    }
    return places;
}

namespace {

// The span of x the window's left edge may take so that grab pixels of its caption lie inside
// the area; when the area is too narrow for that, the caption's start stays inside.
std::pair<int, int> ReachableLeft(const AreaMeasures& measures, int width)
{
    const int caption = std::max(0, width - measures.captionLeft - measures.captionRight);
    const int grab = std::min({measures.grab, caption, measures.area.width()});
    const int lowest = grab - measures.captionLeft - caption;
    const int highest = measures.area.width() - grab - measures.captionLeft;
    return {lowest, std::max(lowest, highest)};
}

int HighestTop(const AreaMeasures& measures)
{
    return std::max(0, measures.area.height() - measures.titleBar);
}

} // namespace

QPoint KeptInReach(const AreaMeasures& measures, const QRect& window)
{
    const auto [lowest, highest] = ReachableLeft(measures, window.width());
    return QPoint(std::clamp(window.x(), lowest, highest),
                  std::clamp(window.y(), 0, HighestTop(measures)));
}

QRect SizedInReach(const AreaMeasures& measures, const QRect& window, Qt::Edges edges)
{
    QRect kept = window;
    if (edges & Qt::TopEdge)
        kept.setTop(
            std::clamp(kept.top(), 0, std::max(0, std::min(HighestTop(measures), kept.bottom()))));
    if (edges & Qt::LeftEdge) {
        // The buttons stay at the right edge: the caption starts captionLeft from the left one.
        const int highest = measures.area.width() - measures.grab - measures.captionLeft;
        kept.setLeft(std::min(kept.left(), std::max(highest, 0)));
    }
    if (edges & Qt::RightEdge) {
        const int lowest = measures.grab + measures.captionRight;
        kept.setRight(std::max(kept.right(), lowest - 1));
    }
    return kept;
}

NewWindowStacking StackingOnOpening(bool takesKeyboard, bool anyActive)
{
    return takesKeyboard || !anyActive ? NewWindowStacking::Front : NewWindowStacking::BehindActive;
}
