// Choosing the channels that a reconnection enters again.
#include "log/Reconnect.h"

#include "platform/Text.h"
#include "protocol/SentLines.h"

#include <QSet>

#include <algorithm>

namespace {

// A caption passes when something follows its "#", none of the barred bytes is in it and its JOIN
// line fits in kMaxLineBytes.
bool Joinable(QByteArrayView caption)
{
    static constexpr char kNotInName[] = {' ', ',', '\a', '\r', '\n', '\0'};
    // The size test comes first because front() needs a byte to read.
    return caption.size() > 1 && caption.front() == '#' &&
           std::none_of(std::begin(kNotInName), std::end(kNotInName),
                        [&](char c) { return caption.contains(c); }) &&
           JoinLine(caption.sliced(1)).size() <= kMaxLineBytes;
}

} // namespace

QList<QByteArray> ChannelsToEnterAgain(const QList<WindowAtEnd>& windows)
{
    QList<QByteArray> channels;
    QSet<QByteArray> folded;
    for (const WindowAtEnd& window : windows) {
        if (window.kind != WindowKind::Channel || !Joinable(window.caption))
            continue;
        const QByteArray name = window.caption.sliced(1);
        QByteArray key = name;
        // Only the key is folded. With #Linux ahead of #linux, the second is skipped and "Linux"
        // is kept.
        std::transform(key.begin(), key.end(), key.begin(), FoldedLetter);
        if (!folded.contains(key)) {
            folded.insert(key);
            channels.append(name);
        }
    }
    // Reversing comes last, so that the first spelling met is the most recent one.
    std::reverse(channels.begin(), channels.end());
    return channels;
}
