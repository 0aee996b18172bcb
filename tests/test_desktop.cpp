// The client as a desktop application: the toolkit's texts in Spanish, names for screen
// readers, menu mnemonics, the icon, and where the settings files live.
#include "support/AppTest.h"
#include "support/Paste.h"

#include "platform/Dialogs.h"
#include "protocol/NickList.h"
#include "settings/SettingsFolder.h"
#include "windows/Unit2.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <unistd.h>

namespace {

QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
}

// The texts of a dialog's buttons, in the order they are laid out.
QStringList ButtonTexts(QWidget* dialog)
{
    QStringList texts;
    for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            texts.append(button->text());
    // Sorting makes the result independent of the button order of the desktop's style; the
    // expected lists are sorted too, with "&No" before "&Sí".
    texts.sort();
    return texts;
}

} // namespace

// Runs each test that has a slot of the same name ending in _data once per row of that table.
class TestDesktop : public QObject, protected AppTest {
    Q_OBJECT
private slots:
    void init() { AppTest::init(); }
    void cleanup() { AppTest::cleanup(); }

    void toolkitTextsInSpanish();
    void commandBoxTellsWhatItCut_data();
    void commandBoxTellsWhatItCut();
    void screenReaderNames();
    void menuMnemonicsKeepCaptions();
    void projectIcon();
    void keepSettingsBesideProgram_data();
    void keepSettingsBesideProgram();
    void settingsFolder_data();
    void settingsFolder();
};

void TestDesktop::toolkitTextsInSpanish()
{
    QStringList confirmButtons, inputButtons;
    AnswerNextModal([&](QWidget* box) {
        confirmButtons = ButtonTexts(box);
        CloseModal(box);
    });
    // The answer is ignored: the call is here only to bring up the box whose buttons are read.
    Confirm(QStringLiteral("¿Seguro?"));
    AnswerNextModal([&](QWidget* box) {
        inputButtons = ButtonTexts(box);
        CloseModal(box);
    });
    QString typed;
    InputQuery(QStringLiteral("Mensaje al Servidor"), QStringLiteral("Mensaje "), typed);
    QCOMPARE(confirmButtons, QStringList({"&No", "&Sí"}));
    QCOMPARE(inputButtons, QStringList({"Aceptar", "Cancelar"}));

    // The context menu of a typing field, and the save dialog's own button.
    QVERIFY(connectClient());
    TForm4* window = openPrivate("ana");
    // createStandardContextMenu() leaves the menu to its caller, so the unique_ptr has to delete
    // it.
    std::unique_ptr<QMenu> menu(window->Edit1->createStandardContextMenu());
    QStringList entries;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            entries.append(action->text().section(u'\t', 0, 0));
    QVERIFY2(entries.contains("&Pegar") && entries.contains("Seleccionar todo"),
             qPrintable(entries.join(", ")));
    QString saveButton;
    AnswerNextModal([&](QWidget* dialog) {
        // button() returns null for a box without a Save button, so such boxes are passed over.
        for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            if (const QPushButton* button = box->button(QDialogButtonBox::Save))
                saveButton = button->text();
        CloseModal(dialog);
    });
    window->SpeedButton1->click();
    QCOMPARE(saveButton, QStringLiteral("&Guardar"));
}

void TestDesktop::commandBoxTellsWhatItCut_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("notice"); // its start; empty for none
    const QString command = QStringLiteral("PRIVMSG #parlotex :");
    const QString long1 = command + QString(600, 'n');
    // The command has 19 characters, and 236 letters fill the line up to 255. Of the 619
    // characters pasted, the other 364 are cut.
    const QString kept1 = command + QString(236, 'n');
    // However the text gets into the field, the cut and the notice must be the same.
    for (const Way way : {Way::CtrlV, Way::Menu, Way::Drop})
        QTest::addRow("600 letters, %s", WayName(way))
            << way << long1 << kept1
            << QStringLiteral("Se han cortado 364 caracteres de una línea:");
    // The limit holds for each line: both lose 364 characters, 728 in all, and the break between
    // them stays.
    QTest::newRow("two long lines") << Way::CtrlV << long1 + "\n" + long1 << kept1 + "\n" + kept1
                                    << QStringLiteral("Se han cortado 728 caracteres de 2 líneas:");
    // Exactly 255 characters, the longest line that is kept whole, so no notice appears.
    QTest::newRow("a paste that fits") << Way::CtrlV << kept1 << kept1 << QString();
}

