// The main window driven through its menu: start-up, the menu's states, Cascada and Mosaico,
// the About box while data arrives, and closing the main window.
#include "support/AppTest.h"
#include "support/TitleBar.h"

#include "area/WindowArea.h"
#include <QMenu>
#include <QMenuBar>
#include <QRegion>

namespace {

// Where a window's caption lies in its title bar, in the area's coordinates.
QRect Caption(SubWindow* window)
{
    // The shift by the window's position puts the rectangle in the same coordinates as geometry(),
    // which arrangedWindowsStayInReach() subtracts from it.
    return TitleBarPartRect(window, QStyle::SC_TitleBarLabel).translated(window->pos());
}

} // namespace

// QObject has to be the first base for moc. Qt Test runs only the private slots declared here, so
// init() and cleanup() are forwarded by hand; they run around each test function and each data
// row.
class TestFrame : public QObject, protected AppTest {
    Q_OBJECT
private slots:
    void init() { AppTest::init(); }
    void cleanup() { AppTest::cleanup(); }

    void startsDisconnected();
    void arrangeWithoutWindows();
    void mosaicoTilesWindowsAboveEachOther();
    void windowListIsTheAreasOrder();
    void arrangedWindowsStayInReach_data();
    void arrangedWindowsStayInReach();
    void dataHandledWhileAboutBoxOpen();
    void closingMainWindowSendsNothing();
};

void TestFrame::startsDisconnected()
{
    QCOMPARE(frame().windowTitle(), QStringLiteral("Parlotex 1.0"));
    // Every menu item with its state, a submenu's items after it; in any order.
    QStringList items;
    for (QAction* action : frame().menuBar()->actions()) {
        // The enabled state is written as 1 or 0, so Ventana with both its items enabled reads
        // "Ventana=1 (Cascada=1, Mosaico=1)".
        QString item = QStringLiteral("%1=%2").arg(action->text()).arg(action->isEnabled());
        if (QMenu* menu = action->menu()) {
            QStringList subItems;
            for (QAction* sub : menu->actions())
                subItems.append(QStringLiteral("%1=%2").arg(sub->text()).arg(sub->isEnabled()));
            // The sub-items are sorted before they are joined, so the expected text has to name
            // them alphabetically.
            subItems.sort();
            item += " (" + subItems.join(", ") + ")";
        }
        items.append(item);
    }
    items.sort();
    QStringList expected = {
        "Conectar=1",      "Configuración=1", "Ventana=1 (Cascada=1, Mosaico=1)",
        "Acerca de ...=1", "Desconectar=0",   "Entrar en Canal=0",
        "Enviar Comando=0"};
    expected.sort();
    QCOMPARE(items, expected);
    QCOMPARE(frame().MDIChildCount(), 0);
}

// ---- Ventana and Acerca de ----

void TestFrame::arrangeWithoutWindows()
{
    // trigger() does nothing on a disabled action. startsDisconnected() finds both items enabled
    // with no window open, so the commands do run here.
    frame().Cascada1->trigger();
    frame().Mosaico1->trigger();
    QCOMPARE(frame().MDIChildCount(), 0);
}

void TestFrame::mosaicoTilesWindowsAboveEachOther()
{
    // The frame has to be on screen before tiling, because the windows are measured against the
    // area's width below.
    QVERIFY(QTest::qWaitForWindowExposed(&frame()));
    QVERIFY(connectClient());
    openPrivate("ana");
    // connectClient() leaves the status window open; the private one makes two.
    QCOMPARE(frame().MDIChildCount(), 2);

    frame().Mosaico1->trigger();

    QRect upper = frame().MDIChildren(0)->geometry();
    QRect lower = frame().MDIChildren(1)->geometry();
    // Which child comes out on top is not part of the rule, so the two are put in order by
    // position first.
    if (upper.top() > lower.top())
        std::swap(upper, lower);
    const int width = frame().ClientArea->width();
    QCOMPARE(upper.topLeft(), QPoint(0, 0));
    QCOMPARE(lower.left(), 0);
    // QRect::bottom() is the last row inside the rectangle: an upper window 300 high at 0 has
    // bottom 299, and the lower one starts at 300, with neither gap nor overlap.
    QCOMPARE(lower.top(), upper.bottom() + 1);
    QCOMPARE(upper.width(), width);
    QCOMPARE(lower.width(), width);
    // Without this an upper window of no height would pass: its bottom is -1 and the lower one
    // would start at 0.
    QVERIFY(upper.height() > 0 && lower.height() > 0);
}

