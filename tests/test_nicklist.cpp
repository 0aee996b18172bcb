// Tests of the nick list: case-blind lookup of a-z only, the index through changes, and the
// notifications its views rely on.
#include "platform/Failure.h"
#include "protocol/NickList.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using Entries = QList<QByteArray>;

namespace {

// The answer a scan of the entries gives: the first entry equal to nick, a-z folded.
qsizetype ScanFind(const NickList& list, const QByteArray& nick)
{
    // A plain scan shares no code with the index it is used to check. Sizes are compared first
    // because std::equal reads nick for as many bytes as entry has.
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const QByteArray entry = list.At(i);
        if (entry.size() == nick.size() &&
            std::equal(entry.begin(), entry.end(), nick.begin(), [](char a, char b) {
                // Only A-Z move, by 32: 'L' (76) becomes 'l' (108). Any other byte, accented
                // letters included, has to match exactly.
                const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
                return lower(a) == lower(b);
            }))
            return i;
    }
    return -1;
}

Entries EntriesOf(const NickList& list)
{
    Entries entries;
    for (qsizetype i = 0; i < list.Count(); ++i)
        entries.append(list.At(i));
    return entries;
}

// Every entry is found where a scan finds it.
void CheckIndex(const NickList& list)
{
    // With duplicates the right answer is the first holder and not i: in Ana, luis, ANA the entry
    // at 2 is found at 0. A failed QCOMPARE returns only from this helper, so the calling test
    // records the failure but runs on.
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const QByteArray entry = list.At(i);
        QCOMPARE(list.Find(entry), ScanFind(list, entry));
        QCOMPARE(list.Find(entry.toUpper()), ScanFind(list, entry.toUpper()));
    }
}

} // namespace

// Each slot builds its own NickList, so the slots do not depend on their order. Expected results
// come from data tables, from a scan, or from a plain list that takes the same changes as the
// NickList. The slots with a _data partner run once for each of its rows.
class TestNickList : public QObject {
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void removeAndReplaceKeepTheIndex();
    void manyChangesKeepTheIndex();
    void longRunOfChangesKeepsTheIndex();
    void positionOutOfRangeFails();
    void notifications();
    void appendAbsent_data();
    void appendAbsent();
    void showsDecodedNicks();
};

void TestNickList::find_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QByteArray>("nick");
    QTest::addColumn<qsizetype>("position");

    QTest::newRow("same case") << Entries{"ana", "luis"} << QByteArray("luis") << qsizetype(1);
    QTest::newRow("other case") << Entries{"ana", "Luis"} << QByteArray("lUIS") << qsizetype(1);
    QTest::newRow("first of two in other cases")
        << Entries{"pepe", "Ana", "luis", "ANA"} << QByteArray("ana") << qsizetype(1);
    QTest::newRow("missing") << Entries{"ana", "luis"} << QByteArray("pepe") << qsizetype(-1);
    QTest::newRow("whole entries only")
        << Entries{"ana", "anabel"} << QByteArray("anab") << qsizetype(-1);
    // [ and { are 32 apart, just like a letter and its other case, so folding by flipping that bit
    // would match them. IRC servers may treat the two as equal; this list does not.
    QTest::newRow("[ and { do not fold") << Entries{"x[1]"} << QByteArray("x{1}") << qsizetype(-1);
    QTest::newRow("Latin-1 letters do not fold")
        << Entries{"\xe1na"} << QByteArray("\xc1na") << qsizetype(-1);
    // @ and ` are also 32 apart, right below A and a. Folding them would give position 0, but only
    // "`x" at 1 may match "`X".
    QTest::newRow("@ and ` do not fold into letters")
        << Entries{"@x", "`x"} << QByteArray("`X") << qsizetype(1);
    // A null QByteArray equals an empty one, so it finds the empty entry at 1.
    QTest::newRow("an empty entry") << Entries{"ana", ""} << QByteArray() << qsizetype(1);
    QTest::newRow("empty list") << Entries() << QByteArray("ana") << qsizetype(-1);
}

void TestNickList::find()
{
    QFETCH(Entries, entries);
    QFETCH(QByteArray, nick);
    QFETCH(qsizetype, position);

    NickList list;
    list.AppendMany(entries);
    QCOMPARE(list.Find(nick), position);
}

void TestNickList::removeAndReplaceKeepTheIndex()
{
    NickList list;
    list.AppendMany({"Ana", "luis", "ANA", "pepe"});

    // Both Ana and ANA answer to "ana". With the first removed, the lookup must pass to the
    // second, which has itself moved from 2 to 1.
    list.RemoveAt(0);
    QCOMPARE(EntriesOf(list), (Entries{"luis", "ANA", "pepe"}));
    QCOMPARE(list.Find("ana"), 1);
    QCOMPARE(list.Find("PEPE"), 2);

    // Renamed in place: the old name is gone, the new one is found at the same position.
    list.ReplaceAt(1, "Anita");
    QCOMPARE(EntriesOf(list), (Entries{"luis", "Anita", "pepe"}));
    QCOMPARE(list.Find("ana"), -1);
    QCOMPARE(list.Find("ANITA"), 1);

    // A rename into a nick listed later makes the renamed entry the first match.
    list.ReplaceAt(0, "PEPE");
    QCOMPARE(list.Find("pepe"), 0);
    // The list goes from PEPE, Anita, pepe to Anita, pepe, so the later holder takes over at
    // position 1.
    list.RemoveAt(0);
    QCOMPARE(list.Find("pepe"), 1);

    // A rename that changes only letter case keeps the entry findable.
    list.ReplaceAt(1, "Pepe");
    QCOMPARE(list.At(1), QByteArray("Pepe"));
    // Old and new name fold to the same key, so dropping the old one after adding the new one
    // would lose the entry.
    QCOMPARE(list.Find("pepe"), 1);

    list.Clear();
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.Find("pepe"), -1);
    list.Append("pepe");
    QCOMPARE(list.Find("PEPE"), 0);
}

