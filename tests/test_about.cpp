// Tests of the gradient control, the text fader and the About box: MulDiv and tick arithmetic,
// gradient rows in pixels, the caption fade step by step, the fader's cycle with time moved
// by the test, and the box opened from the menu while the server keeps sending.
#include "support/AppFixture.h"

#include "about/Unit6.h"
#include "controls/GradientBands.h"
#include "controls/Gradiente.h"
#include "platform/Application.h"
#include "platform/FadeCycle.h"
#include "platform/MulDiv.h"
#include "platform/TextFade.h"
#include "platform/TickCount.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <set>

namespace {

// Alpha is 0xFF because Format_RGB32 images read back as opaque, so a raw pixel can be compared
// with this value directly.
constexpr QRgb kUntouched = 0xFF123456;

// The control's picture over an image first filled with kUntouched, so rows that no band
// covers keep that colour.
QImage Render(QWidget& widget)
{
    // The flags leave out DrawWindowBackground, which render() would use by default. With it the
    // widget's background would be filled in first and rows without a band would lose the marker
    // colour.
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(kUntouched);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// qRgb sets alpha to 0xFF, so these values compare equal to pixels read from an RGB32 image.
QRgb Pixel(int r, int g, int b)
{
    return qRgb(r, g, b);
}

// The cycle's state as one comparable string: shown line, incoming line, blend.
QString State(const FadeCycle& cycle)
{
    return QStringLiteral("%1 %2 %3").arg(cycle.Current()).arg(cycle.Incoming()).arg(cycle.Blend());
}

// A cycle switched on at time 0, with no time advanced yet, so the first Advance(ms) in a test
// counts from the moment of switching on.
FadeCycle ActiveCycle(int lines)
{
    FadeCycle cycle;
    cycle.SetLineCount(lines);
    cycle.SetActive(true);
    return cycle;
}

// What the window shows on the (offscreen) screen right now, without painting it again.
QImage OnScreen(QWidget& widget)
{
    return widget.screen()->grabWindow(widget.winId()).toImage();
}

bool HasPixel(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops. The area has to lie within the image, since pixelColor gives an invalid colour
    // outside it.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills a
// table first, and the slot of the same name then runs once per row, reading its columns with
// QFETCH. Column names and types must therefore match between the two.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void mulDiv_data();
    void mulDiv();
    void ticksPassed_data();
    void ticksPassed();

    void gradientRows_data();
    void gradientRows();
    void propertiesAfterConstruction();

    void captionFadeSteps_data();
    void captionFadeSteps();
    void captionFadeWaitsOnTheTickCounter();
    void mouseNotificationRepaints_data();
    void mouseNotificationRepaints();
    void captionFadeSeenStepByStep();

    void cycleAtTime_data();
    void cycleAtTime();
    void cycleSameWhateverTheTickSize();
    void restartContinuesAfterLineShownLast_data();
    void restartContinuesAfterLineShownLast();
    void repeatCountEndsTheCycle();
    void crossFadeBlendsTheTwoFrames_data();
    void crossFadeBlendsTheTwoFrames();
    void faderBackground_data();
    void faderBackground();

    void aboutBoxShownTwiceFromMenuWhileServerSends();
    void screenReaderNames();
};

// Qt Test calls this after each test function and each data row, also when a check failed and
// returned early, so an answer still waiting for a dialog is dropped before the next test begins.
void TestAbout::cleanup()
{
    CancelPendingAnswers();
}

void TestAbout::mulDiv_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 255 << 128 << 255 << 128;
    // 5 * 127 / 255 is 2.49 and gives 2; with 128 in the next row it is 2.51 and gives 3. Plain
    // integer division would give 2 for both.
    QTest::newRow("rounds down below a half") << 5 << 127 << 255 << 2;
    QTest::newRow("rounds up above a half") << 5 << 128 << 255 << 3;
    QTest::newRow("a half rounds up") << 1 << 1 << 2 << 1;
    // -1 * 1 / 2 is -0.5, which goes to -1. Adding a half and rounding down would give 0 here.
    QTest::newRow("a negative half away from zero") << -1 << 1 << 2 << -1;
    // The product is 10,000,000,000, too large for 32 bits, although the quotient of 10000 fits
    // easily.
    QTest::newRow("64-bit intermediate") << 100000 << 100000 << 1000000 << 10000;
    // -1 is the answer when there is no usable result: here for a zero divisor, and in the next
    // row for 8,000,000,000 / 2 = 4,000,000,000, which exceeds the largest int. A caller can't
    // tell it from a true -1 such as the negative half above.
    QTest::newRow("division by zero") << 7 << 3 << 0 << -1;
    QTest::newRow("result beyond 32 bits") << 2000000000 << 4 << 2 << -1;
}

void TestAbout::mulDiv()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(a, b, c), expected);
}

