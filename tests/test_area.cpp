// The window area's decisions without a window: the activation order under each way of
// activating, hiding and cycling, and where cascading, tiling, opening, minimizing, moving and
// sizing put the windows.
#include "area/ActivationOrder.h"
#include "area/Placement.h"

#include <QRegion>
#include <QTest>

namespace {

// The main window's client area at its default size, with measures of the kind the style gives.
AreaMeasures DefaultMeasures(QSize area = QSize(452, 282))
{
    // The numbers fit together: captionLeft, grab and captionRight add up to 20 + 36 + 54 = 110,
    // so even a window of the smallest width, 120, has 120 - 20 - 54 = 46 pixels of caption, more
    // than the 36 that must stay in sight.
    AreaMeasures measures;
    measures.area = area;
    measures.titleBar = 18;
    measures.captionLeft = 20;
    measures.captionRight = 54;
    measures.grab = 36;
    measures.smallest = QSize(120, 100);
    measures.minimized = QSize(160, 22);
    return measures;
}

// The order's windows, the one activated last first, as MDIChildren(i) lists them.
QString Listed(const ActivationOrder<char>& order)
{
    // At(0) is the front of the order, so the string reads from the top window down: after opening
    // a, b and c it is "cba".
    QString listed;
    for (int i = 0; i < order.Count(); ++i)
        listed += QLatin1Char(order.At(i));
    return listed;
}

QString Describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every place lies inside free and its title bar keeps a grabbable piece of caption in sight:
// the windows later in places lie above the earlier ones.
void VerifyInsideAndReachable(const AreaMeasures& measures, const QRect& free,
                              const std::vector<QRect>& places)
{
    // The checks return from this helper only, not from the test that called it. A caller that
    // goes on afterwards has to ask QTest::currentTestFailed() itself, as cascade() does.
    for (std::size_t i = 0; i < places.size(); ++i) {
        const QRect& place = places[i];
        QVERIFY2(free.contains(place), qPrintable(QStringLiteral("%1 of %2: %3 outside %4")
                                                      .arg(i)
                                                      .arg(places.size())
                                                      .arg(Describe(place), Describe(free))));
        // The caption is the title bar without what lies at its left and right ends: a window 435
        // wide at x 0 has 435 - 20 - 54 = 361 pixels of it, starting at x 20. A caption without
        // any width gives an empty region below and so counts as covered.
        const QRect caption(place.x() + measures.captionLeft, place.y(),
                            place.width() - measures.captionLeft - measures.captionRight,
                            measures.titleBar);
        // A window above that reaches into the title bar takes the bar's whole height where it
        // does: what is left can be grabbed anywhere along the bar's height.
        QRegion seen(caption);
        // Only later places can cover this one. With windows at y 0 and y 18 and a bar 18 high,
        // the bar ends at y 17, so the second window doesn't touch it and nothing is taken away.
        for (std::size_t above = i + 1; above < places.size(); ++above)
            if (places[above].intersects(caption))
                seen -= QRect(places[above].left(), caption.top(), places[above].width(),
                              caption.height());
        // A caption narrower than grab can't show that many pixels, so there it is enough that the
        // whole of it is uncovered.
        const int grab = std::min(measures.grab, caption.width());
        bool reachable = false;
        // One unbroken piece has to be wide enough. Two slivers of 20 pixels on either side of a
        // covering window don't count as 40.
        for (const QRect& piece : seen)
            reachable |= piece.width() >= grab && piece.height() == measures.titleBar;
        QVERIFY2(reachable, qPrintable(QStringLiteral("%1 of %2 (%3): title bar covered")
                                           .arg(i)
                                           .arg(places.size())
                                           .arg(Describe(place))));
    }
}

} // namespace

// Every test is a pair: the slot ending in _data fills a table, and Qt Test calls the slot of the
// same name once for each row. The class holds no fields, so rows and tests can't influence each
// other. A new test needs its slot declared under private slots, or it is not run.
class TestArea : public QObject {
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void cascade_data();
    void cascade();
    void cascadeKeepsSizesThatFit();
    void tile_data();
    void tile();
    void newWindow_data();
    void newWindow();
    void newWindowStacking_data();
    void newWindowStacking();
    void minimizedSlots_data();
    void minimizedSlots();
    void moveKeptInReach_data();
    void moveKeptInReach();
    void sizeKeptInReach_data();
    void sizeKeptInReach();
};

