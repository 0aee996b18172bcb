// What the server said of the user's own identity on a connection: the nick it confirmed and
// the user name it shows, which the pieces of a long message are sized for.
#pragma once

#include "protocol/SentLines.h"

#include <QByteArray>
#include <QByteArrayView>

class OwnIdentity {
public:
    // A received line as it came, its leading ":" included, without its line end.
    void Feed(QByteArrayView line);
    // A new connection: nothing is known yet.
    void Reset() { *this = {}; }

    // The nick the server confirmed: the target of its welcome (001), then the new nick of each
    // NICK line that names the confirmed one, letter case aside. Empty before the welcome.
    const QByteArray& Nick() const { return nick_; }
    // The user name the server shows in the prefix of a line from the confirmed nick, less the
    // "~" of a name it could not verify. Empty while no such line came.
    const QByteArray& User() const { return user_; }

    // Who the server says a message comes from: the confirmed nick, or settingsNick before the
    // welcome (the nick registration sends); the user name when known.
    Sender MessageSender(const QByteArray& settingsNick) const;

private:
    QByteArray nick_;
    QByteArray user_;
};
