// The conversation store (bytes, line index, per-line decoding) and its view, driven offscreen.
#include "support/ShownMemo.h"

#include "conversation/ConversationStore.h"
#include "conversation/LineTimes.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QtTest>

namespace {

// Numbers run on from the lines already there, so when a test starts at 0 a line's number is also
// its index: after (0, 300) and (300, 5) the last line is 304.
void AppendNumbered(Memo& memo, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        memo.Append("linea " + QByteArray::number(i));
}

// Lines of 1 to 5 rows in a 300-pixel view: short ones between long ones that wrap.
void AppendWrapping(Memo& memo, int count)
{
    for (int i = 0; i < count; ++i) {
        QByteArray line = "linea " + QByteArray::number(i);
        for (int word = 0; word < (i % 5) * 9; ++word)
            line += " palabra" + QByteArray::number(word);
        memo.Append(line);
    }
}

// Clicks the scroll bar's groove below the thumb (down) or above it (up); false when the thumb
// leaves no groove on that side.
bool ClickGroove(QScrollBar* bar, bool down)
{
    // The style places the thumb from the range, value and page step in this option, so they must
    // match the bar's own or the click would land on the wrong part. They are copied by hand
    // because QScrollBar keeps initStyleOption protected.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    // AddPage is the stretch between the thumb and the lower end, SubPage the one between the
    // upper end and the thumb.
    const QRect groove = bar->style()->subControlRect(
        QStyle::CC_ScrollBar, &option,
        down ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage, bar);
    // With the thumb at that end the stretch shrinks to nothing. The false returned here is what
    // ends the paging loop in viewPagesByBarShowsEveryRow.
    if (groove.height() < 2)
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, groove.center());
    return true;
}

// Every character whose whole rectangle is on screen now.
QSet<QPair<qsizetype, qsizetype>> WhollyShown(Memo& memo)
{
    // Kept as (line, column) pairs in a set, so the results of several pages can be added together
    // even where the pages overlap.
    QSet<QPair<qsizetype, qsizetype>> shown;
    for (qsizetype line = 0; line < memo.LineCount(); ++line) {
        for (qsizetype column = 0; column < memo.LineText(line).size(); ++column) {
            // The rectangle is empty for a character that is off screen. A row cut by the top or
            // bottom edge has a rectangle that sticks out of the text area, so it does not count
            // as shown.
            const QRect rect = memo.CharacterRect({line, column});
            if (!rect.isEmpty() && memo.TextArea().contains(rect))
                shown.insert({line, column});
        }
    }
    return shown;
}

// True when the conversation's last character is wholly on screen. The last line must have text:
// on an empty one the column would be -1.
bool EndShown(Memo& memo)
{
    const qsizetype last = memo.LineCount() - 1;
    const QRect rect = memo.CharacterRect({last, memo.LineText(last).size() - 1});
    return !rect.isEmpty() && memo.TextArea().contains(rect);
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data first
// fills the table of rows its namesake runs through. Each test builds its own store or view, so
// none depends on lines left by another; the clipboard and the tooltip are shared by the whole
// program, which is why some tests clear the clipboard before copying.
class TestMemo : public QObject {
    Q_OBJECT
private slots:
    void earlierTalkIsDimmed();
    void storeLines_data();
    void storeLines();
    void storeAcrossChunks();
    void storeLineLongerThanChunk();
    void storeClearForgetsWaitingCharacter();
    void storeDisplayOffsets();
    void storeLineTimes_data();
    void storeLineTimes();
    void shownTimes_data();
    void shownTimes();

    void viewFollowsBottom();
    void viewScrolledUpStaysPut();
    void viewGoesWhereThumbIs();
    void viewWrapsLongLine();
    void viewKeepsConversationLook();
    void viewMarksKeyboardFocus();
    void viewCopiesSelectionAcrossLines_data();
    void viewCopiesSelectionAcrossLines();
    void viewCopiesSelectionAcrossCompressedBlocks();
    void viewShowsMixedEncodings();
    void viewPagesByBarShowsEveryRow_data();
    void viewPagesByBarShowsEveryRow();
    void viewThumbStandsWhereViewIs_data();
    void viewThumbStandsWhereViewIs();
    void viewShowsPartOfHugeLine();
    void accessibleLineText();
    void viewShowsTimesInAMarginWhenAsked();
    void viewTooltipGivesTheLinesTime();
};

// A piece is what one Append receives. The end of a piece ends a line, CR LF counts as one break,
// and a lone CR or LF counts as one too.
void TestMemo::storeLines_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one piece") << QByteArrayList{"hola"} << QStringList{"hola"};
    QTest::newRow("empty piece") << QByteArrayList{""} << QStringList{""};
    QTest::newRow("CR LF, lone CR, lone LF inside")
        << QByteArrayList{"a\r\nb\rc\nd"} << QStringList{"a", "b", "c", "d"};
    // The break inside the piece ends "a", and the end of the piece ends a second, empty line.
    QTest::newRow("piece ending in CR LF") << QByteArrayList{"a\r\n"} << QStringList{"a", ""};
    QTest::newRow("piece ending in CR") << QByteArrayList{"a\r"} << QStringList{"a", ""};
    // A CR closing one piece and an LF opening the next are not joined into one break: "a\r" gives
    // "a" and "", then "\nb" gives "" and "b".
    QTest::newRow("piece starting with LF")
        << QByteArrayList{"a\r", "\nb"} << QStringList{"a", "", "", "b"};
    // The encoding is chosen line by line. In the second line \xf1 followed by "o" is not valid
    // UTF-8, so that line alone is read as Windows-1252, where \x80 is the euro sign.
    QTest::newRow("UTF-8 and Windows-1252 lines in one read")
        << QByteArrayList{"se\xc3\xb1or\r\nse\xf1or \x80\r\ncami\xc3\xb3n"}
        << QStringList{"señor", "señor €", "camión"};
    // \xc3 opens a two-byte character. Once the next piece brings \xb1, the whole character is
    // shown at the start of the later line and the earlier one loses its last byte on screen.
    QTest::newRow("read cut inside ñ") << QByteArrayList{"PRIVMSG #c :se\xc3", "\xb1or\r\n"}
                                       << QStringList{"PRIVMSG #c :se", "ñor", ""};
    // The four bytes of the character are split two and two. The literal is broken before "b"
    // because b is a hexadecimal digit and would otherwise be taken into the \x80 escape.
    QTest::newRow("read cut inside a 4-byte character") << QByteArrayList{"a\xf0\x9f", "\x98\x80"
                                                                                       "b"}
                                                        << QStringList{"a", "😀b"};
    // The middle piece both completes a character and leaves another one open. The first line is
    // left empty, as its single byte moved on to the second.
    QTest::newRow("reads cut inside two characters in a row")
        << QByteArrayList{"\xc3", "\xb1\xc3", "\xb1"} << QStringList{"", "ñ", "ñ"};
    // "x" cannot continue the character, so \xc3 stays in the first line, which then is not valid
    // UTF-8 and is read as Windows-1252, giving Ã.
    QTest::newRow("cut character not completed")
        << QByteArrayList{"se\xc3", "xyz"} << QStringList{"seÃ", "xyz"};
    QTest::newRow("cut character still waiting shows as it stands")
        << QByteArrayList{"se\xc3"} << QStringList{"seÃ"};
    // \xe9 could also open a three-byte UTF-8 character, so it looks cut at the end of the piece.
    // The "<" that follows does not continue it, and it stays é on its own line.
    QTest::newRow("Windows-1252 line ending in é")
        << QByteArrayList{"<ana> caf\xe9", "<ana> hola"} << QStringList{"<ana> café", "<ana> hola"};
    // Here the \xb1 would complete \xc3, but \xe9 before "t" already shows the line is not UTF-8.
    // The \xc3 is therefore a letter of its own and stays, and \xb1 stands alone as ±.
    QTest::newRow("Windows-1252 before the cut keeps its bytes")
        << QByteArrayList{"\xe9t\xc3", "\xb1"} << QStringList{"étÃ", "±"};
}

