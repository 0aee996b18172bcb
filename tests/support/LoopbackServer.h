// A loopback IRC peer whose every byte is chosen by the test: it sends exact bytes in exact
// chunks and records every byte each client sends.
#pragma once

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>

class LoopbackServer {
public:
    static constexpr int kWaitMs = 5000;

    LoopbackServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                peer = socket;
                clientClosed = false;
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { received += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                 [this] { clientClosed = true; });
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return server_.isListening(); }
    quint16 portNumber() const { return server_.serverPort(); }
    QString port() const { return QString::number(server_.serverPort()); }

    bool waitForConnection()
    {
        return QTest::qWaitFor([this] { return !peer.isNull(); }, kWaitMs);
    }
    bool waitForClientClosed()
    {
        return QTest::qWaitFor([this] { return clientClosed; }, kWaitMs);
    }

    // One chunk: small writes on loopback arrive in one piece.
    void send(const QByteArray& bytes)
    {
        peer->write(bytes);
        peer->flush();
    }

    // A PING whose PONG proves that the client has handled everything sent before it.
    bool sync()
    {
        const QByteArray token = "sync" + QByteArray::number(++syncs_);
        send("PING :" + token + "\r\n");
        return QTest::qWaitFor([&] { return received.endsWith("PONG " + token + "\r\n"); },
                               kWaitMs);
    }
    // What the client sent, less the answers to sync().
    QByteArray receivedBeforeSync() const
    {
        QByteArray text = received;
        for (qsizetype at; (at = text.indexOf("PONG sync")) >= 0;)
            text.remove(at, text.indexOf("\r\n", at) + 2 - at);
        return text;
    }

    // Waits until what the client sent, less the answers to sync(), is expected: a line that
    // waits its turn in the client's outgoing queue arrives at the client's pace, after the
    // answer to a sync() that went ahead of it.
    bool waitForSent(const QByteArray& expected, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return receivedBeforeSync() == expected; }, ms);
    }

    // An orderly end (FIN).
    void closePeer() { peer->disconnectFromHost(); }
    // An abortive end (RST): the client's next send fails.
    void resetPeer()
    {
        const linger abortive{1, 0};
        ::setsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                     sizeof abortive);
        peer->abort();
    }

    QPointer<QTcpSocket> peer;
    QByteArray received;
    int connections = 0;
    bool clientClosed = false;

private:
    QTcpServer server_;
    int syncs_ = 0;
};
