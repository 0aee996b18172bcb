// Tests of the text the conversation views act on: links in a line, finding in a
// conversation, and whether a line names the user's nick.
#include "conversation/ConversationStore.h"
#include "conversation/Links.h"
#include "conversation/Search.h"
#include "protocol/Mention.h"

#include <QTest>

using Lines = QList<QByteArray>;

// Checks link detection, case-insensitive search and nick detection against fixed inputs. Qt Test
// runs each `_data` slot first, then the slot of the same name once per row, so the column names
// and types in a pair must agree. Results are flattened to short strings by the `Describe`
// overloads, so a row states its expectation as text and a failure prints readably. The search
// tests build their own `ConversationStore` from lines and use blocks small enough that matches
// have to be found across sealed blocks too. Link columns and match columns count characters of
// the decoded text, while the nick tests work on raw bytes.
class TestTextFind : public QObject {
    Q_OBJECT

private slots:
    void findLinks_data();
    void findLinks();
    void find_data();
    void find();
    void findAgreesWithDecodedText_data();
    void findAgreesWithDecodedText();
    void absentNeedleDecompressesNoBlock_data();
    void absentNeedleDecompressesNoBlock();
    void mentionsNick_data();
    void mentionsNick();
};

namespace {

// Each link as "start-end address", so that a failure shows the whole line's reading.
QStringList Describe(const QList<Link>& links)
{
    QStringList described;
    for (const Link& link : links)
        described << QStringLiteral("%1-%2 %3").arg(link.start).arg(link.end).arg(link.address);
    return described;
}

void Fill(ConversationStore& store, const Lines& lines)
{
    for (const QByteArray& line : lines)
        store.Append(line);
}

// Gives "line:start-end" with the line counted from 0 and the end exclusive, or "none", so that
// one string column can expect either a match or its absence.
QString Describe(const std::optional<TextMatch>& match)
{
    return match ? QStringLiteral("%1:%2-%3").arg(match->line).arg(match->start).arg(match->end)
                 : QStringLiteral("none");
}

QStringList Describe(const QList<TextMatch>& matches)
{
    QStringList described;
    for (const TextMatch& match : matches)
        described << Describe(match);
    return described;
}

} // namespace

