/*
 * Joins the clock's seconds and nanoseconds into milliseconds in 64 bits before cutting to 32.
 */
#include "win/TickCount.h"

#include <ctime>

std::uint32_t GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}
