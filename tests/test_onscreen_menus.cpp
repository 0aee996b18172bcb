// Menus, focus marks and boxes reached with the keyboard alone on a real X display: Shift+F10 and
// the Menu key in a conversation, the mark of the part that holds the keyboard, the notice of a
// cut paste in "Enviar Comando". Runs under scripts/on-x-display.sh, with and without a window
// manager.
#include "support/AppFixture.h"
#include "support/XInput.h"

#include "platform/Application.h"
#include "settings/Unit5.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

QString Describe(const QWidget* widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) + " " +
                        widget->accessibleName()
                  : QStringLiteral("nothing");
}

// What the screen shows of widget, as the X server has it.
QImage OnScreen(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()
        ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            different += a.pixel(x, y) != b.pixel(x, y);
    return different;
}

// Saves the whole screen as name in the folder PARLOTEX_SCREENSHOTS names, when it names one:
// pictures for a person to look at.
void Screenshot(const QString& name)
{
    const QString shots = qEnvironmentVariable("PARLOTEX_SCREENSHOTS");
    if (shots.isEmpty())
        return;
    QTest::qWait(200);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(name + ".png"));
}

// The open popup menu, if any.
QMenu* OpenMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Runs inspect on the next popup menu shown within five seconds, from the event loop it runs,
// after presses keys (xdotool's names) that should open it. False when none opened. inspect
// must close the menu.
bool InspectMenuOpenedBy(const QString& keys, std::function<void(QMenu*)> inspect)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QMenu* menu = OpenMenu();
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        opened = true;
        inspect(menu);
    });
    poll.start();
    if (!XKeys(keys))
        return false;
    // The menu runs a loop of its own: this wait ends after inspect closed it.
    const bool closed = QTest::qWaitFor([&] { return opened && !OpenMenu(); }, 5000);
    poll.stop();
    return opened && closed;
}

// Presses keys that should close menu, and waits until it is gone: a menu may delete itself as
// it closes (a field's edit menu does). Closes it where the keys did not. Whether the keys ran.
bool CloseMenuBy(QMenu* menu, const QString& keys)
{
    const QPointer<QMenu> shown(menu);
    const bool pressed = XKeys(keys);
    if (!QTest::qWaitFor([&shown] { return !shown || !shown->isVisible(); }, 3000) && shown)
        shown->close();
    return pressed;
}

} // namespace

class TestOnScreenMenus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void conversationMenuByKeyboard_data();
    void conversationMenuByKeyboard();
    void inputFieldShiftF10GivesItsEditMenu();
    void focusMarkShows_data();
    void focusMarkShows();
    void cutCommandToldBeforeSending();

private:
    TForm1& frame() { return app_->frame(); }
    // Joins #parlotex through the menu and the channel chooser, as the user does, with the
    // main window active and its keyboard in the new window's input field.
    TForm2* joinChannel();
    // Moves the keyboard with the key given (Tab or shift+Tab) until target holds it.
    bool tabTo(QWidget* target, const QString& key);

    std::unique_ptr<AppFixture> app_;
};

void TestOnScreenMenus::init()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "runs on an X display, through scripts/on-x-display.sh");
    app_ = std::make_unique<AppFixture>();
    QVERIFY(QTest::qWaitForWindowExposed(&frame()));
    QVERIFY(app_->connectClient());
    // The pointer out of the way, far from where a menu opened by keyboard belongs.
    const QRect screen = frame().screen()->geometry();
    QVERIFY(XMoveTo(screen.bottomRight() - QPoint(5, 5)));
}

void TestOnScreenMenus::cleanup()
{
    const QStringList stuck = app_->stuckDialogs;
    app_.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable("unanswered: " + stuck.join(", ")));
}

TForm2* TestOnScreenMenus::joinChannel()
{
    AnswerNextModal([](QWidget* modal) {
        if (auto* chooser = qobject_cast<TForm5*>(modal)) {
            chooser->Edit1->setText(QStringLiteral("parlotex"));
            chooser->BitBtn1->click();
        } else {
            CloseModal(modal);
        }
    });
    frame().EntrarenCanal1->trigger();
    for (ConversationWindow* window : app_->windows("#parlotex"))
        if (window->Kind() == WindowKind::Channel) {
            auto* channel = static_cast<TForm2*>(window);
            frame().activateWindow();
            if (!QTest::qWaitForWindowActive(&frame()) ||
                !QTest::qWaitFor([&] { return QApplication::focusWidget() == channel->Edit1; }))
                return nullptr;
            return channel;
        }
    return nullptr;
}

