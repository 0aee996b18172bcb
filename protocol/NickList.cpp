// A channel's nick list: slots in the order added, a Fenwick tree for positions, a case-blind
// index of its own.
#include "protocol/NickList.h"

#include "platform/Bytes.h"
#include "platform/Failure.h"
#include "platform/Text.h"

#include <QHashFunctions>
#include <QVarLengthArray>
#include <algorithm>
#include <bit>

void NickList::LiveSlots::Rebuild(const std::deque<Slot>& entries, qsizetype capacity)
{
    tree_.assign(capacity + 1, 0);
    for (qsizetype i = 1; i <= capacity; ++i) {
        if (i <= static_cast<qsizetype>(entries.size()) && entries[i - 1].live)
            tree_[i] += 1;
        const qsizetype parent = i + (i & -i);
        if (parent <= capacity)
            tree_[parent] += tree_[i];
    }
}

void NickList::LiveSlots::Add(qsizetype slot, int delta)
{
    for (qsizetype i = slot + 1; i <= Capacity(); i += i & -i)
        tree_[i] += delta;
}

qsizetype NickList::LiveSlots::CountBefore(qsizetype slot) const
{
    qsizetype sum = 0;
    for (qsizetype i = slot; i > 0; i -= i & -i)
        sum += tree_[i];
    return sum;
}

qsizetype NickList::LiveSlots::SlotOf(qsizetype position) const
{
    // Walks down from the highest power of two, keeping the sum below position + 1.
    qsizetype slot = 0;
    qsizetype wanted = position + 1;
    for (qsizetype step = std::bit_floor(static_cast<size_t>(Capacity())); step > 0; step /= 2) {
        if (slot + step <= Capacity() && tree_[slot + step] < wanted) {
            slot += step;
            wanted -= tree_[slot];
        }
    }
    return slot;
}

NickList::NickList(QObject* parent) : QAbstractListModel(parent), seed_(QHashSeed::globalSeed()) {}

qsizetype NickList::CheckedSlot(qsizetype position) const
{
    if (position < 0 || position >= count_)
        throw Failure::ListIndexOutOfBounds(static_cast<int>(position));
    return liveSlots_.SlotOf(position);
}

QByteArray NickList::At(qsizetype position) const
{
    return slots_[CheckedSlot(position)].nick;
}

qsizetype NickList::Find(QByteArrayView nick) const
{
    if (buckets_.empty())
        return -1;
    const qint32 slot = buckets_[BucketOf(nick, HashOf(nick))].slot;
    return slot < 0 ? -1 : liveSlots_.CountBefore(slot);
}

void NickList::Append(const QByteArray& nick)
{
    Reserve(1);
    beginInsertRows(QModelIndex(), count_, count_);
    Place(nick);
    endInsertRows();
}

void NickList::AppendMany(const QList<QByteArray>& nicks)
{
    if (nicks.isEmpty())
        return;
    Reserve(nicks.size());
    beginInsertRows(QModelIndex(), count_, count_ + nicks.size() - 1);
    for (const QByteArray& nick : nicks)
        Place(nick);
    endInsertRows();
}

void NickList::AppendAbsent(const QList<QByteArray>& nicks)
{
    Reserve(nicks.size());
    ReserveIndex(indexed_ + nicks.size());
    // A nick the index does not hold takes the next slot at once, so that a later nick of the
    // same call finds it. Views hear of the new rows before they count; nothing reads the list
    // in between.
    const qsizetype first = static_cast<qsizetype>(slots_.size());
    for (const QByteArray& nick : nicks) {
        const quint32 hash = HashOf(nick);
        Bucket& bucket = buckets_[BucketOf(nick, hash)];
        if (bucket.slot >= 0)
            continue;
        bucket = Bucket{hash, static_cast<qint32>(slots_.size())};
        ++indexed_;
        slots_.push_back(Slot{nick});
    }
    const qsizetype added = static_cast<qsizetype>(slots_.size()) - first;
    if (added == 0)
        return;
    beginInsertRows(QModelIndex(), count_, count_ + added - 1);
    for (qsizetype slot = first; slot < first + added; ++slot)
        liveSlots_.Add(slot, 1);
    count_ += added;
    endInsertRows();
}

void NickList::RemoveAt(qsizetype position)
{
    const qsizetype slot = CheckedSlot(position);
    beginRemoveRows(QModelIndex(), position, position);
    Unindex(slot);
    slots_[slot] = Slot{QByteArray(), -1, false};
    liveSlots_.Add(slot, -1);
    --count_;
    endRemoveRows();
}

void NickList::ReplaceAt(qsizetype position, const QByteArray& nick)
{
    const qsizetype slot = CheckedSlot(position);
    Unindex(slot);
    slots_[slot].nick = nick;
    Index(slot);
    const QModelIndex changed = index(position);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void NickList::Clear()
{
    if (count_ == 0)
        return;
    beginRemoveRows(QModelIndex(), 0, count_ - 1);
    slots_.clear();
    liveSlots_.Rebuild(slots_, 0);
    buckets_.clear();
    indexed_ = 0;
    count_ = 0;
    endRemoveRows();
}

int NickList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(count_);
}

