// Links and finding in a conversation view: a click opens a link, a drag selects, links are
// underlined and copied from the menu; the find field selects matches and hands the keyboard back.
#include "support/AppTest.h"
#include "support/ShownMemo.h"

#include "windows/FindBar.h"

#include "area/WindowArea.h"
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>

namespace {

// Records the addresses the desktop is asked to open.
class Opened : public QObject {
    Q_OBJECT
public:
    Opened() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~Opened() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QStringList urls;

public slots:
    void open(const QUrl& url) { urls.append(url.toString()); }
};

// Whether a row of pixels not of the background runs under the characters from..to of line,
// as an underline does (letters alone leave gaps between them).
bool Underlined(Memo& memo, qsizetype line, qsizetype from, qsizetype to)
{
    const QRect first = memo.CharacterRect({line, from});
    const QRect last = memo.CharacterRect({line, to});
    if (first.isEmpty() || last.isEmpty() || first.top() != last.top())
        return false;
    const QImage image = memo.grab().toImage();
    const QColor background = memo.palette().color(QPalette::Base);
    for (int y = first.top(); y <= first.bottom() + 2; ++y) {
        bool solid = true;
        for (int x = first.left(); x <= last.right() && solid; ++x)
            solid = image.pixelColor(x, y) != background;
        if (solid)
            return true;
    }
    return false;
}

} // namespace

class TestLinks : public QObject, protected AppTest {
    Q_OBJECT
private slots:
    void init() { AppTest::init(); }
    void cleanup() { AppTest::cleanup(); }

    void clickOpensDragSelects_data();
    void clickOpensDragSelects();
    void linksUnderlinedAcrossPieces();
    void menuCopiesLink();
    void keyboardMenuCopiesLinkAtCaret_data();
    void keyboardMenuCopiesLinkAtCaret();
    void linkNothingOpensOffersCopy_data();
    void linkNothingOpensOffersCopy();
    void findSelectsMatches_data();
    void findSelectsMatches();
    void findShowsFirstLineWhole_data();
    void findShowsFirstLineWhole();
    void escapeGivesKeyboardBack_data();
    void escapeGivesKeyboardBack();
};

void TestLinks::clickOpensDragSelects_data()
{
    QTest::addColumn<int>("pressColumn");
    QTest::addColumn<int>("releaseColumn");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("selected");

    // "mira https://ejemplo.org/a?b=1, luego": the link is columns 5 to 29.
    QTest::newRow("click") << 10 << 10 << QStringList{"https://ejemplo.org/a?b=1"} << QString();
    QTest::newRow("drag over the link") << 6 << 20 << QStringList() << "ttps://ejemplo";
    QTest::newRow("click on plain text") << 33 << 33 << QStringList() << QString();
}

void TestLinks::clickOpensDragSelects()
{
    QFETCH(int, pressColumn);
    QFETCH(int, releaseColumn);
    QFETCH(QStringList, opened);
    QFETCH(QString, selected);
    Opened recorder;
    ShownMemo view;
    QVERIFY(view.exposed());
    view.memo.Append("mira https://ejemplo.org/a?b=1, luego");
    QTRY_VERIFY(!view.memo.CharacterRect({0, 0}).isEmpty());
    Memo* memo = &view.memo;
    // From the left edge of the pressed character to the left edge of the released one.
    const QPoint press = view.at(0, pressColumn) - QPoint(2, 0);
    const QPoint release = view.at(0, releaseColumn) - QPoint(2, 0);
    QTest::mousePress(memo, Qt::LeftButton, {}, press);
    if (release != press)
        QTest::mouseMove(memo, release);
    QTest::mouseRelease(memo, Qt::LeftButton, {}, release);
    QCOMPARE(recorder.urls, opened);
    QCOMPARE(view.memo.SelectedText(), selected);
    // The hand shows over the link only.
    QTest::mouseMove(memo, view.at(0, 10));
    QCOMPARE(memo->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(memo, view.at(0, 33));
    QCOMPARE(memo->cursor().shape(), Qt::IBeamCursor);
}

void TestLinks::linksUnderlinedAcrossPieces()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    // One link running over the 2048-character boundary between the line's pieces, then a line
    // of the same letters without one.
    view.memo.Append("https://ejemplo.org/" + QByteArray(3000, 'i'));
    view.memo.Append(QByteArray(40, 'i'));
    QTRY_VERIFY(!view.memo.CharacterRect({1, 0}).isEmpty());
    QVERIFY(!Underlined(view.memo, 1, 2, 8));
    view.memo.ScrollToPlace({0, 2048});
    QVERIFY(Underlined(view.memo, 0, 2048, 2054));
    view.memo.ScrollToLine(0);
    QVERIFY(Underlined(view.memo, 0, 0, 6));
}