void TestArea::order_data()
{
    // Steps: "+a" opens a and activates it, as opening a window does; "*a" opens a behind the
    // active window, as a window that takes no keyboard does; "a" activates a (a click, the
    // list, the program); ">" is Ctrl+Tab, "<" Ctrl+Shift+Tab; "-a" hides or closes a.
    QTest::addColumn<QString>("steps");
    // Both expectations are spelled with the windows' letters, listed from the front to the back.
    // An empty active string means that no window is active, which can happen even while listed is
    // not empty.
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("active");
    QTest::newRow("opened") << "+a +b +c"
                            << "cba"
                            << "c";
    QTest::newRow("clicked") << "+a +b +c a"
                             << "acb"
                             << "a";
    QTest::newRow("clicking the active one") << "+a +b b"
                                             << "ba"
                                             << "b";
    // The order turns as a ring: in "cba" the active c goes to the end, which gives "bac" and
    // makes b active. Three such steps with three windows lead back to "cba".
    QTest::newRow("Ctrl+Tab sends the active one to the end") << "+a +b +c >"
                                                              << "bac"
                                                              << "b";
    QTest::newRow("Ctrl+Tab visits every window") << "+a +b +c > > >"
                                                  << "cba"
                                                  << "c";
    // The opposite turn: "bac" takes its last window, c, to the front again. Without a ">" before
    // it, "cba" turns into "acb" and the oldest window becomes active.
    QTest::newRow("Ctrl+Shift+Tab brings back the last") << "+a +b +c > <"
                                                         << "cba"
                                                         << "c";
    QTest::newRow("Ctrl+Shift+Tab from the start") << "+a +b +c <"
                                                   << "acb"
                                                   << "a";
    QTest::newRow("Ctrl+Tab with one window") << "+a >"
                                              << "a"
                                              << "a";
    // Traced: opening gives "cba", activating a gives "acb", activating c gives "cab". Hiding c
    // leaves "ab", so the window that was active before c follows it.
    QTest::newRow("active hidden: the one before") << "+a +b +c a c -c"
                                                   << "ab"
                                                   << "a";
    QTest::newRow("other hidden: no change") << "+a +b +c -a"
                                             << "cb"
                                             << "c";
    // After ">" the order is "bac", with c last although it was opened last. Hiding c therefore
    // changes neither the active window nor the order of the others.
    QTest::newRow("the oldest hidden after Ctrl+Tab") << "+a +b +c > -c"
                                                      << "ba"
                                                      << "b";
    QTest::newRow("all hidden") << "+a +b -b -a"
                                << ""
                                << "";
    QTest::newRow("shown again") << "+a +b -a +a"
                                 << "ab"
                                 << "a";
    // Activating a window that has been removed must neither list it again nor take the activation
    // from b.
    QTest::newRow("not listed: nothing") << "+a +b -a a"
                                         << "b"
                                         << "b";
    // The new window goes directly behind the front one, not to the end: "ba" becomes "bca". That
    // is why a following ">" reaches c first, while "<" still fetches a from the end.
    QTest::newRow("opened behind: the active one stays") << "+a +b *c"
                                                         << "bca"
                                                         << "b";
    QTest::newRow("opened behind: Ctrl+Tab goes there") << "+a +b *c >"
                                                        << "cab"
                                                        << "c";
    QTest::newRow("opened behind: Ctrl+Shift+Tab the other way") << "+a +b *c <"
                                                                 << "abc"
                                                                 << "a";
    // Each window opened behind goes into second place and pushes the earlier ones back: "a",
    // "ab", "acb".
    QTest::newRow("opened behind twice: the newest next") << "+a *b *c"
                                                          << "acb"
                                                          << "a";
    QTest::newRow("opened behind after Ctrl+Tab") << "+a +b +c > *d"
                                                  << "bdac"
                                                  << "b";
    // With no active window to stand behind, b is listed all the same, but opening it this way
    // must not activate it. The active string stays empty although one window is listed.
    QTest::newRow("opened behind with none active") << "+a -a *b"
                                                    << "b"
                                                    << "";
}

