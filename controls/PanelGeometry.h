// Where the collapsible panel's button square and its minus/plus strokes lie, and which
// presses hit the button: pure arithmetic on the panel's size and properties.
#pragma once

#include <QRect>

struct PanelButtonGeometry {
    QRect square;     // the filled button square; empty when the title height leaves no room
    QRect horizontal; // the stroke of the minus, drawn in both states
    QRect vertical;   // the stroke that makes the plus; empty while the panel is open
};

// The button of a panel width pixels wide, with a title bar titleHeight high and bevels
// bevelWidth wide. Strokes are two pixels thick and leave out their end point, as a line
// drawn from one point to another does.
PanelButtonGeometry PanelButton(int width, int titleHeight, int bevelWidth, bool open);

// True when a press at (x, y) toggles the panel: strictly inside the button's hit rectangle.
bool HitsPanelButton(int width, int titleHeight, int bevelWidth, int x, int y);
