// Tests of the field extractors and of splitting a names text into nicks.
#include "protocol/Misc.h"

#include <QTest>

using Entries = QList<QByteArray>;

// Table-driven tests of pure functions on byte strings. Each _data slot fills the rows for the
// slot of the same name, which runs the function once per row. The message extractors share one
// set of columns, made by MessageColumns() and checked by Compare(); names replies and nick
// splitting have columns of their own. Input lines come without the colon that starts a protocol
// message, and many rows fix what happens when an expected separator is missing.
class TestMisc : public QObject {
    Q_OBJECT

private slots:
    void extraerQuit_data();
    void extraerQuit();
    void extraerPart_data();
    void extraerPart();
    void extraerNick_data();
    void extraerNick();
    void extraerPrivmsg_data();
    void extraerPrivmsg();
    void extraerJoin_data();
    void extraerJoin();
    void extraerNombres_data();
    void extraerNombres();
    void separarNicks_data();
    void separarNicks();

private:
    // Neither helper is a slot, so QtTest does not run them as tests.
    static void MessageColumns();
    static void Compare(const MessageFields& got);
};

// The column names and types must match the QFETCH lines in Compare(), which look them up by name.
// Rows must give their values in this order.
void TestMisc::MessageColumns()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("nick");
    QTest::addColumn<QByteArray>("userHost");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("text");
}

// QFETCH reads the row of the test now running, so it works in a helper too. A failed QCOMPARE
// returns only from here, not from the calling slot, so callers make this their last step.
void TestMisc::Compare(const MessageFields& got)
{
    QFETCH(QByteArray, nick);
    QFETCH(QByteArray, userHost);
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, text);
    QCOMPARE(got.nick, nick);
    QCOMPARE(got.userHost, userHost);
    QCOMPARE(got.argument, argument);
    QCOMPARE(got.text, text);
}

void TestMisc::extraerQuit_data()
{
    MessageColumns();
    QTest::newRow("with text") << QByteArray("ana!ana@pc1 QUIT :Quit: hasta luego")
                               << QByteArray("ana") << QByteArray("ana@pc1") << QByteArray("QUIT")
                               << QByteArray("Quit: hasta luego");
    // Without a colon the text stays empty, unlike in a PART or PRIVMSG, where the rest of the
    // line becomes the text.
    QTest::newRow("no colon, no text")
        << QByteArray("ana!ana@pc1 QUIT") << QByteArray("ana") << QByteArray("ana@pc1")
        << QByteArray("QUIT") << QByteArray();
    // The line is cut at its first colon, so " a:b \t" is what remains, and trimming both ends
    // leaves "a:b".
    QTest::newRow("text trimmed, later colons kept")
        << QByteArray("ana!ana@pc1 QUIT : a:b \t") << QByteArray("ana") << QByteArray("ana@pc1")
        << QByteArray("QUIT") << QByteArray("a:b");
    // Without "!" the nick is empty and all that stands before the command is the userHost.
    QTest::newRow("no ! (from a server)")
        << QByteArray("servidor1 QUIT :adios") << QByteArray() << QByteArray("servidor1")
        << QByteArray("QUIT") << QByteArray("adios");
    // " quit" is not " QUIT": four characters go, and the command word is still QUIT.
    QTest::newRow("keyword in small letters")
        << QByteArray("ana!ana@pc1 quit :bye") << QByteArray("ana") << QByteArray()
        << QByteArray("QUIT") << QByteArray("bye");
    // Even an empty line yields the argument QUIT: it is a constant, not read from the line.
    QTest::newRow("empty line") << QByteArray() << QByteArray() << QByteArray()
                                << QByteArray("QUIT") << QByteArray();
}

void TestMisc::extraerQuit()
{
    QFETCH(QByteArray, line);
    Compare(ExtraerQuit(line));
}