void TestLinks::menuCopiesLink()
{
    ShownMemo view;
    QVERIFY(view.exposed());
    view.memo.Append("ver www.ejemplo.org. y nada");
    QTRY_VERIFY(!view.memo.CharacterRect({0, 0}).isEmpty());
    for (const bool overLink : {true, false}) {
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        const QPoint point = view.at(0, overLink ? 8 : 24);
        QCOMPARE(view.triggerMenu(point, QStringLiteral("Copiar enlace")), overLink);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 overLink ? QStringLiteral("http://www.ejemplo.org") : QStringLiteral("antes"));
    }
}

void TestLinks::keyboardMenuCopiesLinkAtCaret_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("offered");
    // "ver www.ejemplo.org. y nada": the link is columns 4 to 18.
    QTest::newRow("caret in the link") << 8 << true;
    QTest::newRow("caret on plain text") << 24 << false;
}

// Asked for by keyboard, the menu offers the link at the caret, wherever the pointer is.
void TestLinks::keyboardMenuCopiesLinkAtCaret()
{
    QFETCH(int, caret);
    QFETCH(bool, offered);
    ShownMemo view;
    QVERIFY(view.exposed());
    view.memo.Append("ver www.ejemplo.org. y nada");
    QTRY_VERIFY(!view.memo.CharacterRect({0, 0}).isEmpty());
    view.memo.Select({0, caret}, {0, caret});
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    // The event's point is where the pointer is: over the link in one case, off it in the other.
    const QPoint pointer = view.at(0, offered ? 24 : 8);
    QCOMPARE(
        view.triggerMenu(pointer, QStringLiteral("Copiar enlace"), QContextMenuEvent::Keyboard),
        offered);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             offered ? QStringLiteral("http://www.ejemplo.org") : QStringLiteral("antes"));
}

void TestLinks::linkNothingOpensOffersCopy_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("copy") << QStringLiteral("Copiar la dirección")
                          << QStringLiteral("https://ejemplo.org/a?b=1");
    QTest::newRow("close") << QStringLiteral("Cerrar") << QStringLiteral("antes");
}

void TestLinks::linkNothingOpensOffersCopy()
{
    QFETCH(QString, button);
    QFETCH(QString, clipboard);
    // No handler for the address, and the platform opens nothing: offscreen it has no browser.
    ShownMemo view;
    QVERIFY(view.exposed());
    view.memo.Append("mira https://ejemplo.org/a?b=1, luego");
    QTRY_VERIFY(!view.memo.CharacterRect({0, 0}).isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    QString told;
    QStringList buttons;
    AnswerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            CloseModal(modal);
            return;
        }
        told = box->text();
        for (QAbstractButton* offered : box->buttons()) {
            buttons.append(offered->text());
            if (offered->text() == button)
                offered->click();
        }
    });
    QTest::mouseClick(&view.memo, Qt::LeftButton, {}, view.at(0, 10));
    QTRY_VERIFY(!buttons.isEmpty());
    QVERIFY2(told.contains(QStringLiteral("No se ha podido abrir")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("https://ejemplo.org/a?b=1")), qPrintable(told));
    buttons.sort();
    QCOMPARE(buttons, QStringList({"Cerrar", "Copiar la dirección"}));
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void TestLinks::findSelectsMatches_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("lines");

    // The needle stands in lines 10, 90 and 170; typing finds the newest.
    const int up = Qt::Key_Return;
    const int f3 = Qt::Key_F3;
    const int down = int(Qt::ShiftModifier) | Qt::Key_Return;
    const int downF3 = int(Qt::ShiftModifier) | Qt::Key_F3;
    QTest::newRow("typing") << QList<int>{} << QList<int>{170};
    QTest::newRow("Enter, F3 up") << QList<int>{up, f3} << QList<int>{170, 90, 10};
    QTest::newRow("up past the oldest wraps")
        << QList<int>{up, up, up} << QList<int>{170, 90, 10, 170};
    QTest::newRow("up then down") << QList<int>{up, up, down, downF3}
                                  << QList<int>{170, 90, 10, 90, 170};
}

