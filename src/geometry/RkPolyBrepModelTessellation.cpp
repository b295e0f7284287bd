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

namespace {

constexpr std::uint32_t kNotSupported = 0xFFFFFFFF;
// The output mode of the tessellation record that asks for stored
// tessellations.
constexpr std::uint32_t kStoredOutput = 0;

// The stored class a PRC mesh becomes, filled from it; null when the fill
// fails.
RkgCountedPtr<RkAnyTessData> StoredFormOf(RkBaseTessData& mesh) {
    RkgCountedPtr<RkAnyTessData> made;
    std::int32_t status = -1;
    if (mesh.IsOfType(kRk3DTessDataType)) {
        const std::uint8_t flags = mesh.GetFlags();
        const bool hasFaces = (flags & RkBaseTessData::kHasFaces) != 0;
        if (hasFaces && (flags & RkBaseTessData::kCalculated) != 0) {
            made = new RkCalcArrayOfSolidFaceTessData;
        } else if (!hasFaces && mesh.GetFaceCount() <= 1) {
            made = new RkStoredSRawTessData;
        } else {
            made = new RkStoredArrayOfSolidFaceTessData;
        }
        status = made->CopyInto(static_cast<const Rk3DTessData&>(mesh));
    } else if (mesh.IsOfType(kRk3DWireTessDataType)) {
        RkgCountedPtr<RkStoredWCalcTessData> wires(new RkStoredWCalcTessData);
        status = wires->SetFromWireTessData(static_cast<const Rk3DWireTessData&>(mesh));
        made = wires.GetPointer();
    }
    return status == 0 ? made : RkgCountedPtr<RkAnyTessData>();
}

}  // namespace

std::uint32_t RkPolyBrepModel::MakePolyItem(std::uint8_t /*force*/, RkProductTessellation& tessellation,
                                            std::uint8_t* /*unused*/) {
    if (baseTessellation && !GetStoredTessellation()) {
        if (tessellation.Record().IntOption2 != kStoredOutput) {
            return 0;
        }
        const RkgCountedPtr<RkAnyTessData> made = StoredFormOf(*baseTessellation);
        if (made) {
            SetStoredTessellation(made.GetPointer());
            RemoveBaseTessData();
            tessellation.Results().Append(made);
        }
        return 0;
    }
    if (GetStoredTessellation()) {
        tessellation.Results().Append(GetStoredTessellation());
    }
    return 0;
}

std::uint32_t RkPolyBrepModel::ComputeGraphics(RkGraphicsRequest& request) {
    return palvex::detail::MakeDisplayTessellation(*this, request);
}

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
    if (request.KeepStoredTessellation == 0) {
        item.SetStoredTessellation(nullptr);
    }
    return 0;
}
