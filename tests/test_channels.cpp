// Channel windows, the channel chooser and joining, through the real windows and dialogs
// against the loopback server.
#include "support/AppFixture.h"
#include "support/Paste.h"

#include "platform/Application.h"
#include "protocol/NickList.h"
#include "settings/Unit5.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"
#include "windows/Unit4.h"

#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// The server's mode line for the client's own nick. Its arrival makes the client write kConnected
// into the status window and open the channel chooser, so the tests send it to have the chooser
// open without the menu.
const QByteArray kModeLine = ":pepe MODE pepe :+i\r\n";
const QByteArray kConnected = "Conectado al Servidor , puede entrar en un Canal";

TForm5* AsChooser(QWidget* modal)
{
    // Gives null for any other dialog, which the answers below use to tell the chooser from an
    // unexpected box.
    return qobject_cast<TForm5*>(modal);
}

// Answers the next chooser: types text in its field and presses "Entrar".
void EnterChannel(const QString& text)
{
    // Has to be called before the action that opens the chooser, because that action returns only
    // when the dialog is closed. The text is captured by value, since the answer runs after this
    // function has returned.
    AnswerNextModal([text](QWidget* modal) {
        if (TForm5* chooser = AsChooser(modal)) {
            chooser->Edit1->setText(text);
            chooser->BitBtn1->click();
        } else {
            CloseModal(modal);
        }
    });
}

void TypeAndEnter(QLineEdit* field, const QString& text)
{
    // The character travels as the event's text with an unknown key. Characters such as "¿" and
    // "é" have no key of their own that could be named here.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

// Each test gets a fixture of its own from init(), with a server, files and windows that no other
// test has touched. The tests share the helpers below and app_, which a test may also replace, as
// savedBytesAreSentAndKept() does.
class TestChannels : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void modeLineOpensChooserAndEnterJoins();
    void chooserEndings_data();
    void chooserEndings();
    void joiningAnOpenChannelBringsItsWindow();
    void everyShowingStartsInTheChannelField();
    void typingSendsToTheChannel();
    void closingLeavesTheChannel();
    void privateWindowsFromTheNickListGoWithTheirChannel();
    void doubleClickOnAnExistingPeerDoesNothing();
    void enterInTheNickListOpensAsADoubleClick_data();
    void enterInTheNickListOpensAsADoubleClick();
    void secondModeLineWhileChooserOpen();
    void connectionEndsWhileChooserOpen();
    void channelFile();
    void addingChannels_data();
    void addingChannels();
    void removingChannels();
    void missingAndUnwritableFile();
    void pastesKeepTheirFirstLine_data();
    void pastesKeepTheirFirstLine();
    void removingTwicePicksNothing();
    void restoringFromMinimisedKeepsAdditions();
    void savedBytesAreSentAndKept();

private:
    TForm1& frame() { return app_->frame(); }
    TForm5& chooser() { return app_->forms->Form5; }
    // Gives null when there is no status window, for instance after the connection has ended.
    TForm4* status() { return static_cast<TForm4*>(app_->windows("#Status").value(0)); }
    TForm2* channel(const QByteArray& caption)
    {
        // The caption alone isn't enough to go by: the kind is compared before the cast, so that a
        // window of another kind with the same caption is never treated as a TForm2. The caption
        // includes the "#" and is compared as written.
        for (ConversationWindow* window : app_->windows(caption))
            if (window->Kind() == WindowKind::Channel)
                return static_cast<TForm2*>(window);
        return nullptr;
    }
    // Connects, then joins caption's channel through the menu.
    TForm2* join(const QString& name);
    // Shows the chooser from the menu with Canales.cfg holding channels; inChooser acts in it
    // and must close it.
    void inChooser(const QByteArray& channels, std::function<void(TForm5&)> inChooser);
    QStringList listed();
    void doubleClick(TForm2* window, int row);

    // Held by pointer so that cleanup() can destroy the whole client and server between two tests
    // and look at the result afterwards.
    std::unique_ptr<AppFixture> app_;
};

void TestChannels::init()
{
    app_ = std::make_unique<AppFixture>();
    QVERIFY(app_->server.listening());
}

void TestChannels::cleanup()
{
    // The list is copied because the fixture that owns it goes next. The check comes last: a
    // failing QVERIFY2 returns at once, and the fixture would then outlive the test.
    const QStringList stuck = app_->stuckDialogs;
    app_.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable("unanswered: " + stuck.join(", ")));
}

TForm2* TestChannels::join(const QString& name)
{
    // The answer is prepared first, then the menu entry runs the chooser to its end. A connection
    // must already exist, as the body makes none. The result is null when no window has exactly
    // this caption, also when the join only brought forward one with other letters.
    EnterChannel(name);
    frame().EntrarenCanal1->trigger();
    return channel("#" + name.toUtf8());
}

