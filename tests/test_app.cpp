// The whole program driven through its menu and its dialogs against a scripted IRC server
// that sends exact bytes in exact chunks and records every byte the client sends.
#include "support/AppFixture.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "platform/WSocket.h"
#include "windows/Memo.h"
#include "windows/Unit4.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <sys/socket.h>

namespace {

constexpr int kWaitMs = LoopbackServer::kWaitMs;

// Keeps what the window's conversation held when the window was hidden.
class TextAtHide : public QObject {
public:
    // Watching starts on construction, so an instance must exist before the connection ends. Qt
    // removes the filter when this object is destroyed, so it may live on a test's stack.
    explicit TextAtHide(TForm4* window) : window_(window) { window->installEventFilter(this); }
    QByteArray text;
    // Tells a window that was hidden with no text apart from one that was never hidden; text is
    // empty in both cases.
    bool hidden = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first hide is recorded, so a later one cannot overwrite the text kept from the
        // moment the window went away.
        if (watched == window_ && event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            text = window_->Memo1->Text();
        }
        // Returning false passes the event on to the window, so watching does not change how it
        // closes.
        return false;
    }

private:
    TForm4* window_;
};

// Types path as the file name in a save dialog and presses OK, as a user does. Not with
// selectFile(): it leaves the name field alone while the field has the focus, and a file the
// dialog selected in its list (the one chosen last, once the folder is read) wins over the name.
void SaveAs(QWidget* modal, const QString& path)
{
    // A modal that is not a file dialog, or has no such name field, is handed to CloseModal. The
    // caller's nested event loop can then end, and the test fails on its own checks instead of
    // hanging.
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name) {
        CloseModal(modal);
        return;
    }
    // A view without a model has no selection model, hence the null check. The selection has to be
    // gone before accept() runs, or the dialog would return the selected file and not the typed
    // path.
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clear();
    name->setText(path);
    // accept() is virtual, so the call through QDialog still runs QFileDialog's own version, which
    // checks the name and ends the dialog.
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its accept()
}

// Expected result of menuState(), compared as a whole string. Labels, order and the 1 or 0 must
// therefore match the format built there exactly.
const QString kDisconnectedMenu =
    "Conectar=1 Configuración=1 Desconectar=0 Entrar en Canal=0 Enviar Comando=0";
// The exact opposite of kDisconnectedMenu. It describes the menu and not the socket: tests below
// expect it even after the server has closed or refused the connection.
const QString kConnectedMenu =
    "Conectar=0 Configuración=0 Desconectar=1 Entrar en Canal=1 Enviar Comando=1";

} // namespace

// Qt Test runs each private slot as a test, once per row when a slot of the same name ending in
// _data supplies rows. init() and cleanup() surround each run, so every row starts with a new
// program and a new server and can leave no windows or settings behind for the next.
class TestApp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsDisconnected();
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
    void closingStatusWindowOnlyMinimizes();
    void privateWindowSendsTypedLine_data();
    void privateWindowSendsTypedLine();
    void privateEchoUsesNickAtSendTime();
    void closingPrivateWindowRemovesIt();
    void saveConversation_data();
    void saveConversation();
    void saveDialogStartsFromLastPath();
    void saveFailureShownAndNothingChanged();
    void enterWhenConnectionGone_data();
    void enterWhenConnectionGone();
    void serverClosesWhileSaveDialogOpen_data();
    void serverClosesWhileSaveDialogOpen();
    void serverClosesWhileStatusCloseBoxOpen();
    void arrangeWithoutWindows();
    void mosaicoTilesWindowsAboveEachOther();
    void dataHandledWhileAboutBoxOpen();
    void closingMainWindowSendsNothing();

private:
    // Valid only between init() and cleanup(), because app_ is empty outside them.
    TForm1& frame() { return app_->frame(); }
    // The defaults are part of the expected bytes elsewhere: pepe appears in echoes such as
    // "<pepe> hola", and all three names appear in the registration lines. Changing one means
    // changing those literals too.
    void setSettings(const QString& host, const QString& port, const QString& nick = "pepe",
                     const QString& user = "juan", const QString& full = "Juan Perez")
    {
        app_->setSettings(host, port, nick, user, full);
    }
    bool connectClient() { return app_->connectClient(); }
    TForm4* status();
    QList<TForm4*> statusWindows();
    QByteArray statusText();
    QString menuState();
    // A private window, created as the program does.
    TForm4* openPrivate(const QByteArray& caption);
    void typeAndEnter(TForm4* window, const QString& text);

    std::unique_ptr<AppFixture> app_;
    // Points into the object app_ owns, so it dangles after cleanup() until the next init() sets
    // it again.
    LoopbackServer* server_ = nullptr;
};

void TestApp::init()
{
    app_ = std::make_unique<AppFixture>();
    server_ = &app_->server;
    // When this fails, Qt Test skips the test function itself, so no test runs against a server
    // that is not listening.
    QVERIFY(server_->listening());
}

