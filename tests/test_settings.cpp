// The settings dialog and its two files: the pure reading, ordering and nick rules, then the
// real dialog driven through its widgets against files in a scratch directory.
#include "support/AppFixture.h"
#include "support/ModalAnswers.h"
#include "support/Paste.h"

#include "controls/PUPanel.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "settings/NameList.h"
#include "settings/SettingsFiles.h"
#include "settings/Unit3.h"
#include "settings/ValueField.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// One value to a line in the order of the settings file: server, port, nick, user, full name. The
// distinct prev texts let a test tell values that stayed from values that a later load replaced.
const QByteArray kPreviousConfig = "prev\r\n7000\r\nprevnick\r\nprevuser\r\nprev full\r\n";
// A placeholder for expected values, since an automatic nick depends on the clock. readSettings
// swaps it for a fixed nick, and FieldsMatch checks the shown text against the pattern below.
const QString kAutomatic = QStringLiteral("<automatic nick>");
const QString kNul = QString(QChar(0x2400)); // how a NUL read from a file shows
// Takes valid times alone, so inv140509 and inv235959 match while inv240000 and inv146009 do not.
// The anchors rule out text before or after.
const QRegularExpression
    kAutomaticNick(QStringLiteral("^inv([01][0-9]|2[0-3])[0-5][0-9][0-5][0-9]$"));

// The dialog over a scratch directory. Every box that opens is answered and its text kept.
class Dialog {
public:
    // The files have to be in place before create(), because the dialog already reads them while
    // it is constructed. The default servers value is empty but not null, so it makes a server
    // file of zero bytes.
    explicit Dialog(const QByteArray& config = kPreviousConfig, const QByteArray& servers = "")
    {
        write("ConfigIRC.cfg", config);
        write("Servidores.cfg", servers);
        create();
    }
    // A tag that selects the constructor which writes nothing, so the dialog starts in an empty
    // directory.
    struct NoFiles {};
    explicit Dialog(NoFiles) { create(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // A null array removes the file, while an empty one leaves a file of zero bytes. The loading
    // tables rely on the difference: QByteArray() means no file and QByteArray("") an empty one.
    void write(const QString& name, const QByteArray& bytes)
    {
        if (!bytes.isNull())
            QVERIFY(WriteTestFile(path(name), bytes));
        else
            QFile::remove(path(name));
    }
    QByteArray read(const QString& name) const { return ReadTestFile(path(name)); }

    // The boxes shown since the last call.
    QStringList takeBoxes()
    {
        // After answerBoxesInTest() there is no collector, so the list is empty. Calling this then
        // also puts a fresh collector in place, and boxes are answered automatically again.
        QStringList texts = boxes_ ? boxes_->Texts() : QStringList{};
        boxes_ = std::make_unique<UnexpectedBoxes>();
        return texts;
    }

    // From now on the test answers every box itself.
    void answerBoxesInTest() { boxes_.reset(); }

    // Gives the texts in the order of the settings file, which is not the order of the control
    // numbers: the nick, third in the file, is in Edit5. The result can so be compared line by
    // line with a file's values.
    QStringList fields() const
    {
        return {form->Edit1->text(), form->Edit2->text(), form->Edit5->text(), form->Edit3->text(),
                form->Edit4->text()};
    }
    // Takes the names server, port, nick, user and full. The last is the fallthrough, so a
    // misspelt name gives the full name field instead of failing.
    ValueField* field(const QString& name) const
    {
        return name == "server" ? form->Edit1
               : name == "port" ? form->Edit2
               : name == "nick" ? form->Edit5
               : name == "user" ? form->Edit3
                                : form->Edit4;
    }
    // Reads the rows from top to bottom, so a comparison checks the sorting as well as the
    // contents.
    QStringList servers() const
    {
        QStringList entries;
        for (int i = 0; i < form->ListBox1->count(); ++i)
            entries.append(form->ListBox1->item(i)->text());
        return entries;
    }

    // Declared before form because members are destroyed in reverse order: the directory has to
    // outlive the dialog that keeps its files there.
    QTemporaryDir dir;
    std::unique_ptr<TForm3> form;

private:
    void create()
    {
        // The collector comes first, since the dialog's constructor can itself open a box, for
        // instance when the settings file is missing, and that box must find someone to answer it.
        boxes_ = std::make_unique<UnexpectedBoxes>();
        form = std::make_unique<TForm3>(dir.path());
    }
    std::unique_ptr<UnexpectedBoxes> boxes_;
};

// Compares field texts, where kAutomatic stands for any automatic nick.
bool FieldsMatch(const QStringList& actual, const QStringList& expected)
{
    // Checked first because the loop below indexes both lists by the length of the actual one.
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        // The loaded nick comes from the real clock, so the placeholder is held against the
        // pattern, while any other expected text must be equal to the letter.
        const bool ok = expected[i] == kAutomatic ? kAutomaticNick.match(actual[i]).hasMatch()
                                                  : actual[i] == expected[i];
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// Lets the enum serve as a test data column. The macro specialises a Qt template and so has to
// stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(NameListKind)

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function, and after each data row. It drops answers still
    // waiting for a box that did not open, such as the one in the empty list row of removeServer,
    // so that they cannot reach a box of the next row.
    void cleanup() { CancelPendingAnswers(); }

    // Qt Test pairs the slots by name: one ending in _data fills the table, and its partner runs
    // once for each row of it. Renaming one of the two breaks the pair.
    void fieldValueFollowsItsText_data();
    void fieldValueFollowsItsText();

    void readSettings_data();
    void readSettings();
    void automaticNick_data();
    void automaticNick();
    void sortedWithoutRegardToCase_data();
    void sortedWithoutRegardToCase();
    void addedEntry_data();
    void addedEntry();
    void fitOneValue_data();
    void fitOneValue();

    void firstStartWithoutFiles();
    void loading_data();
    void loading();
    void savedServersSurviveAFailingSettingsFile_data();
    void savedServersSurviveAFailingSettingsFile();
    void everyWayOfClosingSaves_data();
    void everyWayOfClosingSaves();
    void emptiedFieldsAreStoredAsOneBlank();
    void savingRewritesBothFiles();
    void options_data();
    void options();
    void keepingLogsIsAnOptionOfItsOwn();
    void writeFailures_data();
    void writeFailures();
    void addServer_data();
    void addServer();
    void removeServer_data();
    void removeServer();
    void pickingAServer();
    void layoutAndLabels();
    void tabOrder();
    void everyShowingStartsInTheServerField();
    void typingIsLimitedButProgramTextIsNot_data();
    void typingIsLimitedButProgramTextIsNot();
    void pastedTextKeepsItsFirstLine_data();
    void pastedTextKeepsItsFirstLine();
    void inputBoxes_data();
    void inputBoxes();
    void removingTwicePicksNothing();
    void restoringFromMinimisedKeepsTheList();
    void fieldsShowTheirStart();
    void bytesRoundTrip_data();
    void bytesRoundTrip();
};

// The values column holds what was read up to the first missing line, and missing the zero-based
// index of that line. Four lines give four values and a missing index of 4.
void TestSettings::readSettings_data()
{
    using Lines = QList<QByteArray>;
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<Lines>("values"); // kAutomatic: the automatic nick at 14:05:09
    QTest::addColumn<int>("missing");  // -1: none
    const Lines five = {"host", "6667", "nick", "user", "Full Name"};
    // The table holds bytes, so the placeholder goes in as UTF-8. readSettings replaces it with
    // the nick for 14:05:09 before comparing.
    const QByteArray automatic = kAutomatic.toUtf8();
    QTest::newRow("five lines") << five << five << -1;
    QTest::newRow("extra lines ignored") << five + Lines{"x", "y"} << five << -1;
    QTest::newRow("no lines") << Lines{} << Lines{} << 0;
    QTest::newRow("one line") << Lines{"host"} << Lines{"host"} << 1;
    QTest::newRow("four lines") << five.mid(0, 4) << five.mid(0, 4) << 4;
    // The nick is replaced although the reading then fails: index 2 is there and becomes
    // automatic, and index 3 is the one reported.
    QTest::newRow("blank nick, three lines")
        << Lines{"h", "1", " "} << Lines{"h", "1", automatic} << 3;
    // Just a nick of exactly one blank asks for an automatic one. Two blanks are a value like any
    // other.
    QTest::newRow("two-blank nick kept")
        << Lines{"h", "1", "  ", "u", "f"} << Lines{"h", "1", "  ", "u", "f"} << -1;
    QTest::newRow("blank elsewhere kept")
        << Lines{" ", " ", "n", " ", " "} << Lines{" ", " ", "n", " ", " "} << -1;
    // Blanks at the ends, a tab and a wholly empty user line all come through as they are. An
    // empty line is a value, not a missing one.
    QTest::newRow("values not trimmed")
        << Lines{" h ", "1\t", "n", "", "f"} << Lines{" h ", "1\t", "n", "", "f"} << -1;
    // The explicit length 3 is needed because a QByteArray made from a plain C string ends at the
    // first NUL. The last two values write é once as the Windows-1252 byte e9 and once as UTF-8,
    // and neither may be converted.
    const Lines bytes = {"h", "1", QByteArray("n\0x", 3), "Jos\xe9", "Jos\xc3\xa9"};
    QTest::newRow("bytes kept: NUL, Windows-1252, UTF-8") << bytes << bytes << -1;
}

void TestSettings::readSettings()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QList<QByteArray>, values);
    QFETCH(int, missing);
    // The time is passed in rather than taken from the clock, which makes the automatic nick
    // predictable here.
    const SettingsRead read = ReadSettings(lines, QTime(14, 5, 9));
    std::replace(values.begin(), values.end(), kAutomatic.toUtf8(), QByteArray("inv140509"));
    QCOMPARE(read.values, values);
    // An empty optional turns into -1, the table's mark for no missing line.
    QCOMPARE(read.missingLine.value_or(-1), missing);
}