void TestMisc::extraerPart_data()
{
    MessageColumns();
    QTest::newRow("with text") << QByteArray("ana!ana@pc1 PART #canal :me voy") << QByteArray("ana")
                               << QByteArray("ana@pc1") << QByteArray("#canal")
                               << QByteArray("me voy");
    // After the command " #canal" remains. With no colon it serves twice: trimmed as the channel
    // and untouched as the text.
    QTest::newRow("no colon: text is the rest untrimmed")
        << QByteArray("ana!ana@pc1 PART #canal") << QByteArray("ana") << QByteArray("ana@pc1")
        << QByteArray("#canal") << QByteArray(" #canal");
    // Nothing stands before the colon, so the channel is taken from the first word after it. The
    // text keeps that word as well.
    QTest::newRow("colon before the channel: its first word")
        << QByteArray("ana!ana@pc1 PART :#canal") << QByteArray("ana") << QByteArray("ana@pc1")
        << QByteArray("#canal") << QByteArray("#canal");
    // Blanks and tabs before the colon count as nothing. The channel is the first word, #canal,
    // while the text keeps both words and its outer blanks.
    QTest::newRow("only blanks before the colon, more words after")
        << QByteArray("ana!ana@pc1 PART \t: #canal otro ") << QByteArray("ana")
        << QByteArray("ana@pc1") << QByteArray("#canal") << QByteArray(" #canal otro ");
    QTest::newRow("colon before nothing") << QByteArray("ana!ana@pc1 PART :") << QByteArray("ana")
                                          << QByteArray("ana@pc1") << QByteArray() << QByteArray();
    QTest::newRow("channel trimmed, text not")
        << QByteArray("ana!ana@pc1 PART  #c\t: adios ") << QByteArray("ana")
        << QByteArray("ana@pc1") << QByteArray("#c") << QByteArray(" adios ");
    QTest::newRow("no !") << QByteArray("servidor1 PART #c :t") << QByteArray()
                          << QByteArray("servidor1") << QByteArray("#c") << QByteArray("t");
    // " PART" is not found, so userHost stays empty and four characters, the length of the
    // command, are cut from "ana@pc1 part #c". That leaves "pc1 part #c", which without a colon is
    // both channel and text.
    QTest::newRow("no keyword: four characters dropped")
        << QByteArray("ana!ana@pc1 part #c") << QByteArray("ana") << QByteArray()
        << QByteArray("pc1 part #c") << QByteArray("pc1 part #c");
}

void TestMisc::extraerPart()
{
    QFETCH(QByteArray, line);
    Compare(ExtraerPart(line));
}

// The new nick is returned in argument, and text is empty in each row.
void TestMisc::extraerNick_data()
{
    MessageColumns();
    QTest::newRow("with colon") << QByteArray("ana!ana@pc1 NICK :anita") << QByteArray("ana")
                                << QByteArray("ana@pc1") << QByteArray("anita") << QByteArray();
    QTest::newRow("without colon") << QByteArray("ana!ana@pc1 NICK anita") << QByteArray("ana")
                                   << QByteArray("ana@pc1") << QByteArray("anita") << QByteArray();
    // Whatever stands before the colon is dropped, here "x", and the rest is trimmed.
    QTest::newRow("colon inside: what follows it")
        << QByteArray("ana!ana@pc1 NICK x: anita ") << QByteArray("ana") << QByteArray("ana@pc1")
        << QByteArray("anita") << QByteArray();
    QTest::newRow("no !") << QByteArray("servidor1 NICK :n") << QByteArray()
                          << QByteArray("servidor1") << QByteArray("n") << QByteArray();
    QTest::newRow("no keyword: four characters dropped")
        << QByteArray("ana!ana@pc1") << QByteArray("ana") << QByteArray() << QByteArray("pc1")
        << QByteArray();
    // Only "bc" follows the "!", fewer than the four characters to cut. The result must be an
    // empty argument, not a read past the end.
    QTest::newRow("fewer characters left than dropped")
        << QByteArray("ana!bc") << QByteArray("ana") << QByteArray() << QByteArray()
        << QByteArray();
}

void TestMisc::extraerNick()
{
    QFETCH(QByteArray, line);
    Compare(ExtraerNick(line));
}

