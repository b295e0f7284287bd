/*
 * Supplies the time in seconds through a replaceable function, which is the system clock until
 * another is installed.
 */
#include "serialization/core/WriteClock.h"

#include <ctime>

namespace palvex::detail {
namespace {

std::int64_t SystemSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

WriteClockFunction installedClock = &SystemSeconds;

}  // namespace

std::int64_t WriteClockSeconds() { return installedClock(); }

// Null brings the system clock back, so the installed pointer is never null and can be called
// unchecked. The returned previous clock lets a caller restore it afterwards.
WriteClockFunction SetWriteClock(WriteClockFunction clock) noexcept {
    const WriteClockFunction previous = installedClock;
    installedClock = clock != nullptr ? clock : &SystemSeconds;
    return previous;
}

}  // namespace palvex::detail
