// The collapsible titled panel: its button geometry, its pictures, its hit test, collapsing
// and expanding, and its properties.
#include "controls/PUPanel.h"
#include "controls/PanelGeometry.h"
#include "platform/Application.h"

#include <QImage>
#include <QtTest>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kWhite(255, 255, 255);

// Counts the paint and resize events a widget receives, and the heights it is resized to.
class EventLog : public QObject {
public:
    explicit EventLog(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    QList<int> heights;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        else if (event->type() == QEvent::Resize)
            heights.append(static_cast<QResizeEvent*>(event)->size().height());
        return false;
    }
};

QImage Picture(TPUPanel& panel)
{
    return panel.grab().toImage();
}

// The columns of row y (or the rows of column x) that show colour, as first-last ranges.
QList<QPoint> RunsInRow(const QImage& image, int y, const QColor& colour)
{
    QList<QPoint> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) != colour)
            continue;
        if (!runs.isEmpty() && runs.last().y() == x - 1)
            runs.last().setY(x);
        else
            runs.append(QPoint(x, x));
    }
    return runs;
}

QList<QPoint> RunsInColumn(const QImage& image, int x, const QColor& colour)
{
    return RunsInRow(image.transformed(QTransform().rotate(90)).mirrored(true, false), x, colour);
}

} // namespace

class TestPUPanel : public QObject {
    Q_OBJECT
private slots:
    void buttonGeometry_data();
    void buttonGeometry();
    void valuesAfterConstruction();
    void defaultPanelPicture();
    void closedPanelShowsAPlus();
    void zeroTitlePanelPicture();
    void pressToggles_data();
    void pressToggles();
    void collapseAndExpand_data();
    void collapseAndExpand();
    void collapsingResizesOnePixelAtATime();
    void titleBarFollowsSizeAndTitleHeight();
    void settersRepaintAtOnce_data();
    void settersRepaintAtOnce();
};

void TestPUPanel::buttonGeometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("bevel");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QRect>("square");
    QTest::addColumn<QRect>("horizontal");
    QTest::addColumn<QRect>("vertical");
    // Square 226..248 x 1..23; minus along row 13 from 228 to 244; plus along column 237
    // from row 5 to 21. Strokes are two pixels thick: the named row or column and the one
    // before it.
    QTest::newRow("default open") << 250 << 25 << 1 << true << QRect(226, 1, 23, 23)
                                  << QRect(228, 12, 17, 2) << QRect();
    QTest::newRow("default closed") << 250 << 25 << 1 << false << QRect(226, 1, 23, 23)
                                    << QRect(228, 12, 17, 2) << QRect(236, 5, 2, 17);
    // No title height: no square; the minus runs backwards from W-BW+4 to W-BW-4, so the
    // pixels 246..253 are drawn and 245 (its end point) is not.
    QTest::newRow("no title, open")
        << 250 << 0 << 1 << true << QRect() << QRect(246, 0, 8, 2) << QRect();
    QTest::newRow("no title, closed")
        << 250 << 0 << 1 << false << QRect() << QRect(246, 0, 8, 2) << QRect(248, -2, 2, 8);
    QTest::newRow("wide bevel") << 100 << 20 << 3 << true << QRect(83, 3, 14, 14)
                                << QRect(81, 12, 12, 2) << QRect();
    QTest::newRow("title 8: strokes vanish")
        << 100 << 8 << 1 << false << QRect(93, 1, 6, 6) << QRect() << QRect();
}

void TestPUPanel::buttonGeometry()
{
    QFETCH(int, width);
    QFETCH(int, title);
    QFETCH(int, bevel);
    QFETCH(bool, open);
    QFETCH(QRect, square);
    QFETCH(QRect, horizontal);
    QFETCH(QRect, vertical);
    const PanelButtonGeometry g = PanelButton(width, title, bevel, open);
    if (square.isNull())
        QVERIFY2(g.square.isEmpty(), qPrintable(QDebug::toString(g.square)));
    else
        QCOMPARE(g.square, square);
    if (horizontal.isNull())
        QVERIFY2(g.horizontal.isEmpty(), qPrintable(QDebug::toString(g.horizontal)));
    else
        QCOMPARE(g.horizontal, horizontal);
    if (vertical.isNull())
        QVERIFY2(g.vertical.isEmpty(), qPrintable(QDebug::toString(g.vertical)));
    else
        QCOMPARE(g.vertical, vertical);
}

