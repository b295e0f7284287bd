#include "legacy/csg/CsgPlacement.h"

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

void PlaceItemBy(RkRepresentationItem* item, const RkCartesianTransformation3d& t) {
    if (item == nullptr) {
        return;
    }
    // The session table keeps the system when it is new; otherwise (an
    // identity, or an equal entry already there) this holder frees it.
    const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem(new RkCartesianTransformation3d(t)));
    (void)item->AssignCoordinateSystem(system.GetPointer());
}

}  // namespace palvex::detail
