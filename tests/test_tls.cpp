// Encrypted connections end to end: ngircd with TLS, and a TLS peer of the test's own for what
// ngircd cannot show (what is sent before the user decides, a TLS failure).
#include "support/AppFixture.h"
#include "support/NgircdServer.h"
#include "support/TestCertificates.h"
#include "support/WindowContents.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "platform/WSocket.h"
#include "protocol/Encryption.h"
#include "windows/Memo.h"
#include "windows/Unit4.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QtTest>

#include <unistd.h>

namespace {

// Serves as the filter for AnswerNextModal. The certificate question is recognised by its window
// title alone, so a change of that title in the client makes the tests below wait for a question
// they no longer recognise.
bool IsQuestion(QWidget* modal)
{
    return modal->windowTitle() == "Certificado del servidor";
}

// Presses the button named answer in the certificate question; its text.
QString Answer(QWidget* modal, const QString& answer)
{
    // The cast is unchecked. Callers must have let the modal through IsQuestion first, which
    // vouches for the title and not for the class.
    auto* box = static_cast<QMessageBox*>(modal);
    // Read before the click, because the click finishes the box and the caller still needs the
    // text afterwards.
    const QString text = box->text();
    // The label has to match exactly. If no button carries it, nothing is pressed, the question
    // stays open and the waiting test runs into its timeout.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == answer)
            button->click();
    return text;
}

// Answers the next certificate question with the button named answer, keeping its text.
void AnswerQuestion(const QString& answer, QString* text)
{
    // The answer is copied into the handler but text is kept as a pointer. The QString behind it
    // must live until the question has been answered, which happens later, inside the connection
    // attempt.
    AnswerNextModal([answer, text](QWidget* modal) { *text = Answer(modal, answer); }, IsQuestion);
}

// A TLS server of the test's own: it greets each client with a lookup notice as soon as the
// handshake is done, and records what the client sends.
class TlsPeer {
public:
    // Loads the certificate and key made under the name base and listens at once, so Port() is
    // valid as soon as the object exists. The handlers capture this, so the object must stay at
    // its address while clients are connected.
    TlsPeer(const TestCertificates& certificates, const QString& base)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificates.Certificate(base));
        QFile key(certificates.Path(base + ".key"));
        key.open(QIODevice::ReadOnly);
        // The key file is parsed as an elliptic curve key. A key of another kind would give a null
        // QSslKey, and handshakes would then fail.
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        // The server does not ask the client for a certificate; these tests concern the client's
        // check of the server.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(configuration);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it yields null. With several clients, peer ends up pointing to the last one while
            // received collects the bytes of them all.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                peer = qobject_cast<QSslSocket*>(socket);
                // The socket is also the context object, so the handler goes away together with
                // the socket it captured.
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { received += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                 [this] { clientClosed = true; });
                // The client answers this notice with its NICK and USER lines, as the "trust" row
                // of nothingIsSentBeforeTheDecision expects. That makes the notice a probe: if the
                // client handled it before the user had decided, those lines would turn up in
                // received.
                socket->write(":irc.tls.test NOTICE IP_LOOKUP :hola\r\n");
            }
        });
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        server_.listen(QHostAddress::LocalHost, 0);
    }
    QString Port() const { return QString::number(server_.serverPort()); }

    // Becomes null when the socket is destroyed, and is null until the handshake is done. Tests
    // wait on it before they use the socket.
    QPointer<QSslSocket> peer;
    QByteArray received;
    bool clientClosed = false;

private:
    // Declared last so that it is destroyed first, together with the sockets it owns. Their
    // handlers write to the members above, which must still exist at that moment.
    QSslServer server_;
};

} // namespace

// The certificates and both ngircd servers are started once and shared by the tests, while each
// test makes its own AppFixture. A pin saved in one test is therefore not found by the next, and a
// test that needs one writes it itself.
class TestTls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void trustedAuthorityConnectsRegistersAndChats();
    void selfSignedIsAskedPinnedAndThenKnown();
    void replacedCertificateIsRefused();
    void nothingIsSentBeforeTheDecision_data();
    void nothingIsSentBeforeTheDecision();
    void questionGoesWithItsConnection();
    void tlsFailureEndsTheConnection_data();
    void tlsFailureEndsTheConnection();

private:
    // Connects and registers as nick; whether the server welcomed the client.
    bool Register(AppFixture& app, const QString& server, quint16 port,
                  const QString& nick = "tester");

    // Declared before the servers, so the certificate files are made before and removed after the
    // servers that were started with them.
    TestCertificates certificates_;
    NgircdServer trusted_;    // its certificate comes from the test authority
    NgircdServer selfSigned_; // its certificate is its own
};

