// The millisecond tick counter and the wrap-safe test of how far it has advanced.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start, on a 32-bit counter that wraps around.
std::uint32_t GetTickCount();

// Whether the counter has advanced by at least ms from start to now, the advance taken as the
// unsigned 32-bit difference (so a wrap-around in between is handled); ms <= 0 is always true.
bool TicksPassed(std::uint32_t start, std::uint32_t now, std::int32_t ms);
