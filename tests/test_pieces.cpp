// Long messages and long commands cut where the server and the user expect: pieces sized for
// the nick the server confirmed, and fields that never keep half of a character.
#include "support/AppFixture.h"

#include "support/FakeWindows.h"

#include "platform/Bytes.h"
#include "platform/LinesCut.h"
#include "platform/Text.h"
#include "protocol/Reactions.h"
#include "protocol/SentLines.h"
#include "windows/Unit4.h"

#include <QStringDecoder>
#include <QtTest>

namespace {

// The longest user name a server shows in a prefix: ngircd keeps 18 bytes after its "~".
const QByteArray kLongestUser(18, 'u');

// The line a server relays for a sent line, from nick and user (the longest when not known)
// with the longest host name.
QByteArray Relayed(const QByteArray& nick, const QByteArray& sent, const QByteArray& user = {})
{
    // The user name comes in without its "~", which is added here. With a nick of 20 bytes and the
    // 18-byte user name, all that stands before the sent line takes 1 + 20 + 2 + 18 + 1 + 63 + 1 =
    // 106 bytes, which leaves 406 of a 512-byte line for the sent one.
    return ":" + nick + "!~" + (user.isEmpty() ? kLongestUser : user) + "@" + QByteArray(63, 'h') +
           " " + sent;
}

bool IsUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut short at the end an error. A decoder with state would hold it
    // back for the next call, and a piece ending in half a character would pass.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The call on the decoder only prepares the work; turning its result into a QString does it.
    // So hasError() can be asked only after this line, and text is needed although nothing reads
    // it.
    [[maybe_unused]] const QString text = decoder(bytes);
    return !decoder.hasError();
}

// The complete PRIVMSG lines in bytes the client sent.
QList<QByteArray> PrivmsgLines(const QByteArray& sent)
{
    QList<QByteArray> lines;
    // The condition stores the place of the next CR LF in end, and the step jumps over both bytes.
    // Bytes after the last CR LF are not returned, so a line that is still arriving does not
    // count.
    for (qsizetype at = 0, end; (end = sent.indexOf("\r\n", at)) >= 0; at = end + 2)
        if (sent.sliced(at).startsWith("PRIVMSG "))
            lines.append(sent.sliced(at, end + 2 - at));
    return lines;
}

} // namespace

// Qt Test runs the private slots in turn and, for a slot with a _data partner, once for each row
// the partner adds. The first group follows server lines into the identity that Reactions keeps
// and on to the size of message pieces. The second counts field text in UTF-16 units, and the
// third looks at raw bytes.
class TestPieces : public QObject {
    Q_OBJECT
private slots:
    void confirmedNick_data();
    void confirmedNick();
    void aNewConnectionForgetsTheConfirmedNick();
    void piecesForTheConfirmedNick_data();
    void piecesForTheConfirmedNick();
    void piecesFitForTheNickTheServerConfirmed();

    void fieldLinesKeepWholeCharacters_data();
    void fieldLinesKeepWholeCharacters();
    void cutLinesCounted_data();
    void cutLinesCounted();
    void cutLinesNotice_data();
    void cutLinesNotice();

    void lineBreaks_data();
    void lineBreaks();
    void splitLines_data();
    void splitLines();
    void bytePrimitives();
};

