// Flood benchmark: lines per second taken in and shown, memory, the longest stall, and how fast
// a view of the flood jumps to its top and to any place.
// Usage: flood [nolog] [tls] [talk] [lines [seconds]]   With nolog, the conversations are not
// logged on disk (they are by default, as in the client). With tls, the flood comes over an
// encrypted loopback connection. With talk, its lines are made up like a conversation (many nicks,
// varied words and lengths) rather than numbered copies of one line, which compress far less.
// With seconds, the windows stay open that long after the flood, to be looked at.
// Without an argument it runs itself for 100000 and for 1000000 lines, for 1000000 lines of talk,
// then for 100000 over TLS, each in a fresh process so that the peak memory is that flood's own.
// Offscreen unless a platform is set.
#include "BenchClient.h"
#include "Talk.h"
#include "platform/TextFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

using Clock = TrafficServer::Clock;

// Line i of the flood, about 80 bytes, from one of 10,000 senders.
void AppendFloodLine(QByteArray& out, int i)
{
    char number[16];
    auto put = [&](const char* text) { out.append(text); };
    auto putNumber = [&](int value) {
        out.append(number, std::to_chars(number, number + sizeof number, value).ptr - number);
    };
    put(":usuario");
    putNumber(i % 10000);
    put("!u@pc");
    putNumber(i % 97);
    put(" PRIVMSG #canal :linea numero ");
    putNumber(i);
    put(" del bombardeo de prueba\r\n");
}

// The flood's lines from line i on, about 64 KiB of them; talk when given.
QByteArray NextBatch(int& i, int lines, Talk* talk)
{
    QByteArray batch;
    batch.reserve(80 * 1024);
    while (i < lines && batch.size() < 64 * 1024) {
        if (talk)
            talk->AppendLine(batch);
        else
            AppendFloodLine(batch, i);
        ++i;
    }
    return batch;
}

// Milliseconds to show line of memo at the top and paint it, through the scroll bar when bar is
// set (as a drag of the thumb), else as Ctrl+Home does.
double JumpMs(Memo* memo, int barValue, bool bar)
{
    QElapsedTimer took;
    took.start();
    if (bar)
        memo->findChild<QScrollBar*>()->setValue(barValue);
    else
        memo->ScrollToLine(0);
    memo->repaint();
    return took.nsecsElapsed() / 1e6;
}

// Saves memo's conversation as its window does, and says how far the peak memory rose meanwhile
// above what the process held before: the peak is reset first (clear_refs).
void ReportSave(Memo* memo)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const long before = StatusKiB("VmRSS:");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("guardada.txt"));
    QElapsedTimer took;
    took.start();
    WriteFile(path, [memo](QIODevice& file) { return memo->Store().WriteTo(file); });
    const double ms = took.nsecsElapsed() / 1e6;
    const long peak = StatusKiB("VmHWM:");
    std::printf("  save of the status window: %.1f MiB in %.0f ms, peak memory rose %s%.1f MiB "
                "while saving (target < 10)\n",
                QFileInfo(path).size() / 1048576.0, ms, peakReset ? "" : "(peak not reset) ",
                (peak - before) / 1024.0);
}

// The slowest of the jumps to the top and to ten places of the thumb's range, each to a place
// not shown a moment before.
void ReportJumps(Memo* memo, const char* name)
{
    const double top = JumpMs(memo, 0, false);
    QScrollBar* bar = memo->findChild<QScrollBar*>();
    double slowest = 0;
    for (int k = 10; k >= 1; --k)
        slowest = std::max(slowest, JumpMs(memo, int(qint64(bar->maximum()) * k / 11), true));
    std::printf("  %s window: jump to the top painted in %.2f ms, to ten places of the thumb in "
                "%.2f ms at most (target <= 16)\n",
                name, top, slowest);
}

