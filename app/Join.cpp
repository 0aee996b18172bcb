// TForm1's join command: asks for a channel, joins it and opens its window at once.
#include "app/Unit1.h"

#include "platform/ShowModal.h"
#include "protocol/NickList.h"
#include "protocol/SentLines.h"
#include "settings/Unit5.h"
#include "windows/Unit2.h"

#include <utility>

void TForm1::EntrarenCanal1Click()
{
    ShowModal(*form5_);
    const QByteArray channel = form5_->CanalElegido;
    // Nothing to join when the connection ended while the chooser was open: the user has been
    // told, and the menu is back to its disconnected state.
    if (channel.isEmpty() || Conectar1->isEnabled())
        return;
    EnterChannel(channel);
}

void TForm1::EnterChannel(const QByteArray& channel)
{
    Send({JoinLine(channel)}, Urgency::Paced);
    reactions_.AppendToStatusWindows("Entrando en el Canal " + channel);
    const QByteArray caption = "#" + channel;
    // A channel already joined keeps its one window, which comes to the front: the server
    // answers a second JOIN with nothing, so a new window would stay empty.
    ConversationWindow* open = nullptr;
    Walk(*this, [&](ConversationWindow* window) {
        if (IsWindowOfChannel(window, caption))
            open = window;
        return open != nullptr;
    });
    if (open) {
        if (open->isMinimized())
            open->showNormal();
        BringToFront(open);
        return;
    }
    // The window exists from now on, whatever the server answers.
    auto* window = new TForm2(*this);
    window->SetCaption(caption);
    window->Nicks()->Clear();
    BringToFront(window);
}

void TForm1::RunJoinCommand()
{
    // Registered again after "Reconectar": the channels it had are entered again, instead of
    // asking for one.
    if (!channelsToEnter_.isEmpty()) {
        for (const QByteArray& channel : std::exchange(channelsToEnter_, {}))
            EnterChannel(channel);
        return;
    }
    EntrarenCanal1Click();
}
