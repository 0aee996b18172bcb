// Messages and membership lines from the loopback server, as the real windows show them: the
// windows' titles, their conversations' shown lines and the rows of the nick lists.
#include "support/AppFixture.h"
#include "support/WindowContents.h"

#include "platform/Application.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"
#include "windows/Unit4.h"

#include "area/WindowArea.h"
#include <QToolButton>
#include <QtTest>

// Each test drives a real client window against a fresh loopback server. init() builds and
// connects the fixture, join() opens channel windows through the user's menu action, and deliver()
// pushes raw protocol lines, after which the test compares captions, shown lines, nick lists and
// marks. QtTest calls init() and cleanup() around each test function and each data row, so windows
// opened by one case are gone in the next. The scripted lines address the user as pepe.
class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void privateMessagesOpenAWindowThenAppend();
    void captionsMatchOnlyInTheSameLetterCase();
    void serverMessageGoesToAWindowWithoutCaption();
    void namesReplyFillsADifferentlyCasedChannel();
    void joinAndPartFollowTheNickList();
    void quitClosesThePrivateWindowAndSparesOtherChannels();
    void nickRenamesThePrivateWindowAndTheEntryInPlace();
    void statusWindowReadsCutCharactersAndMixedEncodings();
    void messageAfterQuitOpensANewWindowWhileTheOldOnesDialogWaits_data();
    void messageAfterQuitOpensANewWindowWhileTheOldOnesDialogWaits();
    void tooLongLineIsReportedInTheStatusWindow();
    void statusLinesSkipAChannelOfTheSameName();
    void inactiveWindowsAreMarkedUntilActivated();
    void mentionsFollowTheConfirmedNick_data();
    void mentionsFollowTheConfirmedNick();

private:
    TForm1& frame() { return app_->frame(); }
    // Null for no match and for several alike, so a non-null result also proves that the caption
    // is unique.
    ConversationWindow* only(const QByteArray& caption);
    TForm2* join(const QString& name);
    // Sends bytes as one chunk and waits until the client has handled them.
    bool deliver(const QByteArray& bytes);
    bool inFront(ConversationWindow* window);

    std::unique_ptr<AppFixture> app_;
};

// A failed check here makes QtTest skip the test function, so tests may take app_ and its
// connection for granted.
void TestMessages::init()
{
    app_ = std::make_unique<AppFixture>();
    QVERIFY(app_->server.listening());
    QVERIFY(app_->connectClient());
}

void TestMessages::cleanup()
{
    // Copied first, because reset() destroys the fixture that holds the list. The check comes last
    // since QVERIFY2 returns on failure, which would otherwise leave the fixture alive.
    const QStringList stuck = app_->stuckDialogs;
    app_.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable("unanswered: " + stuck.join(", ")));
}

ConversationWindow* TestMessages::only(const QByteArray& caption)
{
    const QList<ConversationWindow*> found = app_->windows(caption);
    return found.size() == 1 ? found.constFirst() : nullptr;
}

// The chooser's answer is arranged before the action is triggered, and the new window must already
// be in front when trigger() returns. The caption is the name with # before it, compared by exact
// bytes: "linux" must give "#linux". Null means that the front window is no TForm2 or has another
// caption.
TForm2* TestMessages::join(const QString& name)
{
    AnswerChooserWith(name);
    frame().EntrarenCanal1->trigger();
    auto* window = qobject_cast<TForm2*>(frame().MDIChildren(0));
    return window && window->Caption() == "#" + name.toUtf8() ? window : nullptr;
}

// The result is that of sync(), so callers wrap it in QVERIFY and stop before comparing windows
// the client has not updated yet.
bool TestMessages::deliver(const QByteArray& bytes)
{
    app_->server.send(bytes);
    return app_->server.sync();
}

// The frame's own window order and the area's active subwindow are two separate answers to which
// window is in front. Both must agree, and the window must be visible.
bool TestMessages::inFront(ConversationWindow* window)
{
    return frame().MDIChildren(0) == window && frame().ClientArea->activeSubWindow() == window &&
           window->isVisible();
}