void TestDesktop::commandBoxTellsWhatItCut()
{
    QFETCH(Way, way);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(QString, notice);
    QStringList shown;
    bool put = false;
    AnswerNextModal([&](QWidget* box) {
        put = PutText(box->findChild<QLineEdit*>(), pasted, way);
        // Read while the box is still open. Hidden labels are skipped, so a notice counts only if
        // the user can see it.
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->isVisible())
                shown.append(label->text());
        // Accepting makes InputQuery() return true and hand over the text as the field kept it.
        qobject_cast<QDialog*>(box)->accept();
    });
    QString typed;
    QVERIFY(InputQuery(QStringLiteral("Mensaje al Servidor"), QStringLiteral("Mensaje "), typed));
    QVERIFY(put);
    QCOMPARE(typed, kept);
    // The prompt is one visible label, and the notice, if there is one, is the second.
    QCOMPARE(shown.size(), notice.isEmpty() ? 1 : 2);
    QCOMPARE(shown.value(0), QStringLiteral("Mensaje "));
    // value(1) gives an empty string when only the prompt is shown, where plain indexing would
    // read past the end.
    QVERIFY2(shown.value(1).startsWith(notice), qPrintable(shown.value(1)));
}

void TestDesktop::screenReaderNames()
{
    QVERIFY(connectClient());
    TForm4* privateWindow = openPrivate("ana");
    // The channel window is built directly, without joining a channel, since the names depend only
    // on its caption and fields.
    auto* channel = new TForm2(frame());
    channel->SetCaption("#parlotex");

    const QStringList names = {
        AccessibleName(status()->Memo1),      AccessibleName(privateWindow->Memo1),
        AccessibleName(privateWindow->Edit1), AccessibleName(privateWindow->SpeedButton1),
        AccessibleName(channel->Memo1),       AccessibleName(channel->ListBox1),
        AccessibleName(channel->SpeedButton1)};
    QCOMPARE(names, QStringList({"Conversación #Status", "Conversación ana", "Mensaje",
                                 "Guardar Conversación", "Conversación #parlotex", "Nicks",
                                 "Guardar Conversación"}));
    // The name follows a caption that changes (a private peer's new nick).
    privateWindow->SetCaption("anita");
    QCOMPARE(AccessibleName(privateWindow->Memo1), QStringLiteral("Conversación anita"));
}

