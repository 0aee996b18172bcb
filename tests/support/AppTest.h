// A base for test classes that drive the whole program: a fresh application and loopback server
// per test, the status window, the menu's state, typing into a window and the save dialog.
#pragma once

#include "AppFixture.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "windows/Memo.h"
#include "windows/Unit4.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QtTest>
#include <memory>

// Keeps what the window's conversation held when the window was hidden.
class TextAtHide : public QObject {
public:
    explicit TextAtHide(TForm4* window) : window_(window) { window->installEventFilter(this); }
    QByteArray text;
    bool hidden = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            text = window_->Memo1->Text();
        }
        return false;
    }

private:
    TForm4* window_;
};

// Types path as the file name in a save dialog and presses OK, as a user does. Not with
// selectFile(): it leaves the name field alone while the field has the focus, and a file the
// dialog selected in its list (the one chosen last, once the folder is read) wins over the name.
inline void SaveAs(QWidget* modal, const QString& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name) {
        CloseModal(modal);
        return;
    }
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clear();
    name->setText(path);
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its accept()
}

inline const QString kDisconnectedMenu =
    "Conectar=1 Configuración=1 Desconectar=0 Entrar en Canal=0 Enviar Comando=0";
inline const QString kConnectedMenu =
    "Conectar=0 Configuración=0 Desconectar=1 Entrar en Canal=1 Enviar Comando=1";

// The test class calls init() and cleanup() from its own slots of those names.
class AppTest {
protected:
    void init()
    {
        app_ = std::make_unique<AppFixture>();
        server_ = &app_->server;
        QVERIFY(server_->listening());
    }

    void cleanup()
    {
        const QStringList stuck = app_->stuckDialogs;
        app_.reset();
        QVERIFY2(stuck.isEmpty(), qPrintable("unanswered: " + stuck.join(", ")));
    }

    TForm1& frame() { return app_->frame(); }
    void setSettings(const QString& host, const QString& port, const QString& nick = "pepe",
                     const QString& user = "juan", const QString& full = "Juan Perez")
    {
        app_->setSettings(host, port, nick, user, full);
    }
    bool connectClient() { return app_->connectClient(); }

    QList<TForm4*> statusWindows()
    {
        QList<TForm4*> found;
        for (int i = 0; i < frame().MDIChildCount(); ++i) {
            ConversationWindow* window = frame().MDIChildren(i);
            if (window->Kind() == WindowKind::Status && window->Caption() == "#Status")
                found.append(static_cast<TForm4*>(window));
        }
        return found;
    }

    TForm4* status()
    {
        const QList<TForm4*> found = statusWindows();
        return found.isEmpty() ? nullptr : found.constFirst();
    }

    QByteArray statusText()
    {
        TForm4* window = status();
        return window ? window->Memo1->Text() : QByteArray("<no status window>");
    }

    // The enabled state of the menu items that follow the connection, as compared with
    // kConnectedMenu and kDisconnectedMenu.
    QString menuState()
    {
        const TForm1& m = frame();
        return QStringLiteral("Conectar=%1 Configuración=%2 Desconectar=%3 Entrar en Canal=%4 "
                              "Enviar Comando=%5")
            .arg(m.Conectar1->isEnabled())
            .arg(m.Configurar1->isEnabled())
            .arg(m.Desconectar1->isEnabled())
            .arg(m.EntrarenCanal1->isEnabled())
            .arg(m.EnviarMensaje1->isEnabled());
    }

    // A private window, created as the program does.
    TForm4* openPrivate(const QByteArray& caption)
    {
        auto* window = new TForm4(frame(), WindowKind::Private);
        window->SetCaption(caption);
        return window;
    }

    void typeAndEnter(TForm4* window, const QString& text)
    {
        // One key per character, carrying the character itself (keyClicks takes Latin-1 keys
        // only).
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window->Edit1, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTest::keyClick(window->Edit1, Qt::Key_Return);
    }

    std::unique_ptr<AppFixture> app_;
    LoopbackServer* server_ = nullptr;
};

// Runs the tests of class Tests in a whole application. A test that closes the main window
// must not end the run.
template <class Tests> int RunAppTests(int argc, char** argv)
{
    Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    Tests tests;
    return QTest::qExec(&tests, argc, argv);
}
