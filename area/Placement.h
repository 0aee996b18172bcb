// Where the framed windows of the area go: cascading, tiling, a new window, the minimized
// windows' places, and keeping a moved or sized window within reach. Pure arithmetic on
// rectangles, in the area's coordinates.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

struct AreaMeasures {
    QSize area;
    // A title bar's height: the cascade's step.
    int titleBar = 20;
    // Where a title bar's caption lies: after the system menu's icon at the left, before the
    // buttons at the right.
    int captionLeft = 0;
    int captionRight = 0;
    // The width of caption that stays in reach, to grab the window by.
    int grab = 40;
    // The smallest a placed window is made: a title bar and a few rows.
    QSize smallest{120, 80};
    // A minimized window: its title bar, at the width it is given when there is room.
    QSize minimized{160, 24};
};

// The place of minimized window number slot along the bottom, left to right and then upwards,
// while the first used places are taken; when the rows would not fit, the places are made
// narrower so that every one stays inside the area.
QRect MinimizedSlot(const AreaMeasures& measures, int slot, int used);
// The part of the area above the rows that the first used minimized places take; never lower
// than the smallest window.
QRect AboveMinimized(const AreaMeasures& measures, int used);

// The cascade in free: sizes are the windows' own, the least recently activated first. Each is
// a title bar lower and to the right of the one before and made small enough to lie inside
// free. When free's height cannot hold another step a new column starts to the right, far
// enough that the windows of the column before keep caption to grab. The steps to the right
// get shorter where free's width cannot hold them, in one column as in many; when the columns
// that fit cannot hold every window the windows get lower, down to a title bar, and when even
// that is not enough the last column's windows get narrower.
std::vector<QRect> Cascade(const AreaMeasures& measures, const QRect& free,
                           const std::vector<QSize>& sizes);
// A new window: its size where that fits, at cascade step number step in one column that
// starts again at the top when full.
QRect CascadeStep(const AreaMeasures& measures, const QRect& free, int step, QSize size);
// Where a window that opens goes in the area's stacking and activation order.
enum class NewWindowStacking {
    Front,        // in front, the active window
    BehindActive, // just behind the active window, which stays in front and keeps the keyboard
};
// A window that opens taking the keyboard goes in front. One that opens without it (a message
// arriving while the user types in another window) goes just behind the active window, so that
// it covers nothing the user works in, and comes next in Ctrl+Tab's turn; with no active window
// to stay in front, it goes in front.
NewWindowStacking StackingOnOpening(bool takesKeyboard, bool anyActive);

// Tiling count windows in free: one above another, as wide as free, in columns as well when
// a window would be lower than the smallest; no two overlap. Too many for the smallest size,
// they are made smaller alike in width and height, never lower than a title bar.
std::vector<QRect> Tile(const AreaMeasures& measures, const QRect& free, int count);

// Where a window moved to window goes instead: its title bar below the area's top and above
// its bottom, and grab pixels of its caption inside the area, left and right.
QPoint KeptInReach(const AreaMeasures& measures, const QRect& window);
// A window being sized by the edges given: the same reach, by stopping the edges that move.
QRect SizedInReach(const AreaMeasures& measures, const QRect& window, Qt::Edges edges);