void TestSettings::automaticNick_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("nick");
    QTest::newRow("afternoon") << QTime(14, 5, 9) << "inv140509";
    QTest::newRow("midnight") << QTime(0, 0, 0) << "inv000000";
    // Without padding 9:07:03 would give inv973, so each part has to be filled to two digits.
    QTest::newRow("morning, two digits each") << QTime(9, 7, 3) << "inv090703";
    // The milliseconds are cut off, not rounded. Rounding up 23:59:59.999 would run into the next
    // day.
    QTest::newRow("last second") << QTime(23, 59, 59, 999) << "inv235959";
}

void TestSettings::automaticNick()
{
    QFETCH(QTime, time);
    QFETCH(QString, nick);
    QCOMPARE(QString::fromLatin1(AutomaticNick(time)), nick);
    // Three letters and six digits make nine characters, just what the nick field lets a user
    // type.
    QCOMPARE(AutomaticNick(time).size(), 9);
}

void TestSettings::sortedWithoutRegardToCase_data()
{
    using Lines = QList<QByteArray>;
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<Lines>("sorted");
    QTest::newRow("case ignored") << Lines{"zeta", "Beta", "alfa", "Gamma"}
                                  << Lines{"alfa", "Beta", "Gamma", "zeta"};
    // Equal names must keep their order, so the sort has to be stable: IRC.A comes before irc.a
    // because it did in the file, not because of its capitals.
    QTest::newRow("duplicates kept in file order")
        << Lines{"irc.b", "IRC.A", "irc.a", "irc.b"} << Lines{"IRC.A", "irc.a", "irc.b", "irc.b"};
    // Only a-z/A-Z fold, to small letters: "[" and "_" lie between the capitals and the
    // small letters, so they sort before every letter.
    QTest::newRow("only letters fold")
        << Lines{"B", "[x", "_y", "a"} << Lines{"[x", "_y", "a", "B"};
    // The empty entry is a prefix of all others and leads. A blank, 0x20, lies below the letters,
    // so " zz" goes before "ab".
    QTest::newRow("prefix first, blanks first")
        << Lines{"abc", "ab", " zz", ""} << Lines{"", " zz", "ab", "abc"};
    // Sorted by what they show; each keeps its own bytes.
    QTest::newRow("shown value decides, bytes kept")
        << Lines{"\xe9t\xe9", "zulu", "\xc3\xa9l", QByteArray("a\0b", 3)}
        << Lines{QByteArray("a\0b", 3), "zulu", "\xc3\xa9l", "\xe9t\xe9"};
}

void TestSettings::sortedWithoutRegardToCase()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QList<QByteArray>, sorted);
    // Compares the exact bytes. In the last row c3 a9 6c shows as él and e9 74 e9 as été, so l
    // before t decides between them, and both follow zulu because é lies beyond z in Unicode.
    QCOMPARE(SortedEntries(lines), sorted);
}

// The rows show how the two kinds differ: a server is taken as typed and may appear twice, while a
// channel is trimmed, loses one leading # and is refused if already held. The position is the
// index at which the entry keeps the list sorted.
void TestSettings::addedEntry_data()
{
    using Lines = QList<QByteArray>;
    QTest::addColumn<NameListKind>("kind");
    QTest::addColumn<Lines>("list");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<int>("position"); // -1: nothing added
    QTest::addColumn<QByteArray>("entry");
    const Lines list = {"alfa", "Beta", "gamma"};
    const auto servers = NameListKind::Servers;
    const auto channels = NameListKind::Channels;
    // "b" is greater than "alfa" and, as a prefix of "beta", smaller than "Beta", which gives
    // index 1.
    QTest::newRow("server at its place")
        << servers << list << QByteArray("b") << 1 << QByteArray("b");
    // BETA equals Beta with case aside. The new entry goes behind its equal, at 2, so entries that
    // were there first stay first.
    QTest::newRow("server after its equals")
        << servers << list << QByteArray("BETA") << 2 << QByteArray("BETA");
    // The leading blank is kept and sorts before the letters, hence index 0. The # stays too, as
    // it means nothing in a server name.
    QTest::newRow("server kept as typed")
        << servers << list << QByteArray(" #zz ") << 0 << QByteArray(" #zz ");
    QTest::newRow("server, nothing typed") << servers << list << QByteArray() << -1 << QByteArray();
    // Trimming gives "##delta" and taking off one # leaves "#delta". The remaining # is 0x23,
    // below the letters, so the entry goes to index 0.
    QTest::newRow("channel trimmed, less one #")
        << channels << list << QByteArray(" ##delta\t") << 0 << QByteArray("#delta");
    QTest::newRow("channel at its place")
        << channels << list << QByteArray("Delta") << 2 << QByteArray("Delta");
    // Becomes "BETA" once trimmed and stripped of its #, which matches Beta, so there is no
    // addition at all.
    QTest::newRow("channel held already, case aside")
        << channels << list << QByteArray("  #BETA ") << -1 << QByteArray();
    // Trimming leaves "#" and stripping leaves nothing, so emptiness has to be tested after both
    // steps, not on the typed text.
    QTest::newRow("channel empty once trimmed")
        << channels << list << QByteArray(" # ") << -1 << QByteArray();
    // Both spellings show as españa, so the comparison must be on the shown text, not the bytes.
    // The literals are split because the a after \xf1 or \xb1 would otherwise be read as another
    // hex digit.
    QTest::newRow("channel shown alike, other bytes") << channels
                                                      << Lines{"espa\xf1"
                                                               "a"}
                                                      << QByteArray("espa\xc3\xb1"
                                                                    "a")
                                                      << -1 << QByteArray();
    // Index 3 equals the size of the list, so a caller has to insert here and not assume an
    // existing row.
    QTest::newRow("last place") << channels << list << QByteArray("zz") << 3 << QByteArray("zz");
}