void TestMemo::storeLines()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QStringList, lines);
    ConversationStore store;
    QByteArray text;
    for (const QByteArray& piece : pieces) {
        store.Append(piece);
        // Text() must give back the bytes as they came, with CR LF after each piece, even where a
        // cut character is shown on the later line. For "se\xc3" and "\xb1or\r\n" the CR LF still
        // stands between \xc3 and \xb1.
        text += piece + "\r\n";
    }
    QStringList shown;
    for (qsizetype i = 0; i < store.LineCount(); ++i)
        shown << store.LineText(i);
    QCOMPARE(shown, lines);
    QCOMPARE(store.Text(), text);
    QCOMPARE(store.Size(), text.size());
}

void TestMemo::storeAcrossChunks()
{
    // Pieces of varied lengths, so that lines and their CR LF straddle every chunk boundary.
    ConversationStore store;
    QByteArray text;
    QByteArrayList expected;
    // The letters after the number go from none to 172 and the letter changes with i. The number
    // makes each piece different, so a line taken from the wrong place cannot pass for the right
    // one.
    for (int i = 0; text.size() < 400 * 1024; ++i) {
        const QByteArray piece = QByteArray::number(i) + QByteArray(i % 173, char('a' + i % 26));
        store.Append(piece);
        text += piece + "\r\n";
        expected << piece;
    }
    QCOMPARE(store.LineCount(), expected.size());
    // LineBytes gives the line without its break, so a CR or LF left over at a chunk boundary
    // would show up here.
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(store.LineBytes(i), expected[i]);
    QCOMPARE(store.Text(), text);
}

void TestMemo::storeLineLongerThanChunk()
{
    ConversationStore store;
    QByteArray longLine;
    for (int i = 0; longLine.size() < 300 * 1024; ++i)
        longLine += QByteArray::number(i) + ' ';
    store.Append("antes");
    // The long line and "despues" arrive in one piece, so the break after more than 300 KB has to
    // be found inside it. With "antes" that makes three lines.
    store.Append(longLine + "\r\ndespues");
    QCOMPARE(store.LineCount(), 3);
    QCOMPARE(store.LineBytes(1), longLine);
    QCOMPARE(store.LineText(2), QStringLiteral("despues"));
    QCOMPARE(store.Text(), "antes\r\n" + longLine + "\r\ndespues\r\n");
}

