// Which kind of window a conversation window may be used as.
#include "protocol/ClientWindows.h"

#include "platform/Text.h"

// Compared byte for byte, letter case included: a window captioned "#status" is not the status
// window.
const QByteArray kStatusCaption = QByteArrayLiteral("#Status");

bool IsStatusWindow(const ChatWindow* window)
{
    // The kind only rules channel windows out. A window of kind Private captioned "#Status" counts
    // as the status window, and one of kind Status with another caption does not.
    return window && window->Kind() != WindowKind::Channel && window->Caption() == kStatusCaption;
}

bool IsChannelWindow(const ChatWindow* window)
{
    return window && window->Kind() == WindowKind::Channel;
}

bool IsPrivateWindow(const ChatWindow* window)
{
    // Whatever is neither a channel nor the status window, so a window that is not null passes
    // exactly one of the three tests.
    return window && window->Kind() != WindowKind::Channel && !IsStatusWindow(window);
}

bool IsCaptioned(const ChatWindow* window, const QByteArray& caption, bool channel)
{
    return window && !window->Closing() &&
           (channel ? IsChannelWindow(window) : IsPrivateWindow(window)) &&
           window->Caption() == caption;
}

bool IsWindowOfChannel(const ChatWindow* window, QByteArrayView caption)
{
    return IsChannelWindow(window) && !window->Closing() &&
           EqualIgnoringCase(window->Caption(), caption);
}

CaptionedWindows ClientWindows::Captioned(const QByteArray& caption)
{
    CaptionedWindows found;
    Walk(
        *this,
        [&](ChatWindow* window) {
            if (window->Caption() == caption)
                found.push_back(window);
            // Never stops the walk, so that every match is collected.
            return false;
        },
        Visit::EvenClosing);
    return found;
}

ChatWindow* ClientWindows::FirstCaptioned(const QByteArray& caption, bool channel)
{
    // Captioned may hold closing windows and both kinds; IsCaptioned sorts them out here.
    for (ChatWindow* window : Captioned(caption))
        if (IsCaptioned(window, caption, channel))
            return window;
    return nullptr;
}
