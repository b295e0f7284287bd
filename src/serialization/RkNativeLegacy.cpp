// The legacy pure B-reps, surfaces and planes in the native format, and the
// plane item, which reads back through a legacy plane.

#include <cstdint>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "legacy/RkOldSurface.h"

std::uint32_t RkPlane::SetFromOldPlane(RkPlane& plane, const RkOldPlane& oldPlane) {
    plane.SetBrepData(oldPlane.BrepData());
    plane.SetSourceType(kRkPlaneType);
    if (const RkSpecificBaseData* record = oldPlane.GetSpecificBaseData(); record != nullptr) {
        plane.SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    if (RkBaseTessData* tessellation = oldPlane.BaseTessData(); tessellation != nullptr) {
        plane.SetBaseTessData(tessellation);
    }
    if (oldPlane.GetStoredTessellation()) {
        plane.SetStoredTessellation(oldPlane.GetStoredTessellation().GetPointer());
    }
    if (oldPlane.GetCoordinateSystem() != nullptr) {
        plane.SetCoordinateSystem(oldPlane.GetCoordinateSystem());
    }
    if (oldPlane.GetAdditionalDataList() != nullptr) {
        plane.SetAdditionalDataList(oldPlane.CloneAdditionalDataList());
    }
    return 0;
}