void TestMemo::storeClearForgetsWaitingCharacter()
{
    ConversationStore store;
    store.Append("se\xc3");
    store.Clear();
    QCOMPARE(store.LineCount(), 0);
    QCOMPARE(store.Text(), QByteArray());
    // Had Clear kept the waiting \xc3, this \xb1 would complete it and the line would read "ñor".
    // Alone it is ± in Windows-1252.
    store.Append("\xb1or");
    QCOMPARE(store.LineText(0), QStringLiteral("±or"));
    QCOMPARE(store.Text(), QByteArray("\xb1or\r\n"));
}

// Display offsets count the characters shown, not bytes, with one line break after each line
// whatever break was received.
void TestMemo::storeDisplayOffsets()
{
    ConversationStore store;
    store.Append("se\xc3");
    QCOMPARE(store.DisplaySize(), 4); // "seÃ\n" while the character waits
    store.Append("\xb1or\r\n\xe9");
    // Shown: "se\n" "ñor\n" "é\n"
    QCOMPARE(store.DisplayOffset(1), 3);
    QCOMPARE(store.DisplayOffset(2), 7);
    QCOMPARE(store.DisplaySize(), 9);
    QCOMPARE(store.LineAtDisplayOffset(0), 0);
    QCOMPARE(store.LineAtDisplayOffset(3), 1);
    // Offset 6 is the break after "ñor" (3 + 3), and a break belongs to the line it ends.
    QCOMPARE(store.LineAtDisplayOffset(6), 1);
    QCOMPARE(store.LineAtDisplayOffset(7), 2);
    // An offset past the end gives the last line rather than failing.
    QCOMPARE(store.LineAtDisplayOffset(100), 2);
}

void TestMemo::storeLineTimes_data()
{
    // Each piece with the second it arrived in.
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QList<qint64>>("seconds");
    QTest::addColumn<QList<qint64>>("lineTimes");
    QTest::newRow("a line a piece") << QByteArrayList{"a", "b", "c"} << QList<qint64>{100, 100, 160}
                                    << QList<qint64>{100, 100, 160};
    // The middle piece makes three lines, b, c and d, and 220 is repeated for them. A time kept
    // for each piece but looked up by line number would be wrong from the third line on.
    QTest::newRow("every line of a piece has its time")
        << QByteArrayList{"a", "b\r\nc\nd", "e"} << QList<qint64>{100, 220, 300}
        << QList<qint64>{100, 220, 220, 220, 300};
    QTest::newRow("an empty piece is a line too")
        << QByteArrayList{"", "x"} << QList<qint64>{5, 6} << QList<qint64>{5, 6};
    // The empty line after the break belongs to the same piece, so 7 appears twice before the 9 of
    // "b".
    QTest::newRow("a piece ending in a line break")
        << QByteArrayList{"a\n", "b"} << QList<qint64>{7, 9} << QList<qint64>{7, 7, 9};
}

void TestMemo::storeLineTimes()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QList<qint64>, seconds);
    QFETCH(QList<qint64>, lineTimes);
    ConversationStore store;
    QByteArray text;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        store.AppendAt(pieces[i], seconds[i]);
        text += pieces[i] + "\r\n";
    }
    QList<qint64> times;
    for (qsizetype line = 0; line < store.LineCount(); ++line)
        times.append(store.LineTime(line));
    QCOMPARE(times, lineTimes);
    // The text holds no time.
    QCOMPARE(store.Text(), text);
    store.Clear();
    store.AppendAt("otra", 50);
    QCOMPARE(store.LineTime(0), 50);
}

void TestMemo::shownTimes_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("full");
    // The dates are built in local time and turned into seconds by the test, so the expected text
    // does not depend on the machine's time zone. The margin drops the seconds without rounding:
    // 09:05:59 gives 09:05.
    QTest::newRow("morning") << QDateTime(QDate(2026, 12, 17), QTime(9, 5, 59)) << "09:05"
                             << "17/12/2026 09:05:59";
    QTest::newRow("midnight") << QDateTime(QDate(2027, 1, 1), QTime(0, 0)) << "00:00"
                              << "01/01/2027 00:00:00";
    QTest::newRow("last minute of the day")
        << QDateTime(QDate(2026, 2, 28), QTime(23, 59, 1)) << "23:59"
        << "28/02/2026 23:59:01";
}

void TestMemo::shownTimes()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, margin);
    QFETCH(QString, full);
    QCOMPARE(MarginTime(at.toSecsSinceEpoch()), margin);
    QCOMPARE(FullTime(at.toSecsSinceEpoch()), full);
}

void TestMemo::viewFollowsBottom()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    AppendNumbered(view.memo, 0, 300);
    view.settle();
    // Lines count from 0, so with 300 of them the last is 299. The view has followed the end
    // without being told to scroll.
    QCOMPARE(view.bottomLine(), 299);
    AppendNumbered(view.memo, 300, 5);
    view.settle();
    QCOMPARE(view.bottomLine(), 304);
    QScrollBar* bar = view.memo.findChild<QScrollBar*>();
    QCOMPARE(bar->value(), bar->maximum());
    // Resized while at the bottom (the frame tiles its windows): it stays at the bottom.
    for (const QSize size : {QSize(600, 400), QSize(200, 120)}) {
        // The first size is larger and the second much smaller. Without correction, a change of
        // height would keep the top line and lose the last one.
        view.memo.resize(size);
        view.settle();
        QCOMPARE(view.bottomLine(), 304);
        QCOMPARE(bar->value(), bar->maximum());
    }
}

