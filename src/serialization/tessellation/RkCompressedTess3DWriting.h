#pragma once
// The compressed 3D tessellation (PRC 173) on the write side: the encoding
// of a prepared writer, its fields in the published order, and the entry the
// section writer calls.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkXKSerialization;
class XKRk3DTessDataWriter;

// UnsignedInteger count, then one Character per byte.
PALVEX_API void WriteByteArray8(RkXKSerialization& stream, const RkgArray<std::uint8_t>& bytes);
// Encodes every array (nothing is written until all succeeded), then writes
// fields 1-39 on the writer's stream: 0, or -1 with nothing written. Turns
// the face and reuse indices into differences: once per writer.
PALVEX_API std::int32_t WriteTess3DCompressedStream(XKRk3DTessDataWriter& writer);

namespace palvex::detail {
// Test hooks of the write-and-check: the scratch copy's bytes and bit count
// once written (PrcTessellationFaultHooks.h makes its decode fail).
using ScratchObserver = void (*)(const std::uint8_t* bytes, std::uint32_t byteCount, std::uint64_t bitCount);
PALVEX_API void SetCompressedTessScratchObserver(ScratchObserver observer) noexcept;
// Called right after the scratch copy's decode with its outcome: with the
// scratch observer, which runs just before it, it brackets the read-back.
using ScratchDecodeObserver = void (*)(bool decoded);
PALVEX_API void SetCompressedTessScratchDecodeObserver(ScratchDecodeObserver observer) noexcept;
}  // namespace palvex::detail