void TestArea::order()
{
    QFETCH(QString, steps);
    QFETCH(QString, listed);
    QFETCH(QString, active);
    ActivationOrder<char> order;
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        // For the steps with a sign the last character is the window's letter, and for a bare
        // letter it is the step itself. For ">" and "<" it is the sign, which those branches don't
        // use.
        const char window = step.back().toLatin1();
        if (step == QLatin1String(">"))
            order.Next();
        else if (step == QLatin1String("<"))
            order.Previous();
        else if (step.startsWith(QLatin1Char('+'))) {
            // Open alone is not taken as an activation: the window has to be listed first, and
            // only then must Activate accept it. The plain letter step below leaves the result
            // unchecked, because one row activates a window that is not listed.
            order.Open(window);
            QVERIFY(order.Activate(window));
        } else if (step.startsWith(QLatin1Char('*')))
            order.OpenBehindActive(window);
        else if (step.startsWith(QLatin1Char('-')))
            order.Remove(window, true);
        else
            order.Activate(window);
    }
    QCOMPARE(Listed(order), listed);
    // Active() gives a zero character when no window is active. It is turned into an empty string
    // here, since QLatin1Char would otherwise make a string holding one NUL, which is not equal to
    // "".
    QCOMPARE(order.Active() ? QString(QLatin1Char(order.Active())) : QString(), active);
    // Asking one place past the end has to give the zero character, so a caller may walk the list
    // until it meets one.
    QCOMPARE(order.At(order.Count()), '\0');
}

void TestArea::cascade_data()
{
    // Each row is cascaded with every number of windows from 1 to 60.
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("titleBar");
    QTest::addColumn<int>("minimized");
    // In a width of 452 only two places of 160 fit side by side, so two minimized windows take one
    // row and seven take four. Both a slightly and a strongly reduced height are covered.
    for (const int minimized : {0, 2, 7}) {
        const QByteArray name = "default size, " + QByteArray::number(minimized) + " minimized";
        QTest::newRow(name.constData()) << QSize(452, 282) << 18 << minimized;
    }
    QTest::newRow("narrow and tall, higher title bars") << QSize(500, 700) << 24 << 0;
    QTest::newRow("narrow and tall") << QSize(500, 700) << 18 << 0;
    // At a width of 300 a row holds one minimized window, so these two stack in two rows. At a
    // width of 1600 seven still fit into one.
    QTest::newRow("narrower, 2 minimized") << QSize(300, 700) << 18 << 2;
    QTest::newRow("narrowest") << QSize(200, 700) << 18 << 0;
    QTest::newRow("wide and low") << QSize(1600, 300) << 18 << 0;
    QTest::newRow("wide and low, 7 minimized") << QSize(1600, 300) << 18 << 7;
    QTest::newRow("wide and tall, higher title bars") << QSize(1600, 1000) << 24 << 0;
}

void TestArea::cascade()
{
    QFETCH(QSize, area);
    QFETCH(int, titleBar);
    QFETCH(int, minimized);
    AreaMeasures measures = DefaultMeasures(area);
    measures.titleBar = titleBar;
    const QRect free = AboveMinimized(measures, minimized);
    // Going through every count also meets the ones where a column of steps is just full or has
    // one window too many, which a few chosen counts could miss.
    for (int count = 1; count <= 60; ++count) {
        // New status and private windows: taller than the area.
        const std::vector<QSize> sizes(static_cast<std::size_t>(count), QSize(435, 304));
        const std::vector<QRect> places = Cascade(measures, free, sizes);
        QCOMPARE(places.size(), sizes.size());
        VerifyInsideAndReachable(measures, free, places);
        // A failed check in the helper returns only from there. Without this the loop would go on
        // through the remaining counts and report further failures for the same row.
        if (QTest::currentTestFailed())
            return;
        // As high as the smallest window while the columns of steps that fit at that height
        // hold them all; else lower, but never lower than a title bar.
        const int reach = measures.captionLeft + measures.grab;
        // For 452 by 282 without minimized windows: (282 - 100) / 18 + 1 = 11 steps, the last one
        // at y 180, where a window 100 high still ends inside. The + 1 counts the step at the top
        // itself.
        const int steps = (free.height() - measures.smallest.height()) / titleBar + 1;
        // Each further column starts 56 pixels to the right, the 20 before the caption and the 36
        // to grab. In a width of 452 that is (452 - 56 - 54) / 56 + 1 = 7 columns, so 11 * 7 = 77
        // windows keep the smallest height.
        const int columns = (free.width() - reach - measures.captionRight) / reach + 1;
        // Where the free height is 194, there are 6 steps and 7 columns: up to 42 windows must be
        // at least 100 high, and from the 43rd on 22 is enough.
        const int lowest =
            count <= steps * columns ? measures.smallest.height() : measures.minimized.height();
        for (std::size_t i = 0; i < places.size(); ++i) {
            const QString where =
                QStringLiteral("%1 of %2: %3").arg(i).arg(count).arg(Describe(places[i]));
            QVERIFY2(places[i].height() >= lowest, qPrintable(where));
            // Wide enough for its buttons and a piece of caption to grab.
            QVERIFY2(places[i].width() >=
                         measures.captionLeft + measures.grab + measures.captionRight,
                     qPrintable(where));
            // Each further down, or in a column further right.
            if (i > 0)
                QVERIFY2(places[i].y() > places[i - 1].y() || places[i].x() > places[i - 1].x(),
                         qPrintable(where));
        }
        // The minimized rows stay uncovered.
        for (int slot = 0; slot < minimized; ++slot)
            for (const QRect& place : places)
                QVERIFY(!place.intersects(MinimizedSlot(measures, slot, minimized)));
    }
}

