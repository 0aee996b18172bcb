// Flood benchmark: lines per second taken in and shown, memory per line, and the longest stall.
// Usage: flood [tls] [lines [seconds]]   With tls, the flood comes over an encrypted loopback
// connection. With seconds, the windows stay open that long after the flood, to be looked at.
// Without an argument it runs itself for 100000 and for 1000000 lines, then for 100000 over
// TLS, each in a fresh process so that the peak memory is that flood's own. Offscreen unless a
// platform is set.
#include "BenchClient.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>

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

// The flood's lines from line i on, about 64 KiB of them.
QByteArray NextBatch(int& i, int lines)
{
    QByteArray batch;
    batch.reserve(80 * 1024);
    while (i < lines && batch.size() < 64 * 1024)
        AppendFloodLine(batch, i++);
    return batch;
}

int RunFlood(Application& app, int lines, int holdSeconds, bool tls)
{
    TlsIdentity identity;
    if (tls && !(identity = TlsIdentity::Make()).IsValid()) {
        std::printf("no certificate: is openssl installed?\n");
        return 1;
    }
    TrafficServer server([lines, i = 0]() mutable { return NextBatch(i, lines); }, identity);
    BenchClient client(app, server);
    if (!client.Connected())
        return 1;
    Memo* memo = client.Status();
    Memo* channel = client.Channel();

    // The flood's last line as the status window shows it.
    QByteArray lastLine;
    AppendFloodLine(lastLine, lines - 1);
    const QString last = QString::fromLatin1(lastLine.chopped(2));
    auto shown = [&] {
        const qsizetype count = memo->LineCount();
        return count >= 2 && memo->LineText(count - 2) == last;
    };

    StallMeter stalls;
    const long rssBefore = StatusKiB("VmRSS:");
    server.Go();
    stalls.Start();
    RunUntil(app, shown);
    const auto ended = Clock::now();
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
    const double growth = (rssAfter - rssBefore) * 1024.0 / lines;
    std::printf("%d lines%s: %.0f lines/s (%.3f s), longest timer gap %lld ms\n", lines,
                tls ? " over TLS" : "", lines / seconds, seconds,
                static_cast<long long>(longestGap));
    std::printf("  memory: peak %.1f MiB, growth %.1f bytes/line for %.1f stored bytes/line "
                "(target <= %.1f)\n",
                peak / 1024.0, growth, double(stored) / lines, double(stored) / lines + 32);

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
    const bool tls = argc > 1 && std::string_view(argv[1]) == "tls";
    if (tls) {
        --argc;
        ++argv;
    }
    if (argc > 1)
        return RunFlood(app, std::atoi(argv[1]), argc > 2 ? std::atoi(argv[2]) : 0, tls);

    return RunInFreshProcesses({{"100000"}, {"1000000"}, {"tls", "100000"}}, 300000);
}
