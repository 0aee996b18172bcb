// The reactions to received text, driven over a window list without widgets: one chunk in,
// then the windows' conversations, the settings and the bytes sent are checked.
#include "support/FakeWindows.h"

#include "platform/Failure.h"
#include "protocol/Reactions.h"

#include <QTest>

using Lines = QList<QByteArray>;

namespace {

// Builds the window list from one string per window, position 0 first: "S:#Status",
// "P:ana", "C:#canal:ana,luis" (a channel window and its nick list).
QList<FakeWindow*> Build(FakeWindows& windows, const QStringList& layout)
{
    // The layout is walked from its end because a newly added window takes position 0: adding the
    // last entry first leaves layout[0] at the front. Prepending keeps the returned list in the
    // order of the layout, so built[i] stays the window of layout[i] even when later windows move
    // the positions.
    QList<FakeWindow*> built;
    for (qsizetype i = layout.size(); i-- > 0;) {
        const QStringList parts = layout[i].split(':');
        // What is neither "S" nor "P" becomes a channel window, so a mistyped kind is not
        // reported. The entry is split at its colons, so a caption holding one would be cut:
        // "C:#canal:ana,luis" gives "C", "#canal" and "ana,luis".
        const WindowKind kind = parts[0] == "S"   ? WindowKind::Status
                                : parts[0] == "P" ? WindowKind::Private
                                                  : WindowKind::Channel;
        FakeWindow* window = windows.Add(kind, parts.value(1).toUtf8());
        // The check for an empty part is needed because splitting an empty string at commas yields
        // one empty piece: "C:#a:" would otherwise get a nick list with a nameless entry.
        if (parts.size() > 2 && !parts[2].isEmpty()) {
            for (const QString& nick : parts[2].split(','))
                window->Nicks()->Append(nick.toUtf8());
        }
        built.prepend(window);
    }
    return built;
}

// A window as a line of text: caption, conversation, nick list, and whether it was closed.
QString Describe(const FakeWindow* window)
{
    // One string per window lets a single QCOMPARE check caption, text and nicks together. A
    // channel window shows its braces even with no nicks, so "ana [] {}" and "ana []" are told
    // apart although their captions are equal.
    QString text = QString::fromUtf8(window->Caption()) + " [" +
                   QString::fromUtf8(window->lines.join(" | ")) + "]";
    if (window->Kind() == WindowKind::Channel)
        text += " {" + QString::fromUtf8(window->NickEntries().join(",")) + "}";
    // closeAsked marks a request to close. The window can still be described here because it
    // leaves the list later, when the fake finishes the event.
    if (window->closeAsked)
        text += " closed";
    return text;
}

} // namespace

// QTest runs each private slot as a test, except those ending in _data: these fill a table, and
// their namesake then runs once per row. A test builds its own FakeWindows, so neither windows nor
// settings pass from one row to the next.
class TestReactions : public QObject {
    Q_OBJECT
private slots:
    void registrar_data();
    void registrar();
    void encryptionNoteStaysFirstThroughRegistration();
    void statusLinesReachOnlyStatusWindows();
    void pingAnswered_data();
    void pingAnswered();
    void linesOfAChunkRunInOrder();
    void connectionEndingInASendLeavesNoWindowUsed();
    void modeLineOpensTheJoinCommandOncePerStatusWindow_data();
    void modeLineOpensTheJoinCommandOncePerStatusWindow();
    void failingJoinCommandEndsItsLineOnly();
    void messagesAndMembership_data();
    void messagesAndMembership();
    void ownNickChangeLeavesTheSettings();
    void closedPrivateWindowLeavesAfterTheEvent();
    void walksReadEachPositionOnce_data();
    void walksReadEachPositionOnce();
    void tooLongLineReportedOnceInEachStatusWindow_data();
    void tooLongLineReportedOnceInEachStatusWindow();
    void attentionForPrivateMessagesAndMentions_data();
    void attentionForPrivateMessagesAndMentions();
    void windowOfAChannelToJoin_data();
    void windowOfAChannelToJoin();
};

