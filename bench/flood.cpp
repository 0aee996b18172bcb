// Flood benchmark: lines per second taken in and shown, memory per line, and the longest stall.
// Usage: flood [lines [seconds]]   With seconds, the windows stay open that long after the
// flood, to be looked at. Without an argument it runs itself for 100000 and for 1000000 lines,
// each in a fresh process so that the peak memory is that flood's own. Offscreen unless a
// platform is set.
#include "BenchSupport.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"
#include "windows/Unit4.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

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

// A loopback IRC server on its own thread: once told to go, it writes the flood as fast as
// the socket takes it, then keeps the connection open until told to finish.
class FloodServer {
public:
    explicit FloodServer(int lines) : lines_(lines)
    {
        listener_ = ListenOnLoopback(port_);
        thread_ = std::thread([this] { Run(); });
    }
    ~FloodServer()
    {
        finish_ = true;
        thread_.join();
        close(listener_);
    }

    int Port() const { return port_; }
    bool Accepted() const { return accepted_; }
    void Go() { go_ = true; }
    Clock::time_point Started() const { return started_; }

private:
    void Run()
    {
        const int peer = accept(listener_, nullptr, nullptr);
        accepted_ = true;
        // Bounded waits: a minute to be told to go, three minutes to be told to finish.
        for (int i = 0; i < 6000 && !go_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        started_ = Clock::now();
        QByteArray batch;
        batch.reserve(80 * 1024);
        for (int i = 0; i < lines_; ++i) {
            AppendFloodLine(batch, i);
            if (batch.size() >= 64 * 1024 || i == lines_ - 1) {
                for (qsizetype sent = 0; sent < batch.size();) {
                    const ssize_t n = write(peer, batch.constData() + sent, batch.size() - sent);
                    if (n <= 0)
                        break;
                    sent += n;
                }
                batch.clear();
            }
        }
        for (int i = 0; i < 18000 && !finish_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        close(peer);
    }

    int lines_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> accepted_{false};
    std::atomic<bool> go_{false};
    std::atomic<bool> finish_{false};
    std::atomic<Clock::time_point> started_{};
};

int RunFlood(Application& app, int lines, int holdSeconds)
{
    FloodServer server(lines);
    // Settings files in place, so that no failure box waits for an answer at start-up.
    QTemporaryDir dir;
    if (!WriteSettingsFiles(dir.path(), server.Port(), "pepe"))
        return 1;
    Forms forms(dir.path());
    forms.Form1.resize(1024, 700);
    forms.Form1.show();
    forms.Form1.Conectar1->trigger();
    QElapsedTimer wait;
    wait.start();
    while (!server.Accepted() && wait.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 10);
    if (!server.Accepted() || forms.Form1.MDIChildCount() == 0)
        return 1;
    auto* status = static_cast<TForm4*>(forms.Form1.MDIChildren(0));
    Memo* memo = status->Memo1;
    // The channel's window is open, as after joining: every line lands there as well.
    auto* channel = new TForm2(forms.Form1);
    channel->SetCaption("#canal");
    forms.Form1.BringToFront(channel);
    app.processEvents();

    // The flood's last line as the status window shows it.
    QByteArray lastLine;
    AppendFloodLine(lastLine, lines - 1);
    const QString last = QString::fromLatin1(lastLine.chopped(2));
    auto shown = [&] {
        const qsizetype count = memo->LineCount();
        return count >= 2 && memo->LineText(count - 2) == last;
    };

    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &tick,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });

    const long rssBefore = StatusKiB("VmRSS:");
    server.Go();
    sinceTick.start();
    tick.start();
    QElapsedTimer bound;
    bound.start();
    while (!shown() && bound.elapsed() < 120000)
        app.processEvents(QEventLoop::AllEvents, 5);
    // Let the view paint what arrived last.
    app.processEvents();
    app.processEvents();
    const auto ended = Clock::now();
    longestGap = std::max(longestGap, sinceTick.elapsed());
    tick.stop();
    if (!shown()) {
        std::printf("%d lines: not all shown within the bound\n", lines);
        return 1;
    }

    const double seconds = std::chrono::duration<double>(ended - server.Started()).count();
    const long rssAfter = StatusKiB("VmRSS:");
    const long peak = StatusKiB("VmHWM:");
    // Stored: the raw traffic in the status window and the message lines in the channel's.
    const qsizetype stored = memo->Store().Size() + channel->Memo1->Store().Size();
    const double growth = (rssAfter - rssBefore) * 1024.0 / lines;
    std::printf("%d lines: %.0f lines/s (%.3f s), longest timer gap %lld ms\n", lines,
                lines / seconds, seconds, static_cast<long long>(longestGap));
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
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < holdSeconds * 1000)
        app.processEvents(QEventLoop::AllEvents, 50);
    std::printf("  index: %lld lines (%lld ending a flood line), %s\n",
                static_cast<long long>(memo->LineCount()), static_cast<long long>(shownFlood),
                indexRight ? "each line as a plain split of the text gives it" : "WRONG");
    const bool delivered = channel->Memo1->LineCount() == lines;
    std::printf("  channel window: %lld message lines%s\n",
                static_cast<long long>(channel->Memo1->LineCount()), delivered ? "" : ", WRONG");
    return indexRight && delivered ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (argc > 1)
        return RunFlood(app, std::atoi(argv[1]), argc > 2 ? std::atoi(argv[2]) : 0);

    return RunEachInFreshProcess({"100000", "1000000"}, 300000);
}