void TestApp::cleanup()
{
    // Copied first, because the list belongs to the fixture that the next line destroys.
    const QStringList stuck = app_->stuckDialogs;
    app_.reset();
    // Checked after the reset: a failing QVERIFY2 returns at once and would otherwise leave the
    // old fixture alive. A dialog nobody answered fails the test during which it was open.
    QVERIFY2(stuck.isEmpty(), qPrintable("unanswered: " + stuck.join(", ")));
}

// Rebuilds the list on each call by asking the frame for its children. Both the kind and the
// caption must match, so private windows are left out. The cast relies on windows of the Status
// kind being TForm4 objects. The pointers returned are plain ones and do not notice a window's
// deletion.
QList<TForm4*> TestApp::statusWindows()
{
    QList<TForm4*> found;
    for (int i = 0; i < frame().MDIChildCount(); ++i) {
        ConversationWindow* window = frame().MDIChildren(i);
        if (window->WindowKind() == ConversationWindow::Kind::Status &&
            window->Caption() == "#Status")
            found.append(static_cast<TForm4*>(window));
    }
    return found;
}

// Null when there is no status window. When several are open, the result is whichever the frame
// lists first, so tests with two of them use statusWindows().
TForm4* TestApp::status()
{
    const QList<TForm4*> found = statusWindows();
    return found.isEmpty() ? nullptr : found.constFirst();
}

// Often polled by QTRY_COMPARE. The placeholder turns a window that is missing into a readable
// mismatch instead of a null dereference.
QByteArray TestApp::statusText()
{
    TForm4* window = status();
    return window ? window->Memo1->Text() : QByteArray("<no status window>");
}

// isEnabled() goes through arg() as a number, giving 1 or 0. Joining the five states into one
// string lets a single comparison check them all and show the whole menu when it fails.
QString TestApp::menuState()
{
    const TForm1& m = frame();
    return QStringLiteral("Conectar=%1 Configuración=%2 Desconectar=%3 Entrar en Canal=%4 "
                          "Enviar Comando=%5")
        .arg(m.Conectar1->isEnabled())
        .arg(m.Configurar1->isEnabled())
        .arg(m.Desconectar1->isEnabled())
        .arg(m.EntrarenCanal1->isEnabled())
        .arg(m.EnviarMensaje1->isEnabled());
}

// The caption is also the addressee: lines typed in a window captioned "ana" are expected as
// "PRIVMSG ana :...". Tests in which the window may be deleted hold the result in a QPointer,
// since closing it or losing the connection destroys it.
TForm4* TestApp::openPrivate(const QByteArray& caption)
{
    auto* window = new TForm4(frame(), ConversationWindow::Kind::Private);
    window->SetCaption(caption);
    return window;
}

// The key events are delivered directly, so the window's handler has run by the time this returns
// and its text can be compared without waiting. Only what reaches the server needs a QTRY. Empty
// text means that just Return is pressed.
void TestApp::typeAndEnter(TForm4* window, const QString& text)
{
    // One key per character, carrying the character itself (keyClicks takes Latin-1 keys only).
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window->Edit1, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    QTest::keyClick(window->Edit1, Qt::Key_Return);
}

// ---- start and Conectar ----

void TestApp::startsDisconnected()
{
    QCOMPARE(frame().windowTitle(), QStringLiteral("Parlotex 1.0"));
    // Every menu item with its state, a submenu's items after it; in any order.
    QStringList items;
    for (QAction* action : frame().menuBar()->actions()) {
        QString item = QStringLiteral("%1=%2").arg(action->text()).arg(action->isEnabled());
        if (QMenu* menu = action->menu()) {
            QStringList subItems;
            for (QAction* sub : menu->actions())
                subItems.append(QStringLiteral("%1=%2").arg(sub->text()).arg(sub->isEnabled()));
            // Sorted like the outer list, so moving an item within a menu does not fail the test,
            // while adding, removing or renaming one does.
            subItems.sort();
            item += " (" + subItems.join(", ") + ")";
        }
        items.append(item);
    }
    items.sort();
    QStringList expected = {"Conectar=1", "Configuración=1", "Ventana=1 (Cascada=1, Mosaico=1)",
                            "Acerca de ...=1", "Desconectar=0", "Entrar en Canal=0",
                            "Enviar Comando=0"};
    expected.sort();
    QCOMPARE(items, expected);
    QCOMPARE(frame().MDIChildCount(), 0);
}

void TestApp::conectarValidatesSettings_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("full");
    QTest::addColumn<bool>("accepted");

    // The server port is filled in by the test where this column says "server".
    QTest::newRow("server of blanks") << "   " << "server" << "pepe" << "juan" << "Juan" << false;
    // Here the port is really empty, unlike "server", which the test replaces with the listening
    // port.
    QTest::newRow("empty port") << "127.0.0.1" << "" << "pepe" << "juan" << "Juan" << false;
    // Blanks alone count as an unfilled field, the same as an empty string.
    QTest::newRow("nick of blanks") << "127.0.0.1" << "server" << "  " << "juan" << "Juan" << false;
    // Tab, 0x01, blank and 0x1f. Trimming white space alone would leave 0x01 and accept the nick,
    // so control characters must count as blank too.
    QTest::newRow("nick of control characters")
        << "127.0.0.1" << "server" << "\t\x01 \x1f" << "juan" << "Juan" << false;
    // User name and full name may stay empty because registration puts defaults in their place;
    // see the rows of lookupNoticeRegisters.
    QTest::newRow("empty user name") << "127.0.0.1" << "server" << "pepe" << "" << "Juan" << true;
    QTest::newRow("empty full name") << "127.0.0.1" << "server" << "pepe" << "juan" << "" << true;
}