void TestFrame::windowListIsTheAreasOrder()
{
    QVERIFY(connectClient());
    ConversationWindow* estado = status();
    TForm4* ana = openPrivate("ana");
    TForm4* luis = openPrivate("luis");
    // The list is read anew on each call, so every comparison sees the order of that moment.
    const auto listed = [this] {
        QList<ConversationWindow*> windows;
        for (int i = 0; i < frame().MDIChildCount(); ++i)
            windows.append(frame().MDIChildren(i));
        return windows;
    };
    using List = QList<ConversationWindow*>;
    // The front window comes first, so the last one opened leads. The parentheses keep the commas
    // in the braces from splitting the macro's arguments.
    QCOMPARE(listed(), (List{luis, ana, estado}));
    frame().ClientArea->setActiveSubWindow(estado);
    // Activating a window moves it to the front and leaves the others in their order.
    QCOMPARE(listed(), (List{estado, luis, ana}));
    // Ctrl+Tab sends the active window to the end, in the area and in the list alike.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(listed(), (List{luis, ana, estado}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(listed(), (List{estado, luis, ana}));
    QVERIFY(luis->close());
    // The comparison is retried, so the closed window may leave the list after close() has
    // returned.
    QTRY_COMPARE(listed(), (List{estado, ana}));
    // An index just past the end gives null: two windows are left, at 0 and 1.
    QCOMPARE(frame().MDIChildren(2), nullptr);
}

void TestFrame::arrangedWindowsStayInReach_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("minimized");
    // As opened, each new window placed a step further.
    QTest::newRow("opened") << QString() << 0;
    for (const char* command : {"Cascada", "Mosaico"})
        for (const int minimized : {0, 2}) {
            const QByteArray name = QByteArray(command) + ", " + QByteArray::number(minimized) +
                                    " minimized";
            QTest::newRow(name.constData()) << QString(command) << minimized;
        }
}

void TestFrame::arrangedWindowsStayInReach()
{
    QFETCH(QString, command);
    QFETCH(int, minimized);
    QVERIFY(QTest::qWaitForWindowExposed(&frame()));
    QVERIFY(connectClient());
    // The status window is first in the list, so the rows with 2 minimized minimize it and ana's
    // window before the command runs.
    QList<ConversationWindow*> opened{status()};
    for (const QByteArray nick : {"ana", "luis", "pedro", "rosa"})
        opened.append(openPrivate(nick));
    for (int i = 0; i < minimized; ++i)
        opened[i]->showMinimized();
    if (!command.isEmpty())
        (command == "Cascada" ? frame().Cascada1 : frame().Mosaico1)->trigger();

    const QRect area = frame().ClientArea->rect();
    // Back to front: each window's caption keeps a piece wider than two title bars that no
    // window above covers.
    const QList<SubWindow*> stacked = frame().ClientArea->subWindowList();
    for (qsizetype i = 0; i < stacked.size(); ++i) {
        SubWindow* window = stacked[i];
        QVERIFY2(area.contains(window->geometry()), qPrintable(window->windowTitle()));
        QRegion seen(Caption(window));
        // Later entries lie above this one. Their whole geometry is taken away, frame included,
        // not just their captions.
        for (qsizetype above = i + 1; above < stacked.size(); ++above)
            seen -= stacked[above]->geometry();
        const int titleBar = Caption(window).height();
        bool reachable = false;
        // A region iterates as rectangles that do not overlap. One counts only at the caption's
        // full height: with a caption 20 high, a piece 40 by 20 will do, while one 200 by 12 will
        // not.
        for (const QRect& piece : seen)
            reachable |= piece.width() >= 2 * titleBar && piece.height() == titleBar;
        QVERIFY2(reachable, qPrintable(window->windowTitle()));
    }
}

void TestFrame::dataHandledWhileAboutBoxOpen()
{
    QVERIFY(connectClient());
    QWidget* opened = nullptr;
    bool answeredWhileOpen = false;
    // The handler is set before trigger(), which does not return until the box is closed.
    AnswerNextModal([&](QWidget* box) {
        opened = box;
        server_->send("PING :acerca\r\n");
        // The box's own event loop must carry the answer: nothing here waits for it.
        WhenReady(
            box, [&] { return server_->received.endsWith("PONG acerca\r\n"); },
            [&, box](bool answered) {
                // Visibility is noted before the box is closed. It is closed even when no answer
                // came, so that trigger() returns and the test can fail.
                answeredWhileOpen = answered && box->isVisible();
                CloseModal(box);
            });
    });
    frame().Acercade1->trigger();
    // If no box opened, the pointer is still null and this fails.
    QCOMPARE(opened, &app_->forms->Form6);
    QVERIFY(answeredWhileOpen);
}

void TestFrame::closingMainWindowSendsNothing()
{
    QVERIFY(connectClient());
    server_->send(":srv NOTICE IP_LOOKUP :Looking up\r\n");
    const QByteArray registration = "NICK pepe\r\nUSER juan \"\" \"\" :Juan Perez\r\n";
    // The registration must have arrived whole before the window closes, or the last comparison
    // could not tell late bytes from new ones.
    QTRY_COMPARE(server_->received, registration);

    frame().close();
    app_->forms.reset();

    // Once the server has seen the connection end nothing more can come, so comparing all it
    // received shows that closing added no line.
    QVERIFY(server_->waitForClientClosed());
    QCOMPARE(server_->received, registration);
}

int main(int argc, char** argv)
{
    return RunAppTests<TestFrame>(argc, argv);
}

#include "test_frame.moc"