void TestTls::initTestCase()
{
    // A skip in initTestCase skips the whole class, so a machine without these tools reports
    // skipped tests and not failed ones.
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS library");
    if (!QFile::exists(kServerBinary) || !TestCertificates::Available())
        QSKIP("ngircd or openssl is not installed");
    // The helpers report by string: empty means success, anything else is the reason, which
    // QVERIFY2 prints.
    QString failure = certificates_.Start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // "good" is signed by the test authority "ca". "self" and "other" both sign themselves for the
    // same host name, so they differ in fingerprint and not in whom they claim to be.
    for (const QString& made : {certificates_.Signed("good", "localhost", "ca"),
                                certificates_.SelfSigned("self", "localhost"),
                                certificates_.SelfSigned("other", "localhost")})
        QVERIFY2(made.isEmpty(), qPrintable(made));
    // The client verifies against the system's authorities; the test adds its own to them.
    certificates_.TrustTestAuthority();
    failure = trusted_.Start({}, certificates_.Path("good.pem"), certificates_.Path("good.key"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    failure = selfSigned_.Start({}, certificates_.Path("self.pem"), certificates_.Path("self.key"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Waits in two stages, up to 5 seconds each: first until the connection is open, then for the
// welcome. A certificate question comes up during the first stage, so its answer must be arranged
// before the call.
bool TestTls::Register(AppFixture& app, const QString& server, quint16 port, const QString& nick)
{
    app.setSettings(server, QString::number(port), nick);
    app.frame().Conectar1->trigger();
    if (!QTest::qWaitFor([&] { return app.frame().WSocket1->IsOpen(); }, 5000))
        return false;
    // The test sends the registration itself and does not count on a greeting that would make the
    // client send it.
    SendCommand(app.frame(), "NICK " + nick);
    SendCommand(app.frame(), "USER " + nick + " 0 * :Probando Parlotex");
    return QTest::qWaitFor(
        [&] {
            // The window may not exist yet, hence the null check. The blank after the nick
            // matters: without it, waiting for "tester" would also accept the welcome of
            // "tester2".
            TForm4* status = StatusWindow(app.frame());
            return status && status->Memo1->Text().contains(" 001 " + nick.toUtf8() + " ");
        },
        5000);
}

void TestTls::trustedAuthorityConnectsRegistersAndChats()
{
    Observer observer;
    // The observer joins through Port and not TlsPort. What it reads from tester has passed
    // through the server, which shows that both directions of the encrypted connection work.
    QVERIFY(observer.Join(trusted_.Port(), "#cifrado"));
    AppFixture app;
    // Set up before connecting, so a certificate question would be recorded and fail the
    // comparison at the end.
    UnexpectedBoxes boxes;
    QVERIFY(Register(app, "ircs://localhost", trusted_.TlsPort()));
    TForm4* status = StatusWindow(app.frame());
    // The prefix stops after "TLS 1." because the minor version depends on what the two TLS
    // libraries agree on.
    QVERIFY(Shown(status).constFirst().startsWith("***Conexión cifrada con TLS 1."));
    QVERIFY(Shown(status).constFirst().endsWith("; certificado comprobado de localhost"));

    SendCommand(app.frame(), "JOIN #cifrado");
    QVERIFY(observer.WaitForLineFrom("tester", " JOIN :#cifrado"));
    SendCommand(app.frame(), "PRIVMSG #cifrado :hola cifrado");
    QVERIFY(observer.WaitForLineFrom("tester", " PRIVMSG #cifrado :hola cifrado"));
    observer.Send("PRIVMSG tester :te leo\r\n");
    QVERIFY(QTest::qWaitFor([&] { return !app.windows("observer").isEmpty(); }, 5000));
    QCOMPARE(Shown(app.windows("observer").constFirst()), QStringList{"<observer> te leo"});

    app.frame().Desconectar1->trigger();
    QVERIFY(observer.WaitFor(" QUIT :"));
    QCOMPARE(boxes.Texts(), QStringList());
    // A certificate that verifies is never pinned.
    QVERIFY(!QFile::exists(app.path(kPinsFile)));
}

void TestTls::selfSignedIsAskedPinnedAndThenKnown()
{
    AppFixture app;
    const QByteArray fingerprint = Fingerprint(certificates_.Certificate("self"));
    QString question;
    AnswerQuestion("Confiar en este certificado", &question);
    QVERIFY(Register(app, "ircs://localhost", selfSigned_.TlsPort()));
    QVERIFY2(question.contains("Está firmado por el propio servidor"), qPrintable(question));
    QVERIFY(question.contains(fingerprint));
    // A pin is one line: host, port and fingerprint, separated by blanks and ended by CR LF. The
    // port is part of it, so the expected line is built from the port this server happened to get.
    QCOMPARE(ReadTestFile(app.path(kPinsFile)),
             "localhost " + QByteArray::number(selfSigned_.TlsPort()) + " " + fingerprint + "\r\n");
    QVERIFY(Shown(StatusWindow(app.frame()))
                .constFirst()
                .endsWith("; certificado de localhost aceptado por ti"));
    app.frame().Desconectar1->trigger();

    // The next connection goes on without a question (under another nick: the server may not
    // have seen the first leave yet).
    UnexpectedBoxes boxes;
    QVERIFY(Register(app, "ircs://localhost", selfSigned_.TlsPort(), "tester2"));
    QCOMPARE(boxes.Texts(), QStringList());
    app.frame().Desconectar1->trigger();
}

void TestTls::replacedCertificateIsRefused()
{
    AppFixture app;
    // The user trusted another certificate for this server before it was replaced.
    const QByteArray pinned = Fingerprint(certificates_.Certificate("other"));
    const QByteArray pins =
        "localhost " + QByteArray::number(selfSigned_.TlsPort()) + " " + pinned + "\r\n";
    // Written after the fixture exists, so the client has to take the pins from the file when it
    // connects.
    QVERIFY(WriteTestFile(app.path(kPinsFile), pins));
    QString refusal;
    AnswerMessageBox(&refusal);
    app.setSettings("ircs://localhost", QString::number(selfSigned_.TlsPort()), "tester");
    app.frame().Conectar1->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !refusal.isEmpty(); }, 5000));
    QVERIFY2(refusal.contains("ha cambiado"), qPrintable(refusal));
    QVERIFY(refusal.contains("Huella aceptada:\n" + pinned + "\n"));
    QVERIFY(refusal.contains("Huella presentada ahora:\n" +
                             Fingerprint(certificates_.Certificate("self")) + "\n"));
    // The connection ended as a failed one does, with no second box.
    UnexpectedBoxes boxes;
    // The refusal text is filled in while its box is still being handled. Waiting for the socket
    // to go inactive, and 200 ms more, leaves time for a late second box to show up.
    QTRY_VERIFY(!app.frame().WSocket1->IsActive());
    QTest::qWait(200);
    QCOMPARE(boxes.Texts(), QStringList());
    QVERIFY(app.frame().Conectar1->isEnabled());
    QCOMPARE(app.frame().MDIChildCount(), 0);
    // The refusal leaves the old pin in place. If it were dropped or overwritten, the next attempt
    // would no longer notice that the certificate had changed.
    QCOMPARE(ReadTestFile(app.path(kPinsFile)), pins);
}

void TestTls::nothingIsSentBeforeTheDecision_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("sent");
    // The server's greeting, received while the question was open, is handled after trusting.
    QTest::newRow("trust") << "Confiar en este certificado"
                           << QByteArray("NICK pepe\r\nUSER juan \"\" \"\" :Juan Perez\r\n");
    // The empty value also selects the branch in the test that expects the connection to be
    // closed.
    QTest::newRow("cancel") << "Cancelar" << QByteArray();
}

void TestTls::nothingIsSentBeforeTheDecision()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, sent);
    TlsPeer server(certificates_, "self");
    AppFixture app;
    // Starts as a text that cannot be mistaken for "nothing sent", so the comparison below fails
    // if the question never appeared.
    QByteArray sentBeforeAnswer = "<no question>";
    QString question;
    AnswerNextModal(
        [&](QWidget* modal) {
            // The server's greeting has come meanwhile: the client would answer it if it could.
            QTest::qWait(300);
            sentBeforeAnswer = server.received;
            // Set last: a question text that is not empty tells the wait below that
            // sentBeforeAnswer has been filled in too.
            question = Answer(modal, answer);
        },
        IsQuestion);
    app.setSettings("ircs://localhost", server.Port());
    app.frame().Conectar1->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !question.isEmpty(); }, 5000));
    QCOMPARE(sentBeforeAnswer, QByteArray());
    if (sent.isEmpty()) {
        UnexpectedBoxes boxes;
        QVERIFY(QTest::qWaitFor([&] { return server.clientClosed; }, 5000));
        QTest::qWait(200);
        QCOMPARE(server.received, QByteArray());
        QCOMPARE(boxes.Texts(), QStringList());
        QVERIFY(app.frame().Conectar1->isEnabled());
        QCOMPARE(app.frame().MDIChildCount(), 0);
        QVERIFY(!QFile::exists(app.path(kPinsFile)));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(server.received, sent, 5000);
        QVERIFY(app.frame().WSocket1->IsOpen());
    }
}

