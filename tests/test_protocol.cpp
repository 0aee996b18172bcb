// Tests of the pure protocol and text code: line cutting, line tests, PING tokens, text helpers
// and text files.
#include "platform/Failure.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "protocol/ConnectionEnd.h"
#include "protocol/LineCutter.h"
#include "protocol/LineTests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using Lines = QList<QByteArray>;

namespace {

// Feeds the chunks in turn and gathers every line they give.
Lines FeedAll(LineCutter& cutter, const Lines& chunks)
{
    // One cutter takes all the chunks, so bytes it holds back from one chunk are completed by the
    // next, as on a real connection.
    Lines lines;
    for (const QByteArray& chunk : chunks)
        lines += cutter.Feed(chunk);
    return lines;
}

QList<int> ReactionsOf(QByteArrayView line)
{
    // The numbers come in the order ForEach() visits them, so comparing the list checks the order
    // of the reactions as well as which ones were found.
    QList<int> order;
    TestLine(line).ForEach([&](Reaction r) { order.append(static_cast<int>(r)); });
    return order;
}

QByteArray ReadRaw(const QString& path)
{
    // Opened without the Text flag, so CR LF pairs come back as they are on disk. A file that
    // cannot be opened gives a marker text, which makes the comparison fail visibly instead of
    // looking like an empty file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Runs f and returns the message of the Failure it throws, or a note when it throws none.
template <typename F> QString FailureMessage(F&& f)
{
    // Only a Failure is turned into text. Any other exception passes through and fails the test,
    // and a call that throws nothing gives a note that matches no expected message.
    try {
        f();
    } catch (const Failure& failure) {
        return failure.Message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

// The slots fall into three groups: cutting the byte stream and reading single lines, cleaning and
// decoding text, and reading and writing files. Most take rows from a _data partner. The file
// tests work in a temporary directory of their own, so they share nothing and can run in any
// order.
class TestProtocol : public QObject {
    Q_OBJECT

private slots:
    void cutLines_data();
    void cutLines();
    void cutAtEverySplit_data();
    void cutAtEverySplit();
    void reset();

    void withoutLeadingColon_data();
    void withoutLeadingColon();
    void testLine_data();
    void testLine();
    void testLineAsSubstringSearches();
    void forEachRunsInTestOrder();
    void pingToken_data();
    void pingToken();
    void serverFarewell_data();
    void serverFarewell();
    void connectionEndText_data();
    void connectionEndText();

    void withoutBreaksOrNul_data();
    void withoutBreaksOrNul();
    void trim_data();
    void trim();
    void decodeForDisplay_data();
    void decodeForDisplay();

    void readLines_data();
    void readLines();
    void readMissingFile();
    void writeLines_data();
    void writeLines();
    void writeFileReplacesExactly();
    void writeFailures_data();
    void writeFailures();
    void failedWriteKeepsOldFile();
};

// Three rules explain the rows. While the bytes held contain a CR LF, lines end only there. After
// the last CR LF a lone CR also ends a line. A CR that is the very last byte waits, because the LF
// of a pair may still come.
void TestProtocol::cutLines_data()
{
    QTest::addColumn<Lines>("chunks");
    QTest::addColumn<Lines>("expected");

    const QByteArray full(LineCutter::kMaxPending, 'x');
    const QByteArray over(LineCutter::kMaxPending + 1, 'x');

    QTest::newRow("crlf lines") << Lines{"a\r\nb\r\n"} << Lines{"a", "b"};
    QTest::newRow("empty lines") << Lines{"\r\n\r\na\r\n"} << Lines{"", "", "a"};
    // A CR LF follows, so the lone CR is part of the line.
    QTest::newRow("lone cr before crlf stays") << Lines{"a\rb\r\n"} << Lines{"a\rb"};
    // After the CR LF, "b\rc" has none left, so the CR ends b, and c waits for more bytes.
    QTest::newRow("lone cr after last crlf") << Lines{"a\r\nb\rc"} << Lines{"a", "b"};
    QTest::newRow("lf alone is not a line end") << Lines{"a\nb\r\n"} << Lines{"a\nb"};
    QTest::newRow("lf only waits") << Lines{"a\nb\n"} << Lines{};
    QTest::newRow("no line end waits") << Lines{"abc"} << Lines{};
    QTest::newRow("rest completed by next chunk") << Lines{"a\r\nbc", "d\r\n"} << Lines{"a", "bcd"};
    QTest::newRow("rest over several chunks") << Lines{"ab", "cd", "ef\r\n"} << Lines{"abcdef"};
    QTest::newRow("split between cr and lf") << Lines{"abc\r", "\ndef\r\n"} << Lines{"abc", "def"};
    QTest::newRow("crs before crlf") << Lines{"a\r\r\r\nb\r\n"} << Lines{"a\r\r", "b"};
    // The CR closing the first chunk waits. Once c and a CR LF arrive, it lies before a pair and
    // so becomes part of the line. Had c come without the CR LF, the CR would have ended b.
    QTest::newRow("cr at the end before crlf") << Lines{"a\r\nb\r", "c\r\n"} << Lines{"a", "b\rc"};
    QTest::newRow("cr only stream") << Lines{"a\rb\rc\r"} << Lines{"a", "b"};
    // In the second call the CR after a is no longer the last byte, so it ends a line; the one
    // after b now waits in its turn.
    QTest::newRow("last cr cut by next chunk") << Lines{"a\r", "b\r"} << Lines{"a"};
    QTest::newRow("cr only then crlf chunk") << Lines{"a\rb", "\r\n"} << Lines{"a", "b"};
    QTest::newRow("empty chunk") << Lines{"", "a\r\n", ""} << Lines{"a"};
    // The bound itself is still allowed: the rest is kept whole and given out as a line when its
    // CR LF comes.
    QTest::newRow("rest of exactly the bound kept") << Lines{full, "\r\n"} << Lines{full};
    // One byte more and the whole rest is dropped, not shortened. The next chunk then starts a new
    // line, so only "y" comes out.
    QTest::newRow("rest over the bound dropped") << Lines{over, "y\r\n"} << Lines{"y"};
    // Neither chunk passes the bound alone; the bytes held over from the first have to be counted
    // with the second.
    QTest::newRow("rest grows over the bound")
        << Lines{full.first(40000), full.first(40000), "y\r\n"} << Lines{"y"};
    // Complete lines are taken out before the rest is measured, so "a" is not lost with it.
    QTest::newRow("lines before a long rest") << Lines{"a\r\n" + over, "y\r\n"} << Lines{"a", "y"};
}

void TestProtocol::cutLines()
{
    QFETCH(Lines, chunks);
    QFETCH(Lines, expected);
    LineCutter cutter;
    QCOMPARE(FeedAll(cutter, chunks), expected);
}

// None of these streams has a lone CR before a CR LF, for there the lines do depend on the split:
// "a\rb\r\n" gives one line when whole, but "a\rb" followed by "\r\n" gives a and b. Such a stream
// cannot be added as a row.
void TestProtocol::cutAtEverySplit_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<Lines>("expected");

    QTest::newRow("crlf")
        << QByteArray(":srv 001 yo :Bienvenido\r\n\r\nPING :abc\r\n:a!b@c PRIVMSG #x :hola\r\n")
        << Lines{":srv 001 yo :Bienvenido", "", "PING :abc", ":a!b@c PRIVMSG #x :hola"};
    QTest::newRow("crlf with lf inside")
        << QByteArray("a\nb\r\n\nc\r\nd\r\n") << Lines{"a\nb", "\nc", "d"};
    QTest::newRow("cr only") << QByteArray("uno\r\rdos\rtres\rcuatro")
                             << Lines{"uno", "", "dos", "tres"};
}

// A stream must give the same lines whether it comes whole, in two chunks split at any byte,
// or one byte at a time.
void TestProtocol::cutAtEverySplit()
{
    QFETCH(QByteArray, stream);
    QFETCH(Lines, expected);

    LineCutter whole;
    QCOMPARE(whole.Feed(stream), expected);

    // The bounds take in 0 and the full size, so an empty first chunk and an empty second one are
    // tried too.
    for (qsizetype at = 0; at <= stream.size(); ++at) {
        LineCutter cutter;
        const Lines lines = FeedAll(cutter, {stream.first(at), stream.sliced(at)});
        if (lines != expected)
            QFAIL(qPrintable(QStringLiteral("split at byte %1 gives other lines").arg(at)));
    }

    LineCutter bytewise;
    Lines lines;
    // Here every CR is at some time the last byte held, which tests the waiting rule at each line
    // end.
    for (char c : stream)
        lines += bytewise.Feed(QByteArray(1, c));
    QCOMPARE(lines, expected);
}

void TestProtocol::reset()
{
    LineCutter cutter;
    QVERIFY(cutter.Feed("abc").isEmpty());
    cutter.Reset();
    // The first line is empty, where "abc" would have come out if the rest had outlived the reset.
    QCOMPARE(cutter.Feed("\r\nd\r\n"), (Lines{"", "d"}));

    QVERIFY(cutter.Feed("e\r").isEmpty());
    cutter.Reset();
    // A CR kept over the reset would pair with this LF and give "e" and "f". With nothing kept,
    // the LF is an ordinary byte of the new line.
    QCOMPARE(cutter.Feed("\nf\r\n"), (Lines{"\nf"}));
}

void TestProtocol::withoutLeadingColon_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("prefix") << QByteArray(":srv 001 yo") << QByteArray("srv 001 yo");
    QTest::newRow("no colon") << QByteArray("PING :x") << QByteArray("PING :x");
    // One colon goes and no more, as a second one belongs to the text.
    QTest::newRow("double colon") << QByteArray("::x") << QByteArray(":x");
    QTest::newRow("blank before colon") << QByteArray(" :x") << QByteArray(" :x");
    QTest::newRow("colon only") << QByteArray(":") << QByteArray("");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void TestProtocol::withoutLeadingColon()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    QCOMPARE(WithoutLeadingColon(line).toByteArray(), expected);
}

// The lines are given as they stand without their leading colon. Expected reactions are listed in
// test order, since ReactionsOf() reports them in that order and the lists are compared item by
// item.
void TestProtocol::testLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<int>>("expected");

    const int registrar = static_cast<int>(Reaction::Registrar);
    const int mode = static_cast<int>(Reaction::TratarMode);
    const int ping = static_cast<int>(Reaction::TratarPing);
    const int part = static_cast<int>(Reaction::TratarPart);
    const int nick = static_cast<int>(Reaction::TratarNick);
    const int quit = static_cast<int>(Reaction::TratarQuit);
    const int join = static_cast<int>(Reaction::TratarJoin);
    const int nombres = static_cast<int>(Reaction::TratarNombres);
    const int privmsg = static_cast<int>(Reaction::TratarPrivmsg);

    QTest::newRow("empty") << QByteArray() << QList<int>{};
    QTest::newRow("welcome") << QByteArray("srv 001 yo :Bienvenido") << QList<int>{};
    QTest::newRow("ip lookup notice")
        << QByteArray("srv NOTICE IP_LOOKUP :Buscando") << QList<int>{registrar};
    // One line may bring several reactions; the tests do not stop at the first that passes.
    QTest::newRow("ip lookup notice with mode")
        << QByteArray("srv NOTICE IP_LOOKUP :x MODE y") << QList<int>{registrar, mode};
    QTest::newRow("ip lookup in privmsg")
        << QByteArray("a!b@c PRIVMSG #x : NOTICE IP_LOOKUP z") << QList<int>{privmsg};
    QTest::newRow("mode") << QByteArray("yo MODE yo :+i") << QList<int>{mode};
    // " PRIVMSG " in a line switches off the tests for the lookup notice, for MODE and for the
    // names list, so that a chat text with such words does not set them off.
    QTest::newRow("mode in privmsg")
        << QByteArray("a!b@c PRIVMSG #x :el MODE nuevo") << QList<int>{privmsg};
    QTest::newRow("ping") << QByteArray("PING :irc.local") << QList<int>{ping};
    QTest::newRow("ping after blanks and tabs") << QByteArray(" \t PING :x") << QList<int>{ping};
    QTest::newRow("ping with prefix") << QByteArray("srv PING :x") << QList<int>{};
    // PING counts only at the start of the trimmed line, but there it counts even beside " PRIVMSG
    // ".
    QTest::newRow("ping privmsg") << QByteArray("PING PRIVMSG #x :hola")
                                  << QList<int>{ping, privmsg};
    QTest::newRow("part") << QByteArray("a!b@c PART #x") << QList<int>{part};
    // PART, NICK and QUIT need a blank before them and nothing after, so longer words that start
    // alike match too. JOIN and MODE need a blank on both sides.
    QTest::newRow("party matches part") << QByteArray("a!b@c PARTY") << QList<int>{part};
    QTest::newRow("nick") << QByteArray("a!b@c NICK :nuevo") << QList<int>{nick};
    QTest::newRow("quit") << QByteArray("a!b@c QUIT :adios") << QList<int>{quit};
    QTest::newRow("lowercase quit") << QByteArray("a!b@c quit :adios") << QList<int>{};
    QTest::newRow("join") << QByteArray("a!b@c JOIN #x") << QList<int>{join};
    QTest::newRow("join without blank after") << QByteArray("a!b@c JOIN") << QList<int>{};
    QTest::newRow("joined") << QByteArray("a!b@c JOINED #x") << QList<int>{};
    QTest::newRow("names public") << QByteArray("srv 353 yo = #x :yo @op") << QList<int>{nombres};
    QTest::newRow("names secret") << QByteArray("srv 353 yo @ #x :yo") << QList<int>{nombres};
    // QUIT is not among the tests that " PRIVMSG " switches off, so the word in a chat text gives
    // both reactions.
    QTest::newRow("quit in privmsg")
        << QByteArray("a!b@c PRIVMSG #x :me voy QUIT ya") << QList<int>{quit, privmsg};
    QTest::newRow("equals in privmsg")
        << QByteArray("a!b@c PRIVMSG #x :1 + 1 = 2") << QList<int>{privmsg};
    QTest::newRow("privmsg without blank after") << QByteArray("a!b@c PRIVMSG") << QList<int>{};
    QTest::newRow("part at the very end") << QByteArray("a!b@c PART") << QList<int>{part};
    QTest::newRow("blank at the very end") << QByteArray("a!b@c ") << QList<int>{};
    QTest::newRow("words after two blanks")
        << QByteArray("a  PRIVMSG  #x  :  QUIT") << QList<int>{quit, privmsg};
    QTest::newRow("word without its blank") << QByteArray("xPART xNICK x=x") << QList<int>{};
    // " = " and " @ " share the blank between them and lead to the same reaction, which is
    // reported once.
    QTest::newRow("equals then at") << QByteArray("srv 353 yo = @ #x") << QList<int>{nombres};
    QTest::newRow("notice cut short") << QByteArray("srv NOTICE IP_LOOKUP") << QList<int>{};
    // The length is given because the text holds NULs. They neither end the search nor count as
    // blanks, and NICK still matches with a NUL behind it.
    QTest::newRow("nul bytes between")
        << QByteArray("a\0 NICK\0 JOIN \0", 15) << QList<int>{nick, join};
    QTest::newRow("several in privmsg") << QByteArray("a!b@c PRIVMSG #x : PART NICK QUIT JOIN @ ")
                                        << QList<int>{part, nick, quit, join, privmsg};
}

void TestProtocol::testLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<int>, expected);
    QCOMPARE(ReactionsOf(line), expected);

    const ReactionSet found = TestLine(line);
    // The loop takes the reactions to be numbered from 0 up to TratarPrivmsg without gaps. One
    // added after that would need a new bound here, and a new entry in forEachRunsInTestOrder().
    for (int i = 0; i <= static_cast<int>(Reaction::TratarPrivmsg); ++i)
        QCOMPARE(found.Has(static_cast<Reaction>(i)), expected.contains(i));
}

