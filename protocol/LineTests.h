// Which reactions a received line calls: nine fixed, case-sensitive substring tests.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The reactions, in the order in which their tests run on every line.
enum class Reaction {
    Registrar,     // " NOTICE IP_LOOKUP " (not on a PRIVMSG line)
    TratarMode,    // " MODE " (not on a PRIVMSG line)
    TratarPing,    // the line, trimmed, begins with "PING"
    TratarPart,    // " PART"
    TratarNick,    // " NICK"
    TratarQuit,    // " QUIT"
    TratarJoin,    // " JOIN "
    TratarNombres, // " = " or " @ " (not on a PRIVMSG line)
    TratarPrivmsg, // " PRIVMSG "
};

// The reactions that pass for one line, as a small ordered set.
class ReactionSet {
public:
    void Add(Reaction r) { bits_ |= Bit(r); }
    bool Has(Reaction r) const { return bits_ & Bit(r); }
    bool operator==(const ReactionSet&) const = default;

    // Calls f for each reaction of the set, in test order.
    template <typename F> void ForEach(F&& f) const
    {
        for (int i = 0; i <= static_cast<int>(Reaction::TratarPrivmsg); ++i)
            if (bits_ & (1u << i))
                f(static_cast<Reaction>(i));
    }

private:
    static unsigned Bit(Reaction r) { return 1u << static_cast<int>(r); }
    unsigned bits_ = 0;
};

// A line as received, less one leading ":" if it has one.
QByteArrayView WithoutLeadingColon(QByteArrayView line);

// Runs the nine tests on a line (already without its leading colon).
ReactionSet TestLine(QByteArrayView line);

// What a PING line is answered with: the text after its first ":"; on a line without ":",
// the parameter after the word PING and its blanks.
QByteArray PingToken(QByteArrayView line);
