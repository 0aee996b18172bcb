// Conversations kept on disk and a session brought back, end to end against the scripted server:
// every line logged with its time and bytes, "Reconectar" registering and entering the channels
// again, each window showing where its talk stopped; logging turned off, and a log that cannot
// be written.
#include "support/AppFixture.h"
#include "support/WindowContents.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "settings/Unit3.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"
#include "windows/Unit4.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

namespace {

const QByteArray kWelcome = ":srv 001 pepe :Bienvenido\r\n:pepe MODE pepe :+i\r\n";
// A channel line in Windows-1252 and UTF-8 at once, and a private message.
const QByteArray kChannelLine = ":ana!a@h PRIVMSG #canal :caf\xe9 y caf\xc3\xa9\r\n";
const QByteArray kPrivateLine = ":ana!a@h PRIVMSG pepe :en privado\r\n";

// The conversation lines of a log, without their times; each must carry one.
QList<QByteArray> LoggedLines(const QString& path)
{
    static const QRegularExpression time(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d $"));
    QList<QByteArray> lines;
    for (const QByteArray& line : ReadTestFile(path).split('\n')) {
        if (line.isEmpty() || line.startsWith("--- "))
            continue;
        if (!time.match(QString::fromLatin1(line.first(20))).hasMatch())
            return {"<a line without its time: " + line + ">"};
        lines.append(line.sliced(20));
    }
    return lines;
}

// Presses the button named answer in the next box that has one, keeping the box's text.
void PressInNextBox(const QString& answer, QString* text)
{
    AnswerNextModal(
        [answer, text](QWidget* modal) {
            auto* box = static_cast<QMessageBox*>(modal);
            *text = box->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer)
                    button->click();
        },
        [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; });
}

} // namespace

class TestLogs : public QObject {
    Q_OBJECT
private slots:
    void chatIsLoggedAndReconnectingBringsItBack();
    void loggingOffWritesNothing();
    void unwritableFolderIsToldOnce();
    void failedAttemptOffersReconnectingAgain();

private:
    // Connects as pepe, registers, enters #canal and chats there and in private.
    void Chat(AppFixture& app);
};

void TestLogs::Chat(AppFixture& app)
{
    QVERIFY(app.connectClient());
    AnswerChooserWith("canal");
    app.server.send(kWelcome);
    QVERIFY(QTest::qWaitFor([&] { return !app.windows("#canal").isEmpty(); }, 5000));
    app.server.send(kChannelLine + kPrivateLine);
    QVERIFY(QTest::qWaitFor([&] { return !app.windows("ana").isEmpty(); }, 5000));
    auto* channel = static_cast<TForm2*>(app.windows("#canal").constFirst());
    channel->Edit1->setText(QStringLiteral("qué tal"));
    QTest::keyClick(channel->Edit1, Qt::Key_Return);
    QVERIFY(app.server.waitForSent("JOIN #canal\r\nPRIVMSG #canal :qu\xc3\xa9 tal\r\n"));
}

