/*
 * Supplies the time and the random bits through two replaceable function pointers, each starting
 * at a system source. The getters call whatever is installed, and the setters swap it and answer
 * the previous function, so a caller can put it back afterwards.
 */
#include "streaming/WriteClock.h"

#include <sys/random.h>

#include <cerrno>
#include <ctime>
#include <random>

namespace palvex::detail {
namespace {

std::int64_t SystemSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Never null, because the setter puts the default in place of null; the getter can therefore call
// it untested.
WriteClockFunction installedClock = &SystemSeconds;

std::uint64_t KernelRandom() {
    std::uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
        // The call may deliver fewer bytes than asked for, so each round requests only the rest,
        // for example 3 more after 5 of 8.
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n > 0) {
            // An interrupted call (EINTR) matches neither branch and is simply repeated; any other
            // error ends the loop with the value incomplete.
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (got == sizeof value) {
        return value;
    }
    // Without getrandom (old kernels, seccomp) the library's random device.
    std::random_device device;
    // Each draw gives 32 bits: the first fills the upper half, the second the lower. Draws of 1
    // and 2 give 0x0000000100000002.
    return (std::uint64_t{device()} << 32) ^ device();
}

WriteRandomFunction installedRandom = &KernelRandom;

}  // namespace

std::int64_t WriteClockSeconds() { return installedClock(); }

WriteClockFunction SetWriteClock(WriteClockFunction clock) noexcept {
    const WriteClockFunction previous = installedClock;
    installedClock = clock != nullptr ? clock : &SystemSeconds;
    return previous;
}

std::uint64_t WriteRandomBits() { return installedRandom(); }

WriteRandomFunction SetWriteRandom(WriteRandomFunction source) noexcept {
    const WriteRandomFunction previous = installedRandom;
    installedRandom = source != nullptr ? source : &KernelRandom;
    return previous;
}

}  // namespace palvex::detail
