// Cutting received text into lines.
#include "protocol/LineCutter.h"

#include <cstring>
#include <utility>

namespace {

// Where the first CR LF at or after from stands in text, or -1: memchr finds each CR.
qsizetype FindCrLf(const QByteArray& text, qsizetype from)
{
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    for (const char* at = begin + from; at < end;) {
        const auto* cr = static_cast<const char*>(std::memchr(at, '\r', end - at));
        if (!cr || cr + 1 == end)
            return -1;
        if (cr[1] == '\n')
            return cr - begin;
        at = cr + 1;
    }
    return -1;
}

} // namespace

QList<QByteArray> LineCutter::Feed(const QByteArray& chunk)
{
    const QByteArray text = pending_.isEmpty() ? chunk : pending_ + chunk;
    pending_.clear();

    QList<QByteArray> lines;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    // Where the next CR LF stands; looked up again only once the cutting has passed it.
    qsizetype crlf = FindCrLf(text, pos);
    while (pos < size) {
        if (crlf >= 0 && crlf < pos)
            crlf = FindCrLf(text, pos);
        qsizetype end;
        qsizetype sepLength;
        if (crlf >= 0) {
            end = crlf;
            sepLength = 2;
        } else {
            end = text.indexOf('\r', pos);
            sepLength = 1;
            if (end < 0 || end == size - 1)
                break;
        }
        if (dropped_ > 0) {
            // The line whose start was dropped ends here.
            tooLong_.append(dropped_ + end - pos);
            dropped_ = 0;
        }
        lines.append(text.sliced(pos, end - pos));
        pos = end + sepLength;
    }
    if (size - pos <= kMaxPending)
        pending_ = text.sliced(pos);
    else
        dropped_ += size - pos;
    return lines;
}

QList<qsizetype> LineCutter::TakeTooLong()
{
    return std::exchange(tooLong_, {});
}

void LineCutter::Reset()
{
    pending_.clear();
    dropped_ = 0;
    tooLong_.clear();
}