void TestPUPanel::valuesAfterConstruction()
{
    TPUPanel panel;
    QCOMPARE(panel.size(), QSize(250, 200));
    QCOMPARE(panel.Color(), QColor(128, 128, 128));
    QCOMPARE(panel.BevelWidth(), 1);
    QCOMPARE(panel.ColorFuenteBoton(), kWhite);
    QVERIFY(panel.Abierto());
    QCOMPARE(panel.Caption(), QStringLiteral("PUPanel"));
    QCOMPARE(panel.AnchoTitulo(), 25);
    QCOMPARE(panel.ColorTitulo(), QColor(0, 128, 0));
    QCOMPARE(panel.ColorBoton(), kNavy);
    QCOMPARE(panel.AlturaCuerpo(), 175);

    QCOMPARE(panel.BarraTitulo->parentWidget(), &panel);
    QCOMPARE(panel.BarraTitulo->geometry(), QRect(0, 0, 225, 25));
    QCOMPARE(panel.BarraTitulo->Color(), QColor(0, 128, 0));
    QCOMPARE(panel.BarraTitulo->Text(), QStringLiteral("PUPanel"));
    QCOMPARE(panel.BarraTitulo->BevelWidth(), 1);

    panel.SetCaption(QStringLiteral("Otro"));
    QCOMPARE(panel.BarraTitulo->Text(), QStringLiteral("Otro"));
    panel.SetColorTitulo(Qt::red);
    QCOMPARE(panel.BarraTitulo->Color(), QColor(Qt::red));
}

void TestPUPanel::defaultPanelPicture()
{
    TPUPanel panel;
    panel.show();
    const QImage image = Picture(panel);

    // The square: columns 226 to 248, rows 1 to 23, and not a pixel more.
    for (int y : {1, 10, 23})
        QCOMPARE(RunsInRow(image, y, kNavy), QList<QPoint>{QPoint(226, 248)});
    QCOMPARE(RunsInColumn(image, 226, kNavy), QList<QPoint>{QPoint(1, 23)});
    QCOMPARE(RunsInColumn(image, 248, kNavy), QList<QPoint>{QPoint(1, 23)});
    // The minus along row 13, 228 to 244; the square's colour on either side of it.
    QCOMPARE(RunsInRow(image, 13, kWhite).last(), QPoint(228, 244));
    QCOMPARE(image.pixelColor(227, 13), kNavy);
    QCOMPARE(image.pixelColor(245, 13), kNavy);
    // No plus while open: down column 237 only the bevel's top row and the minus are white.
    QCOMPARE(RunsInColumn(image, 237, kWhite), (QList<QPoint>{QPoint(0, 0), QPoint(12, 13)}));
    // The panel's own text is not drawn; the title bar shows the caption.
    QCOMPARE(image.pixelColor(120, 100), QColor(128, 128, 128));
}

void TestPUPanel::closedPanelShowsAPlus()
{
    TPUPanel panel;
    panel.show();
    panel.Cerrar();
    QCOMPARE(panel.height(), 25);
    const QImage image = Picture(panel);
    QCOMPARE(RunsInColumn(image, 237, kWhite), (QList<QPoint>{QPoint(0, 0), QPoint(5, 21)}));
    QCOMPARE(image.pixelColor(237, 4), kNavy);
    QCOMPARE(image.pixelColor(237, 22), kNavy);
    QCOMPARE(RunsInRow(image, 13, kWhite).last(), QPoint(228, 244));
}

void TestPUPanel::zeroTitlePanelPicture()
{
    TPUPanel panel;
    panel.resize(250, 113);
    panel.SetAnchoTitulo(0);
    panel.show();
    const QImage image = Picture(panel);

    QCOMPARE(panel.BarraTitulo->geometry(), QRect(0, 0, 250, 0));
    for (int y = 0; y < image.height(); ++y)
        QVERIFY2(RunsInRow(image, y, kNavy).isEmpty(), qPrintable(QString::number(y)));
    // Only the minus remains, at the top-right corner, clipped to the panel: on row 1 it
    // covers the right bevel; row 0 is the bevel's white top edge anyway.
    QCOMPARE(RunsInRow(image, 1, kWhite), (QList<QPoint>{QPoint(0, 0), QPoint(246, 249)}));
    QCOMPARE(RunsInRow(image, 2, kWhite), QList<QPoint>{QPoint(0, 0)});

    // A press anywhere along the top-right corner does nothing.
    for (const QPoint at : {QPoint(249, 1), QPoint(248, 0), QPoint(245, 2)})
        QTest::mousePress(&panel, Qt::LeftButton, {}, at);
    QVERIFY(panel.Abierto());
    QCOMPARE(panel.height(), 113);
}

void TestPUPanel::pressToggles_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("toggles");
    // Strictly inside 224 < X < 249, 1 < Y < 26.
    QTest::newRow("top-left corner inside") << QPoint(225, 2) << Qt::LeftButton << true;
    QTest::newRow("bottom-right corner inside") << QPoint(248, 25) << Qt::LeftButton << true;
    QTest::newRow("right button counts") << QPoint(237, 13) << Qt::RightButton << true;
    QTest::newRow("left of it") << QPoint(224, 10) << Qt::LeftButton << false;
    QTest::newRow("right of it") << QPoint(249, 10) << Qt::LeftButton << false;
    QTest::newRow("above it") << QPoint(237, 1) << Qt::LeftButton << false;
    QTest::newRow("below it") << QPoint(237, 26) << Qt::LeftButton << false;
}