void TestMemo::viewScrolledUpStaysPut()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    AppendNumbered(view.memo, 0, 300);
    view.settle();
    QTest::keyClick(&view.memo, Qt::Key_PageUp);
    // One notch of the wheel is 120, and a positive value turns it away from the user, so the view
    // goes up.
    QWheelEvent wheel(QPointF(20, 20), view.memo.mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view.memo, &wheel);
    const qsizetype top = view.topLine();
    // Makes sure the key and the wheel really left the end; otherwise the check after appending
    // would prove nothing about staying put.
    QVERIFY(top < 290);
    AppendNumbered(view.memo, 300, 200);
    view.settle();
    QCOMPARE(view.topLine(), top);
    QScrollBar* bar = view.memo.findChild<QScrollBar*>();
    QVERIFY(bar->value() < bar->maximum());

    // Back at the end, it follows again.
    QTest::keyClick(&view.memo, Qt::Key_End);
    AppendNumbered(view.memo, 500, 3);
    view.settle();
    QCOMPARE(view.bottomLine(), 502);
}

void TestMemo::viewGoesWhereThumbIs()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    AppendNumbered(view.memo, 0, 300);
    view.settle();
    QScrollBar* bar = view.memo.findChild<QScrollBar*>();
    const qsizetype bottomTop = view.topLine();
    // The wheel over the bar moves the thumb; the view moves as many lines, and stays there.
    QWheelEvent wheel(QPointF(5, 20), bar->mapToGlobal(QPointF(5, 20)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(bar, &wheel);
    QVERIFY(bar->value() < bar->maximum());
    // The thumb and the view must agree: if the thumb stands 6 short of the maximum, the top line
    // must be 6 less than it was at the end. This holds line by line because these short lines
    // take one row each.
    QCOMPARE(view.topLine(), bottomTop - (bar->maximum() - bar->value()));
    const qsizetype top = view.topLine();
    AppendNumbered(view.memo, 300, 20);
    view.settle();
    QCOMPARE(view.topLine(), top);
    // The bar's own menu entries: to the start, then to the end, where the view follows again.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(view.topLine(), 0);
    // Reaching the maximum must also turn following on, not just move the view: the three lines
    // added next have to bring 322 to the bottom.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    AppendNumbered(view.memo, 320, 3);
    view.settle();
    QCOMPARE(view.bottomLine(), 322);
}

void TestMemo::viewWrapsLongLine()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    QByteArray words;
    for (int i = 0; i < 60; ++i)
        words += "palabra" + QByteArray::number(i) + ' ';
    view.memo.Append("corta");
    view.memo.Append(words);
    view.settle();
    const QRect first = view.memo.CharacterRect({1, 0});
    // The text ends in a blank, so its last visible character is at size() - 2.
    const QRect last = view.memo.CharacterRect({1, words.size() - 2});
    QVERIFY(!first.isEmpty() && !last.isEmpty());
    // The last character stands more than three rows below the first, so the line takes at least
    // five rows, and the next check keeps it inside the text area's right edge.
    QVERIFY(last.top() > first.top() + 3 * first.height());
    QVERIFY(last.right() <= view.memo.TextArea().right());
    QCOMPARE(view.memo.PlaceAt(last.center()).line, 1);
}

// Lines of earlier talk are drawn halfway to the background; the lines after them in full white.
// Either keeps the time it was given.
void TestMemo::earlierTalkIsDimmed()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    view.memo.AppendAt("WWWWWWWW", 1000);
    view.memo.Append("WWWWWWWW");
    view.memo.DimFirstLines(1);
    view.settle();
    // Gives the lightness, 0 to 255, of the brightest pixel in the line's eight letters. The
    // maximum is used because the rectangle is mostly background and the edges of letters can be
    // blended with it.
    const auto brightest = [&](qsizetype line) {
        const QImage image = view.memo.grab().toImage();
        const QRect text =
            view.memo.CharacterRect({line, 0}).united(view.memo.CharacterRect({line, 7}));
        int most = 0;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x)
                most = std::max(most, image.pixelColor(x, y).lightness());
        return most;
    };
    QCOMPARE(brightest(1), 255);
    // Halfway between white at 255 and black at 0 is about 128. The lower bound rules out a line
    // that is not drawn or is too dark to read.
    QVERIFY2(brightest(0) > 64 && brightest(0) <= 128, qPrintable(QString::number(brightest(0))));
    QCOMPARE(view.memo.Store().LineTime(0), 1000);
    // Append took the current clock, far later than 1000 seconds after the epoch.
    QVERIFY(view.memo.Store().LineTime(1) > 1000);
    // Cleared, nothing stays dimmed.
    view.memo.Clear();
    // The new line takes index 0, the one that was dimmed, so a count of dimmed lines that
    // outlived Clear would be caught here.
    view.memo.Append("WWWWWWWW");
    view.settle();
    QCOMPARE(brightest(0), 255);
}

