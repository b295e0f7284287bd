#include "serialization/prc/compressed/RkCompressedBodyWrites.h"

std::uint32_t WriteCompressedWireBody(RkSerialization& /*stream*/, RkSingleWireBody& /*body*/) { return 0; }

std::uint32_t WriteCompressedCurve(RkSerialization& /*stream*/, RkCurve& /*curve*/) { return 0; }
