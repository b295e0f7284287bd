#pragma once
// Reading tessellations by their codes, and the compressed form of the 3D
// tessellation.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class Rk3DTessData;
class RkDeserialization;
class RkSerialization;
struct CompressedTessParameters;

// PRC type codes of the tessellations.
constexpr std::uint32_t kPrcTess3D = 172;
constexpr std::uint32_t kPrcTess3DCompressed = 173;
constexpr std::uint32_t kPrcTessFace = 174;
constexpr std::uint32_t kPrcTess3DWire = 175;
constexpr std::uint32_t kPrcTessMarkup = 176;

// The compressed form (PRC 173) of a 3D tessellation, its type code
// included: 1 when written, and decoded back from a scratch copy before it
// reached the stream; -1 with the stream untouched (the caller writes the
// plain form): a version below 7031, or a mesh the coder cannot take.
// Defined with the PRC tessellation forms.
PALVEX_API std::int32_t WriteCompressedTess3D(RkSerialization& stream, Rk3DTessData& tessellation,
                                              const CompressedTessParameters& parameters);
// A compressed 3D tessellation after its type code into a fresh target: 0, or
// -1 with the input status set; the record pool is gone either way. Sets the
// XK tolerances and the normal precision process-wide.
PALVEX_API std::int32_t ReadCompressedTess3D(RkDeserialization& stream, Rk3DTessData& tessellation);

// An UnsignedInteger PRC type code, then the tessellation of that code with
// its PRC read: 0 is no tessellation (success, out null). An unknown code
// fails with status 1. The flag is kept for the callers and ignored. 1 or 0.
PALVEX_API std::uint32_t ReadPRCTessellation(RkDeserialization& stream, std::uint8_t flag,
                                             RkgCountedPtr<RkMemoryManageableObject>& out);
// A class type id, then the tessellation of that class, read unless
// `skipContent` is set: 0 is no tessellation. An unknown class fails with
// status 1. 1 or 0.
PALVEX_API std::uint32_t ReadTessellationByTypeCode(RkDeserialization& stream, std::uint8_t skipContent,
                                                    RkgCountedPtr<RkMemoryManageableObject>& out);
