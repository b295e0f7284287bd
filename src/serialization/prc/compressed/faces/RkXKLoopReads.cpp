#include "serialization/prc/compressed/faces/RkXKLoopReads.h"

#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/core/RkXKDeserialization.h"
#include "topology/RkLoop.h"

namespace {

// The trimmed-face records are not read yet: a clear status instead of a
// guess at their layout.
std::uint32_t NotReadYet(RkXKDeserialization& stream) {
    stream.SetInputStatus(1);
    return TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__));
}

}  // namespace

std::uint32_t ReadLoopHeader(RkXKDeserialization& stream, RkgCountedPtr<RkLoop>&) { return NotReadYet(stream); }

std::uint32_t ReadCoEdgeRecord(RkXKDeserialization& stream, RkFace&, std::uint8_t, RkLoop&, std::uint32_t&,
                               std::uint8_t, std::uint8_t) {
    return NotReadYet(stream);
}

std::uint32_t ReadFaceLoops(RkXKDeserialization& stream, RkFace&, std::uint8_t) { return NotReadYet(stream); }

std::uint32_t CompleteIsoFaceLoop(RkXKDeserialization& stream, RkFace&, std::uint8_t) { return NotReadYet(stream); }