void TestMemo::viewKeepsConversationLook()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    view.memo.Append("WWWWWWWW");
    // The look of a view that does not hold the keyboard.
    view.memo.clearFocus();
    view.settle();
    QCOMPARE(view.memo.font().pixelSize(), 11);
    QVERIFY(view.memo.font().bold());
    const QImage image = view.memo.grab().toImage();
    const QRect area = view.memo.TextArea();
    // The single short line is at the top, so this corner of the text area is bare background.
    QCOMPARE(image.pixelColor(area.bottomRight() - QPoint(4, 4)), QColor(Qt::black));
    const QRect text = view.memo.CharacterRect({0, 0}).united(view.memo.CharacterRect({0, 7}));
    bool white = false;
    for (int y = text.top(); y <= text.bottom() && !white; ++y)
        for (int x = text.left(); x <= text.right() && !white; ++x)
            white = image.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(white);

    // Its one child widget is the vertical bar, shown right of the text, and round both is the
    // frame the style draws round a scroll area.
    QScrollBar* bar = view.memo.findChild<QScrollBar*>();
    QVERIFY(bar);
    QCOMPARE(view.memo.findChildren<QWidget*>(), QList<QWidget*>{bar});
    QCOMPARE(bar->orientation(), Qt::Vertical);
    QVERIFY(bar->isVisible());
    // A plain QFrame of the same size, drawn by the same style, serves as the model for both the
    // inner rectangle and the border pixels.
    QFrame scrollAreaFrame;
    scrollAreaFrame.setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    scrollAreaFrame.resize(view.memo.size());
    QCOMPARE(area.adjusted(0, 0, bar->width(), 0), scrollAreaFrame.contentsRect());
    // A QRect's right() is its last column, so the bar begins one pixel after it, with no gap and
    // no overlap.
    QCOMPARE(bar->geometry().left(), area.right() + 1);
    const QImage frame = scrollAreaFrame.grab().toImage();
    const int frameWidth = scrollAreaFrame.frameWidth();
    // With no frame width the loop below would have no border pixels to compare and would pass
    // without checking.
    QVERIFY(frameWidth > 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!QRect(frameWidth, frameWidth, image.width() - 2 * frameWidth,
                       image.height() - 2 * frameWidth)
                     .contains(x, y))
                QCOMPARE(image.pixelColor(x, y), frame.pixelColor(x, y));
}

// While the view holds the keyboard, its frame and the text area's outermost pixels are in the
// highlight colour all round; once it no longer does, none is.
void TestMemo::viewMarksKeyboardFocus()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    view.memo.activateWindow();
    // A widget has the keyboard focus only while its window is active, so without this wait
    // hasFocus() could be false after setFocus.
    QVERIFY(QTest::qWaitForWindowActive(&view.memo));
    view.memo.Append("<ana> hola");
    const QRect area = view.memo.TextArea();
    const QColor highlight = view.memo.palette().color(QPalette::Highlight);
    // Points on the outer frame line and on the text area's edge, on each side.
    const QList<QPoint> ring = {QPoint(0, view.memo.height() / 2),
                                QPoint(view.memo.width() / 3, 0),
                                QPoint(view.memo.width() / 3, view.memo.height() - 1),
                                QPoint(area.left(), area.center().y()),
                                QPoint(area.center().x(), area.top()),
                                QPoint(area.center().x(), area.bottom()),
                                QPoint(area.right(), area.center().y())};
    // The third round checks that the ring comes back after having been taken away.
    for (const bool focus : {true, false, true}) {
        if (focus)
            view.memo.setFocus(Qt::TabFocusReason);
        else
            view.memo.clearFocus();
        QCOMPARE(view.memo.hasFocus(), focus);
        view.settle();
        const QImage image = view.memo.grab().toImage();
        for (const QPoint point : ring)
            QVERIFY2(
                (image.pixelColor(point) == highlight) == focus,
                qPrintable(
                    QStringLiteral("%1,%2 focus %3").arg(point.x()).arg(point.y()).arg(focus)));
    }
}

void TestMemo::viewCopiesSelectionAcrossLines_data()
{
    QTest::addColumn<bool>("throughMenu");
    QTest::newRow("Ctrl+C") << false;
    QTest::newRow("menu Copiar") << true;
}

void TestMemo::viewCopiesSelectionAcrossLines()
{
    QFETCH(bool, throughMenu);
    ShownMemo view;
    QVERIFY(view.exposed());
    for (const char* line : {"uno", "dos dos", "tres tres tres", "cuatro cuatro", "cinco"})
        view.memo.Append(line);
    view.settle();
    Memo* memo = &view.memo;
    // From inside "dos" on the second line to inside "cuatro" on the fourth.
    QTest::mousePress(memo, Qt::LeftButton, {}, view.at(1, 4) - QPoint(3, 0));
    // Column 4 is where the second "dos" begins. The press falls a little left of the point for
    // that character, so the selection starts before its "d" and takes the whole word.
    QTest::mouseMove(memo, view.at(2, 3));
    QTest::mouseMove(memo, view.at(3, 3));
    // Released left of the point for column 3 of "cuatro", so the "t" stays out and the copy ends
    // in "cua".
    QTest::mouseRelease(memo, Qt::LeftButton, {}, view.at(3, 3) - QPoint(3, 0));
    // Emptied first, so text left on the clipboard by an earlier row cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    if (throughMenu) {
        QVERIFY(view.triggerMenu(QPoint(10, 10), QStringLiteral("Copiar")));
    } else {
        QTest::keyClick(&view.memo, Qt::Key_C, Qt::ControlModifier);
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dos\ntres tres tres\ncua"));
}

