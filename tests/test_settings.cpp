// The settings dialog and its two files: the pure reading, ordering and nick rules, then the
// real dialog driven through its widgets against files in a scratch directory.
#include "support/AppFixture.h"
#include "support/ModalAnswers.h"

#include "controls/PUPanel.h"
#include "platform/Application.h"
#include "settings/SettingsFiles.h"
#include "settings/Unit3.h"

#include <QAccessible>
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

const QByteArray kPreviousConfig = "prev\r\n7000\r\nprevnick\r\nprevuser\r\nprev full\r\n";
const QString kAutomatic = QStringLiteral("<automatic nick>");
const QRegularExpression
    kAutomaticNick(QStringLiteral("^inv([01][0-9]|2[0-3])[0-5][0-9][0-5][0-9]$"));

// The dialog over a scratch directory. Every box that opens is answered and its text kept.
class Dialog {
public:
    explicit Dialog(const QByteArray& config = kPreviousConfig, const QByteArray& servers = "")
    {
        write("ConfigIRC.cfg", config);
        write("Servidores.cfg", servers);
        create();
    }
    struct NoFiles {};
    explicit Dialog(NoFiles) { create(); }

    QString path(const QString& name) const { return dir.filePath(name); }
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
        QStringList texts = boxes_ ? boxes_->Texts() : QStringList{};
        boxes_ = std::make_unique<UnexpectedBoxes>();
        return texts;
    }

    // From now on the test answers every box itself.
    void answerBoxesInTest() { boxes_.reset(); }

    QStringList fields() const
    {
        return {form->Edit1->text(), form->Edit2->text(), form->Edit5->text(), form->Edit3->text(),
                form->Edit4->text()};
    }
    QStringList servers() const
    {
        QStringList entries;
        for (int i = 0; i < form->ListBox1->count(); ++i)
            entries.append(form->ListBox1->item(i)->text());
        return entries;
    }

    QTemporaryDir dir;
    std::unique_ptr<TForm3> form;

private:
    void create()
    {
        boxes_ = std::make_unique<UnexpectedBoxes>();
        form = std::make_unique<TForm3>(dir.path());
    }
    std::unique_ptr<UnexpectedBoxes> boxes_;
};

// Compares field texts, where kAutomatic stands for any automatic nick.
bool FieldsMatch(const QStringList& actual, const QStringList& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const bool ok = expected[i] == kAutomatic ? kAutomaticNick.match(actual[i]).hasMatch()
                                                  : actual[i] == expected[i];
        if (!ok)
            return false;
    }
    return true;
}

// Presses the given button of the next message box and keeps what the box showed.
struct Asked {
    bool asked = false;
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};
void AnswerQuestion(QMessageBox::StandardButton answer, std::shared_ptr<Asked> asked)
{
    AnswerNextModal([answer, asked](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            CloseModal(modal);
            return;
        }
        asked->asked = true;
        asked->text = box->text();
        asked->caption = box->windowTitle();
        asked->icon = box->icon();
        asked->buttons = box->standardButtons();
        box->button(answer)->click();
    });
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CancelPendingAnswers(); }

    void readSettings_data();
    void readSettings();
    void automaticNick_data();
    void automaticNick();
    void sortedWithoutRegardToCase_data();
    void sortedWithoutRegardToCase();

    void firstStartWithoutFiles();
    void loading_data();
    void loading();
    void savedServersSurviveAFailingSettingsFile_data();
    void savedServersSurviveAFailingSettingsFile();
    void everyWayOfClosingSaves_data();
    void everyWayOfClosingSaves();
    void emptiedFieldsAreStoredAsOneBlank();
    void savingRewritesBothFiles();
    void writeFailures_data();
    void writeFailures();
    void addServer_data();
    void addServer();
    void removeServer_data();
    void removeServer();
    void pickingAServer();
    void layoutAndLabels();
    void tabOrder();
    void typingIsLimitedButProgramTextIsNot_data();
    void typingIsLimitedButProgramTextIsNot();
};