void TestAbout::ticksPassed_data()
{
    // Both readings are unsigned because the tick counter wraps from 0xFFFFFFFF to 0. Unsigned
    // subtraction still yields the elapsed time across that point, where comparing start + ms with
    // now would go wrong.
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("now");
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("passed");
    QTest::newRow("not yet") << 1000u << 1004u << 5 << false;
    QTest::newRow("just due") << 1000u << 1005u << 5 << true;
    // From 0xFFFFFFFE to 2 is 4 ticks, one short of the wait; to 3, in the next row, it is exactly
    // 5.
    QTest::newRow("across the wrap-around, not yet") << 0xFFFFFFFEu << 2u << 5 << false;
    QTest::newRow("across the wrap-around, due") << 0xFFFFFFFEu << 3u << 5 << true;
    QTest::newRow("zero wait") << 1000u << 1000u << 0 << true;
    // A negative wait counts as already over. Converted to unsigned without care, -3 would become
    // a wait of 4294967293 ms.
    QTest::newRow("negative wait") << 1000u << 1000u << -3 << true;
}

void TestAbout::ticksPassed()
{
    QFETCH(uint, start);
    QFETCH(uint, now);
    QFETCH(int, ms);
    QFETCH(bool, passed);
    QCOMPARE(TicksPassed(start, now, ms), passed);
}

void TestAbout::gradientRows_data()
{
    QTest::addColumn<QColor>("desde");
    QTest::addColumn<QColor>("hasta");
    QTest::addColumn<bool>("ciclico");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("line");
    QTest::addColumn<QRgb>("expected");

    const QColor darkGreen(0x00, 0x40, 0x00), paleGreen(0x80, 0xFF, 0x80);
    const QColor purple(0x80, 0x00, 0x80), aqua(0x00, 0xFF, 0xFF);
    const QSize about(273, 88), fresh(100, 50);
    // Band 1 lies 1/255 of the way from (0, 64, 0) to (128, 255, 128): red and blue are 128/255 =
    // 0.50, rounded up to 1, and green is 64 + 191/255 = 64.75, rounded to 65.
    QTest::newRow("about box, row 0 is band 1")
        << darkGreen << paleGreen << false << false << about << 0 << Pixel(1, 65, 1);
    QTest::newRow("about box, row 87 is band 254")
        << darkGreen << paleGreen << false << false << about << 87 << Pixel(127, 254, 127);
    // 5/255 of the way from purple to aqua: red falls by 2.51 to 125, green rises to 5, and blue
    // rises by 2.49 to 130. The cyclic gradient runs to the end colour and back, so row 49 must
    // match row 0.
    QTest::newRow("new control, row 0")
        << purple << aqua << true << false << fresh << 0 << Pixel(125, 5, 130);
    QTest::newRow("new control, row 49")
        << purple << aqua << true << false << fresh << 49 << Pixel(125, 5, 130);
    // The turning point: rows 24 and 25 are the two middle rows of 50 and share one colour,
    // 250/255 of the way to aqua.
    QTest::newRow("new control, row 24")
        << purple << aqua << true << false << fresh << 24 << Pixel(3, 250, 253);
    QTest::newRow("new control, row 25")
        << purple << aqua << true << false << fresh << 25 << Pixel(3, 250, 253);
    // In the vertical direction the colour changes from column to column. A width of 50 gives the
    // same colours as 50 rows did, so column 49 repeats the value of row 49.
    QTest::newRow("vertical, column 49")
        << purple << aqua << true << true << QSize(50, 20) << 49 << Pixel(125, 5, 130);
    // A mirrored gradient paints two equal halves. 51 rows make halves of 25, which cover rows 0
    // to 49 and leave row 50 with whatever was there before.
    QTest::newRow("mirrored odd length, last row untouched")
        << purple << aqua << true << false << QSize(100, 51) << 50 << kUntouched;
    QTest::newRow("mirrored odd length, row before it painted")
        << purple << aqua << true << false << QSize(100, 51) << 49 << Pixel(125, 5, 130);
    // With 512 rows there is room for the end colour itself to appear, unlike the 88 rows of the
    // box, whose last row stops at band 254.
    QTest::newRow("straight, many rows, last is the end colour")
        << purple << aqua << false << false << QSize(10, 512) << 511 << Pixel(0, 255, 255);
    // With no difference between the ends there is nothing to spread, yet the area must still be
    // filled with the one colour.
    QTest::newRow("equal colours, first row")
        << aqua << aqua << true << false << fresh << 0 << Pixel(0, 255, 255);
    QTest::newRow("equal colours, middle row")
        << aqua << aqua << true << false << fresh << 25 << Pixel(0, 255, 255);
}