void TestTls::questionGoesWithItsConnection()
{
    TlsPeer server(certificates_, "self");
    AppFixture app;
    QString end;
    // Takes the message that reports the end. Certificate questions are filtered out, since both
    // kinds of box can be open in this test and each handler must get its own.
    AnswerNextModal(
        [&](QWidget* box) {
            end = static_cast<QMessageBox*>(box)->text();
            CloseModal(box);
        },
        [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) && !IsQuestion(modal); });
    // The server gives up while the user reads the question. A question that outlives its
    // connection is still there to answer once the end has been told.
    bool outlived = false;
    AnswerNextModal(
        [&](QWidget* question) {
            // The server sees the connection once the client's side of the handshake is done.
            if (QTest::qWaitFor([&] { return !server.peer.isNull(); }, 5000))
                server.peer->disconnectFromHost();
            // The question is left unanswered here. If it vanishes with its connection, the
            // callback has nothing left to answer and outlived stays false; if it is still open
            // once end is filled in, the callback runs and fails the test.
            WhenReady(
                question, [&] { return !end.isEmpty(); },
                [&, question](bool) {
                    outlived = true;
                    Answer(question, "Confiar en este certificado");
                });
        },
        IsQuestion);
    app.setSettings("ircs://localhost", server.Port());
    app.frame().Conectar1->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !end.isEmpty(); }, 5000));
    QVERIFY(!outlived);
    QCOMPARE(end, "El servidor localhost ha cerrado la conexión mientras se decidía si confiar en "
                  "su certificado. No se ha enviado nada.");
    QCOMPARE(server.received, QByteArray());
    QVERIFY(!QFile::exists(app.path(kPinsFile)));
    QVERIFY(app.frame().Conectar1->isEnabled());
    QCOMPARE(app.frame().MDIChildCount(), 0);
}