void TestTextFind::findLinks_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("links");

    // The typed parameters turn each argument into exactly the column's type, which `<<` requires;
    // a bare `{}` becomes an empty `QStringList`, meaning no link.
    const auto row = [](const char* name, const QString& line, const QStringList& links) {
        QTest::newRow(name) << line << links;
    };
    row("whole line", u"https://x.org"_qs, {u"0-13 https://x.org"_qs});
    row("inside a sentence", u"mira http://x.org/a/b.html ahora"_qs,
        {u"5-26 http://x.org/a/b.html"_qs});
    row("scheme in any case", u"HtTpS://X.org/A"_qs, {u"0-15 HtTpS://X.org/A"_qs});
    row("irc", u"ven a irc://irc.libera.chat/#parlotex"_qs,
        {u"6-37 irc://irc.libera.chat/#parlotex"_qs});
    row("www opens as http", u"visita www.ejemplo.com hoy"_qs, {u"7-22 http://www.ejemplo.com"_qs});
    row("WWW in capitals", u"WWW.EJEMPLO.COM"_qs, {u"0-15 http://WWW.EJEMPLO.COM"_qs});
    row("query and fragment", u"https://x.org/b?q=a&r=%20c#top"_qs,
        {u"0-30 https://x.org/b?q=a&r=%20c#top"_qs});
    row("two links", u"https://a.org y www.b.org"_qs,
        {u"0-13 https://a.org"_qs, u"16-25 http://www.b.org"_qs});
    // A comma ends a link only when it trails. The first one has text after it and stays, which
    // leaves the second scheme in the middle of a link already begun; the last one is dropped, so
    // a single link of 13 + 1 + 13 = 27 characters results.
    row("two links after commas", u"https://a.org,https://b.org, y ya"_qs,
        {u"0-27 https://a.org,https://b.org"_qs});
    row("no link", u"hola a todos: http y www sin nada"_qs, {});

    row("trailing full stop", u"ver https://x.org/a.html."_qs, {u"4-24 https://x.org/a.html"_qs});
    row("trailing comma", u"https://x.org, y más"_qs, {u"0-13 https://x.org"_qs});
    row("trailing question and exclamation marks", u"¿viste https://x.org/a?!"_qs,
        {u"7-22 https://x.org/a"_qs});
    row("trailing colon and semicolon", u"https://x.org:; y"_qs, {u"0-13 https://x.org"_qs});
    row("trailing ellipsis", u"https://x.org..."_qs, {u"0-13 https://x.org"_qs});
    row("port kept", u"https://x.org:8080/a"_qs, {u"0-20 https://x.org:8080/a"_qs});
    // A closing bracket is kept when its opening one lies inside the link, and dropped when it
    // does not, as in the next rows.
    row("bracket closed inside kept", u"https://es.wikipedia.org/wiki/Foo_(bar)"_qs,
        {u"0-39 https://es.wikipedia.org/wiki/Foo_(bar)"_qs});
    row("bracket closing the sentence left out", u"(see https://x.org)"_qs,
        {u"5-18 https://x.org"_qs});
    // Both rules at once: the full stop goes, then the outer bracket, which has no partner inside
    // the link, while the one closing "(bar" stays. The link is 23 characters from 1, hence 1-24.
    row("inside and outside brackets", u"(https://x.org/Foo_(bar))."_qs,
        {u"1-24 https://x.org/Foo_(bar)"_qs});
    row("square bracket closing the sentence left out", u"[https://x.org/a]"_qs,
        {u"1-16 https://x.org/a"_qs});
    row("angle brackets", u"<https://x.org>"_qs, {u"1-14 https://x.org"_qs});
    row("double quotes", u"\"https://x.org\""_qs, {u"1-14 https://x.org"_qs});
    row("single quotes", u"'https://x.org'"_qs, {u"1-14 https://x.org"_qs});
    row("typographic quotes", u"«https://x.org» y “www.x.org”"_qs,
        {u"1-14 https://x.org"_qs, u"19-28 http://www.x.org"_qs});

    row("scheme alone", u"escribe http:// y ya"_qs, {});
    // Once the trailing punctuation is trimmed nothing is left after the scheme, and a bare scheme
    // is no link.
    row("scheme and punctuation only", u"http://... https://)"_qs, {});
    row("www alone", u"www. y www.."_qs, {});
    row("scheme inside a word", u"xhttp://x.org"_qs, {});
    row("www inside a word", u"awww.x.org"_qs, {});
    row("www inside a host name", u"foo.www.x.org"_qs, {});
    row("www after an e-mail's at", u"ana@www.x.org"_qs, {});
    row("www of an address is the address's", u"http://www.x.org"_qs,
        {u"0-16 http://www.x.org"_qs});
    // U+017F folds to "s" under Unicode case folding, so the scheme has to be matched with ASCII
    // folding only. The conversation search does the opposite and treats the two as equal.
    row("long s is no s", u"httpſ://x.org"_qs, {});

    row("letters beyond ASCII inside it", u"https://es.wikipedia.org/wiki/España está"_qs,
        {u"0-36 https://es.wikipedia.org/wiki/España"_qs});
    // "ñ" counts as a letter, so both candidates here start inside a word.
    row("letter beyond ASCII before it", u"ñhttps://x.org añwww.x.org"_qs, {});
    // The full stop is followed by a letter of the link, so it is not trailing: 13 + 1 + 1
    // characters give 0-15.
    row("letter beyond ASCII after a full stop", u"https://x.org.ñ"_qs,
        {u"0-15 https://x.org.ñ"_qs});
    row("bold around it", u"\x02https://x.org\x02 negrita"_qs, {u"1-14 https://x.org"_qs});
    // The digits after \x03 belong to the colour code, so they do not count as text touching the
    // link, which starts at 3. The literal is split because a hex escape takes every hex digit
    // that follows it.
    row("colour around it",
        u"\x03"
        u"04https://x.org\x03"_qs,
        {u"3-16 https://x.org"_qs});
    // The code with its background is six characters, \x03 and "04,12", so the link starts at 6.
    row("colour with background",
        u"\x03"
        u"04,12www.x.org\x0f"_qs,
        {u"6-15 http://www.x.org"_qs});
    // Digits without \x03 are plain text, and a colour takes two digits at most: in "123" the 3 is
    // left over as text. In both cases a digit touches the scheme and rules the link out.
    row("digits that are no colour",
        u"12https://x.org \x03"
        u"123https://y.org"_qs,
        {});
    row("underline and reset inside ends it",
        u"https://x.org/\x1f"
        u"a"_qs,
        {u"0-14 https://x.org/"_qs});
}

