// The decisions on encrypted connections: when to encrypt, what to make of a certificate, the
// words of the question, and the pin file.
#include "support/TestCertificates.h"

#include "platform/Failure.h"
#include "protocol/Encryption.h"
#include "settings/CertificatePins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the encryption decisions by handing the functions their values directly, without going
// through a connection. initTestCase() runs first and makes a set of certificates with openssl,
// all but one with a flaw; later tests fetch them by name and, for the question, let Qt verify
// them, so the words are tested against errors Qt really reports. The verdict table uses plain
// fingerprints, and the pin tests write to a fresh temporary folder for each row.
class TestEncryption : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void target_data();
    void target();
    void verdict_data();
    void verdict();
    void questionTellsWhy_data();
    void questionTellsWhy();
    void refusalShowsBothFingerprints();
    void statusNote();
    void pinFile_data();
    void pinFile();

private:
    TestCertificates certificates_;
};

void TestEncryption::initTestCase()
{
    // A skip in initTestCase() skips the whole class, including the tests that use no certificate.
    if (!TestCertificates::Available())
        QSKIP("openssl is not installed");
    // These helpers return the text of a failure and an empty string on success, so the message
    // can go straight into the check.
    const QString failure = certificates_.Start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The authority has to be trusted before anything is verified, since "good" is later expected
    // to give no errors at all.
    certificates_.TrustTestAuthority();
    // Each certificate but "good" has a flaw of its own, so each leads to a different sentence in
    // the question. The dates come back there: the expired one ends on 20200201, shown as
    // 01/02/2020, and the future one begins on 20990101, shown as 01/01/2099.
    for (const QString& failure :
         {certificates_.SelfSigned("self", "localhost"),
          certificates_.Signed("good", "localhost", "ca"),
          certificates_.Signed("expired", "localhost", "ca", "20200101000000Z", "20200201000000Z"),
          certificates_.Signed("future", "localhost", "ca", "20990101000000Z", "20990201000000Z"),
          certificates_.Signed("elsewhere", "otro.example", "ca"),
          certificates_.Signed("unknown", "localhost", "stranger")})
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestEncryption::target_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain") << "irc.example.org" << "6667" << "irc.example.org" << false;
    QTest::newRow("port 6697") << "irc.example.org" << "6697" << "irc.example.org" << true;
    // Blanks around both fields are dropped, so they neither hide the TLS port nor end up in the
    // host.
    QTest::newRow("port 6697 with blanks") << " irc.example.org " << " 6697 " << "irc.example.org"
                                           << true;
    QTest::newRow("ircs on another port") << "ircs://irc.example.org" << "7000"
                                          << "irc.example.org" << true;
    // The scheme counts in either case and asks for TLS on a port other than 6697 as well. Blanks
    // before and after it are dropped.
    QTest::newRow("ircs in capitals, blanks") << "  IRCS:// irc.example.org" << "6667"
                                              << "irc.example.org" << true;
    // The letters "ircs" alone mean nothing: without "://" after them they are part of the host
    // name.
    QTest::newRow("a host named ircs") << "ircs.example.org" << "6667" << "ircs.example.org"
                                       << false;
    // Only ircs is taken off. Other schemes are left in the host as typed and do not turn on TLS.
    QTest::newRow("another scheme stays the host") << "irc://irc.example.org" << "6667"
                                                   << "irc://irc.example.org" << false;
    // The whole number is compared, so a port that merely begins with 6697 stays plain.
    QTest::newRow("port like 6697") << "irc.example.org" << "66970" << "irc.example.org" << false;
    // The port is a number: however it is written, 6697 is the TLS port.
    QTest::newRow("6697 with a leading zero") << "irc.example.org" << "06697" << "irc.example.org"
                                              << true;
    QTest::newRow("6697 with zeros and blanks") << "irc.example.org" << " 0006697 "
                                                << "irc.example.org" << true;
    // Text after the digits means that the field is not the number 6697, so no TLS is chosen.
    QTest::newRow("6697 and text") << "irc.example.org" << "6697x" << "irc.example.org" << false;
}

void TestEncryption::target()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, host);
    QFETCH(bool, tls);
    const ServerTarget target = TargetOf(server, port);
    QCOMPARE(target.host, host);
    QCOMPARE(target.tls, tls);
}