// The rows fix two rules. A 001 line sets the nick from its target, and a line whose prefix
// carries that nick shows the user name and, when it is a NICK line, the new nick. Anything else
// leaves both as they were.
void TestPieces::confirmedNick_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("nick");
    QTest::addColumn<QByteArray>("user");
    QTest::newRow("nothing before the welcome")
        << QByteArray(":srv NOTICE AUTH :*** Looking up your hostname\r\n") << QByteArray()
        << QByteArray();
    QTest::newRow("the welcome's target")
        << QByteArray(":srv 001 charlador_largo_2024 :Bienvenido\r\n")
        << QByteArray("charlador_largo_2024") << QByteArray();
    QTest::newRow("a NICK line of another nick before the welcome")
        << QByteArray(":pepe!u@h NICK otro\r\n") << QByteArray() << QByteArray();
    // The prefix of a NICK line still carries the old nick, so it is "pepe" that has to match
    // before "pepito" takes its place. The "~" is dropped here because Relayed() adds it again.
    QTest::newRow("our NICK line, the user name shown without its ~")
        << QByteArray(":srv 001 pepe :hola\r\n:pepe!~juan@h NICK :pepito\r\n")
        << QByteArray("pepito") << QByteArray("juan");
    QTest::newRow("our NICK line in another letter case")
        << QByteArray(":srv 001 Pepe :hola\r\n:PEPE!juan@h NICK nuevo\r\n") << QByteArray("nuevo")
        << QByteArray("juan");
    QTest::newRow("someone else's NICK line")
        << QByteArray(":srv 001 pepe :hola\r\n:ana!a@h NICK pepe2\r\n") << QByteArray("pepe")
        << QByteArray();
    QTest::newRow("a NICK line naming our nick only as its new nick")
        << QByteArray(":srv 001 pepe :hola\r\n:ana!a@h NICK :pepe\r\n") << QByteArray("pepe")
        << QByteArray();
    // Each line must be judged by the nick the line before it left: a becomes b, then "B" matches
    // b without regard to case and gives c. Matching against the welcome's nick would stop at b.
    QTest::newRow("changes one after another")
        << QByteArray(":srv 001 a :hola\r\n:a!u@h NICK b\r\n:B!u@h NICK c\r\n") << QByteArray("c")
        << QByteArray("u");
    QTest::newRow("a second welcome replaces the first")
        << QByteArray(":srv 001 uno :hola\r\n:srv 001 dos :hola\r\n") << QByteArray("dos")
        << QByteArray();
    QTest::newRow("our JOIN shows the user name")
        << QByteArray(":srv 001 pepe :hola\r\n:pepe!~juanito@host JOIN :#c\r\n")
        << QByteArray("pepe") << QByteArray("juanito");
    QTest::newRow("a line without prefix is no one's")
        << QByteArray(":srv 001 pepe :hola\r\nNICK otro\r\n") << QByteArray("pepe") << QByteArray();
    QTest::newRow("a prefix of only our nick")
        << QByteArray(":srv 001 pepe :x\r\n:pepe NICK otro\r\n") << QByteArray("otro")
        << QByteArray();
    // Neither the missing target nor the empty one may overwrite the known nick, or the pieces
    // would be sized for a nick of no bytes.
    QTest::newRow("a welcome without target keeps what was known")
        << QByteArray(":srv 001 pepe :x\r\n:srv 001\r\n:srv 001 :\r\n") << QByteArray("pepe")
        << QByteArray();
    // The nick stays, yet the user name is still learned from the prefix of these same lines.
    QTest::newRow("a NICK line without a new nick keeps ours")
        << QByteArray(":srv 001 pepe :x\r\n:pepe!u@h NICK\r\n:pepe!u@h NICK :\r\n")
        << QByteArray("pepe") << QByteArray("u");
}

void TestPieces::confirmedNick()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, nick);
    QFETCH(QByteArray, user);
    FakeWindows windows;
    Reactions reactions(windows);
    reactions.ProcesarLineas(received);
    QCOMPARE(reactions.Identity().Nick(), nick);
    QCOMPARE(reactions.Identity().User(), user);
    // Before the welcome, the settings' nick is the one registration sends.
    const Sender sender = reactions.Identity().MessageSender("ajustes");
    // MessageSender() falls back on the nick it is given only while none is confirmed. The user
    // name has no such fallback: it stays empty, which stands for not known.
    QCOMPARE(sender.nick, nick.isEmpty() ? QByteArray("ajustes") : nick);
    QCOMPARE(sender.user, user);
}

