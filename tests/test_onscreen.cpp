// The window area on a real X display, where the window system decides when the main window
// becomes active: real mouse clicks and keys (xdotool) into the client's windows, and Cascada
// with many windows. Runs under scripts/on-x-display.sh, with and without a window manager.
#include "support/AppFixture.h"
#include "support/TitleBar.h"
#include "support/XInput.h"

#include "platform/Application.h"
#include "protocol/NickList.h"
#include "settings/Unit3.h"
#include "settings/Unit5.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"
#include "windows/Unit4.h"

#include <QClipboard>
#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QtTest>
#include <memory>

namespace {

// The arguments that move the real pointer to point of widget.
QStringList MoveTo(QWidget* widget, QPoint point)
{
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, point);
    return {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(top->winId()),
            QString::number(at.x()), QString::number(at.y())};
}

bool Click(QWidget* widget, QPoint point)
{
    return Xdotool(MoveTo(widget, point) +
                   QStringList{QStringLiteral("click"), QStringLiteral("1")});
}

// A press at from, the pointer moved to to while held, released there: a selection by mouse.
bool Drag(QWidget* widget, QPoint from, QPoint to)
{
    return Xdotool(MoveTo(widget, from) +
                   QStringList{QStringLiteral("mousedown"), QStringLiteral("1")}) &&
           Xdotool(MoveTo(widget, (from + to) / 2)) && Xdotool(MoveTo(widget, to)) &&
           Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

QString Describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    for (const QWidget* up = widget; up; up = up->parentWidget())
        if (const auto* window = qobject_cast<const SubWindow*>(up))
            return name + QStringLiteral(" in ") + window->windowTitle();
    return name;
}

// The window of the area that holds widget, or nothing.
SubWindow* WindowHolding(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* window = qobject_cast<SubWindow*>(widget))
            return window;
    return nullptr;
}

// Saves what the screen shows where PARLOTEX_SCREENSHOTS names a folder, for a person to look at.
void SaveShot(QWidget* window, const QString& name)
{
    const QString shots = qEnvironmentVariable("PARLOTEX_SCREENSHOTS");
    if (shots.isEmpty())
        return;
    QTest::qWait(200);
    QVERIFY(window->screen()->grabWindow(window->winId()).save(QDir(shots).filePath(name)));
}

} // namespace

class TestOnScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clickIntoConversationActivatesItsWindow_data();
    void clickIntoConversationActivatesItsWindow();
    void titleBarClickGivesTheInputField_data();
    void titleBarClickGivesTheInputField();
    void messageWindowTakesNoKeystrokes();
    void messageWindowOpensBehindTheFieldBeingTyped();
    void ctrlTabFromInputField_data();
    void ctrlTabFromInputField();
    void enterInNickListOpensPrivateWindow_data();
    void enterInNickListOpensPrivateWindow();
    void settingsStartInTheirFirstField_data();
    void settingsStartInTheirFirstField();
    void cascadeKeepsEveryTitleBarGrabbable();

private:
    TForm1& frame() { return app_->frame(); }
    // Joins #name through the menu and the channel chooser, as the user does.
    TForm2* join(const QByteArray& name);
    // A private window opened by a message that nick sends.
    TForm4* messageFrom(const QByteArray& nick);
    // A channel and a private window tiled in a larger main window, the private one active;
    // the main window active or not, as active says.
    void channelAndPrivateTiled(bool active);
    // Another top-level window of the program takes the activation from the main window.
    void activateOtherWindow();
    // Clicks into the channel's input field and types the start of a line there.
    void startTypingInChannel();

    std::unique_ptr<AppFixture> app_;
    std::unique_ptr<QWidget> other_;
    TForm2* channel_ = nullptr;
    TForm4* private_ = nullptr;
};

void TestOnScreen::init()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "runs on an X display, through scripts/on-x-display.sh");
    // A click at the place where the test before clicked last must not make a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    app_ = std::make_unique<AppFixture>();
    QVERIFY(QTest::qWaitForWindowExposed(&frame()));
    QVERIFY(app_->connectClient());
}

void TestOnScreen::cleanup()
{
    other_.reset();
    const QStringList stuck = app_->stuckDialogs;
    app_.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable("unanswered: " + stuck.join(", ")));
}

