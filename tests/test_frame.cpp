// The main window driven through its menu: start-up, the menu's states, Cascada and Mosaico,
// the About box while data arrives, and closing the main window.
#include "support/AppTest.h"

#include "platform/WindowArea.h"
#include <QMenu>
#include <QMenuBar>

class TestFrame : public QObject, protected AppTest {
    Q_OBJECT
private slots:
    void init() { AppTest::init(); }
    void cleanup() { AppTest::cleanup(); }

    void startsDisconnected();
    void arrangeWithoutWindows();
    void mosaicoTilesWindowsAboveEachOther();
    void dataHandledWhileAboutBoxOpen();
    void closingMainWindowSendsNothing();
};

void TestFrame::startsDisconnected()
{
    QCOMPARE(frame().windowTitle(), QStringLiteral("Parlotex 1.0"));
    // Every menu item with its state, a submenu's items after it; in any order.
    QStringList items;
    for (QAction* action : frame().menuBar()->actions()) {
        QString item = QStringLiteral("%1=%2").arg(action->text()).arg(action->isEnabled());
        if (QMenu* menu = action->menu()) {
            QStringList subItems;
            for (QAction* sub : menu->actions())
                subItems.append(QStringLiteral("%1=%2").arg(sub->text()).arg(sub->isEnabled()));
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
    frame().Cascada1->trigger();
    frame().Mosaico1->trigger();
    QCOMPARE(frame().MDIChildCount(), 0);
}

void TestFrame::mosaicoTilesWindowsAboveEachOther()
{
    QVERIFY(QTest::qWaitForWindowExposed(&frame()));
    QVERIFY(connectClient());
    openPrivate("ana");
    QCOMPARE(frame().MDIChildCount(), 2);

    frame().Mosaico1->trigger();

    QRect upper = frame().MDIChildren(0)->geometry();
    QRect lower = frame().MDIChildren(1)->geometry();
    if (upper.top() > lower.top())
        std::swap(upper, lower);
    const int width = frame().ClientArea->width();
    QCOMPARE(upper.topLeft(), QPoint(0, 0));
    QCOMPARE(lower.left(), 0);
    QCOMPARE(lower.top(), upper.bottom() + 1);
    QCOMPARE(upper.width(), width);
    QCOMPARE(lower.width(), width);
    QVERIFY(upper.height() > 0 && lower.height() > 0);
}

void TestFrame::dataHandledWhileAboutBoxOpen()
{
    QVERIFY(connectClient());
    QWidget* opened = nullptr;
    bool answeredWhileOpen = false;
    AnswerNextModal([&](QWidget* box) {
        opened = box;
        server_->send("PING :acerca\r\n");
        // The box's own event loop must carry the answer: nothing here waits for it.
        WhenReady(
            box, [&] { return server_->received.endsWith("PONG acerca\r\n"); },
            [&, box](bool answered) {
                answeredWhileOpen = answered && box->isVisible();
                CloseModal(box);
            });
    });
    frame().Acercade1->trigger();
    QCOMPARE(opened, &app_->forms->Form6);
    QVERIFY(answeredWhileOpen);
}

void TestFrame::closingMainWindowSendsNothing()
{
    QVERIFY(connectClient());
    server_->send(":srv NOTICE IP_LOOKUP :Looking up\r\n");
    const QByteArray registration = "NICK pepe\r\nUSER juan \"\" \"\" :Juan Perez\r\n";
    QTRY_COMPARE(server_->received, registration);

    frame().close();
    app_->forms.reset();

    QVERIFY(server_->waitForClientClosed());
    QCOMPARE(server_->received, registration);
}

int main(int argc, char** argv)
{
    return RunAppTests<TestFrame>(argc, argv);
}

#include "test_frame.moc"