void TestLinks::findSelectsMatches()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, lines);
    ShownMemo view;
    QVERIFY(view.exposed());
    // Lines of one to five rows; the matches differ in letter case.
    for (int i = 0; i < 200; ++i) {
        QByteArray line = "linea " + QByteArray::number(i);
        for (int word = 0; word < (i % 5) * 9; ++word)
            line += " palabra" + QByteArray::number(word);
        if (i == 10 || i == 90 || i == 170)
            line += i == 90 ? " una AGUJA aqui" : " una aguja aqui";
        view.memo.Append(line);
    }
    FindBar find(&view.memo);
    find.Open();
    QVERIFY(find.isVisible());
    QCOMPARE(find.accessibleName(), QStringLiteral("Buscar"));
    QTest::keyClicks(&find, QStringLiteral("Aguja"));
    const auto check = [&](int line) {
        const QString text = view.memo.LineText(line);
        const qsizetype start = text.indexOf(QStringLiteral(" aguja "), 0, Qt::CaseInsensitive) + 1;
        QCOMPARE(view.memo.Anchor(), (Memo::Place{line, start}));
        QCOMPARE(view.memo.Caret(), (Memo::Place{line, start + 5}));
        // The match is on screen, and not under the field.
        const QRect rect = view.memo.CharacterRect({line, start});
        QVERIFY(!rect.isEmpty() && view.memo.TextArea().contains(rect));
        QVERIFY(!rect.intersects(find.geometry()));
    };
    check(lines.constFirst());
    for (int i = 0; i < keys.size(); ++i) {
        QTest::keyClick(&find, Qt::Key(keys[i] & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(keys[i] & Qt::KeyboardModifierMask));
        check(lines[i + 1]);
    }
}

void TestLinks::findShowsFirstLineWhole_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("a few lines: nothing to scroll") << 3;
    QTest::newRow("many lines: up to the first") << 200;
}

// The field stands over the top of the conversation; a match on the very first line, which no
// scrolling can move lower, still shows whole, and so does every line below the field.
void TestLinks::findShowsFirstLineWhole()
{
    QFETCH(int, lines);
    ShownMemo view;
    QVERIFY(view.exposed());
    for (int i = 0; i < lines; ++i)
        view.memo.Append(i == 0 || i == lines - 1 ? "una aguja aqui, una aguja alla"
                                                  : "linea " + QByteArray::number(i));
    FindBar find(&view.memo);
    find.Open();
    QTest::keyClicks(&find, QStringLiteral("aguja alla"));
    QTest::keyClick(&find, Qt::Key_Return);
    QCOMPARE(view.memo.Anchor().line, 0);
    view.settle();
    for (const qsizetype column :
         {qsizetype(0), view.memo.Anchor().column, view.memo.Caret().column}) {
        const QRect rect = view.memo.CharacterRect({0, column});
        QVERIFY(!rect.isEmpty() && view.memo.TextArea().contains(rect));
        QVERIFY(!rect.intersects(find.geometry()));
    }
    // Closed, the field gives its room back to the text.
    const int top = view.memo.TextArea().top();
    QTest::keyClick(&find, Qt::Key_Escape);
    QVERIFY(view.memo.TextArea().top() < top);
}

void TestLinks::escapeGivesKeyboardBack_data()
{
    QTest::addColumn<bool>("inStatus");
    QTest::newRow("private window: to its input field") << false;
    QTest::newRow("status window: to its conversation") << true;
}

void TestLinks::escapeGivesKeyboardBack()
{
    QFETCH(bool, inStatus);
    QVERIFY(connectClient());
    QVERIFY(QTest::qWaitForWindowActive(&frame()));
    ConversationWindow* window = status();
    if (!inStatus) {
        server_->send(":ana!ana@pc PRIVMSG pepe :hola\r\n");
        QVERIFY(server_->sync());
        QTRY_VERIFY(!app_->windows("ana").isEmpty());
        window = app_->windows("ana").constFirst();
        frame().ClientArea->setActiveSubWindow(window);
    }
    QVERIFY(window);
    window->TakeKeyboard(inStatus ? KeyboardTarget::Conversation : KeyboardTarget::InputField);
    QWidget* home = inStatus ? static_cast<QWidget*>(window->Conversation()) : window->InputField();
    QTRY_COMPARE(QApplication::focusWidget(), home);
    QTest::keyClick(home, Qt::Key_F, Qt::ControlModifier);
    auto* find = window->Conversation()->findChild<FindBar*>();
    QVERIFY(find);
    QTRY_COMPARE(QApplication::focusWidget(), find);
    QVERIFY(find->isVisible());
    QTest::keyClicks(find, QStringLiteral("hol"));
    QTest::keyClick(find, Qt::Key_Escape);
    QVERIFY(!find->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), home);
}

QTEST_MAIN(TestLinks)
#include "test_links.moc"