// Every pixel of the named row (or column) has the expected colour.
void TestAbout::gradientRows()
{
    QFETCH(QColor, desde);
    QFETCH(QColor, hasta);
    QFETCH(bool, ciclico);
    QFETCH(bool, vertical);
    QFETCH(QSize, size);
    QFETCH(int, line);
    QFETCH(QRgb, expected);

    TGradiente gradient;
    gradient.resize(size);
    gradient.SetColorDesde(desde);
    gradient.SetColorHasta(hasta);
    gradient.SetCiclico(ciclico);
    gradient.SetDireccion(vertical ? TDireccion::dVertical : TDireccion::dHorizontal);
    const QImage image = Render(gradient);
    // The length of the line being checked, which runs at right angles to the direction of change:
    // a column's height when vertical, a row's width otherwise.
    const int across = vertical ? size.height() : size.width();
    for (int i = 0; i < across; ++i) {
        const QPoint at = vertical ? QPoint(line, i) : QPoint(i, line);
        // Both sides become QColor so that a failure prints readable colours; the conversion from
        // QRgb ignores alpha.
        QCOMPARE(QColor(image.pixel(at)), QColor(expected));
    }
}

void TestAbout::propertiesAfterConstruction()
{
    TGradiente gradient;
    QCOMPARE(gradient.size(), QSize(100, 50));
    QCOMPARE(gradient.ColorOver(), QColor(Qt::white));
    QCOMPARE(gradient.ColorNotOver(), QColor(Qt::black));
    QCOMPARE(gradient.Direccion(), TDireccion::dHorizontal);
    QVERIFY(gradient.Ciclico());
    QCOMPARE(gradient.ColorDesde(), QColor(0x80, 0x00, 0x80));
    QCOMPARE(gradient.ColorHasta(), QColor(0x00, 0xFF, 0xFF));
    QCOMPARE(gradient.TiempoApagado(), 500);
    // Zero and negative times are refused and the old value stays, so 500 is still read back. 1 is
    // the smallest time accepted.
    gradient.SetTiempoApagado(0);
    gradient.SetTiempoApagado(-5);
    QCOMPARE(gradient.TiempoApagado(), 500);
    gradient.SetTiempoApagado(1);
    QCOMPARE(gradient.TiempoApagado(), 1);
}

void TestAbout::captionFadeSteps_data()
{
    QTest::addColumn<QColor>("desde");
    QTest::addColumn<QColor>("hasta");
    QTest::addColumn<int>("tiempo");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QColor>("first");
    QTest::addColumn<int>("dueAtOnce");

    // The number of steps is the largest distance in one channel, here 255, and the wait is the
    // time divided by the steps in whole milliseconds: 500 / 255 = 1.96 becomes 1. The fade thus
    // takes about 255 ms, not 500.
    QTest::newRow("white to black at 500: 255 steps of 1 ms")
        << QColor(Qt::white) << QColor(Qt::black) << 500 << 255 << 1 << QColor(254, 254, 254) << 0;
    // Green's distance of 200 sets the steps, and 500 / 200 = 2.5 becomes a wait of 2. After one
    // step red has moved 10 / 200 = 0.05, still 0, while green has moved by 1.
    QTest::newRow("largest distance decides the steps")
        << QColor(0, 0, 0) << QColor(10, 200, 0) << 500 << 200 << 2 << QColor(0, 1, 0) << 0;
    // 1 / 255 is 0 in whole milliseconds, so all 255 steps are due at the very tick on which the
    // fade starts.
    QTest::newRow("wait truncated to 0: every step at once")
        << QColor(Qt::black) << QColor(Qt::white) << 1 << 255 << 0 << QColor(1, 1, 1) << 255;
    // A distance of 0 still counts as one step, which keeps the division by steps valid and draws
    // the end colour once. Its wait is 0, not the 500 / 1 that the usual division would give.
    QTest::newRow("identical colours: one draw without waiting")
        << QColor(Qt::red) << QColor(Qt::red) << 500 << 1 << 0 << QColor(Qt::red) << 1;
}