bool TestOnScreenMenus::tabTo(QWidget* target, const QString& key)
{
    for (int i = 0; i < 6 && QApplication::focusWidget() != target; ++i) {
        QWidget* before = QApplication::focusWidget();
        if (!XKeys(key) ||
            !QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 2000))
            return false;
    }
    return QApplication::focusWidget() == target;
}

void TestOnScreenMenus::conversationMenuByKeyboard_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("before"); // keys pressed in the conversation first, or none
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("effect");
    QTest::newRow("Shift+F10, T selects everything") << "shift+F10"
                                                     << ""
                                                     << "t"
                                                     << "selected";
    QTest::newRow("Menu key, M shows the times") << "Menu"
                                                 << ""
                                                 << "m"
                                                 << "times";
    QTest::newRow("Shift+F10 on a selection, C copies it") << "shift+F10"
                                                           << "ctrl+a"
                                                           << "c"
                                                           << "copied";
}

void TestOnScreenMenus::conversationMenuByKeyboard()
{
    QFETCH(QString, key);
    QFETCH(QString, before);
    QFETCH(QString, letter);
    QFETCH(QString, effect);
    TForm2* channel = joinChannel();
    QVERIFY(channel);
    Memo* conversation = channel->Memo1;
    for (const char* line :
         {"<ana> hola a todos", "<luis> mirad https://ejemplo.org", "<ana> bien"})
        conversation->Append(line);
    const QString all =
        QStringLiteral("%1\n%2").arg(conversation->LineText(0), conversation->LineText(1)) + "\n" +
        conversation->LineText(conversation->LineCount() - 1);
    QVERIFY(tabTo(conversation, QStringLiteral("shift+Tab")));
    if (!before.isEmpty())
        QVERIFY(XKeys(before));
    QGuiApplication::clipboard()->setText(QStringLiteral("nada"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("nada"));

    // Each entry shows its text with one letter underlined, no letter twice.
    QStringList shown;
    QString letters;
    QRect menuAt;
    bool pressed = false;
    const bool opened = InspectMenuOpenedBy(key, [&](QMenu* menu) {
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QString text = action->text();
            const qsizetype amp = text.indexOf(u'&');
            if (amp >= 0 && amp + 1 < text.size())
                letters += text[amp + 1].toLower();
            shown.append(QString(text).remove(amp, amp >= 0 ? 1 : 0));
        }
        menuAt = menu->geometry();
        Screenshot(QStringLiteral("menu-") + QString(key).replace('+', '-'));
        pressed = CloseMenuBy(menu, letter);
    });
    QVERIFY(opened);
    // Opened by keyboard: over the conversation, not where the pointer is.
    const QRect view(conversation->mapToGlobal(QPoint(0, 0)), conversation->size());
    QVERIFY2(view.contains(menuAt.topLeft()),
             qPrintable(QStringLiteral("menu at %1,%2, conversation %3,%4 %5x%6")
                            .arg(menuAt.x())
                            .arg(menuAt.y())
                            .arg(view.x())
                            .arg(view.y())
                            .arg(view.width())
                            .arg(view.height())));
    QCOMPARE(shown, QStringList({"Copiar", "Seleccionar todo", "Mostrar la hora"}));
    QCOMPARE(letters.size(), shown.size());
    for (const QChar c : letters)
        QVERIFY2(c.isLetter() && letters.count(c) == 1, qPrintable(letters));
    QVERIFY(pressed);
    if (effect == QLatin1String("selected"))
        QTRY_COMPARE(conversation->SelectedText(), all);
    else if (effect == QLatin1String("times"))
        QTRY_VERIFY(conversation->ShowsTimes());
    else
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), all);
    QCOMPARE(QApplication::focusWidget(), conversation);
}

void TestOnScreenMenus::inputFieldShiftF10GivesItsEditMenu()
{
    TForm2* channel = joinChannel();
    QVERIFY(channel);
    QVERIFY(XType(QStringLiteral("hola")));
    QTRY_COMPARE(channel->Edit1->text(), QStringLiteral("hola"));
    QStringList entries;
    QRect menuAt;
    const bool opened = InspectMenuOpenedBy(QStringLiteral("shift+F10"), [&](QMenu* menu) {
        for (const QAction* action : menu->actions())
            entries.append(action->text().section(u'\t', 0, 0));
        menuAt = menu->geometry();
        CloseMenuBy(menu, QStringLiteral("Escape"));
    });
    QVERIFY(opened);
    QVERIFY2(entries.contains(QStringLiteral("&Pegar")), qPrintable(entries.join(", ")));
    // At the field, not at the pointer.
    const QRect field(channel->Edit1->mapToGlobal(QPoint(0, 0)), channel->Edit1->size());
    QVERIFY(field.adjusted(0, 0, 0, field.height()).contains(menuAt.topLeft()));
    QCOMPARE(QApplication::focusWidget(), channel->Edit1);
}

