// The window area on its own: which window is active after each way of activating, closing,
// hiding and cycling; the title bar's buttons; where the keyboard goes.
#include "area/WindowArea.h"
#include "support/TitleBar.h"
#include "windows/BodyGeometry.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// A framed window holding two fields as its parts, the second along the bottom, as a
// conversation window holds its conversation and input strip.
class Framed : public SubWindow {
public:
    explicit Framed(const QString& title)
    {
        first = new QLineEdit;
        setWidget(first);
        second = new QLineEdit(this);
        setWindowFlags(Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowCloseButtonHint);
        setWindowTitle(title);
        resize(220, 140);
    }
    QLineEdit* first;
    QLineEdit* second = nullptr;

protected:
    void LayOutBody(const QRect& body) override
    {
        if (!second)
            return;
        const int bottom = second->isHidden() ? 0 : 30;
        first->setGeometry(body.adjusted(0, 0, 0, -bottom));
        second->setGeometry(body.x(), body.bottom() + 1 - bottom, body.width(), bottom);
    }
};

} // namespace

class TestWindowArea : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { frame_.reset(); }

    void openingActivatesAndActivatingRaises();
    void openingWithoutTheKeyboardGoesBehind();
    void leavingActivatesThePreviousWindow_data();
    void leavingActivatesThePreviousWindow();
    void ctrlTabVisitsEveryWindow();
    void titleBarButtons_data();
    void titleBarButtons();
    void hiddenPartStaysHiddenAfterRestore();
    void conversationBodyPlaces_data();
    void conversationBodyPlaces();
    void keyboardComesBackAfterRestore();
    void keyboardReturnsWhereItWas();
    void systemMenu_data();
    void systemMenu();
    void keyboardRestoresMinimized_data();
    void keyboardRestoresMinimized();
    void keysMaximizeAndCycle();
    void titleBarStaysInReach();
    void minimizedStayInside();
    void markAfterLine_data();
    void markAfterLine();
    void markShowsInTheTitleBarUntilActivated();

private:
    Framed* open(const QString& title);
    QList<SubWindow*> history() const
    {
        return area_->subWindowList(WindowArea::ActivationHistoryOrder);
    }

    std::unique_ptr<QWidget> frame_;
    WindowArea* area_ = nullptr;
};

