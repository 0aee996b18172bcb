// Against a real IRC server: ngircd on a free loopback port, with a short ping timeout.
#include "support/AppFixture.h"
#include "support/NgircdServer.h"
#include "support/WindowContents.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"
#include "windows/Unit4.h"

#include <QClipboard>
#include <QFile>
#include <QtTest>
#include <algorithm>

// Drives the application's main window against running ngircd servers, with Observer clients
// reading what the server relays, so that a test checks both what the windows show and what other
// users receive. initTestCase starts the two servers once and the slots share them, while each
// slot builds its own AppFixture and Observer. The observer joins the channel first, because a
// server relays channel traffic only to those already in it. ConnectAndRegister brings the client
// online, and JoinedChannel goes on from there through the channel chooser to a joined window.
// Replies come asynchronously, so the waits run the event loop.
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
    // Connects as tester and registers; the status window, if it opened.
    TForm4* ConnectAndRegister(AppFixture& app, quint16 port);

    NgircdServer server_;
    // A server that sets a user mode at registration, so that its MODE line reaches the client.
    NgircdServer modeServer_;
    quint16 port_ = 0;
};

void TestNgircd::initTestCase()
{
    // QSKIP in initTestCase skips the whole class, so a machine without the server reports a skip
    // and not a row of failures.
    if (!QFile::exists(kServerBinary))
        QSKIP("ngircd is not installed");
    // Start returns the reason for a failure, and an empty string means success. A failed check
    // here keeps the test slots from running, so they can rely on port_ being set.
    const QString failure = server_.Start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    port_ = server_.Port();
    const QString modeFailure = modeServer_.Start("DefaultUserModes = i\n");
    QVERIFY2(modeFailure.isEmpty(), qPrintable(modeFailure));
}