void TestApp::conectarValidatesSettings()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, nick);
    QFETCH(QString, user);
    QFETCH(QString, full);
    QFETCH(bool, accepted);

    setSettings(host, port == "server" ? server_->port() : port, nick, user, full);
    // A marker value. An accepted Conectar resets this field, so finding "otro" afterwards shows
    // that a rejected one stopped before changing the channel dialog.
    app_->forms->Form5.Edit1->setText("otro");

    if (accepted) {
        // Created before the trigger, because a box would open while the trigger is still running.
        UnexpectedBoxes boxes;
        frame().Conectar1->trigger();
        QVERIFY(server_->waitForConnection());
        QCOMPARE(boxes.Texts(), QStringList());
        QCOMPARE(menuState(), kConnectedMenu);
        QCOMPARE(statusWindows().size(), 1);
        return;
    }

    QString text;
    // The answer is arranged beforehand: the message box blocks inside trigger(), so nothing after
    // that call could close it.
    AnswerMessageBox(&text);
    frame().Conectar1->trigger();
    QCOMPARE(text, QStringLiteral("Debes rellenar los campos :Servidor,Puerto y Nick"));
    QCOMPARE(menuState(), kDisconnectedMenu);
    QCOMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(app_->forms->Form5.Edit1->text(), QStringLiteral("otro"));
    // A connection attempt would reach the server only through the event loop. The pause gives a
    // wrongly started one time to be counted before the check for zero.
    QTest::qWait(200);
    QCOMPARE(server_->connections, 0);
}

void TestApp::conectarOpensStatusWindowAndResetsChannelDialog()
{
    // Leftovers of an earlier session, planted so that the checks at the end can tell a real reset
    // from fields that were never touched.
    app_->forms->Form5.Edit1->setText("otro");
    app_->forms->Form5.ListBox1->addItem("#viejo");
    QVERIFY(connectClient());

    QCOMPARE(menuState(), kConnectedMenu);
    QCOMPARE(frame().MDIChildCount(), 1);
    TForm4* window = status();
    QVERIFY(window);
    QCOMPARE(window->Memo1->Text(), QByteArray());
    // The status window offers no input line; commands to the server go through the menu instead,
    // as enviarComando tests.
    QVERIFY(!window->Edit1->isVisible());
    QVERIFY(!window->Panel1->isVisible());
    QCOMPARE(app_->forms->Form5.Edit1->text(), QStringLiteral("aula-de-sistemas"));
    QCOMPARE(app_->forms->Form5.ListBox1->count(), 0);
}

// ---- received data ----

void TestApp::receivedChunkShownAsOnePiece_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::newRow("one line") << QByteArray("abc\r\n");
    QTest::newRow("two lines") << QByteArray("abc\r\ndef\r\n");
    // Shown at once, not held back until the line is complete.
    QTest::newRow("unfinished line") << QByteArray("ab");
    // 0xE9 followed by "t" is not valid UTF-8. The window must keep the bytes as they came, with
    // no replacement characters.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("\xe9t\xe9\r\n");
}

void TestApp::receivedChunkShownAsOnePiece()
{
    QFETCH(QByteArray, chunk);
    QVERIFY(connectClient());
    server_->send(chunk);
    // One CR LF is added per chunk, whatever the chunk ends with: "abc\r\n" becomes "abc\r\n\r\n",
    // and "ab" becomes "ab\r\n". Two lines in one chunk still get a single extra one.
    QTRY_COMPARE(statusText(), chunk + "\r\n");
}

void TestApp::lookupNoticeRegisters_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("full");
    QTest::addColumn<int>("notices");
    // Used twice: as the exact bytes the server must receive and as the start of the text in the
    // status window.
    QTest::addColumn<QByteArray>("registration");
    QTest::addColumn<QString>("userAfter");
    QTest::addColumn<QString>("fullAfter");

    QTest::newRow("fields as set")
        << "juan" << QString::fromUtf8("Juan Pérez") << 1
        << QByteArray("NICK pepe\r\nUSER juan \"\" \"\" :Juan P\xc3\xa9rez\r\n") << "juan"
        << QString::fromUtf8("Juan Pérez");
    // The default is also written back into the settings form, which the two last columns check.
    QTest::newRow("empty user name") << "" << "Juan" << 1
                                     << QByteArray("NICK pepe\r\nUSER SoyYo \"\" \"\" :Juan\r\n")
                                     << "SoyYo" << "Juan";
    QTest::newRow("empty full name") << "juan" << "" << 1
                                     << QByteArray("NICK pepe\r\nUSER juan \"\" \"\" :MiNombre\r\n")
                                     << "juan" << "MiNombre";
    // Only a really empty name gets the default. One blank is sent as it is, so USER is followed
    // by three blanks: the separator, the name and the next separator.
    QTest::newRow("user name of one blank")
        << " " << "Juan" << 1 << QByteArray("NICK pepe\r\nUSER   \"\" \"\" :Juan\r\n") << " "
        << "Juan";
    QTest::newRow("second notice registers again")
        << "juan" << "Juan" << 2 << QByteArray("NICK pepe\r\nUSER juan \"\" \"\" :Juan\r\n")
        << "juan" << "Juan";
}