void TestWindowArea::init()
{
    frame_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(frame_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    area_ = new WindowArea;
    layout->addWidget(area_);
    frame_->resize(640, 480);
    frame_->show();
    frame_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
}

Framed* TestWindowArea::open(const QString& title)
{
    auto* window = new Framed(title);
    area_->addSubWindow(window);
    window->show();
    area_->setActiveSubWindow(window);
    return window;
}

void TestWindowArea::openingActivatesAndActivatingRaises()
{
    QSignalSpy activated(area_, &WindowArea::subWindowActivated);
    Framed* a = open("a");
    Framed* b = open("b");
    Framed* c = open("c");
    QCOMPARE(area_->activeSubWindow(), c);
    QVERIFY(c->IsActive() && !a->IsActive() && !b->IsActive());
    QCOMPARE(history(), (QList<SubWindow*>{a, b, c}));
    QCOMPARE(activated.count(), 3);
    // Each new window lower and further right than the one before.
    QVERIFY(a->pos().x() < b->pos().x() && b->pos().y() < c->pos().y());

    // A click on a window's title bar activates it and brings it to the front.
    QTest::mouseClick(a, Qt::LeftButton, {}, TitleBarPart(a, QStyle::SC_TitleBarLabel));
    QCOMPARE(area_->activeSubWindow(), a);
    QVERIFY(a->IsActive() && !c->IsActive());
    QCOMPARE(area_->subWindowList(WindowArea::StackingOrder).constLast(), a);
    QCOMPARE(history(), (QList<SubWindow*>{b, c, a}));
    QCOMPARE(activated.constLast().constFirst().value<SubWindow*>(), a);

    // So does the keyboard entering one of its parts.
    b->second->setFocus();
    QCOMPARE(area_->activeSubWindow(), b);
    QCOMPARE(history(), (QList<SubWindow*>{c, a, b}));
}

void TestWindowArea::openingWithoutTheKeyboardGoesBehind()
{
    Framed* a = open("a");
    Framed* b = open("b");
    b->second->setFocus();
    QTest::keyClicks(b->second, "hola");
    QSignalSpy activated(area_, &WindowArea::subWindowActivated);
    auto* c = new Framed("c");
    area_->addSubWindow(c);
    area_->showSubWindow(c, false);
    // Just behind the active window, which keeps the front and the keyboard.
    QVERIFY(c->isVisible());
    QCOMPARE(area_->activeSubWindow(), b);
    QCOMPARE(area_->subWindowList(), (QList<SubWindow*>{a, c, b}));
    QCOMPARE(history(), (QList<SubWindow*>{a, c, b}));
    QCOMPARE(activated.count(), 0);
    QCOMPARE(QApplication::focusWidget(), b->second);
    // Ctrl+Tab goes to it next, and it comes to the front.
    QTest::keyClick(b->second, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(area_->activeSubWindow(), c);
    QCOMPARE(area_->subWindowList().constLast(), c);

    // With no window active there is nothing to stay in front: it is activated.
    area_->setActiveSubWindow(nullptr);
    auto* d = new Framed("d");
    area_->addSubWindow(d);
    area_->showSubWindow(d, false);
    QCOMPARE(area_->activeSubWindow(), d);
    QCOMPARE(area_->subWindowList().constLast(), d);
}

void TestWindowArea::leavingActivatesThePreviousWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("closed") << "close";
    QTest::newRow("hidden") << "hide";
    QTest::newRow("destroyed") << "delete";
}

void TestWindowArea::leavingActivatesThePreviousWindow()
{
    QFETCH(QString, how);
    Framed* a = open("a");
    Framed* b = open("b");
    Framed* c = open("c");
    area_->setActiveSubWindow(a);
    area_->setActiveSubWindow(c);
    // Activated last: b, a, c. Without c, a comes back, not b, the one opened before c.
    if (how == "close")
        QVERIFY(c->close());
    else if (how == "hide")
        c->hide();
    else
        delete c;
    QCOMPARE(area_->activeSubWindow(), a);
    QCOMPARE(history(), (QList<SubWindow*>{b, a}));
    QVERIFY(a->isAncestorOf(QApplication::focusWidget()));

    // A window that is not the active one leaves without changing which one is.
    b->hide();
    QCOMPARE(area_->activeSubWindow(), a);
    a->hide();
    QCOMPARE(area_->activeSubWindow(), nullptr);
    QVERIFY(history().isEmpty());
    // Shown again, a window is back in the order and can be activated.
    b->show();
    area_->setActiveSubWindow(b);
    QCOMPARE(area_->activeSubWindow(), b);
}

void TestWindowArea::ctrlTabVisitsEveryWindow()
{
    Framed* a = open("a");
    Framed* b = open("b");
    Framed* c = open("c");
    QList<SubWindow*> visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        visited.append(area_->activeSubWindow());
    }
    // The window used before, then the one before that, then back to the first.
    QCOMPARE(visited, (QList<SubWindow*>{b, a, c}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(area_->activeSubWindow(), a);
    QVERIFY(a->isAncestorOf(QApplication::focusWidget()));
}

void TestWindowArea::titleBarButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("minimize") << int(QStyle::SC_TitleBarMinButton);
    QTest::newRow("maximize") << int(QStyle::SC_TitleBarMaxButton);
    QTest::newRow("close") << int(QStyle::SC_TitleBarCloseButton);
}

void TestWindowArea::titleBarButtons()
{
    QFETCH(int, button);
    const auto part = QStyle::SubControl(button);
    Framed* other = open("otra");
    Framed* window = open("ventana");
    window->move(40, 30);
    const QRect normal = window->geometry();
    QTest::mouseClick(window, Qt::LeftButton, {}, TitleBarPart(window, part));

    if (part == QStyle::SC_TitleBarCloseButton) {
        QVERIFY(window->isHidden());
        QCOMPARE(area_->activeSubWindow(), other);
        return;
    }
    if (part == QStyle::SC_TitleBarMinButton) {
        QVERIFY(window->isMinimized());
        // Only the title bar, along the bottom of the area.
        QCOMPARE(window->geometry().bottom(), area_->rect().bottom());
        QCOMPARE(window->first->isVisible(), false);
        QCOMPARE(window->second->isVisible(), false);
    } else {
        QVERIFY(window->isMaximized());
        QCOMPARE(window->geometry(), area_->rect());
        // A maximized window follows the area's size.
        frame_->resize(700, 500);
        QTRY_COMPARE(window->geometry(), area_->rect());
    }
    // The restore button takes the window back where it was.
    QTest::mouseClick(window, Qt::LeftButton, {},
                      TitleBarPart(window, QStyle::SC_TitleBarNormalButton));
    QVERIFY(!window->isMinimized() && !window->isMaximized());
    QCOMPARE(window->geometry(), normal);
    QVERIFY(window->first->isVisible() && window->second->isVisible());
    // The parts are placed for the restored size, the second along the bottom of the body.
    QCOMPARE(window->second->geometry().bottom(), window->first->geometry().bottom() + 30);
    QVERIFY(window->rect().contains(window->second->geometry()));
}

void TestWindowArea::conversationBodyPlaces_data()
{
    QTest::addColumn<QRect>("body");
    QTest::addColumn<bool>("withStrip");
    QTest::addColumn<QRect>("conversation");
    QTest::addColumn<QRect>("field");
    QTest::addColumn<QRect>("button");
    // A strip 39 high with margins of 4, a gap of 6, a 23x24 button and a 22-high field.
    QTest::newRow("strip along the bottom")
        << QRect(4, 20, 400, 300) << true << QRect(4, 20, 400, 261) << QRect(8, 289, 363, 22)
        << QRect(377, 288, 23, 24);
    QTest::newRow("no strip: the conversation fills the body")
        << QRect(4, 20, 400, 300) << false << QRect(4, 20, 400, 300) << QRect() << QRect();
    QTest::newRow("body lower than the strip")
        << QRect(0, 0, 400, 30) << true << QRect(0, 0, 400, 0) << QRect(4, 8, 363, 22)
        << QRect(373, 7, 23, 24);
    QTest::newRow("body narrower than the button")
        << QRect(0, 0, 20, 100) << true << QRect(0, 0, 20, 61) << QRect(4, 69, 0, 22)
        << QRect(-7, 68, 23, 24);
}

void TestWindowArea::conversationBodyPlaces()
{
    QFETCH(QRect, body);
    QFETCH(bool, withStrip);
    StripMeasures strip;
    strip.spacing = 6;
    strip.button = QSize(23, 24);
    strip.fieldHeight = 22;
    const BodyPlaces places = PlaceBodyParts(body, withStrip ? std::optional(strip) : std::nullopt);
    QTEST(places.conversation, "conversation");
    QTEST(places.field, "field");
    QTEST(places.button, "button");
}

void TestWindowArea::keyboardComesBackAfterRestore()
{
    Framed* other = open("otra");
    Framed* window = open("ventana");
    // The first part has the keyboard: hiding it would hand it to the second.
    window->first->setFocus();
    QTest::mouseClick(window, Qt::LeftButton, {},
                      TitleBarPart(window, QStyle::SC_TitleBarMinButton));
    QVERIFY(window->isMinimized());
    // Activated while minimized, then restored by its title bar's button.
    area_->setActiveSubWindow(other);
    area_->setActiveSubWindow(window);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      TitleBarPart(window, QStyle::SC_TitleBarNormalButton));
    QVERIFY(!window->isMinimized());
    QCOMPARE(QApplication::focusWidget(), window->first);
}