void TestSettings::addedEntry()
{
    QFETCH(NameListKind, kind);
    QFETCH(QList<QByteArray>, list);
    QFETCH(QByteArray, typed);
    QFETCH(int, position);
    QFETCH(QByteArray, entry);
    const std::optional<Addition> added = AddedEntry(kind, list, typed);
    // No addition turns into -1 and an empty entry, which keeps refused rows in the same table as
    // accepted ones.
    QCOMPARE(added ? int(added->position) : -1, position);
    QCOMPARE(added ? added->entry : QByteArray(), entry);
}

// The cursor marks the end of what was just put in. The text before it is cut to its first line
// and then to the room that is left, while the text after it is kept whole, and the new cursor is
// the length of what remains before it.
void TestSettings::fitOneValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("room"); // -1: no limit
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("keptCursor");
    QTest::newRow("no break") << "juan" << 4 << -1 << "juan" << 4;
    QTest::newRow("LF: first line") << "juan\nperez" << 10 << -1 << "juan" << 4;
    QTest::newRow("CR LF") << "hola\r\nQUIT :adios" << 17 << -1 << "hola" << 4;
    QTest::newRow("lone CR") << "a\rb" << 3 << -1 << "a" << 1;
    // The cursor at 4 splits the text into "xa\nb" and "y". The first part shrinks to "xa", the
    // rest is joined on again, and the cursor lands at 2.
    QTest::newRow("pasted inside, the rest after kept") << "xa\nby" << 4 << -1 << "xay" << 2;
    // The text on both sides of the cursor holds a b, so comparing the texts could not tell which
    // one was pasted. The cursor settles it: "ab\nx" becomes "ab" and the final b stays.
    QTest::newRow("pasted before equal text") << "ab\nxb" << 4 << -1 << "abb" << 2;
    // What was pasted after "ab" begins with a break, so nothing of it remains and the text is as
    // it was before.
    QTest::newRow("first line empty") << "ab\nzz" << 5 << -1 << "ab" << 2;
    QTest::newRow("set text of three lines") << "a\nb\nc" << 5 << -1 << "a" << 1;
    // A NUL is taken out without ending the value, unlike a line break, so the b behind it stays.
    QTest::newRow("NUL goes") << QString("a") + QChar(0) + "b" << 3 << -1 << "ab" << 2;
    QTest::newRow("fits the room") << "1234" << 4 << 4 << "1234" << 4;
    QTest::newRow("paste cut to fit") << "6612345" << 7 << 4 << "6612" << 4;
    // The 2 behind the cursor takes one of the three places, which leaves two for "1abc". That
    // gives "1a" plus "2" with the cursor at 2.
    QTest::newRow("cut inside") << "1abc2" << 4 << 3 << "1a2" << 2;
    // The order of the cuts shows here: "66123\n4" first becomes "66123" and then, with four
    // places, "6612".
    QTest::newRow("first line, then cut") << "66123\n4" << 7 << 4 << "6612" << 4;
    // The text behind the cursor already fills the three places, so nothing before it is kept and
    // the cursor goes to 0.
    QTest::newRow("no room at the start") << "xyzabc" << 3 << 3 << "abc" << 0;
}

void TestSettings::fitOneValue()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, room);
    QFETCH(QString, kept);
    QFETCH(int, keptCursor);
    // A negative room in the table stands for no limit, which the function takes as an empty
    // optional.
    const FieldEdit fitted =
        FitOneValue({text, cursor}, room < 0 ? std::nullopt : std::optional<qsizetype>(room));
    QCOMPARE(fitted.text, kept);
    QCOMPARE(int(fitted.cursor), keptCursor);
}

void TestSettings::firstStartWithoutFiles()
{
    Dialog d{Dialog::NoFiles{}};
    const QString openFailure = QStringLiteral("Cannot open file %1")
                                    .arg(QDir::toNativeSeparators(d.path("ConfigIRC.cfg")));
    // Both files are missing but just one box is shown, the one for the settings file.
    QCOMPARE(d.takeBoxes(), QStringList{openFailure});
    // The built-in values of the fields, in file order. A failed load leaves them standing, both
    // at creation and at opening.
    const QStringList initial = {"localhost", "6667", "charlador", "SoyYo", "Mi Nombre Completo"};
    QCOMPARE(d.fields(), initial);

    // Opening reads the files anew, so the same failure is reported a second time. The dialog must
    // still appear, as closing it is what creates the files.
    d.form->open();
    QCOMPARE(d.takeBoxes(), QStringList{openFailure});
    QVERIFY(d.form->isVisible());
    QCOMPARE(d.fields(), initial);

    d.form->BitBtn1->click();
    QVERIFY(!d.form->isVisible());
    QCOMPARE(d.takeBoxes(), QStringList{});
    QCOMPARE(d.read("ConfigIRC.cfg"),
             QByteArray("localhost\r\n6667\r\ncharlador\r\nSoyYo\r\nMi Nombre Completo\r\n"));
    // An empty list still has to produce a file, otherwise the next start would report the server
    // file as missing.
    QVERIFY(QFile::exists(d.path("Servidores.cfg")));
    QCOMPARE(d.read("Servidores.cfg"), QByteArray());
}

// Each row gives the files that replace the good ones already loaded, so fields and list show what
// a failed load left alone. Values before the first missing line are taken, and those from it
// onwards stay.
void TestSettings::loading_data()
{
    QTest::addColumn<QByteArray>("config"); // null: no file
    QTest::addColumn<QByteArray>("servers");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("box"); // %1: the files' directory

    // What the fields and the list hold from the first load, made by loading() out of
    // kPreviousConfig and the entry antes.
    const QStringList kept = {"prev", "7000", "prevnick", "prevuser", "prev full"};
    const QStringList keptList = {"antes"};
    const QByteArray servers = "zeta\r\nalfa\r\n";
    const QStringList list = {"alfa", "zeta"};
    QTest::newRow("complete") << QByteArray("h\r\n1\r\nn\r\nu\r\nf\r\n") << servers
                              << QStringList{"h", "1", "n", "u", "f"} << list << "";
    QTest::newRow("extra lines ignored")
        << QByteArray("h\r\n1\r\nn\r\nu\r\nf\r\nx\r\ny\r\n") << servers
        << QStringList{"h", "1", "n", "u", "f"} << list << "";
    // CR, LF and CR LF each end a line, and the last value counts although no line end follows it.
    // CR LF has to be taken as one end, or empty values would appear between the lines.
    QTest::newRow("any line end, no last one")
        << QByteArray("h\r1\nn\r\nu\nf") << servers << QStringList{"h", "1", "n", "u", "f"} << list
        << "";
    QTest::newRow("blank nick") << QByteArray("h\r\n1\r\n \r\nu\r\nf\r\n") << servers
                                << QStringList{"h", "1", kAutomatic, "u", "f"} << list << "";
    QTest::newRow("two-blank nick") << QByteArray("h\r\n1\r\n  \r\nu\r\nf\r\n") << servers
                                    << QStringList{"h", "1", "  ", "u", "f"} << list << "";
    QTest::newRow("Windows-1252") << QByteArray("h\r\n1\r\nn\r\nu\r\nJos\xe9\r\n")
                                  << QByteArray("m\xfasica\r\n")
                                  << QStringList{"h", "1", "n", "u", "José"}
                                  << QStringList{"música"} << "";
    QTest::newRow("empty settings file")
        << QByteArray("") << servers << kept << keptList << "List index out of bounds (0)";
    QTest::newRow("two lines") << QByteArray("h\r\n1\r\n") << servers
                               << QStringList{"h", "1", "prevnick", "prevuser", "prev full"}
                               << keptList << "List index out of bounds (2)";
    // The blank nick becomes automatic before the missing user line stops the load.
    QTest::newRow("three lines, blank nick")
        << QByteArray("h\r\n1\r\n \r\n") << servers
        << QStringList{"h", "1", kAutomatic, "prevuser", "prev full"} << keptList
        << "List index out of bounds (3)";
    QTest::newRow("four lines") << QByteArray("h\r\n1\r\nn\r\nu\r\n") << servers
                                << QStringList{"h", "1", "n", "u", "prev full"} << keptList
                                << "List index out of bounds (4)";
    // The literal macro takes its length from the literal itself, so the bytes after a NUL are
    // kept. In the fields and the list the NUL shows as the visible sign U+2400.
    QTest::newRow("NUL inside a value")
        << QByteArrayLiteral("h\r\n1\r\nn\0x\r\nu\r\nf\r\n") << QByteArrayLiteral("b\0c\r\na\r\n")
        << QStringList{"h", "1", "n" + kNul + "x", "u", "f"} << QStringList{"a", "b" + kNul + "c"}
        << "";
    QTest::newRow("no settings file")
        << QByteArray() << servers << kept << keptList << "Cannot open file %1/ConfigIRC.cfg";
    // The settings are taken in full before the server file fails. Unlike after a settings
    // failure, the list ends up empty and does not keep antes.
    QTest::newRow("no server file") << QByteArray("h\r\n1\r\nn\r\nu\r\nf\r\n") << QByteArray()
                                    << QStringList{"h", "1", "n", "u", "f"} << QStringList{}
                                    << "Cannot open file %1/Servidores.cfg";
}