void TestMessages::privateMessagesOpenAWindowThenAppend()
{
    // Windows such as #Status are open already, so the test counts from here instead of assuming a
    // total.
    const int before = frame().MDIChildCount();
    QVERIFY(deliver(":ana!ana@pc1 PRIVMSG pepe :hola pepe\r\n"));
    ConversationWindow* ana = only("ana");
    QVERIFY(ana);
    QCOMPARE(ana->Kind(), WindowKind::Private);
    QVERIFY(inFront(ana));
    QCOMPARE(ana->windowTitle(), QStringLiteral("ana"));
    QCOMPARE(Shown(ana), QStringList{"<ana> hola pepe"});

    // The next ones are appended to it, Windows-1252 and trailing blanks read as sent.
    QVERIFY(deliver(":ana!ana@pc1 PRIVMSG pepe :hora: 10:30 \r\n"
                    ":ana!ana@pc1 PRIVMSG pepe :\xF1"
                    "and\xFA\r\n"));
    QCOMPARE(frame().MDIChildCount(), before + 1);
    QCOMPARE(only("ana"), ana);
    QCOMPARE(Shown(ana), (QStringList{"<ana> hola pepe", "<ana> hora: 10:30 ", "<ana> ñandú"}));
}

void TestMessages::captionsMatchOnlyInTheSameLetterCase()
{
    TForm2* channel = join("linux");
    QVERIFY(channel);
    QVERIFY(deliver(":Ana!a@pc1 PRIVMSG pepe :soy Ana\r\n"));
    ConversationWindow* upper = only("Ana");
    QVERIFY(upper);

    // ana is not Ana: a second private window opens for her.
    QVERIFY(deliver(":ana!a@pc1 PRIVMSG pepe :soy ana\r\n"));
    ConversationWindow* lower = only("ana");
    QVERIFY(lower);
    QVERIFY(lower != upper);
    QVERIFY(inFront(lower));
    QCOMPARE(Shown(upper), QStringList{"<Ana> soy Ana"});
    QCOMPARE(Shown(lower), QStringList{"<ana> soy ana"});

    // A channel message reaches its window only under the caption's own letter case; else it
    // opens a namesake of ana's private window.
    QVERIFY(deliver(":ana!a@pc1 PRIVMSG #linux :al canal\r\n"));
    QCOMPARE(Shown(channel), QStringList{"<ana> al canal"});
    // No caption equals #Linux, so the message falls to a new window captioned with the sender's
    // nick, not with the channel's name.
    QVERIFY(deliver(":ana!a@pc1 PRIVMSG #Linux :a otro canal\r\n"));
    QCOMPARE(Shown(channel), QStringList{"<ana> al canal"});
    // From here on only("ana") would return null, so the test takes the list and relies on its
    // first entry being the front window.
    const QList<ConversationWindow*> namesakes = app_->windows("ana");
    QCOMPARE(namesakes.size(), 2);
    QVERIFY(inFront(namesakes.constFirst()));
    QCOMPARE(Shown(namesakes.constFirst()), QStringList{"<ana> a otro canal"});
    QCOMPARE(Shown(lower), QStringList{"<ana> soy ana"});

    // Of two windows captioned ana, her next message reaches the one activated last.
    QVERIFY(deliver(":ana!a@pc1 PRIVMSG pepe :sigo\r\n"));
    QCOMPARE(Shown(namesakes.constFirst()), (QStringList{"<ana> a otro canal", "<ana> sigo"}));
    frame().ClientArea->setActiveSubWindow(lower);
    QVERIFY(deliver(":ana!a@pc1 PRIVMSG pepe :otra vez\r\n"));
    QCOMPARE(Shown(lower), (QStringList{"<ana> soy ana", "<ana> otra vez"}));
}

void TestMessages::serverMessageGoesToAWindowWithoutCaption()
{
    // The prefix has no "!", hence no nick: the caption is empty and the line starts with "<>".
    QVERIFY(deliver(":irc.example.net PRIVMSG pepe :aviso\r\n"));
    ConversationWindow* window = only("");
    QVERIFY(window);
    QVERIFY(inFront(window));
    QCOMPARE(window->windowTitle(), QString());
    QCOMPARE(Shown(window), QStringList{"<> aviso"});
    // An empty text is still shown as a line, and the empty caption is matched like any other, so
    // no second window opens.
    QVERIFY(deliver(":irc.example.net PRIVMSG pepe :\r\n"));
    QCOMPARE(only(""), window);
    QCOMPARE(Shown(window), (QStringList{"<> aviso", "<> "}));
}

