#pragma once
// How a B-rep model is converted through the toolkit: the approximation of
// curves and surfaces and the repair and post-processing passes that run.
// A plain record; copies share the three type tables, which stay the
// caller's.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkConversionParameters {
public:
    RkConversionParameters() noexcept = default;

    // When the toolkit check of the B-rep fails in the toolkit UV-curve
    // repair: 0 drops the B-rep and stops with 15, 1 goes on and reports 15.
    std::uint8_t continueOnKitFailure = 0;
    // The first two bytes and 32-bit values of the approximation parameters.
    std::uint8_t approximationFlag1 = 0;
    std::uint8_t approximationFlag2 = 0;
    std::uint32_t approximationCount1 = 3;
    std::uint32_t approximationCount2 = 16;
    // Conversion tolerance in model units when > 0.
    double tolerance = 0.0;
    std::uint8_t updateUVDomains = 0;
    std::uint8_t continueOnConversionError = 0;
    std::uint8_t createUVCurves = 0;
    std::uint8_t rebuildThroughKitIfFlagged = 0;
    std::uint8_t forceKitRebuild = 0;
    // Read by no conversion pass; copied and compared like the others.
    std::uint8_t reserved = 0;
    std::uint8_t repairUVCurvesThroughKit = 0;
    std::uint8_t computeUVCurves = 0;
    // Divides the tolerance together with the model scale, and targetScale.
    double unitScale = 1.0;
    // When not 0, the result is rescaled by targetScale / unitScale.
    double targetScale = 0.0;
    std::uint8_t unitizeUVDomains = 0;
    std::uint8_t unshareGeometry = 0;
    // Kind tables handed to the approximation; not owned. A typeTable1 with a
    // non-zero byte at 10 turns the plane pass off (forceParametrisation
    // turns it back on).
    const RkgArray<std::uint8_t>* typeTable1 = nullptr;
    const RkgArray<std::uint8_t>* typeTable2 = nullptr;
    const RkgArray<std::uint8_t>* typeTable3 = nullptr;
    // Bit 0 of approximationMode1 also asks for the face correspondence.
    std::uint8_t approximationMode1 = 0;
    std::uint8_t approximationMode2 = 0;
    std::uint8_t forceParametrisation = 0;
};