void TestReactions::registrar_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("full");
    QTest::addColumn<QByteArray>("userLine");
    QTest::newRow("as set") << QByteArray("juan") << QByteArray("Juan Perez")
                            << QByteArray("USER juan \"\" \"\" :Juan Perez");
    // Empty settings are replaced by SoyYo and MiNombre. The test reads the settings afterwards
    // too, because the defaults are expected to be written back and not merely put into the line.
    QTest::newRow("empty user and full name")
        << QByteArray() << QByteArray() << QByteArray("USER SoyYo \"\" \"\" :MiNombre");
    // One blank counts as a value. USER is then followed by three blanks, the separator, the user
    // itself and the next separator, and the line ends in the blank full name.
    QTest::newRow("a blank is not empty")
        << QByteArray(" ") << QByteArray(" ") << QByteArray("USER   \"\" \"\" : ");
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
    // This earlier line must be gone afterwards: the registration empties the status window before
    // it writes its own three lines.
    status->lines = {"old traffic"};
    Reactions reactions(windows);

    // A notice addressed to IP_LOOKUP sets off the registration. NICK and USER go out as two lines
    // with CR LF and are shown without it. The nick pepe comes from the fake's own settings, since
    // the test sets just the user and the full name.
    reactions.ProcesarLineas(":irc.example.org NOTICE IP_LOOKUP :Looking up your hostname\r\n");

    QCOMPARE(windows.sent, "NICK pepe\r\n" + userLine + "\r\n");
    QCOMPARE(status->lines, (Lines{"NICK pepe", userLine, "Conectando al Servidor"}));
    // The defaults stay in the settings for every later reading.
    QCOMPARE(windows.settings[Setting::User], user.isEmpty() ? QByteArray("SoyYo") : user);
    QCOMPARE(windows.settings[Setting::FullName], full.isEmpty() ? QByteArray("MiNombre") : full);
}

void TestReactions::encryptionNoteStaysFirstThroughRegistration()
{
    FakeWindows windows;
    FakeWindow* status = windows.Add(WindowKind::Status, "#Status");
    Reactions reactions(windows);
    // The note is shown at once and also remembered, because the registration empties the status
    // window and would wipe it out. After the notice the window holds four lines: the note, NICK,
    // USER and "Conectando al Servidor".
    reactions.NoteConnection("***Conexión cifrada");
    QCOMPARE(status->lines, Lines{"***Conexión cifrada"});

    reactions.ProcesarLineas(":srv NOTICE IP_LOOKUP :x\r\n");
    QCOMPARE(status->lines.constFirst(), QByteArray("***Conexión cifrada"));
    QCOMPARE(status->lines.size(), 4);

    // A new connection forgets it.
    reactions.ResetLines();
    // The same notice empties the window again, but after ResetLines there is no note to put back,
    // so NICK comes first.
    reactions.ProcesarLineas(":srv NOTICE IP_LOOKUP :x\r\n");
    QCOMPARE(status->lines.constFirst(), QByteArray("NICK pepe"));
}

void TestReactions::statusLinesReachOnlyStatusWindows()
{
    FakeWindows windows;
    FakeWindow* first = windows.Add(WindowKind::Status, "#Status");
    // Its kind shuts this window out although it has the status caption, while the private window
    // with that caption gets the line. Going by the kind alone would leave renamed without its
    // line; going by the caption alone would write into this channel.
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
    QTest::newRow("token after colon")
        << QByteArray("PING :irc.example.org\r\n") << QByteArray("PONG irc.example.org");
    // The token runs from the first colon to the end of the line, so the second colon and the last
    // blank belong to it and come back in the PONG.
    QTest::newRow("later colons and blanks kept")
        << QByteArray("PING :a b:c \r\n") << QByteArray("PONG a b:c ");
    QTest::newRow("blanks before the word") << QByteArray("  PING :x\r\n") << QByteArray("PONG x");
    QTest::newRow("no colon: the parameter")
        << QByteArray("PING abc\r\n") << QByteArray("PONG abc");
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

    // An empty answer column stands for silence. It is treated apart in both comparisons, because
    // otherwise a lone CR LF would be expected among the bytes sent and an empty line in the
    // window.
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
    // The registration falls between the two answers, as it does in the chunk: the reaction to one
    // line is complete before the next line is handled. "PI" has had no effect so far.
    QCOMPARE(windows.sent, QByteArray("PONG 1\r\nNICK pepe\r\nUSER juan \"\" \"\" :Juan Perez\r\n"
                                      "PONG 2\r\n"));
    QCOMPARE(status->lines.constLast(), QByteArray("PONG 2"));
    // This completes "PI" to "PING :3". If the remainder had been dropped, or handled as a line by
    // itself, "NG :3" would draw no answer.
    reactions.ProcesarLineas("NG :3\r\n");
    QVERIFY(windows.sent.endsWith("PONG 2\r\nPONG 3\r\n"));
}