// Lines put together from pieces of the tests' words, blanks and other bytes, each against the
// nine tests as plain substring searches.
void TestProtocol::testLineAsSubstringSearches()
{
    // Several pieces carry a blank on one side or on neither, so a word often gets its blanks from
    // its neighbours, and words also come out joined or doubled.
    const QList<QByteArray> pieces = {
        " ",     "PRIVMSG", " PRIVMSG ", "NOTICE", " IP_LOOKUP ", "MODE ", " PART",   "NICK",
        " QUIT", "JOIN ",   "=",         " @",     " = ",         "x",     "\t PING", ":"};
    // A second, slower form of the rules, with one search for each test. It must change together
    // with TestLine(), and its calls must stay in test order because whole lists are compared.
    const auto expectedOf = [](QByteArrayView line) {
        QList<int> expected;
        const bool privmsg = line.contains(" PRIVMSG ");
        const auto add = [&](bool passes, Reaction r) {
            if (passes)
                expected.append(static_cast<int>(r));
        };
        add(!privmsg && line.contains(" NOTICE IP_LOOKUP "), Reaction::Registrar);
        add(!privmsg && line.contains(" MODE "), Reaction::TratarMode);
        add(TrimmedView(line).startsWith("PING"), Reaction::TratarPing);
        add(line.contains(" PART"), Reaction::TratarPart);
        add(line.contains(" NICK"), Reaction::TratarNick);
        add(line.contains(" QUIT"), Reaction::TratarQuit);
        add(line.contains(" JOIN "), Reaction::TratarJoin);
        add(!privmsg && (line.contains(" = ") || line.contains(" @ ")), Reaction::TratarNombres);
        add(privmsg, Reaction::TratarPrivmsg);
        return expected;
    };
    const qsizetype n = pieces.size();
    // i is read as a number of four digits in base 16, one digit for each piece, which gives 16 *
    // 16 * 16 * 16 = 65536 lines. For i = 18 the digits are 2, 1, 0, 0: " PRIVMSG ", "PRIVMSG" and
    // two blanks. The last digit needs no remainder, as i stays below n to the fourth.
    for (qsizetype i = 0; i < n * n * n * n; ++i) {
        const QByteArray line =
            pieces[i % n] + pieces[i / n % n] + pieces[i / n / n % n] + pieces[i / n / n / n];
        if (ReactionsOf(line) != expectedOf(line))
            QFAIL(qPrintable("other reactions for \"" + QString::fromLatin1(line) + "\""));
    }
}