void TestChannels::doubleClick(TForm2* window, int row)
{
    const QModelIndex index = window->ListBox1->model()->index(row, 0);
    // The view lays its rows out from the event loop, as it does before a user can click.
    QVERIFY(QTest::qWaitFor([&] { return window->ListBox1->visualRect(index).isValid(); }));
    // The row is made current before the mouse is used, so that the selection is right even before
    // the first click arrives.
    window->ListBox1->setCurrentIndex(index);
    const QRect cell = window->ListBox1->visualRect(index);
    // A double click as the window system delivers it: a click, then the second press.
    QTest::mouseClick(window->ListBox1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(window->ListBox1->viewport(), Qt::LeftButton, {}, cell.center());
}

void TestChannels::modeLineOpensChooserAndEnterJoins()
{
    // The chooser must open by itself here: nothing triggers the menu entry, only the server's
    // line. The variables captured by reference stay alive because the test waits below until the
    // channel's window exists.
    QVERIFY(app_->connectClient());
    bool chooserShown = false;
    QByteArray statusWhenShown;
    AnswerNextModal([&](QWidget* modal) {
        chooserShown = AsChooser(modal) != nullptr;
        statusWhenShown = status()->Memo1->Text();
        chooser().Edit1->setText("  #linux ");
        chooser().BitBtn1->click();
    });
    app_->server.send(kModeLine);
    QVERIFY(QTest::qWaitFor([&] { return channel("#linux") != nullptr; }, 5000));
    // The window can exist before the server has read the JOIN. The sync makes sure that
    // everything sent so far has arrived before it is compared.
    QVERIFY(app_->server.sync());

    QVERIFY(chooserShown);
    QVERIFY(statusWhenShown.endsWith(kConnected + "\r\n"));
    // The blanks and the "#" typed in the field are removed from the choice. The "#" is put back
    // for the JOIN and for the window's caption, but the notice in the status window shows the
    // name without it.
    QCOMPARE(chooser().CanalElegido, QByteArray("linux"));
    QCOMPARE(app_->server.receivedBeforeSync(), QByteArray("JOIN #linux\r\n"));
    QVERIFY(status()->Memo1->Text().contains("Entrando en el Canal linux\r\n"));
    TForm2* window = channel("#linux");
    QCOMPARE(frame().MDIChildren(0), window); // in front
    QCOMPARE(window->Nicks()->Count(), 0);
    QCOMPARE(window->Memo1->Text(), QByteArray());
    QCOMPARE(window->windowTitle(), QStringLiteral("#linux"));
}

void TestChannels::chooserEndings_data()
{
    QTest::addColumn<QString>("ending");
    // What is chosen decides what is sent: an empty choice sends nothing, any other is joined with
    // one "#" in front. opened counts the windows added, so a join of the channel that is already
    // open gives 0.
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("opened");
    // The previous "Entrar" chose "viejo", whose window is open.
    QTest::newRow("Cancelar") << "cancel" << QByteArray() << QByteArray() << 0;
    QTest::newRow("Escape") << "escape" << QByteArray() << QByteArray() << 0;
    // The close box leaves CanalElegido as the previous showing set it. So "viejo" is joined once
    // more, and its open window is used again. "Cancelar" and Escape, in contrast, empty the
    // choice.
    QTest::newRow("close box keeps the last choice")
        << "close" << QByteArray("viejo") << QByteArray("JOIN #viejo\r\n") << 0;
    QTest::newRow("a lone # is no channel") << "#" << QByteArray() << QByteArray() << 0;
    // Only one "#" is taken off: "##x" becomes "#x", and the JOIN puts one in front again.
    QTest::newRow("two # keep one")
        << "##x" << QByteArray("#x") << QByteArray("JOIN ##x\r\n") << 1;
}

void TestChannels::chooserEndings()
{
    QFETCH(QString, ending);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, sent);
    QFETCH(int, opened);
    QVERIFY(app_->connectClient());
    QVERIFY(join("viejo"));
    QVERIFY(app_->server.sync());
    // The set-up has sent a JOIN #viejo of its own, which the sync above has brought in. Without
    // clearing it would be taken for the ending's, as the "close" row expects exactly that line.
    app_->server.received.clear();
    const int windowsBefore = frame().MDIChildCount();

    AnswerNextModal([ending](QWidget* modal) {
        TForm5* dialog = AsChooser(modal);
        if (!dialog)
            return CloseModal(modal);
        // The chooser is ended in the way the row names. Any text other than the three names is
        // typed into the field and confirmed with "Entrar".
        if (ending == "cancel")
            dialog->BitBtn2->click();
        else if (ending == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (ending == "close")
            dialog->close();
        else {
            dialog->Edit1->setText(ending);
            dialog->BitBtn1->click();
        }
    });
    frame().EntrarenCanal1->trigger();
    QVERIFY(app_->server.sync());

    QCOMPARE(chooser().CanalElegido, chosen);
    QCOMPARE(app_->server.receivedBeforeSync(), sent);
    QCOMPARE(frame().MDIChildCount(), windowsBefore + opened);
}

void TestChannels::joiningAnOpenChannelBringsItsWindow()
{
    QVERIFY(app_->connectClient());
    TForm2* joined = join("linux");
    QVERIFY(joined);
    // The line leaves a mark in the window, by which the end of the test can tell that the window
    // was kept with its contents and not made anew.
    TypeAndEnter(joined->Edit1, "hola");
    QVERIFY(join("debian"));
    // Joining "debian" put another window in front, and now this one is minimized too. Both have
    // to be undone by the second join.
    joined->showMinimized();
    const int windowsBefore = frame().MDIChildCount();

    // The same channel in other letters: the server sees one channel.
    QCOMPARE(join("Linux"), nullptr);
    // The join above gives null because no window is captioned "#Linux": the open one keeps its
    // first spelling, while the JOIN goes out as typed.
    QVERIFY(app_->server.sync());
    QVERIFY(app_->server.receivedBeforeSync().endsWith("JOIN #Linux\r\n"));
    QCOMPARE(frame().MDIChildCount(), windowsBefore);
    QCOMPARE(frame().MDIChildren(0), joined);
    QVERIFY(!joined->isMinimized());
    QVERIFY(QTest::qWaitFor([&] { return frame().focusWidget() == joined->Edit1; }));
    QVERIFY(joined->Memo1->Text().endsWith("> hola\r\n"));
}

void TestChannels::everyShowingStartsInTheChannelField()
{
    QVERIFY(app_->connectClient());
    // The second round is the one that matters: by then the field holds "linux" from the first,
    // and the keyboard was left on the button. Both must be put right on showing, with the whole
    // text selected so that typing replaces it.
    for (const char* typed : {"linux", "debian"}) {
        bool startsInField = false;
        AnswerNextModal([&](QWidget* modal) {
            TForm5* dialog = AsChooser(modal);
            startsInField = dialog->focusWidget() == dialog->Edit1 &&
                            dialog->Edit1->selectedText() == dialog->Edit1->text();
            dialog->Edit1->setText(typed);
            // Leaves the keyboard on "Entrar", as a click on it does.
            dialog->BitBtn1->setFocus();
            dialog->BitBtn1->click();
        });
        frame().EntrarenCanal1->trigger();
        QVERIFY2(startsInField, typed);
        QVERIFY(channel(QByteArray("#") + typed));
    }
}

void TestChannels::typingSendsToTheChannel()
{
    QVERIFY(app_->connectClient());
    TForm2* window = join("linux");
    QVERIFY(window);
    // The nick is changed after joining. The line in the window must show the new one, so it is
    // read when the line is sent and not when the window is made.
    app_->settings().Edit5->setText("juana");
    TypeAndEnter(window->Edit1, "hola, ¿qué tal?");
    QVERIFY(app_->server.sync());

    // The JOIN is still among the received lines, so only the end is compared.
    QVERIFY(app_->server.receivedBeforeSync().endsWith("PRIVMSG #linux :hola, ¿qué tal?\r\n"));
    QCOMPARE(window->Memo1->Text(), QByteArray("<juana> hola, ¿qué tal?\r\n"));
    QCOMPARE(window->Edit1->text(), QString());
}

void TestChannels::closingLeavesTheChannel()
{
    QVERIFY(app_->connectClient());
    TForm2* window = join("linux");
    QVERIFY(window);
    QVERIFY(app_->server.sync());
    app_->server.received.clear();
    // The window destroys itself after closing, from the event loop. A QPointer turns null then,
    // where a plain pointer would be left dangling.
    QPointer<TForm2> watched = window;

    UnexpectedBoxes boxes; // nothing is asked
    window->close();
    QVERIFY(app_->server.sync());

    QVERIFY(app_->server.waitForSent("PART #linux\r\n"));
    // Counted without the channel's name, so that a second notice would be noticed in whatever
    // form it came.
    QCOMPARE(status()->Memo1->Text().count("Saliendo del Canal "), 1);
    QVERIFY(status()->Memo1->Text().contains("Saliendo del Canal #linux\r\n"));
    QVERIFY(QTest::qWaitFor([&] { return watched.isNull(); }, 5000));
    QCOMPARE(boxes.Texts(), QStringList());
}

void TestChannels::privateWindowsFromTheNickListGoWithTheirChannel()
{
    QVERIFY(app_->connectClient());
    TForm2* first = join("linux");
    QVERIFY(first);
    first->Nicks()->AppendMany({"ana", "luis"});
    doubleClick(first, 0);
    QPointer<ConversationWindow> ana = app_->windows("ana").value(0);
    QVERIFY(ana);
    QCOMPARE(frame().MDIChildren(0), ana.data());
    // Opened through the main window and not from the nick list, so "eva" belongs to no channel.
    // It must survive the closing of "linux", while "ana", opened by the double click, must go.
    QPointer<ConversationWindow> other =
        frame().OpenPrivateWindow("eva") ? app_->windows("eva").value(0) : nullptr;
    QVERIFY(other);

    first->close();
    QVERIFY(QTest::qWaitFor([&] { return ana.isNull(); }, 5000));
    QVERIFY(app_->windows("ana").isEmpty());
    QVERIFY(other);

    // The same when the connection ends: everything goes, owned windows with their owner.
    TForm2* second = join("debian");
    QVERIFY(second);
    second->Nicks()->Append("luis");
    doubleClick(second, 0);
    QVERIFY(!app_->windows("luis").isEmpty());
    QString told;
    // The box that tells the end of the connection is modal, so its answer has to be waiting
    // before the server closes.
    AnswerMessageBox(&told);
    app_->server.closePeer();
    // Owned windows could be reached twice here, once through their channel and once on their own.
    // The count must still come down to zero, with the private window of "luis" among them.
    QVERIFY(QTest::qWaitFor([&] { return frame().MDIChildCount() == 0; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return !told.isEmpty(); }, 5000));
}

void TestChannels::doubleClickOnAnExistingPeerDoesNothing()
{
    QVERIFY(app_->connectClient());
    TForm2* window = join("linux");
    QVERIFY(window);
    window->Nicks()->AppendMany({"Pepe", "luis"});
    // This window differs from the first nick in its letters only. Nicks are compared as written,
    // so the double click on "Pepe" further down still opens a window.
    frame().OpenPrivateWindow("pepe");
    doubleClick(window, 1);
    const int count = frame().MDIChildCount();
    // The count was taken after the first double click opened the window, so any increase now
    // would be a second one for the same nick.
    doubleClick(window, 1); // luis has a window now
    QCOMPARE(frame().MDIChildCount(), count);
    doubleClick(window, 0); // Pepe is not pepe
    QCOMPARE(app_->windows("Pepe").size(), 1);
    // A double click below the last nick opens nothing.
    window->ListBox1->clearSelection();
    const int before = frame().MDIChildCount();
    // Subtracting a point of -2,2 from the bottom left corner gives a spot two pixels to the right
    // and two up: inside the list, but far below its two rows.
    QTest::mouseDClick(window->ListBox1->viewport(), Qt::LeftButton, {},
                       window->ListBox1->viewport()->rect().bottomLeft() - QPoint(-2, 2));
    QCOMPARE(frame().MDIChildCount(), before);
}

void TestChannels::enterInTheNickListOpensAsADoubleClick_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
    // Qt reports the keypad's Enter as a key of its own with the keypad modifier set. A handler
    // that looks only for Return, or only for keys without modifiers, would miss it.
    QTest::newRow("the keypad's Enter")
        << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestChannels::enterInTheNickListOpensAsADoubleClick()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QVERIFY(app_->connectClient());
    TForm2* window = join("linux");
    QVERIFY(window);
    window->Nicks()->AppendMany({"ana", "luis"});
    QListView* list = window->ListBox1;
    const auto enterOn = [&](int row) {
        // Opening a private window makes that one active, so the channel's window has to be
        // activated again before its list can take the keyboard for the next key.
        frame().ClientArea->setActiveSubWindow(window);
        list->setFocus(Qt::OtherFocusReason);
        list->setCurrentIndex(list->model()->index(row, 0));
        QTest::keyClick(list, key, modifiers);
    };

    enterOn(1);
    QCOMPARE(app_->windows("luis").size(), 1);
    ConversationWindow* luis = app_->windows("luis").constFirst();
    QCOMPARE(frame().ClientArea->activeSubWindow(), luis);
    // The keyboard moves to the new window's field from the event loop, so this comparison is
    // repeated until it holds or times out.
    QTRY_COMPARE(frame().focusWidget(), luis->InputField());

    // The double click's rules: a nick with a window opens no other, no selection opens none.
    const int count = frame().MDIChildCount();
    enterOn(1);
    QCOMPARE(frame().MDIChildCount(), count);
    // The nick's existing window isn't even brought to the front: the channel stays active.
    QCOMPARE(frame().ClientArea->activeSubWindow(), window);
    list->clearSelection();
    // Clearing the selection leaves the current index on "luis". The key must go by the selection,
    // or it would act on a nick that isn't marked.
    QTest::keyClick(list, key, modifiers);
    QCOMPARE(frame().MDIChildCount(), count);
}