void TestReactions::connectionEndingInASendLeavesNoWindowUsed()
{
    FakeWindows windows;
    windows.Add(WindowKind::Status, "#Status");
    windows.Add(WindowKind::Private, "ana");
    windows.Add(WindowKind::Status, "#Status");
    // The first send, NICK, already empties the list, so the rest of the registration and the PING
    // run without windows. A usesAfterLeaving of 0 is the check that no window found before a send
    // is used after it.
    windows.onSend = [&](const QByteArray&) { windows.RemoveAll(); };
    Reactions reactions(windows);

    reactions.ProcesarLineas(":srv NOTICE IP_LOOKUP :x\r\nPING :1\r\n");

    QCOMPARE(windows.Count(), 0);
    QCOMPARE(windows.usesAfterLeaving, 0);
    // Losing the windows does not stop the reactions: USER and the answer to the PING are still
    // handed over for sending, and the fake goes on recording them.
    QCOMPARE(windows.sent,
             QByteArray("NICK pepe\r\nUSER juan \"\" \"\" :Juan Perez\r\nPONG 1\r\n"));
}

// What the join command's dialog does while the walk of a mode line waits for it.
enum class DuringJoin { Nothing, OpensChannelWindow, EndsConnection };
// QTest carries the values of a data column through Qt's metatypes. The macro has to stand at
// global namespace scope, so the enum is declared out here and not inside the test class.
Q_DECLARE_METATYPE(DuringJoin)

void TestReactions::modeLineOpensTheJoinCommandOncePerStatusWindow_data()
{
    QTest::addColumn<int>("statusWindows");
    QTest::addColumn<DuringJoin>("duringJoin");
    QTest::addColumn<int>("joins");
    QTest::newRow("one status window") << 1 << DuringJoin::Nothing << 1;
    // Before the dialog the order is ana, the status window, the channel. The new window takes
    // position 0 and pushes the status window from position 1 to 2, so a walk that simply went on
    // to position 2 would meet it again and open the join command twice.
    QTest::newRow("a new channel window moves it back") << 1 << DuringJoin::OpensChannelWindow << 1;
    QTest::newRow("two, each moved back") << 2 << DuringJoin::OpensChannelWindow << 2;
    QTest::newRow("none") << 0 << DuringJoin::Nothing << 0;
    // The dialog opened for the first status window removes the windows, so the second is not
    // reached: one join for two status windows.
    QTest::newRow("the connection ends in the dialog") << 2 << DuringJoin::EndsConnection << 1;
}

