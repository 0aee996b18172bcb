// Membership benchmark: names replies, messages and JOIN/PART/QUIT/NICK into real windows.
// Every phase goes through a loopback connection into the real client.
// Usage: membership [windows]   windows counts the conversation windows besides the status
// window: with 1 the measured channel stands alone; with 50, 49 more stand open, half of them
// channels with nick lists of their own. Without an argument it runs itself with 1 and with
// 50, each in a fresh process so that the peak memory is that run's own. Offscreen unless a
// platform is set.
#include "BenchSupport.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "platform/WSocket.h"
#include "protocol/NickList.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBigList = 10000;
constexpr int kSmallList = 10;
constexpr int kMembershipLines = 10000;
constexpr int kMessages = 100000;
constexpr int kOtherMembers = 200;
const QByteArray kServer = ":irc.parlotex.test";
const QByteArray kChannel = "#canal";

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A loopback IRC server on its own thread. Each phase's text is written as fast as the socket
// takes it; the phase ends when the client's answer to the PING at its end comes back.
class PhaseServer {
public:
    explicit PhaseServer(std::function<void()> wake) : wake_(std::move(wake))
    {
        listener_ = ListenOnLoopback(port_);
        thread_ = std::thread([this] { Run(); });
    }
    ~PhaseServer()
    {
        {
            std::lock_guard lock(mutex_);
            finish_ = true;
        }
        ready_.notify_one();
        thread_.join();
        close(listener_);
    }

    int Port() const { return port_; }
    bool Accepted() const { return accepted_; }

    // Writes text, which ends with "PING :token", and waits for "PONG token".
    void Send(QByteArray text, const QByteArray& token)
    {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
        answer_ = "PONG " + token + "\r\n";
        answered_ = false;
        pending_ = true;
        ready_.notify_one();
    }
    bool Answered() const { return answered_; }
    Clock::time_point Started() const { return started_; }
    Clock::time_point AnsweredAt() const { return answeredAt_; }

private:
    // Waits up to ms for fd to be ready for events; false when the time ran out.
    static bool Ready(int fd, short events, int ms)
    {
        pollfd watched{fd, events, 0};
        return poll(&watched, 1, ms) > 0;
    }