void TestChannels::secondModeLineWhileChooserOpen()
{
    QVERIFY(app_->connectClient());
    QByteArray statusText;
    bool secondDialog = false;
    AnswerNextModal([&](QWidget* modal) {
        // The PING goes right behind the mode line. Its PONG shows that the client has handled
        // both while the dialog was still open, so what is read then is complete.
        app_->server.send(kModeLine + "PING :tras\r\n");
        WhenReady(
            modal, [&] { return app_->server.received.endsWith("PONG tras\r\n"); },
            [&, modal](bool) {
                statusText = status()->Memo1->Text();
                // Compared while the first chooser is open. Were another dialog opened on top,
                // that one would be the active modal widget.
                secondDialog = QApplication::activeModalWidget() != modal;
                chooser().BitBtn2->click();
            });
    });
    app_->server.send(kModeLine);
    QVERIFY(QTest::qWaitFor([&] { return !statusText.isEmpty(); }, 5000));
    QVERIFY(app_->server.sync());

    // The second line writes its notice, cannot open the open dialog, and the line after it
    // is handled all the same.
    QCOMPARE(statusText.count(kConnected), 2);
    QVERIFY(!secondDialog);
    QVERIFY(app_->server.received.contains("PONG tras\r\n"));
}

void TestChannels::connectionEndsWhileChooserOpen()
{
    QVERIFY(app_->connectClient());
    // The status window is destroyed when the connection ends, in the middle of this test, so it
    // is watched through a QPointer.
    QPointer<TForm4> statusWindow = status();
    QString told;
    AnswerNextModal([&](QWidget* modal) {
        app_->server.closePeer();
        // The end is told over the open dialog.
        AnswerMessageBox(&told);
        // Both signs are awaited, the window gone and the box answered. Only then is "Entrar"
        // pressed, so the choice is certain to come after the end of the connection.
        WhenReady(
            modal, [&] { return statusWindow.isNull() && !told.isEmpty(); },
            [&](bool) {
                chooser().Edit1->setText("linux");
                chooser().BitBtn1->click();
            });
    });
    app_->server.send(kModeLine);
    QVERIFY(QTest::qWaitFor([&] { return !told.isEmpty() && !chooser().isVisible(); }, 5000));
    // Gives a join that was only queued the chance to run. Without it the checks below could pass
    // too early.
    QCoreApplication::processEvents();

    // The end was told while the chooser was open: "Entrar" then joins nothing.
    QCOMPARE(chooser().CanalElegido, QByteArray("linux"));
    QCOMPARE(channel("#linux"), nullptr);
    QCOMPARE(frame().MDIChildCount(), 0);
    QVERIFY(statusWindow.isNull());
    QCOMPARE(app_->windows("#Status").size(), 0);
    QVERIFY(!app_->server.received.contains("JOIN"));
}