void TestProtocol::forEachRunsInTestOrder()
{
    const QList<Reaction> inTestOrder = {
        Reaction::Registrar,  Reaction::TratarMode,    Reaction::TratarPing,
        Reaction::TratarPart, Reaction::TratarNick,    Reaction::TratarQuit,
        Reaction::TratarJoin, Reaction::TratarNombres, Reaction::TratarPrivmsg};
    ReactionSet all;
    // Added from last to first, so a set that merely remembered the order of adding would fail.
    for (auto r = inTestOrder.crbegin(); r != inTestOrder.crend(); ++r)
        all.Add(*r);
    QList<Reaction> order;
    all.ForEach([&](Reaction r) { order.append(r); });
    QCOMPARE(order, inTestOrder);
}

// With a colon, the token is all that follows the first one, blanks included. Without one, it is
// what follows the word PING, less the blanks before it. The server compares the token with its
// own, so the colon form must come back unchanged.
void TestProtocol::pingToken_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("colon") << QByteArray("PING :irc.local") << QByteArray("irc.local");
    QTest::newRow("later colons kept") << QByteArray("PING :a:b :c") << QByteArray("a:b :c");
    QTest::newRow("blanks kept") << QByteArray("PING : a b ") << QByteArray(" a b ");
    QTest::newRow("empty after colon") << QByteArray("PING :") << QByteArray("");
    // The colon need not start the word: in "x:y" the x before it is lost.
    QTest::newRow("first colon anywhere") << QByteArray("PING x:y") << QByteArray("y");
    QTest::newRow("no colon") << QByteArray("PING abc") << QByteArray("abc");
    QTest::newRow("no colon, blanks") << QByteArray("  PING   abc") << QByteArray("abc");
    QTest::newRow("no colon, two words") << QByteArray("PING abc def") << QByteArray("abc def");
    QTest::newRow("no colon, nothing after") << QByteArray("PING") << QByteArray("");
}

