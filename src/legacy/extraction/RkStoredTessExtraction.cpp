// Face items of stored tessellations: the faceted items of requested faces,
// or the curve of one edge of a face.

#include "legacy/RkBrepExtractParameters.h"
#include "geometry/RkRepresentationItem.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/stored/RkStoredW2DTessData.h"

std::uint32_t RkAnyTessData::ExtractFaceItems(const RkBrepExtractParameters&, RkCoordinateSystem*,
                                              RkgArray<RkgCountedPtr<RkRepresentationItem>>&) {
    return 0xFFFFFFFFu;
}

std::uint32_t RkStoredW2DTessData::ExtractFaceItems(const RkBrepExtractParameters&, RkCoordinateSystem*,
                                                    RkgArray<RkgCountedPtr<RkRepresentationItem>>&) {
    return 0;
}