void TestSettings::loading()
{
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, servers);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, list);
    QFETCH(QString, box);

    // The first load has to succeed without a box. It gives the dialog known values, so that those
    // left over after open() can be recognised.
    Dialog d(kPreviousConfig, "antes\r\n");
    QCOMPARE(d.takeBoxes(), QStringList{});
    d.write("ConfigIRC.cfg", config);
    d.write("Servidores.cfg", servers);

    d.form->open();
    QVERIFY(d.form->isVisible());
    // QString::arg() warns when the text has no place marker, so just the messages that name a
    // file are filled in.
    if (box.contains("%1"))
        box = box.arg(d.dir.path());
    QCOMPARE(d.takeBoxes(), box.isEmpty() ? QStringList{} : QStringList{box});
    // FieldsMatch answers yes or no alone, so the field texts are added to the failure message.
    QVERIFY2(FieldsMatch(d.fields(), fields), qPrintable(d.fields().join('|')));
    QCOMPARE(d.servers(), list);
    QVERIFY(d.form->PUPanel1->Abierto());
}

void TestSettings::savedServersSurviveAFailingSettingsFile_data()
{
    QTest::addColumn<QByteArray>("config"); // null: no file
    QTest::addColumn<QString>("box");
    QTest::newRow("no settings file") << QByteArray() << "Cannot open file %1/ConfigIRC.cfg";
    QTest::newRow("short settings file")
        << QByteArray("h\r\n1\r\n") << "List index out of bounds (2)";
}

void TestSettings::savedServersSurviveAFailingSettingsFile()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, box);
    Dialog d(config, "beta\r\nalfa\r\n");
    const QString expected = box.contains("%1") ? box.arg(d.dir.path()) : box;
    // This box was opened by the constructor, before open() was called.
    QCOMPARE(d.takeBoxes(), QStringList{expected});
    // Read once at creation all the same, so closing keeps them.
    QCOMPARE(d.servers(), (QStringList{"alfa", "beta"}));

    // Not read again while the settings file fails.
    d.write("Servidores.cfg", "gamma\r\n");
    d.form->open();
    QCOMPARE(d.takeBoxes(), QStringList{expected});
    QCOMPARE(d.servers(), (QStringList{"alfa", "beta"}));
    d.form->BitBtn1->click();
    // The list in memory is what gets written. It replaces gamma, which was put in the file
    // meanwhile but not read.
    QCOMPARE(d.read("Servidores.cfg"), QByteArray("alfa\r\nbeta\r\n"));
}

void TestSettings::everyWayOfClosingSaves_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Enter in a field") << "enter";
    QTest::newRow("close box") << "close";
}

void TestSettings::everyWayOfClosingSaves()
{
    // The three ways differ in the dialog's result, yet each has to write the changed name.
    QFETCH(QString, way);
    Dialog d;
    d.form->open();
    d.form->Edit4->setText("Nuevo Nombre");
    if (way == "ok")
        QTest::mouseClick(d.form->BitBtn1, Qt::LeftButton);
    else if (way == "enter")
        QTest::keyClick(d.form->Edit4, Qt::Key_Return);
    else
        d.form->close();
    QVERIFY(!d.form->isVisible());
    // The close box gives Rejected and saves all the same, so the result must not be taken as a
    // sign of whether the settings were stored.
    QCOMPARE(d.form->result(), way == "close" ? QDialog::Rejected : QDialog::Accepted);
    QCOMPARE(d.read("ConfigIRC.cfg"),
             QByteArray("prev\r\n7000\r\nprevnick\r\nprevuser\r\nNuevo Nombre\r\n"));
    QCOMPARE(d.takeBoxes(), QStringList{});
}

void TestSettings::emptiedFieldsAreStoredAsOneBlank()
{
    Dialog d;
    d.form->open();
    for (QLineEdit* field : {d.form->Edit1, d.form->Edit2, d.form->Edit5, d.form->Edit3})
        field->clear();
    // Two blanks show that just an empty field is replaced by one blank. Nothing is trimmed, so
    // this text is stored as it is.
    d.form->Edit4->setText("  ");
    d.form->BitBtn1->click();
    // The blank is put in the fields themselves at closing, not in the file alone.
    QCOMPARE(d.fields(), (QStringList{" ", " ", " ", " ", "  "}));
    QCOMPARE(d.read("ConfigIRC.cfg"), QByteArray(" \r\n \r\n \r\n \r\n  \r\n"));

    // Shown again: the blanks come back, except the nick, which becomes an automatic one;
    // that one is only stored at the next closing.
    d.form->open();
    // One blank stored for the nick is the very value that asks for an automatic nick when the
    // file is read.
    QVERIFY2(FieldsMatch(d.fields(), {" ", " ", kAutomatic, " ", "  "}),
             qPrintable(d.fields().join('|')));
    const QString nick = d.form->Edit5->text();
    // Making the nick while loading must not write to the file. It still holds the blank until the
    // dialog closes.
    QCOMPARE(d.read("ConfigIRC.cfg"), QByteArray(" \r\n \r\n \r\n \r\n  \r\n"));
    d.form->BitBtn1->click();
    QCOMPARE(d.read("ConfigIRC.cfg"), " \r\n \r\n" + nick.toUtf8() + "\r\n \r\n  \r\n");
    QCOMPARE(d.takeBoxes(), QStringList{});
}

void TestSettings::savingRewritesBothFiles()
{
    // The server text mixes LF, CR LF and a lone CR and holds an empty line, which makes six
    // entries. The two extra settings lines are there to be dropped on saving.
    Dialog d("h\r\n1\r\nn\r\nu\r\nJos\xe9\r\nextra\r\nmore\r\n",
             "zeta\nAlfa\r\nbeta\r\n\r\nm\xfasica\ralfa\r\n");
    d.form->open();
    QCOMPARE(d.servers(), (QStringList{"", "Alfa", "alfa", "beta", "música", "zeta"}));
    d.form->BitBtn1->click();
    QCOMPARE(d.read("ConfigIRC.cfg"), QByteArray("h\r\n1\r\nn\r\nu\r\nJos\xe9\r\n"));
    // The empty entry is kept and sorts first, so the file begins with a bare line end. Each entry
    // now ends in CR LF, and the byte fa of música is unchanged.
    QCOMPARE(d.read("Servidores.cfg"),
             QByteArray("\r\nAlfa\r\nalfa\r\nbeta\r\nm\xfasica\r\nzeta\r\n"));
}