void TestProtocol::pingToken()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    QCOMPARE(PingToken(line), expected);
}

// The farewell is the text of the last complete line whose command is ERROR. It is gathered from
// raw chunks, with line ends of its own: here a CR or an LF alone ends a line, unlike in
// LineCutter.
void TestProtocol::serverFarewell_data()
{
    QTest::addColumn<Lines>("chunks");
    QTest::addColumn<QByteArray>("expected");

    // ERROR inside a message's text is no farewell; it has to be the command, alone or right after
    // the prefix.
    QTest::newRow("none") << Lines{"PING :x\r\n:a!b@c PRIVMSG pepe :ERROR :no\r\n"} << QByteArray();
    QTest::newRow("farewell") << Lines{"x\r\nERROR :Closing Link: pepe (Excess Flood)\r\n"}
                              << QByteArray("Closing Link: pepe (Excess Flood)");
    QTest::newRow("with a server name")
        << Lines{":irc.example.org ERROR :Adiós\r\n"} << QByteArray("Adiós");
    QTest::newRow("without a colon") << Lines{"ERROR   bye \r\n"} << QByteArray("bye");
    QTest::newRow("line end alone") << Lines{"ERROR :bye\n"} << QByteArray("bye");
    QTest::newRow("the last one counts")
        << Lines{"ERROR :one\r\nERROR :two\r\n"} << QByteArray("two");
    QTest::newRow("cut between chunks")
        << Lines{"abc\r\nERR", "OR :Closing", " Link\r\n"} << QByteArray("Closing Link");
    // The CR already ends the line, so the LF opening the next chunk may only close an empty line
    // and must not spoil the ERROR behind it.
    QTest::newRow("cr lf split between chunks")
        << Lines{"ERROR :one\r", "\nERROR :two\r", "\n"} << QByteArray("two");
    QTest::newRow("lone cr ends it") << Lines{"ERROR :one\rx\r\n"} << QByteArray("one");
    QTest::newRow("overlong line ended by a cr lf split between chunks")
        << Lines{QByteArray(600, 'x') + "\r", "\nERROR :bye\r\n"} << QByteArray("bye");
    QTest::newRow("not ended") << Lines{"ERROR :half"} << QByteArray();
    QTest::newRow("error inside a line") << Lines{"NOTICE * :ERROR :no\r\n"} << QByteArray();
    // The line is 7 + 400 + 400 = 807 bytes long, and it is dropped whole instead of giving a
    // shortened text.
    QTest::newRow("overlong line is none")
        << Lines{"ERROR :" + QByteArray(400, 'x'), QByteArray(400, 'y') + "\r\n"} << QByteArray();
    // Once a line is too long, its bytes are skipped across chunks up to its end, and the next
    // line is read as usual.
    QTest::newRow("after an overlong line")
        << Lines{QByteArray(600, 'x'), QByteArray(600, 'y'), "\r\nERROR :bye\r\n"}
        << QByteArray("bye");
}