void TestPUPanel::pressToggles()
{
    QFETCH(QPoint, at);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, toggles);
    TPUPanel panel;
    panel.show();
    QTest::mousePress(&panel, button, {}, at);
    QCOMPARE(panel.Abierto(), !toggles);
    QCOMPARE(panel.height(), toggles ? 25 : 200);
    if (!toggles)
        return;
    // The bar is only 25 high now; the press point at row 25 lies just outside the panel,
    // but a press there is still delivered to it and opens it again.
    QTest::mousePress(&panel, button, {}, at);
    QVERIFY(panel.Abierto());
    QCOMPARE(panel.height(), 200);
}

void TestPUPanel::collapseAndExpand_data()
{
    QTest::addColumn<int>("heightAtTitle"); // the height when AnchoTitulo is assigned
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("resizedWhileClosed");
    QTest::addColumn<int>("closedHeight");
    QTest::addColumn<int>("openedHeight");
    QTest::newRow("default") << 200 << 25 << 200 << 0 << 25 << 200;
    QTest::newRow("resized after the title height") << 200 << 25 << 300 << 0 << 125 << 300;
    QTest::newRow("resized while closed") << 200 << 25 << 200 << 60 << 60 << 235;
    QTest::newRow("no body") << 80 << 80 << 80 << 0 << 80 << 80;
    QTest::newRow("taller title than panel") << 20 << 25 << 20 << 0 << 20 << 20;
}

void TestPUPanel::collapseAndExpand()
{
    QFETCH(int, heightAtTitle);
    QFETCH(int, title);
    QFETCH(int, height);
    QFETCH(int, resizedWhileClosed);
    QFETCH(int, closedHeight);
    QFETCH(int, openedHeight);
    TPUPanel panel;
    panel.show();
    panel.resize(250, heightAtTitle);
    panel.SetAnchoTitulo(title);
    panel.resize(250, height);

    panel.Abrir();
    QCOMPARE(panel.height(), height);
    panel.Cerrar();
    QVERIFY(!panel.Abierto());
    panel.Cerrar();
    if (resizedWhileClosed)
        panel.resize(250, resizedWhileClosed);
    QCOMPARE(panel.height(), closedHeight);
    panel.Abrir();
    QVERIFY(panel.Abierto());
    QCOMPARE(panel.height(), openedHeight);
}

void TestPUPanel::collapsingResizesOnePixelAtATime()
{
    TPUPanel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    EventLog log(&panel);
    panel.Cerrar();
    QCOMPARE(log.heights.size(), 175);
    QCOMPARE(log.heights.first(), 199);
    QCOMPARE(log.heights.last(), 25);
    panel.Abrir();
    QCOMPARE(log.heights.size(), 350);
    QCOMPARE(log.heights.last(), 200);
    // Collapsing and expanding ask for no painting of their own while they run.
    QCOMPARE(log.paints, 0);
}

void TestPUPanel::titleBarFollowsSizeAndTitleHeight()
{
    TPUPanel panel;
    panel.show();
    panel.resize(300, 150);
    QCOMPARE(panel.BarraTitulo->geometry(), QRect(0, 0, 275, 25));
    QCOMPARE(panel.AlturaCuerpo(), 175);

    panel.SetAnchoTitulo(30);
    QCOMPARE(panel.BarraTitulo->geometry(), QRect(0, 0, 270, 30));
    QCOMPARE(panel.AlturaCuerpo(), 120);

    // Taken again while closed, from the closed height.
    panel.Cerrar();
    QCOMPARE(panel.height(), 30);
    panel.SetAnchoTitulo(10);
    QCOMPARE(panel.AlturaCuerpo(), 20);
    panel.Abrir();
    QCOMPARE(panel.height(), 50);
}

void TestPUPanel::settersRepaintAtOnce_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("repaints");
    QTest::newRow("ColorFuenteBoton") << "ColorFuenteBoton" << QVariant(QColor(Qt::red)) << true;
    QTest::newRow("ColorBoton") << "ColorBoton" << QVariant(QColor(Qt::red)) << true;
    QTest::newRow("AnchoTitulo") << "AnchoTitulo" << QVariant(30) << true;
    QTest::newRow("Caption") << "Caption" << QVariant(QStringLiteral("x")) << false;
    QTest::newRow("ColorTitulo") << "ColorTitulo" << QVariant(QColor(Qt::red)) << false;
}

void TestPUPanel::settersRepaintAtOnce()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, repaints);
    TPUPanel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    EventLog log(&panel);
    QVERIFY(panel.setProperty(qPrintable(property), value));
    QCOMPARE(log.paints > 0, repaints);
    QCOMPARE(panel.property(qPrintable(property)), value);
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestPUPanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pupanel.moc"
