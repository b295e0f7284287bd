// The deferred face-organised tessellation's B-rep data: defined on this
// floor because it hands out topology.

#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "topology/RkBrepData.h"

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::ConvertToBrepData(RkgCountedPtr<RkBrepData>& out) {
    if (MergePieces() != 0) {
        return RkStoredArrayOfSolidFaceTessData::ConvertToBrepData(out);
    }
    RkBrepData* made = nullptr;
    const std::uint32_t status = pieces.data[0]->ConvertToBrepData(made);
    out = made;
    return status;
}
