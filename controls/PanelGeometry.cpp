// The collapsible panel's button geometry.
#include "controls/PanelGeometry.h"

#include <algorithm>

namespace {

// The pixels a line from `from` to `to` covers along its axis: every one from `from` on, up
// to but not including `to`, whichever way it runs.
struct Span {
    int first;
    int count;
};

Span LineSpan(int from, int to)
{
    if (to >= from)
        return {from, to - from};
    return {to + 1, from - to};
}

// A two-pixel pen centred on row (or column) at: the pixel before it and the pixel itself.
constexpr int kPenWidth = 2;

QRect HorizontalStroke(int y, int fromX, int toX)
{
    const Span span = LineSpan(fromX, toX);
    return {span.first, y - kPenWidth / 2, span.count, kPenWidth};
}

QRect VerticalStroke(int x, int fromY, int toY)
{
    const Span span = LineSpan(fromY, toY);
    return {x - kPenWidth / 2, span.first, kPenWidth, span.count};
}

} // namespace

PanelButtonGeometry PanelButton(int width, int titleHeight, int bevelWidth, bool open)
{
    const int w = width;
    const int a = titleHeight;
    const int bw = bevelWidth;
    const int half = a / 2;

    PanelButtonGeometry g;
    const int left = w - a + bw;
    const int top = bw;
    const int right = w - bw;
    const int bottom = a - bw;
    g.square = QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    g.horizontal = HorizontalStroke(bw + half, w - bw - a + 4, w - bw - 4);
    if (!open)
        g.vertical = VerticalStroke(w - bw - half, bw + 4, bw + a - 4);
    return g;
}

bool HitsPanelButton(int width, int titleHeight, int bevelWidth, int x, int y)
{
    const int w = width;
    const int a = titleHeight;
    const int bw = bevelWidth;
    return w - bw - a < x && x < w - bw && bw < y && y < bw + a;
}
