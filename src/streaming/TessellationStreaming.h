#pragma once
// Reading tessellations by their codes, and the compressed form of the 3D
// tessellation.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class Rk3DTessData;
class RkBaseTessData;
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

// The native factory: a type id (ReadTypeId), then a new object of that
// class, which reads itself unless `createOnly` is set (a stored class by its
// Deserialize, a PRC class by its ReadPRC). Type 0 is no object. Only the
// concrete stored classes and the three PRC classes are made: any other id
// fails with status 1, a failed allocation with status 2. 1 with `out`
// holding the object (count 0, the caller's), or 0 with `out` null and
// whatever was made released.
PALVEX_API std::uint32_t CreateTessellationByTypeId(RkDeserialization& stream, std::uint8_t createOnly,
                                                    RkMemoryManageableObject*& out);
// The PRC factory: an UnsignedInteger PRC type code, then a 3D (172, 173),
// wire (175) or markup (176) tessellation read by its PRC reader; 173 by the
// compressed reader, after which the flag byte gets bit 0x80. A code the
// file's schema describes (and 0) is passed over: success with `out` null.
// Any other code fails with status 1; a failed compressed read keeps the
// status its reader set. With `createOnly` the object is dropped unread.
// 1, or 0 with `out` null.
PALVEX_API std::uint32_t CreatePrcTessellation(RkDeserialization& stream, std::uint8_t createOnly,
                                               RkgCountedPtr<RkBaseTessData>& out);

// The section readers' entries over the two factories. Unlike them, these
// hand out the object made also when its read failed. The flag is ignored.
PALVEX_API std::uint32_t ReadPRCTessellation(RkDeserialization& stream, std::uint8_t flag,
                                             RkgCountedPtr<RkMemoryManageableObject>& out);
PALVEX_API std::uint32_t ReadTessellationByTypeCode(RkDeserialization& stream, std::uint8_t skipContent,
                                                    RkgCountedPtr<RkMemoryManageableObject>& out);
