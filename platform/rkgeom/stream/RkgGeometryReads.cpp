// The member forms of the geometry readers, for the system's entity readers;
// the readers themselves live with the curve and surface classes.

#include "rkgeom/stream/RkgDeserialization.h"

std::uint32_t RkgDeserialization::DeserializeCurve(RkgCountedPtr<RkgCurve>& out) { return DeserializeCurve(*this, out); }

std::uint32_t RkgDeserialization::DeserializeSurface(RkgCountedPtr<RkgSurface>& out) {
    return DeserializeSurface(*this, out);
}

std::uint32_t RkgDeserialization::DeserializeByPrcType(std::uint32_t type, std::uint8_t* out) {
    std::uint8_t handled = 0;
    const std::uint32_t read = DeserializeByPrcType(*this, type, handled);
    if (out != nullptr) {
        *out = handled;
    }
    return read;
}
