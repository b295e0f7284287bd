#pragma once
// The options a part hands to the conversion of its legacy solids, features
// and B-rep models. The conversions give the fields their meaning; here they
// keep their order, widths and defaults, named by position.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkBrepConversionOptions {
public:
    RkBrepConversionOptions() noexcept = default;

    std::uint8_t Field1 = 0;
    std::uint8_t Field2 = 0;
    std::uint8_t Field3 = 0;
    std::uint32_t Field4 = 3;
    std::uint32_t Field5 = 16;
    double Field6 = 0.0;
    std::uint8_t Field7 = 0;
    std::uint8_t Field8 = 0;
    std::uint8_t Field9 = 0;
    std::uint8_t Field10 = 0;
    std::uint8_t Field11 = 0;
    std::uint8_t Field12 = 0;
    std::uint8_t Field13 = 0;
    std::uint8_t Field14 = 0;
    double Field15 = 1.0;
    double Field16 = 0.0;
    std::uint8_t Field17 = 0;
    std::uint8_t Field18 = 0;
    std::uint64_t Field19 = 0;
    std::uint64_t Field20 = 0;
    std::uint64_t Field21 = 0;
    std::uint8_t Field22 = 0;
    std::uint8_t Field23 = 0;
    std::uint8_t Field24 = 0;
};
