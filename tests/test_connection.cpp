// The connection driven through the menu against a scripted IRC server that sends exact bytes in
// exact chunks: Conectar's checks, received chunks, registration, PING, Enviar Comando,
// Desconectar, and a connection the server ends, refuses or cannot be made.
#include "support/AppTest.h"

#include "platform/WSocket.h"

#include <QListWidget>
#include <QThread>
#include <QToolButton>

// Runs the client inside a Qt Test program and compares what it shows with the bytes its loopback
// server received. Qt Test calls init() before and cleanup() after every data row, so a test
// starts from the state that AppTest sets up and reaches it through frame(), app_ and server_.
// Functions ending in _data fill a table, and the test of the same name fetches one row per run.
// Modal boxes are handled by helpers that must be armed before the action that opens the box.
// Network effects are awaited with the QTRY macros, and effects due by the time a menu trigger
// returns are compared at once.
class TestConnection : public QObject, protected AppTest {
    Q_OBJECT
private slots:
    // Qt Test finds init() and cleanup() among this class's own slots, so the functions of the
    // AppTest base need these forwarders to be run.
    void init() { AppTest::init(); }
    void cleanup() { AppTest::cleanup(); }

    void conectarValidatesSettings_data();
    void conectarValidatesSettings();
    void conectarOpensStatusWindowAndResetsChannelDialog();
    void receivedChunkShownAsOnePiece_data();
    void receivedChunkShownAsOnePiece();
    void lookupNoticeRegisters_data();
    void lookupNoticeRegisters();
    void pingAnswered_data();
    void pingAnswered();
    void enviarComando_data();
    void enviarComando();
    void desconectarSendsQuitAndClosesWindows();
    void everyReceivedByteHandledBeforeTheEnd();
    void connectionEndIsTold_data();
    void connectionEndIsTold();
    void failedAttemptsLeaveNoWindow();
    void conectarBeforeTheEndIsTold();
};

namespace {

// What the box that tells an end showed, and what was left when it opened.
struct ToldEnd {
    QString text;
    QString caption;
    // Starts at -1 so that a box that never opened cannot pass for one that opened with 0 windows
    // left.
    int windowsWhileOpen = -1;
};

// Answers the next box, keeping its words and the number of windows while it is open.
void AnswerEndBox(TForm1& frame, ToldEnd& told)
{
    // Both lambdas work on the caller's objects by reference, so frame and told must live until
    // the box has been answered. The second lambda accepts QMessageBox only, which is what makes
    // the static_cast in the first one valid.
    AnswerNextModal(
        [&frame, &told](QWidget* box) {
            // The words and the window count are taken before CloseModal, while the box still
            // exists and the application is in the state the user would see.
            told.text = static_cast<QMessageBox*>(box)->text();
            told.caption = box->windowTitle();
            told.windowsWhileOpen = frame.MDIChildCount();
            CloseModal(box);
        },
        [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; });
}

// A port on which nothing listens: one that had a listener a moment ago.
QString RefusingPort()
{
    // The returned string is built before the local server is destroyed, so the number survives
    // while its listener goes away on return.
    LoopbackServer gone;
    return gone.port();
}

} // namespace

// ---- Conectar ----

void TestConnection::conectarValidatesSettings_data()
{
    // The order of the columns is the order of the << values in the rows below, and QFETCH must
    // name the same types.
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("full");
    QTest::addColumn<bool>("accepted");

    // The server port is filled in by the test where this column says "server".
    QTest::newRow("server of blanks") << "   "
                                      << "server"
                                      << "pepe"
                                      << "juan"
                                      << "Juan" << false;
    QTest::newRow("empty port") << "127.0.0.1"
                                << ""
                                << "pepe"
                                << "juan"
                                << "Juan" << false;
    QTest::newRow("nick of blanks") << "127.0.0.1"
                                    << "server"
                                    << "  "
                                    << "juan"
                                    << "Juan" << false;
    // Tab, 0x01, space and 0x1F: the nick is not empty, yet it holds nothing visible and has to be
    // refused like one of blanks.
    QTest::newRow("nick of control characters") << "127.0.0.1"
                                                << "server"
                                                << "\t\x01 \x1f"
                                                << "juan"
                                                << "Juan" << false;
    // User name and full name are optional here; lookupNoticeRegisters shows the defaults that
    // replace them when registering.
    QTest::newRow("empty user name") << "127.0.0.1"
                                     << "server"
                                     << "pepe"
                                     << ""
                                     << "Juan" << true;
    QTest::newRow("empty full name") << "127.0.0.1"
                                     << "server"
                                     << "pepe"
                                     << "juan"
                                     << "" << true;
}