void TestPieces::aNewConnectionForgetsTheConfirmedNick()
{
    FakeWindows windows;
    Reactions reactions(windows);
    reactions.ProcesarLineas(":srv 001 pepe :hola\r\n:pepe!~juan@h JOIN #c\r\n");
    QCOMPARE(reactions.Identity().Nick(), QByteArray("pepe"));
    // Both nick and user name must go. A name left over from the last connection would size the
    // first pieces of the next one for someone else's prefix.
    reactions.ResetLines();
    QCOMPARE(reactions.Identity().Nick(), QByteArray());
    QCOMPARE(reactions.Identity().User(), QByteArray());
    QCOMPARE(reactions.Identity().MessageSender("ajustes").nick, QByteArray("ajustes"));
}

void TestPieces::piecesForTheConfirmedNick_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("nick"); // the nick the server relays from
    QTest::addColumn<QByteArray>("user"); // the user name it shows; empty: not known
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("full"); // the first relayed line takes all 512 bytes
    // 255 characters of three bytes make 765 bytes, more than one line holds, and two out of three
    // cut places fall inside a character.
    const QByteArray euros = QByteArray("\xe2\x82\xac").repeated(255);
    // The full column is false because cuts between three-byte characters need not land on the
    // last free byte.
    QTest::newRow("a welcome to a nick longer than the settings'")
        << QByteArray(":srv 001 charlador_largo_2024 :hola\r\n")
        << QByteArray("charlador_largo_2024") << QByteArray() << QByteArray("ana") << euros
        << false;
    // The prefix takes 68 fixed bytes, 24 of nick and 4 of user, 96 in all, and "PRIVMSG #canal :"
    // another 16. That leaves at most 400 bytes a line, so 900 letters need at least three pieces.
    QTest::newRow("a change to a longer nick")
        << QByteArray(":srv 001 pepe :hola\r\n:pepe!~juan@h NICK :nick_mucho_mas_largo_aun\r\n")
        << QByteArray("nick_mucho_mas_largo_aun") << QByteArray("juan") << QByteArray("#canal")
        << QByteArray(900, 'a') << true;
    QTest::newRow("before any welcome, the settings' nick")
        << QByteArray() << QByteArray("ajustes") << QByteArray() << QByteArray("#canal")
        << QByteArray(600, 'a') << true;
    // Sizing by the usual 18 bytes would run 12 bytes over here, so a name the server has shown
    // must win over the assumed length.
    QTest::newRow("a user name shown longer than most servers keep")
        << QByteArray(":srv 001 yo :hola\r\n:yo!~" + QByteArray(30, 'u') + "@h JOIN #c\r\n")
        << QByteArray("yo") << QByteArray(30, 'u') << QByteArray("#c") << QByteArray(700, 'a')
        << true;
    // The nick shrinks from 14 bytes to 1. The text has a blank in every eight bytes, and false
    // leaves open where the first piece ends.
    QTest::newRow("a change to a shorter nick leaves more room")
        << QByteArray(":srv 001 nick_muy_largo :hola\r\n:nick_muy_largo!~u@h NICK :b\r\n")
        << QByteArray("b") << QByteArray("u") << QByteArray("#c")
        << QByteArray("palabra ").repeated(100) << false;
}

void TestPieces::piecesForTheConfirmedNick()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, nick);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, text);
    QFETCH(bool, full);
    FakeWindows windows;
    Reactions reactions(windows);
    reactions.ProcesarLineas(received);

    const QList<QByteArray> pieces =
        MessagePieces(target, text, reactions.Identity().MessageSender("ajustes"));
    // Joined again, the pieces must give the text byte for byte, so a blank at a cut may be
    // neither dropped nor doubled.
    QCOMPARE(pieces.join(), text);
    QVERIFY(pieces.size() > 1);
    for (const QByteArray& piece : pieces) {
        const QByteArray relayed = Relayed(nick, PrivmsgLine(target, piece), user);
        QVERIFY2(relayed.size() <= kMaxLineBytes, qPrintable(QString::number(relayed.size())));
        // The pieces are relayed as separate lines, so each has to be valid UTF-8 by itself and
        // not just once joined.
        QVERIFY(IsUtf8(piece));
    }
    // The checks above set only an upper bound, which pieces far too short would also meet. This
    // one demands that the first line use the last byte allowed.
    if (full)
        QCOMPARE(Relayed(nick, PrivmsgLine(target, pieces[0]), user).size(), kMaxLineBytes);
}

