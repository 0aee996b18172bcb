// Against a real IRC server: ngircd on a free loopback port, with a short ping timeout.
#include "support/AppFixture.h"
#include "support/WindowContents.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"
#include "windows/Unit4.h"

#include <QClipboard>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace {

const char* const kServerBinary = "/usr/sbin/ngircd";
constexpr int kPingTimeout = 2; // seconds of silence before the server pings

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One ngircd on a free loopback port, its configuration in a scratch directory.
class NgircdServer {
public:
    ~NgircdServer()
    {
        process_.terminate();
        process_.waitForFinished(5000);
    }

    // Starts the server with extra lines for its [Options] section; empty when it listens,
    // else what went wrong.
    QString Start(const QString& options = {})
    {
        if (!dir_.isValid())
            return "no scratch directory";
        // The server drops its privileges after reading the configuration.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
        port_ = FreePort();
        QFile config(dir_.filePath("ngircd.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return "cannot write " + config.fileName();
        config.write(QStringLiteral("[Global]\nName = irc.parlotex.test\nInfo = Parlotex test\n"
                                    "Listen = 127.0.0.1\nPorts = %1\nMotdPhrase = \"Hola\"\n"
                                    "[Limits]\nPingTimeout = %2\nPongTimeout = %2\n"
                                    "[Options]\nPAM = no\nDNS = no\nIdent = no\n%3")
                         .arg(port_)
                         .arg(kPingTimeout)
                         .arg(options)
                         .toUtf8());
        config.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(kServerBinary, {"-n", "-f", config.fileName()});
        if (!process_.waitForStarted(5000))
            return "ngircd did not start";
        const bool listening = QTest::qWaitFor(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port_);
                return probe.waitForConnected(200);
            },
            10000);
        return listening ? QString() : QString::fromLocal8Bit(process_.readAll());
    }

    quint16 Port() const { return port_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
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

} // namespace

class TestNgircd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void registersByHandChatsAnswersPingsAndQuits();
    void channelAndPrivateChatFollowAnotherClient();
    void twoLinePasteGoesAsTwoMessages();
    void thirtyLinePasteArrivesWholeAndInOrder();
    void longLineWithAccentsArrivesWholeInPieces();

private:
    // Connects, registers and joins channel, where observer waits; the channel's window.
    TForm2* JoinedChannel(AppFixture& app, const QByteArray& channel);
    TForm4* StatusWindow(TForm1& main);
    void SendCommand(TForm1& main, const QString& line);
    // Connects as tester and registers; the status window, if it opened.
    TForm4* ConnectAndRegister(AppFixture& app, quint16 port);

    NgircdServer server_;
    // A server that sets a user mode at registration, so that its MODE line reaches the client.
    NgircdServer modeServer_;
    quint16 port_ = 0;
};

