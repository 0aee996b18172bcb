// The gradient control's decisions: its bands and their colours, and the steps of its
// caption fade.
#include "controls/GradientBands.h"

#include "platform/MulDiv.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Interpolates whole colour channels with rounding, to give either a list of bands to fill or the
// colours of a timed fade. The band functions keep no state, and each band starts where the one
// before it ended. A CaptionFade counts the steps it has handed out and restarts its wait at the
// tick it is given.
int Sign(int from, int to)
{
    return to > from ? 1 : -1;
}

// from moved toward to by the fraction i / n of their distance, rounded.
int Step(int from, int to, int i, int n)
{
    return from + Sign(from, to) * MulDiv(i, std::abs(to - from), n);
}

} // namespace

Rgb ForwardColour(Rgb desde, Rgb hasta, int k)
{
    return {Step(desde.r, hasta.r, k, 255), Step(desde.g, hasta.g, k, 255),
            Step(desde.b, hasta.b, k, 255)};
}

Rgb BackwardColour(Rgb desde, Rgb hasta, int k)
{
    // hasta − s × MulDiv(k, d, 255) is a step from hasta toward desde.
    return ForwardColour(hasta, desde, k);
}

std::vector<Band> GradientBands(Rgb desde, Rgb hasta, bool ciclico, int length)
{
    std::vector<Band> bands;
    if (!ciclico) {
        bands.reserve(256);
        // In a length of 50, bands 0 and 1 are empty; band 2 runs from 100/256, rounded to 0, to
        // 150/256, rounded to 1, and covers the first row.
        for (int k = 0; k < 256; ++k)
            bands.push_back({MulDiv(k, length, 256), MulDiv(k + 1, length, 256),
                             ForwardColour(desde, hasta, k)});
        return bands;
    }
    const int half = length / 2;
    bands.reserve(512);
    for (int k = 0; k < 256; ++k)
        bands.push_back(
            {MulDiv(k, half, 256), MulDiv(k + 1, half, 256), ForwardColour(desde, hasta, k)});
    for (int k = 0; k < 256; ++k)
        bands.push_back({half + MulDiv(k, half, 256), half + MulDiv(k + 1, half, 256),
                         BackwardColour(desde, hasta, k)});
    return bands;
}

CaptionFade::CaptionFade(Rgb desde, Rgb hasta, std::int32_t tiempoApagado, std::uint32_t now)
    : desde_(desde), hasta_(hasta), waitStart_(now)
{
    const int n = std::max(
        {std::abs(hasta.r - desde.r), std::abs(hasta.g - desde.g), std::abs(hasta.b - desde.b)});
    // Equal colours keep the defaults, one step with no wait, so nothing divides by zero. Black to
    // white in 500 ms gives 255 steps of 1 ms (1.96 truncated).
    if (n > 0) {
        steps_ = n;
        wait_ = static_cast<std::int32_t>(static_cast<double>(tiempoApagado) / n);
    }
}

Rgb CaptionFade::StepColour(int i) const
{
    return {Step(desde_.r, hasta_.r, i, steps_), Step(desde_.g, hasta_.g, i, steps_),
            Step(desde_.b, hasta_.b, i, steps_)};
}

std::vector<Rgb> CaptionFade::DueSteps(std::uint32_t now)
{
    std::vector<Rgb> due;
    // With a positive wait a late call still yields one step, because the wait restarts at now.
    while (!Finished() && TicksPassed(waitStart_, now, wait_)) {
        due.push_back(StepColour(++done_));
        waitStart_ = now;
    }
    return due;
}

std::int32_t CaptionFade::MsToNextStep(std::uint32_t now) const
{
    if (TicksPassed(waitStart_, now, wait_))
        return 0;
    // The unsigned difference stays right when the tick counter wraps.
    return wait_ - static_cast<std::int32_t>(now - waitStart_);
}
