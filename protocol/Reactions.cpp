// TForm1's handling of received lines: cutting them and running the reactions they call.
#include "app/Unit1.h"

#include "platform/WSocket.h"
#include "protocol/LineTests.h"
#include "settings/Unit3.h"
#include "windows/Memo.h"
#include "windows/Unit4.h"

#include <QLineEdit>

void TForm1::ProcesarLineas(const QByteArray& chunk)
{
    // All complete lines are cut before any reaction runs: a reaction may wait in a dialog,
    // during which later chunks are handled by a nested call.
    const QList<QByteArray> lines = lineCutter_.Feed(chunk);
    for (const QByteArray& received : lines) {
        const QByteArray line = WithoutLeadingColon(received).toByteArray();
        try {
            TestLine(line).ForEach([&](Reaction reaction) {
                switch (reaction) {
                case Reaction::Registrar:
                    Registrar();
                    break;
                case Reaction::TratarPing:
                    TratarPing(line);
                    break;
                default:
                    // Channel and message lines are shown in the status window only.
                    break;
                }
            });
        } catch (...) {
            // A failing reaction ends the handling of its own line only.
        }
    }
}

void TForm1::Registrar()
{
    if (form3_->Edit3->text().isEmpty())
        form3_->Edit3->setText(QStringLiteral("SoyYo"));
    if (form3_->Edit4->text().isEmpty())
        form3_->Edit4->setText(QStringLiteral("MiNombre"));

    auto nickLine = [this] { return "NICK " + Nick(); };
    auto userLine = [this] {
        return "USER " + form3_->Edit3->text().toUtf8() + " \"\" \"\" :" +
               form3_->Edit4->text().toUtf8();
    };
    WSocket1->SendStr(nickLine() + "\r\n");
    WSocket1->SendStr(userLine() + "\r\n");

    const int count = MDIChildCount();
    for (int i = 0; i < count; ++i) {
        TForm4* status = AsStatusWindow(MDIChildren(i));
        if (!status)
            continue;
        Memo* memo = status->Memo1;
        memo->Clear();
        memo->Append(nickLine());
        memo->Append(userLine());
        memo->Append("Conectando al Servidor");
    }
}

void TForm1::TratarPing(const QByteArray& line)
{
    const QByteArray answer = "PONG " + PingToken(line);
    WSocket1->SendStr(answer + "\r\n");
    AppendToStatusWindows(answer);
}