// Step counts, waits and colours, and the last step is the end colour exactly.
void TestAbout::captionFadeSteps()
{
    QFETCH(QColor, desde);
    QFETCH(QColor, hasta);
    QFETCH(int, tiempo);
    QFETCH(int, steps);
    QFETCH(int, wait);
    QFETCH(QColor, first);
    QFETCH(int, dueAtOnce);

    const auto rgb = [](const QColor& c) { return Rgb{c.red(), c.green(), c.blue()}; };
    // 1000 is the tick reading at which the fade starts. DueSteps is asked with that same reading
    // below, so it returns steps only where the wait is 0.
    CaptionFade fade(rgb(desde), rgb(hasta), tiempo, 1000);
    QCOMPARE(fade.Steps(), steps);
    QCOMPARE(fade.WaitPerStep(), wait);
    QVERIFY(fade.StepColour(1) == rgb(first));
    QVERIFY(fade.StepColour(steps) == rgb(hasta));
    QCOMPARE(int(fade.DueSteps(1000).size()), dueAtOnce);
}

// Each step is due a whole wait after the previous one was drawn, also across a wrap-around.
void TestAbout::captionFadeWaitsOnTheTickCounter()
{
    // Four ticks before the counter wraps, so the first step falls before the wrap and the later
    // ones after it.
    const std::uint32_t start = 0xFFFFFFFC;
    CaptionFade fade({0, 0, 0}, {0, 3, 0}, 9, start); // 3 steps of 3 ms
    QCOMPARE(fade.MsToNextStep(start), 3);
    QVERIFY(fade.DueSteps(start + 2).empty());
    // DueSteps hands each step over once and moves the fade on, so the order of these calls and
    // their rising tick values matter.
    std::vector<Rgb> due = fade.DueSteps(start + 3);
    QCOMPARE(int(due.size()), 1);
    QVERIFY(due[0] == (Rgb{0, 1, 0}));
    // Drawn late: the next wait counts from that late reading, not from when it was due.
    due = fade.DueSteps(start + 7); // 3 after the wrap-around
    QCOMPARE(int(due.size()), 1);
    // The second step was drawn at start + 7, which puts the third at start + 10: 2 ms away at
    // start + 8 and still not due at start + 9. Counted from the planned start + 6, it would
    // already be due at start + 9.
    QCOMPARE(fade.MsToNextStep(start + 8), 2);
    QVERIFY(fade.DueSteps(start + 9).empty());
    due = fade.DueSteps(start + 10);
    QCOMPARE(int(due.size()), 1);
    QVERIFY(due[0] == (Rgb{0, 3, 0}));
    QVERIFY(fade.Finished());
}

void TestAbout::mouseNotificationRepaints_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("over");
    QTest::addColumn<int>("paints");
    QTest::newRow("caption and two colours: a repaint at once") << "Hola" << QColor(Qt::white) << 1;
    QTest::newRow("empty caption: nothing") << "" << QColor(Qt::white) << 0;
    // Black is also the control's default colour when the pointer is elsewhere, so a fade would
    // have no distance to cover.
    QTest::newRow("equal hover colours: nothing") << "Hola" << QColor(Qt::black) << 0;
}

// Enter and leave repaint synchronously only when the caption can fade.
void TestAbout::mouseNotificationRepaints()
{
    QFETCH(QString, caption);
    QFETCH(QColor, over);
    QFETCH(int, paints);

    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Adds 1 for a paint event and 0 for others. Returning false lets the event go on to
            // the widget, which still paints normally.
            count += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    TGradiente gradient;
    gradient.SetCaption(caption);
    gradient.SetColorOver(over);
    gradient.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gradient));
    // The paints caused by showing the window are finished before the counter is installed, so
    // they aren't counted.
    QCoreApplication::processEvents();
    gradient.installEventFilter(&counter);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), gradient.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&gradient, &enter);
    // No event loop runs between sending the event and this check. A repaint merely scheduled with
    // update() would still be pending and leave the count at 0.
    QCOMPARE(counter.count, paints);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&gradient, &leave);
    QCOMPARE(counter.count, 2 * paints);
}