void TestPieces::piecesFitForTheNickTheServerConfirmed()
{
    // Registered by hand with a nick longer than the settings' "pepe".
    AppFixture app;
    QVERIFY(app.connectClient("pepe"));
    const QByteArray nick = "charlador_largo_2024";
    // The welcome confirms a nick other than the one the client connected with, and ana's message
    // is there to open the conversation window that the test types into.
    app.server.send(":irc.test 001 " + nick +
                    " :Bienvenido\r\n"
                    ":ana!a@pc1 PRIVMSG " +
                    nick + " :hola\r\n");
    QVERIFY(app.server.sync());
    // With no window, value(0) gives a null pointer and qobject_cast passes it on, so the check
    // below reports the failure before Edit1 is touched.
    auto* ana = qobject_cast<TForm4*>(app.windows("ana").value(0));
    QVERIFY(ana);

    // The field sees 255 UTF-16 units, but the same text is 765 bytes in UTF-8, so it has to leave
    // as more than one line.
    const QString euros(255, QChar(0x20AC));
    ana->Edit1->setText(euros);
    QTest::keyClick(ana->Edit1, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return !PrivmsgLines(app.server.received).isEmpty(); },
                            LoopbackServer::kWaitMs));
    const QByteArray first = PrivmsgLines(app.server.received).constFirst();
    QVERIFY(first.startsWith("PRIVMSG ana :"));
    // The prefix takes 106 bytes, "PRIVMSG ana :" 13 and the CR LF 2, so 391 are left and at most
    // 130 whole characters, 390 bytes, fit.
    QVERIFY2(Relayed(nick, first).size() <= 512, qPrintable(QString::number(first.size())));
    QVERIFY(IsUtf8(first));
}

// Cursor and limit count UTF-16 units, and the limit holds for each line alone. The line with the
// cursor loses its excess just before the cursor, as typed or pasted text would stand there; other
// lines lose it at their end.
void TestPieces::fieldLinesKeepWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("keptCursor");
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    const QString a4(4, 'a');
    QTest::newRow("a pair pasted across the limit at the end goes whole")
        << a4 + emoji << 6 << 5 << a4 << 4;
    QTest::newRow("a pair exactly at the limit stays")
        << "aaa" + emoji << 5 << 5 << "aaa" + emoji << 5;
    QTest::newRow("a pair typed into a full line goes whole")
        << "aa" + emoji + "aaa" << 4 << 5 << "aaaaa" << 2;
    QTest::newRow("a command of 242 letters and an emoji after its prefix")
        << "PRIVMSG #a :" + QString(242, 'a') + emoji << 256 << 255
        << "PRIVMSG #a :" + QString(242, 'a') << 254;
    // The cursor is in the second line, so the first, of 7 units, is cut at its end. Unit 5 is the
    // first half of the pair, so the cut moves back to 4. Three units go in all, and the cursor
    // moves from 10 to 7.
    QTest::newRow("an earlier line of a paste ends before a pair it cannot hold whole")
        << a4 + emoji + "b\nab" << 10 << 5 << a4 + "\nab" << 7;
    QTest::newRow("pairs on several lines, each line cut on its own")
        << a4 + emoji + "\r\naaa" + emoji + "\n" + emoji + emoji + emoji << 20 << 5
        << a4 + "\r\naaa" + emoji + "\n" + emoji + emoji << 16;
    // The line is 2 units over, so units 3 and 4 before the cursor should go. Unit 4 is the first
    // half of the pair, so unit 5 goes too: "aaa" and the final "a" remain, with the cursor at 3.
    QTest::newRow("the cursor between the halves of a pair: the pair goes with the cut")
        << a4 + emoji + "a" << 5 << 5 << "aaaa" << 3;
}

void TestPieces::fieldLinesKeepWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, limit);
    QFETCH(QString, kept);
    QFETCH(int, keptCursor);
    const FieldEdit fitted = FitLines({text, cursor}, limit);
    QCOMPARE(fitted.text, kept);
    QCOMPARE(fitted.cursor, keptCursor);
}