void TestSettings::readSettings_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("missing"); // -1: none
    const QList<QByteArray> five = {"host", "6667", "nick", "user", "Full Name"};
    const QStringList fiveValues = {"host", "6667", "nick", "user", "Full Name"};
    QTest::newRow("five lines") << five << fiveValues << -1;
    QTest::newRow("extra lines ignored") << five + QList<QByteArray>{"x", "y"} << fiveValues << -1;
    QTest::newRow("no lines") << QList<QByteArray>{} << QStringList{} << 0;
    QTest::newRow("one line") << QList<QByteArray>{"host"} << QStringList{"host"} << 1;
    QTest::newRow("four lines") << five.mid(0, 4) << fiveValues.mid(0, 4) << 4;
    QTest::newRow("blank nick, three lines")
        << QList<QByteArray>{"h", "1", " "} << QStringList{"h", "1", kAutomatic} << 3;
    QTest::newRow("two-blank nick kept") << QList<QByteArray>{"h", "1", "  ", "u", "f"}
                                         << QStringList{"h", "1", "  ", "u", "f"} << -1;
    QTest::newRow("blank elsewhere kept")
        << QList<QByteArray>{" ", " ", "n", " ", " "} << QStringList{" ", " ", "n", " ", " "} << -1;
    QTest::newRow("values not trimmed") << QList<QByteArray>{" h ", "1\t", "n", "", "f"}
                                        << QStringList{" h ", "1\t", "n", "", "f"} << -1;
    QTest::newRow("Windows-1252 and UTF-8")
        << QList<QByteArray>{"h", "1", "n", "Jos\xe9", "Jos\xc3\xa9"}
        << QStringList{"h", "1", "n", "José", "José"} << -1;
}

void TestSettings::readSettings()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QStringList, values);
    QFETCH(int, missing);
    const SettingsRead read = ReadSettings(lines, QTime(14, 5, 9));
    QStringList expected = values;
    expected.replaceInStrings(kAutomatic, QStringLiteral("inv140509"));
    QCOMPARE(read.values, expected);
    QCOMPARE(read.missingLine.value_or(-1), missing);
}

void TestSettings::automaticNick_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("nick");
    QTest::newRow("afternoon") << QTime(14, 5, 9) << "inv140509";
    QTest::newRow("midnight") << QTime(0, 0, 0) << "inv000000";
    QTest::newRow("morning, two digits each") << QTime(9, 7, 3) << "inv090703";
    QTest::newRow("last second") << QTime(23, 59, 59, 999) << "inv235959";
}

void TestSettings::automaticNick()
{
    QFETCH(QTime, time);
    QFETCH(QString, nick);
    QCOMPARE(AutomaticNick(time), nick);
    QCOMPARE(AutomaticNick(time).size(), 9);
}

void TestSettings::sortedWithoutRegardToCase_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("case ignored") << QList<QByteArray>{"zeta", "Beta", "alfa", "Gamma"}
                                  << QStringList{"alfa", "Beta", "Gamma", "zeta"};
    QTest::newRow("duplicates kept in file order")
        << QList<QByteArray>{"irc.b", "IRC.A", "irc.a", "irc.b"}
        << QStringList{"IRC.A", "irc.a", "irc.b", "irc.b"};
    // Only a-z/A-Z fold, to small letters: "[" and "_" lie between the capitals and the
    // small letters, so they sort before every letter.
    QTest::newRow("only letters fold")
        << QList<QByteArray>{"B", "[x", "_y", "a"} << QStringList{"[x", "_y", "a", "B"};
    QTest::newRow("prefix first, blanks first")
        << QList<QByteArray>{"abc", "ab", " zz", ""} << QStringList{"", " zz", "ab", "abc"};
    QTest::newRow("decoded before sorting")
        << QList<QByteArray>{"\xe9t\xe9", "zulu", "\xc3\xa9l"} << QStringList{"zulu", "él", "été"};
}

void TestSettings::sortedWithoutRegardToCase()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QStringList, sorted);
    QCOMPARE(SortedEntries(lines), sorted);
    // Adding an entry puts it after every entry equal to it.
    for (const QString& entry : sorted) {
        const qsizetype at = SortedPosition(sorted, entry.toUpper());
        QVERIFY(at == sorted.size() || SortsBefore(entry.toUpper(), sorted[at]));
        QVERIFY(at == 0 || !SortsBefore(entry.toUpper(), sorted[at - 1]));
    }
}

void TestSettings::firstStartWithoutFiles()
{
    Dialog d{Dialog::NoFiles{}};
    const QString openFailure = QStringLiteral("Cannot open file %1")
                                    .arg(QDir::toNativeSeparators(d.path("ConfigIRC.cfg")));
    QCOMPARE(d.takeBoxes(), QStringList{openFailure});
    const QStringList initial = {"localhost", "6667", "charlador", "SoyYo", "Mi Nombre Completo"};
    QCOMPARE(d.fields(), initial);

    d.form->open();
    QCOMPARE(d.takeBoxes(), QStringList{openFailure});
    QVERIFY(d.form->isVisible());
    QCOMPARE(d.fields(), initial);

    d.form->BitBtn1->click();
    QVERIFY(!d.form->isVisible());
    QCOMPARE(d.takeBoxes(), QStringList{});
    QCOMPARE(d.read("ConfigIRC.cfg"),
             QByteArray("localhost\r\n6667\r\ncharlador\r\nSoyYo\r\nMi Nombre Completo\r\n"));
    QVERIFY(QFile::exists(d.path("Servidores.cfg")));
    QCOMPARE(d.read("Servidores.cfg"), QByteArray());
}

