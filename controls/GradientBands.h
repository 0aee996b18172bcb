// The gradient control's decisions: its bands and their colours, and the steps of its
// caption fade.
#pragma once

#include <cstdint>
#include <vector>

// A colour split into its channels, each 0 to 255.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One band: rows (or columns) [from, to) in one colour; empty when to <= from.
struct Band {
    int from = 0;
    int to = 0;
    Rgb colour;
};

// Colour k (0 to 255) of the 256 steps from desde to hasta; k 0 is desde, k 255 is hasta.
Rgb ForwardColour(Rgb desde, Rgb hasta, int k);
// The same steps run back: k 0 is hasta, k 255 is desde.
Rgb BackwardColour(Rgb desde, Rgb hasta, int k);

// The bands that fill a length of length rows (or columns), in the order they are filled:
// 256 bands from desde to hasta, or, mirrored, 256 over the first half and 256 back over the
// second. A mirrored odd length leaves its last row to no band.
std::vector<Band> GradientBands(Rgb desde, Rgb hasta, bool ciclico, int length);

// One caption fade from desde to hasta lasting about tiempoApagado ms: n steps, n the largest
// channel distance (at least 1), each step drawn after a wait of tiempoApagado / n ms
// (truncated) counted from the previous step on the tick counter.
class CaptionFade {
public:
    CaptionFade(Rgb desde, Rgb hasta, std::int32_t tiempoApagado, std::uint32_t now);

    int Steps() const { return steps_; }
    std::int32_t WaitPerStep() const { return wait_; }
    // Colour of step i (1 to Steps()); the last step is hasta exactly.
    Rgb StepColour(int i) const;

    // The colours of the steps whose wait has passed by tick now, in order; the next step's
    // wait starts at now. A zero wait makes every remaining step due at once.
    std::vector<Rgb> DueSteps(std::uint32_t now);
    bool Finished() const { return done_ == steps_; }
    // Milliseconds from now until the next step is due; 0 when it is due already.
    std::int32_t MsToNextStep(std::uint32_t now) const;

private:
    Rgb desde_;
    Rgb hasta_;
    int steps_ = 1;
    std::int32_t wait_ = 0;
    int done_ = 0;
    std::uint32_t waitStart_ = 0;
};
