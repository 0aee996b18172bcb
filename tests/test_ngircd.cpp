// Against a real IRC server: ngircd on a free loopback port, with a short ping timeout.
#include "support/AppFixture.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "windows/Memo.h"
#include "windows/Unit4.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char* const kServerBinary = "/usr/sbin/ngircd";
constexpr int kPingTimeout = 2; // seconds of silence before the server pings

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A raw client in the test's channel, to see what the server tells others about us.
class Observer {
public:
    bool Join(quint16 port, const QByteArray& channel)
    {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        if (!socket_.waitForConnected(5000))
            return false;
        Send("NICK observer\r\nUSER observer 0 * :Observer\r\n");
        if (!WaitFor(" 001 observer "))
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
        return QTest::qWaitFor(
            [&] {
                received_ += socket_.readAll();
                return received_.contains(text);
            },
            ms);
    }
    const QByteArray& Received() const { return received_; }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

} // namespace

class TestNgircd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void registersByHandChatsAnswersPingsAndQuits();

private:
    TForm4* StatusWindow(TForm1& main);
    void SendCommand(TForm1& main, const QString& line);

    QTemporaryDir dir_;
    QProcess server_;
    quint16 port_ = 0;
};

void TestNgircd::initTestCase()
{
    if (!QFile::exists(kServerBinary))
        QSKIP("ngircd is not installed");
    QVERIFY(dir_.isValid());
    // The server drops its privileges after reading the configuration.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    port_ = FreePort();
    QFile config(dir_.filePath("ngircd.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("[Global]\nName = irc.parlotex.test\nInfo = Parlotex test\n"
                                "Listen = 127.0.0.1\nPorts = %1\nMotdPhrase = \"Hola\"\n"
                                "[Limits]\nPingTimeout = %2\nPongTimeout = %2\n"
                                "[Options]\nPAM = no\nDNS = no\nIdent = no\n")
                     .arg(port_)
                     .arg(kPingTimeout)
                     .toUtf8());
    config.close();
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.start(kServerBinary, {"-n", "-f", config.fileName()});
    QVERIFY(server_.waitForStarted(5000));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     QTcpSocket probe;
                     probe.connectToHost(QHostAddress::LocalHost, port_);
                     return probe.waitForConnected(200);
                 },
                 10000),
             server_.readAll().constData());
}

void TestNgircd::cleanupTestCase()
{
    server_.terminate();
    server_.waitForFinished(5000);
}

TForm4* TestNgircd::StatusWindow(TForm1& main)
{
    for (int i = 0; i < main.MDIChildCount(); ++i)
        if (main.MDIChildren(i)->Caption() == "#Status")
            return static_cast<TForm4*>(main.MDIChildren(i));
    return nullptr;
}

void TestNgircd::SendCommand(TForm1& main, const QString& line)
{
    AnswerInputBox(line);
    main.EnviarMensaje1->trigger();
}

void TestNgircd::registersByHandChatsAnswersPingsAndQuits()
{
    Observer observer;
    QVERIFY(observer.Join(port_, "#parlotex"));

    AppFixture app;
    TForm1& main = app.frame();
    app.setSettings("127.0.0.1", QString::number(port_), "tester");
    main.Conectar1->trigger();
    QPointer<TForm4> status = StatusWindow(main);
    QVERIFY(status);

    // ngircd sends no lookup notice, so registration is typed by hand.
    SendCommand(main, "NICK tester");
    SendCommand(main, "USER tester 0 * :Probando Parlotex");
    QVERIFY2(QTest::qWaitFor([&] { return status && status->Memo1->Text().contains(" 001 tester "); }, 5000), status ? status->Memo1->Text().constData() : "gone");

    SendCommand(main, "JOIN #parlotex");
    QVERIFY(observer.WaitFor(":tester!"));
    QVERIFY(observer.Received().contains(" JOIN :#parlotex"));

    // Idle past the server's ping and pong timeouts: answered pings keep the connection.
    const int idle = 3 * kPingTimeout * 1000 + 1000;
    QVERIFY(QTest::qWaitFor([&] { return status->Memo1->Text().contains("PONG "); }, idle));
    QTest::qWait(2 * kPingTimeout * 1000);
    QCOMPARE(main.MDIChildCount(), 1);
    QVERIFY(!observer.Received().contains(" QUIT "));

    main.Desconectar1->trigger();
    QCOMPARE(main.MDIChildCount(), 0);
    QVERIFY(observer.WaitFor(" QUIT :"));
    QVERIFY(main.Conectar1->isEnabled());
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestNgircd test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_ngircd.moc"
