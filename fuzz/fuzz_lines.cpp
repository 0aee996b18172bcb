// libFuzzer target: received bytes, cut into chunks, through the line cutter and every line test.
#include "platform/Text.h"
#include "protocol/LineCutter.h"
#include "protocol/LineTests.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Every CR is followed by LF: such a stream must be cut the same however it is split.
bool OnlyCrLf(const QByteArray& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
    return true;
}

void Handle(const QByteArray& received)
{
    // No line keeps a CR LF: each line ends at the first one.
    Check(!received.contains("\r\n"));

    const QByteArrayView line = WithoutLeadingColon(received);
    Check(line.size() >= received.size() - 1);

    const ReactionSet found = TestLine(line);
    int last = -1;
    found.ForEach([&](Reaction r) {
        Check(static_cast<int>(r) > last);
        last = static_cast<int>(r);
    });
    if (found.Has(Reaction::TratarPing)) {
        const QByteArray token = PingToken(line);
        Check(token.size() < line.size());
    }

    const QByteArray trimmed = Trim(line);
    Check(trimmed.isEmpty() || (static_cast<unsigned char>(trimmed.front()) > 32 &&
                                static_cast<unsigned char>(trimmed.back()) > 32));

    const QString shown = DecodeForDisplay(line);
    Check(shown.size() <= line.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose where the rest is split into three chunks.
    const QByteArray text(reinterpret_cast<const char*>(data + 2),
                          static_cast<qsizetype>(size - 2));
    qsizetype a = data[0] % (text.size() + 1);
    qsizetype b = data[1] % (text.size() + 1);
    if (a > b)
        std::swap(a, b);

    LineCutter cutter;
    QList<QByteArray> lines = cutter.Feed(text.first(a));
    lines += cutter.Feed(text.sliced(a, b - a));
    lines += cutter.Feed(text.sliced(b));
    for (const QByteArray& line : lines)
        Handle(line);

    if (text.size() <= LineCutter::kMaxPending && OnlyCrLf(text)) {
        LineCutter whole;
        Check(whole.Feed(text) == lines);
    }
    return 0;
}