void TestMessages::namesReplyFillsADifferentlyCasedChannel()
{
    TForm2* channel = join("Linux");
    QVERIFY(channel);
    // Names replies find their channel whatever the letter case, so #linux fills the window
    // captioned #Linux. The marks @ and + are not part of the listed nicks.
    QVERIFY(deliver(":irc.example.net 353 pepe = #linux :@ana +pepe luis\r\n"));
    QCOMPARE(Listed(channel), (QStringList{"ana", "pepe", "luis"}));
    // A later reply adds only who is missing; JOIN and PART compare the caption exactly.
    QVERIFY(deliver(":irc.example.net 353 pepe @ #LINUX :LUIS eva\r\n"
                    ":rosa!r@pc2 JOIN :#linux\r\n"
                    ":ana!a@pc1 PART #linux\r\n"));
    // LUIS counts as the listed luis, so only eva is added. The JOIN and PART for #linux do not
    // match #Linux: rosa is not listed, ana stays, and no membership line is shown.
    QCOMPARE(Listed(channel), (QStringList{"ana", "pepe", "luis", "eva"}));
    QCOMPARE(Shown(channel), QStringList());
}

void TestMessages::joinAndPartFollowTheNickList()
{
    TForm2* channel = join("linux");
    QVERIFY(channel);
    QVERIFY(deliver(":pepe!p@pc0 JOIN :#linux\r\n"
                    ":Ana!a@pc1 JOIN #linux\r\n"
                    ":ana!a@pc1 JOIN :#linux\r\n"));
    // The nick list ignores letter case, so ana adds no entry beside Ana, yet each of the three
    // joins gets its own line below.
    QCOMPARE(Listed(channel), (QStringList{"pepe", "Ana"}));
    QCOMPARE(Shown(channel),
             (QStringList{"***Ha entrado en el Canal pepe", "***Ha entrado en el Canal Ana",
                          "***Ha entrado en el Canal ana"}));

    // ana's PART removes the entry Ana. luis was never listed and still gets a line, and the
    // channel is recognised with or without a colon before it.
    QVERIFY(deliver(":ana!a@pc1 PART #linux :me voy\r\n"
                    ":luis!l@pc2 PART #linux\r\n"
                    ":pepe!p@pc0 PART :#linux\r\n"));
    QCOMPARE(Listed(channel), QStringList());
    // The first three lines are those of the joins.
    QCOMPARE(Shown(channel).mid(3),
             (QStringList{"***Ha salido del Canal ana", "***Ha salido del Canal luis",
                          "***Ha salido del Canal pepe"}));
}

void TestMessages::quitClosesThePrivateWindowAndSparesOtherChannels()
{
    TForm2* first = join("uno");
    TForm2* second = join("dos");
    TForm2* third = join("tres");
    QVERIFY(first && second && third);
    // Three cases at once: #uno lists ana as she writes herself, #dos lists her as Ana, and #tres
    // does not list her at all.
    QVERIFY(deliver(":srv 353 pepe = #uno :ana luis\r\n"
                    ":srv 353 pepe = #dos :luis Ana\r\n"
                    ":srv 353 pepe = #tres :luis\r\n"
                    ":ana!a@pc1 PRIVMSG pepe :hasta ahora\r\n"));
    // A QPointer becomes null when its window is destroyed, which is what the wait below looks
    // for. A plain pointer would dangle.
    QPointer<ConversationWindow> peer = only("ana");
    QVERIFY(peer);
    QPointer<ConversationWindow> status = only("#Status");
    QVERIFY(status);

    app_->server.send(":ana!a@pc1 QUIT :Quit: adiós\r\n");
    // Waits for the window's destruction, not merely for its leaving the window list.
    QVERIFY(QTest::qWaitFor([&] { return peer.isNull(); }, LoopbackServer::kWaitMs));
    QVERIFY(app_->server.sync());
    QVERIFY(app_->windows("ana").isEmpty());
    QCOMPARE(Listed(first), QStringList{"luis"});
    QCOMPARE(Listed(second), QStringList{"luis"});
    QCOMPARE(Listed(third), QStringList{"luis"});
    QCOMPARE(Shown(first), QStringList{"***Se ha desconectado ana"});
    QCOMPARE(Shown(second), QStringList{"***Se ha desconectado ana"});
    QCOMPARE(Shown(third), QStringList());
    QVERIFY(status);
    // The notice belongs to the channels that listed ana. The status window must survive and must
    // not repeat it.
    QVERIFY(!Shown(status).contains("***Se ha desconectado ana"));
}

