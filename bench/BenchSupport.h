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
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <ctime>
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

// A server's own certificate and key, as PEM; empty when openssl could not make them.
struct TlsIdentity {
    QByteArray certificate;
    QByteArray key;

    bool IsValid() const { return !certificate.isEmpty() && !key.isEmpty(); }
    // The certificate's SHA-256 fingerprint, as the client pins it.
    QByteArray Fingerprint() const
    {
        return QSslCertificate(certificate).digest(QCryptographicHash::Sha256).toHex(':').toUpper();
    }

    // A self-signed certificate for 127.0.0.1, made by openssl.
    static TlsIdentity Make()
    {
        QTemporaryDir dir;
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                  "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                                  "/CN=127.0.0.1", "-keyout", "key.pem", "-out", "cert.pem"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return {};
        QFile certificate(dir.filePath("cert.pem"));
        QFile key(dir.filePath("key.pem"));
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return {};
        return {certificate.readAll(), key.readAll()};
    }
};

// A loopback IRC server on its own thread: once told to go, it writes the batches that next
// gives (on that thread) as fast as the socket takes them, until next gives an empty one; then
// it keeps the connection open until it is destroyed. With an identity, it speaks TLS.
class TrafficServer {
public:
    using Clock = std::chrono::steady_clock;

    explicit TrafficServer(std::function<QByteArray()> next, TlsIdentity tls = {})
        : next_(std::move(next)), tls_(std::move(tls))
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
    // The identity it speaks TLS with; invalid for a plain server.
    const TlsIdentity& Tls() const { return tls_; }
    bool Accepted() const { return accepted_; }
    void Go() { go_ = true; }
    Clock::time_point Started() const { return started_; }

private:
    void Run()
    {
        const int peer = accept(listener_, nullptr, nullptr);
        if (tls_.IsValid()) {
            RunTls(peer);
            return;
        }
        accepted_ = true;
        WaitToGo();
        for (QByteArray batch = next_(); !batch.isEmpty(); batch = next_()) {
            for (qsizetype sent = 0; sent < batch.size();) {
                const ssize_t n = write(peer, batch.constData() + sent, batch.size() - sent);
                if (n <= 0)
                    break;
                sent += n;
            }
        }
        WaitToFinish();
        close(peer);
    }

    // The same over TLS, with the socket's blocking calls on this thread.
    void RunTls(int peer)
    {
        QSslSocket socket;
        socket.setSocketDescriptor(peer);
        socket.setLocalCertificate(QSslCertificate(tls_.certificate));
        socket.setPrivateKey(QSslKey(tls_.key, QSsl::Ec));
        socket.startServerEncryption();
        const bool encrypted = socket.waitForEncrypted(5000);
        accepted_ = true;
        if (!encrypted)
            return;
        WaitToGo();
        for (QByteArray batch = next_(); !batch.isEmpty(); batch = next_()) {
            socket.write(batch);
            // Bounded: a minute without progress ends the flood.
            while (socket.bytesToWrite() + socket.encryptedBytesToWrite() > 0)
                if (!socket.waitForBytesWritten(60000))
                    break;
        }
        WaitToFinish();
    }

    // Bounded waits: a minute to be told to go, three minutes to be told to finish.
    void WaitToGo()
    {
        for (int i = 0; i < 6000 && !go_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        started_ = Clock::now();
    }
    void WaitToFinish()
    {
        for (int i = 0; i < 18000 && !finish_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::function<QByteArray()> next_;
    TlsIdentity tls_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> accepted_{false};
    std::atomic<bool> go_{false};
    std::atomic<bool> finish_{false};
    std::atomic<Clock::time_point> started_{};
};

// The CPU time of the calling thread, in ms: the client's own work, whatever the server does.
inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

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
// lists. With a fingerprint, it connects with TLS and has that certificate pinned, so that it
// asks nothing. False when one cannot be written.
inline bool WriteSettingsFiles(const QString& directory, int port, const QByteArray& nick,
                               const QByteArray& pinned = {}, bool keepLogs = true)
{
    const QByteArray host = pinned.isEmpty() ? "127.0.0.1" : "ircs://127.0.0.1";
    const QByteArray config =
        host + "\r\n" + QByteArray::number(port) + "\r\n" + nick + "\r\nyo\r\nYo Mismo\r\n";
    const QByteArray pins =
        pinned.isEmpty() ? QByteArray() : "127.0.0.1 " + QByteArray::number(port) + " " + pinned;
    for (const auto& [name, bytes] :
         {std::pair{"ConfigIRC.cfg", config},
          {"Servidores.cfg", QByteArray()},
          {"Canales.cfg", QByteArray()},
          {"Certificados.cfg", pins},
          {"Opciones.cfg", keepLogs ? QByteArray("GuardarConversaciones=1")
                                    : QByteArray("GuardarConversaciones=0")}}) {
        QFile file(QDir(directory).filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// Runs this program once per list of arguments, each in a fresh process so that its peak
// memory is its own; returns how many failed.
inline int RunInFreshProcesses(const QList<QStringList>& runs, int timeoutMs)
{
    int failures = 0;
    for (const QStringList& arguments : runs) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), arguments);
        run.waitForFinished(timeoutMs);
        failures += run.exitCode() != 0;
    }
    return failures;
}

// Runs this program once per argument, each in a fresh process.
inline int RunEachInFreshProcess(const QStringList& arguments, int timeoutMs)
{
    QList<QStringList> runs;
    for (const QString& argument : arguments)
        runs.append({argument});
    return RunInFreshProcesses(runs, timeoutMs);
}