void TestTextFind::findLinks()
{
    QFETCH(QString, line);
    QFETCH(QStringList, links);
    QCOMPARE(Describe(FindLinks(line)), links);
}

void TestTextFind::find_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("upwards");
    QTest::addColumn<TextPlace>("place");
    QTest::addColumn<QString>("match");

    const Lines chat = {"<ana> Hola a todos", "<luis> hola ana, HOLA", "<eva> adios",
                        "<ana> hola otra vez"};
    // One line past the last of `chat`, where an upward search begins in order to meet the newest
    // line first. Rows with fewer lines use it as well, so a place further beyond the end must
    // also start at the bottom.
    const TextPlace end{4, 0};
    QTest::newRow("newest first") << chat << u"HOLA"_qs << true << end << u"3:6-10"_qs;
    // Going up, only matches that start before the place count: the one at 17 is skipped and the
    // one at 7 is found. Passing a match's own start therefore moves on to the previous match.
    QTest::newRow("up from a match: earlier in its line")
        << chat << u"hola"_qs << true << TextPlace{1, 17} << u"1:7-11"_qs;
    QTest::newRow("up from a line's first match: the line above")
        << chat << u"hola"_qs << true << TextPlace{1, 7} << u"0:6-10"_qs;
    QTest::newRow("up past the top wraps to the bottom")
        << chat << u"hola"_qs << true << TextPlace{0, 6} << u"3:6-10"_qs;
    QTest::newRow("down from the top")
        << chat << u"hola"_qs << false << TextPlace{0, 0} << u"0:6-10"_qs;
    // Going down, a match that starts at the place itself counts, so the caller moves on by
    // passing the start plus one: from 8 the match at 7 is behind and the one at 17 is next.
    QTest::newRow("down from just after a match")
        << chat << u"hola"_qs << false << TextPlace{1, 8} << u"1:17-21"_qs;
    QTest::newRow("down past the bottom wraps to the top")
        << chat << u"hola"_qs << false << TextPlace{3, 7} << u"0:6-10"_qs;
    QTest::newRow("down from the end starts at the top")
        << chat << u"hola"_qs << false << end << u"0:6-10"_qs;
    // Wrapping has to come back to the line it started from and look at the rest of it, or a lone
    // match would be lost on the second search.
    QTest::newRow("a lone match is found again from itself, up")
        << chat << u"adios"_qs << true << TextPlace{2, 6} << u"2:6-11"_qs;
    QTest::newRow("a lone match is found again from itself, down")
        << chat << u"adios"_qs << false << TextPlace{2, 7} << u"2:6-11"_qs;
    // Matches are told apart by where they start, not where they end: of those at 0, 1 and 2, the
    // nearest one starting before 2 is 1-3, though it overlaps the one at 2.
    QTest::newRow("overlapping matches, up")
        << Lines{"aaaa"} << u"aa"_qs << true << TextPlace{0, 2} << u"0:1-3"_qs;
    // Case is folded but accents are not: "adiós" does not match "adios".
    QTest::newRow("not there") << chat << u"adiós"_qs << true << end << u"none"_qs;
    // An empty needle finds nothing, unlike `QString::indexOf`, which finds an empty string
    // anywhere.
    QTest::newRow("empty needle") << chat << QString() << false << TextPlace{} << u"none"_qs;
    QTest::newRow("empty conversation") << Lines{} << u"hola"_qs << true << end << u"none"_qs;
    QTest::newRow("needle longer than every line")
        << Lines{"ab", ""} << u"abc"_qs << true << end << u"none"_qs;

    // Each "Ñ" is two bytes but one column. The second word starts at character 18, though at byte
    // 19, so byte offsets would fail this row.
    QTest::newRow("UTF-8 line, case aside, columns in shown characters")
        << Lines{"<eva> el NIÑO, el niño"} << u"Niño"_qs << true << end << u"0:18-22"_qs;
    QTest::newRow("Windows-1252 line")
        << Lines{"<eva> el ni\xF1o"} << u"NIÑO"_qs << true << end << u"0:9-13"_qs;
    // The ASCII line must not match "n" for "Ñ"; the match comes from the next line.
    QTest::newRow("letter beyond ASCII only in lines beyond ASCII")
        << Lines{"ano nino", "año"} << u"Ñ"_qs << false << TextPlace{} << u"1:1-2"_qs;
    QTest::newRow("ASCII needle in a line beyond ASCII")
        << Lines{"añ ABC", "x"} << u"abc"_qs << true << end << u"0:3-6"_qs;
    // An ASCII needle can match a character beyond ASCII: U+212A folds to "k" and is three bytes
    // but one column, hence 0-5. A plain byte comparison of ASCII needles would miss it.
    QTest::newRow("Kelvin sign in the line folds to k")
        << Lines{"300 \u212A", "k"} << u"300 k"_qs << true << end << u"0:0-5"_qs;
    QTest::newRow("Kelvin sign in the needle folds to k")
        << Lines{"a kelvin", "b"} << u"\u212Aelvin"_qs << true << end << u"0:2-8"_qs;
    QTest::newRow("long s in the line folds to s")
        << Lines{"\u017Ftop", "top"} << u"STOP"_qs << true << end << u"0:0-4"_qs;
    QTest::newRow("character completed by the next piece")
        << Lines{"ni\xC3", "\xB1o"} << u"ÑO"_qs << true << end << u"1:0-2"_qs;
    QTest::newRow("a 64 KiB line before the match")
        << Lines{QByteArray(65530, 'x'), "<ana> hola mundo"} << u"HOLA MUNDO"_qs << true << end
        << u"1:6-16"_qs;
    const Lines longChat = Lines{"<eva> ZanaHoria"} + Lines(300, "<ana> hola otra vez, hola");
    QTest::newRow("down past the bottom wraps through compressed blocks")
        << longChat << u"ZANAHORIA"_qs << false << TextPlace{150, 0} << u"0:6-15"_qs;
    QTest::newRow("up past the top wraps through compressed blocks")
        << Lines(300, "<ana> hola otra vez, hola") + Lines{"<eva> zanahoria"} << u"ZanaHoria"_qs
        << true << TextPlace{150, 0} << u"300:6-15"_qs;
    QTest::newRow("control codes are characters of the line")
        << Lines{"\x02hola\x02"} << u"hola\x02"_qs << true << end << u"0:1-6"_qs;
}

