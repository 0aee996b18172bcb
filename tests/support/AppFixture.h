// A whole fresh application for one test: the four forms, their files in a scratch directory,
// a loopback IRC peer, and a guard that closes any dialog nobody answers.
#pragma once

#include "LoopbackServer.h"
#include "ModalAnswers.h"

#include "app/Forms.h"
#include "platform/WSocket.h"
#include "settings/Unit3.h"
#include "windows/ConversationWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

// Writes bytes to a file; false when it cannot.
inline bool WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadTestFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class AppFixture {
public:
    // The settings files the forms find at start-up; empty bytes leave a file out.
    struct Files {
        QByteArray config = "127.0.0.1\r\n6667\r\npepe\r\njuan\r\nJuan Perez\r\n";
        QByteArray servers = "";
        QByteArray channels = "";
    };

    AppFixture() : AppFixture(Files{}) {}
    explicit AppFixture(const Files& files)
    {
        if (!files.config.isNull())
            WriteTestFile(path("ConfigIRC.cfg"), files.config);
        if (!files.servers.isNull())
            WriteTestFile(path("Servidores.cfg"), files.servers);
        if (!files.channels.isNull())
            WriteTestFile(path("Canales.cfg"), files.channels);
        hangGuard_.setInterval(20000);
        QObject::connect(&hangGuard_, &QTimer::timeout, &hangGuard_, [this] {
            for (int i = 0; i < 10; ++i) {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal)
                    break;
                stuckDialogs.append(modal->windowTitle());
                CloseModal(modal);
            }
        });
        hangGuard_.start();
        forms = std::make_unique<Forms>(dir.path());
        forms->Form1.show();
    }

    ~AppFixture()
    {
        hangGuard_.stop();
        CancelPendingAnswers();
        forms.reset();
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    TForm1& frame() { return forms->Form1; }
    TForm3& settings() { return forms->Form3; }

    void setSettings(const QString& host, const QString& port, const QString& nick = "pepe",
                     const QString& user = "juan", const QString& full = "Juan Perez")
    {
        settings().Edit1->setText(host);
        settings().Edit2->setText(port);
        settings().Edit5->setText(nick);
        settings().Edit3->setText(user);
        settings().Edit4->setText(full);
    }

    // "Conectar" against the loopback server, waiting until the connection is open.
    bool connectClient(const QString& nick = "pepe")
    {
        setSettings("127.0.0.1", server.port(), nick);
        frame().Conectar1->trigger();
        return server.waitForConnection() &&
               QTest::qWaitFor([this] { return frame().WSocket1->IsOpen(); },
                               LoopbackServer::kWaitMs);
    }

    // The conversation windows captioned caption, in window-list order.
    QList<ConversationWindow*> windows(const QByteArray& caption)
    {
        QList<ConversationWindow*> found;
        for (int i = 0; i < frame().MDIChildCount(); ++i)
            if (ConversationWindow* window = frame().MDIChildren(i); window->Caption() == caption)
                found.append(window);
        return found;
    }

    QTemporaryDir dir;
    LoopbackServer server;
    std::unique_ptr<Forms> forms;
    // Titles of the dialogs the guard had to close: a test that leaves one open fails.
    QStringList stuckDialogs;

private:
    QTimer hangGuard_;
};
