// The reactions to received text, driven over a window list without widgets: one chunk in,
// then the windows' conversations, the settings and the bytes sent are checked.
#include "support/FakeWindows.h"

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

QTEST_GUILESS_MAIN(TestReactions)
#include "test_reactions.moc"