// A selection from the top of a long conversation to far below it, made with a click and a
// Shift+click as a user does: every line between comes from blocks kept compressed.
void TestMemo::viewCopiesSelectionAcrossCompressedBlocks()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    QStringList lines;
    for (int i = 0; i < 9000; ++i) {
        const QByteArray line = "<ana" + QByteArray::number(i % 13) + "> l\xc3\xadnea " +
                                QByteArray::number(i) + QByteArray(20 + i % 50, '.') + " fin";
        view.memo.Append(line);
        lines << QString::fromUtf8(line);
    }
    // A precondition of the test: unless blocks have been compressed by now, the copy would not
    // show that they are read back properly.
    QVERIFY(view.memo.Store().CompressedBlocks() >= 2);
    view.settle();
    QTest::keyClick(&view.memo, Qt::Key_Home, Qt::ControlModifier);
    view.settle();
    QCOMPARE(view.topLine(), 0);
    QTest::mouseClick(&view.memo, Qt::LeftButton, {}, view.at(1, 2) - QPoint(3, 0));
    view.memo.ScrollToLine(8000);
    view.settle();
    QTest::mouseClick(&view.memo, Qt::LeftButton, Qt::ShiftModifier,
                      view.at(8000, 3) - QPoint(3, 0));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&view.memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             lines.mid(1, 8000).join('\n').mid(2).chopped(lines[8000].size() - 3));
}

void TestMemo::viewShowsMixedEncodings()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    view.memo.Append(":ana PRIVMSG #c :se\xc3");
    // Completes the ñ cut in the line before, then adds a Windows-1252 line and a UTF-8 one. The
    // literal is broken before "ana" because a is a hexadecimal digit and would lengthen the \xb1
    // escape.
    view.memo.Append("\xb1or\r\n:luis PRIVMSG #c :\xbfqu\xe9 tal?\r\n:eva PRIVMSG #c :ma\xc3\xb1"
                     "ana");
    view.settle();
    QTest::keyClick(&view.memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view.memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral(":ana PRIVMSG #c :se\nñor\n:luis PRIVMSG #c :¿qué tal?\n"
                            ":eva PRIVMSG #c :mañana"));
}

void TestMemo::viewPagesByBarShowsEveryRow_data()
{
    QTest::addColumn<bool>("down");
    QTest::newRow("from the top down") << true;
    QTest::newRow("from the end up") << false;
}

void TestMemo::viewPagesByBarShowsEveryRow()
{
    QFETCH(bool, down);
    ShownMemo view;
    QVERIFY(view.exposed());
    AppendWrapping(view.memo, 60);
    view.settle();
    QTest::keyClick(&view.memo, down ? Qt::Key_Home : Qt::Key_End);
    QScrollBar* bar = view.memo.findChild<QScrollBar*>();
    auto seen = WhollyShown(view.memo);
    int pages = 0;
    // Paging ends when ClickGroove finds no groove left. The limit of 200 keeps the test from
    // running forever should a click not move the thumb.
    for (; pages < 200 && ClickGroove(bar, down); ++pages) {
        view.settle();
        seen += WhollyShown(view.memo);
    }
    // Fewer pages would mean that the text almost fits and that paging was hardly tried.
    QVERIFY(pages > 3);
    // A page that moved further than the rows wholly visible would skip some, and their characters
    // would be missing from the set. A row cut in half on one page must be whole on another.
    for (qsizetype line = 0; line < view.memo.LineCount(); ++line)
        for (qsizetype column = 0; column < view.memo.LineText(line).size(); ++column)
            QVERIFY2(
                seen.contains({line, column}),
                qPrintable(
                    QStringLiteral("line %1, column %2 never shown whole").arg(line).arg(column)));
    // Paging stops at the end with the thumb there, or at the start with the thumb there.
    QCOMPARE(bar->value(), down ? bar->maximum() : 0);
    QCOMPARE(EndShown(view.memo), down);
    // At the end the first character has scrolled off and its rectangle is empty; back at the
    // start it has one.
    QCOMPARE(view.memo.CharacterRect({0, 0}).isEmpty(), down);
}

void TestMemo::viewThumbStandsWhereViewIs_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("narrower") << QSize(180, 200);
    QTest::newRow("wider and taller") << QSize(700, 450);
    QTest::newRow("short") << QSize(300, 60);
}

void TestMemo::viewThumbStandsWhereViewIs()
{
    QFETCH(QSize, size);
    ShownMemo view;
    QVERIFY(view.exposed());
    AppendWrapping(view.memo, 40);
    view.settle();
    QScrollBar* bar = view.memo.findChild<QScrollBar*>();
    // At the end before and after the resize (the frame tiles its windows).
    QVERIFY(EndShown(view.memo));
    // A new width wraps the lines anew and so changes the number of rows, while a new height
    // changes how many fit. The end must stay in view through both.
    view.memo.resize(size);
    view.settle();
    QVERIFY(EndShown(view.memo));
    QCOMPARE(bar->value(), bar->maximum());
    // A page up leaves the end, and the thumb leaves the bottom with it.
    QTest::keyClick(&view.memo, Qt::Key_PageUp);
    QVERIFY(!EndShown(view.memo));
    QVERIFY(bar->value() < bar->maximum());
    // Scrolled up, a resize that leaves room for everything below the top shows the end.
    view.memo.resize(1400, 1000);
    view.settle();
    // The top line cannot stay where it was without leaving blank space below the text, so the
    // view settles at the end and the thumb must go there with it.
    QVERIFY(EndShown(view.memo));
    QCOMPARE(bar->value(), bar->maximum());
}