void TestTextFind::find()
{
    QFETCH(Lines, lines);
    QFETCH(QString, needle);
    QFETCH(bool, upwards);
    QFETCH(TextPlace, place);
    QFETCH(QString, match);
    // In the blocks of a conversation and in blocks of a few lines, compressed where they shrink.
    for (const qsizetype blockBytes : {ConversationStore::kBlockBytes, qsizetype(256)}) {
        // A new store for each block size, so that the result depends only on the lines and not on
        // copies left by the previous search.
        ConversationStore store(blockBytes);
        Fill(store, lines);
        const auto found =
            upwards ? FindUpwards(store, needle, place) : FindDownwards(store, needle, place);
        QCOMPARE(Describe(found), match);
        // Checks the range against the line itself: the text it covers must equal the needle apart
        // from case, which would also expose a wrong range in the expected column.
        if (found)
            QCOMPARE(store.LineText(found->line)
                         .sliced(found->start, found->end - found->start)
                         .compare(needle, Qt::CaseInsensitive),
                     0);
    }
}

void TestTextFind::findAgreesWithDecodedText_data()
{
    QTest::addColumn<QString>("needle");
    // The needles mix case pairs, characters that fold into ASCII (U+212A, U+017F), "ß" beside
    // "ss", a character of two UTF-16 units, control codes and text that is absent. No expectation
    // is written here; the test works it out from `QString::indexOf`.
    for (const char16_t* needle : {u"a",
                                   u"A",
                                   u"ño",
                                   u"ÑO",
                                   u"k",
                                   u"K",
                                   u"\u212A",
                                   u"s",
                                   u"ss",
                                   u"ß",
                                   u"\u0130",
                                   u"i",
                                   u"é",
                                   u"\U0001F600",
                                   u"\x03",
                                   u"zz",
                                   u"niño",
                                   u"NIÑO",
                                   u"Niño ",
                                   u"café",
                                   u"CAFÉ NI",
                                   u"\u212Aa\u212Aa",
                                   u"\u212A\u017F",
                                   u"STRASSE",
                                   u"straße",
                                   u"SS \u1E9E",
                                   u"ss \u00DF",
                                   u"\u0130stanbul",
                                   u"istanbul",
                                   u"\U0001F600 \U0001F600",
                                   u"a\x02 \U0001F600",
                                   u"\xF1o a"})
        QTest::newRow(QString::fromUtf16(needle).toUtf8().constData())
            << QString::fromUtf16(needle);
}

