// Tests of the socket component against a loopback server: events, their order, and the bytes.
#include "platform/WSocket.h"

#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/socket.h>

namespace {

constexpr int kTimeout = 3000; // ms; every wait is bounded by this

// Runs the event loop until done() holds or the time is up; false when it is up.
template <class F> bool WaitFor(F&& done)
{
    return QTest::qWaitFor(std::forward<F>(done), kTimeout);
}

// Gives stray events a chance to show up before a test checks that none came.
void Settle()
{
    QTest::qWait(100);
}

// A loopback server that records every byte each accepted client sends
// and lets the test write exact bytes to a client or drop it.
class PeerServer {
public:
    struct Peer {
        QPointer<QTcpSocket> socket;
        QByteArray received;
        bool ended = false;
    };

    PeerServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto peer = std::make_unique<Peer>();
                Peer* p = peer.get();
                p->socket = socket;
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [p] { p->received += p->socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [p] {
                    if (p->socket->isReadable())
                        p->received += p->socket->readAll();
                    p->ended = true;
                });
                peers_.push_back(std::move(peer));
            }
        });
        listening_ = server_.listen(QHostAddress::LocalHost, 0);
    }

    ~PeerServer()
    {
        // The client sockets are children of the server: silence them before their records go.
        for (auto& peer : peers_) {
            if (peer->socket)
                peer->socket->disconnect();
            delete peer->socket;
        }
    }

    bool listening() const { return listening_; }
    QString port() const { return QString::number(server_.serverPort()); }
    int count() const { return int(peers_.size()); }
    Peer& peer(int i) { return *peers_.at(i); }
    bool waitForPeers(int n)
    {
        return WaitFor([&] { return count() >= n; });
    }

    void write(int i, const QByteArray& bytes)
    {
        peer(i).socket->write(bytes);
        peer(i).socket->flush();
    }

    // Ends a client's connection: with a FIN, or with a RST when reset is set.
    void drop(int i, bool reset = false)
    {
        QTcpSocket* socket = peer(i).socket;
        if (reset) {
            const linger hard{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                         sizeof hard);
            socket->abort();
        } else {
            socket->flush();
            socket->close();
        }
        peer(i).ended = true;
    }

private:
    QTcpServer server_;
    bool listening_ = false;
    std::vector<std::unique_ptr<Peer>> peers_;
};

// A port on which nothing listens: one the system just handed out and got back.
QString RefusingPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return {};
    const QString port = QString::number(probe.serverPort());
    probe.close();
    return port;
}

// Records the socket's events in order: "data:<bytes read>", "closed", "error".
struct Recorder {
    QStringList events;

    explicit Recorder(WSocket& ws)
    {
        ws.OnDataAvailable = [this, &ws] {
            events << "data:" + QString::fromLatin1(ws.ReceiveStr());
        };
        ws.OnSessionClosed = [this] { events << "closed"; };
        ws.OnError = [this] { events << "error"; };
    }

    // The events raised while f runs (they are kept in events too).
    template <class F> QStringList during(F&& f)
    {
        const qsizetype before = events.size();
        f();
        return events.mid(before);
    }

    bool waitFor(const QString& event)
    {
        return WaitFor([&] { return events.contains(event); });
    }
};

// Where a connection is when a test acts on it.
enum class Stage { Idle, Connecting, Open, EndedByServer, ClosedByClient };

} // namespace

Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(SocketEnd)

class TestWSocket : public QObject {
    Q_OBJECT

    // Each test gets a fresh server, socket and recorder.
    std::unique_ptr<PeerServer> server;
    std::unique_ptr<WSocket> ws;
    std::unique_ptr<Recorder> rec;