void TestMessages::nickRenamesThePrivateWindowAndTheEntryInPlace()
{
    TForm2* channel = join("linux");
    QVERIFY(channel);
    QVERIFY(deliver(":srv 353 pepe = #linux :luis Ana eva\r\n"
                    ":ana!a@pc1 PRIVMSG pepe :hola\r\n"));
    ConversationWindow* peer = only("ana");
    QVERIFY(peer);

    QVERIFY(deliver(":ana!a@pc1 NICK :anita\r\n"));
    QCOMPARE(peer->Caption(), QByteArray("anita"));
    QCOMPARE(peer->windowTitle(), QStringLiteral("anita"));
    // The new nick takes the old one's place between luis and eva instead of moving to the end,
    // although the entry was spelled Ana and the message came from ana.
    QCOMPARE(Listed(channel), (QStringList{"luis", "anita", "eva"}));
    // The notice names the old nick as the list spelled it, Ana, not as the sender's prefix did.
    QCOMPARE(Shown(channel), QStringList{"***Ana ha cambiado su Nick por anita"});

    // Her next message finds the renamed window.
    const int count = frame().MDIChildCount();
    QVERIFY(deliver(":anita!a@pc1 PRIVMSG pepe :sigo aquí\r\n"));
    QCOMPARE(frame().MDIChildCount(), count);
    // Lines already shown keep the nick they were written under.
    QCOMPARE(Shown(peer), (QStringList{"<ana> hola", "<anita> sigo aquí"}));
}

void TestMessages::statusWindowReadsCutCharactersAndMixedEncodings()
{
    ConversationWindow* status = only("#Status");
    QVERIFY(status);
    const Memo* memo = status->Conversation();
    // Two reads, the first ending between the two bytes of "ñ".
    app_->server.send(":srv NOTICE pepe :ma\xC3");
    // Waiting until the first piece is on screen keeps the two sends from merging into one read,
    // which would leave the cut character untested.
    QVERIFY(QTest::qWaitFor([&] { return memo->LineCount() > 0; }, LoopbackServer::kWaitMs));
    QVERIFY(deliver("\xB1"
                    "ana\r\n"));
    // C3 B1 is ñ in UTF-8. The lone C3 must be held back until B1 arrives; the first piece
    // therefore ends at "ma" and the second starts with a whole ñ.
    QCOMPARE(Shown(status).mid(0, 2), (QStringList{":srv NOTICE pepe :ma", "ñana"}));

    // One read: a Windows-1252 line between two UTF-8 lines.
    const qsizetype from = memo->LineCount();
    QVERIFY(deliver(":srv NOTICE pepe :año\r\n"
                    ":srv NOTICE pepe :a\xF1o\r\n"
                    ":srv NOTICE pepe :año\r\n"));
    // The line count taken before sending is the index of the first new line. The encoding is
    // chosen for each line: the bare F1 in the middle one must not change how its UTF-8 neighbours
    // are read.
    QCOMPARE(
        Shown(status).mid(from, 3),
        (QStringList{":srv NOTICE pepe :año", ":srv NOTICE pepe :año", ":srv NOTICE pepe :año"}));
}

// With one read, the client finds the new message in the same chunk as the quit that closes the
// old window.
void TestMessages::messageAfterQuitOpensANewWindowWhileTheOldOnesDialogWaits_data()
{
    QTest::addColumn<bool>("oneRead");
    QTest::newRow("quit and message in two reads") << false;
    QTest::newRow("quit and message in one read") << true;
}

