// The settings dialog's fields: initial texts and typing limits.
#include "platform/Application.h"
#include "settings/Unit3.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initialTexts();
    void typingIsLimitedButProgramTextIsNot_data();
    void typingIsLimitedButProgramTextIsNot();
};

void TestSettings::initialTexts()
{
    QTemporaryDir dir;
    TForm3 form(dir.path());
    QCOMPARE(form.windowTitle(), QStringLiteral("Configuración"));
    QCOMPARE(form.Edit1->text(), QStringLiteral("localhost"));
    QCOMPARE(form.Edit2->text(), QStringLiteral("6667"));
    QCOMPARE(form.Edit5->text(), QStringLiteral("charlador"));
    QCOMPARE(form.Edit3->text(), QStringLiteral("SoyYo"));
    QCOMPARE(form.Edit4->text(), QStringLiteral("Mi Nombre Completo"));
}

void TestSettings::typingIsLimitedButProgramTextIsNot_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("expected");
    QTest::newRow("port typed past 4") << "port" << "" << "123456" << false << "1234";
    QTest::newRow("nick typed past 9") << "nick" << "" << "abcdefghijk" << false << "abcdefghi";
    QTest::newRow("port pasted past 4") << "port" << "66" << "123" << true << "66";
    QTest::newRow("port pasted up to 4") << "port" << "66" << "12" << true << "6612";
    QTest::newRow("set longer, typing adds nothing") << "port" << "65535" << "9" << false << "65535";
    QTest::newRow("set longer, deleting works") << "port" << "65535" << "\b" << false << "6553";
    QTest::newRow("user name has no limit") << "user" << "" << "abcdefghijklmnop" << false
                                            << "abcdefghijklmnop";
}

void TestSettings::typingIsLimitedButProgramTextIsNot()
{
    QFETCH(QString, field);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(bool, paste);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    TForm3 form(dir.path());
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
