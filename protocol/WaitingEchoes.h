// The echoes of a conversation window's lines while they wait in the outgoing queue: each is
// shown once its line was written, and those dropped are counted by the lines the user typed.
#pragma once

#include <QByteArray>
#include <map>
#include <optional>

class WaitingEchoes {
public:
    // What was dropped: how many typed lines, and how many pieces of them.
    struct Dropped {
        qsizetype lines = 0;
        qsizetype pieces = 0;
    };

    // Keeps the echo of a line on its way, a piece of the typed line numbered typedLine (numbers
    // that grow with each line typed); returns the tag the line is known by, never 0.
    quint64 Add(QByteArray echo, quint64 typedLine);
    // The echo of the line tagged tag, which was written, forgotten now; nothing when unknown.
    std::optional<QByteArray> Written(quint64 tag);
    // Every waiting line was dropped: forgets them all, and says what they were.
    Dropped DropAll();

private:
    struct Echo {
        QByteArray text;
        quint64 typedLine;
    };
    std::map<quint64, Echo> waiting_; // by tag, in the order added
    quint64 lastTag_ = 0;
};
