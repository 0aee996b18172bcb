// libFuzzer target: what the client sends for typed text, as a message or as a command, from any
// nick, user and target, checked line by line and through the outgoing queue on a clock that the
// input moves.
#include "NoCoverage.h"

#include "platform/Bytes.h"
#include "platform/Text.h"
#include "protocol/SendQueue.h"
#include "protocol/SentLines.h"
#include "protocol/UserInput.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>


namespace {

// The input's header, byte by byte: 0 the nick's length, 1 the user name's (0: not known), 2 the
// target's, 3 whether the text is sent as commands (odd) or as messages, 4-7 the clock's steps.
// The nick, the user name and the target follow, then the typed text.
constexpr size_t kHeader = 8;
// Lengths servers give at most: a nick of 64 bytes (some allow more than 30), a user name of
// 32, a channel of 200; with them a prefix always leaves room in a relayed line.
constexpr unsigned kMaxNick = 64;
constexpr unsigned kMaxUser = 32;
constexpr unsigned kMaxTarget = 200;

NO_COVERAGE void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

NO_COVERAGE bool IsUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(bytes);
    return !decoder.hasError();
}

NO_COVERAGE bool HoldsBreakOrNul(QByteArrayView bytes)
{
    return bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\0');
}

// A whole line: one CR LF, at its end, and nothing else of CR, LF or NUL.
NO_COVERAGE void CheckWholeLine(const QByteArray& line)
{
    Check(line.endsWith("\r\n"), "a line ends in CR LF");
    Check(!HoldsBreakOrNul(QByteArrayView(line).chopped(2)), "no CR, LF or NUL inside a line");
    Check(line.size() <= kMaxLineBytes, "a line fits 512 bytes");
}

// The message lines for one typed line, checked against what the server relays.
NO_COVERAGE QList<QByteArray> MessageLines(const QByteArray& text, const Sender& sender,
                                           const QByteArray& target)
{
    const QList<QByteArray> pieces = MessagePieces(target, text, sender);
    Check(pieces.join() == text, "the pieces give the text");
    const bool utf8 = IsUtf8(text);
    const QByteArray prefix =
        ":" + WithoutBreaksOrNul(sender.nick) + "!~" +
        (sender.user.isEmpty() ? QByteArray(kMaxUserBytes, 'u') : WithoutBreaksOrNul(sender.user)) +
        "@" + QByteArray(kMaxHostBytes, 'h') + " ";
    QList<QByteArray> lines;
    for (const QByteArray& piece : pieces) {
        Check(!piece.isEmpty() || text.isEmpty(), "no empty piece");
        if (utf8) {
            Check(IsUtf8(piece), "a piece of UTF-8 text is UTF-8");
            Check(piece.isEmpty() || !IsUtf8Continuation(piece[0]),
                  "no piece starts inside a character");
        }
        const QByteArray line = PrivmsgLine(target, piece);
        CheckWholeLine(line);
        Check(line == "PRIVMSG " + WithoutBreaksOrNul(target) + " :" + piece + "\r\n",
              "a message line holds its target and piece");
        Check(prefix.size() + line.size() <= kMaxLineBytes, "the relayed line fits 512 bytes");
        lines.append(line);
    }
    return lines;
}

// A command's line, when one line holds it.
NO_COVERAGE QList<QByteArray> CommandLines(const QByteArray& text)
{
    const std::optional<QByteArray> line = RawLine(text);
    Check(line.has_value() == (text.size() + 2 <= kMaxLineBytes), "a command fits or is refused");
    if (!line)
        return {};
    CheckWholeLine(*line);
    Check(*line == text + "\r\n", "a command goes as typed");
    return {*line};
}

// The lines go through the queue as the client's timer takes them: every line comes out once,
// in order, and a line that NextIn says is due is there to take.
NO_COVERAGE void CheckQueue(const QList<QByteArray>& lines, QByteArrayView steps)
{
    SendQueue queue;
    QList<QByteArray> taken;
    qint64 now = 1000000;
    auto takeDue = [&] {
        // A line leaves the queue once written, as the client's sender takes it.
        while (queue.Due(now))
            taken.append(queue.Written(now).line);
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        queue.Add({lines[i]}, Urgency::Paced);
        takeDue();
        now += static_cast<unsigned char>(steps[i % steps.size()]) * 40;
    }
    for (qsizetype turns = 0; taken.size() < lines.size(); ++turns) {
        Check(turns <= lines.size(), "each turn of the timer sends a line");
        const std::optional<qint64> next = queue.NextIn(now);
        Check(next.has_value() && *next >= 0, "a waiting line has a time to go");
        now += *next;
        const qsizetype before = taken.size();
        takeDue();
        Check(taken.size() > before, "a line is due when NextIn says so");
    }
    Check(!queue.NextIn(now) && queue.Waiting() == 0, "nothing waits once all went");
    Check(taken == lines, "every line goes once, in order");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype at = kHeader;
    auto take = [&](unsigned length) {
        const QByteArrayView taken = input.sliced(at).first(std::min<qsizetype>(length, size - at));
        at += taken.size();
        return taken.toByteArray();
    };
    const QByteArray nick = take(data[0] % (kMaxNick + 1));
    const QByteArray user = take(data[1] % (kMaxUser + 1));
    const QByteArray target = take(data[2] % (kMaxTarget + 1));
    const bool commands = data[3] % 2 == 1;
    const QByteArrayView steps = input.sliced(4, 4);
    const QByteArray typed = input.sliced(at).toByteArray();

    QList<QByteArray> lines;
    for (const QByteArray& text : TypedLines(typed)) {
        Check(!HoldsBreakOrNul(text), "a typed line holds no CR, LF or NUL");
        lines += commands ? CommandLines(text) : MessageLines(text, {nick, user}, target);
    }
    CheckQueue(lines, steps);
    return 0;
}