void TestConnection::conectarValidatesSettings()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, nick);
    QFETCH(QString, user);
    QFETCH(QString, full);
    QFETCH(bool, accepted);

    // Qt Test runs the _data function before init() of the first row, so the port of the running
    // server can only be put in at this point.
    setSettings(host, port == "server" ? server_->port() : port, nick, user, full);
    // A marker in the channel dialog: a refused attempt must leave it alone, whereas a successful
    // one overwrites it.
    app_->forms->Form5.Edit1->setText("otro");

    if (accepted) {
        UnexpectedBoxes boxes;
        frame().Conectar1->trigger();
        QVERIFY(server_->waitForConnection());
        QCOMPARE(boxes.Texts(), QStringList());
        QCOMPARE(menuState(), kConnectedMenu);
        QCOMPARE(statusWindows().size(), 1);
        return;
    }

    QString text;
    // Armed before the trigger because the box is modal and would otherwise wait inside trigger()
    // for an answer. The text is compared right after, so the box has to open and close within
    // that call.
    AnswerMessageBox(&text);
    frame().Conectar1->trigger();
    QCOMPARE(text, QStringLiteral("Debes rellenar los campos :Servidor,Puerto y Nick"));
    QCOMPARE(menuState(), kDisconnectedMenu);
    QCOMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(app_->forms->Form5.Edit1->text(), QStringLiteral("otro"));
    // A connection started by mistake would need some time and a running event loop to reach the
    // server; without this wait the count of 0 would prove little.
    QTest::qWait(200);
    QCOMPARE(server_->connections, 0);
}

void TestConnection::conectarOpensStatusWindowAndResetsChannelDialog()
{
    // Both fields are filled with leftovers first, so that the default channel name and the empty
    // list checked below can only come from a reset.
    app_->forms->Form5.Edit1->setText("otro");
    app_->forms->Form5.ListBox1->addItem("#viejo");
    QVERIFY(connectClient());

    QCOMPARE(menuState(), kConnectedMenu);
    QCOMPARE(frame().MDIChildCount(), 1);
    TForm4* window = status();
    QVERIFY(window);
    QCOMPARE(window->Memo1->Text(), QByteArray());
    QVERIFY(!window->Edit1->isVisible());
    QVERIFY(!window->SpeedButton1->isVisible());
    QCOMPARE(app_->forms->Form5.Edit1->text(), QStringLiteral("aula-de-sistemas"));
    QCOMPARE(app_->forms->Form5.ListBox1->count(), 0);
}

// ---- received data ----

void TestConnection::receivedChunkShownAsOnePiece_data()
{
    QTest::addColumn<QByteArray>("chunk");
    // A line break is added per chunk, not per line: "abc\r\n" is shown as "abc\r\n\r\n", and the
    // unfinished "ab" as "ab\r\n".
    QTest::newRow("one line") << QByteArray("abc\r\n");
    QTest::newRow("two lines") << QByteArray("abc\r\ndef\r\n");
    QTest::newRow("unfinished line") << QByteArray("ab");
    // 0xE9 followed by "t" is not valid UTF-8; the bytes must come back from the window unchanged,
    // not swapped for replacement characters.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("\xe9t\xe9\r\n");
}

void TestConnection::receivedChunkShownAsOnePiece()
{
    QFETCH(QByteArray, chunk);
    QVERIFY(connectClient());
    server_->send(chunk);
    QTRY_COMPARE(statusText(), chunk + "\r\n");
}

