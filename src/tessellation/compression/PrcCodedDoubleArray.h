#pragma once
// The texture coordinates of a compressed 3D tessellation with the reuse bits
// and set indices of their coder, and an optional quantisation step (0: the
// values travel as floats).

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcWordBitStream.h"

class RkgSerialization;
class RkgDeserialization;

struct PrcMeshVertex;

struct PALVEX_API PrcCodedDoubleArray {
    RkgArray<double> values;
    PrcWordBitStream reuseBits;
    RkgArray<std::uint32_t> references;
    double step = 0.0;
    RkgArray<char> widths;
    PrcWordBitStream widthBits;
    // Signed values held in u32.
    RkgArray<std::uint32_t> quantised;

    // Forwards to DecodeCornerUV.
    std::int32_t DecodeTriangle(PrcMeshVertex* a, PrcMeshVertex* b, PrcMeshVertex* d, std::uint32_t layers,
                                std::uint32_t& indexCursor, std::uint32_t& valueCursor, RkgArray<double>& out);
};

// Second name of the same array.
using PrcTexCoordCoder = PrcCodedDoubleArray;

// With a step, quantises values into widths, quantised and the coded widths;
// step 0 leaves everything as it is. 0, or -1 for a value beyond 2^30 steps.
PALVEX_API std::int32_t EncodeCodedDoubleArray(PrcCodedDoubleArray& array);
// 0, or -1 when something cannot be written (a reference beyond 2^30, a
// quantised form whose widths were not coded) or the stream failed.
PALVEX_API std::int32_t WriteCodedDoubleArray(const PrcCodedDoubleArray& array, RkgSerialization& stream);
// 0, or -1 with the input status set for a damaged or short stream.
PALVEX_API std::int32_t ReadCodedDoubleArray(PrcCodedDoubleArray& array, RkgDeserialization& stream);
PALVEX_API void ResetCodedDoubleArray(PrcCodedDoubleArray& array);

namespace palvex::detail {
// The bit count (5 bits, the smallest b >= 1 with 2^(b-1) >= value), then the
// value in b bits, most significant first. False beyond 2^30.
PALVEX_API bool WriteSizedUnsigned(RkgSerialization& stream, std::uint32_t value);
PALVEX_API bool ReadSizedUnsigned(RkgDeserialization& stream, std::uint32_t& out);
// A sign bit (1: negative), then the magnitude in width - 1 bits, most
// significant first; width 1..32.
PALVEX_API bool WriteSignedWithWidth(RkgSerialization& stream, std::int32_t value, std::uint32_t width);
PALVEX_API bool ReadSignedWithWidth(RkgDeserialization& stream, std::uint32_t width, std::int32_t& out);
// The value of such a field read whole (the sign its highest bit); width 1..32.
inline std::int32_t SignedOfField(std::uint32_t field, std::uint32_t width) {
    const std::uint32_t magnitude = width == 1 ? 0 : field & (0xFFFFFFFFu >> (33 - width));
    return static_cast<std::int32_t>((field >> (width - 1)) != 0 ? 0u - magnitude : magnitude);
}
}  // namespace palvex::detail