void TestLogs::chatIsLoggedAndReconnectingBringsItBack()
{
    AppFixture app;
    Chat(app);
    const QStringList channelBefore = Shown(app.windows("#canal").constFirst());

    // The server ends the connection; the box offers "Reconectar".
    QString end;
    PressInNextBox("Reconectar", &end);
    // The user changed nick by hand: the connection comes back under the new one.
    app.server.send(":pepe!~juan@h NICK :pepito\r\n:srv ERROR :Closing link\r\n");
    app.server.closePeer();
    app.server.received.clear();
    app.server.peer = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return !end.isEmpty(); }, 5000));
    QCOMPARE(end, QStringLiteral("El servidor ha cerrado la conexión: Closing link"));

    // Every line is in its window's log, with its time, its bytes as received.
    const QString folder = app.path("Registros/127.0.0.1/");
    QTRY_COMPARE(LoggedLines(folder + "#canal.log"),
                 (QList<QByteArray>{"<ana> caf\xe9 y caf\xc3\xa9", "<pepe> qu\xc3\xa9 tal"}));
    QTRY_COMPARE(LoggedLines(folder + "ana.log"), QList<QByteArray>{"<ana> en privado"});
    QVERIFY(LoggedLines(folder + "Estado.log").contains(":srv 001 pepe :Bienvenido"));
    QCOMPARE(QFileInfo(app.path("Registros")).permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());

    // Reconectar registers at once, under the same nick, and the MODE line enters the channel
    // again rather than asking for one.
    QVERIFY(app.server.waitForConnection());
    QVERIFY(app.server.waitForSent("NICK pepito\r\nUSER juan \"\" \"\" :Juan Perez\r\n", 5000));
    app.server.send(":srv 001 pepito :Bienvenido\r\n:pepito MODE pepito :+i\r\n");
    QVERIFY(app.server.waitForSent(
        "NICK pepito\r\nUSER juan \"\" \"\" :Juan Perez\r\nJOIN #canal\r\n", 5000));
    QVERIFY(QTest::qWaitFor([&] { return !app.windows("#canal").isEmpty(); }, 5000));
    QCOMPARE(app.stuckDialogs, QStringList());

    // The window shows where the talk stopped, then where it begins again.
    const QStringList shown = Shown(app.windows("#canal").constFirst());
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[0], QStringLiteral("*** Conversación anterior"));
    QCOMPARE(shown.mid(1, 2), channelBefore);
    QVERIFY2(shown[3].startsWith(QStringLiteral("*** Conversación actual, desde el ")),
             qPrintable(shown[3]));
    // Shown, not logged again.
    app.frame().Desconectar1->trigger();
    QTRY_VERIFY(ReadTestFile(folder + "#canal.log").count("--- Registro cerrado") == 2);
    QCOMPARE(LoggedLines(folder + "#canal.log"),
             (QList<QByteArray>{"<ana> caf\xe9 y caf\xc3\xa9", "<pepe> qu\xc3\xa9 tal"}));
}

void TestLogs::loggingOffWritesNothing()
{
    AppFixture app;
    app.settings().CheckBox1->setChecked(false);
    Chat(app);
    app.frame().Desconectar1->trigger();
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(app.path("Registros")));
}

void TestLogs::unwritableFolderIsToldOnce()
{
    AppFixture app;
    // A file where the folder should be: no log can be made.
    QVERIFY(WriteTestFile(app.path("Registros"), "no es una carpeta"));
    Chat(app);
    app.server.send(kChannelLine + kChannelLine);
    QVERIFY(app.server.sync());
    auto* status = static_cast<TForm4*>(app.windows("#Status").constFirst());
    QTRY_COMPARE(Shown(status).filter(QStringLiteral("No se puede guardar la conversación")).size(),
                 3);
    // One line for each window's log, saying which file; the talk goes on.
    for (const char* log : {"Estado.log", "#canal.log", "ana.log"})
        QCOMPARE(Shown(status).filter(QString::fromUtf8(log)).size(), 1);
    QTest::qWait(1200);
    QCOMPARE(Shown(status).filter(QStringLiteral("No se puede guardar")).size(), 3);
    QCOMPARE(Shown(app.windows("#canal").constFirst()).size(), 4);
    app.frame().Desconectar1->trigger();
}

void TestLogs::failedAttemptOffersReconnectingAgain()
{
    AppFixture app;
    // A port where nothing listens any more.
    QTcpServer gone;
    QVERIFY(gone.listen(QHostAddress::LocalHost));
    const QString port = QString::number(gone.serverPort());
    gone.close();
    app.setSettings("127.0.0.1", port);
    QString first;
    PressInNextBox("Reconectar", &first);
    app.frame().Conectar1->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !first.isEmpty(); }, 5000));
    // The attempt fails as well, and the box offers it again; nothing is tried meanwhile.
    QString second;
    PressInNextBox("Cerrar", &second);
    QVERIFY(QTest::qWaitFor([&] { return !second.isEmpty(); }, 5000));
    QCOMPARE(second, first);
    QVERIFY(second.contains(port));
    QTest::qWait(300);
    QVERIFY(app.frame().Conectar1->isEnabled());
    QVERIFY(!app.frame().WSocket1->IsActive());
    QCOMPARE(app.stuckDialogs, QStringList());
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestLogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_logs.moc"