int RunFlood(Application& app, int lines, int holdSeconds, bool tls, bool talking, bool keepLogs)
{
    TlsIdentity identity;
    if (tls && !(identity = TlsIdentity::Make()).IsValid()) {
        std::printf("no certificate: is openssl installed?\n");
        return 1;
    }
    Talk talk;
    TrafficServer server(
        [lines, i = 0, made = talking ? &talk : nullptr]() mutable {
            return NextBatch(i, lines, made);
        },
        identity);
    BenchClient client(app, server, keepLogs);
    if (!client.Connected())
        return 1;
    Memo* memo = client.Status();
    Memo* channel = client.Channel();

    // The flood's last line has reached the channel window.
    auto shown = [&] { return channel->LineCount() >= lines; };

    StallMeter stalls;
    const long rssBefore = StatusKiB("VmRSS:");
    const double cpuBefore = ThreadCpuMs();
    server.Go();
    stalls.Start();
    RunUntil(app, shown);
    const auto ended = Clock::now();
    const double cpu = ThreadCpuMs() - cpuBefore;
    const qint64 longestGap = stalls.Stop();
    if (!shown()) {
        std::printf("%d lines: not all shown within the bound\n", lines);
        return 1;
    }

    const double seconds = std::chrono::duration<double>(ended - server.Started()).count();
    const long rssAfter = StatusKiB("VmRSS:");
    const long peak = StatusKiB("VmHWM:");
    // Stored: the raw traffic in the status window and the message lines in the channel's.
    const qsizetype stored = memo->Store().Size() + channel->Store().Size();
    const qsizetype held = memo->Store().HeldBytes() + channel->Store().HeldBytes();
    std::printf("%d lines%s%s: %.0f lines/s (%.3f s), longest timer gap %lld ms\n", lines,
                talking ? " of talk" : "", tls ? " over TLS" : "", lines / seconds, seconds,
                static_cast<long long>(longestGap));
    // The window thread's own work, whatever the server's thread and the log writer's do.
    std::printf("  client CPU: %.0f ms on the window thread (%.2f us/line)\n", cpu,
                cpu * 1000.0 / lines);
    std::printf("  memory: peak %.1f MiB, %.1f MiB once the flood is over (%.1f MiB before it); "
                "growth %.1f bytes/line\n",
                peak / 1024.0, rssAfter / 1024.0, rssBefore / 1024.0,
                (rssAfter - rssBefore) * 1024.0 / lines);
    std::printf("  text: %.1f MiB stored (%.1f bytes/line), %.1f MiB held (%.1f bytes/line)\n",
                stored / 1048576.0, double(stored) / lines, held / 1048576.0, double(held) / lines);
    ReportJumps(memo, "status");
    ReportJumps(channel, "channel");
    ReportSave(memo);

    // The index against a plain split of the text at CR LF, lone CR and lone LF.
    const QByteArray text = memo->Text();
    qsizetype line = 0;
    qsizetype shownFlood = 0;
    bool indexRight = true;
    for (qsizetype start = 0, at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n')
            continue;
        const QByteArray bytes = text.sliced(start, at - start);
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
        indexRight =
            indexRight && line < memo->LineCount() && memo->Store().LineBytes(line) == bytes;
        shownFlood += bytes.endsWith(" del bombardeo de prueba");
        ++line;
    }
    indexRight = indexRight && line == memo->LineCount();
    Hold(app, holdSeconds);
    std::printf("  index: %lld lines (%lld ending a flood line), %s\n",
                static_cast<long long>(memo->LineCount()), static_cast<long long>(shownFlood),
                indexRight ? "each line as a plain split of the text gives it" : "WRONG");
    const bool delivered = channel->LineCount() == lines;
    std::printf("  channel window: %lld message lines%s\n",
                static_cast<long long>(channel->LineCount()), delivered ? "" : ", WRONG");
    return indexRight && delivered ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    auto option = [&](std::string_view name) {
        const bool given = argc > 1 && std::string_view(argv[1]) == name;
        if (given) {
            --argc;
            ++argv;
        }
        return given;
    };
    const bool keepLogs = !option("nolog");
    const bool tls = option("tls");
    const bool talking = option("talk");
    if (argc > 1)
        return RunFlood(app, std::atoi(argv[1]), argc > 2 ? std::atoi(argv[2]) : 0, tls, talking,
                        keepLogs);

    return RunInFreshProcesses({{"100000"}, {"1000000"}, {"talk", "1000000"}, {"tls", "100000"}},
                               300000);
}