void TestApp::lookupNoticeRegisters()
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
    // The server can accept before the client has noticed that it is connected, so the client's
    // side is waited for separately.
    QTRY_VERIFY(frame().WSocket1->IsOpen());

    QByteArray sent;
    for (int i = 0; i < notices; ++i) {
        server_->send(":srv NOTICE IP_LOOKUP :Looking up\r\n");
        // Accumulates over the notices: after the second one the server must have received the
        // registration twice.
        sent += registration;
        // Compared before the window's text. On the second pass that text is expected to be the
        // same as before, so only the received bytes prove that the new notice was handled.
        QTRY_COMPARE(server_->received, sent);
        // Not accumulated: each registration replaces what the window held, and the notice itself
        // does not appear in it.
        QTRY_COMPARE(statusText(), registration + "Conectando al Servidor\r\n");
    }
    QCOMPARE(app_->forms->Form3.Edit3->text(), userAfter);
    QCOMPARE(app_->forms->Form3.Edit4->text(), fullAfter);
    // Forces a round trip with the client, so that anything sent beyond the expected registrations
    // would have arrived before the comparison.
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), sent);
}

void TestApp::pingAnswered_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("answer"); // empty: none

    // Only the first colon is dropped. The one inside the token and the blanks come back
    // unchanged.
    QTest::newRow("token with colons")
        << QList<QByteArray>{"PING :token with: colon\r\n"} << QByteArray("PONG token with: colon");
    QTest::newRow("token without colon") << QList<QByteArray>{"PING abc\r\n"}
                                         << QByteArray("PONG abc");
    // PING must start the line. With a prefix the line is shown like other data but gets no
    // answer.
    QTest::newRow("ping with server prefix") << QList<QByteArray>{":srv PING :x\r\n"} << QByteArray();
    // Shown as two pieces yet recognised as one line. The window ends up with "PI\r\n", "NG
    // :x\r\n\r\n" and "PONG x\r\n".
    QTest::newRow("split inside the word") << QList<QByteArray>{"PI", "NG :x\r\n"}
                                           << QByteArray("PONG x");
    // After the first chunk the window must hold only "PING :x\r\r\n". The answer comes once the
    // LF has completed the line, and the CR must not end up in the token.
    QTest::newRow("split between CR and LF") << QList<QByteArray>{"PING :x\r", "\n"}
                                             << QByteArray("PONG x");
}

void TestApp::pingAnswered()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, answer);
    QVERIFY(connectClient());

    QByteArray shown;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        server_->send(chunks.at(i));
        shown += chunks.at(i) + "\r\n";
        // The answer is expected only after the last chunk, so an answer to an unfinished line
        // fails the comparison of an earlier pass.
        if (i == chunks.size() - 1 && !answer.isEmpty())
            shown += answer + "\r\n";
        // Each chunk is handled before the next one is sent, so it arrives on its own.
        QTRY_COMPARE(statusText(), shown);
    }
    QVERIFY(server_->sync());
    // The window and the server get the same answer text, and on the wire it ends in exactly one
    // CR LF.
    QCOMPARE(server_->receivedBeforeSync(), answer.isEmpty() ? QByteArray() : answer + "\r\n");
}

// ---- menu commands ----

void TestApp::enviarComando_data()
{
    // The sent column leaves out the line end, which the test adds. An empty value means that
    // nothing may be sent or shown.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("command") << "JOIN #x" << true << QByteArray("JOIN #x");
    QTest::newRow("non-ASCII command") << QString::fromUtf8("PRIVMSG ana :canción") << true
                                       << QByteArray("PRIVMSG ana :canci\xc3\xb3n");
    QTest::newRow("cancelled") << "JOIN #x" << false << QByteArray();
    QTest::newRow("empty") << "" << true << QByteArray();
}

void TestApp::enviarComando()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QByteArray, sent);
    QVERIFY(connectClient());
    // Gives the window some text first, so the test can tell that the command is appended and does
    // not replace the conversation.
    server_->send("abc\r\n");
    QTRY_COMPARE(statusText(), QByteArray("abc\r\n\r\n"));

    QString caption;
    QString prompt;
    AnswerInputBox(typed, ok, &caption, &prompt);
    frame().EnviarMensaje1->trigger();

    QCOMPARE(caption, QStringLiteral("Mensaje al Servidor"));
    QCOMPARE(prompt, QStringLiteral("Mensaje "));
    // No waiting is needed: the input box is answered inside trigger(), and the command is shown
    // before that call returns.
    QCOMPARE(statusText(), "abc\r\n\r\n" + (sent.isEmpty() ? QByteArray() : sent + "\r\n"));
    QCOMPARE(frame().MDIChildCount(), 1);
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), sent.isEmpty() ? QByteArray() : sent + "\r\n");
}

