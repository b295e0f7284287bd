#pragma once
// Shared by the RKGEOM curve and surface conversions and their adapters (not
// installed API): the refusal report under the conversions' common source
// name, and the comparison of intervals' and boxes' ends within a relative
// 1e-12.

#include <cmath>
#include <cstdint>

#include "iw/core/IwValues.h"
#include "iw/rk/IwRkReport.h"

namespace iwrkconv {

// Reports the toolkit status as the conversions' refusal; the conversion
// answers -1.
inline std::int32_t ConversionFailed(std::uint32_t status, std::int32_t line) {
    ReportKitStatus(status, "iwconvrkg", line, nullptr);
    return -1;
}

inline bool EndsAgree(const IwExtent1d& a, const IwExtent1d& b) noexcept {
    const double tolerance = 1e-12 * (1.0 + std::fabs(a.min) + std::fabs(a.max));
    return std::fabs(a.min - b.min) <= tolerance && std::fabs(a.max - b.max) <= tolerance;
}

// EndsAgree, where two empty ranges agree too.
inline bool AgreeAlong(const IwExtent1d& a, const IwExtent1d& b) noexcept {
    if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
    return EndsAgree(a, b);
}

// KitExtentsAgree's test, also for the adapter, which calls no conversion.
inline bool ExtentsAgree(const IwExtent2d& a, const IwExtent2d& b) noexcept {
    return AgreeAlong(a.u, b.u) && AgreeAlong(a.v, b.v);
}

}  // namespace iwrkconv