void TestArea::cascadeKeepsSizesThatFit()
{
    // The area is large enough for both sizes: the second window starts at 18,18 and ends 453 to
    // the right and 322 down, inside 800 by 600. So Cascade may only move the windows and must
    // leave their different sizes alone.
    const AreaMeasures measures = DefaultMeasures(QSize(800, 600));
    const std::vector<QRect> places =
        Cascade(measures, AboveMinimized(measures, 0), {QSize(300, 200), QSize(435, 304)});
    QCOMPARE(places, (std::vector<QRect>{QRect(0, 0, 300, 200), QRect(18, 18, 435, 304)}));
}

void TestArea::tile_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("minimized");
    // The counts lie on both sides of what the smallest size allows: in 452 by 282 that is 3 * 2 =
    // 6 windows, so 1 and 3 have room, while 12 and 41 have to become smaller.
    for (const int count : {1, 3, 12, 41})
        for (const int minimized : {0, 2, 7}) {
            const QByteArray name = QByteArray::number(count) + " windows, " +
                                    QByteArray::number(minimized) + " minimized";
            QTest::newRow(name.constData()) << count << minimized;
        }
}

void TestArea::tile()
{
    QFETCH(int, count);
    QFETCH(int, minimized);
    const AreaMeasures measures = DefaultMeasures();
    const QRect free = AboveMinimized(measures, minimized);
    const std::vector<QRect> places = Tile(measures, free, count);
    QCOMPARE(static_cast<int>(places.size()), count);
    // Where the smallest size holds them all, each keeps it; else none is lower than the
    // title bar and frame that a minimized window shows.
    const bool roomy = count <= (free.width() / measures.smallest.width()) *
                                    (free.height() / measures.smallest.height());
    // When there is too little room the width is only required to be at least 1, while the height
    // must still be the 22 of a minimized window.
    const QSize least = roomy ? measures.smallest : QSize(1, measures.minimized.height());
    QRegion covered;
    for (const QRect& place : places) {
        QVERIFY2(free.contains(place), qPrintable(Describe(place)));
        QVERIFY2(place.width() >= least.width() && place.height() >= least.height(),
                 qPrintable(Describe(place)));
        // The overlap has to be tested before the place is added to covered. The other way round
        // each place would meet itself.
        QVERIFY2(!covered.intersects(place), qPrintable(Describe(place) + " overlaps"));
        covered += place;
    }
    // Together they fill what lies above the minimized rows.
    QCOMPARE(covered, QRegion(free));
}

