// TForm4: the status window and the private conversation window.
#include "windows/Unit4.h"

#include "platform/Dialogs.h"
#include "protocol/NickCompletion.h"
#include "windows/ConversationStyle.h"
#include "windows/InputStrip.h"
#include "windows/Memo.h"

#include <QCloseEvent>
#include <QLineEdit>

TForm4::TForm4(ChatHost& host, WindowKind kind) : ConversationWindow(host, kind)
{
    Memo1 = new Memo;
    StyleConversation(Memo1);
    const InputStrip& strip = SetUpBody(Memo1, 24, QSize(435, 304));
    Edit1 = strip.Edit1;
    SpeedButton1 = strip.SpeedButton1;

    host_.AddConversationWindow(this);
    FormShow();
}

void TForm4::FormShow()
{
    Memo1->Clear();
    Edit1->clear();
}

QList<QByteArray> TForm4::CompletionsOf(QByteArrayView prefix) const
{
    if (Kind() == WindowKind::Private && StartsWithIgnoringCase(Caption(), prefix))
        return {Caption()};
    return {};
}

void TForm4::closeEvent(QCloseEvent* event)
{
    HandlerScope scope(this);
    if (!IsStatusWindow(this)) {
        event->accept();
        Retire();
        return;
    }
    // The status window stays for as long as the connection: closing it only minimizes it.
    event->ignore();
    ShowMessage(QStringLiteral("Desconecte en el menú de opciones"));
    if (!IsRetired())
        showMinimized();
}
