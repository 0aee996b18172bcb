// The paced sending of one connection: its outgoing queue on the client's steady clock, and the
// timer that writes each waiting line when its turn comes.
#pragma once

#include "protocol/SendQueue.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

// The interval a timer is set to for a wait of ms milliseconds: what an int holds, no less than
// nothing. A timer cut short finds nothing due and is set again.
int PaceTimerInterval(qint64 ms);

class PacedSender : public QObject {
public:
    // Hands a whole line to the connection; whether its bytes were written. Neither function
    // may raise a failure: the timer calls them from the event loop.
    using Write = std::function<bool(const QByteArray& line)>;
    // Told of each line once its bytes were written.
    using Written = std::function<void(const QueuedLine& line)>;

    PacedSender(Write write, Written written, QObject* parent = nullptr);

    // Queues lines, all of them before any is written (a write can end the connection, whose
    // end counts what waits), then writes every line whose turn has come.
    void Send(QList<QueuedLine> lines, Urgency urgency);
    // Drops the waiting lines of owner; returns how many.
    qsizetype DropOwner(quint64 owner);
    // The connection ended: every waiting line is dropped, and none is tried again; returns how
    // many of them the user sent (the paced ones).
    qsizetype DropAll();
    // A new connection: nothing waits and nothing is owed.
    void Reset();
    // How long from now until lines, sent after those waiting, will have gone.
    qint64 TimeToSend(const QList<QByteArray>& lines) const;

private:
    // Writes every waiting line whose turn has come, and sets the timer for the next.
    void SendDue();

    Write write_;
    Written written_;
    SendQueue queue_;
    QElapsedTimer clock_;
    QTimer timer_;
    // The connection refused a line: it is ending, and the lines wait to be counted at its end.
    bool refused_ = false;
};
