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
#include <netinet/in.h>
#include <sys/socket.h>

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