void TestArea::newWindow_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("minimized");
    QTest::addColumn<int>("step");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("place");
    const QSize area(452, 282);
    QTest::newRow("first: made as low as the area")
        << area << 0 << 0 << QSize(435, 304) << QRect(0, 0, 435, 282);
    // Step 1 starts one title bar in from both sides, at 18,18. What is left there is 452 - 18 =
    // 434 by 282 - 18 = 264, so the asked 435 by 304 is cut in both directions.
    QTest::newRow("second: a step on, narrower and lower")
        << area << 0 << 1 << QSize(435, 304) << QRect(18, 18, 434, 264);
    QTest::newRow("above a minimized row")
        << area << 2 << 0 << QSize(435, 304) << QRect(0, 0, 435, 260);
    QTest::newRow("a size that fits is kept")
        << area << 0 << 2 << QSize(200, 150) << QRect(36, 36, 200, 150);
    // Eleven steps fit above the smallest window: the thirteenth is the second again.
    QTest::newRow("starts again when full")
        << area << 0 << 12 << QSize(200, 150) << QRect(18, 18, 200, 150);
    // A size below the smallest is raised to it, each direction on its own: 40 becomes 120 and 20
    // becomes 100.
    QTest::newRow("never below the smallest")
        << area << 0 << 0 << QSize(40, 20) << QRect(0, 0, 120, 100);
    // Here the area wins over the smallest size: the window gets the whole 100 by 50. There is no
    // room for a second step, so step 3 also lands in the corner.
    QTest::newRow("area smaller than the smallest")
        << QSize(100, 50) << 0 << 3 << QSize(435, 304) << QRect(0, 0, 100, 50);
}

void TestArea::newWindow()
{
    QFETCH(QSize, area);
    QFETCH(int, minimized);
    QFETCH(int, step);
    QFETCH(QSize, size);
    QFETCH(QRect, place);
    const AreaMeasures measures = DefaultMeasures(area);
    QCOMPARE(CascadeStep(measures, AboveMinimized(measures, minimized), step, size), place);
}

void TestArea::newWindowStacking_data()
{
    QTest::addColumn<bool>("takesKeyboard");
    QTest::addColumn<bool>("anyActive");
    QTest::addColumn<NewWindowStacking>("stacking");
    // Of the four combinations just one puts the new window behind: it takes no keyboard while
    // another window is active. With none active there is nothing to stay behind, so it goes to
    // the front.
    QTest::newRow("opened by the user") << true << true << NewWindowStacking::Front;
    QTest::newRow("opened by the user, none active") << true << false << NewWindowStacking::Front;
    QTest::newRow("opened while the user types")
        << false << true << NewWindowStacking::BehindActive;
    QTest::newRow("opened without the keyboard, none active")
        << false << false << NewWindowStacking::Front;
}

void TestArea::newWindowStacking()
{
    QFETCH(bool, takesKeyboard);
    QFETCH(bool, anyActive);
    QFETCH(NewWindowStacking, stacking);
    QCOMPARE(StackingOnOpening(takesKeyboard, anyActive), stacking);
}

void TestArea::minimizedSlots_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("width");
    QTest::newRow("one row") << QSize(452, 282) << 2 << 160;
    QTest::newRow("rows upwards") << QSize(452, 282) << 7 << 160;
    // The height of 282 holds 282 / 22 = 12 rows. Forty windows then need four in a row, and 452 /
    // 4 gives the 113. In the next row 100 / 22 = 4 rows hold ten windows with three in each, 200
    // / 3 = 66 wide.
    QTest::newRow("forty: narrower") << QSize(452, 282) << 40 << 113;
    QTest::newRow("after a shrink") << QSize(200, 100) << 10 << 66;
    // Three rows of one place each fit into the height, so nothing has to be narrowed. The places
    // keep 160 and run past the right edge of the area.
    QTest::newRow("narrower than one place") << QSize(100, 200) << 3 << 160;
}