void TestReactions::modeLineOpensTheJoinCommandOncePerStatusWindow()
{
    QFETCH(int, statusWindows);
    QFETCH(DuringJoin, duringJoin);
    QFETCH(int, joins);
    FakeWindows windows;
    QList<FakeWindow*> statuses;
    // This channel carries the status caption but is no status window. It is there in each row, so
    // "none" expects no join even with it in the list.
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
    // With EndsConnection these windows have left the list by now, and their lines are still read
    // here. The test therefore relies on FakeWindows keeping removed windows alive.
    for (FakeWindow* status : statuses) {
        // At most one notice per window, together with a sum equal to joins, rules out that one
        // status window is told twice while another is passed over.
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
    // The Failure breaks out in the middle of the walk over the windows, after the notice has been
    // written. It has to be caught per line and not per chunk, or the PING that follows in the
    // same chunk would get no answer.
    windows.onJoinCommand = [] {
        throw Failure(QStringLiteral("Cannot make a visible window modal"));
    };
    Reactions reactions(windows);

    reactions.ProcesarLineas(":srv MODE pepe :+i\r\nPING :1\r\n");

    QCOMPARE(windows.joinCommands, 1);
    QCOMPARE(windows.sent, QByteArray("PONG 1\r\n"));
    QCOMPARE(status->lines, (Lines{"Conectado al Servidor , puede entrar en un Canal", "PONG 1"}));
}

void TestReactions::messagesAndMembership_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QStringList>("after"); // the windows of before, then "new" ones
    QTest::addColumn<QByteArray>("sent");

    // Messages.
    QTest::newRow("channel message")
        << QStringList{"P:ana", "C:#canal"}
        << QByteArray(":ana!a@h PRIVMSG #canal :hola a todos\r\n")
        << QStringList{"ana []", "#canal [<ana> hola a todos] {}"} << QByteArray();
    QTest::newRow("first private message opens a window")
        << QStringList{"S:#Status"} << QByteArray(":ana!a@h PRIVMSG pepe :hola\r\n")
        << QStringList{"#Status []", "new ana [<ana> hola]"} << QByteArray();
    // The channel window captioned ana stands first and is passed over: a private message looks
    // for the kind as well as the caption.
    QTest::newRow("second private message")
        << QStringList{"C:ana", "P:ana"} << QByteArray(":ana!a@h PRIVMSG pepe :otra vez\r\n")
        << QStringList{"ana [] {}", "ana [<ana> otra vez]"} << QByteArray();
    // Letter case counts when a private window is looked up, so Ana does not serve for ana and a
    // second window opens.
    QTest::newRow("private from ana, window Ana")
        << QStringList{"P:Ana"} << QByteArray(":ana!a@h PRIVMSG pepe :hola\r\n")
        << QStringList{"Ana []", "new ana [<ana> hola]"} << QByteArray();
    // No channel window has exactly this name, so the text goes to a newly opened private window
    // of the sender, even with one for ana already there.
    QTest::newRow("channel in other case: a private namesake")
        << QStringList{"C:#Canal", "P:ana"} << QByteArray(":ana!a@h PRIVMSG #canal :hola\r\n")
        << QStringList{"#Canal [] {}", "ana []", "new ana [<ana> hola]"} << QByteArray();
    // A message stops at the first window of its channel, whereas a join, further down, is shown
    // in both windows.
    QTest::newRow("first match only")
        << QStringList{"C:#canal", "C:#canal"} << QByteArray(":ana!a@h PRIVMSG #canal :uno\r\n")
        << QStringList{"#canal [<ana> uno] {}", "#canal [] {}"} << QByteArray();
    QTest::newRow("#Status channel: never the status window")
        << QStringList{"S:#Status", "C:#Status"} << QByteArray(":ana!a@h PRIVMSG #Status :x\r\n")
        << QStringList{"#Status []", "#Status [<ana> x] {}"} << QByteArray();
    // The prefix has no "!", so the sender is empty. The window opened for it has an empty caption
    // as well, which accounts for the two blanks after "new".
    QTest::newRow("server message: empty nick")
        << QStringList{} << QByteArray(":irc.example.org PRIVMSG pepe :aviso\r\n")
        << QStringList{"new  [<> aviso]"} << QByteArray();
    QTest::newRow("text kept as it came, CTCP shown, nothing sent")
        << QStringList{"P:ana"} << QByteArray(":ana!a@h PRIVMSG pepe :\x01VERSION\x01 a:b \r\n")
        << QStringList{"ana [<ana> \x01VERSION\x01 a:b ]"} << QByteArray();
    QTest::newRow("empty text") << QStringList{"P:ana"} << QByteArray(":ana!a@h PRIVMSG pepe :\r\n")
                                << QStringList{"ana [<ana> ]"} << QByteArray();

    // Membership.
    QTest::newRow("join") << QStringList{"C:#canal:luis", "C:#Canal", "S:#Status"}
                          << QByteArray(":ana!a@h JOIN :#canal\r\n")
                          << QStringList{"#canal [***Ha entrado en el Canal ana] {luis,ana}",
                                         "#Canal [] {}", "#Status []"}
                          << QByteArray();
    // The nick is already listed but for its case, so the entry stays as Ana and no second one is
    // added. The arrival is announced all the same.
    QTest::newRow("join of a nick listed in other case")
        << QStringList{"C:#canal:Ana"} << QByteArray(":ana!a@h JOIN #canal\r\n")
        << QStringList{"#canal [***Ha entrado en el Canal ana] {Ana}"} << QByteArray();
    QTest::newRow("join into two windows of one channel")
        << QStringList{"C:#canal", "C:#canal"} << QByteArray(":ana!a@h JOIN :#canal\r\n")
        << QStringList{"#canal [***Ha entrado en el Canal ana] {ana}",
                       "#canal [***Ha entrado en el Canal ana] {ana}"}
        << QByteArray();
    // One PART removes one entry, the first that matches without regard to case: of luis, ANA and
    // ana it is ANA. The parting text "me voy" is not shown.
    QTest::newRow("part") << QStringList{"C:#canal:luis,ANA,ana"}
                          << QByteArray(":ana!a@h PART #canal :me voy\r\n")
                          << QStringList{"#canal [***Ha salido del Canal ana] {luis,ana}"}
                          << QByteArray();
    QTest::newRow("part of a nick not listed")
        << QStringList{"C:#canal:luis"} << QByteArray(":ana!a@h PART #canal\r\n")
        << QStringList{"#canal [***Ha salido del Canal ana] {luis}"} << QByteArray();
    QTest::newRow("part with the channel after the colon")
        << QStringList{"C:#canal:luis,ana"} << QByteArray(":ana!a@h PART :#canal\r\n")
        << QStringList{"#canal [***Ha salido del Canal ana] {luis}"} << QByteArray();
    // A quit names no channel, so the nick lists decide. #a and #b list the nick, with Ana taken
    // as the same, and get the notice; #c does not list it and stays untouched. The private window
    // is asked to close and gets no line.
    QTest::newRow("quit") << QStringList{"P:ana", "C:#a:luis,ana", "C:#b:Ana", "C:#c:luis",
                                         "S:#Status"}
                          << QByteArray(":ana!a@h QUIT :Quit: hasta luego\r\n")
                          << QStringList{"ana [] closed", "#a [***Se ha desconectado ana] {luis}",
                                         "#b [***Se ha desconectado ana] {}", "#c [] {luis}",
                                         "#Status []"}
                          << QByteArray();
    // The notice uses the spelling of the nick list, Ana, and not the ana of the prefix. The
    // private window takes the new nick as its caption, which is how later messages from anita
    // will find it.
    QTest::newRow("nick") << QStringList{"P:ana", "C:#a:luis,Ana", "C:#b:luis"}
                          << QByteArray(":ana!a@h NICK :anita\r\n")
                          << QStringList{"anita []",
                                         "#a [***Ana ha cambiado su Nick por anita] {luis,anita}",
                                         "#b [] {luis}"}
                          << QByteArray();
    // Here #Canal does find the window #canal, unlike in messages and joins. The marks @ and + are
    // taken off, luis is already listed, ANA repeats the ana just added, and the last blank gives
    // no empty nick, so ana and pepe are what is appended.
    QTest::newRow("names reply, other case, marks, no duplicates")
        << QStringList{"C:#canal:luis", "S:#Status", "C:#otro"}
        << QByteArray(":srv 353 pepe = #Canal :@ana +pepe luis ANA \r\n")
        << QStringList{"#canal [] {luis,ana,pepe}", "#Status []", "#otro [] {}"} << QByteArray();
    QTest::newRow("secret channel's names reply")
        << QStringList{"C:#secreto"} << QByteArray(":srv 353 pepe @ #secreto :ana\r\n")
        << QStringList{"#secreto [] {ana}"} << QByteArray();
    QTest::newRow("a message holding QUIT runs the quit first")
        << QStringList{"C:#canal:ana"} << QByteArray(":ana!a@h PRIVMSG #canal :adios QUIT\r\n")
        << QStringList{"#canal [***Se ha desconectado ana | <ana> adios QUIT] {}"} << QByteArray();
}

