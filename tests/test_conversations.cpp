// Conversation windows through their keys and buttons: typing and the echo in a private window,
// saving a conversation, closing windows, and windows whose connection ends while one of their
// handlers or dialogs runs.
#include "support/AppTest.h"

#include "windows/ColumnFit.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

// Drives the private and status windows through key presses, button clicks and close requests, and
// compares what the test server received with what the client should have sent. Most tests call
// connectClient() first and then openPrivate(). A modal box or dialog blocks the call that opens
// it, so its answer is arranged before that call, and captured locals carry what the answer saw
// back to the checks. Windows that may be destroyed during a test are held in a QPointer, where
// deletion shows as null. FitColumns() is checked on plain numbers, with no window of its own.
class TestConversations : public QObject, protected AppTest {
    Q_OBJECT
private slots:
    // Qt Test looks for init and cleanup among the slots of the test object itself. AppTest is a
    // protected base, so these forwards are what runs its setup and teardown around each test and
    // each data row.
    void init() { AppTest::init(); }
    void cleanup() { AppTest::cleanup(); }

    void closingStatusWindowOnlyMinimizes();
    void privateWindowSendsTypedLine_data();
    void privateWindowSendsTypedLine();
    void privateEchoUsesNickAtSendTime();
    void closingPrivateWindowRemovesIt();
    void saveConversation_data();
    void saveConversation();
    void saveConversationKeptCompressed();
    void saveDialogStartsFromLastPath();
    void saveDialogSpanishAndReadable();
    void columnsFitHeadings_data();
    void columnsFitHeadings();
    void saveFailureShownAndNothingChanged();
    void enterWhenConnectionGone_data();
    void enterWhenConnectionGone();
    void serverClosesWhileSaveDialogOpen_data();
    void serverClosesWhileSaveDialogOpen();
    void serverClosesWhileStatusCloseBoxOpen();
};

// ---- the status window ----

void TestConversations::closingStatusWindowOnlyMinimizes()
{
    QVERIFY(connectClient());
    QPointer<TForm4> window = status();
    // The second pass closes a window that is already minimized, so the refusal has to hold from
    // that state too.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString text;
        QString caption;
        // Arranged before close(), because the texts are compared right after it without any
        // waiting.
        AnswerMessageBox(&text, &caption);
        window->close();
        QCOMPARE(text, QStringLiteral("Desconecte en el menú de opciones"));
        QCOMPARE(caption, QStringLiteral("Parlotex"));
        // A deferred deletion runs only when the event loop turns. The wait gives it that chance
        // before the QPointer is checked.
        QTest::qWait(50);
        QVERIFY(window);
        QVERIFY(window->isMinimized());
        QVERIFY(window->isVisible());
        QCOMPARE(frame().MDIChildCount(), 1);
    }
}

// ---- private windows ----

void TestConversations::privateWindowSendsTypedLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("echo");

    QTest::newRow("text") << "hola" << QByteArray("PRIVMSG ana :hola\r\n")
                          << QByteArray("<pepe> hola\r\n");
    // An empty line is sent and echoed like any other: nothing stands between the colon and the
    // line end, and the echo keeps the blank after the nick.
    QTest::newRow("empty") << "" << QByteArray("PRIVMSG ana :\r\n") << QByteArray("<pepe> \r\n");
    // The accented letter leaves as the two bytes c3 b3, and the echo must hold the same two
    // bytes.
    QTest::newRow("non-ASCII as UTF-8")
        << QString::fromUtf8("canción") << QByteArray("PRIVMSG ana :canci\xc3\xb3n\r\n")
        << QByteArray("<pepe> canci\xc3\xb3n\r\n");
}

void TestConversations::privateWindowSendsTypedLine()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, echo);
    QVERIFY(connectClient());
    TForm4* window = openPrivate("ana");

    typeAndEnter(window, typed);

    // The echo is written by the client itself, so it is compared at once. The bytes for the
    // server cross a socket and have to be awaited.
    QCOMPARE(window->Memo1->Text(), echo);
    QCOMPARE(window->Edit1->text(), QString());
    QTRY_COMPARE(server_->received, sent);
}