void TestArea::minimizedSlots()
{
    QFETCH(QSize, area);
    QFETCH(int, used);
    QFETCH(int, width);
    const AreaMeasures measures = DefaultMeasures(area);
    QRegion covered;
    for (int slot = 0; slot < used; ++slot) {
        const QRect place = MinimizedSlot(measures, slot, used);
        QCOMPARE(place.width(), width);
        QCOMPARE(place.height(), measures.minimized.height());
        // Inside the area, left and right only as far as a place wider than the area allows.
        QVERIFY2(place.top() >= 0 && place.bottom() < area.height(), qPrintable(Describe(place)));
        // The right edge may only be passed by a place that begins at the very left, which is the
        // case of an area narrower than one place.
        QVERIFY2(place.left() >= 0 && (place.left() == 0 || place.right() < area.width()),
                 qPrintable(Describe(place)));
        QVERIFY2(!covered.intersects(place), qPrintable(Describe(place) + " overlaps"));
        covered += place;
    }
    // The first along the bottom at the left.
    QCOMPARE(MinimizedSlot(measures, 0, used).topLeft(),
             QPoint(0, area.height() - measures.minimized.height()));
    // What lies above them holds the rest of the height.
    const QRect free = AboveMinimized(measures, used);
    // The free part doesn't shrink below the smallest window's height. Only when it is held at
    // that height may it reach over the minimized rows.
    QVERIFY(!covered.intersects(free) || free.height() == measures.smallest.height());
}

void TestArea::moveKeptInReach_data()
{
    // The window is 300 wide; its caption runs from 20 to 246, and 36 pixels of it stay in.
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPoint>("kept");
    const QSize area(452, 282);
    QTest::newRow("inside") << area << QPoint(50, 60) << QPoint(50, 60);
    QTest::newRow("above the top") << area << QPoint(50, -201) << QPoint(50, 0);
    QTest::newRow("below the bottom: the title bar stays")
        << area << QPoint(50, 400) << QPoint(50, 264);
    // The caption ends 300 - 54 = 246 pixels from the window's left. At x -210 it ends at 36 in
    // the area, which leaves just the piece to grab. On the right, 452 - 36 - 20 gives 396.
    QTest::newRow("far left: caption, not buttons") << area << QPoint(-500, 10) << QPoint(-210, 10);
    QTest::newRow("far right") << area << QPoint(900, 10) << QPoint(396, 10);
    // The same limits against the smaller area: 200 - 36 - 20 = 144 across and 100 - 18 = 82 down.
    QTest::newRow("the area shrunk") << QSize(200, 100) << QPoint(300, 150) << QPoint(144, 82);
}

void TestArea::moveKeptInReach()
{
    QFETCH(QSize, area);
    QFETCH(QPoint, to);
    QFETCH(QPoint, kept);
    QCOMPARE(KeptInReach(DefaultMeasures(area), QRect(to, QSize(300, 200))), kept);
}

void TestArea::sizeKeptInReach_data()
{
    QTest::addColumn<QRect>("to");
    QTest::addColumn<int>("edges");
    QTest::addColumn<QRect>("kept");
    // QRect counts its last pixel in, so this one ends at 249,209. The rows below give the corner
    // that isn't dragged by its points, because it must come back unchanged while only the dragged
    // edge is limited.
    const QRect inside(50, 60, 200, 150);
    QTest::newRow("inside") << inside << int(Qt::TopEdge | Qt::LeftEdge) << inside;
    QTest::newRow("top edge dragged above the area")
        << QRect(QPoint(50, -201), inside.bottomRight()) << int(Qt::TopEdge)
        << QRect(QPoint(50, 0), inside.bottomRight());
    QTest::newRow("left edge dragged past the right")
        << QRect(QPoint(430, 60), QPoint(700, 209)) << int(Qt::LeftEdge)
        << QRect(QPoint(396, 60), QPoint(700, 209));
    // The left edge stays at -400. With the right edge at 89 the window is 490 wide, its caption
    // ends 490 - 54 = 436 from the left, and so 36 pixels of it remain in the area.
    QTest::newRow("right edge dragged past the left")
        << QRect(QPoint(-400, 60), QPoint(40, 209)) << int(Qt::RightEdge)
        << QRect(QPoint(-400, 60), QPoint(89, 209));
    // The bottom edge can't take the title bar out of reach, so the window may end far below the
    // area's 282.
    QTest::newRow("bottom edge: free")
        << QRect(50, 60, 200, 900) << int(Qt::BottomEdge) << QRect(50, 60, 200, 900);
}

void TestArea::sizeKeptInReach()
{
    QFETCH(QRect, to);
    QFETCH(int, edges);
    QFETCH(QRect, kept);
    QCOMPARE(SizedInReach(DefaultMeasures(), to, Qt::Edges(edges)), kept);
}

// The functions under test only calculate with rectangles and regions, so the tests run with a
// core application and need no display.
QTEST_GUILESS_MAIN(TestArea)

#include "test_area.moc"