TForm2* TestOnScreen::join(const QByteArray& name)
{
    AnswerNextModal([name](QWidget* modal) {
        if (auto* chooser = qobject_cast<TForm5*>(modal)) {
            chooser->Edit1->setText(QString::fromLatin1(name));
            chooser->BitBtn1->click();
        } else {
            CloseModal(modal);
        }
    });
    frame().EntrarenCanal1->trigger();
    for (ConversationWindow* window : app_->windows("#" + name))
        if (window->Kind() == WindowKind::Channel)
            return static_cast<TForm2*>(window);
    return nullptr;
}

TForm4* TestOnScreen::messageFrom(const QByteArray& nick)
{
    app_->server.send(":" + nick + "!" + nick + "@pc PRIVMSG pepe :hola\r\n");
    if (!QTest::qWaitFor([&] { return !app_->windows(nick).isEmpty(); }, 5000))
        return nullptr;
    return static_cast<TForm4*>(app_->windows(nick).constFirst());
}

void TestOnScreen::activateOtherWindow()
{
    other_ = std::make_unique<QWidget>();
    other_->setWindowTitle(QStringLiteral("otra"));
    other_->setGeometry(0, 0, 120, 60);
    other_->show();
    QVERIFY(QTest::qWaitForWindowExposed(other_.get()));
    other_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other_.get()));
    QTRY_VERIFY(!frame().isActiveWindow());
}

void TestOnScreen::startTypingInChannel()
{
    QVERIFY(Click(channel_->Edit1, channel_->Edit1->rect().center()));
    QTRY_VERIFY2(QApplication::focusWidget() == channel_->Edit1,
                 qPrintable(Describe(QApplication::focusWidget())));
    QVERIFY(XType(QStringLiteral("hola ")));
    QTRY_COMPARE(channel_->Edit1->text(), QStringLiteral("hola "));
}

void TestOnScreen::channelAndPrivateTiled(bool active)
{
    // Clear of the other window at the top left of the screen.
    frame().setGeometry(200, 120, 640, 560);
    channel_ = join("linux");
    QVERIFY(channel_);
    for (const char* line : {"<ana> hola a todos", "<luis> buenas tardes", "<ana> que tal"})
        channel_->Memo1->Append(line);
    private_ = messageFrom("rosa");
    QVERIFY(private_);
    app_->windows("#Status").value(0)->showMinimized();
    frame().Mosaico1->trigger();
    frame().ClientArea->setActiveSubWindow(private_);
    QTRY_COMPARE(frame().focusWidget(), private_->Edit1);
    if (active) {
        frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame()));
    } else {
        activateOtherWindow();
    }
    QCOMPARE(frame().ClientArea->activeSubWindow(), private_);
    QTRY_VERIFY(channel_->Memo1->CharacterRect({0, 0}).isValid());
}

void TestOnScreen::clickIntoConversationActivatesItsWindow_data()
{
    QTest::addColumn<bool>("active");
    QTest::newRow("main window not active") << false;
    QTest::newRow("main window active") << true;
}

