/*
 * Turns tick count differences into seconds; the single stored start is shared, so another
 * StartTimer call restarts the measure for every caller.
 */
#include "base/runtime/RkTimer.h"

#include <cmath>

#include "win/TickCount.h"

namespace {

std::uint32_t timerStart = 0;

float SecondsSince(std::uint32_t start) {
    const std::uint32_t elapsed = GetTickCount() - start;
    return static_cast<float>(elapsed / 1000.0);
}

}  // namespace

void StartTimer() { timerStart = GetTickCount(); }

float ElapsedSeconds() { return SecondsSince(timerStart); }

float ElapsedSecondsSince(std::uint32_t start) { return RoundToHundredths(SecondsSince(start)); }

// For -1.236 the scaled value splits into -123 and about -0.6, so the whole part becomes -124 and
// the result -1.24.
float RoundToHundredths(float x) {
    const float scaled = x * 100.0f;
    double whole = 0.0;
    const double fraction = std::modf(static_cast<double>(scaled), &whole);
    if (fraction >= 0.5) {
        whole += 1.0;
    } else if (fraction <= -0.5) {
        whole -= 1.0;
    }
    return static_cast<float>(whole / 100.0);
}