// An option is a line of the form name=value, and the lines as read are the base for writing.
// Lines that are not this option must come back byte for byte.
void TestSettings::options_data()
{
    using Lines = QList<QByteArray>;
    QTest::addColumn<Lines>("read");
    QTest::addColumn<bool>("keepLogs");
    QTest::addColumn<Lines>("writtenOff"); // the lines written back with the logs turned off
    QTest::newRow("no file: on") << Lines{} << true << Lines{"GuardarConversaciones=0"};
    QTest::newRow("off") << Lines{"GuardarConversaciones=0"} << false
                         << Lines{"GuardarConversaciones=0"};
    QTest::newRow("on") << Lines{"GuardarConversaciones=1"} << true
                        << Lines{"GuardarConversaciones=0"};
    QTest::newRow("a value not understood: on")
        << Lines{"GuardarConversaciones=no"} << true << Lines{"GuardarConversaciones=0"};
    // A line without the equals sign, or with a longer name, is some other line: it does not
    // switch the logs off and is kept, and the option is added at the end.
    QTest::newRow("the name alone, or a longer one, set nothing")
        << Lines{"GuardarConversaciones", "GuardarConversacionesX=0"} << true
        << Lines{"GuardarConversaciones", "GuardarConversacionesX=0", "GuardarConversaciones=0"};
    // The option stands at index 1 with 0 and at index 3 with 1. Reading takes the later one, so
    // the logs are on. Writing puts the new value at index 1 and drops the repeat, and the
    // unrelated lines around it stay in order.
    QTest::newRow("the last line counts; one is written back, others' options kept")
        << Lines{"Otra=\xff", "GuardarConversaciones=0", "", "GuardarConversaciones=1"} << true
        << Lines{"Otra=\xff", "GuardarConversaciones=0", ""};
}

void TestSettings::options()
{
    using Lines = QList<QByteArray>;
    QFETCH(Lines, read);
    QFETCH(bool, keepLogs);
    QFETCH(Lines, writtenOff);
    QCOMPARE(ReadOptions(read).keepLogs, keepLogs);
    QCOMPARE(OptionsLines(read, Options{false}), writtenOff);
    // Goes the other way for each row: whatever lines were there, turning the logs on must read
    // back as on, even where an earlier line said 0.
    QCOMPARE(ReadOptions(OptionsLines(read, Options{true})).keepLogs, true);
}

void TestSettings::keepingLogsIsAnOptionOfItsOwn()
{
    // On when nothing says otherwise; turned off, the options file says so and the settings
    // file stays its five lines.
    Dialog d;
    d.form->open();
    QVERIFY(d.form->CheckBox1->isChecked());
    QCOMPARE(d.form->CheckBox1->text(), QStringLiteral("Guardar las conversaciones en el disco"));
    // The box starts checked, so one click turns the option off.
    d.form->CheckBox1->click();
    d.form->BitBtn1->click();
    QCOMPARE(d.read("Opciones.cfg"), QByteArray("GuardarConversaciones=0\r\n"));
    QCOMPARE(d.read("ConfigIRC.cfg"), kPreviousConfig);
    QVERIFY(!d.form->CurrentOptions().keepLogs);

    // Read again when the dialog opens.
    d.write("Opciones.cfg", "GuardarConversaciones=1\r\n");
    d.form->open();
    QVERIFY(d.form->CheckBox1->isChecked());
    QVERIFY(d.form->CurrentOptions().keepLogs);
    d.form->reject();
    QCOMPARE(d.takeBoxes(), QStringList{});
}

void TestSettings::writeFailures_data()
{
    QTest::addColumn<QString>("blocked"); // made a directory, or the whole directory removed
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QByteArray>("servers"); // what Servidores.cfg holds afterwards
    // The settings file is written first. When that fails the server file is not touched and still
    // holds antes.
    QTest::newRow("settings file") << "ConfigIRC.cfg"
                                   << "ConfigIRC.cfg" << QByteArray("antes\r\n");
    QTest::newRow("server file") << "Servidores.cfg"
                                 << "Servidores.cfg" << QByteArray();
    // With the whole directory gone both writes would fail, yet the one box expected names the
    // settings file, as the first failure ends the saving.
    QTest::newRow("directory gone") << ""
                                    << "ConfigIRC.cfg" << QByteArray();
}

void TestSettings::writeFailures()
{
    QFETCH(QString, blocked);
    QFETCH(QString, failing);
    QFETCH(QByteArray, servers);
    Dialog d(kPreviousConfig, "antes\r\n");
    const QString directory = d.dir.path();
    d.form->open();
    d.form->Edit1->setText("nuevo");
    if (blocked.isEmpty()) {
        QVERIFY(d.dir.remove());
    } else {
        QVERIFY(QFile::remove(d.path(blocked)));
        // A directory of the same name cannot be opened as a file for writing, whatever rights the
        // test runs with. Changing the file's permissions would not stop a privileged user.
        QVERIFY(QDir(directory).mkdir(blocked));
    }
    // Discards what was shown so far, so the check below counts the boxes of the closing alone.
    d.takeBoxes();

    d.form->BitBtn1->click();
    // A failed save does not hold the dialog open. It reports the failure in one box and closes.
    QVERIFY(!d.form->isVisible());
    QCOMPARE(d.takeBoxes(), QStringList{QStringLiteral("Cannot create file %1/%2")
                                            .arg(QDir::toNativeSeparators(directory), failing)});
    if (blocked == "ConfigIRC.cfg") {
        // Nothing further is written.
        QCOMPARE(d.read("Servidores.cfg"), servers);
    } else if (blocked == "Servidores.cfg") {
        QCOMPARE(d.read("ConfigIRC.cfg"),
                 QByteArray("nuevo\r\n7000\r\nprevnick\r\nprevuser\r\nprev full\r\n"));
    }
}

// The list column is what both the dialog and, after closing, the file must hold. Unlike channels,
// servers may repeat: ALFA is put behind alfa.
void TestSettings::addServer_data()
{
    QTest::addColumn<QByteArray>("servers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("at its sorted place") << QByteArray("alfa\r\ngamma\r\n") << "Beta" << true
                                         << QStringList{"alfa", "Beta", "gamma"};
    QTest::newRow("same name twice")
        << QByteArray("alfa\r\n") << "ALFA" << true << QStringList{"alfa", "ALFA"};
    QTest::newRow("blanks kept") << QByteArray("alfa\r\n") << " zeta " << true
                                 << QStringList{" zeta ", "alfa"};
    QTest::newRow("to an empty list") << QByteArray("") << "uno" << true << QStringList{"uno"};
    QTest::newRow("cancel") << QByteArray("alfa\r\n") << "beta" << false << QStringList{"alfa"};
    // Accepting an empty name has to act like Cancel, or an empty entry would enter the list.
    QTest::newRow("OK on nothing") << QByteArray("alfa\r\n") << "" << true << QStringList{"alfa"};
}

void TestSettings::addServer()
{
    QFETCH(QByteArray, servers);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QStringList, list);
    Dialog d(kPreviousConfig, servers);
    d.form->open();
    QString caption;
    QString prompt;
    // Set up before the click, because the click opens a modal box and does not return until that
    // box is closed.
    AnswerInputBox(typed, ok, &caption, &prompt);
    QTest::mouseClick(d.form->SpeedButton1, Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("Nuevo Servidor"));
    QCOMPARE(prompt, QStringLiteral("Nombre del Servidor"));
    QCOMPARE(d.servers(), list);
    // Adding a server does not pick it: the server field still shows the loaded value, even when
    // the list was empty before.
    QCOMPARE(d.form->Edit1->text(), QStringLiteral("prev"));

    // The file changes only when the dialog closes.
    QCOMPARE(d.read("Servidores.cfg"), servers);
    d.form->BitBtn1->click();
    // Builds the expected file from the shown list, a CR LF after each entry. An empty list stands
    // for no bytes, not for a lone line end.
    QCOMPARE(d.read("Servidores.cfg"),
             list.isEmpty() ? QByteArray() : (list.join("\r\n") + "\r\n").toUtf8());
}