// Unlike the channel and the nick, the text of a message is never trimmed: users' blanks and
// control characters reach the window as sent.
void TestMisc::extraerPrivmsg_data()
{
    MessageColumns();
    QTest::newRow("channel") << QByteArray("ana!ana@pc1 PRIVMSG #canal :hola a todos")
                             << QByteArray("ana") << QByteArray("ana@pc1") << QByteArray("#canal")
                             << QByteArray("hola a todos");
    // Only the first colon separates. Those in "hora: 10:30 " belong to the text.
    QTest::newRow("later colons and trailing blank kept")
        << QByteArray("ana!ana@pc1 PRIVMSG luis :hora: 10:30 ") << QByteArray("ana")
        << QByteArray("ana@pc1") << QByteArray("luis") << QByteArray("hora: 10:30 ");
    // Without a colon the target is left empty rather than guessed from the first word, and the
    // text keeps its leading blank.
    QTest::newRow("no colon: no target, the whole rest")
        << QByteArray("ana!ana@pc1 PRIVMSG luis hola") << QByteArray("ana") << QByteArray("ana@pc1")
        << QByteArray() << QByteArray(" luis hola");
    QTest::newRow("no ! (from a server)")
        << QByteArray("servidor1 PRIVMSG luis :aviso") << QByteArray() << QByteArray("servidor1")
        << QByteArray("luis") << QByteArray("aviso");
    // Seven characters go here, the length of PRIVMSG. They happen to be exactly "ana@pc1", so "
    // NOTICE luis " is left before the colon and becomes the target once trimmed.
    QTest::newRow("no keyword: seven characters dropped")
        << QByteArray("ana!ana@pc1 NOTICE luis :hola") << QByteArray("ana") << QByteArray()
        << QByteArray("NOTICE luis") << QByteArray("hola");
    QTest::newRow("empty text") << QByteArray("ana!ana@pc1 PRIVMSG luis :") << QByteArray("ana")
                                << QByteArray("ana@pc1") << QByteArray("luis") << QByteArray();
    QTest::newRow("control characters kept")
        << QByteArray("ana!a PRIVMSG luis :\x01VERSION\x01") << QByteArray("ana") << QByteArray("a")
        << QByteArray("luis") << QByteArray("\x01VERSION\x01");
}

void TestMisc::extraerPrivmsg()
{
    QFETCH(QByteArray, line);
    Compare(ExtraerPrivmsg(line));
}

// The channel is returned in argument, with text empty, whether or not a colon precedes it.
void TestMisc::extraerJoin_data()
{
    MessageColumns();
    QTest::newRow("with colon") << QByteArray("ana!ana@pc1 JOIN :#canal") << QByteArray("ana")
                                << QByteArray("ana@pc1") << QByteArray("#canal") << QByteArray();
    QTest::newRow("without colon") << QByteArray("ana!ana@pc1 JOIN #canal") << QByteArray("ana")
                                   << QByteArray("ana@pc1") << QByteArray("#canal") << QByteArray();
    // Trimming also takes a carriage return left at the end of the line.
    QTest::newRow("channel trimmed")
        << QByteArray("ana!ana@pc1 JOIN : #canal \r") << QByteArray("ana") << QByteArray("ana@pc1")
        << QByteArray("#canal") << QByteArray();
    QTest::newRow("no !") << QByteArray("servidor1 JOIN :#c") << QByteArray()
                          << QByteArray("servidor1") << QByteArray("#c") << QByteArray();
    // Cutting four characters leaves "pc1 join :#c". The colon still leads to the right channel,
    // so only userHost is lost.
    QTest::newRow("no keyword: four characters dropped")
        << QByteArray("ana!ana@pc1 join :#c") << QByteArray("ana") << QByteArray()
        << QByteArray("#c") << QByteArray();
}

void TestMisc::extraerJoin()
{
    QFETCH(QByteArray, line);
    Compare(ExtraerJoin(line));
}

