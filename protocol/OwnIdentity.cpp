// Following the nick the server confirmed, and the user name it shows, from received lines.
#include "protocol/OwnIdentity.h"

#include "platform/Text.h"

#include <utility>

namespace {

// The text up to the first blank, and what follows that blank.
std::pair<QByteArrayView, QByteArrayView> FirstWord(QByteArrayView text)
{
    const qsizetype blank = text.indexOf(' ');
    if (blank < 0)
        return {text, {}};
    return {text.first(blank), text.sliced(blank + 1)};
}

// A command's first parameter: a word, or all the rest after a ":".
QByteArrayView FirstParameter(QByteArrayView parameters)
{
    while (parameters.startsWith(' '))
        parameters = parameters.sliced(1);
    if (parameters.startsWith(':'))
        return parameters.sliced(1);
    return FirstWord(parameters).first;
}

} // namespace

void OwnIdentity::Feed(QByteArrayView line)
{
    QByteArrayView prefix;
    if (line.startsWith(':')) {
        const auto [source, rest] = FirstWord(line.sliced(1));
        prefix = source;
        line = rest;
    }
    const auto [command, parameters] = FirstWord(line);
    if (command == "001") {
        if (const QByteArrayView target = FirstParameter(parameters); !target.isEmpty())
            nick_ = WithoutBreaksOrNul(target);
        return;
    }

    // Only a line from the confirmed nick tells more: its prefix is nick!user@host.
    const qsizetype bang = prefix.indexOf('!');
    const qsizetype at = prefix.indexOf('@', std::max<qsizetype>(bang, 0));
    const qsizetype nickEnd = bang >= 0 ? bang : at >= 0 ? at : prefix.size();
    if (nick_.isEmpty() || !EqualIgnoringCase(prefix.first(nickEnd), nick_))
        return;
    if (bang >= 0 && at > bang) {
        QByteArrayView user = prefix.sliced(bang + 1, at - bang - 1);
        if (user.startsWith('~'))
            user = user.sliced(1);
        user_ = user.toByteArray();
    }
    if (EqualIgnoringCase(command, "NICK")) {
        if (const QByteArrayView next = FirstParameter(parameters); !next.isEmpty())
            nick_ = WithoutBreaksOrNul(next);
    }
}

Sender OwnIdentity::MessageSender(const QByteArray& settingsNick) const
{
    return {nick_.isEmpty() ? settingsNick : nick_, user_};
}