void TestSettings::loading_data()
{
    QTest::addColumn<QByteArray>("config"); // null: no file
    QTest::addColumn<QByteArray>("servers");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("box"); // %1: the files' directory

    const QStringList kept = {"prev", "7000", "prevnick", "prevuser", "prev full"};
    const QStringList keptList = {"antes"};
    const QByteArray servers = "zeta\r\nalfa\r\n";
    const QStringList list = {"alfa", "zeta"};
    QTest::newRow("complete") << QByteArray("h\r\n1\r\nn\r\nu\r\nf\r\n") << servers
                              << QStringList{"h", "1", "n", "u", "f"} << list << "";
    QTest::newRow("extra lines ignored")
        << QByteArray("h\r\n1\r\nn\r\nu\r\nf\r\nx\r\ny\r\n") << servers
        << QStringList{"h", "1", "n", "u", "f"} << list << "";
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
    QTest::newRow("three lines, blank nick")
        << QByteArray("h\r\n1\r\n \r\n") << servers
        << QStringList{"h", "1", kAutomatic, "prevuser", "prev full"} << keptList
        << "List index out of bounds (3)";
    QTest::newRow("four lines") << QByteArray("h\r\n1\r\nn\r\nu\r\n") << servers
                                << QStringList{"h", "1", "n", "u", "prev full"} << keptList
                                << "List index out of bounds (4)";
    QTest::newRow("NUL ends the text")
        << QByteArrayLiteral("h\r\n1\r\nn\0\r\nu\r\nf\r\n") << servers
        << QStringList{"h", "1", "n", "prevuser", "prev full"} << keptList
        << "List index out of bounds (3)";
    QTest::newRow("no settings file")
        << QByteArray() << servers << kept << keptList << "Cannot open file %1/ConfigIRC.cfg";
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

    Dialog d(kPreviousConfig, "antes\r\n");
    QCOMPARE(d.takeBoxes(), QStringList{});
    d.write("ConfigIRC.cfg", config);
    d.write("Servidores.cfg", servers);

    d.form->open();
    QVERIFY(d.form->isVisible());
    if (box.contains("%1"))
        box = box.arg(d.dir.path());
    QCOMPARE(d.takeBoxes(), box.isEmpty() ? QStringList{} : QStringList{box});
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
    QCOMPARE(d.takeBoxes(), QStringList{expected});
    // Read once at creation all the same, so closing keeps them.
    QCOMPARE(d.servers(), (QStringList{"alfa", "beta"}));

    // Not read again while the settings file fails.
    d.write("Servidores.cfg", "gamma\r\n");
    d.form->open();
    QCOMPARE(d.takeBoxes(), QStringList{expected});
    QCOMPARE(d.servers(), (QStringList{"alfa", "beta"}));
    d.form->BitBtn1->click();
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
    d.form->Edit4->setText("  ");
    d.form->BitBtn1->click();
    QCOMPARE(d.fields(), (QStringList{" ", " ", " ", " ", "  "}));
    QCOMPARE(d.read("ConfigIRC.cfg"), QByteArray(" \r\n \r\n \r\n \r\n  \r\n"));

    // Shown again: the blanks come back, except the nick, which becomes an automatic one;
    // that one is only stored at the next closing.
    d.form->open();
    QVERIFY2(FieldsMatch(d.fields(), {" ", " ", kAutomatic, " ", "  "}),
             qPrintable(d.fields().join('|')));
    const QString nick = d.form->Edit5->text();
    QCOMPARE(d.read("ConfigIRC.cfg"), QByteArray(" \r\n \r\n \r\n \r\n  \r\n"));
    d.form->BitBtn1->click();
    QCOMPARE(d.read("ConfigIRC.cfg"), " \r\n \r\n" + nick.toUtf8() + "\r\n \r\n  \r\n");
    QCOMPARE(d.takeBoxes(), QStringList{});
}

void TestSettings::savingRewritesBothFiles()
{
    Dialog d("h\r\n1\r\nn\r\nu\r\nJos\xe9\r\nextra\r\nmore\r\n",
             "zeta\nAlfa\r\nbeta\r\n\r\nm\xfasica\ralfa\r\n");
    d.form->open();
    QCOMPARE(d.servers(), (QStringList{"", "Alfa", "alfa", "beta", "música", "zeta"}));
    d.form->BitBtn1->click();
    QCOMPARE(d.read("ConfigIRC.cfg"), QByteArray("h\r\n1\r\nn\r\nu\r\nJos\xc3\xa9\r\n"));
    QCOMPARE(d.read("Servidores.cfg"),
             QByteArray("\r\nAlfa\r\nalfa\r\nbeta\r\nm\xc3\xbasica\r\nzeta\r\n"));
}