void TestOnScreen::clickIntoConversationActivatesItsWindow()
{
    QFETCH(bool, active);
    channelAndPrivateTiled(active);
    QGuiApplication::clipboard()->setText(QStringLiteral("nada"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("nada"));

    // The first line, "<ana> hola a todos", selected from its first character to its last.
    Memo* conversation = channel_->Memo1;
    const QRect first = conversation->CharacterRect({0, 0});
    const QRect last = conversation->CharacterRect({0, 17});
    QVERIFY(first.isValid() && last.isValid());
    QVERIFY(Drag(conversation, QPoint(first.left() + 1, first.center().y()),
                 QPoint(last.right() + 1, last.center().y())));

    // The click chose the channel window's conversation: that window is the active one, with
    // the keyboard where the click put it.
    QTRY_VERIFY(frame().isActiveWindow());
    QTRY_COMPARE(frame().ClientArea->activeSubWindow(), channel_);
    QTRY_VERIFY2(QApplication::focusWidget() == conversation,
                 qPrintable(Describe(QApplication::focusWidget())));
    QVERIFY(channel_->IsActive() && !private_->IsActive());
    QCOMPARE(conversation->SelectedText(), QStringLiteral("<ana> hola a todos"));

    QVERIFY(XKeys(QStringLiteral("ctrl+c")));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<ana> hola a todos"));
    // Nothing moved it on afterwards.
    QTest::qWait(100);
    QCOMPARE(frame().ClientArea->activeSubWindow(), channel_);
    QCOMPARE(QApplication::focusWidget(), conversation);
}

void TestOnScreen::titleBarClickGivesTheInputField_data()
{
    clickIntoConversationActivatesItsWindow_data();
}

void TestOnScreen::titleBarClickGivesTheInputField()
{
    QFETCH(bool, active);
    channelAndPrivateTiled(active);
    QVERIFY(Click(channel_, TitleBarPart(channel_, QStyle::SC_TitleBarLabel)));
    QTRY_VERIFY(frame().isActiveWindow());
    QTRY_COMPARE(frame().ClientArea->activeSubWindow(), channel_);
    QTRY_VERIFY2(QApplication::focusWidget() == channel_->Edit1,
                 qPrintable(Describe(QApplication::focusWidget())));
    // What is typed goes there.
    QVERIFY(XType(QStringLiteral("hola")));
    QTRY_COMPARE(channel_->Edit1->text(), QStringLiteral("hola"));
    QCOMPARE(private_->Edit1->text(), QString());

    // Ctrl+Tab goes back to the private window, into its input field.
    QVERIFY(XKeys(QStringLiteral("ctrl+Tab")));
    QTRY_COMPARE(frame().ClientArea->activeSubWindow(), private_);
    QTRY_VERIFY2(QApplication::focusWidget() == private_->Edit1,
                 qPrintable(Describe(QApplication::focusWidget())));
}

void TestOnScreen::messageWindowTakesNoKeystrokes()
{
    channelAndPrivateTiled(true);
    startTypingInChannel();
    if (QTest::currentTestFailed())
        return;
    // A message opens a window while the user types: the rest of the line stays where it was.
    TForm4* luis = messageFrom("luis");
    QVERIFY(luis);
    QVERIFY(XType(QStringLiteral("amigos")));
    QTRY_COMPARE(channel_->Edit1->text(), QStringLiteral("hola amigos"));
    QCOMPARE(luis->Edit1->text(), QString());
    QCOMPARE(QApplication::focusWidget(), channel_->Edit1);
}

void TestOnScreen::messageWindowOpensBehindTheFieldBeingTyped()
{
    // At the main window's default size: the status window, then a channel window a cascade
    // step lower, where the user types.
    channel_ = join("linux");
    QVERIFY(channel_);
    frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame()));
    startTypingInChannel();
    if (QTest::currentTestFailed())
        return;

    TForm4* luis = messageFrom("luis");
    QVERIFY(luis);
    WindowArea* area = frame().ClientArea;
    const QRect field(channel_->Edit1->mapTo(area, QPoint(0, 0)), channel_->Edit1->size());
    // The new window's place reaches over the field: in front it would cover it.
    QVERIFY(luis->geometry().intersects(field));
    QTest::qWait(100);
    SaveShot(&frame(), QStringLiteral("message-behind.png"));
    const QList<SubWindow*> stacked = area->subWindowList();
    QCOMPARE(stacked.constLast(), channel_);
    QCOMPARE(stacked.value(stacked.size() - 2), luis);
    QCOMPARE(WindowHolding(area->childAt(field.center())), channel_);
    QVERIFY(luis->isVisible());
    QVERIFY(luis->Mark() != ActivityMark::None);
    QVERIFY(XType(QStringLiteral("amigos")));
    QTRY_COMPARE(channel_->Edit1->text(), QStringLiteral("hola amigos"));
    QCOMPARE(luis->Edit1->text(), QString());

    // Ctrl+Tab brings it up, in front, with the keyboard.
    QVERIFY(XKeys(QStringLiteral("ctrl+Tab")));
    QTRY_COMPARE(area->activeSubWindow(), luis);
    QCOMPARE(area->subWindowList().constLast(), luis);
    QTRY_VERIFY2(QApplication::focusWidget() == luis->Edit1,
                 qPrintable(Describe(QApplication::focusWidget())));
}