void TestChannels::channelFile()
{
    // The file is unsorted and mixes both kinds of line ends. It is read all the same, and closing
    // the chooser writes it back sorted with CR LF after each entry, although no entry was added
    // or removed.
    QVERIFY(WriteTestFile(app_->path("Canales.cfg"), "zeta\r\n#foo\r\nAlfa\nbeta\r\n"));
    AnswerNextModal([&](QWidget* modal) {
        TForm5* dialog = AsChooser(modal);
        QStringList listed;
        for (int i = 0; dialog && i < dialog->ListBox1->count(); ++i)
            listed << dialog->ListBox1->item(i)->text();
        QCOMPARE(listed, (QStringList{"#foo", "Alfa", "beta", "zeta"}));
        dialog->ListBox1->setCurrentRow(0); // picking copies the entry into the field
        QCOMPARE(dialog->Edit1->text(), QStringLiteral("#foo"));
        dialog->BitBtn1->click();
    });
    QVERIFY(app_->connectClient());
    frame().EntrarenCanal1->trigger();

    // The "#" of the entry appears in the list and stays in the file. It is taken off only for the
    // choice.
    QCOMPARE(chooser().CanalElegido, QByteArray("foo"));
    QVERIFY(channel("#foo"));
    QCOMPARE(ReadTestFile(app_->path("Canales.cfg")),
             QByteArray("#foo\r\nAlfa\r\nbeta\r\nzeta\r\n"));
}

