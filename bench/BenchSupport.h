// What the benchmarks share: a loopback listener, memory figures, the settings files a
// client needs to start without a question, and each case run in a fresh process.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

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