    void Run()
    {
        if (!Ready(listener_, POLLIN, 5000))
            return;
        const int peer = accept(listener_, nullptr, nullptr);
        accepted_ = true;
        QByteArray received;
        // Each phase is waited for at most three minutes, and its answer at most two.
        for (;;) {
            QByteArray text;
            QByteArray answer;
            {
                std::unique_lock lock(mutex_);
                if (!ready_.wait_for(lock, std::chrono::minutes(3),
                                     [this] { return pending_ || finish_; }) ||
                    finish_)
                    break;
                pending_ = false;
                text.swap(text_);
                answer = answer_;
            }
            started_ = Clock::now();
            for (qsizetype sent = 0; sent < text.size();) {
                const ssize_t n = write(peer, text.constData() + sent, text.size() - sent);
                if (n <= 0)
                    break;
                sent += n;
            }
            const auto giveUp = Clock::now() + std::chrono::minutes(2);
            qsizetype at = -1;
            while ((at = received.indexOf(answer)) < 0 && Clock::now() < giveUp) {
                char buffer[4096];
                if (!Ready(peer, POLLIN, 100))
                    continue;
                const ssize_t n = read(peer, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                received.append(buffer, n);
            }
            if (at < 0)
                break;
            answeredAt_ = Clock::now();
            received.remove(0, at + answer.size());
            answered_ = true;
            wake_();
        }
        close(peer);
    }

    std::function<void()> wake_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    QByteArray text_;
    QByteArray answer_;
    bool pending_ = false;
    bool finish_ = false;
    std::atomic<bool> accepted_{false};
    std::atomic<bool> answered_{false};
    std::atomic<Clock::time_point> started_{};
    std::atomic<Clock::time_point> answeredAt_{};
};

QList<QByteArray> Nicks(const char* stem, int count)
{
    QList<QByteArray> nicks;
    nicks.reserve(count);
    for (int i = 0; i < count; ++i)
        nicks.append(stem + QByteArray::number(i));
    return nicks;
}

// A names reply as a server splits it: lines of about 400 bytes, a few nicks marked as
// operators or voiced, then the end of the list.
void AppendNamesReply(QByteArray& out, const QByteArray& channel, const QList<QByteArray>& nicks,
                      int* lines)
{
    const QByteArray head = kServer + " 353 yo = " + channel + " :";
    QByteArray line = head;
    for (qsizetype i = 0; i < nicks.size(); ++i) {
        const QByteArray mark = i % 97 == 0 ? "@" : i % 13 == 0 ? "+" : "";
        if (line.size() > head.size() && line.size() + mark.size() + nicks[i].size() > 400) {
            out += line + "\r\n";
            ++*lines;
            line = head;
        }
        if (line.size() > head.size())
            line += ' ';
        line += mark + nicks[i];
    }
    out += line + "\r\n" + kServer + " 366 yo " + channel + " :End of /NAMES list.\r\n";
    *lines += 2;
}

// Lines of membership changes against members, in groups of five that leave the list as long
// as they found it: a PART and a JOIN back, a NICK, a QUIT of the new nick, a JOIN back.
QByteArray MembershipLines(const QList<QByteArray>& members, const char* aliasStem)
{
    QByteArray out;
    for (int group = 0; group < kMembershipLines / 5; ++group) {
        const QByteArray& nick = members[(group * 7919LL) % members.size()];
        const QByteArray alias = aliasStem + QByteArray::number(group);
        const QByteArray from = ":" + nick + "!u@pc" + QByteArray::number(group % 97);
        const QByteArray fromAlias = ":" + alias + "!u@pc" + QByteArray::number(group % 97);
        out += from + " PART " + kChannel + " :hasta luego\r\n";
        out += from + " JOIN :" + kChannel + "\r\n";
        out += from + " NICK :" + alias + "\r\n";
        out += fromAlias + " QUIT :adios a todos\r\n";
        out += from + " JOIN :" + kChannel + "\r\n";
    }
    return out;
}

QByteArray ChannelMessages(const QList<QByteArray>& members)
{
    QByteArray out;
    out.reserve(kMessages * 90LL);
    for (int i = 0; i < kMessages; ++i)
        out += ":" + members[i % members.size()] + "!u@pc" + QByteArray::number(i % 97) +
               " PRIVMSG " + kChannel + " :mensaje numero " + QByteArray::number(i) +
               " en el canal de prueba\r\n";
    return out;
}

class Run {
public:
    Run(Application& app, PhaseServer& server, WSocket& socket, TForm2& channel)
        : app_(app), server_(server), channel_(channel)
    {
        // The client's own handling of received text, timed around its data handler: the read,
        // the status window, the line reactions and the views' notice of model changes.
        socket.OnDataAvailable = [this, handler = socket.OnDataAvailable] {
            QElapsedTimer handling;
            handling.start();
            handler();
            handlingNs_ += handling.nsecsElapsed();
        };
        tick_.setInterval(10);
        QObject::connect(&tick_, &QTimer::timeout, &tick_,
                         [this] { longestGap_ = std::max(longestGap_, sinceTick_.restart()); });
    }

    // Feeds text, with lines lines, and a PING after it; prints the phase's figures. Returns
    // false when the client did not answer in time.
    bool Phase(const char* name, QByteArray text, int lines)
    {
        const QByteArray token = "fase-" + QByteArray::number(++phases_);
        text += "PING :" + token + "\r\n";
        longestGap_ = 0;
        handlingNs_ = 0;
        const double cpuBefore = ThreadCpuMs();
        sinceTick_.start();
        tick_.start();
        server_.Send(std::move(text), token);
        QElapsedTimer bound;
        bound.start();
        // The tick wakes the loop at least every 10 ms, so the bound is checked.
        while (!server_.Answered() && bound.elapsed() < 120000)
            app_.processEvents(QEventLoop::WaitForMoreEvents);
        // What arrived last is laid out and painted.
        app_.processEvents();
        app_.processEvents();
        const auto shown = Clock::now();
        const double cpu = ThreadCpuMs() - cpuBefore;
        longestGap_ = std::max(longestGap_, sinceTick_.elapsed());
        tick_.stop();
        if (!server_.Answered()) {
            std::printf("  %s: no answer within the bound\n", name);
            return false;
        }
        const double toAnswer = Ms(server_.AnsweredAt() - server_.Started());
        std::printf("  %-36s %6d lines: %7.2f ms handling (%5.2f us/line), %7.2f ms to the "
                    "PONG, %7.2f ms shown, %7.2f ms client CPU, %7.0f lines/s, longest tick "
                    "gap %3lld ms\n",
                    name, lines, handlingNs_ / 1e6, handlingNs_ / 1e3 / lines, toAnswer,
                    Ms(shown - server_.Started()), cpu, lines / toAnswer * 1000.0,
                    static_cast<long long>(longestGap_));
        return true;
    }