void TestReactions::messagesAndMembership()
{
    QFETCH(QStringList, before);
    QFETCH(QByteArray, chunk);
    QFETCH(QStringList, after);
    QFETCH(QByteArray, sent);
    FakeWindows windows;
    const QList<FakeWindow*> built = Build(windows, before);
    Reactions reactions(windows);

    reactions.ProcesarLineas(chunk);

    QStringList described;
    // The windows of before are described through the pointers kept in built, in layout order,
    // wherever they stand in the list now. Windows not found in built were opened by the reaction
    // and follow by position.
    for (const FakeWindow* window : built)
        described << Describe(window);
    for (int i = 0; i < windows.Count(); ++i)
        if (!built.contains(windows.At(i)))
            described << "new " + Describe(windows.At(i));
    QCOMPARE(described, after);
    QCOMPARE(windows.sent, sent);
    QCOMPARE(windows.usesAfterLeaving, 0);
}

void TestReactions::ownNickChangeLeavesTheSettings()
{
    FakeWindows windows;
    Reactions reactions(windows);
    // The nick in the prefix is the very one in the settings, and the setting still reads pepe
    // afterwards, not pepito.
    reactions.ProcesarLineas(":pepe!p@h NICK :pepito\r\n");
    QCOMPARE(windows.settings[Setting::Nick], QByteArray("pepe"));
}