void TestSettings::removeServer_data()
{
    QTest::addColumn<QByteArray>("servers");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QStringList>("list");
    // With nothing to remove the button asks no question, so the prepared Yes goes unused in this
    // row.
    QTest::newRow("empty list asks nothing")
        << QByteArray("") << -1 << true << false << QStringList{};
    // The question comes whenever the list has entries, even with none selected. Yes then removes
    // nothing, so no row may be taken as a default.
    QTest::newRow("none selected, Yes")
        << QByteArray("a\r\nb\r\n") << -1 << true << true << QStringList{"a", "b"};
    QTest::newRow("selected, No") << QByteArray("a\r\nb\r\n") << 1 << false << true
                                  << QStringList{"a", "b"};
    QTest::newRow("selected, Yes")
        << QByteArray("a\r\nb\r\nc\r\n") << 1 << true << true << QStringList{"a", "c"};
}

void TestSettings::removeServer()
{
    QFETCH(QByteArray, servers);
    QFETCH(int, selected);
    QFETCH(bool, yes);
    QFETCH(bool, asks);
    QFETCH(QStringList, list);
    Dialog d(kPreviousConfig, servers);
    d.form->open();
    // Making a row current also copies that server to the field, so the field is read after this
    // to get the text that removing must leave alone.
    if (selected >= 0)
        d.form->ListBox1->setCurrentRow(selected);
    const QString field = d.form->Edit1->text();

    // The automatic collector has to go first, or it could answer the question before the answer
    // prepared below does.
    d.answerBoxesInTest();
    // Shared because the prepared answer can outlast this function: when no question is asked it
    // waits until cleanup() cancels it.
    auto asked = std::make_shared<Asked>();
    AnswerQuestion(yes ? QMessageBox::Yes : QMessageBox::No, asked);
    QTest::mouseClick(d.form->SpeedButton2, Qt::LeftButton);
    QCOMPARE(asked->asked, asks);
    if (asks) {
        QCOMPARE(asked->text, QStringLiteral("¿De verdad quiere eliminar el servidor señalado?"));
        QCOMPARE(asked->caption, QStringLiteral("Atención"));
        QCOMPARE(asked->icon, QMessageBox::Warning);
        QCOMPARE(asked->buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QCOMPARE(d.servers(), list);
    QCOMPARE(d.form->Edit1->text(), field);
}

void TestSettings::pickingAServer()
{
    Dialog d(kPreviousConfig, "gamma\r\nalfa\r\nbeta\r\n");
    d.form->open();
    QCOMPARE(d.form->Edit1->text(), QStringLiteral("prev"));
    d.form->Edit2->setText("1234");

    QListWidget* list = d.form->ListBox1;
    // The list is sorted, so row 1 is beta although the file has it last. Item rectangles are in
    // the viewport's coordinates, and the viewport is what receives the mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(d.form->Edit1->text(), QStringLiteral("beta"));
    list->setFocus();
    // Moving with the arrow keys picks as well, so the field follows the current row and not
    // clicks alone.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(d.form->Edit1->text(), QStringLiteral("gamma"));
    // Picking a server changes the server field and leaves a port typed before as it was.
    QCOMPARE(d.form->Edit2->text(), QStringLiteral("1234"));

    // Reloading the list on the next showing picks nothing.
    d.form->BitBtn1->click();
    d.write("ConfigIRC.cfg", "archivo\r\n1\r\nn\r\nu\r\nf\r\n");
    d.form->open();
    // Refilling the list can move its current row. That must not count as picking, or a list entry
    // would replace the server just read from the file.
    QCOMPARE(d.form->Edit1->text(), QStringLiteral("archivo"));
    QCOMPARE(d.servers(), (QStringList{"alfa", "beta", "gamma"}));
}

void TestSettings::layoutAndLabels()
{
    Dialog d;
    d.form->open();
    TForm3& form = *d.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Configuración"));
    // As wide as the check box's text needs with the fonts at hand, never narrower.
    QCOMPARE(form.height(), 293);
    QVERIFY(form.width() >= 268);
    QVERIFY(form.CheckBox1->width() >= form.CheckBox1->sizeHint().width());
    QVERIFY(form.rect().contains(form.CheckBox1->geometry()));
    QCOMPARE(form.PUPanel1->geometry(), QRect(8, 8, 250, 113));
    QCOMPARE(form.PUPanel1->AnchoTitulo(), 0);
    QCOMPARE(form.PUPanel1->AlturaCuerpo(), 113);
    QCOMPARE(form.PUPanel1->Caption(), QStringLiteral("Configuración"));
    QCOMPARE(form.GroupBox1->title(), QStringLiteral("Servidores ( Click para seleccionar )"));
    // Being the default button is what lets Enter in a field close the dialog and save.
    QVERIFY(form.BitBtn1->isDefault());
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("OK"));

    // Every field is named by its label, on the panel, in lime; no field is hidden by
    // another or runs off the panel.
    const QList<QPair<QString, QLineEdit*>> labelled = {{"Servidor", form.Edit1},
                                                        {"Puerto", form.Edit2},
                                                        {"Nick", form.Edit5},
                                                        {"Usuario", form.Edit3},
                                                        {"Nombre completo", form.Edit4}};
    for (const auto& [text, field] : labelled) {
        // The accessible name comes from the label that has the field as its buddy, so a lost
        // buddy link would leave a screen reader without the name.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), text);
        QLabel* label = nullptr;
        for (QLabel* candidate : form.PUPanel1->findChildren<QLabel*>())
            if (candidate->buddy() == field)
                label = candidate;
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        QCOMPARE(field->parentWidget(), form.PUPanel1);
        QVERIFY(form.PUPanel1->rect().contains(field->geometry()));
        QVERIFY(!label->geometry().intersects(field->geometry()));
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form.ListBox1);
    QVERIFY(list);
    // The bare word is wanted here, not the longer title of the group box with its hint about
    // clicking.
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Servidores"));
}

void TestSettings::tabOrder()
{
    Dialog d;
    TForm3& form = *d.form;
    form.show();
    // The application has no focus widget until one of its windows is active, so pressing Tab
    // earlier would have no target.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Edit1->setFocus();
    // The nick field comes after the full name here, unlike in the settings file, where the nick
    // is third.
    const QList<QWidget*> order = {form.Edit2,     form.Edit3,   form.Edit4,   form.Edit5,
                                   form.CheckBox1, form.BitBtn1, form.ListBox1};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // One more Tab returns to the start, which shows that the ring is complete: the two buttons
    // that add and remove servers are not part of it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Edit1);
}

void TestSettings::everyShowingStartsInTheServerField()
{
    Dialog d;
    TForm3& form = *d.form;
    // The user last left the dialog in the port field.
    AnswerNextModal([&](QWidget*) {
        form.Edit2->setFocus(Qt::MouseFocusReason);
        form.reject();
    });
    form.exec();
    // Confirms the starting point: the closed dialog still remembers the port field, so without a
    // reset the next showing would begin there.
    QCOMPARE(form.focusWidget(), form.Edit2);
    // Each pass ends with Tab, which leaves the port field focused again, so the second showing
    // meets the same condition as the first.
    for (int showing = 0; showing < 2; ++showing) {
        QWidget* focused = nullptr;
        QString selected;
        QWidget* afterTab = nullptr;
        AnswerNextModal([&](QWidget*) {
            // Noted while the dialog is open, as exec() returns after it has closed. The
            // comparisons wait until then.
            focused = form.focusWidget();
            selected = form.Edit1->selectedText();
            QTest::keyClick(focused, Qt::Key_Tab);
            afterTab = form.focusWidget();
            form.reject();
        });
        form.exec();
        QCOMPARE(focused, form.Edit1);
        // Selected, so that what is typed replaces it.
        QVERIFY(!form.Edit1->text().isEmpty());
        QCOMPARE(selected, form.Edit1->text());
        QCOMPARE(afterTab, form.Edit2);
    }
}

// The limits, 4 characters for the port and 9 for the nick, hold for what a user puts in by any
// way, not for text set by the program. Start is set by the program and put is entered on top of
// it.
void TestSettings::typingIsLimitedButProgramTextIsNot_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("start");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("put");
    QTest::addColumn<QString>("expected");
    QTest::newRow("port typed past 4") << "port"
                                       << "" << Way::Typing << "123456"
                                       << "1234";
    QTest::newRow("nick typed past 9") << "nick"
                                       << "" << Way::Typing << "abcdefghijk"
                                       << "abcdefghi";
    for (const Way way : {Way::CtrlV, Way::Menu, Way::Drop}) {
        // With 66 in place two characters of room are left, so 123 adds 12 and the result is 6612.
        // The paste is cut to fit, not refused as a whole.
        QTest::addRow("port, %s past 4", WayName(way)) << "port"
                                                       << "66" << way << "123"
                                                       << "6612";
        QTest::addRow("port, %s of 66670", WayName(way)) << "port"
                                                         << "" << way << "66670"
                                                         << "6667";
        QTest::addRow("nick, %s of 15", WayName(way)) << "nick"
                                                      << "" << way << "abcdefghijklmno"
                                                      << "abcdefghi";
        // The set text is already past the limit. Adding must change nothing, and above all must
        // not cut 65535 down to four characters.
        QTest::addRow("set longer, %s adds nothing", WayName(way)) << "port"
                                                                   << "65535" << way << "9"
                                                                   << "65535";
    }
    QTest::newRow("port pasted up to 4") << "port"
                                         << "66" << Way::CtrlV << "12"
                                         << "6612";
    QTest::newRow("set longer, typing adds nothing") << "port"
                                                     << "65535" << Way::Typing << "9"
                                                     << "65535";
    // Being past the limit must not block editing: 65535 loses its last digit although 6553 is
    // then just at the limit.
    QTest::newRow("set longer, deleting works") << "port"
                                                << "65535" << Way::Typing << "\b"
                                                << "6553";
    QTest::newRow("user name has no limit") << "user"
                                            << "" << Way::CtrlV << "abcdefghijklmnop"
                                            << "abcdefghijklmnop";
    // A QLineEdit stops at 32767 characters unless told otherwise, so 40000 shows that a field
    // without a limit has had that one lifted.
    QTest::newRow("longer than Qt's own limit")
        << "user" << QString(40000, 'x') << Way::Typing << "y" << QString(40000, 'x') + "y";
}

