// The decisions behind the input field's own keys: the lines typed before, brought back with
// Up and Down, and nicks completed with Tab.
#include "conversation/TypedHistory.h"
#include "protocol/NickCompletion.h"
#include "protocol/NickList.h"

#include <QtTest>

namespace {

// A field written with '@' where the caret stands (no nick holds an '@').
FieldText Field(const QString& marked)
{
    // The index of '@' equals the number of characters before it, so it is the caret once the mark
    // is gone: "AN@" gives "AN" and 2. Without a mark the caret would be -1, so every field in the
    // rows has one.
    return {QString(marked).remove(QLatin1Char('@')), marked.indexOf(QLatin1Char('@'))};
}

// The inverse of Field(), so results can be compared in the notation the rows use.
QString Marked(const FieldText& field)
{
    return QString(field.text).insert(field.caret, QLatin1Char('@'));
}

} // namespace

class TestInput : public QObject {
    Q_OBJECT
private slots:
    void history_data();
    void history();
    void completion_data();
    void completion();
    void completionStartsAgainOnceTheFieldChanges();
    void recentSpeakersKeepTheLastFew();
};

void TestInput::history_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("draft");
    // U is Up, D is Down, e types "!" at the end, s sends what the field holds.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("fields"); // the field after each key

    // Recorded in this order, c is the newest line and the first that Up brings back.
    const QStringList abc{"a", "b", "c"};
    // The fourth Up finds nothing older than "a" and leaves it standing.
    QTest::newRow("up to the oldest and past it")
        << 300 << abc << "borr" << "UUUU" << QStringList{"c", "b", "a", "a"};
    QTest::newRow("down past the newest gives the draft back")
        << 300 << abc << "borr" << "UUDDD" << QStringList{"c", "b", "c", "borr", "borr"};
    QTest::newRow("an empty field is the draft")
        << 300 << abc << "" << "UD" << QStringList{"c", ""};
    // With nothing recorded neither key changes the field, so what was typed is not lost.
    QTest::newRow("nothing sent") << 300 << QStringList{} << "borr" << "UD"
                                  << QStringList{"borr", "borr"};
    QTest::newRow("down without up") << 300 << abc << "borr" << "D" << QStringList{"borr"};
    // Sending "b!" makes the history a, b, c, b!, so the next three Ups give "b!", "c" and the
    // untouched "b".
    QTest::newRow("a recalled line edited and sent is the newest, the original stays")
        << 300 << abc << "" << "UUesUUU" << QStringList{"c", "b", "b!", "", "b!", "c", "b"};
    // "c!" is neither recorded nor taken as the draft: going up to "b" and down again gives the
    // recorded "c".
    QTest::newRow("an edit not sent is not kept")
        << 300 << abc << "" << "UeUD" << QStringList{"c", "c!", "b", "c"};
    // The draft "x" is dropped when "b" is sent. The field is then empty, and that empty text is
    // what Down gives back.
    QTest::newRow("sending ends the recall, the next up starts at the newest")
        << 300 << abc << "x" << "UUsUD" << QStringList{"c", "b", "", "b", ""};
    // With room for two, "a" is gone, so the third Up stays at "b".
    QTest::newRow("the oldest go beyond the capacity")
        << 2 << abc << "" << "UUU" << QStringList{"c", "b", "b"};
}

void TestInput::history()
{
    QFETCH(int, capacity);
    QFETCH(QStringList, sent);
    QFETCH(QString, draft);
    QFETCH(QString, keys);
    QFETCH(QStringList, fields);

    TypedHistory history(capacity);
    for (const QString& line : sent)
        history.Record(line);
    QString field = draft;
    QStringList seen;
    for (const QChar key : keys) {
        // Older() is handed the field because the first Up must keep it as the draft for Newer()
        // to return. Where either has nothing to give, the field stays as it is.
        if (key == 'U')
            field = history.Older(field).value_or(field);
        else if (key == 'D')
            field = history.Newer().value_or(field);
        else if (key == 'e')
            field += '!';
        else if (key == 's')
            history.Record(std::exchange(field, QString()));
        // One entry is added per key, whatever it did, so a row needs as many fields as keys.
        seen.append(field);
    }
    QCOMPARE(seen, fields);
    QVERIFY(history.Count() <= capacity);
}

