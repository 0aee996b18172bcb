// Hostile traffic benchmark: shapes a stranger can send, through a loopback connection into the
// real client with its windows shown, timed to the answer of a PING sent after them.
// Usage: hostile [case [seconds [senders]]]   case is senders, unbroken, long-lines, ordinary-2
// or ordinary-50; with seconds, the windows stay open that long afterwards, to be looked at;
// senders counts the distinct nicks of the senders case (10000 by default).
// Without an argument it runs every case, each in a fresh process so that the peak memory is
// that case's own. Offscreen unless a platform is set.
#include "BenchSupport.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"
#include "windows/Unit4.h"

#include <QElapsedTimer>
#include "area/WindowArea.h"
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray kPing = "PING :hostil\r\n";
const QByteArray kPong = "PONG hostil\r\n";

// Writes its text as fast as the client takes it once told to go, then reads what the client
// sends until the PONG comes back. Every wait is bounded.
class HostileServer {
public:
    explicit HostileServer(QByteArray text)
        : text_(std::move(text)), listener_(ListenOnLoopback(port_)), thread_([this] { Run(); })
    {
    }
    ~HostileServer()
    {
        finish_ = true;
        thread_.join();
        close(listener_);
    }

    int Port() const { return port_; }
    bool Accepted() const { return accepted_; }
    bool Answered() const { return answered_; }
    void Go() { go_ = true; }
    // From the first byte written to the PONG read.
    double Seconds() const
    {
        return std::chrono::duration<double>(answeredAt_.load() - started_.load()).count();
    }

private:
    void Run()
    {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 5000) <= 0)
            return;
        const int peer = accept(listener_, nullptr, nullptr);
        accepted_ = true;
        for (int i = 0; i < 6000 && !go_ && !finish_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        started_ = Clock::now();
        for (qsizetype sent = 0; sent < text_.size() && !finish_;) {
            const ssize_t n = write(peer, text_.constData() + sent, text_.size() - sent);
            if (n <= 0)
                break;
            sent += n;
        }
        QByteArray received;
        const auto giveUp = Clock::now() + std::chrono::minutes(3);
        while (!finish_ && Clock::now() < giveUp) {
            pollfd readable{peer, POLLIN, 0};
            if (poll(&readable, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(peer, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, n);
            if (!answered_ && received.contains(kPong)) {
                answeredAt_ = Clock::now();
                answered_ = true;
            }
        }
        close(peer);
    }

    QByteArray text_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> accepted_{false};
    std::atomic<bool> go_{false};
    std::atomic<bool> answered_{false};
    std::atomic<bool> finish_{false};
    std::atomic<Clock::time_point> started_{};
    std::atomic<Clock::time_point> answeredAt_{};
    // Last, so that it starts once everything it uses is made.
    std::thread thread_;
};

// How many distinct nicks the senders case sends from.
int senders = 10000;
constexpr int kOrdinaryLines = 1000000;
// The senders case reports the processor time of each such step of newly opened windows.
constexpr int kWindowStep = 500;

double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

QByteArray Senders()
{
    QByteArray text;
    for (int i = 0; i < senders; ++i)
        text += ":extra" + QByteArray::number(i) + "!spam@pc" + QByteArray::number(i % 97) +
                " PRIVMSG pepe :oferta numero " + QByteArray::number(i) + "\r\n";
    return text;
}

QByteArray Ordinary()
{
    QByteArray text;
    text.reserve(kOrdinaryLines * 82LL);
    for (int i = 0; i < kOrdinaryLines; ++i)
        text += ":usuario" + QByteArray::number(i % 10000) + "!u@pc" + QByteArray::number(i % 97) +
                " PRIVMSG #canal :linea numero " + QByteArray::number(i) +
                " del bombardeo de prueba\r\n";
    return text;
}

// What a case sends, how much of it counts, and how to tell that the client took it all.
struct Case {
    QByteArray text;
    qsizetype units = 0;
    const char* unit = "";
    int windows = 1; // conversation windows open before the traffic, the status window included
};

Case MakeCase(const QByteArray& name)
{
    if (name == "senders")
        return {Senders(), senders, "lines"};
    if (name == "unbroken")
        return {QByteArray(10 * 1000 * 1000, 'x') + "\r\n", 10 * 1000 * 1000, "MB"};
    if (name == "long-lines") {
        QByteArray line(64 * 1024, 'y');
        line += "\r\n";
        return {line.repeated(256), 16 * 1024 * 1024, "MB"};
    }
    if (name == "ordinary-2")
        return {Ordinary(), kOrdinaryLines, "lines", 2};
    if (name == "ordinary-50")
        return {Ordinary(), kOrdinaryLines, "lines", 50};
    return {};
}

int RunCase(Application& app, const QByteArray& name, int holdSeconds)
{
    Case shape = MakeCase(name);
    if (shape.text.isEmpty())
        return 1;
    HostileServer server(shape.text + kPing);
    shape.text.clear();
    QTemporaryDir dir;
    if (!WriteSettingsFiles(dir.path(), server.Port(), "pepe"))
        return 1;
    Forms forms(dir.path());
    TForm1& frame = forms.Form1;
    if (!ShowAndConnect(app, frame, [&] { return server.Accepted(); }))
        return 1;
    auto* status = static_cast<TForm4*>(frame.MDIChildren(0));
    TForm2* channel = nullptr;
    if (shape.windows > 1) {
        channel = new TForm2(frame);
        channel->SetCaption("#canal");
        frame.BringToFront(channel);
        for (int i = 2; i < shape.windows; ++i)
            frame.OpenPrivateWindow("amigo" + QByteArray::number(i));
        frame.BringToFront(channel);
    }
    app.processEvents();
    const int windowsBefore = frame.MDIChildCount();

    TimerGaps gaps;
    const long rssBefore = StatusKiB("VmRSS:");
    server.Go();
    gaps.Start();
    QElapsedTimer bound;
    bound.start();
    // How the cost of opening a window grows with the windows already open: the windows
    // open within one read, so each activation is looked at.
    std::string steps;
    double stepStart = ProcessorSeconds();
    int nextStep = windowsBefore + kWindowStep;
    if (name == "senders")
        QObject::connect(frame.ClientArea, &WindowArea::subWindowActivated, &frame, [&] {
            if (frame.MDIChildCount() < nextStep)
                return;
            const double now = ProcessorSeconds();
            char step[32];
            std::snprintf(step, sizeof step, " %.2f", now - stepStart);
            steps += step;
            stepStart = now;
            nextStep += kWindowStep;
        });
    while (!server.Answered() && bound.elapsed() < 180000)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    // What arrived last is laid out and painted.
    app.processEvents();
    app.processEvents();
    const qint64 longestGap = gaps.Stop();
    if (!server.Answered()) {
        std::printf("%s: no answer within the bound\n", name.constData());
        return 1;
    }
    const double seconds = server.Seconds();
    const long rssAfter = StatusKiB("VmRSS:");
    const double rate = shape.units / seconds;
    if (shape.unit == QByteArrayView("MB"))
        std::printf("%-12s %.1f MB in %.3f s: %.1f MB/s", name.constData(), shape.units / 1e6,
                    seconds, rate / 1e6);
    else
        std::printf("%-12s %lld lines with %d windows open in %.3f s: %.0f lines/s",
                    name.constData(), static_cast<long long>(shape.units), windowsBefore, seconds,
                    rate);
    std::printf(", longest timer gap %lld ms, peak memory %.1f MiB\n",
                static_cast<long long>(longestGap), StatusKiB("VmHWM:") / 1024.0);

    bool right = true;
    if (name == "senders") {
        // Every sender has a private window of its own holding its one message.
        int privateWindows = 0;
        for (int i = 0; i < frame.MDIChildCount(); ++i) {
            auto* window = static_cast<TForm4*>(frame.MDIChildren(i));
            if (window->Kind() != WindowKind::Private)
                continue;
            ++privateWindows;
            right = right && window->Memo1->LineCount() == 1 &&
                    window->Memo1->LineText(0).startsWith(
                        "<" + QString::fromLatin1(window->Caption()) + "> oferta numero ");
        }
        right = right && privateWindows == senders;
        std::printf("  %d private windows, each with its message%s; memory %.1f KiB per private "
                    "window (growth of the resident set over the case)\n",
                    privateWindows, right ? "" : ": WRONG",
                    (rssAfter - rssBefore) / double(senders));
        if (!steps.empty())
            std::printf("  processor seconds per %d windows opened:%s\n", kWindowStep,
                        steps.c_str());
    } else if (shape.unit == QByteArrayView("MB")) {
        const QString notice = QStringLiteral("***Línea recibida demasiado larga");
        qsizetype notices = 0;
        for (qsizetype i = 0; i < status->Memo1->LineCount(); ++i)
            notices += status->Memo1->LineText(i).startsWith(notice);
        std::printf("  status window: %lld bytes stored, %lld too-long notices\n",
                    static_cast<long long>(status->Memo1->Store().Size()),
                    static_cast<long long>(notices));
        right = notices == (name == "unbroken" ? 1 : 0);
    } else {
        right = channel->Memo1->LineCount() == kOrdinaryLines;
        std::printf("  channel window: %lld message lines%s\n",
                    static_cast<long long>(channel->Memo1->LineCount()), right ? "" : ", WRONG");
    }
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < holdSeconds * 1000)
        app.processEvents(QEventLoop::AllEvents, 50);
    return right ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    DefaultToOffscreen();
    Application app(argc, argv);
    if (argc > 3)
        senders = std::max(1, std::atoi(argv[3]));
    if (argc > 1)
        return RunCase(app, argv[1], argc > 2 ? std::atoi(argv[2]) : 0);

    return RunEachInFreshProcess({"senders", "unbroken", "long-lines", "ordinary-2", "ordinary-50"},
                                 600000);
}
