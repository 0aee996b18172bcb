// Flood benchmark: how long the client takes to take in and show N received lines.
// Usage: flood [lines]   (default 100000; runs offscreen unless a platform is set)
#include "app/Forms.h"
#include "platform/Application.h"
#include "windows/Memo.h"
#include "windows/Unit4.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTemporaryDir dir;
    Forms forms(dir.path());
    forms.Form1.show();
    forms.Form3.Edit1->setText("127.0.0.1");
    forms.Form3.Edit2->setText(QString::number(server.serverPort()));
    forms.Form1.Conectar1->trigger();
    if (!server.waitForNewConnection(5000))
        return 1;
    QTcpSocket* peer = server.nextPendingConnection();
    auto* status = static_cast<TForm4*>(forms.Form1.MDIChildren(0));

    QByteArray flood;
    for (int i = 0; i < lines; ++i)
        flood += ":ana!ana@pc1 PRIVMSG #canal :linea numero " + QByteArray::number(i) +
                 " del bombardeo de prueba\r\n";
    const QByteArray last = "linea numero " + QByteArray::number(lines - 1) + " ";

    QElapsedTimer timer;
    timer.start();
    peer->write(flood);
    // Bounded: give up after a minute.
    while (timer.elapsed() < 60000) {
        app.processEvents(QEventLoop::AllEvents, 50);
        // The view has caught up once one of its last blocks shows the last line.
        bool shown = false;
        QTextBlock block = status->Memo1->document()->lastBlock();
        for (int i = 0; i < 3 && block.isValid(); ++i, block = block.previous())
            shown = shown || block.text().contains(QString::fromLatin1(last));
        if (shown)
            break;
    }
    const qint64 ms = timer.elapsed();
    std::printf("%d lines taken in and shown in %lld ms (%zu bytes held)\n", lines,
                static_cast<long long>(ms), static_cast<size_t>(status->Memo1->Text().size()));
    return 0;
}