void TestConversations::privateEchoUsesNickAtSendTime()
{
    QVERIFY(connectClient());
    TForm4* window = openPrivate("ana");
    typeAndEnter(window, "uno");
    // No NICK command is sent here: changing the text of this field is enough to turn the next
    // echo from <pepe> into <juana>. The line already in the window keeps the nick it was written
    // with.
    app_->forms->Form3.Edit5->setText("juana");
    typeAndEnter(window, "dos");
    QCOMPARE(window->Memo1->Text(), QByteArray("<pepe> uno\r\n<juana> dos\r\n"));
    // Neither message carries a nick, so the change of name leaves what is sent untouched.
    QTRY_COMPARE(server_->received, QByteArray("PRIVMSG ana :uno\r\nPRIVMSG ana :dos\r\n"));
}

void TestConversations::closingPrivateWindowRemovesIt()
{
    QVERIFY(connectClient());
    QPointer<TForm4> window = openPrivate("ana");
    QCOMPARE(frame().MDIChildCount(), 2);
    QVERIFY(window->close());
    // An accepted close does not mean that the object is gone yet, so its deletion is awaited
    // before the windows are counted.
    QTRY_VERIFY(window.isNull());
    QCOMPARE(frame().MDIChildCount(), 1);
    // Closing a private window must tell the server nothing. The check comes after a successful
    // sync(), since an empty result means little while bytes may still be on their way.
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), QByteArray());
}

void TestConversations::saveConversation_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QByteArray>("existing"); // null: no file there yet

    QTest::newRow("never written conversation") << QStringList() << QByteArray();
    QTest::newRow("conversation") << QStringList{"hola", QString::fromUtf8("adiós")}
                                  << QByteArray();
    // The old text has 39 bytes and the new one, "<pepe> hola" with its line end, has 13. A save
    // that did not truncate the file would leave the old tail behind.
    QTest::newRow("over a longer existing file")
        << QStringList{"hola"} << QByteArray("an older and much longer conversation\r\n");
}

void TestConversations::saveConversation()
{
    QFETCH(QStringList, typed);
    QFETCH(QByteArray, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath("conversacion.txt");
    // A default QByteArray is null, which keeps "no file" apart from a file that exists but is
    // empty.
    if (!existing.isNull())
        QVERIFY(WriteTestFile(path, existing));

    QVERIFY(connectClient());
    TForm4* window = openPrivate("ana");
    for (const QString& line : typed)
        typeAndEnter(window, line);

    UnexpectedBoxes boxes; // no question before replacing, no failure
    bool answered = false;
    // The handler runs inside click(), which returns only once the dialog is over, so capturing
    // the test's locals by reference is valid.
    AnswerNextModal([&](QWidget* modal) {
        answered = qobject_cast<QFileDialog*>(modal) != nullptr;
        SaveAs(modal, path);
    });
    window->SpeedButton1->click();

    // Stays false both when nothing opened and when the modal was something other than a file
    // dialog.
    QVERIFY(answered);
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(ReadTestFile(path), window->Memo1->Text());
    if (typed.isEmpty())
        QCOMPARE(QFileInfo(path).size(), 0);
}

// A conversation long enough that most of it is kept compressed is saved byte for byte.
void TestConversations::saveConversationKeptCompressed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("larga.txt");
    // No connection is needed: the lines go straight into Memo1 and nothing is sent.
    TForm4* window = openPrivate("ana");
    QByteArray expected;
    for (int i = 0; i < 12000; ++i) {
        const QByteArray line = "<ana> mensaje " + QByteArray::number(i) + " con \xc3\xb1 y \xf1 " +
                                QByteArray(i % 60, char('a' + i % 26));
        window->Memo1->Append(line);
        // Append() takes a line without its end, while the saved text has one after each line, so
        // it is added here.
        expected += line + "\r\n";
    }
    // Guards the premise of the test: with fewer compressed blocks, a passing comparison would say
    // little about reading them back.
    QVERIFY(window->Memo1->Store().CompressedBlocks() >= 2);

    UnexpectedBoxes boxes;
    AnswerNextModal([&](QWidget* modal) { SaveAs(modal, path); });
    window->SpeedButton1->click();
    QCOMPARE(boxes.Texts(), QStringList());
    // Compared with text built apart from the window, not with Memo1->Text(), so an error shared
    // by Text() and the save would still show.
    QCOMPARE(ReadTestFile(path), expected);
}