void TestSettings::typingIsLimitedButProgramTextIsNot()
{
    QFETCH(QString, field);
    QFETCH(QString, start);
    QFETCH(Way, way);
    QFETCH(QString, put);
    QFETCH(QString, expected);

    Dialog d;
    QLineEdit* edit = d.field(field);
    d.form->show();
    edit->setText(start);
    QCOMPARE(edit->text(), start); // the program's text stays as set
    edit->setFocus();
    // In this table "\b" stands for one press of Backspace. The cursor goes to the end first,
    // since Backspace at the start would erase nothing.
    if (put == "\b") {
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
        QVERIFY(PutText(edit, put, way));
    }
    QCOMPARE(edit->text(), expected);
}

void TestSettings::pastedTextKeepsItsFirstLine_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("user name, Ctrl+V") << "user" << Way::CtrlV << "juan\nperez"
                                       << "juan";
    QTest::newRow("full name, menu, CR LF") << "full" << Way::Menu << "Juan Perez\r\nQUIT :adios"
                                            << "Juan Perez";
    QTest::newRow("server, drop, lone CR") << "server" << Way::Drop << "irc.a\rirc.b"
                                           << "irc.a";
    QTest::newRow("port, Ctrl+V") << "port" << Way::CtrlV << "66\n67"
                                  << "66";
    QTest::newRow("nick, menu") << "nick" << Way::Menu << "ana\nluis"
                                << "ana";
    // The first line has eleven characters, so both rules apply in turn: the break ends the value
    // and the limit then leaves nine.
    QTest::newRow("nick, drop, past the limit") << "nick" << Way::Drop << "abcdefghijk\nx"
                                                << "abcdefghi";
    // Nothing remains of a paste that begins with a break, not even its second line. Closing then
    // stores the usual single blank.
    QTest::newRow("empty first line") << "user" << Way::CtrlV << "\nperez"
                                      << "";
    QTest::newRow("NUL and trailing break")
        << "full" << Way::CtrlV << QString("Ju") + QChar(0) + "an\n"
        << "Juan";
}

void TestSettings::pastedTextKeepsItsFirstLine()
{
    QFETCH(QString, field);
    QFETCH(Way, way);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);

    Dialog d;
    d.form->open();
    ValueField* edit = d.field(field);
    edit->clear();
    QVERIFY(PutText(edit, pasted, way));
    QCOMPARE(edit->text(), kept);
    d.form->BitBtn1->click();

    const QList<QByteArray> lines = d.read("ConfigIRC.cfg").split('\n');
    // Splitting after five line ends gives a sixth, empty piece. A break that slipped into a value
    // would add another piece and shift the values behind it to the wrong fields.
    QCOMPARE(lines.size(), 6); // five lines, each ending in CR LF
    for (const QByteArray& line : lines.mid(0, 5)) {
        QVERIFY(line.endsWith('\r'));
        // One CR to a line means that none is left inside the value either.
        QCOMPARE(line.count('\r'), 1);
    }
    // The names are listed in file order, so the index of the field's name is also the number of
    // its line.
    const int line = QStringList{"server", "port", "nick", "user", "full"}.indexOf(field);
    QCOMPARE(lines[line], (kept.isEmpty() ? QString(" ") : kept).toUtf8() + "\r");
}

// The same paste goes into both kinds of box. The command box must hand back both lines with their
// CR LF, while the one-value box keeps the first line.
void TestSettings::inputBoxes_data()
{
    QTest::addColumn<bool>("oneValue");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("value");
    const QString twoLines = "PRIVMSG #a :uno\r\nPRIVMSG #a :dos";
    for (const Way way : {Way::CtrlV, Way::Menu, Way::Drop}) {
        QTest::addRow("command box, %s", WayName(way)) << false << way << twoLines;
        QTest::addRow("one-value box, %s", WayName(way)) << true << way << "PRIVMSG #a :uno";
    }
}

void TestSettings::inputBoxes()
{
    QFETCH(bool, oneValue);
    QFETCH(Way, way);
    QFETCH(QString, value);
    QString typed;
    bool put = false;
    // Runs while the box below is open. It puts the text in and accepts, which lets the call
    // return and fill typed.
    AnswerNextModal([&](QWidget* box) {
        put = PutText(box->findChild<QLineEdit*>(), "PRIVMSG #a :uno\r\nPRIVMSG #a :dos", way);
        qobject_cast<QDialog*>(box)->accept();
    });
    const bool ok = oneValue ? InputValue("Nuevo", "Nombre", typed) : InputQuery("M", "M", typed);
    QVERIFY(ok);
    QVERIFY(put);
    QCOMPARE(typed, value);
}

void TestSettings::removingTwicePicksNothing()
{
    Dialog d(kPreviousConfig, "alfa\r\nbeta\r\ngamma\r\n");
    d.form->open();
    d.answerBoxesInTest();
    QListWidget* list = d.form->ListBox1;
    d.form->Edit1->setText("mi-servidor");
    // Makes alfa current and so copies it over the server typed above. The field must still show
    // it after alfa has left the list.
    list->setCurrentRow(0);
    QCOMPARE(d.form->Edit1->text(), QStringLiteral("alfa"));

    for (int i = 0; i < 2; ++i) {
        // A fresh record for each round, so the question of the first round cannot pass for that
        // of the second.
        auto asked = std::make_shared<Asked>();
        AnswerQuestion(QMessageBox::Yes, asked);
        QTest::mouseClick(d.form->SpeedButton2, Qt::LeftButton);
        QVERIFY(asked->asked);
        QCOMPARE(d.servers(), (QStringList{"beta", "gamma"}));
        QVERIFY(list->selectedItems().isEmpty());
        // Qt makes a neighbour current when the current row is taken out. That would pick beta,
        // and a second press would remove it, so the list has to end with no current row.
        QCOMPARE(list->currentRow(), -1);
        QCOMPARE(d.form->Edit1->text(), QStringLiteral("alfa"));
    }
    d.form->BitBtn1->click();
    QCOMPARE(d.read("Servidores.cfg"), QByteArray("beta\r\ngamma\r\n"));
    QCOMPARE(d.read("ConfigIRC.cfg").left(6), QByteArray("alfa\r\n"));
}