    // Brings ws to the stage; the events that got it there are cleared.
    // Returns false (after a failed check) when the stage could not be reached.
    bool bringTo(Stage stage)
    {
        [&] {
            QVERIFY(server->listening());
            if (stage == Stage::Idle)
                return;
            ws->Addr = "127.0.0.1";
            ws->Port = server->port();
            ws->Connect();
            if (stage == Stage::Connecting) {
                QVERIFY(!ws->IsOpen()); // no event loop has run: the attempt is still going
                return;
            }
            QVERIFY(WaitFor([&] { return ws->IsOpen(); }));
            QVERIFY(server->waitForPeers(1));
            if (stage == Stage::EndedByServer) {
                server->drop(0);
                QVERIFY(rec->waitFor("closed"));
            } else if (stage == Stage::ClosedByClient) {
                ws->Close();
            }
            QCOMPARE(rec->events.count("error"), 0);
        }();
        rec->events.clear();
        return !QTest::currentTestFailed();
    }

private slots:
    void init()
    {
        server = std::make_unique<PeerServer>();
        ws = std::make_unique<WSocket>();
        rec = std::make_unique<Recorder>(*ws);
    }
    void cleanup()
    {
        // The socket goes first: the handlers a test set may refer to what goes after it.
        ws.reset();
        rec.reset();
        server.reset();
    }

    void connectFailureIsReportedDuringTheCall_data()
    {
        QTest::addColumn<QString>("addr");
        QTest::addColumn<QString>("port");
        QTest::addColumn<SocketEnd>("reason");
        const SocketEnd badPort = SocketEnd::PortUnusable;
        QTest::newRow("unknown host") << "no-such-host.invalid"
                                      << "6667" << SocketEnd::HostNotFound;
        QTest::newRow("letters for port") << "127.0.0.1"
                                          << "abc" << badPort;
        QTest::newRow("port 0") << "127.0.0.1"
                                << "0" << badPort;
        QTest::newRow("port above 65535") << "127.0.0.1"
                                          << "70000" << badPort;
        QTest::newRow("negative port") << "127.0.0.1"
                                       << "-1" << badPort;
        QTest::newRow("empty port") << "127.0.0.1"
                                    << "" << badPort;
        QTest::newRow("blank port") << "127.0.0.1"
                                    << "   " << badPort;
    }
    void connectFailureIsReportedDuringTheCall()
    {
        QFETCH(QString, addr);
        QFETCH(QString, port);
        QFETCH(SocketEnd, reason);
        ws->Addr = addr;
        ws->Port = port;

        QCOMPARE(rec->during([&] { ws->Connect(); }), QStringList{"error"});
        Settle();
        QCOMPARE(rec->events, QStringList{"error"});
        QVERIFY(!ws->IsActive());
        QCOMPARE(ws->EndReason(), reason);
        // Nothing was opened, so there is nothing to close.
        QCOMPARE(rec->during([&] { ws->Close(); }), QStringList{});
    }

    void connectReachesTheServer_data()
    {
        QTest::addColumn<QString>("addr");
        QTest::addColumn<QString>("portPadding");
        QTest::newRow("address") << "127.0.0.1"
                                 << "";
        QTest::newRow("blanks around both") << "  127.0.0.1 \t"
                                            << " ";
        // The server listens on IPv4 loopback only, while localhost may resolve to ::1 first.
        QTest::newRow("localhost") << "localhost"
                                   << "";
    }
    void connectReachesTheServer()
    {
        QFETCH(QString, addr);
        QFETCH(QString, portPadding);
        QVERIFY(server->listening());
        ws->Addr = addr;
        ws->Port = portPadding + server->port() + portPadding;

        QCOMPARE(rec->during([&] { ws->Connect(); }), QStringList{});
        QVERIFY(WaitFor([&] { return ws->IsOpen(); }));
        QVERIFY(server->waitForPeers(1));
        ws->SendStr("NICK a\r\n");
        QVERIFY(WaitFor([&] { return server->peer(0).received == "NICK a\r\n"; }));
        QCOMPARE(rec->events, QStringList{});
    }

    void refusedConnectionEndsTheSessionOnce()
    {
        const QString port = RefusingPort();
        QVERIFY(!port.isEmpty());
        ws->Addr = "127.0.0.1";
        ws->Port = port;

        QCOMPARE(rec->during([&] { ws->Connect(); }), QStringList{});
        QVERIFY(rec->waitFor("closed"));
        Settle();
        QStringList withoutErrors = rec->events;
        withoutErrors.removeAll("error"); // an error report before the end is allowed
        QCOMPARE(withoutErrors, QStringList{"closed"});
        QCOMPARE(rec->events.constLast(), QString("closed"));
        QVERIFY(!ws->IsOpen());
        QCOMPARE(ws->EndReason(), SocketEnd::Refused);

        // The ended attempt is not ended a second time.
        QCOMPARE(rec->during([&] { ws->Close(); }), QStringList{});
        QCOMPARE(rec->during([&] { ws->SendStr("x"); }), QStringList{"error"});
    }

