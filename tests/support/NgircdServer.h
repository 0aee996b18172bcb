// One ngircd on a free loopback port, its configuration in a scratch directory; on request it
// also listens with TLS on a second port. A raw client to watch it, and the client's commands
// that talk to it.
#pragma once

#include "ModalAnswers.h"

#include "app/Unit1.h"
#include "windows/Unit4.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

inline const char* const kServerBinary = "/usr/sbin/ngircd";
constexpr int kPingTimeout = 2; // seconds of silence before the server pings

inline quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class NgircdServer {
public:
    ~NgircdServer()
    {
        process_.terminate();
        process_.waitForFinished(5000);
    }

    // Starts the server with extra lines for its [Options] section, and with TLS when given a
    // certificate and its key (files the server can read after dropping its privileges);
    // empty when it listens, else what went wrong.
    QString Start(const QString& options = {}, const QString& certificate = {},
                  const QString& key = {})
    {
        if (!dir_.isValid())
            return "no scratch directory";
        // The server drops its privileges after reading the configuration.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
        port_ = FreePort();
        QString tls;
        if (!certificate.isEmpty()) {
            tlsPort_ = FreePort();
            tls = QStringLiteral("[SSL]\nCertFile = %1\nKeyFile = %2\nPorts = %3\n")
                      .arg(certificate, key)
                      .arg(tlsPort_);
        }
        QFile config(dir_.filePath("ngircd.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return "cannot write " + config.fileName();
        config.write(QStringLiteral("[Global]\nName = irc.parlotex.test\nInfo = Parlotex test\n"
                                    "Listen = 127.0.0.1\nPorts = %1\nMotdPhrase = \"Hola\"\n"
                                    "[Limits]\nPingTimeout = %2\nPongTimeout = %2\n"
                                    "[Options]\nPAM = no\nDNS = no\nIdent = no\n%3%4")
                         .arg(port_)
                         .arg(kPingTimeout)
                         .arg(options, tls)
                         .toUtf8());
        config.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(kServerBinary, {"-n", "-f", config.fileName()});
        if (!process_.waitForStarted(5000))
            return "ngircd did not start";
        const auto listens = [](quint16 port) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(200);
        };
        const bool listening = QTest::qWaitFor(
            [&] { return listens(port_) && (tlsPort_ == 0 || listens(tlsPort_)); }, 10000);
        return listening ? QString() : QString::fromLocal8Bit(process_.readAll());
    }

    quint16 Port() const { return port_; }
    quint16 TlsPort() const { return tlsPort_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    quint16 tlsPort_ = 0;
};

// A raw client in the test's channel, to see what the server tells others about us and to
// speak to us. It answers the server's pings as they come.
class Observer {
public:
    explicit Observer(const QByteArray& nick = "observer") : nick_(nick)
    {
        QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { Read(); });
    }
    bool Join(quint16 port, const QByteArray& channel)
    {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        if (!socket_.waitForConnected(5000))
            return false;
        Send("NICK " + nick_ + "\r\nUSER " + nick_ + " 0 * :Observer\r\n");
        if (!WaitFor(" 001 " + nick_ + " "))
            return false;
        Send("JOIN " + channel + "\r\n");
        return WaitFor(" JOIN :" + channel);
    }
    void Send(const QByteArray& line)
    {
        socket_.write(line);
        socket_.flush();
    }
    bool WaitFor(const QByteArray& text, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return received_.contains(text); }, ms);
    }
    // Waits for a line that nick sent and that holds text.
    bool WaitForLineFrom(const QByteArray& nick, const QByteArray& text, int ms = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                const QList<QByteArray> lines = received_.split('\n');
                return std::ranges::any_of(lines, [&](const QByteArray& line) {
                    return line.startsWith(":" + nick + "!") && line.contains(text);
                });
            },
            ms);
    }
    const QByteArray& Received() const { return received_; }
    // The texts of the messages nick sent to target, in the order they came.
    QList<QByteArray> MessagesFrom(const QByteArray& nick, const QByteArray& target) const
    {
        const QByteArray marker = " PRIVMSG " + target + " :";
        QList<QByteArray> texts;
        for (const QByteArray& line : received_.split('\n')) {
            const qsizetype at = line.indexOf(marker);
            if (line.startsWith(":" + nick + "!") && at >= 0 && line.endsWith('\r'))
                texts.append(line.sliced(at + marker.size()).chopped(1));
        }
        return texts;
    }

private:
    void Read()
    {
        received_ += socket_.readAll();
        for (qsizetype end; (end = received_.indexOf("\r\n", scanned_)) >= 0; scanned_ = end + 2) {
            const QByteArray line = received_.mid(scanned_, end - scanned_);
            if (line.startsWith("PING "))
                Send("PONG " + line.mid(5) + "\r\n");
        }
    }

    QByteArray nick_;
    QTcpSocket socket_;
    QByteArray received_;
    qsizetype scanned_ = 0;
};

// The client's status window, if one is open.
inline TForm4* StatusWindow(TForm1& main)
{
    for (int i = 0; i < main.MDIChildCount(); ++i)
        if (main.MDIChildren(i)->Caption() == "#Status")
            return static_cast<TForm4*>(main.MDIChildren(i));
    return nullptr;
}

// Sends a command to the server through "Enviar Comando".
inline void SendCommand(TForm1& main, const QString& line)
{
    AnswerInputBox(line);
    main.EnviarMensaje1->trigger();
}
