// Long-line benchmark: megabytes without a line end, and lines of 64 KiB without a blank, fed
// through a real loopback connection into the client; prints MB/s, peak memory and the longest
// stall of a 10 ms timer.
// Usage: longline [unbroken|long-lines [seconds]]   With seconds, the windows stay open that
// long afterwards, to be looked at. Without an argument it runs both cases, each in a fresh
// process so that the peak memory is that case's own. Offscreen unless a platform is set.
#include "BenchClient.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

using Clock = TrafficServer::Clock;

constexpr qsizetype kUnbrokenBytes = 10 * 1024 * 1024;
constexpr qsizetype kLongLineBytes = 64 * 1024;
constexpr int kLongLines = 256;
const QByteArray kLongLinePrefix = ":ana!a@pc PRIVMSG #canal :";

// Letters without a blank, as many as asked for.
QByteArray Letters(qsizetype count, int shift)
{
    QByteArray letters(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        letters[i] = char('a' + (i + shift) % 26);
    return letters;
}

// What the server sends: 10 MiB without CR or LF, or 256 messages of 64 KiB (CR LF included)
// whose text has no blank.
QByteArray Traffic(bool unbroken)
{
    if (unbroken)
        return Letters(kUnbrokenBytes, 0);
    QByteArray traffic;
    for (int i = 0; i < kLongLines; ++i)
        traffic +=
            kLongLinePrefix + Letters(kLongLineBytes - kLongLinePrefix.size() - 2, i) + "\r\n";
    return traffic;
}

// The bytes of a conversation's lines from line first on, without their line ends.
qsizetype LineBytesFrom(const Memo* memo, qsizetype first)
{
    qsizetype bytes = 0;
    for (qsizetype line = first; line < memo->LineCount(); ++line)
        bytes += memo->Store().LineSize(line);
    return bytes;
}

int Run(Application& app, bool unbroken, int holdSeconds)
{
    const QByteArray traffic = Traffic(unbroken);
    // Written in reads of at most 64 KiB, as the client takes them.
    TrafficServer server([traffic, sent = qsizetype(0)]() mutable {
        const QByteArray batch = traffic.mid(sent, 64 * 1024);
        sent += batch.size();
        return batch;
    });
    BenchClient client(app, server);
    if (!client.Connected())
        return 1;
    Memo* status = client.Status();
    Memo* channel = client.Channel();

    // The status window shows every byte received (cut into lines at its line ends); the
    // channel window every message.
    QByteArray sent = traffic;
    sent.replace('\r', "").replace('\n', "");
    const qsizetype firstLine = status->LineCount();
    auto arrived = [&] {
        return LineBytesFrom(status, firstLine) >= sent.size() &&
               (unbroken || channel->LineCount() == kLongLines);
    };

    StallMeter stalls;
    const std::clock_t cpuBefore = std::clock();
    server.Go();
    stalls.Start();
    RunUntil(app, arrived);
    const auto ended = Clock::now();
    const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    const qint64 longestGap = stalls.Stop();
    const char* name = unbroken ? "10 MiB without a line end" : "256 lines of 64 KiB, no blank";
    if (!arrived()) {
        std::printf("%s: not all shown within the bound\n", name);
        return 1;
    }

    const double seconds = std::chrono::duration<double>(ended - server.Started()).count();
    // The processor time counts the server's thread too; on a shared machine it says more
    // than the clock.
    std::printf("%s: %.1f MB/s (%.3f s, %.3f s of processor), longest timer gap %lld ms%s\n", name,
                traffic.size() / seconds / 1e6, seconds, cpuSeconds,
                static_cast<long long>(longestGap), longestGap > 50 ? " (over 50 ms)" : "");
    std::printf("  memory: peak %.1f MiB; status window %lld lines, %.1f MiB stored\n",
                StatusKiB("VmHWM:") / 1024.0, static_cast<long long>(status->LineCount()),
                status->Store().Size() / 1048576.0);
    // Every received byte kept, in order: the status window's lines since the start are the
    // traffic cut at its line ends.
    QByteArray received;
    for (qsizetype line = firstLine; line < status->LineCount(); ++line)
        received += status->Store().LineBytes(line);
    const bool exact = received == sent;
    std::printf("  status window: %s\n", exact ? "every received byte kept, in order" : "WRONG");
    Hold(app, holdSeconds);
    return exact ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (argc > 1)
        return Run(app, QByteArray(argv[1]) == "unbroken", argc > 2 ? std::atoi(argv[2]) : 0);

    return RunEachInFreshProcess({"unbroken", "long-lines"}, 300000);
}
