// Whether a received line names the user: the nick as a whole word, a-z letter case aside.
#pragma once

#include <QByteArrayView>

// Whether text holds nick with no nick character (a letter a-z or A-Z, a digit or one of
// []\`^{}|_-) right before or after it; only the letters a-z and A-Z are folded. A colour
// code's digits before the nick do not join it ("\x0304nick" names nick). An empty nick is
// named nowhere.
bool MentionsNick(QByteArrayView text, QByteArrayView nick);
