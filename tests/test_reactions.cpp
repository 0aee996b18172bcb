// The reactions to received text, driven over a window list without widgets: one chunk in,
// then the windows' conversations, the settings and the bytes sent are checked.
#include "support/FakeWindows.h"

#include "platform/Failure.h"
#include "protocol/Reactions.h"

#include <QTest>

using Lines = QList<QByteArray>;

class TestReactions : public QObject {
    Q_OBJECT
private slots:
    void registrar_data();
    void registrar();
    void statusLinesReachOnlyStatusWindows();
    void pingAnswered_data();
    void pingAnswered();
    void linesOfAChunkRunInOrder();
    void connectionEndingInASendLeavesNoWindowUsed();
    void modeLineOpensTheJoinCommandOncePerStatusWindow_data();
    void modeLineOpensTheJoinCommandOncePerStatusWindow();
    void failingJoinCommandEndsItsLineOnly();
};

void TestReactions::registrar_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("full");
    QTest::addColumn<QByteArray>("userLine");
    QTest::newRow("as set") << QByteArray("juan") << QByteArray("Juan Perez")
                            << QByteArray("USER juan \"\" \"\" :Juan Perez");
    QTest::newRow("empty user and full name") << QByteArray() << QByteArray()
                                              << QByteArray("USER SoyYo \"\" \"\" :MiNombre");
    QTest::newRow("a blank is not empty") << QByteArray(" ") << QByteArray(" ")
                                          << QByteArray("USER   \"\" \"\" : ");
}

void TestReactions::registrar()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, full);
    QFETCH(QByteArray, userLine);
    FakeWindows windows;
    windows.settings[Setting::User] = user;
    windows.settings[Setting::FullName] = full;
    FakeWindow* status = windows.Add(WindowKind::Status, "#Status");
    status->lines = {"old traffic"};
    Reactions reactions(windows);

    reactions.ProcesarLineas(":irc.example.org NOTICE IP_LOOKUP :Looking up your hostname\r\n");

    QCOMPARE(windows.sent, "NICK pepe\r\n" + userLine + "\r\n");
    QCOMPARE(status->lines, (Lines{"NICK pepe", userLine, "Conectando al Servidor"}));
    // The defaults stay in the settings for every later reading.
    QCOMPARE(windows.settings[Setting::User], user.isEmpty() ? QByteArray("SoyYo") : user);
    QCOMPARE(windows.settings[Setting::FullName], full.isEmpty() ? QByteArray("MiNombre") : full);
}

void TestReactions::statusLinesReachOnlyStatusWindows()
{
    FakeWindows windows;
    FakeWindow* first = windows.Add(WindowKind::Status, "#Status");
    FakeWindow* channel = windows.Add(WindowKind::Channel, "#Status"); // a channel named Status
    FakeWindow* other = windows.Add(WindowKind::Private, "ana");
    FakeWindow* second = windows.Add(WindowKind::Status, "#Status");
    // The status/private class is known by its caption.
    FakeWindow* renamed = windows.Add(WindowKind::Private, "#Status");
    Reactions reactions(windows);

    reactions.ProcesarLineas("PING :abc\r\n");

    for (FakeWindow* status : {first, second, renamed})
        QCOMPARE(status->lines, Lines{"PONG abc"});
    QCOMPARE(channel->lines, Lines{});
    QCOMPARE(other->lines, Lines{});
}

void TestReactions::pingAnswered_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("token after colon") << QByteArray("PING :irc.example.org\r\n")
                                       << QByteArray("PONG irc.example.org");
    QTest::newRow("later colons and blanks kept") << QByteArray("PING :a b:c \r\n")
                                                  << QByteArray("PONG a b:c ");
    QTest::newRow("blanks before the word") << QByteArray("  PING :x\r\n") << QByteArray("PONG x");
    QTest::newRow("no colon: the parameter") << QByteArray("PING abc\r\n")
                                             << QByteArray("PONG abc");
    QTest::newRow("with a server prefix: not a ping")
        << QByteArray(":irc.example.org PING :x\r\n") << QByteArray();
}

void TestReactions::pingAnswered()
{
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArray, answer);
    FakeWindows windows;
    FakeWindow* status = windows.Add(WindowKind::Status, "#Status");
    Reactions reactions(windows);

    reactions.ProcesarLineas(chunk);

    QCOMPARE(windows.sent, answer.isEmpty() ? QByteArray() : answer + "\r\n");
    QCOMPARE(status->lines, answer.isEmpty() ? Lines{} : Lines{answer});
}