void TestReactions::closedPrivateWindowLeavesAfterTheEvent()
{
    FakeWindows windows;
    Build(windows, {"P:ana", "C:#a:ana"});
    Reactions reactions(windows);
    reactions.ProcesarLineas(":ana!a@h QUIT\r\n");
    // After the quit the private window is still in the list and merely marked as closing;
    // FinishEvent takes it out. Code that walks the windows in between can still meet it.
    QCOMPARE(windows.Count(), 2);
    windows.FinishEvent();
    QCOMPARE(windows.Count(), 1);
    QCOMPARE(windows.At(0)->Caption(), QByteArray("#a"));
}

void TestReactions::walksReadEachPositionOnce_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("message from a new sender") << QByteArray(":nuevo!n@h PRIVMSG pepe :hola\r\n");
    // amigo2 is added first and so ends up at the highest position, which makes this the longest
    // search that succeeds. The row above is the search that finds nothing.
    QTest::newRow("message to the last window") << QByteArray(":amigo2!a@h PRIVMSG pepe :hola\r\n");
    QTest::newRow("channel message") << QByteArray(":ana!a@h PRIVMSG #canal :hola\r\n");
    QTest::newRow("join") << QByteArray(":eva!e@h JOIN :#canal\r\n");
    QTest::newRow("part") << QByteArray(":ana!a@h PART #canal\r\n");
    QTest::newRow("quit") << QByteArray(":amigo7!a@h QUIT :adios\r\n");
    QTest::newRow("nick") << QByteArray(":amigo7!a@h NICK :otro\r\n");
    QTest::newRow("names reply") << QByteArray(":srv 353 pepe = #canal :eva luis\r\n");
    QTest::newRow("ping") << QByteArray("PING :abc\r\n");
}

