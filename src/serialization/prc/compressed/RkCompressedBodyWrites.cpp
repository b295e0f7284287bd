#include "serialization/prc/compressed/RkCompressedBodyWrites.h"

std::uint32_t WriteCompressedBrep(RkSerialization& /*stream*/, RkBrepData& /*body*/) { return 0; }
