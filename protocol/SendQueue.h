// The outgoing queue of one connection: lines go at once while a small burst lasts, then at a
// pace a server takes without dropping the client for flooding. Pure: the caller passes the
// time, in milliseconds of a steady clock.
#pragma once

#include <QByteArray>
#include <QList>
#include <deque>
#include <optional>

enum class Urgency {
    Paced, // waits its turn behind the lines already waiting
    AtOnce // goes ahead of every waiting line, now (PONG, registration, QUIT)
};

struct QueuedLine {
    QByteArray line;   // the whole line, CR LF included
    quint64 owner = 0; // the window whose field sent it; 0 for the client itself
    quint64 tag = 0;   // what its owner knows it by, told back once it is written; 0 for nothing
};

// Every line costs time: kBaseCostMs, or kDearCostMs for a command that servers charge more
// for (a change of nick, leaving a channel), and kMsPer100Bytes for each hundred bytes, so
// longer lines cost more. A paced line goes while what the lines written so far still cost, with
// its own cost, stays within kAllowanceMs: about four short lines at once, then one about
// every two seconds. Lines at once never wait, and what they cost is owed only up to
// kAllowanceMs: answers to a server's flood of PINGs leave a typed line waiting its own cost,
// not minutes.
class SendQueue {
public:
    static constexpr qint64 kBaseCostMs = 2000;
    static constexpr qint64 kDearCostMs = 5000;
    static constexpr qint64 kMsPer100Bytes = 800;
    static constexpr qint64 kAllowanceMs = 9000;

    // Adds a line: a paced one after those waiting, one at once after the other lines at once.
    void Add(QueuedLine line, Urgency urgency);
    // The next line that may go at now, left waiting until Written says it went; nullptr when
    // none waits or the next one must wait. A line at once never waits.
    const QueuedLine* Due(qint64 now) const;
    // The line Due gave was written at now: it leaves the queue, and what it costs is owed.
    QueuedLine Written(qint64 now);
    // How long from now until the next waiting line may go; nothing when none waits.
    std::optional<qint64> NextIn(qint64 now) const;
    // How long from now until the last of lines, added after those waiting, will have gone.
    qint64 TimeToSend(const QList<QByteArray>& lines, qint64 now) const;

    qsizetype Waiting() const { return static_cast<qsizetype>(waiting_.size()); }
    // Drops the waiting lines of owner; returns how many were dropped.
    qsizetype DropOwner(quint64 owner);
    // Drops every waiting line; returns how many of them were paced: the lines at once are the
    // client's own answers, not lines the user sent.
    qsizetype DropAll();

private:
    static qint64 Cost(const QByteArray& line);
    // How long from now until a line of the given cost may go, the cost already spent being
    // paid off at clear.
    static qint64 Delay(qint64 clear, qint64 cost, qint64 now);
    // When the cost of the lines written is paid off, once a line of the given cost was
    // written at now after the cost already spent, paid off at clear.
    static qint64 Charge(qint64 clear, qint64 cost, qint64 now, bool atOnce);

    std::deque<QueuedLine> waiting_;
    qsizetype atOnce_ = 0; // how many of the first waiting lines go at once
    qint64 clear_ = 0;     // when the cost of the lines written so far is paid off
    bool started_ = false; // whether a line was written yet: before, nothing is owed
};