void TestWindowArea::hiddenPartStaysHiddenAfterRestore()
{
    Framed* window = open("estado");
    window->second->hide();
    window->showMinimized();
    window->showNormal();
    QVERIFY(window->first->isVisible());
    QVERIFY(window->second->isHidden());
}

void TestWindowArea::keyboardReturnsWhereItWas()
{
    Framed* a = open("a");
    Framed* b = open("b");
    // Opening puts the keyboard in the first part that takes it.
    QCOMPARE(QApplication::focusWidget(), b->first);
    a->second->setFocus();
    QCOMPARE(area_->activeSubWindow(), a);
    area_->setActiveSubWindow(b);
    QCOMPARE(QApplication::focusWidget(), b->first);
    area_->setActiveSubWindow(a);
    QCOMPARE(QApplication::focusWidget(), a->second);
    // Tab stays inside the window.
    QTest::keyClick(a->second, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), a->first);
}

void TestWindowArea::systemMenu_data()
{
    QTest::addColumn<bool>("windowGoes");
    QTest::newRow("an entry chosen") << false;
    QTest::newRow("the window destroyed while the menu is open") << true;
}

void TestWindowArea::systemMenu()
{
    QFETCH(bool, windowGoes);
    QPointer<Framed> window = open("ventana");
    QTest::mouseClick(window, Qt::LeftButton, {}, TitleBarPart(window, QStyle::SC_TitleBarSysMenu));
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (windowGoes) {
        // As when the connection ends: the window is destroyed from the event loop.
        window->deleteLater();
        QTRY_VERIFY(!window);
        QTRY_VERIFY(!menu);
        return;
    }
    QAction* maximize = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Ma&ximizar"))
            maximize = action;
    QVERIFY(maximize && maximize->isEnabled());
    maximize->trigger();
    menu->close();
    QVERIFY(window->isMaximized());
    QTRY_VERIFY(!menu);
}

