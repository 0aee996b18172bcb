// What the benchmarks share: a loopback listener, memory figures, the settings files a
// client needs to start without a question, a shown and connected client, the longest wait
// of a timer, and each case run in a fresh process.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A socket listening on 127.0.0.1 on a port the system chooses, which is put in port.
inline int ListenOnLoopback(int& port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

// Shows a client's main window at the benchmarks' size and connects it; true once accepted()
// holds, within five seconds, with the status window as the only conversation window.
template <typename Frame, typename Accepted>
bool ShowAndConnect(QCoreApplication& app, Frame& frame, Accepted accepted)
{
    frame.resize(1024, 700);
    frame.show();
    frame.Conectar1->trigger();
    QElapsedTimer wait;
    wait.start();
    while (!accepted() && wait.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 10);
    return accepted() && frame.MDIChildCount() == 1;
}

// Offscreen unless a platform is set.
inline void DefaultToOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The longest time the event loop let a 10 ms timer wait, from Start() on.
class TimerGaps {
public:
    TimerGaps()
    {
        tick_.setInterval(10);
        QObject::connect(&tick_, &QTimer::timeout, &tick_,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
    }
    void Start()
    {
        longest_ = 0;
        since_.start();
        tick_.start();
    }
    // Stops the timer; the wait since its last tick counts too.
    qint64 Stop()
    {
        tick_.stop();
        return longest_ = std::max(longest_, since_.elapsed());
    }

private:
    QTimer tick_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// A loopback IRC server on its own thread: once told to go, it writes the batches that next
// gives (on that thread) as fast as the socket takes them, until next gives an empty one; then
// it keeps the connection open until it is destroyed.
class TrafficServer {
public:
    using Clock = std::chrono::steady_clock;

    explicit TrafficServer(std::function<QByteArray()> next) : next_(std::move(next))
    {
        listener_ = ListenOnLoopback(port_);
        thread_ = std::thread([this] { Run(); });
    }
    ~TrafficServer()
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
        for (QByteArray batch = next_(); !batch.isEmpty(); batch = next_()) {
            for (qsizetype sent = 0; sent < batch.size();) {
                const ssize_t n = write(peer, batch.constData() + sent, batch.size() - sent);
                if (n <= 0)
                    break;
                sent += n;
            }
        }
        for (int i = 0; i < 18000 && !finish_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        close(peer);
    }

    std::function<QByteArray()> next_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> accepted_{false};
    std::atomic<bool> go_{false};
    std::atomic<bool> finish_{false};
    std::atomic<Clock::time_point> started_{};
};

// A field of /proc/self/status, in KiB.
inline long StatusKiB(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

// The settings files in directory: the client connects to 127.0.0.1:port as nick, and has no
// lists. False when one cannot be written.
inline bool WriteSettingsFiles(const QString& directory, int port, const QByteArray& nick)
{
    const QByteArray config =
        "127.0.0.1\r\n" + QByteArray::number(port) + "\r\n" + nick + "\r\nyo\r\nYo Mismo\r\n";
    for (const auto& [name, bytes] : {std::pair{"ConfigIRC.cfg", config},
                                      {"Servidores.cfg", QByteArray()},
                                      {"Canales.cfg", QByteArray()}}) {
        QFile file(QDir(directory).filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// Runs this program once per argument, each in a fresh process so that its peak memory is
// its own; returns how many failed.
inline int RunEachInFreshProcess(const QStringList& arguments, int timeoutMs)
{
    int failures = 0;
    for (const QString& argument : arguments) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), {argument});
        run.waitForFinished(timeoutMs);
        failures += run.exitCode() != 0;
    }
    return failures;
}