// Removals leave holes that later appends reclaim when the list makes room: entries keep their
// order and the index its positions through that.
void TestNickList::manyChangesKeepTheIndex()
{
    NickList list;
    Entries expected;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 30; ++i) {
            // Numbers repeat within a round and the prefix changes case: i = 0 gives Nick0 and i =
            // 20 gives nick0, two holders of one key.
            const QByteArray nick = (i % 3 == 0 ? "Nick" : "nick") + QByteArray::number(i % 20);
            list.Append(nick);
            expected.append(nick);
        }
        // Going backwards keeps the positions still to be visited valid. Round 0 takes 29, 27 and
        // so on down to 1 out of 30 entries and leaves 15; round 1 starts from 45 and takes 44
        // down to 0, the first entry included.
        for (qsizetype i = expected.size() - 1; i >= 0; i -= 2) {
            list.RemoveAt(i);
            expected.remove(i);
        }
        // In round 0 this puts NICK0 at 7 while Nick0 stays at 0, so the lookup must still give 0.
        list.ReplaceAt(expected.size() / 2, "NICK" + QByteArray::number(round));
        expected[expected.size() / 2] = "NICK" + QByteArray::number(round);
        QCOMPARE(EntriesOf(list), expected);
        CheckIndex(list);
    }
}

// Thousands of joins, parts, renames and names replies, the list growing and shrinking past
// many sizes of its index: after each round every entry, in either case, and nicks it does not
// hold are found where a scan finds them.
void TestNickList::longRunOfChangesKeepsTheIndex()
{
    NickList list;
    Entries expected;
    // The fixed seed repeats the same changes on each run, so a failure can be reproduced.
    QRandomGenerator random(20261218);
    const auto someNick = [&] {
        // With only 3000 different names, duplicates are frequent; about one in four is in upper
        // case, so they also differ in case.
        const QByteArray nick = "n" + QByteArray::number(random.bounded(3000));
        return random.bounded(4) == 0 ? nick.toUpper() : nick;
    };
    // Where a scan of the expected entries finds each nick first, letter case aside.
    const auto firstPositions = [&] {
        QHash<QByteArray, qsizetype> first;
        for (qsizetype i = 0; i < expected.size(); ++i)
            if (!first.contains(expected[i].toLower()))
                first.insert(expected[i].toLower(), i);
        return first;
    };
    for (int round = 0; round < 40; ++round) {
        const int changes = round < 20 ? 300 : 100;
        for (int i = 0; i < changes; ++i) {
            // The first 20 rounds choose evenly among append, rename, names reply and removal, and
            // the replies of 30 nicks make the list grow. Later the values 3 to 7 all mean
            // removal, five in eight, so it tends to shrink.
            const int what = random.bounded(round < 20 ? 4 : 8);
            // An empty list has no position to rename or remove, so it gets an append whatever was
            // drawn.
            if (what == 0 || expected.isEmpty()) {
                const QByteArray nick = someNick();
                list.Append(nick);
                expected.append(nick);
            } else if (what == 1) {
                const qsizetype at = random.bounded(int(expected.size()));
                expected[at] = someNick();
                list.ReplaceAt(at, expected[at]);
            } else if (what == 2) {
                Entries reply;
                for (int k = 0; k < 30; ++k)
                    reply.append(someNick());
                list.AppendAbsent(reply);
                // Repeats what AppendAbsent should do: each nick added goes into held at once, so
                // a second spelling of it in the same reply is left out. Its position is the size
                // before the append.
                QHash<QByteArray, qsizetype> held = firstPositions();
                for (const QByteArray& nick : std::as_const(reply))
                    if (!held.contains(nick.toLower())) {
                        held.insert(nick.toLower(), expected.size());
                        expected.append(nick);
                    }
            } else {
                const qsizetype at = random.bounded(int(expected.size()));
                list.RemoveAt(at);
                expected.remove(at);
            }
        }
        QCOMPARE(EntriesOf(list), expected);
        const QHash<QByteArray, qsizetype> first = firstPositions();
        // Asks for every name someNick can make, held or not; the missing ones must give -1.
        for (int k = 0; k < 3000; ++k) {
            const QByteArray nick = "N" + QByteArray::number(k);
            QCOMPARE(list.Find(nick), first.value(nick.toLower(), -1));
        }
    }
}

