// TForm4: the status window and the private conversation window.
#include "windows/Unit4.h"

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "windows/ConversationStyle.h"
#include "windows/Memo.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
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

    Panel1 = new QWidget(body);
    Panel1->setFixedHeight(39);
    auto* panel1Layout = new QHBoxLayout(Panel1);
    panel1Layout->setContentsMargins(4, 4, 4, 4);
    Edit1 = new QLineEdit(Panel1);
    StyleInputField(Edit1);
    SpeedButton1 = new QToolButton(Panel1);
    StyleSaveButton(SpeedButton1, 23, 24);
    panel1Layout->addWidget(Edit1, 1);
    panel1Layout->addWidget(SpeedButton1);

    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel1);
    setWidget(body);
    setWindowFlags(Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(435, 304);

    connect(Edit1, &QLineEdit::returnPressed, this,
            [this] { RunCommand([this] { SendTypedLine(Edit1, Memo1); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        RunCommand([this] { SaveConversation(Memo1); });
    });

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
