// The text fader's cycle: which line is shown, which one fades in and how far, advanced by
// elapsed time so that its driver (a timer, or a test) decides when time passes.
#include "platform/FadeCycle.h"

#include <algorithm>

// Advance spends the time it is given on the steps that fall due, carrying the remainder over in
// untilStep_. A step starts a fade if none is running, raises the blend and, at 100, goes through
// FinishFade, which makes the incoming line current and counts a round when that line is the last.
void FadeCycle::SetLineCount(int count)
{
    lineCount_ = std::max(0, count);
    current_ = kNoLine;
    incoming_ = kNoLine;
    fading_ = false;
    blend_ = 0;
    roundsShown_ = 0;
}

void FadeCycle::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (active) {
        untilStep_ = kStartDelay;
        roundsShown_ = 0;
    } else if (fading_) {
        FinishFade();
    }
}

void FadeCycle::SetFadeStep(int points)
{
    fadeStep_ = std::clamp(points, 1, 100);
}
void FadeCycle::SetFadeDelay(int ms)
{
    fadeDelay_ = std::max(1, ms);
}
void FadeCycle::SetLineDelay(int ms)
{
    lineDelay_ = std::max(1, ms);
}
void FadeCycle::SetRepeatCount(int rounds)
{
    repeatCount_ = std::max(0, rounds);
}

void FadeCycle::Advance(std::int64_t ms)
{
    // Step sets untilStep_ to at least 1, so the loop ends, and may clear active_, so that is
    // tested on each turn. In mid-fade with 5 ms left and a delay of 30, Advance(40) steps at 5
    // and 35 and leaves 25.
    while (active_ && lineCount_ > 0 && ms >= untilStep_) {
        ms -= untilStep_;
        Step();
    }
    if (active_ && lineCount_ > 0)
        untilStep_ -= ms;
}

int FadeCycle::MsToNextStep() const
{
    return active_ && lineCount_ > 0 ? static_cast<int>(untilStep_) : -1;
}

void FadeCycle::Step()
{
    if (!fading_) {
        fading_ = true;
        incoming_ = (current_ + 1) % lineCount_;
        blend_ = 0;
    }
    blend_ = std::min(100, blend_ + fadeStep_);
    untilStep_ = fadeDelay_;
    if (blend_ < 100)
        return;
    FinishFade();
    untilStep_ = lineDelay_;
    if (repeatCount_ > 0 && roundsShown_ >= repeatCount_)
        active_ = false;
}

void FadeCycle::FinishFade()
{
    current_ = incoming_;
    incoming_ = kNoLine;
    fading_ = false;
    blend_ = 0;
    if (current_ == lineCount_ - 1)
        ++roundsShown_;
}