// Saves once, then clicks the same button again and reads which file the second dialog proposes.
void TestConversations::saveDialogStartsFromLastPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("primera.txt");
    QVERIFY(connectClient());
    TForm4* window = openPrivate("ana");
    AnswerNextModal([&](QWidget* modal) { SaveAs(modal, path); });
    window->SpeedButton1->click();
    QVERIFY(QFile::exists(path));

    QStringList offered;
    AnswerNextModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            offered = dialog->selectedFiles();
        // Closed whatever kind of modal it is, since click() would not return otherwise. If it was
        // no file dialog, offered stays empty and the comparison fails.
        CloseModal(modal);
    });
    window->SpeedButton1->click();
    QCOMPARE(offered, QStringList{path});
}

// The save dialog's columns say what a folder is in Spanish, and each heading shows whole at the
// dialog's own size.
void TestConversations::saveDialogSpanishAndReadable()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(WriteTestFile(dir.filePath("notas.txt"), "hola\r\n"));
    TForm4* window = openPrivate("ana");
    QString folderType;
    QString folderDate;
    QStringList headings;
    QStringList cut;
    // The handler only collects, and the comparisons wait until click() has returned. A failing
    // QCOMPARE in here would return from the lambda and leave the dialog open.
    AnswerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* tree = modal->findChild<QTreeView*>();
        if (dialog && tree) {
            dialog->setViewMode(QFileDialog::Detail);
            dialog->setDirectory(dir.path());
            // The folder's row as the list shows it.
            QAbstractItemModel* model = tree->model();
            QModelIndex sub;
            // The file dialog's model reads a folder in the background, so the row and its type
            // may turn up late. Both are awaited for up to 5 seconds, and "<not read>" then marks
            // a timeout in the failure message.
            const bool read = QTest::qWaitFor(
                [&] {
                    for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row)
                        if (const QModelIndex name = model->index(row, 0, tree->rootIndex());
                            name.data().toString() == QLatin1String("sub"))
                            sub = name;
                    return sub.isValid() && !sub.siblingAtColumn(2).data().toString().isEmpty();
                },
                5000);
            folderType = read ? sub.siblingAtColumn(2).data().toString() : "<not read>";
            folderDate = read ? sub.siblingAtColumn(3).data().toString() : "<not read>";
            QHeaderView* header = tree->header();
            const int margin =
                header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QString text = model->headerData(i, Qt::Horizontal).toString();
                headings.append(text);
                // The width a heading needs is that of its text plus the style's margin on both
                // sides.
                const int needed = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
                // A heading is cut if its section is narrower than it needs, or if the section
                // runs past the visible part. One that starts at 480 and is 100 wide ends at 580,
                // so a viewport of 554 would cut it.
                if (header->sectionSize(i) < needed ||
                    header->sectionViewportPosition(i) + header->sectionSize(i) >
                        header->viewport()->width())
                    cut.append(QStringLiteral("%1: %2 px wide, needs %3, from %4 of %5")
                                   .arg(text)
                                   .arg(header->sectionSize(i))
                                   .arg(needed)
                                   .arg(header->sectionViewportPosition(i))
                                   .arg(header->viewport()->width()));
            }
        }
        CloseModal(modal);
    });
    window->SpeedButton1->click();
    QCOMPARE(headings, QStringList({"Nombre", "Tamaño", "Tipo", "Última modificación"}));
    // Joining the descriptions and comparing them with an empty string puts the measured widths in
    // the failure message.
    QCOMPARE(cut.join(", "), QString());
    QCOMPARE(folderType, QStringLiteral("Carpeta"));
    // The date in Spanish, as the client's other texts, whatever the system's language.
    QCOMPARE(folderDate,
             QLocale(QLocale::Spanish, QLocale::Spain)
                 .toString(QFileInfo(dir.filePath(QStringLiteral("sub"))).lastModified(),
                           QLocale::ShortFormat));
}