void TestMemo::viewShowsPartOfHugeLine()
{
    // A megabyte without a blank, with a character of two UTF-16 units and a letter with a
    // combining mark where a piece laid out alone would otherwise end.
    QString huge;
    for (int i = 0; huge.size() < 1024 * 1024; ++i) {
        // At 2047 the emoji takes units 2047 and 2048, on both sides of 2048. At 4095 the "e"
        // takes 4095 and its accent 4096, on both sides of 4096.
        if (huge.size() == 2047)
            huge += QStringLiteral("\U0001F600");
        else if (huge.size() == 4095)
            huge += QStringLiteral("e\u0301");
        else
            huge += QChar(u'a' + i % 26);
    }
    ShownMemo view;
    view.memo.resize(1000, 700);
    QVERIFY(view.exposed());
    view.memo.Append("antes");
    view.memo.Append(huge.toUtf8());
    view.memo.Append("despues");
    view.settle();
    QCOMPARE(view.memo.LineText(1), huge);
    // At the end: the line's last characters right above the next line.
    QCOMPARE(view.bottomLine(), 2);
    // Only part of so long a line is on screen, so this also checks that rows are counted properly
    // up to its far end.
    const QRect lastOfHuge = view.memo.CharacterRect({1, huge.size() - 1});
    QVERIFY(!lastOfHuge.isEmpty());
    QVERIFY(lastOfHuge.bottom() < view.memo.CharacterRect({2, 0}).top());

    view.memo.ScrollToLine(1);
    QCOMPARE(view.memo.PlaceAt(QPoint(5, 5)), (Memo::Place{1, 0}));
    // Down a few rows, so the top row is inside the line, short of both special characters.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&view.memo, Qt::Key_Down);
    view.settle();
    QVERIFY(view.memo.CharacterRect({1, 0}).isEmpty());
    // The loop below starts at column 1900, so the top row has to begin before that for the
    // stretch around 2048 to be in view from its start.
    QVERIFY(view.memo.PlaceAt(QPoint(5, 5)).column < 1900);
    // Neither is cut: its second half stands on the same row as its first.
    for (const qsizetype column : {2047, 4095}) {
        const QRect character = view.memo.CharacterRect({1, column});
        QVERIFY(!character.isEmpty());
        // The next column is the emoji's low surrogate in one case and the combining accent in the
        // other.
        QCOMPARE(character.top(), view.memo.CharacterRect({1, column + 1}).top());
    }
    // Every character on screen is found again at its own place, in reading order.
    QPoint previous(-1, -1);
    for (qsizetype column = 1900; column < 4300; ++column) {
        const QRect character = view.memo.CharacterRect({1, column});
        // Characters off screen have no rectangle. Second halves are skipped because a point on
        // them leads to the character they belong to, not to a place of their own.
        if (character.isEmpty() || huge[column].isLowSurrogate() || huge[column] == u'\u0301')
            continue;
        QCOMPARE(view.memo.PlaceAt(character.center()), (Memo::Place{1, column}));
        // Reading order means a lower row, or the same row further to the right. The start at (-1,
        // -1) lets the first character pass.
        QVERIFY(character.top() > previous.y() ||
                (character.top() == previous.y() && character.left() > previous.x()));
        previous = character.topLeft();
    }

    // A selection across the pieces, made with the mouse, is painted in both and copied exactly.
    Memo* memo = &view.memo;
    QTest::mousePress(memo, Qt::LeftButton, {}, view.at(1, 2000) - QPoint(2, 0));
    QTest::mouseMove(memo, view.at(1, 4100));
    QTest::mouseRelease(memo, Qt::LeftButton, {}, view.at(1, 4100) - QPoint(2, 0));
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    // From column 2000 up to but not including 4100, which takes in both the emoji and the
    // accented letter.
    QCOMPARE(QGuiApplication::clipboard()->text(), huge.mid(2000, 2100));
    const QImage image = memo->grab().toImage();
    const QColor highlight = view.memo.palette().color(QPalette::Highlight);
    // The columns lie on both sides of 2048, and one is close to 4096. The corner of a character's
    // rectangle is normally free of ink, so it shows the selection's background.
    for (const qsizetype column : {2001, 2100, 4050})
        QCOMPARE(image.pixelColor(view.memo.CharacterRect({1, column}).topLeft()), highlight);
    QCOMPARE(view.memo.Text(), "antes\r\n" + huge.toUtf8() + "\r\ndespues\r\n");
}

