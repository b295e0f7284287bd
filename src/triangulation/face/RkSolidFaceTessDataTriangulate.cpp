// The face data's hand-off to the face triangulation, defined on the
// triangulation's floor.

#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/TriangulateFace.h"

std::uint64_t RkSolidFaceTessData::Triangulate(const RkgSurface* surface, std::uint32_t reserved) {
    if (!HasValidLoopStripes()) {
        return 0;
    }
    if (surface == nullptr) {
        return ~std::uint64_t{0};
    }
    const std::int32_t status =
        TriangulateFace(this, *surface, static_cast<std::int32_t>(reserved), 0, nullptr, nullptr, nullptr);
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(status));
}