void TestConnection::lookupNoticeRegisters_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("full");
    QTest::addColumn<int>("notices");
    QTest::addColumn<QByteArray>("registration");
    QTest::addColumn<QString>("userAfter");
    QTest::addColumn<QString>("fullAfter");

    QTest::newRow("fields as set")
        << "juan" << QString::fromUtf8("Juan Pérez") << 1
        << QByteArray("NICK pepe\r\nUSER juan \"\" \"\" :Juan P\xc3\xa9rez\r\n") << "juan"
        << QString::fromUtf8("Juan Pérez");
    QTest::newRow("empty user name")
        << ""
        << "Juan" << 1 << QByteArray("NICK pepe\r\nUSER SoyYo \"\" \"\" :Juan\r\n") << "SoyYo"
        << "Juan";
    QTest::newRow("empty full name")
        << "juan"
        << "" << 1 << QByteArray("NICK pepe\r\nUSER juan \"\" \"\" :MiNombre\r\n") << "juan"
        << "MiNombre";
    // Only an empty name gets the default. One blank is sent as it is, which gives three spaces
    // between USER and the first pair of quotes.
    QTest::newRow("user name of one blank")
        << " "
        << "Juan" << 1 << QByteArray("NICK pepe\r\nUSER   \"\" \"\" :Juan\r\n") << " "
        << "Juan";
    // The server's record grows with the second registration, but the status window is expected to
    // hold one copy of it, not two.
    QTest::newRow("second notice registers again")
        << "juan"
        << "Juan" << 2 << QByteArray("NICK pepe\r\nUSER juan \"\" \"\" :Juan\r\n") << "juan"
        << "Juan";
}

void TestConnection::lookupNoticeRegisters()
{
    QFETCH(QString, user);
    QFETCH(QString, full);
    QFETCH(int, notices);
    QFETCH(QByteArray, registration);
    QFETCH(QString, userAfter);
    QFETCH(QString, fullAfter);

    setSettings("127.0.0.1", server_->port(), "pepe", user, full);
    frame().Conectar1->trigger();
    QVERIFY(server_->waitForConnection());
    // The server can accept the connection before the client has handled its own side of it, so
    // the client's socket is awaited separately.
    QTRY_VERIFY(frame().WSocket1->IsOpen());

    QByteArray sent;
    for (int i = 0; i < notices; ++i) {
        server_->send(":srv NOTICE IP_LOOKUP :Looking up\r\n");
        sent += registration;
        QTRY_COMPARE(server_->received, sent);
        QTRY_COMPARE(statusText(), registration + "Conectando al Servidor\r\n");
    }
    // The defaults are also written back to the settings dialog: an empty user name reads "SoyYo"
    // afterwards, an empty full name "MiNombre".
    QCOMPARE(app_->forms->Form3.Edit3->text(), userAfter);
    QCOMPARE(app_->forms->Form3.Edit4->text(), fullAfter);
    // The waits above stop at the first match; comparing again after the sync also catches
    // anything the client sent beyond the expected registration.
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), sent);
}

void TestConnection::pingAnswered_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("answer"); // empty: none

    // Just the colon that opens the token is dropped; the one after "with" belongs to the token
    // and is echoed.
    QTest::newRow("token with colons")
        << QList<QByteArray>{"PING :token with: colon\r\n"} << QByteArray("PONG token with: colon");
    QTest::newRow("token without colon")
        << QList<QByteArray>{"PING abc\r\n"} << QByteArray("PONG abc");
    QTest::newRow("ping with server prefix")
        << QList<QByteArray>{":srv PING :x\r\n"} << QByteArray();
    // Display and parsing differ here: the window shows the two pieces apart, "PI\r\n" and then
    // "NG :x\r\n\r\n", while the parser has to join them to find the PING and add "PONG x\r\n".
    QTest::newRow("split inside the word")
        << QList<QByteArray>{"PI", "NG :x\r\n"} << QByteArray("PONG x");
    // A lone CR does not end the line, so the answer is expected after the second chunk and not
    // after the first.
    QTest::newRow("split between CR and LF")
        << QList<QByteArray>{"PING :x\r", "\n"} << QByteArray("PONG x");
}