// What is on screen passes through intermediate colours before it ends on the hover colour,
// and back again on leaving.
void TestAbout::captionFadeSeenStepByStep()
{
    TGradiente gradient;
    gradient.resize(200, 60);
    // Both ends are blue, so the background is one flat colour. A black pixel can then only come
    // from the caption, and a grey one only from the fade.
    gradient.SetColorDesde(Qt::blue);
    gradient.SetColorHasta(Qt::blue);
    QFont font = gradient.font();
    // Large bold letters have strokes thick enough to contain pixels free of antialiasing, which
    // show the caption colour unmixed.
    font.setPixelSize(40);
    font.setBold(true);
    gradient.setFont(font);
    gradient.SetCaption(QStringLiteral("MW"));
    // White and black are 255 steps apart, so this gives a wait of 2 ms per step and a fade of at
    // least 510 ms, long enough to be sampled several times.
    gradient.SetTiempoApagado(255 * 2);
    gradient.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gradient));

    // A pixel fully inside a glyph: exactly the caption colour in an ordinary paint.
    const QImage ordinary = gradient.grab().toImage();
    QPoint glyph(-1, -1);
    for (int y = 0; y < ordinary.height() && glyph.x() < 0; ++y)
        for (int x = 0; x < ordinary.width() && glyph.x() < 0; ++x)
            if (ordinary.pixel(x, y) == qRgb(0, 0, 0))
                glyph = QPoint(x, y);
    // Without a purely black pixel there is no position to watch, and the sampling below would
    // read outside the image.
    QVERIFY(glyph.x() >= 0);

    // Samples the glyph's grey level until it reaches target; returns the levels seen.
    const auto watch = [&](int target) {
        // A set, so a level sampled several times counts as one intermediate step.
        std::set<int> seen;
        QElapsedTimer clock;
        clock.start();
        // Gives up after 5 seconds. The target level is then missing from the set, and the
        // caller's check on it fails instead of the test hanging.
        while (clock.elapsed() < 5000) {
            // The fade moves on only while events are handled, so the loop has to let them run
            // before each sample.
            QCoreApplication::processEvents();
            const QColor shown = OnScreen(gradient).pixelColor(glyph);
            seen.insert(shown.red());
            if (shown == QColor(target, target, target))
                break;
            QThread::msleep(3);
        }
        return seen;
    };

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), gradient.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&gradient, &enter);
    std::set<int> seen = watch(255);
    QVERIFY(seen.count(255));
    // Samples are taken at least 3 ms apart while steps come every 2 ms or later, so many levels
    // go unseen. Three distinct ones are enough to tell a gradual fade from a jump.
    QVERIFY2(std::count_if(seen.begin(), seen.end(), [](int v) { return v > 0 && v < 255; }) >= 3,
             "the fade towards white showed fewer than 3 intermediate steps");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&gradient, &leave);
    seen = watch(0);
    QVERIFY(seen.count(0));
    QVERIFY(std::count_if(seen.begin(), seen.end(), [](int v) { return v > 0 && v < 255; }) >= 3);
}

void TestAbout::cycleAtTime_data()
{
    // Three lines. Each fade takes 25 steps of 30 ms (4 points each); a line then stays
    // 2000 ms. From the start: first step at 5, line 0 fully in at 725, next fade at 2725.
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("state");
    // Expected times follow from the fade: step n falls at 5 + (n - 1) * 30, so step 24 is at 695
    // with blend 96. Step 25, at 725, completes the fade: the incoming line becomes the current
    // one and the blend returns to 0 instead of showing 100.
    QTest::newRow("switched on: empty") << 0 << "-1 -1 0";
    QTest::newRow("just before the first step") << 4 << "-1 -1 0";
    QTest::newRow("first step: line 0 fades in over empty") << 5 << "-1 0 4";
    QTest::newRow("second step") << 35 << "-1 0 8";
    QTest::newRow("last step but one") << 695 << "-1 0 96";
    QTest::newRow("line 0 fully in") << 725 << "0 -1 0";
    QTest::newRow("line 0 still held") << 2724 << "0 -1 0";
    QTest::newRow("line 1 starts fading in") << 2725 << "0 1 4";
    // Twelve steps after the first one of this fade, so the 13th: 13 * 4 = 52.
    QTest::newRow("line 1 half way") << 2725 + 12 * 30 << "0 1 52";
    // 2720 is the time from one line fully in to the next: 2000 ms of holding, then 24 waits of 30
    // ms between the 25 steps.
    QTest::newRow("line 2 in") << 725 + 2 * 2720 << "2 -1 0";
    QTest::newRow("after the last line comes the first") << 2725 + 2 * 2720 << "2 0 4";
    QTest::newRow("second round, line 1 in") << 725 + 4 * 2720 << "1 -1 0";
}

// Line order, the first start from empty and the blend steps, after one jump of ms.
void TestAbout::cycleAtTime()
{
    QFETCH(int, ms);
    QFETCH(QString, state);
    FadeCycle cycle = ActiveCycle(3);
    // A single call must carry out all the steps that fall within ms, not just the first one due.
    cycle.Advance(ms);
    QCOMPARE(State(cycle), state);
}

