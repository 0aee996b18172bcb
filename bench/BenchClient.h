// The real client as the traffic benchmarks run it: connected to a loopback server, with a
// channel window open, and a timer that measures the longest stall of the event loop.
#pragma once

#include "BenchSupport.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "windows/Memo.h"
#include "windows/Unit2.h"
#include "windows/Unit4.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

// The four forms over settings files that point at server; Connected() says whether the
// client reached it and opened its status window, and "#canal"'s window beside it (as after
// joining: the channel's messages land there).
class BenchClient {
public:
    // keepLogs: the conversations are logged on disk, as the client does unless told not to.
    BenchClient(Application& app, const TrafficServer& server, bool keepLogs = true)
        : written_(WriteSettingsFiles(
              dir_.path(), server.Port(), "pepe",
              server.Tls().IsValid() ? server.Tls().Fingerprint() : QByteArray(), keepLogs)),
          forms_(dir_.path())
    {
        forms_.Form1.resize(1024, 700);
        forms_.Form1.show();
        forms_.Form1.Conectar1->trigger();
        QElapsedTimer wait;
        wait.start();
        while (!server.Accepted() && wait.elapsed() < 5000)
            app.processEvents(QEventLoop::AllEvents, 10);
        if (!server.Accepted() || forms_.Form1.MDIChildCount() == 0)
            return;
        status_ = static_cast<TForm4*>(forms_.Form1.MDIChildren(0))->Memo1;
        channel_ = new TForm2(forms_.Form1);
        channel_->SetCaption("#canal");
        forms_.Form1.BringToFront(channel_);
        app.processEvents();
    }

    bool Connected() const { return written_ && status_ && channel_; }
    Memo* Status() const { return status_; }
    Memo* Channel() const { return channel_->Memo1; }

private:
    // Settings files in place first, so that no failure box waits for an answer at start-up.
    QTemporaryDir dir_;
    bool written_;
    Forms forms_;
    Memo* status_ = nullptr;
    TForm2* channel_ = nullptr;
};

// A 10 ms timer that keeps the longest time between two of its ticks.
class StallMeter {
public:
    StallMeter()
    {
        tick_.setInterval(10);
        QObject::connect(&tick_, &QTimer::timeout, &tick_,
                         [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
    }
    void Start()
    {
        sinceTick_.start();
        tick_.start();
    }
    // The longest gap in ms, the time since the last tick counted.
    qint64 Stop()
    {
        tick_.stop();
        return longest_ = std::max(longest_, sinceTick_.elapsed());
    }

private:
    QTimer tick_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};

// Runs the event loop until done() holds or two minutes have passed, then once more so that
// the views paint what arrived last.
template <typename Done> void RunUntil(Application& app, Done done)
{
    QElapsedTimer bound;
    bound.start();
    while (!done() && bound.elapsed() < 120000)
        app.processEvents(QEventLoop::AllEvents, 5);
    app.processEvents();
    app.processEvents();
}

// Keeps the windows open for seconds, to be looked at.
inline void Hold(Application& app, int seconds)
{
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < seconds * 1000)
        app.processEvents(QEventLoop::AllEvents, 50);
}
