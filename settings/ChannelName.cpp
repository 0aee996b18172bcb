// The channel chooser's reading of a typed name.
#include "settings/ChannelName.h"

#include "platform/Text.h"

QByteArray ChannelName(QByteArrayView typed)
{
    const QByteArrayView name = TrimmedView(typed);
    return WithoutBreaksOrNul(name.startsWith('#') ? name.sliced(1) : name);
}
