// The UV curves of a whole B-rep data made by the kit: topology asks the
// B-rep services through its slot, which the load fills.

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"
#include "topology/operations/RkBrepServiceAccess.h"

std::int32_t RkBrepData::ComputeUVCurves(std::uint8_t flag) {
    PrepareChange();
    if (HasUVCurves()) {
        return 0;
    }
    // The kit rebuilds the body's topology: other bodies of a shared context
    // would keep references into what it replaces.
    if (palvex::detail::NonNull(TopoContext().GetPointer()).Bodies().size > 1) {
        return -1;
    }
    return palvex::detail::BrepServices().uvTrimCurves(this, flag);
}
