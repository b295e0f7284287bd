#pragma once
// The counter through which long reads and writes tell the host their
// progress; a member of the serialization contexts.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

struct RkOutputFunctions;

// Plain fields: the writers and readers choose the phase and the total, the
// long work advances `current`.
class PALVEX_API RkProgressCounter {
public:
    RkProgressCounter() noexcept = default;
    RkProgressCounter(const RkProgressCounter& other) noexcept = default;
    // Copies all four fields; a self-assignment changes nothing.
    RkProgressCounter& operator=(const RkProgressCounter& other) noexcept = default;
    ~RkProgressCounter() = default;

    // The host's output table, whose notification slots receive the progress;
    // null when the host gave none.
    RkOutputFunctions* observer = nullptr;
    std::uint8_t phase = 0;
    std::uint32_t total = 0;
    std::uint32_t current = 0;
};

// Counts one step of `phase`; a step of another phase changes nothing. The
// host's progress slot hears the position 1 to 20 each time 20 x current /
// total passes a new integer, so at most twenty times per phase; steps that
// outrun the total are not heard. The steps are counted even without a total
// or an observer.
PALVEX_API void AdvanceProgress(RkProgressCounter& counter, std::uint8_t phase);
