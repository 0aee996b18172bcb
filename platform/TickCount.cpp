// The millisecond tick counter and the wrap-safe test of how far it has advanced.
#include "platform/TickCount.h"

#include <chrono>

std::uint32_t GetTickCount()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool TicksPassed(std::uint32_t start, std::uint32_t now, std::int32_t ms)
{
    return ms <= 0 || static_cast<std::uint32_t>(now - start) >= static_cast<std::uint32_t>(ms);
}