void TestProtocol::serverFarewell()
{
    QFETCH(Lines, chunks);
    QFETCH(QByteArray, expected);
    ServerFarewell farewell;
    for (const QByteArray& chunk : chunks)
        farewell.Feed(chunk);
    QCOMPARE(farewell.Text(), expected);

    // A new connection starts with nothing, not even the start of a line.
    farewell.Feed("ERROR :par");
    farewell.Reset();
    QCOMPARE(farewell.Text(), QByteArray());
    // If the half line had outlived the reset, this chunk would complete it and the text would be
    // "partial".
    farewell.Feed("tial\r\n");
    QCOMPARE(farewell.Text(), QByteArray());
}

void TestProtocol::connectionEndText_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QByteArray>("serverError");
    QTest::addColumn<int>("unsent");
    QTest::addColumn<QString>("expected");

    // The reason is stored as an int, to match the column, and is turned back into a SocketEnd by
    // the test. The expected text is read as UTF-8.
    const auto row = [](const char* name, SocketEnd reason, const QByteArray& serverError,
                        int unsent, const char* expected) {
        QTest::newRow(name) << int(reason) << serverError << unsent << QString::fromUtf8(expected);
    };
    row("host not found", SocketEnd::HostNotFound, {}, 0,
        "No se ha podido conectar: no se encuentra el servidor «irc.ejemplo.org».");
    // The port is shown just as it was given, so it is kept as text and need not be a number.
    row("port unusable", SocketEnd::PortUnusable, {}, 0,
        "No se ha podido conectar: el puerto «66a» no es válido.");
    row("refused", SocketEnd::Refused, {}, 0,
        "No se ha podido conectar: el servidor irc.ejemplo.org rechaza la conexión en el "
        "puerto 66a.");
    row("unreachable", SocketEnd::Unreachable, {}, 0,
        "No se ha podido conectar con el servidor irc.ejemplo.org en el puerto 66a.");
    row("sent before open", SocketEnd::NotOpenYet, {}, 0,
        "Se ha cortado la conexión con el servidor: se envió una línea antes de que estuviera "
        "abierta.");
    row("closed by the server", SocketEnd::ClosedByPeer, {}, 0,
        "El servidor ha cerrado la conexión.");
    row("broken", SocketEnd::Broken, {}, 0, "Se ha perdido la conexión con el servidor.");
    row("closed here", SocketEnd::Closed, {}, 0, "Se ha cerrado la conexión con el servidor.");
    row("encryption failed", SocketEnd::TlsFailed, {}, 0,
        "Ha fallado el cifrado de la conexión con el servidor irc.ejemplo.org en el puerto 66a: "
        "registro TLS dañado.");
    // The user has just read the question or the refusal: nothing more is told.
    row("certificate refused", SocketEnd::CertificateRefused, {}, 0, "");
    row("the server's words", SocketEnd::ClosedByPeer, "Closing Link: pepe (Excess Flood)", 0,
        "El servidor ha cerrado la conexión: Closing Link: pepe (Excess Flood)");
    // When the server has said why, its words win over the broken connection: the text tells of a
    // close by the server. The byte 0xF3 is not valid UTF-8 here, so it is read as Windows-1252
    // "ó".
    row("the server's words, broken after them", SocketEnd::Broken, "Adi\xf3s", 0,
        "El servidor ha cerrado la conexión: Adiós");
    // The format codes 0x02 and 0x0F go, while "<ya>" stays as plain text. The literal is in two
    // parts because the F of "Fuera" is a hex digit and would be read as part of the escape.
    row("the server's words, less format codes", SocketEnd::ClosedByPeer,
        QByteArray("\x02") + "Fuera\x0f <ya>", 0, "El servidor ha cerrado la conexión: Fuera <ya>");
    // The note on unsent lines follows after an empty line, with its own wording for exactly one;
    // with 0 it is left out.
    row("one line not sent", SocketEnd::ClosedByPeer, {}, 1,
        "El servidor ha cerrado la conexión.\n\n1 línea no se envió.");
    row("lines not sent", SocketEnd::Broken, {}, 12,
        "Se ha perdido la conexión con el servidor.\n\n12 líneas no se enviaron.");
}