    // Whether the measured channel's list has count entries; says so when it has not.
    bool ListHas(qsizetype count) const
    {
        const qsizetype has = channel_.Nicks()->Count();
        if (has != count)
            std::printf("  WRONG: the nick list has %lld entries, %lld expected\n",
                        static_cast<long long>(has), static_cast<long long>(count));
        return has == count;
    }

private:
    Application& app_;
    PhaseServer& server_;
    TForm2& channel_;
    QTimer tick_;
    QElapsedTimer sinceTick_;
    qint64 longestGap_ = 0;
    qint64 handlingNs_ = 0;
    int phases_ = 0;
};

int RunWith(Application& app, int windows)
{
    PhaseServer server([&app] {
        QMetaObject::invokeMethod(
            &app, [] {}, Qt::QueuedConnection);
    });
    // The settings files the client reads at start-up: this server, and no lists.
    QTemporaryDir dir;
    if (!WriteSettingsFiles(dir.path(), server.Port(), "yo"))
        return 1;
    Forms forms(dir.path());
    TForm1& frame = forms.Form1;
    frame.resize(1024, 700);
    frame.show();
    frame.Conectar1->trigger();
    QElapsedTimer wait;
    wait.start();
    while (!server.Accepted() && wait.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 10);
    if (!server.Accepted() || frame.MDIChildCount() != 1)
        return 1;

    // Opened as the join command opens them: the measured channel first, the others after,
    // then the measured channel is brought back to the front, where its list shows.
    auto openChannel = [&](const QByteArray& caption) {
        auto* window = new TForm2(frame);
        window->SetCaption(caption);
        window->Nicks()->Clear();
        frame.BringToFront(window);
        return window;
    };
    TForm2* channel = openChannel(kChannel);
    QList<QByteArray> others;
    for (int i = 0; frame.MDIChildCount() < windows + 1; ++i) {
        if (i % 2 == 0) {
            others.append("#sala" + QByteArray::number(i));
            openChannel(others.last());
        } else {
            frame.OpenPrivateWindow("amigo" + QByteArray::number(i));
        }
    }
    frame.BringToFront(channel);
    app.processEvents();
    std::printf("%d windows (the status window, %s, %lld other channel windows and %lld private "
                "windows), offscreen:\n",
                frame.MDIChildCount(), kChannel.constData(), static_cast<long long>(others.size()),
                static_cast<long long>(frame.MDIChildCount() - 2 - others.size()));

    Run run(app, server, *frame.WSocket1, *channel);
    const QList<QByteArray> small = Nicks("poco", kSmallList);
    const QList<QByteArray> big = Nicks("usuario", kBigList);
    const long rssBefore = StatusKiB("VmRSS:");

    // Every other channel holds members of its own; the measured one starts with 10.
    QByteArray setup;
    int setupLines = 0;
    AppendNamesReply(setup, kChannel, small, &setupLines);
    for (const QByteArray& other : std::as_const(others))
        AppendNamesReply(setup, other, Nicks("otro", kOtherMembers), &setupLines);
    bool right = run.Phase("setup: names replies", setup, setupLines) && run.ListHas(kSmallList);

    right = right &&
            run.Phase("JOIN/PART/QUIT/NICK, 10-nick list", MembershipLines(small, "alias"),
                      kMembershipLines) &&
            run.ListHas(kSmallList);

    QByteArray names;
    int namesLines = 0;
    AppendNamesReply(names, kChannel, big, &namesLines);
    right = right && run.Phase("names reply of 10000 nicks", names, namesLines) &&
            run.ListHas(kSmallList + kBigList);

    right = right &&
            run.Phase("JOIN/PART/QUIT/NICK, 10010-nick list", MembershipLines(big, "apodo"),
                      kMembershipLines) &&
            run.ListHas(kSmallList + kBigList);

    const qsizetype shownBefore = channel->Memo1->LineCount();
    right = right && run.Phase("channel messages", ChannelMessages(big), kMessages);
    if (right && channel->Memo1->LineCount() - shownBefore != kMessages) {
        std::printf("  WRONG: %lld message lines shown, %d expected\n",
                    static_cast<long long>(channel->Memo1->LineCount() - shownBefore), kMessages);
        right = false;
    }

    std::printf("  memory: peak (VmHWM) %.1f MiB, growth over the phases %.1f MiB\n",
                StatusKiB("VmHWM:") / 1024.0, (StatusKiB("VmRSS:") - rssBefore) / 1024.0);
    return right ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (argc > 1)
        return RunWith(app, std::clamp(std::atoi(argv[1]), 1, 200));

    return RunEachInFreshProcess({"1", "50"}, 600000);
}