void TestConversations::columnsFitHeadings_data()
{
    QTest::addColumn<std::vector<int>>("widths");
    QTest::addColumn<std::vector<int>>("needed");
    QTest::addColumn<int>("width");
    QTest::addColumn<std::vector<int>>("fitted");
    QTest::addColumn<int>("widen");
    QTest::newRow("every heading fits")
        << std::vector{200, 60} << std::vector{50, 40} << 300 << std::vector{200, 60} << 0;
    // The last column needs 123 and has 110. Growing it by 13 takes the sum from 470 to 483, still
    // within 554, so the table itself need not widen.
    QTest::newRow("the last one grows into room left")
        << std::vector{250, 60, 50, 110} << std::vector{60, 60, 40, 123} << 554
        << std::vector{250, 60, 50, 123} << 0;
    // The last column grows from 80 to 130, which makes 330 in a table of 300, hence 30 more.
    QTest::newRow("growing past the table widens it")
        << std::vector{200, 80} << std::vector{60, 130} << 300 << std::vector{200, 130} << 30;
    // The columns add up to 400 before the growth and 420 after it. The expected 70 is 420 less
    // 350: the whole overflow, not just the 20 that the last column gained.
    QTest::newRow("columns wider than the table already: only the growth widens it")
        << std::vector{300, 100} << std::vector{60, 120} << 350 << std::vector{300, 120} << 70;
    // With empty lists there is no last column to grow, and the result must be empty too.
    QTest::newRow("no columns") << std::vector<int>{} << std::vector<int>{} << 300
                                << std::vector<int>{} << 0;
}

void TestConversations::columnsFitHeadings()
{
    QFETCH(std::vector<int>, widths);
    QFETCH(std::vector<int>, needed);
    QFETCH(int, width);
    QFETCH(std::vector<int>, fitted);
    QFETCH(int, widen);
    const ColumnFit fit = FitColumns(widths, needed, width);
    QCOMPARE(fit.widths, fitted);
    QCOMPARE(fit.widen, widen);
}

// A save that succeeds comes first, so that the failing one has an earlier file and a longer
// conversation it could damage.
void TestConversations::saveFailureShownAndNothingChanged()
{
    QTemporaryDir dir;
    const QString good = dir.filePath("buena.txt");
    // The folder in this path is never made, so the file cannot be created.
    const QString bad = dir.filePath("no-existe/mala.txt");
    QVERIFY(connectClient());
    QPointer<TForm4> window = openPrivate("ana");
    typeAndEnter(window, "uno");
    AnswerNextModal([&](QWidget* modal) { SaveAs(modal, good); });
    window->SpeedButton1->click();
    const QByteArray saved = ReadTestFile(good);
    QCOMPARE(saved, QByteArray("<pepe> uno\r\n"));

    typeAndEnter(window, "dos");
    const QByteArray conversation = window->Memo1->Text();
    QString text;
    QString caption;
    AnswerNextModal([&](QWidget* modal) {
        SaveAs(modal, bad);
        // Arranged from inside the dialog's handler, because the error box comes up only after the
        // dialog has been accepted.
        AnswerMessageBox(&text, &caption);
    });
    window->SpeedButton1->click();

    QCOMPARE(text, "Cannot create file " + QDir::toNativeSeparators(bad));
    QCOMPARE(caption, QStringLiteral("Parlotex"));
    QVERIFY(!QFile::exists(bad));
    // The earlier file still holds just the first line, although the conversation has two by now.
    QCOMPARE(ReadTestFile(good), saved);
    QTest::qWait(50);
    QVERIFY(window);
    QCOMPARE(frame().MDIChildCount(), 2);
    QCOMPARE(window->Memo1->Text(), conversation);
}

// ---- a window whose connection ends while one of its handlers runs ----

void TestConversations::enterWhenConnectionGone_data()
{
    QTest::addColumn<QString>("how");
    // The client has seen the end but not yet reported it: the send itself ends the session.
    QTest::newRow("end seen, not yet reported") << "during notification";
    // The peer reset the connection: the send meets the failure.
    QTest::newRow("connection reset") << "reset";
    // The peer closed: the send finds the end, or it goes out and the end comes afterwards.
    QTest::newRow("connection closed") << "closed";
}

