/*
 * Chooses a stored form from the mesh's type, flags and face count, lets that form fill itself
 * from the mesh, and hands it out only if the fill reported 0.
 */
#include "tessellation/stored/StoredFormOfMesh.h"

#include "base/RkTypeIds.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"

namespace palvex::detail {

RkgCountedPtr<RkAnyTessData> MakeStoredTessellation(RkBaseTessData& mesh) {
    RkgCountedPtr<RkAnyTessData> made;
    // Stays -1 for a mesh of neither type, so the final test turns that case into null as well.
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
        status = made->CopyInto(static_cast<Rk3DTessData&>(mesh));
    } else if (mesh.IsOfType(kRk3DWireTessDataType)) {
        // Held under its own type because the wire fill is called on that type; `made` then shares
        // the object.
        RkgCountedPtr<RkStoredWCalcTessData> wires(new RkStoredWCalcTessData);
        status = wires->SetFromWireTessData(static_cast<Rk3DWireTessData&>(mesh));
        made = wires.GetPointer();
    }
    return status == 0 ? made : RkgCountedPtr<RkAnyTessData>();
}

}  // namespace palvex::detail
