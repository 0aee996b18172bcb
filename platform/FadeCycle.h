// The text fader's cycle: which line is shown, which one fades in and how far, advanced by
// elapsed time so that its driver (a timer, or a test) decides when time passes.
#pragma once

#include <cstdint>

class FadeCycle {
public:
    // The first step after switching on.
    static constexpr int kStartDelay = 5;
    // Line index meaning "no line": the empty text before the very first start.
    static constexpr int kNoLine = -1;

    // Sets how many lines there are and rewinds to the empty text.
    void SetLineCount(int count);
    int LineCount() const { return lineCount_; }

    // Switching on schedules the first step; switching off ends a cross-fade on its new line.
    void SetActive(bool active);
    bool Active() const { return active_; }

    // Percentage points of blend per step (1 to 100).
    void SetFadeStep(int points);
    int FadeStep() const { return fadeStep_; }
    // Milliseconds between blend steps (at least 1).
    void SetFadeDelay(int ms);
    int FadeDelay() const { return fadeDelay_; }
    // Milliseconds a line stays once faded in (at least 1).
    void SetLineDelay(int ms);
    int LineDelay() const { return lineDelay_; }
    // Rounds of all lines before the cycle stops by itself; 0 never stops.
    void SetRepeatCount(int rounds);
    int RepeatCount() const { return repeatCount_; }

    // Moves time forward by ms, taking every step that falls due meanwhile.
    void Advance(std::int64_t ms);
    // Milliseconds until the next step; -1 when none will come.
    int MsToNextStep() const;

    // The line shown (kNoLine before the first line has faded in).
    int Current() const { return current_; }
    // The line fading in over Current(), kNoLine outside a cross-fade.
    int Incoming() const { return fading_ ? incoming_ : kNoLine; }
    // How far the incoming line has replaced the current one, 0 to 100.
    int Blend() const { return blend_; }

private:
    void Step();
    void FinishFade();

    int lineCount_ = 0;
    bool active_ = false;
    int fadeStep_ = 4;
    int fadeDelay_ = 30;
    int lineDelay_ = 2000;
    int repeatCount_ = 0;

    int current_ = kNoLine;
    int incoming_ = kNoLine;
    bool fading_ = false;
    int blend_ = 0;
    int roundsShown_ = 0;
    std::int64_t untilStep_ = 0;
};