void TestReactions::linesOfAChunkRunInOrder()
{
    FakeWindows windows;
    FakeWindow* status = windows.Add(WindowKind::Status, "#Status");
    Reactions reactions(windows);

    // The last piece has no line end yet: it waits for the rest of its line.
    reactions.ProcesarLineas("PING :1\r\n:srv NOTICE IP_LOOKUP :x\r\nPING :2\r\nPI");
    QCOMPARE(windows.sent, QByteArray("PONG 1\r\nNICK pepe\r\nUSER juan \"\" \"\" :Juan Perez\r\n"
                                      "PONG 2\r\n"));
    QCOMPARE(status->lines.constLast(), QByteArray("PONG 2"));
    reactions.ProcesarLineas("NG :3\r\n");
    QVERIFY(windows.sent.endsWith("PONG 2\r\nPONG 3\r\n"));
}

void TestReactions::connectionEndingInASendLeavesNoWindowUsed()
{
    FakeWindows windows;
    windows.Add(WindowKind::Status, "#Status");
    windows.Add(WindowKind::Private, "ana");
    windows.Add(WindowKind::Status, "#Status");
    windows.onSend = [&](const QByteArray&) { windows.RemoveAll(); };
    Reactions reactions(windows);

    reactions.ProcesarLineas(":srv NOTICE IP_LOOKUP :x\r\nPING :1\r\n");

    QCOMPARE(windows.Count(), 0);
    QCOMPARE(windows.usesAfterLeaving, 0);
    QCOMPARE(windows.sent, QByteArray("NICK pepe\r\nUSER juan \"\" \"\" :Juan Perez\r\nPONG 1\r\n"));
}

// What the join command's dialog does while the walk of a mode line waits for it.
enum class DuringJoin { Nothing, OpensChannelWindow, EndsConnection };
Q_DECLARE_METATYPE(DuringJoin)

void TestReactions::modeLineOpensTheJoinCommandOncePerStatusWindow_data()
{
    QTest::addColumn<int>("statusWindows");
    QTest::addColumn<DuringJoin>("duringJoin");
    QTest::addColumn<int>("joins");
    QTest::newRow("one status window") << 1 << DuringJoin::Nothing << 1;
    QTest::newRow("a new channel window moves it back") << 1 << DuringJoin::OpensChannelWindow << 1;
    QTest::newRow("two, each moved back") << 2 << DuringJoin::OpensChannelWindow << 2;
    QTest::newRow("none") << 0 << DuringJoin::Nothing << 0;
    QTest::newRow("the connection ends in the dialog") << 2 << DuringJoin::EndsConnection << 1;
}

void TestReactions::modeLineOpensTheJoinCommandOncePerStatusWindow()
{
    QFETCH(int, statusWindows);
    QFETCH(DuringJoin, duringJoin);
    QFETCH(int, joins);
    FakeWindows windows;
    QList<FakeWindow*> statuses;
    windows.Add(WindowKind::Channel, "#Status");
    for (int i = 0; i < statusWindows; ++i) {
        statuses.append(windows.Add(WindowKind::Status, "#Status"));
        windows.Add(WindowKind::Private, "ana");
    }
    windows.onJoinCommand = [&] {
        if (duringJoin == DuringJoin::OpensChannelWindow)
            windows.Add(WindowKind::Channel, "#linux");
        else if (duringJoin == DuringJoin::EndsConnection)
            windows.RemoveAll();
    };
    Reactions reactions(windows);

    reactions.ProcesarLineas(":pepe MODE pepe :+i\r\n");

    QCOMPARE(windows.joinCommands, joins);
    QCOMPARE(windows.usesAfterLeaving, 0);
    int noticed = 0;
    for (FakeWindow* status : statuses) {
        QVERIFY(status->lines.size() <= 1);
        noticed += status->lines.size();
        if (!status->lines.isEmpty())
            QCOMPARE(status->lines.constFirst(),
                     QByteArray("Conectado al Servidor , puede entrar en un Canal"));
    }
    QCOMPARE(noticed, joins);

    // A message that holds " MODE " is only a message.
    reactions.ProcesarLineas(":ana!a@h PRIVMSG #c :ver MODE aqui\r\n");
    QCOMPARE(windows.joinCommands, joins);
}

void TestReactions::failingJoinCommandEndsItsLineOnly()
{
    FakeWindows windows;
    FakeWindow* status = windows.Add(WindowKind::Status, "#Status");
    windows.onJoinCommand = [] { throw Failure(QStringLiteral("Cannot make a visible window modal")); };
    Reactions reactions(windows);

    reactions.ProcesarLineas(":srv MODE pepe :+i\r\nPING :1\r\n");

    QCOMPARE(windows.joinCommands, 1);
    QCOMPARE(windows.sent, QByteArray("PONG 1\r\n"));
    QCOMPARE(status->lines, (Lines{"Conectado al Servidor , puede entrar en un Canal", "PONG 1"}));
}

QTEST_GUILESS_MAIN(TestReactions)
#include "test_reactions.moc"