void TestApp::desconectarSendsQuitAndClosesWindows()
{
    QVERIFY(connectClient());
    QPointer<TForm4> statusWindow = status();
    QPointer<TForm4> privateWindow = openPrivate("ana");
    QCOMPARE(frame().MDIChildCount(), 2);

    frame().Desconectar1->trigger();

    // The windows leave the frame's list within the command itself, but their objects are deleted
    // later from the event loop. That is why the pointers are only checked with QTRY at the end.
    QCOMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(menuState(), kDisconnectedMenu);
    // Waiting for the close first makes the received bytes final, so the comparison also proves
    // that nothing else went out around QUIT.
    QVERIFY(server_->waitForClientClosed());
    QCOMPARE(server_->received, QByteArray("QUIT\r\n"));
    QTRY_VERIFY(statusWindow.isNull() && privateWindow.isNull());
}

void TestApp::serverCloseKeepsMenuConnected()
{
    QVERIFY(connectClient());
    // By the time the test sees an empty frame the window may already be deleted, so its final
    // text has to be caught while it is being hidden.
    TextAtHide lastSeen(status());
    openPrivate("ana");

    // The last chunk comes right before the end and must still be shown.
    server_->send("abc\r\n");
    server_->closePeer();
    QTRY_COMPARE(frame().MDIChildCount(), 0);
    QVERIFY(lastSeen.hidden);
    QCOMPARE(lastSeen.text, QByteArray("abc\r\n\r\n"));
    // Losing the connection removes the windows but leaves the menu as it was. The user still has
    // to choose Desconectar before connecting again.
    QCOMPARE(menuState(), kConnectedMenu);

    UnexpectedBoxes boxes;
    // With the connection already gone, the command has only the menu left to reset and must not
    // report an error.
    frame().Desconectar1->trigger();
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(menuState(), kDisconnectedMenu);
}

void TestApp::connectionRefusedKeepsMenuConnected()
{
    QString port;
    {
        // The block destroys the listener before the client connects, so the port number is valid
        // but nobody answers on it.
        LoopbackServer gone; // a port that had a listener a moment ago
        port = gone.port();
    }
    setSettings("127.0.0.1", port);
    UnexpectedBoxes boxes;
    frame().Conectar1->trigger();
    // The status window opens within the command, before the refusal can be reported. The next
    // line then waits for the refusal to take it away.
    QCOMPARE(frame().MDIChildCount(), 1);
    QTRY_COMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(menuState(), kConnectedMenu);
    QCOMPARE(boxes.Texts(), QStringList());
}

void TestApp::unusableAddressKeepsStatusWindow_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    // The .invalid top-level domain is reserved and never resolves, so this row does not depend on
    // the network it runs in.
    QTest::newRow("host not found") << "no-such-host.invalid" << "server";
    QTest::newRow("port not a number") << "127.0.0.1" << "abc";
}

void TestApp::unusableAddressKeepsStatusWindow()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    setSettings(host, port == "server" ? server_->port() : port);
    UnexpectedBoxes boxes;

    frame().Conectar1->trigger();
    QCOMPARE(menuState(), kConnectedMenu);
    QCOMPARE(frame().MDIChildCount(), 1);
    // A QPointer, because the test claims that this window survives: it would turn null if the
    // window were deleted.
    QPointer<TForm4> first = status();
    QVERIFY(first);
    QCOMPARE(first->Memo1->Text(), QByteArray());

    frame().Desconectar1->trigger();
    QCOMPARE(menuState(), kDisconnectedMenu);
    QCOMPARE(first->Memo1->Text(), QByteArray("Desconectado\r\n"));
    // Deletion would be deferred to the event loop, so the loop has to run before the window can
    // be said to have stayed.
    QTest::qWait(50);
    QCOMPARE(frame().MDIChildCount(), 1);
    QVERIFY(first);

    frame().Conectar1->trigger();
    QCOMPARE(frame().MDIChildCount(), 2);
    // Picks the window that is not the first one, without assuming in which order the frame lists
    // its children.
    TForm4* second = statusWindows().constFirst() == first ? statusWindows().constLast()
                                                           : statusWindows().constFirst();
    QVERIFY(second != first);
    QCOMPARE(second->Memo1->Text(), QByteArray());

    // Read after the second Conectar, so the comparison below covers only what the second
    // Desconectar adds.
    const QByteArray firstBefore = first->Memo1->Text();
    frame().Desconectar1->trigger();
    QCOMPARE(second->Memo1->Text(), QByteArray("Desconectado\r\n"));
    // The message goes to each open status window, including the one left from the earlier
    // attempt, and not just to the newest.
    QCOMPARE(first->Memo1->Text(), firstBefore + "Desconectado\r\n");
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(server_->connections, 0);
}