void TestReactions::walksReadEachPositionOnce()
{
    QFETCH(QByteArray, line);
    // A line's walk reads the count and each position once, however many windows are open.
    for (const int count : {10, 2000}) {
        FakeWindows windows;
        // Two private windows fewer than count, because the channel and the status window make up
        // the rest: for 10 they are amigo2 to amigo9. The amigo7 of the data rows thus exists in
        // both sizes.
        for (int i = 2; i < count; ++i)
            windows.Add(WindowKind::Private, "amigo" + QByteArray::number(i));
        windows.Add(WindowKind::Channel, "#canal")->Nicks()->Append("ana");
        windows.Add(WindowKind::Status, "#Status");
        Reactions reactions(windows);
        windows.steps = 0;
        reactions.ProcesarLineas(line);
        // One read of the count and one of each position make 11 for 10 windows and 2001 for 2000.
        // A second walk over the list would come to about twice that and fail.
        QVERIFY2(windows.steps <= count + 1,
                 qPrintable(QString("%1 reads for %2 windows").arg(windows.steps).arg(count)));
    }
}

void TestReactions::tooLongLineReportedOnceInEachStatusWindow_data()
{
    QTest::addColumn<Lines>("chunks");
    QTest::addColumn<Lines>("statusLines");
    const qsizetype bound = LineCutter::kMaxPending;
    const QByteArray full(bound, 'x');
    const QByteArray over(bound + 1, 'x');
    const Lines thousands(300, QByteArray(1000, 'x'));

    // The bound applies to what waits between chunks, and exactly kMaxPending bytes may wait. The
    // line of x draws no reaction, so PONG alone shows that it was handled without a notice.
    QTest::newRow("waiting up to the bound: handled")
        << Lines{full, "\r\nPING :a\r\n"} << Lines{"PONG a"};
    // This line is one byte over the bound, but its end comes in the same chunk, so it does not
    // have to wait and is not dropped.
    QTest::newRow("over the bound but whole in one chunk: handled")
        << Lines{over + "\r\nPING :a\r\n"} << Lines{"PONG a"};
    QTest::newRow("over the bound, ended in the next chunk")
        << Lines{over, "\r\n"} << Lines{TooLongLineNotice(bound + 1)};
    QTest::newRow("not reported before it ends") << Lines{over, "yy"} << Lines{};
    // 300 chunks of 1000 bytes and the final "abc" make 300003: the count goes on through repeated
    // drops, and the CR LF is not part of it.
    QTest::newRow("dropped again and again, reported once")
        << thousands + Lines{"abc\r\nPING :a\r\n"} << Lines{TooLongLineNotice(300003), "PONG a"};
    // The notice stands where the dropped line ended, after the first PONG and before the second.
    // Its length is the bound + 1 bytes that waited plus "yz", hence bound + 3.
    QTest::newRow("where it ends, between the chunk's lines")
        << Lines{"PING :a\r\n" + over, "yz\r\nPING :b\r\n"}
        << Lines{"PONG a", TooLongLineNotice(bound + 3), "PONG b"};
    // The middle chunk ends one long line and begins the next. The count has to start anew there,
    // or the second notice would give the sum of both lengths.
    QTest::newRow("each too long line")
        << Lines{over, "\r\n" + over, "\r\n"}
        << Lines{TooLongLineNotice(bound + 1), TooLongLineNotice(bound + 1)};
}

void TestReactions::tooLongLineReportedOnceInEachStatusWindow()
{
    QFETCH(Lines, chunks);
    QFETCH(Lines, statusLines);
    FakeWindows windows;
    const QList<FakeWindow*> built = Build(windows, {"S:#Status", "P:ana", "S:#Status"});
    Reactions reactions(windows);
    for (const QByteArray& chunk : chunks)
        reactions.ProcesarLineas(chunk);
    QCOMPARE(built[0]->lines, statusLines);
    QCOMPARE(built[2]->lines, statusLines);
    QCOMPARE(built[1]->lines, Lines{});
}