void TestPieces::cutLinesCounted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("lines");
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    const QString command = QStringLiteral("PRIVMSG #parlotex :");
    QTest::newRow("a line within the limit loses nothing") << "hola" << 4 << 5 << "hola" << 0 << 0;
    QTest::newRow("a line exactly at the limit loses nothing")
        << "hola!" << 5 << 5 << "hola!" << 0 << 0;
    QTest::newRow("an empty field") << "" << 0 << 5 << "" << 0 << 0;
    // The command takes 19 units, so 255 - 19 = 236 letters stay and 600 - 236 = 364 are cut.
    QTest::newRow("a command and 600 letters pasted into an empty field")
        << command + QString(600, 'n') << 619 << 255 << command + QString(236, 'n') << 364 << 1;
    QTest::newRow("one character typed into a full line")
        << "aaaaab" << 6 << 5 << "aaaaa" << 1 << 1;
    QTest::newRow("two lines cut, one between them kept")
        << "aaaaaaa\nbb\r\nccccccccc" << 20 << 5 << "aaaaa\nbb\r\nccccc" << 6 << 2;
    QTest::newRow("a pair cut whole counts as one character")
        << "aaaa" + emoji << 6 << 5 << "aaaa" << 1 << 1;
    // The first line has 7 units and keeps 3. The 4 units cut are two pairs, so the count is 2:
    // characters are counted as the user sees them, not in units.
    QTest::newRow("pairs cut from the end of a line count one each")
        << "a" + emoji + emoji + emoji + "\nb" << 9 << 3 << "a" + emoji + "\nb" << 2 << 1;
    QTest::newRow("a pair that fits stays, and no line counts as cut")
        << "aaa" + emoji << 5 << 5 << "aaa" + emoji << 0 << 0;
    QTest::newRow("an empty line after a break counts as a line of its own")
        << "aaaaaa\n\naaaaaa" << 14 << 5 << "aaaaa\n\naaaaa" << 2 << 2;
}

void TestPieces::cutLinesCounted()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, limit);
    QFETCH(QString, kept);
    QFETCH(int, characters);
    QFETCH(int, lines);
    const LinesCut cut = CutLines({text, cursor}, limit);
    QCOMPARE(cut.kept.text, kept);
    // The table has no cursor column; CutLines() has to leave the cursor where FitLines() does for
    // the same edit.
    QCOMPARE(cut.kept.cursor, FitLines({text, cursor}, limit).cursor);
    QCOMPARE(cut.characters, characters);
    QCOMPARE(cut.lines, lines);
}

void TestPieces::cutLinesNotice_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("notice");
    const QString rest =
        QStringLiteral(": cada línea admite 255 caracteres. Para enviar un texto más largo, "
                       "escríbalo en la ventana de una conversación.");
    QTest::newRow("many from one line")
        << 364 << 1 << QStringLiteral("Se han cortado 364 caracteres de una línea") + rest;
    QTest::newRow("one character")
        << 1 << 1 << QStringLiteral("Se ha cortado 1 carácter de una línea") + rest;
    QTest::newRow("from several lines")
        << 700 << 3 << QStringLiteral("Se han cortado 700 caracteres de 3 líneas") + rest;
}

void TestPieces::cutLinesNotice()
{
    QFETCH(int, characters);
    QFETCH(int, lines);
    QFETCH(QString, notice);
    // The limit passed here must agree with the 255 written in rest.
    QCOMPARE(CutLinesNotice(characters, lines, 255), notice);
}

void TestPieces::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<qsizetype>>("breaks"); // where each begins and its size, in turn
    QTest::newRow("none") << QByteArray("abc") << QList<qsizetype>{};
    QTest::newRow("CR LF is one") << QByteArray("a\r\nb") << QList<qsizetype>{1, 2};
    QTest::newRow("a CR that ends the text is one of its own")
        << QByteArray("a\r") << QList<qsizetype>{1, 1};
    QTest::newRow("LF CR is two") << QByteArray("\n\r") << QList<qsizetype>{0, 1, 1, 1};
    // The first CR stands alone because another CR follows it; the second joins the LF. That gives
    // breaks at 0 of size 1, at 1 of size 2 and, after the x, at 4 of size 1.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\nx\n") << QList<qsizetype>{0, 1, 1, 2, 4, 1};
}