    void closeReportsTheEndOnlyOfALiveConnection_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("never connected") << Stage::Idle << QStringList{};
        QTest::newRow("connecting") << Stage::Connecting << QStringList{"closed"};
        QTest::newRow("open") << Stage::Open << QStringList{"closed"};
        QTest::newRow("ended by server") << Stage::EndedByServer << QStringList{};
        QTest::newRow("already closed") << Stage::ClosedByClient << QStringList{};
    }
    void closeReportsTheEndOnlyOfALiveConnection()
    {
        QFETCH(Stage, stage);
        QFETCH(QStringList, expected);
        if (!bringTo(stage))
            return;

        QCOMPARE(rec->during([&] { ws->Close(); }), expected);
        QVERIFY(!ws->IsActive());
        // What ended the connection: this side, unless the server came first.
        QCOMPARE(ws->EndReason(),
                 stage == Stage::EndedByServer ? SocketEnd::ClosedByPeer : SocketEnd::Closed);
        Settle();
        QCOMPARE(rec->events, expected); // and nothing later, such as the connection completing
        // The server sees every connection that reached it end.
        for (int i = 0; i < server->count(); ++i)
            QVERIFY(WaitFor([&] { return server->peer(i).ended; }));
    }

    void sendOutsideAnOpenConnection_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("never connected") << Stage::Idle << QByteArray("x") << QStringList{"error"};
        QTest::newRow("connecting")
            << Stage::Connecting << QByteArray("x") << QStringList{"closed", "error"};
        QTest::newRow("ended by server")
            << Stage::EndedByServer << QByteArray("x") << QStringList{"error"};
        QTest::newRow("closed") << Stage::ClosedByClient << QByteArray("x") << QStringList{"error"};
        QTest::newRow("empty, never connected") << Stage::Idle << QByteArray() << QStringList{};
        QTest::newRow("empty, connecting") << Stage::Connecting << QByteArray() << QStringList{};
        QTest::newRow("empty, open") << Stage::Open << QByteArray() << QStringList{};
        QTest::newRow("empty, ended by server")
            << Stage::EndedByServer << QByteArray() << QStringList{};
    }
    void sendOutsideAnOpenConnection()
    {
        QFETCH(Stage, stage);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        if (!bringTo(stage))
            return;

        QCOMPARE(rec->during([&] { ws->SendStr(data); }), expected);
        Settle();
        QCOMPARE(rec->events, expected);
        if (stage == Stage::Connecting && !data.isEmpty())
            QCOMPARE(ws->EndReason(), SocketEnd::NotOpenYet);
        for (int i = 0; i < server->count(); ++i)
            QCOMPARE(server->peer(i).received, QByteArray());
        if (stage == Stage::Connecting && data.isEmpty())
            QVERIFY(WaitFor([&] { return ws->IsOpen(); })); // the attempt went on
    }

    void serverEndDeliversWaitingBytesFirst_data()
    {
        QTest::addColumn<QByteArray>("lastBytes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bytes then close") << QByteArray("abc") << QStringList{"data:abc", "closed"};
        QTest::newRow("close alone") << QByteArray() << QStringList{"closed"};
    }
    void serverEndDeliversWaitingBytesFirst()
    {
        QFETCH(QByteArray, lastBytes);
        QFETCH(QStringList, expected);
        if (!bringTo(Stage::Open))
            return;

        if (!lastBytes.isEmpty())
            server->write(0, lastBytes);
        server->drop(0);
        QVERIFY(rec->waitFor("closed"));
        Settle();
        QCOMPARE(rec->events, expected);
        QVERIFY(!ws->IsOpen());
        QCOMPARE(ws->EndReason(), SocketEnd::ClosedByPeer);
    }

    // A handler that leaves the bytes waiting (or fails) is called again, and the
    // connection goes on: later bytes are delivered and nothing ends it.
    void dataEventRepeatsWhileBytesWait_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("first call reads nothing") << false;
        QTest::newRow("first call throws") << true;
    }
    void dataEventRepeatsWhileBytesWait()
    {
        QFETCH(bool, throws);
        if (!bringTo(Stage::Open))
            return;
        int calls = 0;
        ws->OnDataAvailable = [&] {
            if (++calls == 1) {
                rec->events << "skipped";
                if (throws)
                    throw std::runtime_error("handler failed");
                return;
            }
            rec->events << "data:" + QString::fromLatin1(ws->ReceiveStr());
        };

        server->write(0, "one");
        QVERIFY(rec->waitFor("data:one"));
        server->write(0, "two");
        QVERIFY(rec->waitFor("data:two"));
        Settle();
        QCOMPARE(rec->events, (QStringList{"skipped", "data:one", "data:two"}));
        QVERIFY(ws->IsOpen());
        ws->SendStr("still here");
        QVERIFY(WaitFor([&] { return server->peer(0).received == "still here"; }));
    }

    // A handler that opens a modal loop must still get the bytes arriving meanwhile.
    void dataArrivesInsideANestedEventLoop()
    {
        if (!bringTo(Stage::Open))
            return;
        int depth = 0;
        ws->OnDataAvailable = [&] {
            ++depth;
            const QByteArray bytes = ws->ReceiveStr();
            rec->events << QString("data:%1@%2").arg(QString::fromLatin1(bytes)).arg(depth);
            if (bytes == "first") {
                server->write(0, "second");
                QEventLoop modal;
                QTimer::singleShot(kTimeout, &modal, &QEventLoop::quit);
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
                    if (rec->events.size() > 1)
                        modal.quit();
                });
                poll.start(5);
                modal.exec();
            }
            --depth;
        };

        server->write(0, "first");
        QVERIFY(QTest::qWaitFor([&] { return rec->events.size() >= 2; }, 2 * kTimeout));
        Settle();
        QCOMPARE(rec->events, (QStringList{"data:first@1", "data:second@2"}));
    }

    void bytesRoundTripUnchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        QTest::newRow("all byte values") << all;
        QTest::newRow("more than a socket buffer") << all.repeated(4096);
    }
    void bytesRoundTripUnchanged()
    {
        QFETCH(QByteArray, bytes);
        if (!bringTo(Stage::Open))
            return;
        QByteArray got;
        ws->OnDataAvailable = [&] { got += ws->ReceiveStr(); };

        ws->SendStr(bytes);
        server->write(0, bytes);
        QVERIFY(WaitFor([&] { return server->peer(0).received.size() >= bytes.size(); }));
        QVERIFY(WaitFor([&] { return got.size() >= bytes.size(); }));
        QCOMPARE(server->peer(0).received, bytes);
        QCOMPARE(got, bytes);
        QCOMPARE(rec->events, QStringList{});
    }

    // A second Connect gets a fresh connection; the first one's bytes and end stay out of it.
    void reconnectStartsAFreshConnection_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("after Close") << true;
        QTest::newRow("while open") << false; // Connect ends the first connection itself
    }
    void reconnectStartsAFreshConnection()
    {
        QFETCH(bool, closeFirst);
        if (!bringTo(Stage::Open))
            return;
        server->write(0, "old");
        QVERIFY(rec->waitFor("data:old"));
        rec->events.clear();

        if (closeFirst)
            QCOMPARE(rec->during([&] { ws->Close(); }), QStringList{"closed"});
        server->write(0, "stale"); // reaches the first connection only, if anything
        QCOMPARE(rec->during([&] { ws->Connect(); }),
                 closeFirst ? QStringList{} : QStringList{"closed"});
        QVERIFY(server->waitForPeers(2));
        QVERIFY(WaitFor([&] { return ws->IsOpen(); }));

        server->write(1, "new");
        QVERIFY(rec->waitFor("data:new"));
        server->drop(0);
        ws->SendStr("hello");
        QVERIFY(WaitFor([&] { return server->peer(1).received == "hello"; }));
        Settle();
        QCOMPARE(rec->events, (QStringList{"closed", "data:new"}));
        QVERIFY(!server->peer(0).received.contains("hello"));
        QVERIFY(ws->IsOpen());
    }

    void bytesSentJustBeforeCloseArrive_data()
    {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("quiet connection") << QByteArray() << QByteArray();
        // Closing with unread received bytes makes the system reset the connection.
        QTest::newRow("greeting not read yet")
            << QByteArray(":irc NOTICE * :hello\r\n") << QByteArray();
        // 32 MB is more than the system's socket buffers hold on both ends together.
        QTest::newRow("more than the socket buffers") << QByteArray() << QByteArray(32 << 20, 'x');
    }
    void bytesSentJustBeforeCloseArrive()
    {
        QFETCH(QByteArray, greeting);
        QFETCH(QByteArray, before);
        if (!bringTo(Stage::Open))
            return;
        if (!greeting.isEmpty()) {
            server->write(0, greeting);
            QThread::msleep(50); // lets it reach the client without running the client's event loop
        }

        const QByteArray sent = before + "QUIT\r\n";
        ws->SendStr(sent);
        QCOMPARE(rec->during([&] { ws->Close(); }), QStringList{"closed"});
        // Moving 32 MB takes seconds on a busy machine: this wait only guards against a hang.
        QVERIFY(QTest::qWaitFor([&] { return server->peer(0).ended; }, 10 * kTimeout));
        const QByteArray& received = server->peer(0).received;
        QCOMPARE(received.size(), sent.size());
        QVERIFY(received == sent);
    }

    // Whether a send was written: only on an open connection the server has not ended, even
    // where the client has not read the end yet.
    void sendSaysWhetherItWrote_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QByteArray>("unread"); // sent by the server before it ends, not read
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("written");
        QTest::newRow("open") << Stage::Open << QByteArray() << QByteArray("x") << true;
        QTest::newRow("empty, open") << Stage::Open << QByteArray() << QByteArray() << true;
        QTest::newRow("never connected") << Stage::Idle << QByteArray() << QByteArray("x") << false;
        QTest::newRow("connecting")
            << Stage::Connecting << QByteArray() << QByteArray("x") << false;
        QTest::newRow("closed") << Stage::ClosedByClient << QByteArray() << QByteArray("x")
                                << false;
        QTest::newRow("ended by server")
            << Stage::EndedByServer << QByteArray() << QByteArray("x") << false;
        QTest::newRow("ended by server, its farewell not read")
            << Stage::Open << QByteArray(":irc NOTICE pepe :bye\r\n") << QByteArray("x") << false;
    }
    void sendSaysWhetherItWrote()
    {
        QFETCH(Stage, stage);
        QFETCH(QByteArray, unread);
        QFETCH(QByteArray, data);
        QFETCH(bool, written);
        if (!bringTo(stage))
            return;
        if (!unread.isEmpty()) {
            server->write(0, unread);
            server->drop(0);
            QThread::msleep(50); // reaches the client without running the client's event loop
        }
        QCOMPARE(ws->SendStr(data), written);
    }

    // The server ends the connection while the client runs no event loop, so the
    // sending is what finds out: the end is reported once, inside that SendStr.
    void sendFindsTheConnectionBroken_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<SocketEnd>("reason");
        QTest::newRow("server closed") << false << SocketEnd::ClosedByPeer;
        QTest::newRow("server reset") << true << SocketEnd::Broken;
    }
    void sendFindsTheConnectionBroken()
    {
        QFETCH(bool, reset);
        QFETCH(SocketEnd, reason);
        if (!bringTo(Stage::Open))
            return;

        server->drop(0, reset);
        QStringList inTheDiscoveringCall;
        for (int attempt = 0; attempt < 50 && !rec->events.contains("closed"); ++attempt) {
            QThread::msleep(10);
            inTheDiscoveringCall = rec->during([&] { ws->SendStr("PING :x\r\n"); });
        }
        QVERIFY2(rec->events.contains("closed"), qPrintable(rec->events.join(',')));
        inTheDiscoveringCall.removeAll("error"); // an error report alongside is allowed
        QCOMPARE(inTheDiscoveringCall, QStringList{"closed"});

        Settle();
        QCOMPARE(rec->events.count("closed"), 1);
        QVERIFY(!ws->IsOpen());
        QCOMPARE(ws->EndReason(), reason);
        QCOMPARE(rec->during([&] { ws->Close(); }), QStringList{});
    }

    // What the handlers of an IRC session do: close on a final line, reconnect when ended.
    void handlersMayCloseAndReconnect()
    {
        if (!bringTo(Stage::Open))
            return;
        ws->OnDataAvailable = [&] {
            const QByteArray bytes = ws->ReceiveStr();
            rec->events << "data:" + QString::fromLatin1(bytes);
            if (bytes.startsWith("ERROR"))
                ws->Close();
        };
        bool reconnect = true;
        ws->OnSessionClosed = [&] {
            rec->events << "closed";
            if (std::exchange(reconnect, false))
                ws->Connect();
        };

        server->write(0, "ERROR :bye\r\n");
        QVERIFY(rec->waitFor("closed"));
        QVERIFY(server->waitForPeers(2));
        QVERIFY(WaitFor([&] { return ws->IsOpen(); }));
        server->write(1, "hello again");
        QVERIFY(rec->waitFor("data:hello again"));
        Settle();
        QCOMPARE(rec->events, (QStringList{"data:ERROR :bye\r\n", "closed", "data:hello again"}));
    }

    // The peer's end can be known before its last bytes are delivered: the socket took in both
    // and the delivery is still queued (here because the handler left the bytes waiting) when,
    // say, a timer sends a PING. Those bytes must not be lost: they are delivered, and the end is
    // reported after them.
    void sendBeforeTheLastBytesAreDeliveredKeepsThem()
    {
        if (!bringTo(Stage::Open))
            return;
        bool reading = false;
        int declined = 0;
        ws->OnDataAvailable = [&] {
            if (!reading) {
                ++declined;
                return;
            }
            rec->events << "data:" + QString::fromLatin1(ws->ReceiveStr());
        };
        server->write(0, "ERROR :bye\r\n");
        server->drop(0);
        QThread::msleep(50); // both reach the client's system before its event loop runs again
        // One turn of the event loop takes the bytes in, the next one the end; every turn offers
        // the waiting bytes again, so by the third offer the end is known.
        QVERIFY(WaitFor([&] { return declined >= 3; }));

        reading = true;
        ws->SendStr("PING :x\r\n");
        QVERIFY(rec->waitFor("closed"));
        Settle();
        QStringList withoutErrors = rec->events;
        withoutErrors.removeAll("error"); // the PING cannot go; saying so is allowed
        QCOMPARE(withoutErrors, (QStringList{"data:ERROR :bye\r\n", "closed"}));
    }

    // The server sends its last text and closes while the client is busy: the end is known
    // while much of that text still waits, staged for delivery or in the socket's read-ahead.
    // Every byte is delivered, whatever the handlers send meanwhile, and then the end, once.
    void everyByteBeforeTheEndIsDelivered_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("declined"); // offers the handler leaves waiting at first
        QTest::addColumn<bool>("sends");   // the handler sends on every delivery, as a PONG
        QTest::newRow("tail staged") << 100 << 3 << false;
        QTest::newRow("tail staged, sends") << 100 << 3 << true;
        QTest::newRow("read-ahead") << 60000 << 0 << false;
        QTest::newRow("read-ahead, sends") << 60000 << 0 << true;
        QTest::newRow("read-ahead staged, sends") << 60000 << 3 << true;
        QTest::newRow("beyond the read-ahead, sends") << 150000 << 0 << true;
    }
    void everyByteBeforeTheEndIsDelivered()
    {
        QFETCH(int, size);
        QFETCH(int, declined);
        QFETCH(bool, sends);
        if (!bringTo(Stage::Open))
            return;
        QByteArray text;
        for (int i = 0; text.size() < size; ++i)
            text += "line " + QByteArray::number(i) + "\r\n";
        QByteArray got;
        int offers = 0;
        ws->OnDataAvailable = [&] {
            if (++offers <= declined)
                return;
            got += ws->ReceiveStr();
            rec->events << "data";
            if (sends)
                ws->SendStr("PONG :x\r\n");
        };
        server->write(0, text);
        server->drop(0);
        QThread::msleep(50); // the text and the end reach the client before its event loop runs

        QVERIFY(rec->waitFor("closed"));
        Settle();
        QCOMPARE(got.size(), text.size());
        QVERIFY(got == text);
        QCOMPARE(rec->events.count("closed"), 1);
        QCOMPARE(rec->events.constLast(), QString("closed"));
        QCOMPARE(rec->events.count("error"), 0);
        QVERIFY(!ws->IsOpen());
        // A send that reaches the server after its close can be what finds the end.
        if (!sends)
            QCOMPARE(ws->EndReason(), SocketEnd::ClosedByPeer);
    }

    // A send that finds the connection reset while received bytes still wait: the send
    // returns without an event, then the bytes are handled and the end reported after them, so
    // that a handler that sent is never overtaken by the text after its own.
    void sendOnResetConnectionDeliversWaitingBytesThenEnds()
    {
        if (!bringTo(Stage::Open))
            return;
        bool reading = false;
        ws->OnDataAvailable = [&] {
            rec->events << (reading ? "data:" + QString::fromLatin1(ws->ReceiveStr()) : "unread");
        };
        server->write(0, "ERROR :bye\r\n");
        QVERIFY(rec->waitFor("unread"));
        server->drop(0, true);
        QThread::msleep(200); // the reset arrives while no event is handled

        reading = true;
        rec->events.clear();
        QCOMPARE(rec->during([&] { ws->SendStr("PING :x\r\n"); }), QStringList{});
        QVERIFY(rec->waitFor("closed"));
        Settle();
        QCOMPARE(rec->events, (QStringList{"data:ERROR :bye\r\n", "closed"}));
        QVERIFY(!ws->IsOpen());
    }

    // Connect on an open connection ends it first; a handler that reconnects on that end
    // must not leave two connections behind, the older one able to end the newer.
    void connectWhileOpenWithAReconnectingHandler()
    {
        if (!bringTo(Stage::Open))
            return;
        bool reconnect = true;
        ws->OnSessionClosed = [&] {
            rec->events << "closed";
            if (std::exchange(reconnect, false))
                ws->Connect();
        };
        const auto live = [&] {
            QList<int> open;
            for (int i = 0; i < server->count(); ++i)
                if (!server->peer(i).ended)
                    open << i;
            return open;
        };

        ws->Connect();
        QVERIFY(WaitFor([&] { return ws->IsOpen() && server->count() >= 2; }));
        // Give the first connection's end time to reach the server; the count is checked below.
        (void)WaitFor([&] { return live().size() <= 1; });
        Settle();
        QCOMPARE(live().size(), 1);
        const int current = live().constFirst();
        server->write(current, "hello");
        QVERIFY(rec->waitFor("data:hello"));
        Settle();
        QCOMPARE(rec->events, (QStringList{"closed", "data:hello"}));
        QVERIFY(ws->IsOpen());
    }

    void destroyingRaisesNoEvent_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QByteArray>("waiting");
        QTest::newRow("connecting") << Stage::Connecting << QByteArray();
        QTest::newRow("open") << Stage::Open << QByteArray();
        QTest::newRow("open, bytes waiting") << Stage::Open << QByteArray("abc");
    }
    void destroyingRaisesNoEvent()
    {
        QFETCH(Stage, stage);
        QFETCH(QByteArray, waiting);
        if (!bringTo(stage))
            return;
        if (!waiting.isEmpty()) {
            ws->OnDataAvailable = [this] { rec->events << "data"; }; // leaves the bytes waiting
            server->write(0, waiting);
            QVERIFY(rec->waitFor("data"));
            rec->events.clear();
        }

        ws.reset();
        Settle();
        QCOMPARE(rec->events, QStringList{});
        if (stage == Stage::Open)
            QVERIFY(WaitFor([&] { return server->peer(0).ended; }));
    }
};

QTEST_GUILESS_MAIN(TestWSocket)
#include "test_wsocket.moc"