void TestReactions::attentionForPrivateMessagesAndMentions_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("requests");
    // The window told of the message: "caption sender", and " for the user" where it is.
    QTest::addColumn<QStringList>("told");
    // The user's nick is "pepe"; #linux has a window, ana has a private one.
    QTest::newRow("private message, window open")
        << QByteArray(":ana!a@h PRIVMSG pepe :hola") << 1 << QStringList{"ana ana for the user"};
    QTest::newRow("private message, new window")
        << QByteArray(":luis!l@h PRIVMSG pepe :hola") << 1
        << QStringList{"luis luis for the user"};
    QTest::newRow("channel line") << QByteArray(":ana!a@h PRIVMSG #linux :hola a todos") << 0
                                  << QStringList{"#linux ana"};
    // The nick is found without regard to case and as a whole word: the comma ends it here, while
    // in the next row "pepelu" goes on with letters.
    QTest::newRow("channel line naming the user")
        << QByteArray(":ana!a@h PRIVMSG #linux :PEPE, ven") << 1
        << QStringList{"#linux ana for the user"};
    QTest::newRow("nick inside another word")
        << QByteArray(":ana!a@h PRIVMSG #linux :pepelu") << 0 << QStringList{"#linux ana"};
    // The user name in the prefix is pepe, but the search covers the text of the message alone.
    QTest::newRow("named in the prefix only")
        << QByteArray(":pepe2!pepe@h PRIVMSG #linux :hola") << 0 << QStringList{"#linux pepe2"};
    QTest::newRow("not a message") << QByteArray(":ana!a@h NOTICE pepe :pepe") << 0
                                   << QStringList{};
}

void TestReactions::attentionForPrivateMessagesAndMentions()
{
    QFETCH(QByteArray, line);
    QFETCH(int, requests);
    QFETCH(QStringList, told);
    FakeWindows windows;
    Build(windows, {"S:#Status", "C:#linux", "P:ana"});
    Reactions reactions(windows);
    reactions.ProcesarLineas(line + "\r\n");
    QCOMPARE(windows.attentionRequests, requests);
    QStringList seen;
    for (int i = 0; i < windows.MDIChildCount(); ++i) {
        // The cast is unchecked. It holds as long as the list has nothing but FakeWindow objects,
        // including those opened by the reaction itself.
        auto* window = static_cast<FakeWindow*>(windows.MDIChildren(i));
        for (const auto& [sender, forUser] : window->messages)
            seen.append(QString::fromUtf8(window->Caption() + " " + sender +
                                          (forUser ? " for the user" : "")));
    }
    QCOMPARE(seen, told);
}

void TestReactions::windowOfAChannelToJoin_data()
{
    QTest::addColumn<WindowKind>("kind");
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QByteArray>("joining");
    QTest::addColumn<bool>("found");
    QTest::newRow("same name") << WindowKind::Channel << QByteArray("#linux") << false
                               << QByteArray("#linux") << true;
    QTest::newRow("other letter case") << WindowKind::Channel << QByteArray("#Linux") << false
                                       << QByteArray("#lINUX") << true;
    // Case is folded for ASCII letters alone. The bytes f1 and d1 are the small and the capital ñ
    // in Latin-1, yet they count as different, so these are two channels.
    QTest::newRow("accents are not letters to fold")
        << WindowKind::Channel << QByteArray("#espa\xf1") << false << QByteArray("#ESPA\xd1")
        << false;
    // A window already asked to close does not count, even under the same name, since it is about
    // to leave the list.
    QTest::newRow("closing") << WindowKind::Channel << QByteArray("#linux") << true
                             << QByteArray("#linux") << false;
    QTest::newRow("the status window is no channel")
        << WindowKind::Status << QByteArray("#Status") << false << QByteArray("#Status") << false;
    QTest::newRow("a private window is no channel")
        << WindowKind::Private << QByteArray("#linux") << false << QByteArray("#linux") << false;
}

void TestReactions::windowOfAChannelToJoin()
{
    QFETCH(WindowKind, kind);
    QFETCH(QByteArray, caption);
    QFETCH(bool, closing);
    QFETCH(QByteArray, joining);
    QFETCH(bool, found);
    FakeWindows windows;
    FakeWindow* window = windows.Add(kind, caption);
    window->closeAsked = closing;
    QCOMPARE(IsWindowOfChannel(window, joining), found);
}

// The main made here sets up a QCoreApplication without a GUI, which is enough for fake windows.
// The .moc include is needed because the Q_OBJECT class stands in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TestReactions)
#include "test_reactions.moc"