void TestOnScreen::ctrlTabFromInputField_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("reached");
    QTest::newRow("Ctrl+Tab") << "ctrl+Tab"
                              << "rosa";
    QTest::newRow("Ctrl+Shift+Tab") << "ctrl+shift+Tab"
                                    << "#Status";
    QTest::newRow("Ctrl+F6") << "ctrl+F6"
                             << "rosa";
    QTest::newRow("Ctrl+Shift+F6") << "ctrl+shift+F6"
                                   << "#Status";
}

void TestOnScreen::ctrlTabFromInputField()
{
    QFETCH(QString, keys);
    QFETCH(QString, reached);
    channelAndPrivateTiled(true);
    // The channel window active, its input field holding the start of a nick that Tab and
    // Shift+Tab would complete: the windows in the order channel, rosa, #Status.
    channel_->Nicks()->AppendMany({"ana", "andres"});
    QVERIFY(Click(channel_->Edit1, channel_->Edit1->rect().center()));
    QTRY_VERIFY2(QApplication::focusWidget() == channel_->Edit1,
                 qPrintable(Describe(QApplication::focusWidget())));
    QVERIFY(XType(QStringLiteral("an")));
    QTRY_COMPARE(channel_->Edit1->text(), QStringLiteral("an"));

    QVERIFY(XKeys(keys));
    QTRY_COMPARE(frame().ClientArea->activeSubWindow()->windowTitle(), reached);
    QCOMPARE(channel_->Edit1->text(), QStringLiteral("an"));
}

void TestOnScreen::enterInNickListOpensPrivateWindow_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Return") << "Return";
    QTest::newRow("the keypad's Enter") << "KP_Enter";
}

void TestOnScreen::enterInNickListOpensPrivateWindow()
{
    QFETCH(QString, key);
    channel_ = join("linux");
    QVERIFY(channel_);
    channel_->Nicks()->AppendMany({"ana", "luis"});
    frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame()));
    QListView* list = channel_->ListBox1;
    const QModelIndex luis = list->model()->index(1, 0);
    QTRY_VERIFY(list->visualRect(luis).isValid());
    QVERIFY(Click(list->viewport(), list->visualRect(luis).center()));
    QTRY_VERIFY2(QApplication::focusWidget() == list,
                 qPrintable(Describe(QApplication::focusWidget())));
    QTRY_VERIFY(list->selectionModel()->isSelected(luis));
    const int before = frame().MDIChildCount();

    QVERIFY(XKeys(key));
    QTRY_COMPARE(app_->windows("luis").size(), 1);
    ConversationWindow* opened = app_->windows("luis").constFirst();
    QTRY_COMPARE(frame().ClientArea->activeSubWindow(), opened);
    QTRY_VERIFY2(QApplication::focusWidget() == opened->InputField(),
                 qPrintable(Describe(QApplication::focusWidget())));
    QCOMPARE(frame().MDIChildCount(), before + 1);

    // Back in the list, Enter on the same nick opens no second window.
    frame().ClientArea->setActiveSubWindow(channel_);
    list->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QVERIFY(XKeys(key));
    QTest::qWait(200);
    QCOMPARE(app_->windows("luis").size(), 1);
    QCOMPARE(frame().MDIChildCount(), before + 1);
}

void TestOnScreen::settingsStartInTheirFirstField_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("field");
    QTest::newRow("typed at once: the server") << "" << int(Setting::Server);
    QTest::newRow("Tab, then typed: the port") << "Tab" << int(Setting::Port);
}