void TestEncryption::verdict_data()
{
    QTest::addColumn<bool>("verified");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("pinned");
    QTest::addColumn<int>("expected");
    // Has to stay equal to the fingerprint that verdict() passes to JudgeCertificate(), or the
    // "pinned" row would no longer be a match.
    const QByteArray presented = "AB:CD:EF";
    // The verdict travels as an int, so the enum needs no registration with Qt's type system. The
    // helper still takes the enum, which keeps the rows readable.
    const auto row = [&](const char* name, bool verified, bool readable, const QByteArray& pinned,
                         CertificateVerdict expected) {
        QTest::newRow(name) << verified << readable << pinned << int(expected);
    };
    row("verified", true, true, {}, CertificateVerdict::Go);
    row("verified, pins unreadable", true, false, {}, CertificateVerdict::Go);
    row("not verified", false, true, {}, CertificateVerdict::Ask);
    // With the pins unreadable, nobody can tell whether another certificate was accepted earlier,
    // so this case has a verdict of its own and is not simply asked about.
    row("not verified, pins unreadable", false, false, {}, CertificateVerdict::PinsUnreadable);
    row("pinned", false, true, presented, CertificateVerdict::Go);
    // Case and colons do not count in the comparison: "abcdef" and "AB:CD:EF" are the same
    // fingerprint.
    row("pinned, other case, no colons", false, true, "abcdef", CertificateVerdict::Go);
    // One differing digit, EE against EF, is enough to make it another certificate.
    row("pinned another", false, true, "AB:CD:EE", CertificateVerdict::Changed);
    // A pin is never overridden, not even by a certificate that verifies.
    row("pinned another, verified", true, true, "AB:CD:EE", CertificateVerdict::Changed);
}

void TestEncryption::verdict()
{
    QFETCH(bool, verified);
    QFETCH(bool, readable);
    QFETCH(QByteArray, pinned);
    QFETCH(int, expected);
    // The braces build the result of a pin lookup: whether the file could be read, and the
    // fingerprint found in it.
    QCOMPARE(int(JudgeCertificate(verified, {readable, pinned}, "AB:CD:EF")), expected);
}

void TestEncryption::questionTellsWhy_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("words");
    QTest::newRow("self-signed") << "self" << "Está firmado por el propio servidor: ninguna "
                                              "autoridad de confianza lo avala.";
    QTest::newRow("expired") << "expired" << "Caducó el 01/02/2020.";
    QTest::newRow("not yet valid") << "future" << "Aún no es válido: lo será a partir del "
                                                  "01/01/2099.";
    QTest::newRow("another host's") << "elsewhere" << "Es de otro servidor: otro.example.";
    QTest::newRow("unknown authority") << "unknown" << "Lo firma una autoridad que este equipo "
                                                       "no conoce.";
}

void TestEncryption::questionTellsWhy()
{
    QFETCH(QString, certificate);
    QFETCH(QString, words);
    const QSslCertificate presented = certificates_.Certificate(certificate);
    QVERIFY(!presented.isNull());
    // The errors the toolkit finds itself, as a connection to "localhost" would.
    const QList<QSslError> errors = QSslCertificate::verify({presented}, "localhost");
    QVERIFY(!errors.isEmpty());
    const QString question = TrustQuestionText("localhost", "6697", errors, presented);
    // The reason has to stand as a paragraph of its own, with blank lines around it.
    QVERIFY2(question.contains("\n\n" + words + "\n\n"), qPrintable(question));
    QVERIFY(question.startsWith("No se puede confirmar que el certificado del servidor localhost "
                                "(puerto 6697) sea auténtico"));
    const QByteArray fingerprint = Fingerprint(presented);
    // SHA-256 gives 32 bytes. Two hexadecimal digits for each and a colon between neighbours make
    // 32 * 3 - 1 = 95 characters.
    QCOMPARE(fingerprint.size(), 32 * 3 - 1);
    QVERIFY(question.contains("Huella SHA-256 del certificado:\n" + fingerprint + "\n"));
    // The certificate of the test authority verifies: nothing to ask.
    QCOMPARE(QSslCertificate::verify({certificates_.Certificate("good")}, "localhost"),
             QList<QSslError>());
}

void TestEncryption::refusalShowsBothFingerprints()
{
    const QString text = ChangedCertificateText("irc.example.org", "6697", "AA:BB", "CC:DD");
    QVERIFY(text.startsWith("El certificado del servidor irc.example.org (puerto 6697) ha "
                            "cambiado"));
    // The accepted fingerprint comes first and the presented one second. Both arguments have the
    // same type, so swapping them would compile and only this check would show it.
    QVERIFY(text.contains("Huella aceptada:\nAA:BB\n\nHuella presentada ahora:\nCC:DD"));
    QVERIFY(text.contains("Certificados.cfg"));
}

