// A channel's nick list: entries in the order added, found without regard to a-z letter case
// without a scan, and shown by a view as a list model.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstddef>
#include <deque>
#include <vector>

class NickList : public QAbstractListModel {
    Q_OBJECT

public:
    explicit NickList(QObject* parent = nullptr);

    qsizetype Count() const { return count_; }
    // The entry at a position from 0, as it was added; a position out of range fails.
    QByteArray At(qsizetype position) const;
    // The first position whose entry equals nick when only a-z and A-Z are folded, or -1.
    qsizetype Find(QByteArrayView nick) const;

    void Append(const QByteArray& nick);
    // Appends every nick in order, announced to views as one block of rows.
    void AppendMany(const QList<QByteArray>& nicks);
    // Appends, in order, each nick that the list does not hold yet, letter case aside (nor
    // an earlier nick of the same call), announced to views as one block. Each nick is
    // looked up once.
    void AppendAbsent(const QList<QByteArray>& nicks);
    void RemoveAt(qsizetype position);
    // The new entry keeps the position of the one it replaces.
    void ReplaceAt(qsizetype position, const QByteArray& nick);
    void Clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // As the list model's own, without its two virtual calls: a view laying out the list asks
    // for every row's index.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Slot {
        QByteArray nick;
        qsizetype next = -1; // the next live slot whose nick is the same, case aside
        bool live = true;
    };

    // Counts the live slots among the first n, and finds the slot of the k-th live one, both in
    // O(log n): a Fenwick tree of one bit per slot.
    class LiveSlots {
    public:
        void Rebuild(const std::deque<Slot>& entries, qsizetype capacity);
        qsizetype Capacity() const { return static_cast<qsizetype>(tree_.size()) - 1; }
        void Add(qsizetype slot, int delta);
        qsizetype CountBefore(qsizetype slot) const;
        qsizetype SlotOf(qsizetype position) const;

    private:
        std::vector<qsizetype> tree_{0};
    };

    // A bucket of the index: the hash of a nick, case aside, and the first of its live slots.
    struct Bucket {
        quint32 hash = 0;
        qint32 slot = -1; // -1: an empty bucket
    };

    qsizetype CheckedSlot(qsizetype position) const;
    void Reserve(qsizetype more);
    void Place(const QByteArray& nick);
    void Index(qsizetype slot);
    void Unindex(qsizetype slot);
    quint32 HashOf(QByteArrayView nick) const;
    qsizetype BucketOf(QByteArrayView nick, quint32 hash) const;
    void ReserveIndex(qsizetype entries);
    void EraseBucket(qsizetype bucket);

    // Every entry keeps the slot it was appended in; slots only grow, so slot order is list
    // order and a removal touches nothing but its own slot. Removed slots are dropped when
    // the slots are next reallocated. A deque: growing never moves the slots already there.
    std::deque<Slot> slots_;
    LiveSlots liveSlots_;
    // Each nick, case aside, to the first of its live slots; the others follow by Slot::next.
    // Open addressing with linear probing over a power-of-two number of buckets, at most three
    // quarters full; the hash kept in each bucket spares rehashing nicks when the table grows.
    // The hash is seeded per process, so received nicks cannot be chosen to collide.
    std::vector<Bucket> buckets_;
    qsizetype indexed_ = 0;
    size_t seed_;
    qsizetype count_ = 0;
};