void TestApp::closingStatusWindowOnlyMinimizes()
{
    QVERIFY(connectClient());
    QPointer<TForm4> window = status();
    // Twice, because the second close meets a window that is already minimized and must be refused
    // in the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString text;
        QString caption;
        AnswerMessageBox(&text, &caption);
        window->close();
        QCOMPARE(text, QStringLiteral("Desconecte en el menú de opciones"));
        QCOMPARE(caption, QStringLiteral("Parlotex"));
        // Lets a deletion wrongly scheduled by the close take effect before the pointer is
        // checked.
        QTest::qWait(50);
        QVERIFY(window);
        QVERIFY(window->isMinimized());
        QVERIFY(window->isVisible());
        QVERIFY(window->isVisible());
        QCOMPARE(frame().MDIChildCount(), 1);
    }
}

// ---- private windows ----

void TestApp::privateWindowSendsTypedLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("echo");

    QTest::newRow("text") << "hola" << QByteArray("PRIVMSG ana :hola\r\n")
                          << QByteArray("<pepe> hola\r\n");
    // An empty line is not ignored: it goes out as a PRIVMSG with an empty text and is echoed
    // after the nick.
    QTest::newRow("empty") << "" << QByteArray("PRIVMSG ana :\r\n") << QByteArray("<pepe> \r\n");
    QTest::newRow("non-ASCII as UTF-8") << QString::fromUtf8("canción")
                                        << QByteArray("PRIVMSG ana :canci\xc3\xb3n\r\n")
                                        << QByteArray("<pepe> canci\xc3\xb3n\r\n");
}

void TestApp::privateWindowSendsTypedLine()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, echo);
    QVERIFY(connectClient());
    TForm4* window = openPrivate("ana");

    typeAndEnter(window, typed);

    // The echo is written locally, without the server's help, so it is there at once. The received
    // bytes need the event loop and are waited for.
    QCOMPARE(window->Memo1->Text(), echo);
    QCOMPARE(window->Edit1->text(), QString());
    QTRY_COMPARE(server_->received, sent);
}

void TestApp::privateEchoUsesNickAtSendTime()
{
    QVERIFY(connectClient());
    TForm4* window = openPrivate("ana");
    typeAndEnter(window, "uno");
    // Changes the nick in the settings form between two lines. The nick is read for each echo,
    // while lines already shown keep the old one. PRIVMSG carries no nick, so the bytes sent do
    // not show the change.
    app_->forms->Form3.Edit5->setText("juana");
    typeAndEnter(window, "dos");
    QCOMPARE(window->Memo1->Text(), QByteArray("<pepe> uno\r\n<juana> dos\r\n"));
    QTRY_COMPARE(server_->received, QByteArray("PRIVMSG ana :uno\r\nPRIVMSG ana :dos\r\n"));
}

void TestApp::closingPrivateWindowRemovesIt()
{
    QVERIFY(connectClient());
    QPointer<TForm4> window = openPrivate("ana");
    QCOMPARE(frame().MDIChildCount(), 2);
    // close() returning true means that the window accepted it, unlike the status window, which
    // refuses and minimizes itself.
    QVERIFY(window->close());
    QTRY_VERIFY(window.isNull());
    QCOMPARE(frame().MDIChildCount(), 1);
    QVERIFY(server_->sync());
    // Closing a private conversation is a local matter: nothing goes to the server and the status
    // window stays open.
    QCOMPARE(server_->receivedBeforeSync(), QByteArray());
}

void TestApp::saveConversation_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QByteArray>("existing"); // null: no file there yet

    QTest::newRow("never written conversation") << QStringList() << QByteArray();
    QTest::newRow("conversation") << QStringList{"hola", QString::fromUtf8("adiós")}
                                  << QByteArray();
    // The new text "<pepe> hola\r\n" has 13 bytes and the old content 39. Without truncation the
    // last 26 old bytes would remain in the file.
    QTest::newRow("over a longer existing file")
        << QStringList{"hola"} << QByteArray("an older and much longer conversation\r\n");
}

void TestApp::saveConversation()
{
    QFETCH(QStringList, typed);
    QFETCH(QByteArray, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath("conversacion.txt");
    // Tests for null and not for empty, since a null value is what marks a row that starts without
    // a file.
    if (!existing.isNull())
        QVERIFY(WriteTestFile(path, existing));

    QVERIFY(connectClient());
    TForm4* window = openPrivate("ana");
    for (const QString& line : typed)
        typeAndEnter(window, line);

    UnexpectedBoxes boxes; // no question before replacing, no failure
    bool answered = false;
    // Capturing by reference works because click() returns only after the dialog has ended, while
    // these locals still exist.
    AnswerNextModal([&](QWidget* modal) {
        answered = qobject_cast<QFileDialog*>(modal) != nullptr;
        SaveAs(modal, path);
    });
    window->SpeedButton1->click();

    QVERIFY(answered);
    QCOMPARE(boxes.Texts(), QStringList());
    // Byte for byte, with the CR LF pairs and the UTF-8 of the conversation left as they are.
    QCOMPARE(ReadTestFile(path), window->Memo1->Text());
    if (typed.isEmpty())
        QCOMPARE(QFileInfo(path).size(), 0);
}

void TestApp::saveDialogStartsFromLastPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("primera.txt");
    QVERIFY(connectClient());
    TForm4* window = openPrivate("ana");
    AnswerNextModal([&](QWidget* modal) { SaveAs(modal, path); });
    window->SpeedButton1->click();
    // The second half needs a save that really happened, so a failure here is not mistaken for a
    // forgotten path.
    QVERIFY(QFile::exists(path));

    QStringList offered;
    AnswerNextModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            offered = dialog->selectedFiles();
        // The second dialog is only looked at. The offered name has to be read before it is
        // closed.
        CloseModal(modal);
    });
    window->SpeedButton1->click();
    QCOMPARE(offered, QStringList{path});
}

