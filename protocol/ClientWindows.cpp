// Which kind of window a conversation window may be used as.
#include "protocol/ClientWindows.h"

bool IsStatusWindow(const ChatWindow* window)
{
    return window && window->Kind() != WindowKind::Channel && window->Caption() == "#Status";
}

bool IsChannelWindow(const ChatWindow* window)
{
    return window && window->Kind() == WindowKind::Channel;
}

bool IsPrivateWindow(const ChatWindow* window)
{
    return window && window->Kind() != WindowKind::Channel && !IsStatusWindow(window);
}