void TestInput::completion_data()
{
    QTest::addColumn<QList<QByteArray>>("nicks");    // the channel's list, in order
    QTest::addColumn<QList<QByteArray>>("speakers"); // who spoke, the most recent last
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys"); // T is Tab, B is Shift+Tab
    // The field after each key, '-' where the key completes nothing (the keyboard moves on).
    QTest::addColumn<QStringList>("fields");

    const QList<QByteArray> ma{"maria", "Mario", "marta", "pepe"};
    // The nick takes the list's spelling, not the typed letters, and at the start of the line a
    // colon and a blank follow it.
    QTest::newRow("letter case aside")
        << QList<QByteArray>{"Ana", "bob"} << QList<QByteArray>{} << "AN@" << "T"
        << QStringList{"Ana: @"};
    QTest::newRow("several matches, Tab cycles round")
        << ma << QList<QByteArray>{} << "ma@" << "TTTT"
        << QStringList{"maria: @", "Mario: @", "marta: @", "maria: @"};
    // The first Shift+Tab picks the last match, marta, the second Mario; the two Tabs then go on
    // to marta and round to maria.
    QTest::newRow("Shift+Tab goes back, and starts from the last")
        << ma << QList<QByteArray>{} << "ma@" << "BBTT"
        << QStringList{"marta: @", "Mario: @", "marta: @", "maria: @"};
    QTest::newRow("in the middle of the line, no colon")
        << ma << QList<QByteArray>{} << "hola pe@ que tal" << "T"
        << QStringList{"hola pepe@ que tal"};
    // Only "pe" is looked up; "dro" is kept behind the inserted text.
    QTest::newRow("the word ends at the caret")
        << ma << QList<QByteArray>{} << "pe@dro" << "T" << QStringList{"pepe: @dro"};
    QTest::newRow("no match") << ma << QList<QByteArray>{} << "zz@" << "T" << QStringList{"-"};
    QTest::newRow("empty field") << ma << QList<QByteArray>{} << "@" << "TB"
                                 << QStringList{"-", "-"};
    // With no word at the caret nothing is offered, rather than every nick in the list.
    QTest::newRow("a blank before the caret")
        << ma << QList<QByteArray>{} << "hola @" << "T" << QStringList{"-"};
    // The nick is a small ñ in UTF-8 and the field holds the capital one. Folding them would take
    // more than ASCII, so they do not match.
    QTest::newRow("only ASCII letters fold")
        << QList<QByteArray>{"\xc3\xb1u"} << QList<QByteArray>{} << "\u00d1@" << "T"
        << QStringList{"-"};
    // These nicks hold the punctuation allowed in nicks, so the rows below check that the word
    // before the caret is not cut at such a character.
    const QList<QByteArray> odd{"[foo]", "\\bar", "`x", "^up", "{a}|b", "_u-v", "-z"};
    QTest::newRow("brackets") << odd << QList<QByteArray>{} << "[F@" << "T"
                              << QStringList{"[foo]: @"};
    QTest::newRow("backslash") << odd << QList<QByteArray>{} << "\\@" << "T"
                               << QStringList{"\\bar: @"};
    QTest::newRow("braces and bar") << odd << QList<QByteArray>{} << "x {a}@" << "T"
                                    << QStringList{"x {a}|b@"};
    QTest::newRow("backquote") << odd << QList<QByteArray>{} << "`@ ^up" << "T"
                               << QStringList{"`x: @ ^up"};
    QTest::newRow("caret") << odd << QList<QByteArray>{} << "a ^@" << "T"
                           << QStringList{"a ^up@"};
    QTest::newRow("underscore and dash") << odd << QList<QByteArray>{} << "_u-@" << "T"
                                         << QStringList{"_u-v: @"};
    QTest::newRow("a word of a dash") << odd << QList<QByteArray>{} << "-@" << "T"
                                      << QStringList{"-z: @"};
    // andres spoke last and anibal before him; bea does not match, and ana, who has not spoken,
    // follows from the list. The fourth Tab wraps round.
    QTest::newRow("the most recent speaker first, then the list's order")
        << QList<QByteArray>{"ana", "andres", "anibal", "bea"}
        << QList<QByteArray>{"anibal", "bea", "andres"} << "an@" << "TTTT"
        << QStringList{"andres: @", "anibal: @", "ana: @", "andres: @"};
    // antonio matches the prefix but has left, so ana is the only match and the second Tab comes
    // back to her.
    QTest::newRow("a speaker no longer in the list is not offered")
        << QList<QByteArray>{"ana"} << QList<QByteArray>{"antonio"} << "an@" << "TT"
        << QStringList{"ana: @", "ana: @"};
    QTest::newRow("a speaker is offered as the list spells him")
        << QList<QByteArray>{"ana", "Andres"} << QList<QByteArray>{"ANDRES"} << "an@" << "T"
        << QStringList{"Andres: @"};
}