void TestOnScreen::settingsStartInTheirFirstField()
{
    QFETCH(QString, keys);
    QFETCH(int, field);
    TForm3& settings = app_->settings();
    const QList<ValueField*> fields{settings.Edit1, settings.Edit2, settings.Edit5, settings.Edit3,
                                    settings.Edit4};
    // The settings are changed while no connection is open.
    frame().Desconectar1->trigger();
    QVERIFY(frame().Configurar1->isEnabled());
    // The first showing: the user clicks into "Puerto" and closes the dialog.
    bool portClicked = false;
    AnswerNextModal([&](QWidget* modal) {
        portClicked = QTest::qWaitForWindowActive(modal) &&
                      Click(settings.Edit2, settings.Edit2->rect().center()) &&
                      QTest::qWaitFor([&] { return modal->focusWidget() == settings.Edit2; });
        CloseModal(modal);
    });
    frame().Configurar1->trigger();
    QVERIFY(portClicked);

    // The second showing: keys, then a value typed.
    QStringList before;
    QWidget* focusedFirst = nullptr;
    QString selectedFirst;
    QStringList after;
    AnswerNextModal([&](QWidget* modal) {
        for (ValueField* each : fields)
            before.append(each->text());
        if (!QTest::qWaitForWindowActive(modal)) {
            CloseModal(modal);
            return;
        }
        focusedFirst = QApplication::focusWidget();
        if (auto* start = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            selectedFirst = start->selectedText();
        if (!keys.isEmpty())
            XKeys(keys);
        XType(QStringLiteral("7000"));
        // What was typed is compared once the dialog is closed.
        static_cast<void>(
            QTest::qWaitFor([&] { return fields[field]->text() == QLatin1String("7000"); }, 3000));
        QTest::qWait(100);
        for (ValueField* each : fields)
            after.append(each->text());
        CloseModal(modal);
    });
    frame().Configurar1->trigger();
    QCOMPARE(before.size(), fields.size());
    QCOMPARE(focusedFirst, static_cast<QWidget*>(settings.Edit1));
    QCOMPARE(selectedFirst, before.constFirst());
    QStringList expected = before;
    expected[field] = QStringLiteral("7000");
    QCOMPARE(after, expected);
}

void TestOnScreen::cascadeKeepsEveryTitleBarGrabbable()
{
    // The status window, twelve channel windows and twelve private windows, at the main
    // window's default size.
    for (int i = 0; i < 12; ++i)
        QVERIFY(join("canal" + QByteArray::number(i)));
    for (int i = 0; i < 12; ++i)
        QVERIFY(messageFrom("amigo" + QByteArray::number(i)));
    QCOMPARE(frame().MDIChildCount(), 25);
    frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame()));
    frame().Cascada1->trigger();

    // What the screen shows, for a person to look at.
    const QString shots = qEnvironmentVariable("PARLOTEX_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QTest::qWait(200);
        const QPixmap shot = frame().screen()->grabWindow(frame().winId());
        QVERIFY(shot.save(QDir(shots).filePath(QStringLiteral("cascade-25.png"))));
    }

    WindowArea* area = frame().ClientArea;
    const QList<SubWindow*> stacked = area->subWindowList();
    QCOMPARE(stacked.size(), 25);
    // The active window in front.
    QCOMPARE(stacked.constLast(), area->activeSubWindow());
    // Back to front: a piece of each window's caption two title bars wide is uncovered, and a
    // press there lands on that window.
    QRect backPiece;
    for (qsizetype i = 0; i < stacked.size(); ++i) {
        SubWindow* window = stacked[i];
        const QRect caption = TitleBarPartRect(window, QStyle::SC_TitleBarLabel)
                                  .translated(window->pos())
                                  .intersected(area->rect());
        // A window above that reaches into the bar covers it top to bottom where it does.
        QRegion seen(caption);
        for (qsizetype above = i + 1; above < stacked.size(); ++above)
            if (const QRect over = stacked[above]->geometry(); over.intersects(caption))
                seen -= QRect(over.left(), caption.top(), over.width(), caption.height());
        QRect widest;
        for (const QRect& piece : seen)
            if (piece.width() > widest.width())
                widest = piece;
        QVERIFY2(widest.width() >= 2 * caption.height(),
                 qPrintable(window->windowTitle() + ": " + QString::number(widest.width())));
        QWidget* hit = area->childAt(widest.center());
        while (hit && hit->parentWidget() != area)
            hit = hit->parentWidget();
        QCOMPARE(hit, window);
        if (i == 0)
            backPiece = widest;
    }

    // A real press on the caption of the window at the back brings it to the front.
    SubWindow* back = stacked.constFirst();
    QVERIFY(Click(area, backPiece.center()));
    QTRY_COMPARE(area->activeSubWindow(), back);
    QCOMPARE(area->subWindowList().constLast(), back);
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestOnScreen tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "test_onscreen.moc"