void TestTls::tlsFailureEndsTheConnection_data()
{
    QTest::addColumn<bool>("speaksTls");
    QTest::newRow("a server that does not speak TLS") << false;
    QTest::newRow("a damaged record on the open connection") << true;
}

void TestTls::tlsFailureEndsTheConnection()
{
    QFETCH(bool, speaksTls);
    AppFixture app;
    const QString pins = QStringLiteral("localhost %1 %2\r\n");
    QString port;
    std::unique_ptr<TlsPeer> server;
    if (speaksTls) {
        server = std::make_unique<TlsPeer>(certificates_, "self");
        port = server->Port();
        // The certificate is pinned beforehand, so the connection opens without a question.
        // Otherwise the question would be the first box, and the handler below waits for the
        // failure message.
        QVERIFY(
            WriteTestFile(app.path(kPinsFile),
                          pins.arg(port, Fingerprint(certificates_.Certificate("self"))).toUtf8()));
    } else {
        port = app.server.port();
    }
    QString end;
    AnswerMessageBox(&end);
    app.setSettings("ircs://localhost", port);
    app.frame().Conectar1->trigger();
    if (speaksTls) {
        // Both conditions are needed: the client may count as open before the server has taken up
        // its side, and the write below dereferences peer.
        QVERIFY(
            QTest::qWaitFor([&] { return app.frame().WSocket1->IsOpen() && server->peer; }, 5000));
        // Bytes that are no TLS record, written under the server's encryption.
        const QByteArray damaged(64, '\x17');
        // Writes to the descriptor directly because QSslSocket::write would encrypt the bytes into
        // a valid record, which the client would decrypt without complaint.
        QCOMPARE(::write(int(server->peer->socketDescriptor()), damaged.data(), damaged.size()),
                 ssize_t(damaged.size()));
    } else {
        // The client asked for ircs, so it expects a handshake reply and gets plain IRC text in
        // its place.
        QVERIFY(app.server.waitForConnection());
        app.server.peer->write(":irc.plano.test NOTICE * :hola en claro\r\n");
    }
    QVERIFY(QTest::qWaitFor([&] { return !end.isEmpty(); }, 5000));
    // The text after the colon is the detail of the failure and is left open, since the two rows
    // fail for different reasons.
    QVERIFY2(end.startsWith("Ha fallado el cifrado de la conexión con el servidor localhost en el "
                            "puerto " +
                            port + ": "),
             qPrintable(end));
    QVERIFY(app.frame().Conectar1->isEnabled());
    QCOMPARE(app.frame().MDIChildCount(), 0);
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestTls test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tls.moc"