void TestPieces::lineBreaks()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<qsizetype>, breaks);
    QList<qsizetype> found;
    LineBreaks all(text);
    while (const std::optional<LineBreak> next = all.Next())
        found << next->at << next->size;
    QCOMPARE(found, breaks);
}

void TestPieces::splitLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("kept");    // a text file's lines
    QTest::addColumn<QList<QByteArray>>("dropped"); // typed lines
    using Lines = QList<QByteArray>;
    QTest::newRow("nothing") << QByteArray() << Lines{} << Lines{};
    QTest::newRow("one line without a break") << QByteArray("a") << Lines{"a"} << Lines{"a"};
    QTest::newRow("CR LF, CR and LF each end one line")
        << QByteArray("a\r\nb\rc\nd") << Lines{"a", "b", "c", "d"} << Lines{"a", "b", "c", "d"};
    QTest::newRow("a break at the end adds no line")
        << QByteArray("a\r\n") << Lines{"a"} << Lines{"a"};
    // The CR after b ends that line and the CR LF behind it ends an empty one, hence the last ""
    // among the kept lines.
    QTest::newRow("empty lines") << QByteArray("\r\na\n\nb\r\r\n") << Lines{"", "a", "", "b", ""}
                                 << Lines{"a", "b"};
    QTest::newRow("LF CR is two breaks")
        << QByteArray("a\n\rb") << Lines{"a", "", "b"} << Lines{"a", "b"};
    QTest::newRow("a CR at the very end") << QByteArray("a\r") << Lines{"a"} << Lines{"a"};
    QTest::newRow("NUL is a byte like any other")
        << QByteArray("a\0b\nc", 5) << Lines{QByteArray("a\0b", 3), "c"}
        << Lines{QByteArray("a\0b", 3), "c"};
    // The LF lies 1000 bytes past the last CR and must not be taken as its other half.
    QTest::newRow("many CRs and a far LF")
        << QByteArray("\r").repeated(3) + QByteArray(1000, 'x') + "\n"
        << Lines{"", "", ""} + Lines{QByteArray(1000, 'x')} << Lines{QByteArray(1000, 'x')};
}

void TestPieces::splitLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, kept);
    QFETCH(QList<QByteArray>, dropped);
    QCOMPARE(SplitLines(text, EmptyLines::Kept), kept);
    QCOMPARE(SplitLines(text, EmptyLines::Dropped), dropped);
}

void TestPieces::bytePrimitives()
{
    // Only ASCII letters fold, for bytes and UTF-16 units alike.
    const QByteArray folded = "@AZ[`az{\xc1\xe1";
    QByteArray lower;
    QByteArray upper;
    for (const char c : folded) {
        lower.append(AsciiLower(c));
        upper.append(AsciiUpper(c));
    }
    QCOMPARE(lower, QByteArray("@az[`az{\xc1\xe1"));
    QCOMPARE(upper, QByteArray("@AZ[`AZ{\xc1\xe1"));
    QCOMPARE(AsciiLower(char16_t(u'\u00C1')), char16_t(u'\u00C1'));
    QCOMPARE(AsciiLower(char16_t(u'Q')), char16_t(u'q'));

    // The bytes after the first of a UTF-8 character, and no other.
    const QByteArray euro = "\xe2\x82\xac";
    QVERIFY(!IsUtf8Continuation(euro[0]));
    QVERIFY(IsUtf8Continuation(euro[1]) && IsUtf8Continuation(euro[2]));
    // A continuation byte has 10 as its top bits, 0x80 to 0xBF; 0xC0 is the first value above that
    // range.
    QVERIFY(!IsUtf8Continuation('a') && !IsUtf8Continuation('\xc0'));
}

// The windows and key clicks need a GUI application object, which this macro creates. The moc file
// is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPieces)
#include "test_pieces.moc"
