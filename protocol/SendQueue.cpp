// The outgoing queue's pace.
#include "protocol/SendQueue.h"

#include <algorithm>

// Keeps one deque whose first atOnce_ lines are the urgent ones, and one time, clear_, when all
// that was written is paid off. Due only looks at the front line; Written removes the front and
// moves clear_ on through Charge, so nothing may be dropped or put ahead between the two.
// TimeToSend replays the same Delay and Charge, so its forecast follows the pace Due enforces.
void SendQueue::Add(QueuedLine line, Urgency urgency)
{
    if (urgency == Urgency::AtOnce) {
        waiting_.insert(waiting_.begin() + atOnce_, std::move(line));
        ++atOnce_;
    } else {
        waiting_.push_back(std::move(line));
    }
}

qint64 SendQueue::Cost(const QByteArray& line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\r')
        ++end;
    const QByteArrayView command = QByteArrayView(line).first(end);
    const bool dear = command.compare("NICK", Qt::CaseInsensitive) == 0 ||
                      command.compare("PART", Qt::CaseInsensitive) == 0;
    // A 50-byte PRIVMSG costs 2000 + 50 * 800 / 100 = 2400 ms.
    return (dear ? kDearCostMs : kBaseCostMs) + line.size() * kMsPer100Bytes / 100;
}

qint64 SendQueue::Delay(qint64 clear, qint64 cost, qint64 now)
{
    // A clear already past counts as zero, so idle time earns no credit. With 7200 owed and a cost
    // of 2400, the wait is 600 ms.
    const qint64 owed = std::max<qint64>(0, clear - now);
    // A line dearer than the whole allowance still goes once nothing is owed.
    return owed == 0 ? 0 : std::max<qint64>(0, owed + cost - kAllowanceMs);
}

qint64 SendQueue::Charge(qint64 clear, qint64 cost, qint64 now, bool atOnce)
{
    const qint64 paid = std::max(clear, now) + cost;
    // What lines at once add is owed up to the allowance, never beyond what is owed already.
    return atOnce ? std::max(clear, std::min(paid, now + kAllowanceMs)) : paid;
}

const QueuedLine* SendQueue::Due(qint64 now) const
{
    if (waiting_.empty())
        return nullptr;
    if (atOnce_ == 0 && started_ && Delay(clear_, Cost(waiting_.front().line), now) > 0)
        return nullptr;
    return &waiting_.front();
}

QueuedLine SendQueue::Written(qint64 now)
{
    // Needs a waiting line: front() on an empty deque is undefined.
    QueuedLine line = std::move(waiting_.front());
    waiting_.pop_front();
    const bool atOnce = atOnce_ > 0;
    if (atOnce)
        --atOnce_;
    clear_ = Charge(started_ ? clear_ : now, Cost(line.line), now, atOnce);
    started_ = true;
    return line;
}

std::optional<qint64> SendQueue::NextIn(qint64 now) const
{
    if (waiting_.empty())
        return std::nullopt;
    if (atOnce_ > 0 || !started_)
        return 0;
    return Delay(clear_, Cost(waiting_.front().line), now);
}

qint64 SendQueue::TimeToSend(const QList<QByteArray>& lines, qint64 now) const
{
    qint64 clear = started_ ? clear_ : now;
    qint64 at = now;
    auto send = [&](const QByteArray& line, bool paced) {
        const qint64 cost = Cost(line);
        // Time moves on before the charge, so each line is charged at its own simulated moment.
        if (paced)
            at += Delay(clear, cost, at);
        clear = Charge(clear, cost, at, !paced);
    };
    for (std::size_t i = 0; i < waiting_.size(); ++i)
        send(waiting_[i].line, static_cast<qsizetype>(i) >= atOnce_);
    for (const QByteArray& line : lines)
        send(line, true);
    return at - now;
}

qsizetype SendQueue::DropOwner(quint64 owner)
{
    qsizetype dropped = 0;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        // Tested before the erase shifts positions, so atOnce_ still marks where the paced lines
        // begin.
        if (it - waiting_.begin() < atOnce_)
            --atOnce_;
        it = waiting_.erase(it);
        ++dropped;
    }
    return dropped;
}

qsizetype SendQueue::DropAll()
{
    // Counted before clearing; clear_ stays, so dropping lines forgives nothing already owed.
    const auto paced = static_cast<qsizetype>(waiting_.size()) - atOnce_;
    waiting_.clear();
    atOnce_ = 0;
    return paced;
}