void TestNickList::positionOutOfRangeFails()
{
    NickList list;
    list.AppendMany({"ana", "luis"});
    // The nearest invalid positions on either side of the valid 0 and 1.
    for (const qsizetype position : {qsizetype(-1), qsizetype(2)}) {
        try {
            list.RemoveAt(position);
            QFAIL("no failure");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Message(),
                     QStringLiteral("List index out of bounds (%1)").arg(position));
        }
    }
    // A refused removal leaves the entries in place.
    QCOMPARE(list.Count(), 2);
}

void TestNickList::appendAbsent_data()
{
    QTest::addColumn<Entries>("before");
    QTest::addColumn<Entries>("added");
    QTest::addColumn<Entries>("after");
    QTest::newRow("into an empty list")
        << Entries{} << Entries{"ana", "pepe"} << Entries{"ana", "pepe"};
    QTest::newRow("held ones, in any case, left out")
        << Entries{"luis", "Ana"} << Entries{"ana", "pepe", "LUIS"}
        << Entries{"luis", "Ana", "pepe"};
    // The first spelling wins: ana stays, and ANA is dropped as a repeat.
    QTest::newRow("twice in one call")
        << Entries{} << Entries{"ana", "eva", "ANA", "eva"} << Entries{"ana", "eva"};
    QTest::newRow("an empty entry once") << Entries{"x"} << Entries{"", ""} << Entries{"x", ""};
    QTest::newRow("nothing new") << Entries{"ana"} << Entries{"Ana"} << Entries{"ana"};
}

void TestNickList::appendAbsent()
{
    QFETCH(Entries, before);
    QFETCH(Entries, added);
    QFETCH(Entries, after);
    NickList list;
    list.AppendMany(before);
    if (!before.isEmpty()) { // a removed slot, so the slots are compacted as they grow
        list.RemoveAt(list.Count() - 1);
        // Putting the last entry back restores the same contents, so the expected result does not
        // change.
        list.Append(before.constLast());
    }
    // The tester checks that the model's signals agree with its rows and reports a mismatch as a
    // test failure. It and the spy are attached after the preparation, so only AppendAbsent is
    // counted.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&list, &NickList::rowsInserted);

    list.AppendAbsent(added);

    QCOMPARE(EntriesOf(list), after);
    // However many nicks are new, they arrive as one block; with none new, there must be no signal
    // at all.
    QCOMPARE(inserted.size(), after.size() > before.size() ? 1 : 0);
    CheckIndex(list);
}

void TestNickList::notifications()
{
    NickList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&list, &NickList::rowsInserted);
    QSignalSpy removed(&list, &NickList::rowsRemoved);
    QSignalSpy changed(&list, &NickList::dataChanged);
    QSignalSpy reset(&list, &NickList::modelReset);

    // A names reply of 10,000 nicks is one block of rows.
    Entries names;
    for (int i = 0; i < 10000; ++i)
        names.append("nick" + QByteArray::number(i));
    list.AppendMany(names);
    QCOMPARE(inserted.size(), 1);
    // The signal's arguments are the parent, the first row and the last row, so [1] and [2] hold
    // the range, both ends included.
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 9999);

    // Adding nothing must stay silent: the count reaches 2 only through the Append after it, whose
    // row is 10000.
    list.AppendMany({});
    list.Append("ana");
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted[1][1].toInt(), 10000);
    QCOMPARE(inserted[1][2].toInt(), 10000);

    list.RemoveAt(5000);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 5000);
    QCOMPARE(removed[0][2].toInt(), 5000);
    QCOMPARE(list.data(list.index(5000)).toString(), QStringLiteral("nick5001"));

    list.ReplaceAt(7, "luis");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>().row(), 7);
    QCOMPARE(changed[0][1].value<QModelIndex>().row(), 7);
    QCOMPARE(list.data(list.index(7)).toString(), QStringLiteral("luis"));

    // Of 10,001 entries one was removed, so clearing reports rows 0 to 9999 as a single removal.
    // Clearing an empty list reports nothing, and no reset is sent at any point.
    list.Clear();
    QCOMPARE(removed.size(), 2);
    QCOMPARE(removed[1][1].toInt(), 0);
    QCOMPARE(removed[1][2].toInt(), 9999);
    list.Clear();
    QCOMPARE(removed.size(), 2);
    QCOMPARE(reset.size(), 0);
}

void TestNickList::showsDecodedNicks()
{
    NickList list;
    // The first nick is UTF-8; the second ends in the lone byte e9, which is not valid UTF-8 and
    // is read as Latin-1. Both show the same text, but At still returns the original bytes, which
    // tell the two apart.
    list.AppendMany({"Jos\xc3\xa9", "Jos\xe9"});
    QCOMPARE(list.data(list.index(0)).toString(), QStringLiteral("José"));
    QCOMPARE(list.data(list.index(1)).toString(), QStringLiteral("José"));
    QCOMPARE(list.At(1), QByteArray("Jos\xe9"));
    QVERIFY(!list.data(list.index(0), Qt::EditRole).isValid());
}

// The model needs no windows, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestNickList)
#include "test_nicklist.moc"