void TestInput::completion()
{
    QFETCH(QList<QByteArray>, nicks);
    QFETCH(QList<QByteArray>, speakers);
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QStringList, fields);

    NickList list;
    list.AppendMany(nicks);
    RecentSpeakers recent;
    for (const QByteArray& nick : speakers)
        recent.Note(nick);
    // The matcher refers to the list and the speakers and copies neither, so both must outlive its
    // use.
    const NickMatcher matcher = [&](QByteArrayView prefix) {
        return ChannelMatches(prefix, list, recent);
    };
    // One completer serves all the keys of a row: what it remembers between calls is what makes a
    // second Tab cycle.
    NickCompleter completer;
    FieldText now = Field(field);
    QStringList seen;
    for (const QChar key : keys) {
        const std::optional<FieldText> after = completer.Complete(now, key == 'T', matcher);
        seen.append(after ? Marked(*after) : QStringLiteral("-"));
        // The result becomes the next call's field, as in the real input field. When nothing was
        // completed the field stays as it was.
        now = after.value_or(now);
    }
    QCOMPARE(seen, fields);
}

// The same completer is kept throughout, so a stale cycle would show. In the last step the text
// equals the previous result and only the caret differs, so comparing the text alone would not be
// enough.
void TestInput::completionStartsAgainOnceTheFieldChanges()
{
    NickList list;
    list.AppendMany({"maria", "Mario", "pepe"});
    // With no speakers the matches keep the list's order, so maria comes before Mario.
    const RecentSpeakers none;
    const NickMatcher matcher = [&](QByteArrayView prefix) {
        return ChannelMatches(prefix, list, none);
    };
    NickCompleter completer;
    QCOMPARE(completer.Complete(Field("ma@"), true, matcher).value(), Field("maria: @"));
    // The user typed on: the next Tab completes the new word, it does not cycle.
    QCOMPARE(completer.Complete(Field("maria: hola p@"), true, matcher).value(),
             Field("maria: hola pepe@"));
    // The caret moved into the first word: "mar" completes afresh.
    QCOMPARE(completer.Complete(Field("mar@ia: hola pepe"), true, matcher).value(),
             Field("maria: @ia: hola pepe"));
}

void TestInput::recentSpeakersKeepTheLastFew()
{
    RecentSpeakers recent;
    QCOMPARE(recent.Nicks(), QList<QByteArray>{});
    // This notes n0 up to n(kKept + 4), five more than are kept.
    for (int i = 0; i < RecentSpeakers::kKept + 5; ++i)
        recent.Note("n" + QByteArray::number(i));
    // The first five messages are beyond the last few; n10 spoke again, spelt otherwise.
    recent.Note("N10");
    recent.Note("n12");
    const QList<QByteArray> nicks = recent.Nicks();
    // The limit counts messages, not nicks. If kKept were 20, the last 20 messages would be n7 to
    // n24, N10 and n12; n10 and n12 are each in there twice, which leaves 18 nicks.
    QCOMPARE(nicks.size(), RecentSpeakers::kKept - 2);
    // The most recent comes first and in its latest spelling, so N10 stands for n10 too.
    QCOMPARE(nicks.mid(0, 3),
             (QList<QByteArray>{"n12", "N10", "n" + QByteArray::number(RecentSpeakers::kKept + 4)}));
    // The two extra messages pushed out n5 and n6, so n7 is the oldest left.
    QVERIFY(!nicks.contains("n10") && !nicks.contains("n6") && nicks.contains("n7"));
    QCOMPARE(nicks.count("n12"), 1);
}

QTEST_MAIN(TestInput)
#include "test_input.moc"