// callersHead is the value head holds before the call. The rows need it because some lines leave
// head as it was.
void TestMisc::extraerNombres_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("callersHead");
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("channel");
    QTest::addColumn<QByteArray>("names");

    // The line is taken apart from the left: server up to the first blank, head up to " = ",
    // channel up to the colon, and names after it.
    QTest::newRow("public channel")
        << QByteArray("servidor1 353 luis = #canal :@ana +pepe luis") << QByteArray()
        << QByteArray("servidor1") << QByteArray("353 luis") << QByteArray("#canal")
        << QByteArray("@ana +pepe luis");
    QTest::newRow("secret channel")
        << QByteArray("servidor1 353 luis @ #secreto :ana") << QByteArray()
        << QByteArray("servidor1") << QByteArray("353 luis") << QByteArray("#secreto")
        << QByteArray("ana");
    // " = " is looked for before " @ ", even when " @ " comes first in the line, so "353 luis @
    // #a" all becomes head.
    QTest::newRow("\" = \" wins wherever it stands")
        << QByteArray("servidor1 353 luis @ #a = #b :x") << QByteArray() << QByteArray("servidor1")
        << QByteArray("353 luis @ #a") << QByteArray("#b") << QByteArray("x");
    // With neither separator the caller's head survives and the whole stretch before the colon
    // becomes the channel, numeric included.
    QTest::newRow("neither: head kept")
        << QByteArray("servidor1 366 luis #canal :End of list") << QByteArray("earlier")
        << QByteArray("servidor1") << QByteArray("earlier") << QByteArray("366 luis #canal")
        << QByteArray("End of list");
    QTest::newRow("no colon: no channel, names the rest")
        << QByteArray("servidor1 353 luis = #canal") << QByteArray() << QByteArray("servidor1")
        << QByteArray("353 luis") << QByteArray() << QByteArray("#canal");
    // Without a blank there is no server to cut off, and the whole line ends up in names.
    QTest::newRow("no blank") << QByteArray("servidor1") << QByteArray("earlier") << QByteArray()
                              << QByteArray("earlier") << QByteArray() << QByteArray("servidor1");
    // Blanks around the names are kept here. SepararNicks deals with them later.
    QTest::newRow("names untrimmed")
        << QByteArray("s 353 me = #c : ana luis ") << QByteArray() << QByteArray("s")
        << QByteArray("353 me") << QByteArray("#c") << QByteArray(" ana luis ");
}

void TestMisc::extraerNombres()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, callersHead);
    QFETCH(QByteArray, server);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, channel);
    QFETCH(QByteArray, names);

    NamesReplyFields got;
    // Set before the call, so that a row can tell a head left alone from one that was cleared.
    got.head = callersHead;
    ExtraerNombres(line, got);
    QCOMPARE(got.server, server);
    QCOMPARE(got.head, head);
    QCOMPARE(got.channel, channel);
    QCOMPARE(got.names, names);
}

// before is the list handed in and after the same list once the call has changed it.
void TestMisc::separarNicks_data()
{
    QTest::addColumn<Entries>("before");
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<Entries>("after");

    QTest::newRow("marks go, trailing blank too")
        << Entries() << QByteArray("@ana +pepe luis ") << Entries{"ana", "pepe", "luis"};
    // Each blank separates, so two in a row enclose an empty nick, which callers must expect.
    QTest::newRow("two blanks: an empty entry")
        << Entries() << QByteArray("ana  pepe") << Entries{"ana", "", "pepe"};
    QTest::newRow("empty text: one empty entry") << Entries() << QByteArray() << Entries{""};
    // One call takes off one character at most: "+@x" loses the + and keeps the @.
    QTest::newRow("one character at most") << Entries() << QByteArray("+@x") << Entries{"@x"};
    // A mark anywhere in an entry costs it its first character, mark or not: "ana@pc" becomes
    // "na@pc" and "ana+" becomes "na+".
    QTest::newRow("the first character, wherever the mark")
        << Entries() << QByteArray("ana@pc +x ana+") << Entries{"na@pc", "x", "na+"};
    // Entries are trimmed before the mark is looked at, otherwise \x01 would be the character
    // removed and @ would stay.
    QTest::newRow("control characters trimmed")
        << Entries() << QByteArray("\x01@ana\x02 luis\t") << Entries{"ana", "luis"};
    // The cleaning runs over the whole list, not just the new entries, so " @op " is changed too.
    // An entry still holding a mark would lose another character in a later call.
    QTest::newRow("entries already there are appended to and cleaned too")
        << Entries{" @op ", "luis"} << QByteArray("ana") << Entries{"op", "luis", "ana"};
}

void TestMisc::separarNicks()
{
    QFETCH(Entries, before);
    QFETCH(QByteArray, names);
    QFETCH(Entries, after);

    // SepararNicks changes its list in place, so it gets a copy of the row's value.
    Entries list = before;
    SepararNicks(names, list);
    QCOMPARE(list, after);
}

// The functions under test work on byte arrays alone, so no application object or event loop is
// needed.
QTEST_APPLESS_MAIN(TestMisc)
#include "test_misc.moc"
