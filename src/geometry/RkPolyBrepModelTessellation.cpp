// The moves of a poly B-rep model between its stored and PRC tessellations.

#include "base/RkTypeIds.h"
#include "geometry/RkPolyBrepModel.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"
#include "tessellation/stored/StoredFormOfMesh.h"

namespace {

// The same bit pattern as -1 in a signed 32-bit status.
constexpr std::uint32_t kNotSupported = 0xFFFFFFFF;
// The output mode of the tessellation record that asks for stored
// tessellations.
constexpr std::uint32_t kStoredOutput = 0;

}  // namespace

// Answers 0 on each path, so a caller learns whether a tessellation was delivered only from what
// was appended to the results.
std::uint32_t RkPolyBrepModel::MakePolyItem(std::uint8_t /*force*/, RkProductTessellation& tessellation,
                                            std::uint8_t* /*unused*/) {
    if (baseTessellation && !GetStoredTessellation()) {
        if (tessellation.Record().IntOption2 != kStoredOutput) {
            return 0;
        }
        const RkgCountedPtr<RkAnyTessData> made = palvex::detail::MakeStoredTessellation(*baseTessellation);
        if (made) {
            // The stored tessellation goes in before the base one is removed, so there is no
            // moment without either. When the conversion gives null, neither call is made and the
            // base tessellation stays.
            SetStoredTessellation(made.GetPointer());
            RemoveBaseTessData();
            tessellation.Results().Append(made);
        }
        return 0;
    }
    // Reached with a stored tessellation already present, or with no tessellation at all. The
    // output mode is not consulted here.
    if (GetStoredTessellation()) {
        tessellation.Results().Append(GetStoredTessellation());
    }
    return 0;
}

std::uint32_t RkPolyBrepModel::ComputeGraphics(RkGraphicsRequest& request) {
    return palvex::detail::MakeDisplayTessellation(*this, request);
}

// Both failure exits leave the item as it was: the new mesh is attached only after ConvertTo
// answers 0, and until then the local counted pointer alone holds it.
std::uint32_t palvex::detail::MakeDisplayTessellation(RkRepresentationItem& item, RkGraphicsRequest& request) {
    if (item.BaseTessData() != nullptr) {
        return 0;
    }
    if (!item.GetStoredTessellation()) {
        return kNotSupported;
    }
    const RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData);
    if (item.GetStoredTessellation()->ConvertTo(request, *mesh) != 0) {
        return kNotSupported;
    }
    item.SetBaseTessData(mesh.GetPointer());
    // Dropped only at the end, since the conversion above reads from it.
    if (request.KeepStoredTessellation == 0) {
        item.SetStoredTessellation(nullptr);
    }
    return 0;
}