// A late timer (one long jump) leaves the cycle where many short ticks would.
void TestAbout::cycleSameWhateverTheTickSize()
{
    FadeCycle jumps = ActiveCycle(4);
    FadeCycle ticks = ActiveCycle(4);
    // 7 doesn't divide 30, so steps fall due in the middle of a jump and the time left over has to
    // be carried into the next wait. Comparing the time to the next step as well catches a lost
    // remainder before it shows in the state. 20000 ms covers more than one full round of four
    // lines.
    for (int ms = 0; ms < 20000; ms += 7) {
        jumps.Advance(7);
        for (int i = 0; i < 7; ++i)
            ticks.Advance(1);
        QCOMPARE(State(jumps), State(ticks));
        QCOMPARE(jumps.MsToNextStep(), ticks.MsToNextStep());
    }
}

void TestAbout::restartContinuesAfterLineShownLast_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<QString>("stopped");
    QTest::addColumn<QString>("restarted");
    QTest::newRow("stopped while line 1 is held") << 725 + 2720 + 100 << "1 -1 0"
                                                  << "1 2 4";
    QTest::newRow("stopped mid-fade: the incoming line stays") << 2725 + 300 << "1 -1 0"
                                                               << "1 2 4";
    QTest::newRow("stopped on the last line: the first comes next") << 725 + 2 * 2720 << "2 -1 0"
                                                                    << "2 0 4";
    QTest::newRow("stopped before the first step") << 3 << "-1 -1 0"
                                                   << "-1 0 4";
}

// Switching off keeps the current line still; switching on fades to the next one after 5 ms.
void TestAbout::restartContinuesAfterLineShownLast()
{
    QFETCH(int, stopAt);
    QFETCH(QString, stopped);
    QFETCH(QString, restarted);
    FadeCycle cycle = ActiveCycle(3);
    cycle.Advance(stopAt);
    cycle.SetActive(false);
    QCOMPARE(State(cycle), stopped);
    // -1 means that no step is scheduled. Time passing while the cycle is off, as in the next
    // call, must change nothing.
    QCOMPARE(cycle.MsToNextStep(), -1);
    cycle.Advance(100000);
    QCOMPARE(State(cycle), stopped);

    cycle.SetActive(true);
    // Exactly the start delay, so just the first step of the new fade is taken, with blend 4.
    cycle.Advance(FadeCycle::kStartDelay);
    QCOMPARE(State(cycle), restarted);
}

void TestAbout::repeatCountEndsTheCycle()
{
    FadeCycle cycle;
    cycle.SetLineCount(2);
    cycle.SetRepeatCount(1);
    cycle.SetActive(true);
    cycle.Advance(725 + 2720 - 1);
    QVERIFY(cycle.Active());
    cycle.Advance(1);
    QVERIFY(!cycle.Active());
    QCOMPARE(State(cycle), QStringLiteral("1 -1 0"));

    // A cycle without lines may be switched on, but it never has a step to wait for.
    FadeCycle empty = ActiveCycle(0);
    QCOMPARE(empty.MsToNextStep(), -1);
}

void TestAbout::crossFadeBlendsTheTwoFrames_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("blend");
    QTest::newRow("from empty, blend 0: background only") << ""
                                                          << "Parlotex" << 0;
    QTest::newRow("from empty, blend 52") << ""
                                          << "Parlotex" << 52;
    QTest::newRow("from empty, blend 100: the new line") << ""
                                                         << "Parlotex" << 100;
    QTest::newRow("line to line, blend 48") << "para IRC"
                                            << "Programa simple" << 48;
}