void TestChannels::addingChannels_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    // Serves twice: as what the list shows after the input box, and, one entry to a line, as what
    // the file holds after closing.
    QTest::addColumn<QStringList>("listed");
    // The list holds linux at first.
    QTest::newRow("sorted place") << "Debian" << true << QStringList{"Debian", "linux"};
    // The blanks and the "#" go first, then the name is compared without regard to case. It is a
    // duplicate, and the entry that was there keeps its spelling.
    QTest::newRow("same name, other case, blanks and #")
        << "  #Linux " << true << QStringList{"linux"};
    QTest::newRow("cancelled") << "debian" << false << QStringList{"linux"};
    QTest::newRow("empty") << "" << true << QStringList{"linux"};
    QTest::newRow("empty once trimmed") << " # " << true << QStringList{"linux"};
}

void TestChannels::addingChannels()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QStringList, listed);
    QVERIFY(WriteTestFile(app_->path("Canales.cfg"), "linux\r\n"));
    QString caption, prompt;
    QStringList shown;
    AnswerNextModal([&](QWidget* modal) {
        // The input box opens inside the click and holds it until it is answered, so its answer is
        // set up first. The outer lambda is itself running as the answer to the chooser.
        AnswerInputBox(typed, ok, &caption, &prompt);
        AsChooser(modal)->SpeedButton1->click();
        for (int i = 0; i < chooser().ListBox1->count(); ++i)
            shown << chooser().ListBox1->item(i)->text();
        // "Cancelar" gives up only the choice of a channel. The list is written nevertheless, as
        // the comparison with the file below shows.
        chooser().BitBtn2->click();
    });
    QVERIFY(app_->connectClient());
    frame().EntrarenCanal1->trigger();

    QCOMPARE(caption, QStringLiteral("Nuevo Canal"));
    QCOMPARE(prompt, QStringLiteral("Nombre del Canal ( sin # ) "));
    QCOMPARE(shown, listed);
    QCOMPARE(ReadTestFile(app_->path("Canales.cfg")), (listed.join("\r\n") + "\r\n").toUtf8());
}

