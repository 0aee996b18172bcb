// NO_COVERAGE marks a fuzz harness's own checking code: it gathers no coverage, so only the code
// under test guides the fuzzing, and the checks run several times faster without it.
#pragma once

#if defined(__clang__)
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define NO_COVERAGE
#endif