void TestProtocol::connectionEndText()
{
    QFETCH(int, reason);
    QFETCH(QByteArray, serverError);
    QFETCH(int, unsent);
    QFETCH(QString, expected);
    // Host, port and TLS detail are the same for all rows. The detail is passed with every reason,
    // but only the text for a failed encryption may show it.
    const ConnectionEnd end{SocketEnd(reason), serverError, "irc.ejemplo.org", "66a",
                            "registro TLS dañado"};
    QCOMPARE(ConnectionEndText(end, unsent), expected);
}

void TestProtocol::withoutBreaksOrNul_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("clean") << QByteArray("pepe") << QByteArray("pepe");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("cr lf inside") << QByteArray("pe\r\npe") << QByteArray("pepe");
    QTest::newRow("lone lf at the end") << QByteArray("pepe\n") << QByteArray("pepe");
    QTest::newRow("nul inside") << QByteArray("pe\0pe", 5) << QByteArray("pepe");
    QTest::newRow("nothing else") << QByteArray("\r\0\n", 3) << QByteArray("");
    QTest::newRow("blanks and tabs stay") << QByteArray(" a\tb ") << QByteArray(" a\tb ");
}

// Bytes as an array or as a view lose the same characters; an array with none to lose is
// given back as it is.
void TestProtocol::withoutBreaksOrNul()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(WithoutBreaksOrNul(QByteArrayView(bytes)), expected);
    const QByteArray kept = WithoutBreaksOrNul(bytes);
    QCOMPARE(kept, expected);
    // Sharing the same data proves that nothing was copied, which equal contents alone would not
    // show.
    if (bytes == expected)
        QVERIFY(kept.isSharedWith(bytes));
}