void TestWindowArea::keyboardRestoresMinimized_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("wasMaximized");
    QTest::newRow("Alt+- then Restaurar") << "menu" << false;
    QTest::newRow("Alt+- then Restaurar, was maximized") << "menu" << true;
    QTest::newRow("Ctrl+F5") << "ctrl-f5" << false;
    QTest::newRow("Ctrl+F5, was maximized") << "ctrl-f5" << true;
    QTest::newRow("Enter") << "enter" << false;
}

void TestWindowArea::keyboardRestoresMinimized()
{
    QFETCH(QString, how);
    QFETCH(bool, wasMaximized);
    open("otra");
    Framed* window = open("ventana");
    window->move(30, 40);
    const QRect normal = window->geometry();
    window->second->setFocus();
    if (wasMaximized)
        window->showMaximized();
    window->showMinimized();
    // The minimized window holds the keyboard itself: none of its parts shows.
    QCOMPARE(QApplication::focusWidget(), window);

    if (how == "menu") {
        QTest::keyClick(window, Qt::Key_Minus, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QStringList enabled;
        for (QAction* action : menu->actions())
            if (action->isEnabled() && !action->isSeparator())
                enabled.append(action->text());
        QCOMPARE(enabled, (QStringList{"&Restaurar", "Ma&ximizar", "&Cerrar"}));
        // The entry by its underlined letter.
        QTest::keyClick(menu, Qt::Key_R);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    } else if (how == "ctrl-f5") {
        QTest::keyClick(window, Qt::Key_F5, Qt::ControlModifier);
    } else {
        QTest::keyClick(window, Qt::Key_Return);
    }

    QVERIFY(!window->isMinimized());
    // Back as it was before minimizing.
    QCOMPARE(window->isMaximized(), wasMaximized);
    QCOMPARE(window->geometry(), wasMaximized ? area_->rect() : normal);
    QCOMPARE(QApplication::focusWidget(), window->second);
}

void TestWindowArea::keysMaximizeAndCycle()
{
    Framed* a = open("a");
    Framed* b = open("b");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ControlModifier);
    QVERIFY(b->isMaximized());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
    QCOMPARE(area_->activeSubWindow(), a);
    QCOMPARE(history(), (QList<SubWindow*>{b, a}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(area_->activeSubWindow(), b);
}

void TestWindowArea::titleBarStaysInReach()
{
    Framed* window = open("ventana");
    window->move(100, 100);
    const int titleBar = TitleBarPartRect(window, QStyle::SC_TitleBarLabel).height();
    // How much of the caption lies inside the area.
    const auto captionInside = [&] {
        const QRect caption = TitleBarPartRect(window, QStyle::SC_TitleBarLabel);
        return QRect(window->pos() + caption.topLeft(), caption.size())
            .intersected(area_->rect())
            .width();
    };
    // Dragged by the caption far up and to the left.
    const QPoint grip = TitleBarPartRect(window, QStyle::SC_TitleBarLabel).center();
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    const QPoint far = window->mapToGlobal(grip) - QPoint(900, 600);
    QMouseEvent drag(QEvent::MouseMove, QPointF(window->mapFromGlobal(far)), QPointF(far),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drag);
    QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(far));
    QCOMPARE(window->y(), 0);
    QVERIFY2(captionInside() >= 2 * titleBar, qPrintable(QString::number(window->x())));

    // The area shrinks below a window: the window comes back within reach.
    window->move(500, 400);
    frame_->resize(300, 200);
    QTRY_COMPARE(area_->size(), QSize(300, 200));
    QVERIFY(window->y() + titleBar <= area_->height());
    QVERIFY2(captionInside() >= 2 * titleBar, qPrintable(QString::number(window->x())));
}

void TestWindowArea::minimizedStayInside()
{
    std::vector<Framed*> windows;
    for (int i = 0; i < 40; ++i) {
        windows.push_back(open(QString::number(i)));
        windows.back()->showMinimized();
    }
    // The main window's default size.
    frame_->resize(452, 282);
    QTRY_COMPARE(area_->size(), QSize(452, 282));
    QRegion covered;
    for (Framed* window : windows) {
        QVERIFY2(area_->rect().contains(window->geometry()), qPrintable(window->windowTitle()));
        QVERIFY(!covered.intersects(window->geometry()));
        covered += window->geometry();
    }
}

void TestWindowArea::markAfterLine_data()
{
    QTest::addColumn<ActivityMark>("now");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("forUser");
    QTest::addColumn<ActivityMark>("after");
    using enum ActivityMark;
    QTest::newRow("a line") << None << false << false << NewLines;
    QTest::newRow("a line for the user") << None << false << true << ForUser;
    QTest::newRow("another line") << NewLines << false << false << NewLines;
    QTest::newRow("for the user after lines") << NewLines << false << true << ForUser;
    QTest::newRow("a plain line keeps the stronger mark") << ForUser << false << false << ForUser;
    QTest::newRow("the active window is never marked") << None << true << true << None;
    QTest::newRow("a mark left on the active window goes") << ForUser << true << false << None;
}

void TestWindowArea::markAfterLine()
{
    QFETCH(ActivityMark, now);
    QFETCH(bool, active);
    QFETCH(bool, forUser);
    QFETCH(ActivityMark, after);
    QCOMPARE(MarkAfterLine(now, active, forUser), after);
}

void TestWindowArea::markShowsInTheTitleBarUntilActivated()
{
    Framed* a = open("#linux");
    Framed* b = open("b");
    QVERIFY(!a->IsActive() && b->IsActive());
    const QRect bar = TitleBarPartRect(a, QStyle::SC_TitleBarLabel);
    const auto titleBar = [&] { return a->grab(bar).toImage(); };
    const QImage plain = titleBar();
    const QString shown = a->ShownTitle();

    // Each mark draws the bar otherwise, the caption itself unchanged, and is told.
    QList<QImage> seen{plain};
    for (const ActivityMark mark : {ActivityMark::NewLines, ActivityMark::ForUser}) {
        a->SetMark(mark);
        const QImage marked = titleBar();
        for (const QImage& other : seen)
            QVERIFY(marked != other);
        seen.append(marked);
        QCOMPARE(a->ShownTitle(), shown);
        QCOMPARE(a->windowTitle(), QString("#linux"));
        QCOMPARE(a->accessibleDescription(), MarkDescription(mark));
        QVERIFY(!a->accessibleDescription().isEmpty());
    }

    // Activating clears it: inactive again, the bar is drawn as before.
    QTest::mouseClick(a, Qt::LeftButton, {}, TitleBarPart(a, QStyle::SC_TitleBarLabel));
    QVERIFY(a->IsActive());
    QCOMPARE(a->Mark(), ActivityMark::None);
    QCOMPARE(a->accessibleDescription(), QString());
    area_->setActiveSubWindow(b);
    QCOMPARE(titleBar(), plain);
}

QTEST_MAIN(TestWindowArea)
#include "test_windowarea.moc"