void TestSettings::restoringFromMinimisedKeepsTheList()
{
    Dialog d(kPreviousConfig, "alfa\r\n");
    d.form->open();
    // This text and the server added next exist in the dialog alone. If coming back from minimised
    // read the files again, both would be lost.
    d.form->Edit4->setText("tecleado");
    AnswerInputBox("nuevo");
    QTest::mouseClick(d.form->SpeedButton1, Qt::LeftButton);
    d.form->showMinimized();
    // The window system may carry out the change later than the call, so the test waits for the
    // state before going on.
    QVERIFY(QTest::qWaitFor([&] { return d.form->isMinimized(); }));
    d.form->showNormal();
    QVERIFY(QTest::qWaitFor([&] { return !d.form->isMinimized(); }));
    QCOMPARE(d.servers(), (QStringList{"alfa", "nuevo"}));
    QCOMPARE(d.form->Edit4->text(), QStringLiteral("tecleado"));
    d.form->BitBtn1->click();
    QCOMPARE(d.read("Servidores.cfg"), QByteArray("alfa\r\nnuevo\r\n"));
}

void TestSettings::fieldsShowTheirStart()
{
    const QByteArray longer = QByteArray(60, 'x');
    // Server, user, full name and the list entry are all made longer than their controls, since a
    // short text would show its start wherever the cursor stood.
    Dialog d("irc." + longer + "\r\n6667\r\nnick\r\nuser" + longer + "\r\nMi Nombre Completo " +
                 longer + "\r\n",
             "irc." + longer + ".org\r\n");
    d.form->open();
    for (const char* name : {"server", "port", "nick", "user", "full"}) {
        QLineEdit* field = d.field(name);
        QCOMPARE(field->cursorPosition(), 0);
        // The first character is drawn at the field's left edge, not scrolled out of sight.
        QVERIFY2(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 10, name);
    }
    // Picking sets the field by another path than loading, and the long name must show its start
    // there too.
    d.form->ListBox1->setCurrentRow(0);
    QCOMPARE(d.form->Edit1->cursorPosition(), 0);
}

void TestSettings::bytesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("servers"); // in sorted order already
    QTest::addColumn<QString>("action");     // "", "edit" (type at the full name's end), "pick"
    QTest::addColumn<QByteArray>("written"); // the settings file afterwards
    const QByteArray cp1252 = "irc.espa\xf1"
                              "a.es\r\n6667\r\nNi\xf1o\r\nJos\xe9\r\nJos\xe9 P\xe9rez\r\n";
    // Places NULs at the end, in the middle and at the start of a value, and two in a row, so that
    // handling text up to the first NUL would be noticed.
    const QByteArray nul = QByteArrayLiteral("h\0\r\n1\r\nn\0x\r\n\0u\r\nf\0\0f\r\n");
    // Mixes control characters, valid UTF-8 and bytes that are not valid UTF-8 in one file. Each
    // line has to keep its own encoding, which one choice for the whole file could not do.
    const QByteArray mixed = "h\r\n1\r\n\x01n\x7f\r\nJos\xc3\xa9\r\nJos\xe9 \x80\x81\r\n";
    // Already in the order the dialog sorts by, as shown: a, irc, música, él, été. Saving can then
    // give back the same bytes.
    const QByteArray servers = QByteArrayLiteral("a\0b\r\nirc.espa\xf1"
                                                 "a.es\r\nm\xfasica\r\n\xc3\xa9l\r\n\xe9t\xe9\r\n");
    QTest::newRow("Windows-1252") << cp1252 << servers << "" << cp1252;
    QTest::newRow("NUL") << nul << servers << "" << nul;
    QTest::newRow("mixed") << mixed << servers << "" << mixed;
    // Just the edited full name changes: its e9 bytes become c3 a9. The server, nick and user
    // lines were not touched and keep their Windows-1252 bytes.
    QTest::newRow("edited value becomes UTF-8")
        << cp1252 << servers << "edit"
        << QByteArray("irc.espa\xf1"
                      "a.es\r\n6667\r\nNi\xf1o\r\nJos\xe9\r\nJos\xc3\xa9 P\xc3\xa9rez "
                      "\xc3\xb1\r\n");
    // Row 2 is música, whose byte fa is copied as it stands. The rest of the file follows from
    // mixed without its first character, the old one-letter server.
    QTest::newRow("picked server keeps its bytes")
        << mixed << servers << "pick" << QByteArray("m\xfasica") + mixed.mid(1);
}

void TestSettings::bytesRoundTrip()
{
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, servers);
    QFETCH(QString, action);
    QFETCH(QByteArray, written);
    Dialog d(config, servers);
    QCOMPARE(d.takeBoxes(), QStringList{});
    d.form->open();
    if (action == "edit")
        QVERIFY(PutText(d.form->Edit4, " ñ", Way::Typing));
    else if (action == "pick")
        d.form->ListBox1->setCurrentRow(2);
    d.form->BitBtn1->click();
    QCOMPARE(d.read("ConfigIRC.cfg"), written);
    QCOMPARE(d.read("Servidores.cfg"), servers);
    // And again, through a second showing.
    d.form->open();
    d.form->BitBtn1->click();
    QCOMPARE(d.read("ConfigIRC.cfg"), written);
    QCOMPARE(d.read("Servidores.cfg"), servers);
    QCOMPARE(d.takeBoxes(), QStringList{});
}

// Given values are set one after the other, then typed is added at the end and erased counts the
// presses of Backspace. The value must match what the field shows at that moment.
void TestSettings::fieldValueFollowsItsText_data()
{
    QTest::addColumn<QList<QByteArray>>("given");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("erased");
    QTest::addColumn<QByteArray>("value");

    using Given = QList<QByteArray>;
    QTest::newRow("bytes kept") << Given{"caf\xe9"} << "" << 0 << QByteArray("caf\xe9");
    QTest::newRow("an edit is UTF-8") << Given{"caf\xe9"} << "s" << 0 << QByteArray("caf\xc3\xa9s");
    // Typing s and erasing it brings back the shown text café, and with it the byte e9. The given
    // bytes must therefore be kept through an edit, not dropped at the first key.
    QTest::newRow("an edit undone gives the bytes back")
        << Given{"caf\xe9"} << "s" << 1 << QByteArray("caf\xe9");
    // The shown text is the same for both values, so nothing visible changes at the second one.
    // The field must still take the new bytes.
    QTest::newRow("other bytes showing the same text")
        << Given{"caf\xe9", "caf\xc3\xa9"} << "" << 0 << QByteArray("caf\xc3\xa9");
    // Bytes set by the program obey the one-line rule too, so the value returned ends before the
    // break and matches the text shown.
    QTest::newRow("first line of a value with a break")
        << Given{"uno\ndos"} << "" << 0 << QByteArray("uno");
}

void TestSettings::fieldValueFollowsItsText()
{
    QFETCH(QList<QByteArray>, given);
    QFETCH(QString, typed);
    QFETCH(int, erased);
    QFETCH(QByteArray, value);
    ValueField field({}, nullptr);
    for (const QByteArray& bytes : given)
        field.SetBytes(bytes);
    // The typed text belongs at the end of the value, so the cursor is sent there first and does
    // not depend on where setting the bytes left it.
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClicks(&field, typed);
    for (int i = 0; i < erased; ++i)
        QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.Bytes(), value);
}

int main(int argc, char** argv)
{
    // Widgets need an application object before they are made, and this test creates the program's
    // own Application. Qt Test's ready-made main macros would create a plain Qt one.
    Application app(argc, argv);
    TestSettings test;
    // The result is zero when all tests pass and becomes the exit code, by which a test runner
    // sees a failure.
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings.moc"