TForm4* TestNgircd::ConnectAndRegister(AppFixture& app, quint16 port)
{
    app.setSettings("127.0.0.1", QString::number(port), "tester");
    app.frame().Conectar1->trigger();
    // The window is looked up with no wait, so it has to open within the trigger itself. Callers
    // that go on waiting for its text keep it in a QPointer, because it can be destroyed while the
    // event loop runs.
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
    // 001 is the server's welcome reply, which ends registration; a JOIN sent before it would be
    // refused.
    QVERIFY2(QTest::qWaitFor(
                 [&] { return status && status->Memo1->Text().contains(" 001 tester "); }, 5000),
             status ? status->Memo1->Text().constData() : "gone");

    SendCommand(main, "JOIN #parlotex");
    QVERIFY(observer.WaitFor(":tester!"));
    QVERIFY(observer.Received().contains(" JOIN :#parlotex"));

    // Idle past the server's ping and pong timeouts: answered pings keep the connection.
    const int idle = 3 * kPingTimeout * 1000 + 1000;
    // This wait ends at the first PONG in the status text, which may come early. The fixed wait
    // after it is what takes the client through further ping rounds.
    QVERIFY(QTest::qWaitFor([&] { return status->Memo1->Text().contains("PONG "); }, idle));
    QTest::qWait(2 * kPingTimeout * 1000);
    // The one child is the status window: a JOIN typed as a raw command opens no channel window.
    QCOMPARE(main.MDIChildCount(), 1);
    QVERIFY(!observer.Received().contains(" QUIT "));

    // The windows must be gone as soon as the trigger returns, so their count is checked without a
    // wait. The QUIT has to travel through the server to the observer and is waited for.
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
    // The chooser opens while this wait runs the event loop, so its answer had to be set up
    // beforehand. The answer names the channel without #, but the window is found under the name
    // with it.
    QVERIFY(QTest::qWaitFor([&] { return !app.windows("#parlotex").isEmpty(); }, 5000));
    QPointer<TForm2> channel = qobject_cast<TForm2*>(app.windows("#parlotex").constFirst());
    QVERIFY(channel);
    // Our JOIN's echo lists us, the names reply adds who was there.
    QTRY_COMPARE_WITH_TIMEOUT(Listed(channel), (QStringList{"tester", "observer"}), 5000);
    // Only our own arrival is announced. The observer, known from the names reply, is listed
    // without a line of its own.
    QCOMPARE(Shown(channel), QStringList{"***Ha entrado en el Canal tester"});
    QCOMPARE(Shown(StatusWindow(main)).count("Conectado al Servidor , puede entrar en un Canal"),
             1);

    QTest::keyClicks(channel->Edit1, "hola a todos");
    QTest::keyClick(channel->Edit1, Qt::Key_Return);
    QVERIFY(observer.WaitForLineFrom("tester", " PRIVMSG #parlotex :hola a todos"));
    // A server does not send a PRIVMSG back to its sender, so this line is the client's own echo.
    QCOMPARE(Shown(channel).constLast(), QStringLiteral("<tester> hola a todos"));

    // A second client comes in and speaks in the channel and in private.
    Observer ana("ana");
    QVERIFY(ana.Join(port, "#parlotex"));
    // The order counts: a newcomer goes to the end, where a sorted list would put ana first.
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
    // The pointer still being set shows that the rename kept the same private window and only
    // changed its title.
    QVERIFY(peer);
    QCOMPARE(peer->windowTitle(), QStringLiteral("anita"));

    ana.Send("QUIT :hasta luego\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(Listed(channel), (QStringList{"tester", "observer"}), 5000);
    QCOMPARE(Shown(channel).constLast(), QStringLiteral("***Se ha desconectado anita"));
    // A QUIT closes the private window as well, while the PART earlier left it open.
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
    // No MODE line opens the chooser on this server, so the action does. The window is expected as
    // soon as the trigger returns, but its first line appears only once the server confirms the
    // JOIN.
    app.frame().EntrarenCanal1->trigger();
    QVERIFY(!app.windows("#pegado").isEmpty());
    QPointer<TForm2> channel = qobject_cast<TForm2*>(app.windows("#pegado").constFirst());
    QVERIFY(channel);
    QTRY_COMPARE_WITH_TIMEOUT(Shown(channel), QStringList{"***Ha entrado en el Canal tester"},
                              5000);

    // The second line is an IRC command in its own right. Sent raw after the line break, it would
    // make the server disconnect the client; it must travel as the text of a second PRIVMSG.
    QGuiApplication::clipboard()->setText("hola\r\nQUIT :adios");
    QTest::keyClick(channel->Edit1, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(channel->Edit1, Qt::Key_Return);
    QVERIFY(observer.WaitForLineFrom("tester", " PRIVMSG #pegado :QUIT :adios"));
    // The \r marks the end of the relayed line, so hola must be a whole message and not the start
    // of a longer one.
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
    // Any failed step ends in nullptr: no welcome within 5 seconds, no window, a window of another
    // type, or no join line within 10 seconds. The QPointer also covers a window destroyed during
    // the wait, so callers need only check the result.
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
    // The question comes up while Return is being handled, so the answer is set up before the key
    // press and asked can be checked right after it.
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
    // One join line plus 30 echoes.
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
    // The sentence has 58 characters, so 26 copies give 1508, cut to 1500. The accented letters
    // take two bytes each in UTF-8, and the total is far over the 512 bytes IRC allows a line, so
    // the text has to be split.
    while (line.size() < 1500)
        line += QStringLiteral("Él caminó por la orilla del río, sin prisa y con ilusión. ");
    line.truncate(1500);
    line.back() = u'x'; // no blank at the very end, which the server would drop
    QGuiApplication::clipboard()->setText(line);
    QTest::keyClick(channel->Edit1, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(channel->Edit1, Qt::Key_Return);

    // Joining puts one blank between pieces. A cut inside a word or a two-byte letter would leave
    // a blank that the original lacks, and the comparison would never hold.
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
    // The first line shown is the join notice. The client's echoes keep the blank at the end of a
    // piece that the server dropped, so they are trimmed before the comparison.
    QStringList shown = Shown(channel).mid(1);
    for (QString& echo : shown)
        echo = echo.trimmed();
    QCOMPARE(shown, echoes);
}

int main(int argc, char** argv)
{
    // The application object has to exist before any window is built and must outlive the tests.
    // The result of qExec becomes the exit code, 0 when everything passed.
    Application app(argc, argv);
    TestNgircd test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_ngircd.moc"
