// TForm1's join command: asks for a channel, joins it and opens its window at once.
#include "app/Unit1.h"

#include "platform/ShowModal.h"
#include "protocol/NickList.h"
#include "protocol/SentLines.h"
#include "settings/Unit5.h"
#include "windows/Unit2.h"

void TForm1::EntrarenCanal1Click()
{
    ShowModal(*form5_);
    const QByteArray channel = form5_->CanalElegido;
    if (channel.isEmpty())
        return;
    Send({JoinLine(channel)}, Urgency::Paced);
    reactions_.AppendToStatusWindows("Entrando en el Canal " + channel);
    // The window exists from now on, whatever the server answers.
    auto* window = new TForm2(*this);
    window->SetCaption("#" + channel);
    window->Nicks()->Clear();
    BringToFront(window);
}

void TForm1::RunJoinCommand()
{
    EntrarenCanal1Click();
}
