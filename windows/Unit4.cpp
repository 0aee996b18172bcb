// TForm4: the status window and the private conversation window.
#include "windows/Unit4.h"

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "windows/ConversationStyle.h"
#include "windows/InputStrip.h"
#include "windows/Memo.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QVBoxLayout>

TForm4::TForm4(ChatHost& host, WindowKind kind) : ConversationWindow(host, kind)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel2 = new QWidget(body);
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new Memo(Panel2);
    StyleConversation(Memo1);
    panel2Layout->addWidget(Memo1);

    Panel1 = new InputStrip(24, body);
    Edit1 = Panel1->Edit1;
    SpeedButton1 = Panel1->SpeedButton1;

    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel1);
    setWidget(body);
    setWindowFlags(Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(435, 304);

    UseInputStrip(Panel1);

    host_.AddConversationWindow(this);
    FormShow();
}

void TForm4::HideInputStrip()
{
    Edit1->hide();
    Panel1->hide();
}

void TForm4::FormShow()
{
    Memo1->Clear();
    Edit1->clear();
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
