#pragma once
// What the primitive generators share: appending points, normals, texture
// points and records to a stored surface tessellation.

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"

namespace palvex::detail {

// The flag word that asks for wires.
inline constexpr std::uint16_t kPrimitiveWireFlags = 32;
// Size words keep their flags in the two top bits of sixteen.
inline constexpr std::uint32_t kPrimitiveWirePieceLimit = 0x3FFF;
inline constexpr std::uint16_t kPrimitiveClosingWire = 0x8000;
inline constexpr std::uint32_t kPrimitiveOneNormal = 0x40000000;
inline constexpr double kPrimitiveTwoPi = 6.283185307179586;
inline constexpr double kPrimitivePi = 3.141592653589793;

// Float offset of the new triple.
inline std::uint32_t AppendTriple(RkgArray<float>& array, float x, float y, float z) {
    const std::uint32_t index = array.size;
    array.Append(x);
    array.Append(y);
    array.Append(z);
    return index;
}

// The unit vector, or (0, 0, 0) when it has no length.
inline std::uint32_t AppendUnitTriple(RkgArray<float>& array, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0)) {
        return AppendTriple(array, 0.0f, 0.0f, 0.0f);
    }
    return AppendTriple(array, static_cast<float>(x / length), static_cast<float>(y / length),
                        static_cast<float>(z / length));
}

// Float offset of the new pair.
inline std::uint32_t AppendPair(RkgArray<float>& array, float u, float v) {
    const std::uint32_t index = array.size;
    array.Append(u);
    array.Append(v);
    return index;
}

// count default records, filled in place afterwards.
inline void AppendDefaultRecords(RkgArray<RkAnySolidFaceTessData>& records, std::uint32_t count) {
    records.Reserve(records.size + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        records.Append(RkAnySolidFaceTessData());
    }
}

}  // namespace palvex::detail