void TestMemo::accessibleLineText()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    view.memo.Append("primera");
    view.memo.Append("segunda l\xc3\xadnea");
    view.memo.Append("tercera");
    view.settle();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view.memo);
    QVERIFY(accessible);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    // Characters and not bytes: 7 + 1, 13 + 1 and 7 + 1, each line with its break. The í counts as
    // one although it arrived as two bytes.
    QCOMPARE(text->characterCount(), 8 + 14 + 8);
    int start = -1;
    int end = -1;
    // Offset 12 is column 4 of the second line, which runs from 8 up to 22 with its break
    // included.
    QCOMPARE(text->textAtOffset(12, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("segunda línea\n"));
    QCOMPARE(start, 8);
    QCOMPARE(end, 22);
    QCOMPARE(text->textAfterOffset(12, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("tercera\n"));
    // Offset 17 is column 9 of that line, the í, so the word has to be found from a point inside
    // it.
    QCOMPARE(text->textAtOffset(17, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("línea"));
    // Screen points map through the view: a character's rectangle leads back to the character.
    const QRect onScreen = text->characterRect(12);
    QCOMPARE(onScreen,
             view.memo.CharacterRect({1, 4}).translated(view.memo.mapToGlobal(QPoint(0, 0))));
    QCOMPARE(text->offsetAtPoint(onScreen.center()), 12);

    // Column 13 is one past the last letter, so the drag covers columns 8 to 12, offsets 16 to 21.
    QTest::mousePress(&view.memo, Qt::LeftButton, {}, view.at(1, 8) - QPoint(2, 0));
    QTest::mouseRelease(&view.memo, Qt::LeftButton, {}, view.at(1, 13) - QPoint(2, 0));
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(text->text(start, end), QStringLiteral("línea"));
    // The cursor is where the mouse was released: 8 + 13 = 21, the end of the selection.
    QCOMPARE(text->cursorPosition(), 21);
}

void TestMemo::viewShowsTimesInAMarginWhenAsked()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    Memo& memo = view.memo;
    for (const char* line : {"uno", "dos dos", "tres"})
        memo.Append(line);
    view.settle();
    // The text area and picture without times are kept to compare with those after the margin has
    // been shown and hidden again.
    const QRect text = memo.TextArea();
    const QImage plain = memo.grab().toImage();
    QVERIFY(!memo.ShowsTimes());
    QVERIFY(memo.TimeMargin().isEmpty());

    QVERIFY(view.triggerMenu(QPoint(10, 10), QStringLiteral("Mostrar la hora")));
    QVERIFY(memo.ShowsTimes());
    view.settle();
    const QRect margin = memo.TimeMargin();
    QVERIFY(!margin.isEmpty());
    QVERIFY(margin.width() < memo.width() / 4);
    QCOMPARE(memo.TextArea().left(), margin.right() + 1);
    QCOMPARE(memo.TextArea().right(), text.right());

    // Each line's time stands beside its first row, dimmer than the text.
    const QImage shown = memo.grab().toImage();
    const QColor textColour = memo.palette().color(QPalette::Text);
    const QColor base = memo.palette().color(QPalette::Base);
    for (qsizetype line = 0; line < memo.LineCount(); ++line) {
        // A strip six pixels high through the middle of the line's first row, across the whole
        // margin, where the digits are crossed whatever their shape.
        const QRect row(margin.left(), view.at(line, 0).y() - 3, margin.width(), 6);
        int drawn = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                drawn += pixel != base;
                // Holds for each pixel of the strip, so neither the digits nor their edges may be
                // as bright as the text.
                QVERIFY(pixel.lightness() < textColour.lightness());
            }
        QVERIFY2(drawn > 0, qPrintable(QString::number(line)));
    }
    // What is copied and read stays without times.
    memo.Select({0, 0}, {2, 4});
    QCOMPARE(memo.SelectedText(), QStringLiteral("uno\ndos dos\ntres"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&memo);
    QVERIFY(accessible && accessible->textInterface());
    // 17 characters, each line with its break, the same as without the margin, so a screen
    // reader's offsets do not shift when times are shown.
    QCOMPARE(accessible->textInterface()->characterCount(), 4 + 8 + 5);
    QCOMPARE(memo.Text(), QByteArray("uno\r\ndos dos\r\ntres\r\n"));

    QVERIFY(view.triggerMenu(QPoint(10, 10), QStringLiteral("Mostrar la hora")));
    QVERIFY(!memo.ShowsTimes());
    // The selection is emptied because its highlight would make the picture differ from the one
    // taken at the start.
    memo.Select({0, 0}, {0, 0});
    view.settle();
    QCOMPARE(memo.TextArea(), text);
    QCOMPARE(memo.grab().toImage(), plain);
}

void TestMemo::viewTooltipGivesTheLinesTime()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    Memo& memo = view.memo;
    // The clock may move to the next second between the two readings, so the line's time is
    // checked to lie between them rather than to equal one.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    memo.Append("uno");
    memo.Append("dos");
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    view.settle();
    QVERIFY(memo.Store().LineTime(1) >= before && memo.Store().LineTime(1) <= after);

    // Sends the event a resting mouse would cause, which avoids waiting for the tooltip delay, and
    // gives an empty string when no tooltip is showing.
    const auto tooltipAt = [&](QPoint point) {
        QHelpEvent help(QEvent::ToolTip, point, memo.mapToGlobal(point));
        QCoreApplication::sendEvent(&memo, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tooltipAt(view.at(1, 1)), FullTime(memo.Store().LineTime(1)));
    // Below the last line there is none.
    tooltipAt(memo.TextArea().bottomLeft() + QPoint(10, -5));
    // Qt hides a tooltip after a short delay, so the check is repeated until it has gone.
    QTRY_VERIFY(!QToolTip::isVisible());
    memo.ShowTimes(true);
    view.settle();
    QCOMPARE(tooltipAt(QPoint(memo.TimeMargin().center().x(), view.at(0, 0).y())),
             FullTime(memo.Store().LineTime(0)));
}

// Makes a main function that creates the QApplication the widgets need and runs the tests. The moc
// file is included after it because a class with Q_OBJECT declared in a .cpp file needs its
// generated code in the same unit.
QTEST_MAIN(TestMemo)
#include "test_memo.moc"