void TestSettings::writeFailures_data()
{
    QTest::addColumn<QString>("blocked"); // made a directory, or the whole directory removed
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QByteArray>("servers"); // what Servidores.cfg holds afterwards
    QTest::newRow("settings file") << "ConfigIRC.cfg"
                                   << "ConfigIRC.cfg" << QByteArray("antes\r\n");
    QTest::newRow("server file") << "Servidores.cfg"
                                 << "Servidores.cfg" << QByteArray();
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
        QVERIFY(QDir(directory).mkdir(blocked));
    }
    d.takeBoxes();

    d.form->BitBtn1->click();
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
    AnswerInputBox(typed, ok, &caption, &prompt);
    QTest::mouseClick(d.form->SpeedButton1, Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("Nuevo Servidor"));
    QCOMPARE(prompt, QStringLiteral("Nombre del Servidor"));
    QCOMPARE(d.servers(), list);
    QCOMPARE(d.form->Edit1->text(), QStringLiteral("prev"));

    // The file changes only when the dialog closes.
    QCOMPARE(d.read("Servidores.cfg"), servers);
    d.form->BitBtn1->click();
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
    QTest::newRow("empty list asks nothing")
        << QByteArray("") << -1 << true << false << QStringList{};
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
    if (selected >= 0)
        d.form->ListBox1->setCurrentRow(selected);
    const QString field = d.form->Edit1->text();

    d.answerBoxesInTest();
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
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(d.form->Edit1->text(), QStringLiteral("beta"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(d.form->Edit1->text(), QStringLiteral("gamma"));
    QCOMPARE(d.form->Edit2->text(), QStringLiteral("1234"));

    // Reloading the list on the next showing picks nothing.
    d.form->BitBtn1->click();
    d.write("ConfigIRC.cfg", "archivo\r\n1\r\nn\r\nu\r\nf\r\n");
    d.form->open();
    QCOMPARE(d.form->Edit1->text(), QStringLiteral("archivo"));
    QCOMPARE(d.servers(), (QStringList{"alfa", "beta", "gamma"}));
}

void TestSettings::layoutAndLabels()
{
    Dialog d;
    d.form->open();
    TForm3& form = *d.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Configuración"));
    QCOMPARE(form.size(), QSize(268, 269));
    QCOMPARE(form.PUPanel1->geometry(), QRect(8, 8, 250, 113));
    QCOMPARE(form.PUPanel1->AnchoTitulo(), 0);
    QCOMPARE(form.PUPanel1->AlturaCuerpo(), 113);
    QCOMPARE(form.PUPanel1->Caption(), QStringLiteral("Configuración"));
    QCOMPARE(form.GroupBox1->title(), QStringLiteral("Servidores ( Click para seleccionar )"));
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
}

void TestSettings::tabOrder()
{
    Dialog d;
    TForm3& form = *d.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Edit1->setFocus();
    const QList<QWidget*> order = {form.Edit2, form.Edit3,   form.Edit4,
                                   form.Edit5, form.BitBtn1, form.ListBox1};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Edit1);
}

void TestSettings::typingIsLimitedButProgramTextIsNot_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("expected");
    QTest::newRow("port typed past 4") << "port"
                                       << ""
                                       << "123456" << false << "1234";
    QTest::newRow("nick typed past 9") << "nick"
                                       << ""
                                       << "abcdefghijk" << false << "abcdefghi";
    QTest::newRow("port pasted past 4") << "port"
                                        << "66"
                                        << "123" << true << "66";
    QTest::newRow("port pasted up to 4") << "port"
                                         << "66"
                                         << "12" << true << "6612";
    QTest::newRow("set longer, typing adds nothing") << "port"
                                                     << "65535"
                                                     << "9" << false << "65535";
    QTest::newRow("set longer, deleting works") << "port"
                                                << "65535"
                                                << "\b" << false << "6553";
    QTest::newRow("user name has no limit") << "user"
                                            << ""
                                            << "abcdefghijklmnop" << false << "abcdefghijklmnop";
    QTest::newRow("longer than Qt's own limit")
        << "user" << QString(40000, 'x') << "y" << false << QString(40000, 'x') + "y";
}

void TestSettings::typingIsLimitedButProgramTextIsNot()
{
    QFETCH(QString, field);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(bool, paste);
    QFETCH(QString, expected);

    Dialog d;
    TForm3& form = *d.form;
    QLineEdit* edit = field == "port" ? form.Edit2 : field == "nick" ? form.Edit5 : form.Edit3;
    form.show();
    edit->setText(start);
    edit->setFocus();
    edit->end(false);
    if (paste) {
        QGuiApplication::clipboard()->setText(typed);
        QTest::keySequence(edit, QKeySequence::Paste);
    } else if (typed == "\b") {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(edit, typed);
    }
    QCOMPARE(edit->text(), expected);
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings.moc"
