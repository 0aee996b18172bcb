// A channel's nick list: slots in the order added, a Fenwick tree for positions, a case-blind
// index.
#include "protocol/NickList.h"

#include "platform/Bytes.h"
#include "platform/Failure.h"
#include "platform/Text.h"

#include <QVarLengthArray>
#include <algorithm>
#include <bit>

bool operator==(const CaseBlindNick& a, const CaseBlindNick& b)
{
    return EqualIgnoringCase(a.nick, b.nick);
}

size_t qHash(const CaseBlindNick& key, size_t salt)
{
    QVarLengthArray<char, 64> folded(key.nick.size());
    std::transform(key.nick.begin(), key.nick.end(), folded.begin(), AsciiUpper<char>);
    return qHash(QByteArrayView(folded.data(), folded.size()), salt);
}

void NickList::LiveSlots::Rebuild(const std::vector<Slot>& entries, qsizetype capacity)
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

NickList::NickList(QObject* parent) : QAbstractListModel(parent) {}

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
    const auto found = index_.constFind({QByteArray::fromRawData(nick.data(), nick.size())});
    return found == index_.cend() ? -1 : liveSlots_.CountBefore(*found);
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
    index_.reserve(index_.size() + nicks.size());
    // First the index: a nick it did not hold takes the slot it is about to fill. Views hear
    // of the new rows before the slots are filled; nothing reads the list in between.
    QList<const QByteArray*> absent;
    for (const QByteArray& nick : nicks) {
        const qsizetype held = index_.size();
        qsizetype& first = index_[CaseBlindNick{nick}];
        if (index_.size() == held)
            continue;
        first = static_cast<qsizetype>(slots_.size()) + absent.size();
        absent.append(&nick);
    }
    if (absent.isEmpty())
        return;
    beginInsertRows(QModelIndex(), count_, count_ + absent.size() - 1);
    for (const QByteArray* nick : std::as_const(absent)) {
        liveSlots_.Add(static_cast<qsizetype>(slots_.size()), 1);
        slots_.push_back(Slot{*nick});
        ++count_;
    }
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
    index_.clear();
    count_ = 0;
    endRemoveRows();
}

int NickList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(count_);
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
        for (qsizetype& first : index_)
            first = moved[first];
    }
    slots_.reserve(2 * (count_ + more));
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
    const CaseBlindNick key{slots_[slot].nick};
    const auto found = index_.find(key);
    if (found == index_.end()) {
        index_.insert(key, slot);
        slots_[slot].next = -1;
        return;
    }
    qsizetype& first = *found;
    if (slot < first) {
        slots_[slot].next = first;
        first = slot;
        return;
    }
    qsizetype before = first;
    while (slots_[before].next >= 0 && slots_[before].next < slot)
        before = slots_[before].next;
    slots_[slot].next = slots_[before].next;
    slots_[before].next = slot;
}

void NickList::Unindex(qsizetype slot)
{
    const auto found = index_.find(CaseBlindNick{slots_[slot].nick});
    if (*found == slot) {
        if (slots_[slot].next < 0)
            index_.erase(found);
        else
            *found = slots_[slot].next;
        return;
    }
    qsizetype before = *found;
    while (slots_[before].next != slot)
        before = slots_[before].next;
    slots_[before].next = slots_[slot].next;
}