void TestChannels::removingChannels()
{
    QVERIFY(WriteTestFile(app_->path("Canales.cfg"), "a\r\nb\r\n"));
    QStringList questions;
    AnswerNextModal([&](QWidget* modal) {
        TForm5* dialog = AsChooser(modal);
        // None selected: asked, and Yes removes nothing.
        AnswerNextModal([&](QWidget* box) {
            questions << qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
        dialog->ListBox1->clearSelection();
        dialog->SpeedButton2->click();
        QCOMPARE(dialog->ListBox1->count(), 2);
        // From here the list shrinks from "b" being removed to "a" being the only row, which is
        // then removed as row 0. The last click meets an empty list and must not ask.
        dialog->ListBox1->setCurrentRow(1);
        AnswerNextModal([&](QWidget* box) {
            questions << qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
        dialog->SpeedButton2->click();
        QCOMPARE(dialog->ListBox1->count(), 1);
        dialog->ListBox1->setCurrentRow(0);
        AnswerNextModal([&](QWidget* box) {
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
        dialog->SpeedButton2->click();
        // An empty list asks nothing.
        UnexpectedBoxes boxes;
        dialog->SpeedButton2->click();
        QCOMPARE(boxes.Texts(), QStringList());
        dialog->BitBtn2->click();
    });
    QVERIFY(app_->connectClient());
    frame().EntrarenCanal1->trigger();

    // Three questions are asked, but only the first two are recorded: the one without a selection
    // and the one for "b".
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions.constLast(),
             QStringLiteral("¿De verdad quiere eliminar el canal señalado?"));
    QCOMPARE(ReadTestFile(app_->path("Canales.cfg")), QByteArray());
}

void TestChannels::missingAndUnwritableFile()
{
    QFile::remove(app_->path("Canales.cfg"));
    QVERIFY(app_->connectClient());
    QString opened;
    AnswerNextModal([&](QWidget* box) {
        opened = qobject_cast<QMessageBox*>(box)->text();
        CloseModal(box);
        // Set up only after the box is closed, because the chooser comes after the report about
        // its file. Set up earlier, there would be two answers waiting for one box.
        AnswerNextModal([](QWidget* modal) { AsChooser(modal)->BitBtn2->click(); });
    });
    frame().EntrarenCanal1->trigger();
    QVERIFY2(opened.startsWith("Cannot open file ") && opened.endsWith("Canales.cfg"),
             qPrintable(opened));
    QCOMPARE(ReadTestFile(app_->path("Canales.cfg")), QByteArray()); // closing created it

    // A directory where the file should be: the failure is reported and the dialog closes.
    QFile::remove(app_->path("Canales.cfg"));
    QVERIFY(QDir(app_->dir.path()).mkdir("Canales.cfg"));
    QString created;
    // The dialogs come in a fixed order: the failed opening, the chooser, then the failed writing
    // while the chooser closes. Each answer prepares the next one.
    AnswerNextModal([&](QWidget* first) {
        CloseModal(first); // the open failure
        AnswerNextModal([&](QWidget* modal) {
            AnswerNextModal([&](QWidget* box) {
                created = qobject_cast<QMessageBox*>(box)->text();
                CloseModal(box);
            });
            AsChooser(modal)->Edit1->setText("linux");
            AsChooser(modal)->BitBtn1->click();
        });
    });
    frame().EntrarenCanal1->trigger();
    QVERIFY2(created.startsWith("Cannot create file "), qPrintable(created));
    QVERIFY(!chooser().isVisible());
    // The failed writing costs only the list: what was chosen with "Entrar" is kept.
    QCOMPARE(chooser().CanalElegido, QByteArray("linux"));
}

void TestChannels::inChooser(const QByteArray& channels, std::function<void(TForm5&)> act)
{
    // Written before the chooser is shown, since that is when the list is read. The sync at the
    // end lets a caller compare receivedBeforeSync() directly, provided it cleared received
    // beforehand.
    QVERIFY(WriteTestFile(app_->path("Canales.cfg"), channels));
    bool shown = false;
    AnswerNextModal([&](QWidget* modal) {
        shown = AsChooser(modal) != nullptr;
        // Any other dialog is closed rather than left open, since trigger() below would not return
        // otherwise. The check of shown then fails the test.
        shown ? act(*AsChooser(modal)) : CloseModal(modal);
    });
    frame().EntrarenCanal1->trigger();
    QVERIFY(shown);
    QVERIFY(app_->server.sync());
}

QStringList TestChannels::listed()
{
    // Read from the widget and not from the file, so it can be used while the dialog is open and
    // the file has yet to be written.
    QStringList entries;
    for (int i = 0; i < chooser().ListBox1->count(); ++i)
        entries << chooser().ListBox1->item(i)->text();
    return entries;
}

void TestChannels::pastesKeepTheirFirstLine_data()
{
    QTest::addColumn<Way>("way");
    // The same text is put in by keyboard, by menu and by dropping, as each may reach the field by
    // a different path.
    for (const Way way : {Way::CtrlV, Way::Menu, Way::Drop})
        QTest::addRow("%s", WayName(way)) << way;
}

void TestChannels::pastesKeepTheirFirstLine()
{
    QFETCH(Way, way);
    QVERIFY(app_->connectClient());
    app_->server.received.clear();
    QStringList shown;
    inChooser("linux\r\n", [&](TForm5& dialog) {
        AnswerNextModal([way](QWidget* box) {
            // Two lines go into a field for one name. Just "nuevo" may be added, as neither an
            // entry nor the list file can hold a line break within a name.
            PutText(box->findChild<QLineEdit*>(), "nuevo\r\notro", way);
            qobject_cast<QDialog*>(box)->accept();
        });
        dialog.SpeedButton1->click();
        shown = listed();
        dialog.Edit1->clear();
        // A line break that got into the name would end the JOIN and make "QUIT" a command of its
        // own. The checks below therefore expect the JOIN alone and a peer that is still
        // connected.
        PutText(dialog.Edit1, "debian\nQUIT", way);
        dialog.BitBtn1->click();
    });

    QCOMPARE(shown, (QStringList{"linux", "nuevo"}));
    QCOMPARE(app_->server.receivedBeforeSync(), QByteArray("JOIN #debian\r\n"));
    QVERIFY(channel("#debian"));
    QCOMPARE(channel("#debian")->windowTitle(), QStringLiteral("#debian"));
    QVERIFY(app_->server.peer);
    QCOMPARE(ReadTestFile(app_->path("Canales.cfg")), QByteArray("linux\r\nnuevo\r\n"));
}

void TestChannels::removingTwicePicksNothing()
{
    QVERIFY(app_->connectClient());
    app_->server.received.clear();
    inChooser("alfa\r\nbeta\r\ngamma\r\n", [&](TForm5& dialog) {
        dialog.Edit1->setText("mi-canal");
        // This replaces "mi-canal", so the field holds "alfa" from now on. Removing entries must
        // not touch it again, neither by emptying it nor by copying a neighbour into it.
        dialog.ListBox1->setCurrentRow(0); // the pick copies alfa into the field
        for (int i = 0; i < 2; ++i) {
            bool asked = false;
            AnswerNextModal([&](QWidget* box) {
                asked = true;
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
            });
            // The first round removes "alfa". The list must not move the selection on to "beta",
            // or the second round would remove that as well. With nothing selected the second
            // question is asked and its Yes changes nothing.
            dialog.SpeedButton2->click();
            QVERIFY(asked);
            QCOMPARE(listed(), (QStringList{"beta", "gamma"}));
            QVERIFY(dialog.ListBox1->selectedItems().isEmpty());
            QCOMPARE(dialog.ListBox1->currentRow(), -1);
            QCOMPARE(dialog.Edit1->text(), QStringLiteral("alfa"));
        }
        dialog.BitBtn1->click();
    });
    // The field decides what is joined, so "alfa" is sent although the list no longer holds it.
    QCOMPARE(app_->server.receivedBeforeSync(), QByteArray("JOIN #alfa\r\n"));
    QCOMPARE(ReadTestFile(app_->path("Canales.cfg")), QByteArray("beta\r\ngamma\r\n"));
}

void TestChannels::restoringFromMinimisedKeepsAdditions()
{
    QVERIFY(app_->connectClient());
    QStringList afterRestore;
    inChooser("linux\r\n", [&](TForm5& dialog) {
        AnswerInputBox("nuevo");
        dialog.SpeedButton1->click();
        dialog.showMinimized();
        // The window's state changes through the event loop. Restoring before it has been
        // minimized would test nothing.
        QVERIFY(QTest::qWaitFor([&] { return dialog.isMinimized(); }));
        dialog.showNormal();
        QVERIFY(QTest::qWaitFor([&] { return !dialog.isMinimized(); }));
        // Restoring shows the dialog again without a new opening. The list must not go back to the
        // single entry it was opened with.
        afterRestore = listed();
        dialog.BitBtn2->click();
    });
    QCOMPARE(afterRestore, (QStringList{"linux", "nuevo"}));
    QCOMPARE(ReadTestFile(app_->path("Canales.cfg")), QByteArray("linux\r\nnuevo\r\n"));
}

void TestChannels::savedBytesAreSentAndKept()
{
    // Windows-1252 and a NUL in the settings and in the channel list, sorted as shown.
    AppFixture::Files files;
    // Line by line, the third value is sent as the nick, the fourth as the user and the fifth as
    // the real name. QByteArrayLiteral takes its length from the literal, so the bytes after the
    // NUL are kept.
    files.config = QByteArrayLiteral("x\r\n1\r\nNi\xf1o\r\nJos\xe9\r\nJos\xe9 \0P\xe9rez\r\n");
    // The literal is split after \xf1 because a hexadecimal escape takes in every following
    // hexadecimal digit, and the "a" of the name is one.
    files.channels = QByteArrayLiteral("be\0ta\r\nespa\xf1"
                                       "a\r\nm\xc3\xbasica\r\n");
    // The fixture from init() is taken down before the new one is built, so that the two never
    // exist side by side. The files must be in place before the client starts and reads them.
    app_.reset();
    app_ = std::make_unique<AppFixture>(files);
    app_->settings().Edit1->setText("127.0.0.1");
    app_->settings().Edit2->setText(app_->server.port());
    frame().Conectar1->trigger();
    QVERIFY(app_->server.waitForConnection());
    app_->server.send(":srv NOTICE IP_LOOKUP :Looking up\r\n");
    QVERIFY(app_->server.sync());
    // A NUL cannot travel inside a line: it is left out of what is sent.
    QCOMPARE(app_->server.receivedBeforeSync(),
             QByteArray("NICK Ni\xf1o\r\nUSER Jos\xe9 \"\" \"\" :Jos\xe9 P\xe9rez\r\n"));

    // Row 1 is the name with the byte f1, row 0 the one with the NUL. The first is sent byte for
    // byte, the second without its NUL, as "#beta".
    for (const int row : {1, 0}) {
        app_->server.received.clear();
        AnswerNextModal([row](QWidget* modal) {
            AsChooser(modal)->ListBox1->setCurrentRow(row);
            AsChooser(modal)->BitBtn1->click();
        });
        frame().EntrarenCanal1->trigger();
        QVERIFY(app_->server.sync());
        const QByteArray joined = row == 1 ? "#espa\xf1"
                                             "a"
                                           : "#beta";
        QVERIFY(app_->server.waitForSent("JOIN " + joined + "\r\n"));
        QVERIFY(channel(joined));
        // Each closing writes the list anew. It has to equal the original to the byte, including
        // the NUL that was left out of the JOIN.
        QCOMPARE(ReadTestFile(app_->path("Canales.cfg")), files.channels);
    }
    // Only for display is the byte f1 turned into "ñ". The window is still found by its raw bytes.
    QCOMPARE(channel("#espa\xf1"
                     "a")
                 ->windowTitle(),
             QStringLiteral("#españa"));
}

int main(int argc, char** argv)
{
    // The application object has to exist before the first widget, and init() builds the windows
    // within qExec. It is the program's own Application class, so the tests run under the one the
    // client uses.
    Application app(argc, argv);
    TestChannels test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_channels.moc"
