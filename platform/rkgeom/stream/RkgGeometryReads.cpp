#include "rkgeom/stream/RkgDeserialization.h"

namespace {

std::uint32_t NotReadYet(RkgInputBuffer* input, std::uint32_t line) {
    if (input != nullptr) {
        input->Fail(kRkgInputDamaged);
    }
    return TraceReadError(1, __FILE__, line);
}

}  // namespace

std::uint32_t RkgDeserialization::DeserializeCurve(RkgCountedPtr<RkgCurve>&) { return NotReadYet(input, __LINE__); }

std::uint32_t RkgDeserialization::DeserializeSurface(RkgCountedPtr<RkgSurface>&) {
    return NotReadYet(input, __LINE__);
}

std::uint32_t RkgDeserialization::DeserializeByPrcType(std::uint32_t, std::uint8_t*) {
    return NotReadYet(input, __LINE__);
}
