#pragma once
// Settings of the conversions of curves and surfaces into B-splines. The
// conversions read the keep-parameters flag, the tolerance and the control
// point limits; the kind lists and options belong to the callers that
// convert whole models (they choose which kinds to convert in place).

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkgApproximationParameters {
public:
    RkgApproximationParameters() noexcept;
    RkgApproximationParameters(const RkgApproximationParameters&) = default;
    RkgApproximationParameters& operator=(const RkgApproximationParameters&) = default;
    ~RkgApproximationParameters();

    // The tolerance the conversions use (1e-6 when none is set).
    double GetEffectiveTolerance() const noexcept { return tolerance > 0.0 ? tolerance : 1e-6; }

    // 1: the result's parameter equals the source's.
    std::uint8_t keepParameters;
    std::uint8_t secondFlag;
    // Most control points per direction (u then v; 0: no limit).
    std::uint32_t maxControlPoints[2];
    // 0 means none (1e-6 is used).
    double tolerance;
    // Byte at (kind id - 15001) / (kind id - 14001) set: convert that kind in
    // place; the swap list marks surface kinds to end with u and v exchanged.
    const RkgArray<std::uint8_t>* surfaceKinds;
    const RkgArray<std::uint8_t>* curveKinds;
    const RkgArray<std::uint8_t>* swapWanted;
    std::uint8_t indexOptions;
    std::uint8_t referenceOption;
};
