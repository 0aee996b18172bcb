// Where the parts of a framed window's title bar lie, as the style lays them out.
#pragma once

#include "area/WindowArea.h"

#include <QStyleOptionTitleBar>

// One of the title bar's parts, in the window's coordinates.
inline QRect TitleBarPartRect(SubWindow* window, QStyle::SubControl part)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = window->windowFlags();
    option.titleBarState = window->windowState();
    option.rect = QRect(0, 0, window->width(),
                        window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window));
    return window->style()->subControlRect(QStyle::CC_TitleBar, &option, part, window);
}

// The middle of one of the title bar's parts.
inline QPoint TitleBarPart(SubWindow* window, QStyle::SubControl part)
{
    return TitleBarPartRect(window, part).center();
}