void TestNgircd::initTestCase()
{
    if (!QFile::exists(kServerBinary))
        QSKIP("ngircd is not installed");
    const QString failure = server_.Start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    port_ = server_.Port();
    const QString modeFailure = modeServer_.Start("DefaultUserModes = i\n");
    QVERIFY2(modeFailure.isEmpty(), qPrintable(modeFailure));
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

TForm4* TestNgircd::ConnectAndRegister(AppFixture& app, quint16 port)
{
    app.setSettings("127.0.0.1", QString::number(port), "tester");
    app.frame().Conectar1->trigger();
    TForm4* status = StatusWindow(app.frame());
    // ngircd sends no lookup notice, so registration is typed by hand.
    SendCommand(app.frame(), "NICK tester");
    SendCommand(app.frame(), "USER tester 0 * :Probando Parlotex");
    return status;
}

void TestNgircd::registersByHandChatsAnswersPingsAndQuits()
{
    Observer observer;
    QVERIFY(observer.Join(port_, "#parlotex"));

    AppFixture app;
    TForm1& main = app.frame();
    QPointer<TForm4> status = ConnectAndRegister(app, port_);
    QVERIFY(status);
    QVERIFY2(QTest::qWaitFor(
                 [&] { return status && status->Memo1->Text().contains(" 001 tester "); }, 5000),
             status ? status->Memo1->Text().constData() : "gone");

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

void TestNgircd::channelAndPrivateChatFollowAnotherClient()
{
    const quint16 port = modeServer_.Port();
    Observer observer;
    QVERIFY(observer.Join(port, "#parlotex"));

    AppFixture app;
    TForm1& main = app.frame();
    QVERIFY(ConnectAndRegister(app, port));

    // The server's MODE line opens the chooser; "Entrar" joins.
    AnswerChooserWith("parlotex");
    QVERIFY(QTest::qWaitFor([&] { return !app.windows("#parlotex").isEmpty(); }, 5000));
    QPointer<TForm2> channel = qobject_cast<TForm2*>(app.windows("#parlotex").constFirst());
    QVERIFY(channel);
    // Our JOIN's echo lists us, the names reply adds who was there.
    QTRY_COMPARE_WITH_TIMEOUT(Listed(channel), (QStringList{"tester", "observer"}), 5000);
    QCOMPARE(Shown(channel), QStringList{"***Ha entrado en el Canal tester"});
    QCOMPARE(Shown(StatusWindow(main)).count("Conectado al Servidor , puede entrar en un Canal"),
             1);

    QTest::keyClicks(channel->Edit1, "hola a todos");
    QTest::keyClick(channel->Edit1, Qt::Key_Return);
    QVERIFY(observer.WaitForLineFrom("tester", " PRIVMSG #parlotex :hola a todos"));
    QCOMPARE(Shown(channel).constLast(), QStringLiteral("<tester> hola a todos"));

    // A second client comes in and speaks in the channel and in private.
    Observer ana("ana");
    QVERIFY(ana.Join(port, "#parlotex"));
    QTRY_COMPARE_WITH_TIMEOUT(Listed(channel), (QStringList{"tester", "observer", "ana"}), 5000);
    QCOMPARE(Shown(channel).constLast(), QStringLiteral("***Ha entrado en el Canal ana"));
    ana.Send("PRIVMSG #parlotex :hola canal\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(Shown(channel).constLast(), QStringLiteral("<ana> hola canal"), 5000);
    ana.Send("PRIVMSG tester :hola en privado\r\n");
    QVERIFY(QTest::qWaitFor([&] { return !app.windows("ana").isEmpty(); }, 5000));
    QPointer<ConversationWindow> peer = app.windows("ana").constFirst();
    QCOMPARE(peer->Kind(), WindowKind::Private);
    QCOMPARE(main.MDIChildren(0), peer.data());
    QCOMPARE(Shown(peer), QStringList{"<ana> hola en privado"});

    ana.Send("PART #parlotex :ahora vuelvo\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(Listed(channel), (QStringList{"tester", "observer"}), 5000);
    QCOMPARE(Shown(channel).constLast(), QStringLiteral("***Ha salido del Canal ana"));
    ana.Send("JOIN #parlotex\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(Listed(channel), (QStringList{"tester", "observer", "ana"}), 5000);
    QCOMPARE(Shown(channel).count("***Ha entrado en el Canal ana"), 2);

    ana.Send("NICK anita\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(Listed(channel), (QStringList{"tester", "observer", "anita"}), 5000);
    QCOMPARE(Shown(channel).constLast(), QStringLiteral("***ana ha cambiado su Nick por anita"));
    QVERIFY(peer);
    QCOMPARE(peer->windowTitle(), QStringLiteral("anita"));

    ana.Send("QUIT :hasta luego\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(Listed(channel), (QStringList{"tester", "observer"}), 5000);
    QCOMPARE(Shown(channel).constLast(), QStringLiteral("***Se ha desconectado anita"));
    QVERIFY(QTest::qWaitFor([&] { return peer.isNull(); }, 5000));
    QVERIFY(app.windows("anita").isEmpty());

    // Closing the channel window leaves the channel, as the server tells the others.
    channel->close();
    QVERIFY(observer.WaitForLineFrom("tester", " PART #parlotex"));
    QVERIFY(QTest::qWaitFor([&] { return channel.isNull(); }, 5000));
    QVERIFY(StatusWindow(main)->Memo1->Text().contains("Saliendo del Canal #parlotex\r\n"));
    QCOMPARE(app.stuckDialogs, QStringList());
}

void TestNgircd::twoLinePasteGoesAsTwoMessages()
{
    Observer observer;
    QVERIFY(observer.Join(port_, "#pegado"));
    AppFixture app;
    QPointer<TForm4> status = ConnectAndRegister(app, port_);
    QVERIFY(QTest::qWaitFor(
        [&] { return status && status->Memo1->Text().contains(" 001 tester "); }, 5000));
    AnswerChooserWith("pegado");
    app.frame().EntrarenCanal1->trigger();
    QVERIFY(!app.windows("#pegado").isEmpty());
    QPointer<TForm2> channel = qobject_cast<TForm2*>(app.windows("#pegado").constFirst());
    QVERIFY(channel);
    QTRY_COMPARE_WITH_TIMEOUT(Shown(channel), QStringList{"***Ha entrado en el Canal tester"},
                              5000);

    QGuiApplication::clipboard()->setText("hola\r\nQUIT :adios");
    QTest::keyClick(channel->Edit1, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(channel->Edit1, Qt::Key_Return);
    QVERIFY(observer.WaitForLineFrom("tester", " PRIVMSG #pegado :QUIT :adios"));
    QVERIFY(observer.WaitForLineFrom("tester", " PRIVMSG #pegado :hola\r"));

    // Still connected: the next line arrives too, and nobody saw us quit.
    QTest::keyClicks(channel->Edit1, "sigo");
    QTest::keyClick(channel->Edit1, Qt::Key_Return);
    QVERIFY(observer.WaitForLineFrom("tester", " PRIVMSG #pegado :sigo"));
    QVERIFY(!observer.Received().contains(" QUIT "));
    QVERIFY(channel);
    QCOMPARE(Shown(channel), (QStringList{"***Ha entrado en el Canal tester", "<tester> hola",
                                          "<tester> QUIT :adios", "<tester> sigo"}));
}

TForm2* TestNgircd::JoinedChannel(AppFixture& app, const QByteArray& channel)
{
    QPointer<TForm4> status = ConnectAndRegister(app, port_);
    if (!QTest::qWaitFor(
            [&] { return status && status->Memo1->Text().contains(" 001 tester "); }, 5000))
        return nullptr;
    AnswerChooserWith(QString::fromUtf8(channel));
    app.frame().EntrarenCanal1->trigger();
    const QList<ConversationWindow*> windows = app.windows("#" + channel);
    QPointer<TForm2> window = windows.isEmpty() ? nullptr : qobject_cast<TForm2*>(windows[0]);
    const bool joined = QTest::qWaitFor(
        [&] { return window && Shown(window).contains("***Ha entrado en el Canal tester"); },
        10000);
    return joined ? window.data() : nullptr;
}

void TestNgircd::thirtyLinePasteArrivesWholeAndInOrder()
{
    Observer observer;
    QVERIFY(observer.Join(port_, "#pegado"));
    AppFixture app;
    QPointer<TForm2> channel = JoinedChannel(app, "pegado");
    QVERIFY(channel);

    QStringList paste;
    QList<QByteArray> expected;
    for (int i = 1; i <= 30; ++i) {
        paste.append(QStringLiteral("mensaje %1 del texto").arg(i));
        expected.append(paste.constLast().toUtf8());
    }
    QGuiApplication::clipboard()->setText(paste.join("\n"));
    QTest::keyClick(channel->Edit1, Qt::Key_V, Qt::ControlModifier);
    auto asked = std::make_shared<Asked>();
    AnswerQuestion(QMessageBox::Yes, asked);
    QTest::keyClick(channel->Edit1, Qt::Key_Return);
    QVERIFY(asked->asked);
    QVERIFY2(asked->text.startsWith(QStringLiteral("¿Enviar 30 líneas a #pegado?")),
             qPrintable(asked->text));

    // Paced: about a minute for the lot, while the server pings every two seconds.
    QVERIFY(observer.WaitForLineFrom("tester", " PRIVMSG #pegado :mensaje 30 del texto", 150000));
    QCOMPARE(observer.MessagesFrom("tester", "#pegado"), expected);
    QVERIFY(!observer.Received().contains(" QUIT "));
    QVERIFY(app.frame().WSocket1->IsOpen());
    QVERIFY(channel);
    QCOMPARE(Shown(channel).size(), 31);
    QCOMPARE(Shown(channel).constLast(), QStringLiteral("<tester> mensaje 30 del texto"));
    QCOMPARE(app.stuckDialogs, QStringList());
}

void TestNgircd::longLineWithAccentsArrivesWholeInPieces()
{
    Observer observer;
    QVERIFY(observer.Join(port_, "#largo"));
    AppFixture app;
    QPointer<TForm2> channel = JoinedChannel(app, "largo");
    QVERIFY(channel);

    QString line;
    while (line.size() < 1500)
        line += QStringLiteral("Él caminó por la orilla del río, sin prisa y con ilusión. ");
    line.truncate(1500);
    line.back() = u'x'; // no blank at the very end, which the server would drop
    QGuiApplication::clipboard()->setText(line);
    QTest::keyClick(channel->Edit1, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(channel->Edit1, Qt::Key_Return);

    const QByteArray bytes = line.toUtf8();
    // Each piece ends after a blank, which the server drops at the end of the line it relays:
    // put back, the pieces give the text again. Long lines go slower, so this takes a while.
    QVERIFY(QTest::qWaitFor(
        [&] { return observer.MessagesFrom("tester", "#largo").join(' ') == bytes; }, 90000));
    const QList<QByteArray> pieces = observer.MessagesFrom("tester", "#largo");
    QVERIFY(pieces.size() > 1);
    QVERIFY(!observer.Received().contains(" QUIT "));
    QVERIFY(app.frame().WSocket1->IsOpen());
    QVERIFY(channel);
    QStringList echoes;
    for (const QByteArray& piece : pieces)
        echoes.append(QStringLiteral("<tester> ") + QString::fromUtf8(piece));
    QStringList shown = Shown(channel).mid(1);
    for (QString& echo : shown)
        echo = echo.trimmed();
    QCOMPARE(shown, echoes);
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestNgircd test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_ngircd.moc"
