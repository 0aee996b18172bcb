// Find benchmark: searching a 1,000,000-line conversation upwards from its end, for a word
// near the top and for words that are not there, over ASCII lines, over lines of which one in
// ten holds ñ or á, and over made-up talk (which compresses far less than the repeated lines).
// Usage: find
#include "conversation/ConversationStore.h"
#include "conversation/Search.h"
#include "Talk.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

constexpr int kLines = 1000000;
constexpr int kRuns = 5;

// A chat line of about 70 bytes; every tenth one holds Spanish letters when accented is set.
QByteArray ChatLine(int i, bool accented)
{
    QByteArray line = "<usuario" + QByteArray::number(i % 97) + "> ";
    if (accented && i % 10 == 0)
        line += "el niño comió más tortilla en la mañana, ";
    else
        line += "the quick brown fox jumps over the lazy dog, ";
    return line + "line " + QByteArray::number(i);
}

enum class Lines { Ascii, Accented, Talk };

void Fill(ConversationStore& store, Lines kind)
{
    Talk talk;
    for (int i = 0; i < kLines; ++i) {
        if (i == 100)
            store.Append("<ana> look at the Zanahoria over there");
        else if (kind == Lines::Talk)
            store.Append(talk.ShownLine());
        else
            store.Append(ChatLine(i, kind == Lines::Accented));
    }
    // Every sealed block compressed, as it is a moment after the lines came.
    store.FinishPacking();
}

// This thread's processor time in milliseconds: on a machine shared with other work it shows
// what the search itself costs, where the elapsed time also holds the waits for a processor.
double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Medians of kRuns searches from the end upwards: elapsed and processor time.
void Measure(const ConversationStore& store, const char* label, const QString& needle)
{
    std::vector<double> elapsed;
    std::vector<double> processor;
    std::optional<TextMatch> match;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        const double before = ThreadMs();
        timer.start();
        match = FindUpwards(store, needle, TextPlace{store.LineCount(), 0});
        elapsed.push_back(timer.nsecsElapsed() / 1e6);
        processor.push_back(ThreadMs() - before);
    }
    std::printf("  %-30s %7.1f ms elapsed, %7.1f ms processor  %s\n", label, Median(elapsed),
                Median(processor),
                match ? qPrintable(QStringLiteral("found at line %1").arg(match->line))
                      : "not found");
}

} // namespace

int main()
{
    for (const Lines kind : {Lines::Ascii, Lines::Accented, Lines::Talk}) {
        ConversationStore store;
        Fill(store, kind);
        const char* const names[] = {"ASCII", "one in ten with ñ/á", "talk"};
        std::printf("%d lines, %s, %lld bytes (%lld held):\n", kLines, names[int(kind)],
                    static_cast<long long>(store.Size()),
                    static_cast<long long>(store.HeldBytes()));
        Measure(store, "\"zanahoria\", near the top", QStringLiteral("zanahoria"));
        Measure(store, "\"ornitorrinco\", not there", QStringLiteral("ornitorrinco"));
        Measure(store, "\"kiwi\", not there", QStringLiteral("kiwi"));
        Measure(store, "\"piñata\", not there", QStringLiteral("piñata"));
        Measure(store, "\"CAMIÓN\", not there", QStringLiteral("CAMIÓN"));
    }
    return 0;
}