void TestEncryption::statusNote()
{
    // An empty list of errors makes the note say that the certificate was checked.
    TlsSession session{certificates_.Certificate("good"), {}, QSsl::TlsV1_3};
    QCOMPARE(EncryptedNote(session),
             "***Conexión cifrada con TLS 1.3; certificado comprobado de localhost");
    // With an error in the session, the note says instead that the user accepted the certificate.
    // The name shown is the one in the certificate, here otro.example.
    session = {certificates_.Certificate("elsewhere"),
               {QSslError(QSslError::HostNameMismatch)},
               QSsl::TlsV1_2};
    QCOMPARE(EncryptedNote(session),
             "***Conexión cifrada con TLS 1.2; certificado de otro.example aceptado por ti");
}

void TestEncryption::pinFile_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file; "<dir>": a folder stands there
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("pinned");
    QTest::addColumn<QByteArray>("after"); // once "11:22" is pinned; null when it cannot be

    // A missing file counts as readable and without pins. It is no failure, and the first save
    // creates it.
    QTest::newRow("missing file") << QByteArray() << QByteArray("localhost") << QByteArray("6697")
                                  << true << QByteArray() << QByteArray("localhost 6697 11:22\r\n");
    // Hosts match whatever their case. The old line is replaced, not doubled, and takes the new
    // spelling of the host.
    QTest::newRow("a host with a port")
        << QByteArray("irc.example.org 6697 AA:BB\r\n") << QByteArray("IRC.Example.org")
        << QByteArray("6697") << true << QByteArray("AA:BB")
        << QByteArray("IRC.Example.org 6697 11:22\r\n");
    // A pin belongs to a host and port together, so port 7000 finds nothing and gets a line of its
    // own after the other.
    QTest::newRow("the host on another port")
        << QByteArray("irc.example.org 6697 AA:BB\r\n") << QByteArray("irc.example.org")
        << QByteArray("7000") << true << QByteArray()
        << QByteArray("irc.example.org 6697 AA:BB\r\nirc.example.org 7000 11:22\r\n");
    // A tab separates fields as well as a blank does, and lines ending in a bare newline are read
    // too. Saving replaces the pin in its place and writes each line with \r\n.
    QTest::newRow("two ports of one host")
        << QByteArray("h 7000 AA\nh 6697\tBB\n") << QByteArray("h") << QByteArray("6697") << true
        << QByteArray("BB") << QByteArray("h 7000 AA\r\nh 6697 11:22\r\n");
    // The lone bytes e1 and e9 are not valid UTF-8. They must survive the rewrite, and the host
    // with e9 must still be found.
    QTest::newRow("bytes that are not UTF-8 are kept")
        << QByteArray("# a m\xe1no\r\ncaf\xe9.example 6697 AA\r\n") << QByteArray("caf\xe9.example")
        << QByteArray("6697") << true << QByteArray("AA")
        << QByteArray("# a m\xe1no\r\ncaf\xe9.example 6697 11:22\r\n");
    // Two fields, none at all or four make no pin. Such lines are neither found nor replaced, and
    // the new pin goes after them.
    QTest::newRow("lines that are no pin are kept")
        << QByteArray("localhost 6697\r\n\r\nlocalhost 6697 AA extra\r\n") << QByteArray("localhost")
        << QByteArray("6697") << true << QByteArray()
        << QByteArray("localhost 6697\r\n\r\nlocalhost 6697 AA extra\r\nlocalhost 6697 11:22\r\n");
    // A folder with the file's name cannot be opened as a file, which gives a read failure that
    // does not depend on permissions or on the user running the test.
    QTest::newRow("unreadable") << QByteArray("<dir>") << QByteArray("localhost")
                                << QByteArray("6697") << false << QByteArray() << QByteArray();
}

void TestEncryption::pinFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, port);
    QFETCH(bool, readable);
    QFETCH(QByteArray, pinned);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(kPinsFile);
    if (before == "<dir>") {
        QVERIFY(QDir(dir.path()).mkdir(kPinsFile));
    } else if (!before.isNull()) {
        // Declared inside this branch so that it is closed, and its bytes written out, before
        // LookUpPin() reads the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }

    const PinLookup found = LookUpPin(path, host, port);
    QCOMPARE(found.readable, readable);
    QCOMPARE(found.pinned, pinned);

    if (after.isNull()) {
        // A save that cannot be done is reported by throwing Failure, and whatever stood at the
        // path must still be there.
        QVERIFY_THROWS_EXCEPTION(Failure, SavePin(path, host, port, "11:22"));
        QVERIFY(QFileInfo(path).isDir());
        return;
    }
    SavePin(path, host, port, "11:22");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Opened without the Text flag, so the line ends are compared as they are on disk.
    QCOMPARE(file.readAll(), after);
    // Looking the pin up again shows that what SavePin() writes is also what LookUpPin()
    // understands.
    QCOMPARE(LookUpPin(path, host, port).pinned, QByteArray("11:22"));
}

// Creates a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(TestEncryption)
#include "test_encryption.moc"