// Walking every match up from the end and down from the top meets the matches that
// QString::indexOf finds in each decoded line, in order, whichever lines are ASCII.
void TestTextFind::findAgreesWithDecodedText()
{
    QFETCH(QString, needle);
    // Blocks of a line or two, each kept as it is or compressed.
    ConversationStore store(24);
    // The lines mix ASCII, UTF-8, Windows-1252 and an empty one. Literals are split where the next
    // letter or digit would be read as part of the hex escape, as the "e" after \x9F would.
    Fill(store, {"Kaka sasa", "\xE2\x84\xAA\xC5\xBF\xC5\xBF", "ka KS", "caf\xE9 ni\xF1o A", "",
                 "Stra\xC3\x9F"
                 "e SS \xE1\xBA\x9E",
                 "\xC4\xB0stanbul ISTANBUL",
                 "\x03"
                 "04a\x02 \xF0\x9F\x98\x80 \xF0\x9F\x98\x80 end",
                 "NI\xC3\x91O ni\xC3\xB1o"});
    QList<TextMatch> expected;
    for (qsizetype line = 0; line < store.LineCount(); ++line) {
        const QString text = store.LineText(line);
        // Moving on by one rather than by the needle's length also collects overlapping matches,
        // as the search does.
        for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(needle, at + 1, Qt::CaseInsensitive))
            expected.append(TextMatch{line, at, at + needle.size()});
    }
    QList<TextMatch> down;
    TextPlace place{};
    // The searches wrap and would go round for ever, so the number of steps is bounded. With three
    // matches there are four steps, the fourth one meeting the first match again; with none, the
    // single step must find nothing.
    for (qsizetype k = 0; k < expected.size() + 1; ++k) {
        const auto match = FindDownwards(store, needle, place);
        if (!match)
            break;
        down.append(*match);
        // The search down includes its place, so staying at the start would return the same match
        // each time.
        place = TextPlace{match->line, match->start + 1};
    }
    QList<TextMatch> up;
    place = TextPlace{store.LineCount(), 0};
    for (qsizetype k = 0; k < expected.size() + 1; ++k) {
        const auto match = FindUpwards(store, needle, place);
        if (!match)
            break;
        // Matches arrive from last to first; putting each in front leaves the list in reading
        // order, ready to compare with `expected`.
        up.prepend(*match);
        // No step back is needed here, since the search up leaves out a match starting at its
        // place.
        place = TextPlace{match->line, match->start};
    }
    // One step more than there are matches wraps around to the first one again.
    if (!expected.isEmpty()) {
        // The extra step is the last entry of `down` but, because of the prepending, the first
        // entry of `up`. Taking both out checks the wrap and leaves one entry per match for the
        // comparisons below.
        QCOMPARE(Describe(down.takeLast()), Describe(expected.first()));
        QCOMPARE(Describe(up.takeFirst()), Describe(expected.last()));
    }
    QCOMPARE(Describe(down), Describe(expected));
    QCOMPARE(Describe(up), Describe(expected));
}

void TestTextFind::absentNeedleDecompressesNoBlock_data()
{
    QTest::addColumn<QString>("needle");
    for (const char16_t* needle : {u"ornitorrinco", u"piñata", u"PIÑATA", u"Pi\u00D1ata", u"camión",
                                   u"árbol", u"\u212Aiwi maduro"})
        QTest::newRow(QString::fromUtf16(needle).toUtf8().constData())
            << QString::fromUtf16(needle);
}

// A search for a needle no line holds, ASCII or not, passes over every compressed block without
// decompressing it, though the lines hold its ASCII parts ("ata", "cami", "bol") and its letters.
void TestTextFind::absentNeedleDecompressesNoBlock()
{
    QFETCH(QString, needle);
    ConversationStore store(2048);
    // Each line is about 70 bytes, so 3000 of them pass 200,000 bytes and fill around a hundred
    // blocks of 2048, well above the 50 asked for below.
    for (int i = 0; i < 3000; ++i)
        store.Append("<ana" + QByteArray::number(i % 7) +
                     "> la patata del ni\xc3\xb1o, el camino " +
                     "del \xc3\xa1rabe, un bol y un kiwo " + QByteArray::number(i));
    // Waits until the sealed blocks are compressed. Otherwise the bytes held could change during
    // the search for reasons that have nothing to do with it.
    store.FinishPacking();
    QVERIFY(store.CompressedBlocks() > 50);
    // Copies decompressed earlier would count in `HeldBytes` and could hide one made by the
    // search, so the measure is taken without any.
    store.DropCopies();
    const qsizetype held = store.HeldBytes();
    // Starting past the last line and finding nothing, the search has to consider every block
    // before it can answer "none".
    QCOMPARE(Describe(FindUpwards(store, needle, TextPlace{store.LineCount(), 0})), u"none"_qs);
    QCOMPARE(store.HeldBytes(), held);
}