// Presses Enter on a connection that has ended in one of three ways. All of them must lead to the
// same state: no windows left, the private window deleted, the end told and the menu as when
// disconnected.
void TestConversations::enterWhenConnectionGone()
{
    QFETCH(QString, how);
    QVERIFY(connectClient());
    QPointer<TForm4> window = openPrivate("ana");
    window->Edit1->setText("hola");
    QString told;
    AnswerMessageBox(&told);

    if (how == "during notification") {
        // The end reaches the client's system while its event loop does not run; a timer
        // already due then fires on the turn that takes the end in, after it, before the
        // queued report of the end.
        bool pressed = false;
        QTimer press;
        press.setSingleShot(true);
        connect(&press, &QTimer::timeout, this, [&] {
            // If the end had been reported first, the window would be gone. Returning then leaves
            // pressed false, and the test fails at the wait below without touching a deleted
            // window.
            if (!window)
                return;
            pressed = true;
            QCOMPARE(frame().MDIChildCount(), 2); // the end is not reported yet
            QTest::keyClick(window->Edit1, Qt::Key_Return);
            // Taken away while its own handler ran, the window is still out of the list.
            QCOMPARE(frame().MDIChildCount(), 0);
        });
        press.start(0);
        server_->closePeer();
        // Unlike qWait(), msleep() runs no events, so the end arrives while the client cannot
        // react. Events run again in the QTRY_VERIFY that follows.
        QThread::msleep(50);
        QTRY_VERIFY(pressed);
    } else {
        how == "reset" ? server_->resetPeer() : server_->closePeer();
        QTest::keyClick(window->Edit1, Qt::Key_Return);
    }

    QTRY_COMPARE(frame().MDIChildCount(), 0);
    // Leaving the window list and being deleted are separate steps, so each has its own wait.
    QTRY_VERIFY(window.isNull());
    // The end is told once the handler that found it is over.
    QTRY_VERIFY(!told.isEmpty());
    QCOMPARE(menuState(), kDisconnectedMenu);
}

void TestConversations::serverClosesWhileSaveDialogOpen_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("dialog accepted") << true;
    QTest::newRow("dialog cancelled") << false;
}

// The connection ends while the window's own click handler is still waiting for the dialog. The
// window must leave the list at once, yet its conversation has to stay usable until the handler is
// over, so that accepting the dialog still saves all of it.
void TestConversations::serverClosesWhileSaveDialogOpen()
{
    QFETCH(bool, accept);
    QTemporaryDir dir;
    const QString path = dir.filePath("conversacion.txt");
    QVERIFY(connectClient());
    QPointer<TForm4> window = openPrivate("ana");
    typeAndEnter(window, "hola");
    // Copied now, since the window may be gone by the time the file is compared.
    const QByteArray conversation = window->Memo1->Text();

    bool goneWhileOpen = false;
    QString told;
    AnswerNextModal([&](QWidget* modal) {
        server_->closePeer();
        // The end is told over the open dialog.
        AnswerMessageBox(&told);
        // The dialog pointer is copied into the inner lambdas, because the outer one has returned
        // by the time they run. The test's locals outlive them, as click() is still waiting.
        WhenReady(
            modal, [&] { return frame().MDIChildCount() == 0 && !told.isEmpty(); },
            [&, modal](bool gone) {
                goneWhileOpen = gone && modal->isVisible();
                // Let the dialog's own loop run on, where a premature deletion shows.
                QTimer::singleShot(
                    100, modal, [&, modal] { accept ? SaveAs(modal, path) : CloseModal(modal); });
            });
    });
    window->SpeedButton1->click();

    QVERIFY(goneWhileOpen);
    if (accept)
        QCOMPARE(ReadTestFile(path), conversation);
    else
        QVERIFY(!QFile::exists(path));
    QTRY_VERIFY(window.isNull());
    QCOMPARE(frame().MDIChildCount(), 0);
    QCOMPARE(told, QStringLiteral("El servidor ha cerrado la conexión."));
}

// The counterpart for the status window: here it is close() that is still waiting, inside the box
// that refuses it, when the connection ends.
void TestConversations::serverClosesWhileStatusCloseBoxOpen()
{
    QVERIFY(connectClient());
    QPointer<TForm4> window = status();
    bool goneWhileOpen = false;
    QString told;
    AnswerNextModal([&](QWidget* box) {
        server_->closePeer();
        // The end is told in a box of its own, over the open one.
        AnswerMessageBox(&told, nullptr, box);
        WhenReady(
            box, [&] { return frame().MDIChildCount() == 0 && !told.isEmpty(); },
            [&, box](bool gone) {
                goneWhileOpen = gone && box->isVisible();
                QTimer::singleShot(100, box, [box] { CloseModal(box); });
            });
    });
    window->close();
    // Checked without waiting, because close() returns only after its box has been closed.
    QVERIFY(goneWhileOpen);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(told, QStringLiteral("El servidor ha cerrado la conexión."));
    QCOMPARE(menuState(), kDisconnectedMenu);
}

// The class is declared in a .cpp file with Q_OBJECT, so the generated .moc has to be included at
// the end of this same file.
int main(int argc, char** argv)
{
    return RunAppTests<TestConversations>(argc, argv);
}

#include "test_conversations.moc"