void TestProtocol::trim_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("blanks") << QByteArray("  a b  ") << QByteArray("a b");
    // Bytes up to 0x20 are trimmed, but 0x7F is not: it ends the trimming on the right and so
    // keeps the 0x1F before it. The literal is split because the "a" would extend the hex escape.
    QTest::newRow("controls") << QByteArray("\t\r\n\x01"
                                            "a\x1f\x7f\x1f ")
                              << QByteArray("a\x1f\x7f");
    QTest::newRow("nul at ends") << QByteArray("\0a\0", 3) << QByteArray("a");
    QTest::newRow("all blank") << QByteArray(" \t\r\n") << QByteArray("");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Bytes from 0x80 up are negative where char is signed, so a plain comparison with the blank
    // would trim them.
    QTest::newRow("high bytes kept") << QByteArray("\xa0x\xff") << QByteArray("\xa0x\xff");
    QTest::newRow("inner kept") << QByteArray("a \t b") << QByteArray("a \t b");
}

void TestProtocol::trim()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(Trim(text), expected);
}

// The bytes are read as UTF-8 when all of them are valid, and otherwise all as Windows-1252. There
// is no mixing within one text.
void TestProtocol::decodeForDisplay_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    auto chars = [](std::initializer_list<char16_t> codes) {
        QString s;
        for (char16_t c : codes)
            s.append(QChar(c));
        return s;
    };

    QTest::newRow("ascii") << QByteArray("hola") << QStringLiteral("hola");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("utf-8") << QByteArray("ca\xc3\xb1"
                                         "a \xe2\x82\xac")
                           << chars({'c', 'a', 0xF1, 'a', ' ', 0x20AC});
    QTest::newRow("utf-8 outside bmp") << QByteArray("\xf0\x9f\x98\x80") << chars({0xD83D, 0xDE00});
    QTest::newRow("cp1252 euro") << QByteArray("\x80") << chars({0x20AC});
    QTest::newRow("cp1252 latin") << QByteArray("caf\xe9") << chars({'c', 'a', 'f', 0xE9});
    QTest::newRow("cp1252 quotes")
        << QByteArray("\x93hola\x94") << chars({0x201C, 'h', 'o', 'l', 'a', 0x201D});
    // Windows-1252 leaves these five codes without a character; they become the code points of the
    // same number, so no byte is lost.
    QTest::newRow("cp1252 undefined codes")
        << QByteArray("\x81\x8d\x8f\x90\x9d") << chars({0x81, 0x8D, 0x8F, 0x90, 0x9D});
    QTest::newRow("cp1252 last") << QByteArray("\x9f\xff") << chars({0x178, 0xFF});
    // The first two bytes alone would be "ñ" in UTF-8, but the 0xE9 at the end makes the whole
    // text Windows-1252, so they show as two characters.
    QTest::newRow("one bad byte turns all to cp1252")
        << QByteArray("\xc3\xb1 \xe9") << chars({0xC3, 0xB1, ' ', 0xE9});
    QTest::newRow("cut sequence at end") << QByteArray("a\xc3") << chars({'a', 0xC3});
    // A lax decoder would read these two bytes as "/", but UTF-8 allows only the shortest form, so
    // they count as invalid.
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << chars({0xC0, 0xAF});
    // These bytes would encode U+D800, half of a surrogate pair, which UTF-8 forbids. Read one by
    // one, the 0x80 becomes the euro sign.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << chars({0xED, 0xA0, 0x20AC});
}

void TestProtocol::decodeForDisplay()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(DecodeForDisplay(bytes), expected);
}

void TestProtocol::readLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Lines>("expected");

    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::newRow("empty line between") << QByteArray("a\r\n\r\nb") << Lines{"a", "", "b"};
    QTest::newRow("lone cr") << QByteArray("a\rb\r") << Lines{"a", "b"};
    QTest::newRow("lone lf") << QByteArray("a\nb\n") << Lines{"a", "b"};
    QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << Lines{"a", "b", "c", "d"};
    QTest::newRow("no final end") << QByteArray("a\r\nlast") << Lines{"a", "last"};
    QTest::newRow("empty file") << QByteArray() << Lines{};
    // A file with only a line end has one empty line, whereas an empty file has none.
    QTest::newRow("only an end") << QByteArray("\r\n") << Lines{""};
    QTest::newRow("nul kept inside a line")
        << QByteArray("a\r\nb\0c\r\nd", 9) << Lines{"a", QByteArray("b\0c", 3), "d"};
    QTest::newRow("nul first") << QByteArray("\0a\r\n", 4) << Lines{QByteArray("\0a", 2)};
    QTest::newRow("bytes kept") << QByteArray(" \xe9\t \r\n") << Lines{" \xe9\t "};
}

