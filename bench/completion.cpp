// Tab completion benchmark: the first Tab in a channel of 10,000 nicks with a full set of recent
// senders, for a word that few nicks begin with, for one that every nick begins with, and for
// one that none does; then a Tab that goes on to the next match. Target: each within 5 ms, as
// the median of its runs shows it (the longest run also holds whatever the scheduler took).
// Usage: completion
#include "protocol/NickCompletion.h"
#include "protocol/NickList.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kNicks = 10000;
constexpr int kRuns = 200;

struct Figures {
    double median = 0;
    double ninetyFifth = 0;
    double longest = 0;
};

// Milliseconds of kRuns runs of step(): the median, the 95th percentile and the longest.
template <typename Step> Figures Measure(Step step)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 95 / 100], times.back()};
}

} // namespace

int main()
{
    QList<QByteArray> nicks;
    for (int i = 0; i < kNicks; ++i)
        nicks.append("Nick" + QByteArray::number(i));
    NickList list;
    list.AppendMany(nicks);
    RecentSpeakers recent;
    for (int i = 0; i < RecentSpeakers::kKept; ++i)
        recent.Note("nick" + QByteArray::number(i * 313));
    const NickMatcher matcher = [&](QByteArrayView prefix) {
        return ChannelMatches(prefix, list, recent);
    };

    bool allCompleted = true;
    const auto firstTab = [&](const QString& word, bool expected) {
        return [&, word, expected] {
            NickCompleter completer;
            allCompleted &= completer.Complete({word, word.size()}, true, matcher).has_value() ==
                            expected;
        };
    };
    const Figures few = Measure(firstTab(QStringLiteral("nick999"), true));
    const Figures every = Measure(firstTab(QStringLiteral("n"), true));
    const Figures none = Measure(firstTab(QStringLiteral("zz"), false));
    NickCompleter cycling;
    FieldText field = cycling.Complete({QStringLiteral("n"), 1}, true, matcher).value();
    const Figures next = Measure([&] { field = cycling.Complete(field, true, matcher).value(); });

    const auto show = [](const char* what, const Figures& figures) {
        std::printf("  %s: %.3f / %.3f / %.3f ms\n", what, figures.median, figures.ninetyFifth,
                    figures.longest);
    };
    std::printf("%d nicks, the last %d senders noted; median / 95th percentile / longest:\n",
                kNicks, static_cast<int>(RecentSpeakers::kKept));
    show("first Tab, a word few nicks begin with", few);
    show("first Tab, a word every nick begins with", every);
    show("first Tab, a word no nick begins with", none);
    show("next Tab", next);
    const double median = std::max({few.median, every.median, none.median, next.median});
    std::printf("slowest median %.3f ms (target <= 5 ms)%s\n", median,
                allCompleted ? "" : "; a completion went wrong");
    return allCompleted && median <= 5.0 ? 0 : 1;
}
