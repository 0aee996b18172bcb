// Writing the outgoing queue's lines at its pace.
#include "protocol/PacedSender.h"

#include <algorithm>
#include <limits>

int PaceTimerInterval(qint64 ms)
{
    return static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

PacedSender::PacedSender(Write write, Written written, QObject* parent)
    : QObject(parent), write_(std::move(write)), written_(std::move(written))
{
    clock_.start();
    timer_.setSingleShot(true);
    // A round run by the timer raises no failure into the event loop as long as write and
    // written raise none: the owner's functions catch their failures.
    connect(&timer_, &QTimer::timeout, this, &PacedSender::SendDue);
}

void PacedSender::Send(QList<QueuedLine> lines, Urgency urgency)
{
    for (QueuedLine& line : lines)
        queue_.Add(std::move(line), urgency);
    SendDue();
}

void PacedSender::SendDue()
{
    timer_.stop();
    if (refused_)
        return;
    while (const QueuedLine* due = queue_.Due(clock_.elapsed())) {
        // The write may end the connection, which drops every waiting line: the line is copied
        // first, and leaves the queue only once it was written.
        const QByteArray line = due->line;
        if (!write_(line)) {
            // Nothing is tried again until the end, which counts what still waits.
            refused_ = queue_.Waiting() > 0;
            return;
        }
        written_(queue_.Written(clock_.elapsed()));
    }
    if (const std::optional<qint64> next = queue_.NextIn(clock_.elapsed()))
        timer_.start(PaceTimerInterval(*next));
}

qsizetype PacedSender::DropOwner(quint64 owner)
{
    const qsizetype dropped = queue_.DropOwner(owner);
    SendDue();
    return dropped;
}

qsizetype PacedSender::DropAll()
{
    timer_.stop();
    refused_ = false;
    return queue_.DropAll();
}

void PacedSender::Reset()
{
    DropAll();
    queue_ = SendQueue();
}

qint64 PacedSender::TimeToSend(const QList<QByteArray>& lines) const
{
    return queue_.TimeToSend(lines, clock_.elapsed());
}