void TestDesktop::menuMnemonicsKeepCaptions()
{
    // Shortcuts work only in the active window, so the keys have to wait until the frame is
    // active.
    frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame()));

    // Alt and the letter of a disabled command does nothing.
    QSignalSpy disconnects(frame().Desconectar1, &QAction::triggered);
    QTest::keyClick(&frame(), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(disconnects.count(), 0);

    // Alt+V opens "Ventana"; M there chooses "Mosaico".
    QSignalSpy tiles(frame().Mosaico1, &QAction::triggered);
    QTest::keyClick(&frame(), Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(frame().Ventana1->isVisible());
    // Sent to the open menu and without Alt: a popup menu takes the plain letter of its entries.
    QTest::keyClick(frame().Ventana1, Qt::Key_M);
    QCOMPARE(tiles.count(), 1);
    // The menu has to be closed before the next keys, because an open popup would take them.
    QTRY_VERIFY(!frame().Ventana1->isVisible());

    // Alt+A opens the About box, a command on the bar itself.
    QWidget* opened = nullptr;
    AnswerNextModal([&](QWidget* box) {
        opened = box;
        CloseModal(box);
    });
    QTest::keyClick(&frame(), Qt::Key_A, Qt::AltModifier);
    // Only the address is compared, which shows that the box is the application's own Form6 and
    // not a new one.
    QTRY_COMPARE(opened, &app_->forms->Form6);

    // The captions are still exactly the words of the menu.
    QStringList captions;
    for (const QAction* action : frame().menuBar()->actions())
        captions.append(action->text());
    // None of these texts contains "&", so the mnemonics must work without being written into the
    // captions.
    QCOMPARE(captions, QStringList({"Conectar", "Desconectar", "Entrar en Canal", "Enviar Comando",
                                    "Configuración", "Ventana", "Acerca de ..."}));
}

void TestDesktop::projectIcon()
{
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.pixmap(48).isNull());
    QVERIFY(connectClient());
    // Copies of one QIcon share its cache key, so equal keys show that the windows use the
    // application's icon and not one of their own.
    QCOMPARE(frame().windowIcon().cacheKey(), icon.cacheKey());
    QCOMPARE(status()->windowIcon().cacheKey(), icon.cacheKey());
    // The installed icon is the one the program shows.
    QFile shipped(QStringLiteral(":/parlotex/parlotex.svg"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QVERIFY(shipped.readAll().contains("<svg"));
}

void TestDesktop::keepSettingsBesideProgram_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("holdsSettings");
    QTest::addColumn<bool>("beside");
    QTest::newRow("writable, empty") << true << false << true;
    QTest::newRow("writable, with files") << true << true << true;
    QTest::newRow("read-only, with files") << false << true << true;
    QTest::newRow("read-only, empty: installed") << false << false << false;
}

// The user's folder is chosen in one case only: the program's folder is read-only and also holds
// no settings. Either fact alone keeps the settings beside the program.
void TestDesktop::keepSettingsBesideProgram()
{
    QFETCH(bool, writable);
    QFETCH(bool, holdsSettings);
    QFETCH(bool, beside);
    QCOMPARE(KeepSettingsBesideProgram({writable, holdsSettings}), beside);
}

void TestDesktop::settingsFolder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("beside");
    QTest::newRow("writable, empty") << QString() << false << true;
    // Each of the three files has its own row, because any one of them is enough for the folder to
    // count as holding settings.
    QTest::newRow("read-only, with Canales.cfg") << "Canales.cfg" << true << true;
    QTest::newRow("read-only, with ConfigIRC.cfg") << "ConfigIRC.cfg" << true << true;
    QTest::newRow("read-only, with Servidores.cfg") << "Servidores.cfg" << true << true;
    QTest::newRow("read-only, empty") << QString() << true << false;
}

void TestDesktop::settingsFolder()
{
    QFETCH(QString, file);
    QFETCH(bool, readOnly);
    QFETCH(bool, beside);
    QTemporaryDir scratch;
    const QString program = scratch.filePath("bin");
    // Only named here, not created: the last check of the test depends on that.
    const QString user = scratch.filePath("config/Parlotex");
    QVERIFY(QDir().mkpath(program));
    // Written before the permissions change, as a read-only folder would refuse the new file.
    if (!file.isEmpty())
        QVERIFY(WriteTestFile(QDir(program).filePath(file), "x\r\n"));
    // The superuser writes into a read-only folder all the same: the choice on that fact
    // alone is in the table above.
    const bool superuser = geteuid() == 0;
    // Set up before the permissions are taken away, so it also runs when a check returns early. It
    // is destroyed before scratch, which then finds a writable folder it can empty and remove.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (readOnly) {
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        // Only the row that expects the user's folder depends on the write being refused. The rows
        // with a settings file expect the program's folder either way, so they run for the
        // superuser too.
        if (!beside && superuser)
            QSKIP("run as root: a read-only folder stays writable");
    }
    const ProgramFolder facts = LookAtProgramFolder(program);
    if (!superuser)
        QCOMPARE(facts.writable, !readOnly);
    QCOMPARE(facts.holdsSettings, !file.isEmpty());
    QCOMPARE(SettingsFolder(program, user), beside ? program : user);
    // The user's folder must exist exactly when it was chosen: choosing it creates it, and
    // choosing the program's folder leaves no empty one behind.
    QCOMPARE(QFileInfo(user).isDir(), !beside);
}

int main(int argc, char** argv)
{
    return RunAppTests<TestDesktop>(argc, argv);
}

#include "test_desktop.moc"
