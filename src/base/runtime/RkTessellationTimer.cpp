#include "base/runtime/RkTessellationTimer.h"

#include <cstdint>

#include "win/TickCount.h"

namespace {

std::uint32_t startTicks = 0;

}  // namespace

void StartTessellationTimer() { startTicks = GetTickCount(); }

double TessellationSecondsElapsed() {
    // Unsigned difference: correct across the 32-bit wrap.
    const std::uint32_t elapsed = GetTickCount() - startTicks;
    return static_cast<double>(elapsed) / 1000.0;
}