void TestConnection::pingAnswered()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, answer);
    QVERIFY(connectClient());

    QByteArray shown;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        server_->send(chunks.at(i));
        shown += chunks.at(i) + "\r\n";
        // The answer is expected after the last chunk, because that is the one that completes the
        // line. An answer given too early makes the comparison of the earlier chunk fail.
        if (i == chunks.size() - 1 && !answer.isEmpty())
            shown += answer + "\r\n";
        // Each chunk is handled before the next one is sent, so it arrives on its own.
        QTRY_COMPARE(statusText(), shown);
    }
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), answer.isEmpty() ? QByteArray() : answer + "\r\n");
}

// ---- menu commands ----

void TestConnection::enviarComando_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("command") << "JOIN #x" << true << QByteArray("JOIN #x");
    // The typed text leaves as UTF-8: the "ó" becomes the two bytes C3 B3, both on the wire and in
    // the status window.
    QTest::newRow("non-ASCII command") << QString::fromUtf8("PRIVMSG ana :canción") << true
                                       << QByteArray("PRIVMSG ana :canci\xc3\xb3n");
    // The text is the same as in the first row, so the Cancel button alone decides that nothing is
    // sent.
    QTest::newRow("cancelled") << "JOIN #x" << false << QByteArray();
    QTest::newRow("empty") << "" << true << QByteArray();
}

void TestConnection::enviarComando()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QByteArray, sent);
    QVERIFY(connectClient());
    server_->send("abc\r\n");
    // Known text is put in the window first, so the later comparison shows that the echo is
    // appended and that a cancelled or empty command leaves the window as it was.
    QTRY_COMPARE(statusText(), QByteArray("abc\r\n\r\n"));

    QString caption;
    QString prompt;
    AnswerInputBox(typed, ok, &caption, &prompt);
    frame().EnviarMensaje1->trigger();

    QCOMPARE(caption, QStringLiteral("Mensaje al Servidor"));
    QCOMPARE(prompt, QStringLiteral("Mensaje "));
    // Compared without waiting: the echo must be there when trigger() returns. The client adds the
    // CR LF itself, as "JOIN #x" becomes "JOIN #x\r\n".
    QCOMPARE(statusText(), "abc\r\n\r\n" + (sent.isEmpty() ? QByteArray() : sent + "\r\n"));
    QCOMPARE(frame().MDIChildCount(), 1);
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), sent.isEmpty() ? QByteArray() : sent + "\r\n");
}

void TestConnection::desconectarSendsQuitAndClosesWindows()
{
    QVERIFY(connectClient());
    // QPointer turns null when its object is destroyed. The windows leave the frame's count at
    // once but may be deleted later by the event loop, hence the separate wait for null below.
    QPointer<TForm4> statusWindow = status();
    QPointer<TForm4> privateWindow = openPrivate("ana");
    QCOMPARE(frame().MDIChildCount(), 2);

    // A disconnection asked for by the user must not be reported as a lost one; the list is read
    // at the end, after the waits have given a late box time to appear.
    UnexpectedBoxes boxes;
    frame().Desconectar1->trigger();

    QCOMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(menuState(), kDisconnectedMenu);
    QVERIFY(server_->waitForClientClosed());
    // The client has closed by now, so nothing can follow, and an exact comparison shows that QUIT
    // was all it ever sent.
    QCOMPARE(server_->received, QByteArray("QUIT\r\n"));
    QTRY_VERIFY(statusWindow.isNull() && privateWindow.isNull());
    QCOMPARE(boxes.Texts(), QStringList());
}