// Every pixel is the two frames (background with each text) mixed by the blend.
void TestAbout::crossFadeBlendsTheTwoFrames()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, blend);

    QImage background(160, 16, QImage::Format_ARGB32_Premultiplied);
    // The tests compare the green channel: 90 in this background and 255 in the lime text, so the
    // two are easily told apart.
    background.fill(QColor(20, 90, 20));
    QFont font;
    font.setPixelSize(13);
    font.setBold(true);
    const QColor lime(0, 255, 0);
    // Paints one frame on a fresh copy of the background. With an empty second text and a mix of 0
    // it yields a plain frame of the first text, which serves as a reference for the mixed one.
    const auto frame = [&](const QString& text, const QString& next, int mix) {
        QImage image = background;
        QPainter painter(&image);
        PaintCrossFade(painter, background, font, lime, text, next, mix);
        return image;
    };
    const QImage fromFrame = frame(from, QString(), 0);
    const QImage toFrame = frame(to, QString(), 0);
    const QImage mixed = frame(from, to, blend);
    // Were the two reference frames alike, the comparison below would pass whatever the blend did.
    QVERIFY(fromFrame != toFrame);
    for (int y = 0; y < mixed.height(); ++y)
        for (int x = 0; x < mixed.width(); ++x) {
            const int a = qGreen(fromFrame.pixel(x, y)), b = qGreen(toFrame.pixel(x, y));
            // Where the background (90) gives way to text (255) at blend 52, this is 90 + 165 * 52
            // / 100 = 175. The tolerance of 2 allows for rounding in the painting and for the
            // truncation here.
            const int expected = a + (b - a) * blend / 100;
            QVERIFY2(qAbs(qGreen(mixed.pixel(x, y)) - expected) <= 2,
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

void TestAbout::faderBackground_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::newRow("transparent: the gradient behind") << true;
    QTest::newRow("opaque: the fader's own colour") << false;
}

// Without text, a transparent fader's area shows the parent's gradient row by row.
void TestAbout::faderBackground()
{
    QFETCH(bool, transparent);
    TGradiente gradient;
    gradient.resize(200, 88);
    gradient.SetCiclico(false);
    // The gradient is the fader's parent, so it draws the fader as a child in Render and deletes
    // it at the end of the test.
    auto* fader = new TTextFader(&gradient);
    fader->setGeometry(8, 16, 150, 16);
    fader->SetTransparent(transparent);
    const QColor own = fader->palette().color(fader->backgroundRole());

    const QImage image = Render(gradient);
    for (int y = 16; y < 32; ++y) {
        // Column 190 lies to the right of the fader, which covers columns 8 to 157, so it shows
        // the bare gradient of the same row. Column 50 is inside the fader.
        const QColor expected = transparent ? image.pixelColor(190, y) : own;
        QCOMPARE(image.pixelColor(50, y), expected);
    }
}

// Opened twice from the menu; each time the box answers a PING from the server while open.
// The first showing fades in the first lines from empty; the second goes on with the next.
void TestAbout::aboutBoxShownTwiceFromMenuWhileServerSends()
{
    AppFixture app;
    QVERIFY(app.connectClient());
    TForm6& box = app.forms->Form6;

    // Findings are stored here and checked after the box has closed. A failing QVERIFY inside one
    // of the callbacks would return from that callback alone, and the test would carry on.
    struct Showing {
        QWidget* opened = nullptr;
        QString shownAtOpen1, shownAtOpen2;
        bool ready = false;
        bool visibleWhenReady = false;
        QImage picture;
    };

    const auto show = [&](const QByteArray& token, std::function<bool()> ready,
                          std::function<void()> poll) {
        Showing showing;
        // The answer has to be in place before the menu action is triggered, because trigger()
        // doesn't return until the box has closed. This also keeps the locals and arguments
        // captured by reference alive while the callbacks run.
        AnswerNextModal([&](QWidget* modal) {
            showing.opened = modal;
            showing.shownAtOpen1 = box.TextFader1->ShownLine();
            showing.shownAtOpen2 = box.TextFader2->ShownLine();
            app.server.send("PING :" + token + "\r\n");
            WhenReady(
                modal,
                [&] {
                    // Polled before the conditions are tested, and outside the && chain, so it
                    // sees the faders on every pass, even while the PONG is still outstanding.
                    poll();
                    return app.server.received.endsWith("PONG " + token + "\r\n") && ready();
                },
                [&, modal](bool ok) {
                    // The box is closed whether or not the conditions were met. A timeout
                    // therefore shows up as ready == false instead of leaving the modal box open.
                    // The picture is taken before closing.
                    showing.ready = ok;
                    showing.visibleWhenReady = modal->isVisible();
                    showing.picture = box.grab().toImage();
                    CloseModal(modal);
                });
        });
        app.frame().Acercade1->trigger();
        return showing;
    };

    bool fadedInFromEmpty1 = false, fadedInFromEmpty2 = false;
    // The two showings use different tokens, so the PONG left in the received data by the first
    // can't satisfy the second.
    const Showing first = show(
        "uno",
        [&] {
            return box.TextFader1->ShownLine() == "Parlotex 1.0" &&
                   box.TextFader2->ShownLine() == "Proyecto Parlotex";
        },
        [&] {
            // Accumulated over all the polls, since the fade from empty is passing and is over by
            // the time the ready condition holds.
            fadedInFromEmpty1 |= box.TextFader1->ShownLine().isEmpty() &&
                                 box.TextFader1->IncomingLine() == "Parlotex 1.0" &&
                                 box.TextFader1->Blend() < 100;
            fadedInFromEmpty2 |= box.TextFader2->ShownLine().isEmpty() &&
                                 box.TextFader2->IncomingLine() == "Proyecto Parlotex";
        });
    QCOMPARE(first.opened, &box);
    QCOMPARE(first.shownAtOpen1, QString());
    QCOMPARE(first.shownAtOpen2, QString());
    QVERIFY(first.ready);
    QVERIFY(first.visibleWhenReady);
    QVERIFY(fadedInFromEmpty1);
    QVERIFY(fadedInFromEmpty2);
    // Closing hides the box and stops both faders, which keep their current lines for the next
    // showing.
    QVERIFY(box.isHidden());
    QVERIFY(!box.TextFader1->Active());
    QVERIFY(!box.TextFader2->Active());

    // The picture while open: the gradient rows, and the first line in lime on them.
    QCOMPARE(first.picture.size(), QSize(273, 88));
    QCOMPARE(first.picture.pixelColor(0, 0), QColor(1, 65, 1));
    QCOMPARE(first.picture.pixelColor(136, 0), QColor(1, 65, 1));
    QCOMPARE(first.picture.pixelColor(272, 87), QColor(127, 254, 127));
    // Pure lime among the pixels means that the text has been drawn at full strength over the
    // gradient.
    QVERIFY(HasPixel(first.picture, QRect(8, 16, 257, 16),
                     [](QColor c) { return c == QColor(0, 255, 0); }));
    // The gradient's own red is well above 10 in these rows, so its green can't be mistaken for
    // text.
    QVERIFY(!HasPixel(first.picture, QRect(8, 56, 257, 16),
                      [](QColor c) { return c.green() > 200 && c.red() < 10; }));

    const Showing second = show(
        "dos",
        [&] {
            return box.TextFader1->IncomingLine() == "Programa simple de Chat" &&
                   box.TextFader2->IncomingLine() == "parlotex@example.org";
        },
        [] {});
    QCOMPARE(second.opened, &box);
    // The lines left by the first showing are already there when the box opens again, which shows
    // that the faders resume and don't start over from empty.
    QCOMPARE(second.shownAtOpen1, QStringLiteral("Parlotex 1.0"));
    QCOMPARE(second.shownAtOpen2, QStringLiteral("Proyecto Parlotex"));
    QVERIFY(second.ready);
    QVERIFY(second.visibleWhenReady);
    QVERIFY(box.isHidden());
    QVERIFY(app.stuckDialogs.isEmpty());
}

// What a screen reader meets: the gradient named by its caption, and each line of the box
// named as it comes in, all of a fader's lines in its description.
void TestAbout::screenReaderNames()
{
    const auto name = [](QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    TGradiente gradient;
    gradient.SetCaption(QStringLiteral("Parlotex"));
    QCOMPARE(name(&gradient), QStringLiteral("Parlotex"));

    TForm6 box;
    TTextFader* fader = box.TextFader1;
    QCOMPARE(QAccessible::queryAccessibleInterface(fader)->text(QAccessible::Description),
             fader->Lines().join(u'\n'));
    // Short times keep the test quick: a step of 50 points completes a fade in two steps, and each
    // line then stays for 200 ms, long enough for the polling below to notice it.
    fader->SetLineDelay(200);
    fader->SetFadeDelay(1);
    fader->SetFadeStep(50);
    QStringList names;
    box.show();
    QVERIFY(QTest::qWaitFor([&] {
        // A name is added only when it differs from the last one, so the list records changes and
        // not polls. The first entry is the empty name from before any line comes in.
        if (names.isEmpty() || names.constLast() != name(fader))
            names.append(name(fader));
        return names.size() >= 3;
    }));
    QCOMPARE(names.mid(0, 3), QStringList({"", "Parlotex 1.0", "Programa simple de Chat"}));
    QCOMPARE(name(box.Gradiente1), QStringLiteral("Acerca de Parlotex"));
}

int main(int argc, char** argv)
{
    // The application object has to exist before any widget is created, and it outlives the tests.
    Application app(argc, argv);
    // Tests open and close windows one after another. Otherwise closing the last visible one would
    // ask the application to quit and could end an event loop that a later wait relies on.
    app.setQuitOnLastWindowClosed(false);
    TestAbout tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "test_about.moc"
