// Log flood benchmark: what logging a flood costs the thread that shows it, and how long until
// every line is on disk.
// Usage: log_flood [lines...]   Without an argument it runs 100000 and 1000000 lines. Each line
// is logged twice, as a flood is shown: the raw line in the status window's log and the chat
// line in the channel window's. The lines are made before the clock starts, in chunks.
#include "Talk.h"
#include "log/LogWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

// Lines are made in chunks of this many, so a million of them need not be held at once.
constexpr int kChunk = 10000;

// The processor time this thread has used, in nanoseconds: unlike the clock on the wall, it
// leaves out the time other programs on a busy machine took from it.
qint64 ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// How many times this thread gave up the processor: waiting (for the writer's lock), and taken
// from it for another program. Long calls with switches of the second kind only waited for the
// processor, not for the writer.
struct Switches {
    long waits = 0;
    long preemptions = 0;

    static Switches Now()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return {usage.ru_nvcsw, usage.ru_nivcsw};
    }
    void Add(const Switches& before, const Switches& after)
    {
        waits += after.waits - before.waits;
        preemptions += after.preemptions - before.preemptions;
    }
};

qint64 FolderBytes(const QString& path)
{
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files))
        bytes += file.size();
    return bytes;
}

void RunFlood(int lines)
{
    QTemporaryDir dir;
    Talk talk;
    QElapsedTimer wall;
    qint64 callingNs = 0;
    qint64 callingCpuNs = 0;
    Switches switches;
    qint64 longestNs = 0;
    qint64 flushNs = 0;
    {
        LogWriter writer(dir.path());
        const int status = writer.Open("127.0.0.1", "#Status");
        const int channel = writer.Open("127.0.0.1", "#canal");
        std::vector<QByteArray> raw(kChunk);
        std::vector<QByteArray> shown(kChunk);
        wall.start();
        for (int done = 0; done < lines; done += kChunk) {
            const int count = std::min(kChunk, lines - done);
            for (int i = 0; i < count; ++i) {
                raw[i].clear();
                talk.AppendLine(raw[i]);
                raw[i].chop(2);
                shown[i] = talk.ShownLine();
            }
            const qint64 second = QDateTime::currentSecsSinceEpoch();
            const qint64 cpuBefore = ThreadCpuNs();
            const Switches switchesBefore = Switches::Now();
            for (int i = 0; i < count; ++i) {
                QElapsedTimer call;
                call.start();
                writer.Append(status, raw[i], second);
                writer.Append(channel, shown[i], second);
                const qint64 ns = call.nsecsElapsed();
                callingNs += ns;
                longestNs = std::max(longestNs, ns);
            }
            callingCpuNs += ThreadCpuNs() - cpuBefore;
            switches.Add(switchesBefore, Switches::Now());
        }
        QElapsedTimer flush;
        flush.start();
        writer.Flush();
        flushNs = flush.nsecsElapsed();
        std::printf("%d lines (%d appends): on the calling thread %.1f ms in all (%.0f ns a line; "
                    "%.1f ms of its processor time, %.0f ns a line), longest call %.3f ms; all on "
                    "disk %.1f ms after the last line was appended, %.1f ms after the first "
                    "(making the lines included)\n",
                    lines, 2 * lines, callingNs / 1e6, double(callingNs) / lines,
                    callingCpuNs / 1e6, double(callingCpuNs) / lines, longestNs / 1e6,
                    flushNs / 1e6, wall.nsecsElapsed() / 1e6);
    }
    std::printf("  %.1f MiB written; while it appended, the thread waited %ld times and was "
                "preempted %ld times\n",
                FolderBytes(dir.filePath("Registros/127.0.0.1")) / 1048576.0, switches.waits,
                switches.preemptions);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        for (int i = 1; i < argc; ++i)
            RunFlood(std::atoi(argv[i]));
    else
        for (int lines : {100000, 1000000})
            RunFlood(lines);
    return 0;
}
