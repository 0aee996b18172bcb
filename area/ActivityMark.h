// The mark of a window that received something since it was last the active one.
#pragma once

#include <QString>

enum class ActivityMark {
    None,     // nothing new, or the window is the active one
    NewLines, // lines arrived
    ForUser,  // among them a private message or a line naming the user
};

// The mark after a line arrives in a window that has mark now: none while the window is the
// active one, else the stronger of now and the line's own.
ActivityMark MarkAfterLine(ActivityMark now, bool active, bool forUser);

// What a screen reader hears of the mark: the window's accessible description.
QString MarkDescription(ActivityMark mark);
