// Which kind of window a conversation window may be used as.
#include "protocol/ClientWindows.h"

bool IsStatusWindow(const ChatWindow* window)
{
    // Every walk asks this of every window: the length decides for almost every caption.
    static constexpr QByteArrayView status("#Status");
    if (!window || window->Kind() == WindowKind::Channel)
        return false;
    const QByteArray& caption = window->Caption();
    return caption.size() == status.size() && QByteArrayView(caption) == status;
}

bool IsChannelWindow(const ChatWindow* window)
{
    return window && window->Kind() == WindowKind::Channel;
}

bool IsPrivateWindow(const ChatWindow* window)
{
    return window && window->Kind() != WindowKind::Channel && !IsStatusWindow(window);
}

bool IsCaptioned(const ChatWindow* window, const QByteArray& caption, bool channel)
{
    return window && !window->Closing() &&
           (channel ? IsChannelWindow(window) : IsPrivateWindow(window)) &&
           window->Caption() == caption;
}

ChatWindow* ClientWindows::FirstCaptioned(const QByteArray& caption, bool channel)
{
    ChatWindow* first = nullptr;
    Walk(*this, [&](ChatWindow* window) {
        if (IsCaptioned(window, caption, channel))
            first = window;
        return first != nullptr;
    });
    return first;
}
