// What a channel name typed or picked in the channel chooser stands for.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A typed name as a channel: trimmed of blanks and control characters, less one leading "#",
// and less any CR, LF or NUL inside it, which the JOIN line cannot carry.
QByteArray ChannelName(QByteArrayView typed);