void TestMessages::messageAfterQuitOpensANewWindowWhileTheOldOnesDialogWaits()
{
    QFETCH(bool, oneRead);
    QVERIFY(deliver(":ana!a@pc1 PRIVMSG pepe :hola\r\n"));
    // The private window is cast to TForm4 to reach its save button. The test follows it with a
    // QPointer because it is destroyed before the test ends.
    QPointer<TForm4> old = static_cast<TForm4*>(only("ana"));
    QVERIFY(old);

    // With ana's save dialog open, the server says that ana quit, then ana writes again.
    const QByteArray quit = ":ana!a@pc1 QUIT :adios\r\n";
    const QByteArray again = ":ana!a@pc1 PRIVMSG pepe :he vuelto\r\n";
    QPointer<ConversationWindow> fresh;
    bool oldGoneFromTheList = false;
    bool sent = false;
    // The handler is registered before the click that opens the dialog and does its work while the
    // dialog is open. It fills the test's local variables by reference, so they are declared
    // outside it.
    AnswerNextModal([&](QWidget* modal) {
        // In the two-read case, && sends the message only after the client has handled the quit.
        sent = oneRead ? deliver(quit + again) : deliver(quit) && deliver(again);
        WhenReady(
            modal, [&] { return only("ana") != nullptr && only("ana") != old; },
            [&, modal](bool ready) {
                fresh = ready ? only("ana") : nullptr;
                // The old window must still exist while its dialog is open, but hidden and no
                // longer counted among the windows captioned ana.
                oldGoneFromTheList = old && !old->isVisible() && app_->windows("ana").size() == 1;
                // Closed even when the wait failed, since click() below does not return while the
                // dialog is open.
                CloseModal(modal);
            });
    });
    old->SpeedButton1->click();

    QVERIFY(sent);
    QVERIFY(oldGoneFromTheList);
    QVERIFY(fresh);
    // The old window may be destroyed only once the event loop runs again, so this check is
    // retried.
    QTRY_VERIFY(old.isNull());
    QCOMPARE(only("ana"), fresh.data());
    QVERIFY(inFront(fresh));
    // The new window shows where the talk with ana stopped, then her new line.
    const QStringList shown = Shown(fresh);
    // Four lines: the heading, the old line, one whose text is not compared, and the new message.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.mid(0, 2), (QStringList{"*** Conversación anterior", "<ana> hola"}));
    QCOMPARE(shown.constLast(), QStringLiteral("<ana> he vuelto"));
}

void TestMessages::tooLongLineIsReportedInTheStatusWindow()
{
    ConversationWindow* status = only("#Status");
    QVERIFY(status);
    // 200,000 bytes without a line end, in reads of 50,000, then the end and a message.
    const QByteArray piece(50000, 'x');
    for (int i = 0; i < 4; ++i) {
        app_->server.send(piece);
        // Each piece must reach the window before the next is sent, giving 50,000, 100,000,
        // 150,000 and 200,000 bytes. The test is >= because the window may hold other text too.
        QVERIFY(QTest::qWaitFor(
            [&] { return status->Conversation()->Store().Size() >= (i + 1) * 50000; },
            LoopbackServer::kWaitMs));
    }
    QVERIFY(deliver("\r\n:ana!a@pc1 PRIVMSG pepe :sigo\r\n"));
    const QStringList shown = Shown(status);
    // Exactly one report, however many reads the line took. The 200000 leaves out the line end.
    QCOMPARE(shown.filter("demasiado"),
             QStringList{"***Línea recibida demasiado larga (200000 bytes): no se ha tratado"});
    // The message after the long line came in the same send and must still be handled.
    QVERIFY(only("ana"));
}

void TestMessages::statusLinesSkipAChannelOfTheSameName()
{
    // Taken before the join: afterwards two windows are captioned #Status and only() would return
    // null.
    ConversationWindow* status = only("#Status");
    QVERIFY(status);
    TForm2* channel = join("Status");
    QVERIFY(channel);
    QVERIFY(deliver("PING :srv\r\n"));
    // The join and the answer to the server's PING are written in the status window only.
    QVERIFY(Shown(status).contains("Entrando en el Canal Status"));
    QVERIFY(Shown(status).contains("PONG srv"));
    QVERIFY(Shown(channel).isEmpty());
}