void TestApp::saveFailureShownAndNothingChanged()
{
    QTemporaryDir dir;
    const QString good = dir.filePath("buena.txt");
    // The directory does not exist, so creating the file fails whatever rights the user running
    // the tests has.
    const QString bad = dir.filePath("no-existe/mala.txt");
    QVERIFY(connectClient());
    QPointer<TForm4> window = openPrivate("ana");
    typeAndEnter(window, "uno");
    AnswerNextModal([&](QWidget* modal) { SaveAs(modal, good); });
    window->SpeedButton1->click();
    const QByteArray saved = ReadTestFile(good);
    QCOMPARE(saved, QByteArray("<pepe> uno\r\n"));

    // Makes the conversation differ from the saved file, so a failed save that still wrote to the
    // earlier path would be noticed.
    typeAndEnter(window, "dos");
    const QByteArray conversation = window->Memo1->Text();
    QString text;
    QString caption;
    // The failure box can open only after the file dialog has returned. Its answer is therefore
    // arranged after accepting, while this handler still runs, so that it is meant for the box and
    // not for the file dialog.
    AnswerNextModal([&](QWidget* modal) {
        SaveAs(modal, bad);
        AnswerMessageBox(&text, &caption);
    });
    window->SpeedButton1->click();

    QCOMPARE(text, "Cannot create file " + QDir::toNativeSeparators(bad));
    QCOMPARE(caption, QStringLiteral("Parlotex"));
    QVERIFY(!QFile::exists(bad));
    QCOMPARE(ReadTestFile(good), saved);
    QTest::qWait(50);
    QVERIFY(window);
    QCOMPARE(frame().MDIChildCount(), 2);
    QCOMPARE(window->Memo1->Text(), conversation);
}

// ---- a window whose connection ends while one of its handlers runs ----

void TestApp::enterWhenConnectionGone_data()
{
    QTest::addColumn<QString>("how");
    // The client has seen the end but not yet reported it: the send itself ends the session.
    QTest::newRow("end seen, not yet reported") << "during notification";
    // The peer reset the connection: the send meets the failure.
    QTest::newRow("connection reset") << "reset";
    // The peer closed: the send goes out, the end is reported afterwards.
    QTest::newRow("connection closed") << "closed";
}

void TestApp::enterWhenConnectionGone()
{
    QFETCH(QString, how);
    QVERIFY(connectClient());
    QPointer<TForm4> window = openPrivate("ana");
    window->Edit1->setText("hola");

    if (how == "during notification") {
        // Reaches the Qt socket inside the client's own one, because its disconnected signal marks
        // the moment this row needs.
        auto* socket = frame().WSocket1->findChild<QTcpSocket*>();
        QVERIFY(socket);
        bool pressed = false;
        connect(socket, &QTcpSocket::disconnected, this, [&] {
            // The key may be pressed once only, and not after the window has been deleted.
            if (pressed || !window)
                return;
            pressed = true;
            QTest::keyClick(window->Edit1, Qt::Key_Return);
            // Taken away while its own handler ran, the window is still out of the list.
            QCOMPARE(frame().MDIChildCount(), 0);
        });
        server_->closePeer();
        QTRY_VERIFY(pressed);
    } else {
        how == "reset" ? server_->resetPeer() : server_->closePeer();
        // Pressed straight after the peer ended the connection, with no wait for the client to
        // report it, so the window's handler is what meets the dead connection.
        QTest::keyClick(window->Edit1, Qt::Key_Return);
    }

    // Two stages again: the window leaves the list first and is deleted later, once its own
    // handler has finished.
    QTRY_COMPARE(frame().MDIChildCount(), 0);
    QTRY_VERIFY(window.isNull());
}

void TestApp::serverClosesWhileSaveDialogOpen_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("dialog accepted") << true;
    QTest::newRow("dialog cancelled") << false;
}

void TestApp::serverClosesWhileSaveDialogOpen()
{
    QFETCH(bool, accept);
    QTemporaryDir dir;
    const QString path = dir.filePath("conversacion.txt");
    QVERIFY(connectClient());
    QPointer<TForm4> window = openPrivate("ana");
    typeAndEnter(window, "hola");
    // Copied now, because the window is expected to be gone when the saved file is compared.
    const QByteArray conversation = window->Memo1->Text();

    bool goneWhileOpen = false;
    AnswerNextModal([&](QWidget* modal) {
        server_->closePeer();
        WhenReady(modal, [&] { return frame().MDIChildCount() == 0; },
                  [&, modal](bool gone) {
                      // Both conditions matter: the windows must be gone, and the dialog must have
                      // survived their going.
                      goneWhileOpen = gone && modal->isVisible();
                      // Let the dialog's own loop run on, where a premature deletion shows.
                      QTimer::singleShot(100, modal, [&, modal] {
                          accept ? SaveAs(modal, path) : CloseModal(modal);
                      });
                  });
    });
    window->SpeedButton1->click();

    QVERIFY(goneWhileOpen);
    // The save handler goes on after its window has been taken off the frame, so accepting must
    // still write the whole conversation. Deleting the window before the handler returned would
    // break this.
    if (accept)
        QCOMPARE(ReadTestFile(path), conversation);
    else
        QVERIFY(!QFile::exists(path));
    QTRY_VERIFY(window.isNull());
    QCOMPARE(frame().MDIChildCount(), 0);
}