void TestProtocol::readLines()
{
    QFETCH(QByteArray, content);
    QFETCH(Lines, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("texto.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    // The file is closed first, so that the bytes in QFile's buffer are on disk when ReadLines()
    // opens the path again.
    file.close();

    QCOMPARE(ReadLines(path), expected);
}

void TestProtocol::readMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("no_existe.txt");
    QCOMPARE(FailureMessage([&] { ReadLines(path); }), "Cannot open file " + path);
}

// Every line gets a CR LF, the last one too, so lines written this way come back the same from
// ReadLines(). No lines still make a file, of size 0.
void TestProtocol::writeLines_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("two lines") << Lines{"a", "b"} << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty lines") << Lines{"", ""} << QByteArray("\r\n\r\n");
    QTest::newRow("bytes kept") << Lines{" \xe9\t "} << QByteArray(" \xe9\t \r\n");
    QTest::newRow("no lines") << Lines{} << QByteArray();
}

void TestProtocol::writeLines()
{
    QFETCH(Lines, lines);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("lineas.txt");
    WriteLines(path, lines);
    QVERIFY(QFile::exists(path));
    QCOMPARE(ReadRaw(path), expected);
}

void TestProtocol::writeFileReplacesExactly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("conversacion.txt");

    // The long first content would show through behind the shorter second one if the file were
    // overwritten without being cut.
    WriteFile(path, QByteArray(1000, 'z'));
    // The length is given because the text holds a NUL. The lone CRs and the LF must reach the
    // disk as they are, with no change of line ends.
    const QByteArray bytes("a\0b\r\rc\n\xff", 9);
    WriteFile(path, bytes);
    QCOMPARE(ReadRaw(path), bytes);

    WriteFile(path, QByteArray());
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestProtocol::writeFailures_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("asLines");

    QTest::newRow("missing directory, file") << QStringLiteral("falta/x.txt") << false;
    QTest::newRow("missing directory, lines") << QStringLiteral("falta/x.txt") << true;
    QTest::newRow("parent is a file, file") << QStringLiteral("fichero/x.txt") << false;
    QTest::newRow("parent is a file, lines") << QStringLiteral("fichero/x.txt") << true;
    QTest::newRow("target is a directory") << QStringLiteral("carpeta") << false;
}

void TestProtocol::writeFailures()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, asLines);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // This ordinary file stands where two of the rows need a directory, so nothing can be created
    // below it.
    QFile parentFile(dir.filePath("fichero"));
    QVERIFY(parentFile.open(QIODevice::WriteOnly));
    parentFile.close();
    QVERIFY(QDir(dir.path()).mkdir("carpeta"));

    const QString path = dir.filePath(relativePath);
    const QString message = FailureMessage([&] {
        if (asLines)
            WriteLines(path, {"a"});
        else
            WriteFile(path, "a");
    });
    QCOMPARE(message, "Cannot create file " + path);
    // The directory has to survive, above all in the row that names it as the target: a write that
    // replaced it would have destroyed it.
    QVERIFY(QFileInfo(dir.filePath("carpeta")).isDir());
}

// A write that fails half way (the file size limit is hit) must leave the old file whole and
// no scratch file behind.
void TestProtocol::failedWriteKeepsOldFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("guardado.txt");
    const QByteArray old("linea vieja\r\n");
    WriteFile(path, old);

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error that WriteFile() can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    {
        // The guard is set up before the limit is lowered, so both settings come back even when a
        // failed check leaves the function early. It also ends before the file is read again
        // below.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
        });
        // A copy of the saved limits, so that only the soft one changes. A lowered hard limit
        // could not be raised again by an ordinary process.
        rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);

        // 100000 bytes against a limit of 4096: the write can begin but cannot finish.
        const QString message = FailureMessage([&] { WriteFile(path, QByteArray(100000, 'n')); });
        QCOMPARE(message, "Cannot create file " + path);
    }

    QCOMPARE(ReadRaw(path), old);
    // Hidden files are listed as well, since a scratch file whose name starts with a dot would
    // otherwise go unnoticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"guardado.txt"});
#else
    QSKIP("needs a file size limit");
#endif
}

// No test here opens a window, so an application object without a GUI is enough, and the tests run
// without a display.
QTEST_GUILESS_MAIN(TestProtocol)
#include "test_protocol.moc"