void TestMessages::inactiveWindowsAreMarkedUntilActivated()
{
    TForm2* first = join("uno");
    TForm2* second = join("dos");
    QVERIFY(first && second);
    QVERIFY(inFront(second));
    QPointer<ConversationWindow> status = only("#Status");
    QVERIFY(status);
    // Joining writes lines in the status window, so its mark is cleared here for the check below
    // to prove something.
    status->SetMark(ActivityMark::None);

    QVERIFY(deliver(":ana!a@pc1 PRIVMSG #uno :hola\r\n"
                    ":ana!a@pc1 PRIVMSG #dos :hola\r\n"));
    QCOMPARE(first->Mark(), ActivityMark::NewLines);
    QCOMPARE(second->Mark(), ActivityMark::None); // the active window
    // The caption stays plain. The mark is told through the accessible description.
    QCOMPARE(first->windowTitle(), QString("#uno"));
    QCOMPARE(first->accessibleDescription(), MarkDescription(ActivityMark::NewLines));
    // Every received line is shown in the status window too.
    QCOMPARE(status->Mark(), ActivityMark::NewLines);

    // The first line names the user and the second does not. The stronger mark must not fall back
    // to NewLines.
    QVERIFY(deliver(":ana!a@pc1 PRIVMSG #uno :pepe, mira\r\n"
                    ":ana!a@pc1 PRIVMSG #uno :otra\r\n"));
    QCOMPARE(first->Mark(), ActivityMark::ForUser);

    frame().ClientArea->setActiveSubWindow(first);
    QCOMPARE(first->Mark(), ActivityMark::None);
    QCOMPARE(first->accessibleDescription(), QString());
    QVERIFY(deliver(":ana!a@pc1 PRIVMSG #dos :pepe\r\n"));
    QCOMPARE(second->Mark(), ActivityMark::ForUser);
    QCOMPARE(first->Mark(), ActivityMark::None);

    // A private message opens its window in front, unmarked; once left, the next one marks it.
    QVERIFY(deliver(":luis!l@pc1 PRIVMSG pepe :hola\r\n"));
    ConversationWindow* luis = only("luis");
    QVERIFY(luis && inFront(luis));
    QCOMPARE(luis->Mark(), ActivityMark::None);
    frame().ClientArea->setActiveSubWindow(first);
    QVERIFY(deliver(":luis!l@pc1 PRIVMSG pepe :sigues?\r\n"));
    // The text does not contain pepe: a private message counts as meant for the user anyway.
    QCOMPARE(luis->Mark(), ActivityMark::ForUser);
}

void TestMessages::mentionsFollowTheConfirmedNick_data()
{
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<QByteArray>("nick");
    // The first parameter of reply 001 is the nick the server has given the user.
    QTest::newRow("welcome under another nick")
        << QByteArray(":srv 001 pepe_ :Bienvenido\r\n") << QByteArray("pepe_");
    QTest::newRow("the user's own NICK")
        << QByteArray(":srv 001 pepe :Bienvenido\r\n:pepe!juan@pc NICK :pepito\r\n")
        << QByteArray("pepito");
    // The nick before the change is compared without regard to letter case, so PEPE is recognised
    // as the user pepe.
    QTest::newRow("a NICK in another letter case")
        << QByteArray(":srv 001 pepe :Bienvenido\r\n:PEPE!juan@pc NICK luis\r\n")
        << QByteArray("luis");
}

void TestMessages::mentionsFollowTheConfirmedNick()
{
    QFETCH(QByteArray, identity);
    QFETCH(QByteArray, nick);
    TForm2* other = join("uno");
    // Joining dos second leaves uno inactive, and only an inactive window takes marks.
    QVERIFY(other && join("dos"));
    QVERIFY(deliver(identity));

    // The settings still say pepe; the server now knows the user by the new nick.
    QVERIFY(deliver(":ana!a@pc1 PRIVMSG #uno :pepe, mira\r\n"));
    // The old nick no longer counts as a mention, so the line leaves just NewLines. That also lets
    // the next message prove the step up to ForUser.
    QCOMPARE(other->Mark(), ActivityMark::NewLines);
    QVERIFY(deliver(":ana!a@pc1 PRIVMSG #uno :" + nick + ", mira\r\n"));
    QCOMPARE(other->Mark(), ActivityMark::ForUser);
}

// Written out instead of using QTEST_MAIN because the tests need the program's own Application
// class, which must exist before any widget is made.
int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestMessages test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_messages.moc"