// Three hundred senders, two PINGs and the server's farewell come just before the close: the
// first PONG goes out while most of that text still waits, and none of it may be lost.
void TestConnection::everyReceivedByteHandledBeforeTheEnd()
{
    QVERIFY(connectClient());
    // The status window is gone once the connection has ended, so its text has to be captured at
    // the moment it hides.
    TextAtHide lastSeen(status());
    QByteArray script;
    for (int i = 0; i < 300; ++i) {
        // The sender number and the repeated letter change from message to message (0 gives "a",
        // 25 gives "z", 26 gives "a" again), so lost or swapped pieces alter the final comparison.
        script += ":remitente" + QByteArray::number(i) + "!usuario@equipo" + QByteArray::number(i) +
                  ".ejemplo.org PRIVMSG pepe :" + QByteArray(120, 'a' + i % 26) + "\r\n";
        if (i == 150)
            script += "PING :mitad\r\n";
    }
    script += "PING :final\r\nERROR :Closing Link: pepe (Excess Flood)\r\n";
    QString told;
    // Must be armed before the script is sent, since the close that follows leads to a modal box.
    AnswerMessageBox(&told);
    server_->send(script);
    server_->closePeer();

    // Handling this much text may take longer than the default timeout of the QTRY macros, so the
    // limit is raised to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(lastSeen.hidden, 20000);
    // The status window shows each received piece followed by a line break, and the PONG line.
    QByteArray shown = lastSeen.text;
    // The PONG lines go first, while the line breaks that delimit them are still there. All breaks
    // are then removed from both sides, because where the text is cut into pieces differs from run
    // to run.
    shown.replace("PONG mitad\r\n", "").replace("PONG final\r\n", "");
    shown.replace("\r\n", "");
    // Comparing the sizes first makes a failure report two numbers, which tell at once whether
    // text was lost or added.
    QCOMPARE(shown.size(), QByteArray(script).replace("\r\n", "").size());
    QVERIFY(shown == QByteArray(script).replace("\r\n", ""));
    QTRY_VERIFY(!told.isEmpty());
    QVERIFY2(told.contains("Closing Link: pepe (Excess Flood)"), qPrintable(told));
}

// However the connection ends, unless by "Desconectar": every window goes, the menu is back in
// its disconnected state, and then a box says why.
void TestConnection::connectionEndIsTold_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected"); // %1: the port used

    QTest::newRow("refused")
        << "refused"
        << QString::fromUtf8("No se ha podido conectar: el servidor 127.0.0.1 rechaza la conexión "
                             "en el puerto %1.");
    // The .invalid top-level domain is reserved and never resolves, so the lookup fails on any
    // network that follows the standard.
    QTest::newRow("host not found")
        << "host not found"
        << QString::fromUtf8("No se ha podido conectar: no se encuentra el servidor "
                             "«no-such-host.invalid».");
    QTest::newRow("closed by the server")
        << "closed" << QString::fromUtf8("El servidor ha cerrado la conexión.");
    // The text after "ERROR :" is expected as the reason in the box, decoded from UTF-8.
    QTest::newRow("closed by the server after its farewell")
        << "farewell"
        << QString::fromUtf8("El servidor ha cerrado la conexión: Closing Link: pepe (Adiós)");
    // The line whose sending found the connection broken did not go, and is counted.
    QTest::newRow("broken while sending")
        << "broken"
        << QString::fromUtf8("Se ha perdido la conexión con el servidor.\n\n1 línea no se envió.");
}