void TestTextFind::mentionsNick_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("nick");
    QTest::addColumn<bool>("mentioned");

    const auto row = [](const char* name, const QByteArray& text, const QByteArray& nick,
                        bool mentioned) { QTest::newRow(name) << text << nick << mentioned; };
    row("alone", "charlador", "charlador", true);
    row("at the start, other case", "Charlador: hola", "charlador", true);
    row("at the end, capitals", "hola CHARLADOR", "Charlador", true);
    row("between words", "hola charlador, ven", "charlador", true);
    row("absent", "hola a todos", "charlador", false);
    row("empty text", "", "charlador", false);
    row("empty nick", "hola", "", false);
    row("text shorter than the nick", "charla", "charlador", false);
    // In this row and the six after it a character that can be part of a nick touches the name: a
    // letter, a digit, an underscore, a hyphen or a caret. Any of them on either side makes it a
    // different word.
    row("inside another word", "elcharladores", "charlador", false);
    row("before a letter", "charladores", "charlador", false);
    row("after a letter", "elcharlador", "charlador", false);
    row("before a digit", "charlador2 dice", "charlador", false);
    row("after an underscore", "_charlador", "charlador", false);
    row("before a hyphen", "charlador-bot", "charlador", false);
    row("before a caret", "charlador^", "charlador", false);
    // The first occurrence fails the boundary check, and the scan must go on to the second instead
    // of giving up.
    row("inside a word, then alone", "charladores y charlador", "charlador", true);
    row("Spanish question marks",
        "\xC2\xBF"
        "charlador?",
        "charlador", true);
    row("Spanish exclamation marks",
        "\xC2\xA1"
        "charlador!",
        "charlador", true);
    row("apostrophe", "charlador's", "charlador", true);
    // Bytes from 0x80 up are boundaries, even these two, which spell "ñ" in UTF-8. This differs
    // from the links, where "ñ" before a scheme counts as a letter.
    row("next to a byte beyond ASCII",
        "a\xC3\xB1"
        "charlador",
        "charlador", true);
    row("bold",
        "\x02"
        "charlador\x02",
        "charlador", true);
    // The colour's digits are part of the code, so what precedes the nick is a boundary, although
    // a digit alone would not be.
    row("colour",
        "\x03"
        "04charlador\x03",
        "charlador", true);
    row("colour with background",
        "\x03"
        "04,12charlador",
        "charlador", true);
    // A colour takes two digits, "12"; the 3 is text touching the nick, as in the next row.
    row("digit after a colour",
        "\x03"
        "123charlador",
        "charlador", false);
    row("digit with no colour", "4charlador", "charlador", false);
    row("nick with square brackets", "hola [juan]", "[Juan]", true);
    row("square-bracket nick after a letter", "hola x[juan]", "[Juan]", false);
    // Only letters fold. IRC's older case mapping pairs braces with square brackets, and that is
    // not applied here.
    row("braces are not square brackets", "hola {juan}", "[Juan]", false);
    row("pipe nick", "JUAN|ausente ya", "juan|Ausente", true);
    // The nick must appear whole, and since "|" is a nick character, the next row's "juan" is not
    // a mention inside "juan|ausente" either.
    row("pipe nick's first part only", "juan ya", "juan|Ausente", false);
    row("bare nick inside a pipe nick", "juan|ausente", "juan", false);
    row("backslash and backquote", "ya \\`A\\`", "\\`a\\`", true);
    // "Ñ" and "ñ" are the bytes C3 91 and C3 B1; with only a-z folded, 91 and B1 differ and there
    // is no mention.
    row("letters beyond a-z do not fold", "hola \xC3\x91o\xC3\xB1o", "\xC3\xB1o\xC3\xB1o", false);
}

void TestTextFind::mentionsNick()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, nick);
    QFETCH(bool, mentioned);
    QCOMPARE(MentionsNick(text, nick), mentioned);
}

// Supplies a `main` that creates a `QCoreApplication`, so the tests run without a display.
QTEST_GUILESS_MAIN(TestTextFind)
#include "test_textfind.moc"