void TestOnScreenMenus::focusMarkShows_data()
{
    QTest::addColumn<bool>("saveButton");
    QTest::addColumn<bool>("clickFirst"); // a click into the input field before the keys
    QTest::newRow("the conversation") << false << false;
    QTest::newRow("the save button") << true << false;
    QTest::newRow("the conversation, after a click") << false << true;
    QTest::newRow("the save button, after a click") << true << true;
}

void TestOnScreenMenus::focusMarkShows()
{
    QFETCH(bool, saveButton);
    QFETCH(bool, clickFirst);
    TForm2* channel = joinChannel();
    QVERIFY(channel);
    if (clickFirst) {
        QVERIFY(XClick(channel->Edit1, channel->Edit1->rect().center()));
        QTest::qWait(QApplication::doubleClickInterval());
        QCOMPARE(QApplication::focusWidget(), channel->Edit1);
        // Away again, so that nothing shows the pointer over a part.
        QVERIFY(XMoveTo(frame().screen()->geometry().bottomRight() - QPoint(5, 5)));
    }
    channel->Memo1->Append("<ana> hola a todos");
    QWidget* target = saveButton ? static_cast<QWidget*>(channel->SpeedButton1)
                                 : static_cast<QWidget*>(channel->Memo1);
    QTest::qWait(200);
    const QImage without = OnScreen(target);

    QVERIFY2(tabTo(target, saveButton ? QStringLiteral("Tab") : QStringLiteral("shift+Tab")),
             qPrintable(Describe(QApplication::focusWidget())));
    QTest::qWait(200);
    const QImage with = OnScreen(target);
    Screenshot(
        (saveButton ? QStringLiteral("focus-save-button") : QStringLiteral("focus-conversation")) +
        (clickFirst ? QStringLiteral("-after-click") : QString()));
    // A mark all round would be far more; a few pixels could be noise.
    const int frameLength = 2 * (target->width() + target->height());
    QVERIFY2(DifferentPixels(without, with) >= frameLength / 2,
             qPrintable(QString::number(DifferentPixels(without, with))));

    if (saveButton && !clickFirst) {
        // Space on the button opens the save dialog.
        bool opened = false;
        AnswerNextModal([&](QWidget* modal) {
            opened = qobject_cast<QFileDialog*>(modal) != nullptr;
            Screenshot(QStringLiteral("save-dialog"));
            CloseModal(modal);
        });
        QVERIFY(XKeys(QStringLiteral("space")));
        QTRY_VERIFY(opened);
    }
}

void TestOnScreenMenus::cutCommandToldBeforeSending()
{
    TForm2* channel = joinChannel();
    QVERIFY(channel);
    const QByteArray command = "PRIVMSG #parlotex :";
    app_->server.received.clear();
    QString notice;
    QByteArray sentBeforeOk;
    AnswerNextModal([&](QWidget* box) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(command + QByteArray(600, 'n')));
        if (!XKeys(QStringLiteral("ctrl+v")))
            return CloseModal(box);
        const bool told = QTest::qWaitFor([&] {
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->isVisible() && label->text().startsWith(QStringLiteral("Se ")))
                    notice = label->text();
            return !notice.isEmpty();
        });
        if (!told)
            notice = QStringLiteral("<no notice>");
        Screenshot(QStringLiteral("cut-command"));
        QTest::qWait(200);
        sentBeforeOk = app_->server.received;
        if (!XKeys(QStringLiteral("Return")))
            CloseModal(box);
    });
    frame().EnviarMensaje1->trigger();
    QVERIFY2(notice.startsWith(QStringLiteral("Se han cortado 364 caracteres de una línea")),
             qPrintable(notice));
    QCOMPARE(sentBeforeOk, QByteArray());
    const QByteArray sent = command + QByteArray(236, 'n') + "\r\n";
    QTRY_COMPARE(app_->server.received, sent);
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestOnScreenMenus tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "test_onscreen_menus.moc"