void TestConnection::connectionEndIsTold()
{
    QFETCH(QString, how);
    QFETCH(QString, expected);
    ToldEnd told;
    // Armed before any connection exists, because the box may open in any event loop run from here
    // on, including those inside the waits.
    AnswerEndBox(frame(), told);
    QString port = server_->port();

    if (how == "refused" || how == "host not found") {
        // Kept in port because the expected text names it: %1 is filled from the same variable at
        // the end.
        if (how == "refused")
            port = RefusingPort();
        setSettings(how == "refused" ? "127.0.0.1" : "no-such-host.invalid", port);
        frame().Conectar1->trigger();
    } else {
        QVERIFY(connectClient());
        TextAtHide lastSeen(status());
        TForm4* chat = openPrivate("ana");
        if (how == "broken") {
            // Nothing tells the client of the reset until it uses the socket again, so it is the
            // typed line that meets the broken connection and is counted as the 1 unsent line.
            server_->resetPeer();
            QThread::msleep(50); // the reset arrives while the client runs no event loop
            typeAndEnter(chat, "hola");
        } else {
            // The last chunk comes right before the end and must still be shown.
            server_->send(how == "farewell"
                              ? QByteArray("abc\r\nERROR :Closing Link: pepe (Adi\xc3\xb3s)\r\n")
                              : QByteArray("abc\r\n"));
            server_->closePeer();
        }
        // The windows go before the box opens, so each is awaited on its own; the count kept in
        // told proves that order.
        QTRY_COMPARE(frame().MDIChildCount(), 0);
        if (how != "broken")
            QVERIFY(lastSeen.text.startsWith("abc\r\n"));
    }

    QTRY_VERIFY(!told.text.isEmpty());
    // arg() is called only where there is a %1 to fill, since QString warns about an argument with
    // no place marker.
    QCOMPARE(told.text, expected.contains("%1") ? expected.arg(port) : expected);
    QCOMPARE(told.caption, QStringLiteral("Parlotex"));
    QCOMPARE(told.windowsWhileOpen, 0);
    QCOMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(menuState(), kDisconnectedMenu);
}

// An attempt that fails at once (a name not found, a port that is not one) opens no window, and
// each attempt is told; "Desconectar" stays out of reach, and "Conectar" works again.
void TestConnection::failedAttemptsLeaveNoWindow()
{
    // Each port goes with the host that isolates one fault: a valid port with a name that cannot
    // be found, then "abc" with a reachable address.
    for (const QString& port : {server_->port(), QStringLiteral("abc")}) {
        setSettings(port == "abc" ? "127.0.0.1" : "no-such-host.invalid", port);
        // A new object per attempt, so words from the first box cannot satisfy the second check.
        // It is captured by reference, and the wait below lets the box be answered before it goes
        // out of scope.
        ToldEnd told;
        AnswerEndBox(frame(), told);
        frame().Conectar1->trigger();
        QCOMPARE(frame().MDIChildCount(), 0);
        QCOMPARE(menuState(), kDisconnectedMenu);
        QTRY_VERIFY(!told.text.isEmpty());
        QVERIFY2(told.text.startsWith("No se ha podido conectar"), qPrintable(told.text));
        QCOMPARE(told.windowsWhileOpen, 0);
    }
    QCOMPARE(server_->connections, 0);

    UnexpectedBoxes boxes;
    QVERIFY(connectClient());
    QCOMPARE(statusWindows().size(), 1);
    QCOMPARE(menuState(), kConnectedMenu);
    frame().Desconectar1->trigger();
    QCOMPARE(menuState(), kDisconnectedMenu);
    // Gives a late box from the earlier failures or from this disconnection time to show up before
    // the list is read.
    QTest::qWait(100);
    QCOMPARE(boxes.Texts(), QStringList());
}

// The box of an end shows once the event that ended the connection is over; a new connection
// begun before then is not touched by it.
void TestConnection::conectarBeforeTheEndIsTold()
{
    ToldEnd told;
    AnswerEndBox(frame(), told);
    setSettings("no-such-host.invalid", server_->port());
    frame().Conectar1->trigger();
    // Still empty when trigger() returns: the failure is already known, but its box waits for the
    // event loop, which leaves room to connect again first.
    QVERIFY(told.text.isEmpty());
    QVERIFY(connectClient());

    QTRY_VERIFY(!told.text.isEmpty());
    QVERIFY2(told.text.contains("no-such-host.invalid"), qPrintable(told.text));
    // One window, not the 0 of the other endings: the status window of the new connection must be
    // open while the box tells of the old attempt.
    QCOMPARE(told.windowsWhileOpen, 1);
    QCOMPARE(menuState(), kConnectedMenu);
    QCOMPARE(statusWindows().size(), 1);
    QVERIFY(frame().WSocket1->IsOpen());
}

// The result becomes the exit code of the process, which is how a test runner learns of failures.
int main(int argc, char** argv)
{
    return RunAppTests<TestConnection>(argc, argv);
}

#include "test_connection.moc"
