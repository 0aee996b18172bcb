// MulDiv: a × b / c rounded to the nearest integer, as the original platform computes it.
#pragma once

#include <cstdint>

// a × b / c with a 64-bit intermediate, rounded to the nearest integer, a half away from
// zero; -1 when c is 0 or the result does not fit in 32 bits.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);
