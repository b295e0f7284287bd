#include "serialization/prc/compressed/conversion/RkXKConversion.h"

#include "base/output/RkOutputFunctions.h"
#include "base/runtime/RkProgressCounter.h"

void IntervalInitEmpty(Interval& interval) noexcept {
    interval.min = 1.0;
    interval.max = -1.0;
}

double IntervalMinimum(const Interval& interval) noexcept { return interval.min; }

bool IsProgressCancelled(const RkProgressCounter* counter) noexcept {
    if (counter == nullptr || counter->observer == nullptr) {
        return false;
    }
    const auto* flag = static_cast<const std::int32_t*>(counter->observer->context);
    return flag != nullptr && *flag != 0;
}

// Not converted yet: every body is refused and written plain.
std::int32_t BuildXKModel(RkXKBrepDataWriter& /*writer*/) { return -1; }
