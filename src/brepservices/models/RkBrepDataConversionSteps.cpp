// The B-rep data steps the model conversion runs between its passes. They
// stand here, above topology, because the UV-curve creation is RkTopoTools'.

#include <cmath>
#include <cstdint>

#include "brepservices/uvtools/RkTopoTools.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

using palvex::detail::NonNull;
}  // namespace

std::int32_t RkBrepData::CreateUVCurves() {
    return RkTopoTools::CreateUVCurves(NonNull(TopoContext().GetPointer()), this);
}

std::uint32_t RkBrepData::TessellateFaces() {
    const RkTopoContext& context = NonNull(TopoContext().GetPointer());
    RkGraphicParameters parameters;
    parameters.Options = RkGraphicParameters::kFirstPass;
    parameters.ChordHeight = context.GetGranularity();
    if (!(parameters.ChordHeight > 0.0)) {
        // Without a granularity the chord height follows the data's size.
        Box3 box;
        if (ComputeBoundingBox(box, 0) != 0 || box.min.x > box.max.x) return 0xFFFFFFFFu;
        const double dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
        parameters.ChordHeight = std::sqrt(dx * dx + dy * dy + dz * dz) / parameters.SizeToChordRatio;
        if (!(parameters.ChordHeight > 0.0)) return 0xFFFFFFFFu;
    }
    RkgCountedPtr<RkArrayOfTessData> result(new RkArrayOfTessData);
    return GetTessellation(parameters, result);
}
