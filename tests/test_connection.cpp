// The connection driven through the menu against a scripted IRC server that sends exact bytes in
// exact chunks: Conectar's checks, received chunks, registration, PING, Enviar Comando,
// Desconectar, and a connection the server ends, refuses or cannot be made.
#include "support/AppTest.h"

#include "platform/WSocket.h"

#include <QListWidget>
#include <QToolButton>

class TestConnection : public QObject, protected AppTest {
    Q_OBJECT
private slots:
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
    void serverCloseKeepsMenuConnected();
    void connectionRefusedKeepsMenuConnected();
    void unusableAddressKeepsStatusWindow_data();
    void unusableAddressKeepsStatusWindow();
};

// ---- Conectar ----

void TestConnection::conectarValidatesSettings_data()
{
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
    QTest::newRow("nick of control characters") << "127.0.0.1"
                                                << "server"
                                                << "\t\x01 \x1f"
                                                << "juan"
                                                << "Juan" << false;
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

    setSettings(host, port == "server" ? server_->port() : port, nick, user, full);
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
    AnswerMessageBox(&text);
    frame().Conectar1->trigger();
    QCOMPARE(text, QStringLiteral("Debes rellenar los campos :Servidor,Puerto y Nick"));
    QCOMPARE(menuState(), kDisconnectedMenu);
    QCOMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(app_->forms->Form5.Edit1->text(), QStringLiteral("otro"));
    QTest::qWait(200);
    QCOMPARE(server_->connections, 0);
}

void TestConnection::conectarOpensStatusWindowAndResetsChannelDialog()
{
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
    QTest::newRow("one line") << QByteArray("abc\r\n");
    QTest::newRow("two lines") << QByteArray("abc\r\ndef\r\n");
    QTest::newRow("unfinished line") << QByteArray("ab");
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
    QTest::newRow("user name of one blank")
        << " "
        << "Juan" << 1 << QByteArray("NICK pepe\r\nUSER   \"\" \"\" :Juan\r\n") << " "
        << "Juan";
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
    QTRY_VERIFY(frame().WSocket1->IsOpen());

    QByteArray sent;
    for (int i = 0; i < notices; ++i) {
        server_->send(":srv NOTICE IP_LOOKUP :Looking up\r\n");
        sent += registration;
        QTRY_COMPARE(server_->received, sent);
        QTRY_COMPARE(statusText(), registration + "Conectando al Servidor\r\n");
    }
    QCOMPARE(app_->forms->Form3.Edit3->text(), userAfter);
    QCOMPARE(app_->forms->Form3.Edit4->text(), fullAfter);
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), sent);
}

void TestConnection::pingAnswered_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("answer"); // empty: none

    QTest::newRow("token with colons")
        << QList<QByteArray>{"PING :token with: colon\r\n"} << QByteArray("PONG token with: colon");
    QTest::newRow("token without colon")
        << QList<QByteArray>{"PING abc\r\n"} << QByteArray("PONG abc");
    QTest::newRow("ping with server prefix")
        << QList<QByteArray>{":srv PING :x\r\n"} << QByteArray();
    QTest::newRow("split inside the word")
        << QList<QByteArray>{"PI", "NG :x\r\n"} << QByteArray("PONG x");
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
    QTest::newRow("non-ASCII command") << QString::fromUtf8("PRIVMSG ana :canción") << true
                                       << QByteArray("PRIVMSG ana :canci\xc3\xb3n");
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
    QTRY_COMPARE(statusText(), QByteArray("abc\r\n\r\n"));

    QString caption;
    QString prompt;
    AnswerInputBox(typed, ok, &caption, &prompt);
    frame().EnviarMensaje1->trigger();

    QCOMPARE(caption, QStringLiteral("Mensaje al Servidor"));
    QCOMPARE(prompt, QStringLiteral("Mensaje "));
    QCOMPARE(statusText(), "abc\r\n\r\n" + (sent.isEmpty() ? QByteArray() : sent + "\r\n"));
    QCOMPARE(frame().MDIChildCount(), 1);
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), sent.isEmpty() ? QByteArray() : sent + "\r\n");
}

void TestConnection::desconectarSendsQuitAndClosesWindows()
{
    QVERIFY(connectClient());
    QPointer<TForm4> statusWindow = status();
    QPointer<TForm4> privateWindow = openPrivate("ana");
    QCOMPARE(frame().MDIChildCount(), 2);

    frame().Desconectar1->trigger();

    QCOMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(menuState(), kDisconnectedMenu);
    QVERIFY(server_->waitForClientClosed());
    QCOMPARE(server_->received, QByteArray("QUIT\r\n"));
    QTRY_VERIFY(statusWindow.isNull() && privateWindow.isNull());
}

void TestConnection::serverCloseKeepsMenuConnected()
{
    QVERIFY(connectClient());
    TextAtHide lastSeen(status());
    openPrivate("ana");

    // The last chunk comes right before the end and must still be shown.
    server_->send("abc\r\n");
    server_->closePeer();
    QTRY_COMPARE(frame().MDIChildCount(), 0);
    QVERIFY(lastSeen.hidden);
    QCOMPARE(lastSeen.text, QByteArray("abc\r\n\r\n"));
    QCOMPARE(menuState(), kConnectedMenu);

    UnexpectedBoxes boxes;
    frame().Desconectar1->trigger();
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(menuState(), kDisconnectedMenu);
}

void TestConnection::connectionRefusedKeepsMenuConnected()
{
    QString port;
    {
        LoopbackServer gone; // a port that had a listener a moment ago
        port = gone.port();
    }
    setSettings("127.0.0.1", port);
    UnexpectedBoxes boxes;
    frame().Conectar1->trigger();
    QCOMPARE(frame().MDIChildCount(), 1);
    QTRY_COMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(menuState(), kConnectedMenu);
    QCOMPARE(boxes.Texts(), QStringList());
}

void TestConnection::unusableAddressKeepsStatusWindow_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::newRow("host not found") << "no-such-host.invalid"
                                    << "server";
    QTest::newRow("port not a number") << "127.0.0.1"
                                       << "abc";
}

void TestConnection::unusableAddressKeepsStatusWindow()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    setSettings(host, port == "server" ? server_->port() : port);
    UnexpectedBoxes boxes;

    frame().Conectar1->trigger();
    QCOMPARE(menuState(), kConnectedMenu);
    QCOMPARE(frame().MDIChildCount(), 1);
    QPointer<TForm4> first = status();
    QVERIFY(first);
    QCOMPARE(first->Memo1->Text(), QByteArray());

    frame().Desconectar1->trigger();
    QCOMPARE(menuState(), kDisconnectedMenu);
    QCOMPARE(first->Memo1->Text(), QByteArray("Desconectado\r\n"));
    QTest::qWait(50);
    QCOMPARE(frame().MDIChildCount(), 1);
    QVERIFY(first);

    frame().Conectar1->trigger();
    QCOMPARE(frame().MDIChildCount(), 2);
    TForm4* second = statusWindows().constFirst() == first ? statusWindows().constLast()
                                                           : statusWindows().constFirst();
    QVERIFY(second != first);
    QCOMPARE(second->Memo1->Text(), QByteArray());

    const QByteArray firstBefore = first->Memo1->Text();
    frame().Desconectar1->trigger();
    QCOMPARE(second->Memo1->Text(), QByteArray("Desconectado\r\n"));
    QCOMPARE(first->Memo1->Text(), firstBefore + "Desconectado\r\n");
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(server_->connections, 0);
}

int main(int argc, char** argv)
{
    return RunAppTests<TestConnection>(argc, argv);
}

#include "test_connection.moc"
