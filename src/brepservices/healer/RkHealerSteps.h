#pragma once
// Steps several of the healer's operations share. Each operation changes
// the data's geometry under its context's tolerance, so a context that also
// serves other bodies is not the data's to change.

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace palvex::detail {

// Whether the data's context serves other bodies too.
inline bool ServesOthers(const RkBrepData& data) {
    const RkTopoContext* const context = data.TopoContext().GetPointer();
    return context != nullptr && context->Bodies().size > 1;
}

// 200 without a context, -1 for one serving other bodies; else 0 and the
// context.
inline std::int32_t SoleContext(RkBrepData& data, RkTopoContext*& context) {
    context = data.TopoContext().GetPointer();
    if (context == nullptr) {
        return 200;
    }
    return context->Bodies().size > 1 ? -1 : 0;
}

inline std::int32_t SoleContext(const RkBrepData& data, const RkTopoContext*& context) {
    context = data.TopoContext().GetPointer();
    if (context == nullptr) {
        return 200;
    }
    return context->Bodies().size > 1 ? -1 : 0;
}

// SoleContext, and on 0 the faces' surfaces and the edges' curves made the
// data's own, so that changing them leaves their other holders alone. A copy
// that fails leaves that item shared; the operation goes on regardless.
inline std::int32_t SoleContextOwningGeometry(RkBrepData& data, RkTopoContext*& context) {
    const std::int32_t status = SoleContext(data, context);
    if (status == 0) {
        (void)data.UnshareGeometry(true, true);
    }
    return status;
}

// Drops the UV curves of every coedge of the face, for a face whose surface
// was replaced: the old curves no longer lie on it.
inline void DropUVCurves(const RkFace& face) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        NonNull(coedges.data[k].GetPointer()).SetCurveUV(nullptr);
    }
}

}  // namespace palvex::detail