QModelIndex NickList::index(int row, int column, const QModelIndex& parent) const
{
    const bool inList = row >= 0 && row < count_ && column == 0 && !parent.isValid();
    return inList ? createIndex(row, column) : QModelIndex();
}

QVariant NickList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return DecodeForDisplay(At(index.row()));
}

// Makes room for more slots. When the slots run out they are reallocated at twice the live
// count, without the removed ones, so the cost is spread over the appends that follow.
void NickList::Reserve(qsizetype more)
{
    const qsizetype used = static_cast<qsizetype>(slots_.size());
    if (used + more <= liveSlots_.Capacity())
        return;
    if (count_ < used) {
        std::vector<qsizetype> moved(used, -1);
        qsizetype next = 0;
        for (qsizetype slot = 0; slot < used; ++slot)
            if (slots_[slot].live) {
                if (next != slot)
                    slots_[next] = std::move(slots_[slot]);
                moved[slot] = next++;
            }
        slots_.resize(count_);
        for (Slot& slot : slots_)
            if (slot.next >= 0)
                slot.next = moved[slot.next];
        for (Bucket& bucket : buckets_)
            if (bucket.slot >= 0)
                bucket.slot = static_cast<qint32>(moved[bucket.slot]);
    }
    liveSlots_.Rebuild(slots_, std::max<qsizetype>(16, 2 * (count_ + more)));
}

// Puts nick in the next slot; Reserve has made room for it.
void NickList::Place(const QByteArray& nick)
{
    const qsizetype slot = static_cast<qsizetype>(slots_.size());
    slots_.push_back(Slot{nick});
    liveSlots_.Add(slot, 1);
    Index(slot);
    ++count_;
}

// Links a live slot into the chain of its nick, which stays in slot order.
void NickList::Index(qsizetype slot)
{
    ReserveIndex(indexed_ + 1);
    const QByteArray& nick = slots_[slot].nick;
    const quint32 hash = HashOf(nick);
    Bucket& bucket = buckets_[BucketOf(nick, hash)];
    if (bucket.slot < 0) {
        bucket = Bucket{hash, static_cast<qint32>(slot)};
        ++indexed_;
        slots_[slot].next = -1;
        return;
    }
    if (slot < bucket.slot) {
        slots_[slot].next = bucket.slot;
        bucket.slot = static_cast<qint32>(slot);
        return;
    }
    qsizetype before = bucket.slot;
    while (slots_[before].next >= 0 && slots_[before].next < slot)
        before = slots_[before].next;
    slots_[slot].next = slots_[before].next;
    slots_[before].next = slot;
}

void NickList::Unindex(qsizetype slot)
{
    const QByteArray& nick = slots_[slot].nick;
    const qsizetype found = BucketOf(nick, HashOf(nick));
    Bucket& bucket = buckets_[found];
    if (bucket.slot == slot) {
        if (slots_[slot].next < 0)
            EraseBucket(found);
        else
            bucket.slot = static_cast<qint32>(slots_[slot].next);
        return;
    }
    qsizetype before = bucket.slot;
    while (slots_[before].next != slot)
        before = slots_[before].next;
    slots_[before].next = slots_[slot].next;
}

quint32 NickList::HashOf(QByteArrayView nick) const
{
    QVarLengthArray<char, 64> folded(nick.size());
    std::transform(nick.begin(), nick.end(), folded.begin(), AsciiUpper<char>);
    return static_cast<quint32>(qHash(QByteArrayView(folded.data(), folded.size()), seed_));
}

// The bucket that holds nick's first slot, or the empty bucket where it would go. The index has
// buckets, and at least one of them is empty.
qsizetype NickList::BucketOf(QByteArrayView nick, quint32 hash) const
{
    const size_t mask = buckets_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Bucket& bucket = buckets_[at];
        if (bucket.slot < 0 ||
            (bucket.hash == hash && EqualIgnoringCase(slots_[bucket.slot].nick, nick)))
            return static_cast<qsizetype>(at);
    }
}

// Makes room in the index for entries nicks, growing it to twice its size as often as needed.
void NickList::ReserveIndex(qsizetype entries)
{
    size_t size = std::max<size_t>(buckets_.size(), 16);
    while (static_cast<size_t>(entries) > size / 4 * 3)
        size *= 2;
    if (size == buckets_.size())
        return;
    std::vector<Bucket> old(size);
    old.swap(buckets_);
    const size_t mask = size - 1;
    for (const Bucket& bucket : old) {
        if (bucket.slot < 0)
            continue;
        size_t at = bucket.hash & mask;
        while (buckets_[at].slot >= 0)
            at = (at + 1) & mask;
        buckets_[at] = bucket;
    }
}

// Empties a bucket and moves back the buckets after it that their probe let pass over it, so
// that every nick is still found from its own bucket without a gap on the way.
void NickList::EraseBucket(qsizetype bucket)
{
    const size_t mask = buckets_.size() - 1;
    size_t hole = static_cast<size_t>(bucket);
    for (size_t at = (hole + 1) & mask; buckets_[at].slot >= 0; at = (at + 1) & mask) {
        const size_t home = buckets_[at].hash & mask;
        if (((at - home) & mask) >= ((at - hole) & mask)) {
            buckets_[hole] = buckets_[at];
            hole = at;
        }
    }
    buckets_[hole] = Bucket{};
    --indexed_;
}
