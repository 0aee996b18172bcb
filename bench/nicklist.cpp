// Nick-list benchmark: a 10,000-nick batch append, and lookups and changes against a list of
// 10,000 entries and against one of 10, to show their cost does not grow with the list.
// Usage: nicklist
#include "protocol/NickList.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <cstdio>

namespace {

constexpr int kOperations = 10000;

QList<QByteArray> Nicks(int count, const char* stem)
{
    QList<QByteArray> nicks;
    nicks.reserve(count);
    for (int i = 0; i < count; ++i)
        nicks.append(stem + QByteArray::number(i));
    return nicks;
}

// Microseconds per operation of kOperations runs of step(i).
template <typename Step> double PerOperation(Step step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kOperations; ++i)
        step(i);
    return timer.nsecsElapsed() / 1000.0 / kOperations;
}

// Each operation leaves the list as long as it found it, so every one meets the same size.
void AgainstListOf(int size)
{
    const QList<QByteArray> present = Nicks(size, "Nick");
    const QList<QByteArray> others = Nicks(kOperations, "Other");
    NickList list;
    list.AppendMany(present);
    const auto somebody = [&](int i) { return present[(i * 7919) % size]; };

    const double find = PerOperation([&](int i) { list.Find(somebody(i).toLower()); });
    const double findMissing = PerOperation([&](int i) { list.Find(others[i]); });
    const double joinPart = PerOperation([&](int i) {
        if (list.Find(others[i]) < 0)
            list.Append(others[i]);
        list.RemoveAt(list.Find(others[i]));
    });
    const double nickTwice = PerOperation([&](int i) {
        list.ReplaceAt(list.Find(somebody(i)), others[i]);
        list.ReplaceAt(list.Find(others[i]), somebody(i));
    });
    const double quitJoin = PerOperation([&](int i) {
        list.RemoveAt(list.Find(somebody(i)));
        list.Append(somebody(i));
    });
    std::printf("%5d entries, per operation: find %.3f us, find a missing nick %.3f us, "
                "JOIN+PART %.3f us, NICK and back %.3f us, QUIT+JOIN %.3f us\n",
                size, find, findMissing, joinPart, nickTwice, quitJoin);
}

} // namespace

int main()
{
    // The first batch also pays for the process's first heap growth; later ones show the list.
    const QList<QByteArray> names = Nicks(10000, "Nick");
    for (int run = 1; run <= 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        NickList list;
        list.AppendMany(names);
        std::printf("batch append of 10000 nicks, run %d: %.3f ms\n", run,
                    timer.nsecsElapsed() / 1e6);
    }

    AgainstListOf(10000);
    AgainstListOf(10);
    return 0;
}