void TestApp::serverClosesWhileStatusCloseBoxOpen()
{
    QVERIFY(connectClient());
    QPointer<TForm4> window = status();
    bool goneWhileOpen = false;
    AnswerNextModal([&](QWidget* box) {
        server_->closePeer();
        // The same situation with the box that refuses the close. When it is answered, the handler
        // returns to a window already removed from the frame, which must still exist until then.
        WhenReady(box, [&] { return frame().MDIChildCount() == 0; }, [&, box](bool gone) {
            goneWhileOpen = gone && box->isVisible();
            QTimer::singleShot(100, box, [box] { CloseModal(box); });
        });
    });
    window->close();
    QVERIFY(goneWhileOpen);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(menuState(), kConnectedMenu);
}

// ---- Ventana and Acerca de ----

void TestApp::arrangeWithoutWindows()
{
    // Both commands must cope with an empty list of windows, for instance when dividing the height
    // by their number.
    frame().Cascada1->trigger();
    frame().Mosaico1->trigger();
    QCOMPARE(frame().MDIChildCount(), 0);
}

void TestApp::mosaicoTilesWindowsAboveEachOther()
{
    // Before the frame is on screen its layout need not be final, and the viewport's size would
    // not be the one the tiles are fitted to.
    QVERIFY(QTest::qWaitForWindowExposed(&frame()));
    QVERIFY(connectClient());
    openPrivate("ana");
    QCOMPARE(frame().MDIChildCount(), 2);

    frame().Mosaico1->trigger();

    QRect upper = frame().MDIChildren(0)->geometry();
    QRect lower = frame().MDIChildren(1)->geometry();
    // The test asks only that one window lies above the other, not which of the two, so the
    // rectangles are put in order first.
    if (upper.top() > lower.top())
        std::swap(upper, lower);
    const int width = frame().ClientArea->viewport()->width();
    QCOMPARE(upper.topLeft(), QPoint(0, 0));
    QCOMPARE(lower.left(), 0);
    // QRect::bottom() is the last row inside the rectangle: a window at 0 with height 300 ends at
    // 299, and the next must start at 300. Neither a gap nor an overlap is allowed.
    QCOMPARE(lower.top(), upper.bottom() + 1);
    QCOMPARE(upper.width(), width);
    QCOMPARE(lower.width(), width);
    QVERIFY(upper.height() > 0 && lower.height() > 0);
}

void TestApp::dataHandledWhileAboutBoxOpen()
{
    QVERIFY(connectClient());
    QWidget* opened = nullptr;
    bool answeredWhileOpen = false;
    AnswerNextModal([&](QWidget* box) {
        opened = box;
        server_->send("PING :acerca\r\n");
        // The box's own event loop must carry the answer: nothing here waits for it.
        WhenReady(box, [&] { return server_->received.endsWith("PONG acerca\r\n"); },
                  [&, box](bool answered) {
                      answeredWhileOpen = answered && box->isVisible();
                      CloseModal(box);
                  });
    });
    frame().Acercade1->trigger();
    // Compares addresses: the box must be the program's own form and not some other modal that
    // happened to open.
    QCOMPARE(opened, &app_->forms->Form6);
    QVERIFY(answeredWhileOpen);
}

void TestApp::closingMainWindowSendsNothing()
{
    QVERIFY(connectClient());
    server_->send(":srv NOTICE IP_LOOKUP :Looking up\r\n");
    const QByteArray registration = "NICK pepe\r\nUSER juan \"\" \"\" :Juan Perez\r\n";
    // Waits until the registration is complete, so that the comparison at the end starts from a
    // known state.
    QTRY_COMPARE(server_->received, registration);

    frame().close();
    // Destroys the program's forms while the server in the fixture goes on recording, so bytes
    // sent during the teardown would be seen too.
    app_->forms.reset();

    QVERIFY(server_->waitForClientClosed());
    // Unlike Desconectar, ending the program closes the connection without sending QUIT.
    QCOMPARE(server_->received, registration);
}

int main(int argc, char** argv)
{
    // Must exist before the first widget is created, and so before init() builds the program's
    // windows.
    Application app(argc, argv);
    // Closing the main window in one test must not end the run.
    app.setQuitOnLastWindowClosed(false);
    TestApp tests;
    // The number of failed tests becomes the exit code, so zero means that the whole run passed.
    return QTest::qExec(&tests, argc, argv);
}

#include "test_app.moc"
