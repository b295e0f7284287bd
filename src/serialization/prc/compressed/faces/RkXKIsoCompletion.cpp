#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/core/RkXKDeserialization.h"
#include "serialization/prc/compressed/faces/RkXKLoopReads.h"

std::uint32_t CompleteIsoFaceLoop(RkXKDeserialization& stream, RkFace&, std::uint8_t) {
    stream.SetInputStatus(1);
    return TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__));
}
