// Which geometry the coedges and edges of a context carry: 3D curves or UV
// curves dropped where the other kind covers them, and the faces' missing
// UV curves made from their 3D curves while the context asks for it.

#include "brepservices/uvtools/RkTopoTools.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkBody.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace {

using palvex::detail::NonNull;
using CoEdgeList = RkgArray<RkgCountedPtr<RkCoEdge>>;

bool IsContextBody(const RkTopoContext& context, const RkBody* body) {
    const RkgArray<RkBody*>& bodies = context.Bodies();
    for (std::uint32_t i = 0; i < bodies.size; ++i) {
        if (bodies.data[i] == body) {
            return true;
        }
    }
    return false;
}

std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }

// A coedge left without any curve is acceptable only as the one coedge of a
// singular loop.
bool InSingularLoop(const RkCoEdge& coedge) {
    const RkLoop* loop = coedge.GetLoop();
    return loop != nullptr && loop->IsSingular();
}

}  // namespace

std::int32_t RkTopoTools::Delete3dCurves(RkTopoContext& context, const RkBody* body) {
    RkMapPtrToPtr bodyEdges(10);
    bool singleBody = false;
    if (body != nullptr) {
        if (!IsContextBody(context, body)) {
            return 20;
        }
        if (context.Bodies().size >= 2) {
            singleBody = true;
            RkgArray<RkgCountedPtr<RkEdge>> edges;
            context.CollectEdges(edges, body);
            for (std::uint32_t i = 0; i < edges.size; ++i) {
                bodyEdges[Key(edges.data[i].GetPointer())] = 1;
            }
        }
    }
    // Every check before the first change: a refusal leaves the topology as
    // it was.
    CoEdgeList coedges;
    context.CollectCoEdges(coedges, nullptr);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = NonNull(coedges.data[i].GetPointer());
        if (!coedge.CurveUV().IsNull()) {
            continue;
        }
        std::uintptr_t seen = 0;
        if (singleBody && !bodyEdges.Lookup(Key(coedge.Edge().GetPointer()), seen)) {
            continue;  // another body's coedge
        }
        const RkEdge& edge = NonNull(coedge.Edge().GetPointer());
        if (!edge.Curve().IsNull() || !InSingularLoop(coedge)) {
            return -1;
        }
    }
    if (singleBody) {
        context.CollectCoEdges(coedges, body);
    }
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        if (RkEdge* edge = NonNull(coedges.data[i].GetPointer()).Edge().GetPointer()) {
            edge->SetCurve(nullptr);
        }
    }
    return 0;
}

std::int32_t RkTopoTools::DeleteUVCurves(RkTopoContext& context, const RkBody* body) {
    // A body that is not the context's is a wrong argument: clearing the
    // whole context instead would lose every other body's UV curves.
    if (body != nullptr && !IsContextBody(context, body)) {
        return 20;
    }
    CoEdgeList coedges;
    context.CollectCoEdges(coedges, body);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = NonNull(coedges.data[i].GetPointer());
        const RkEdge* edge = coedge.Edge().GetPointer();
        if (edge == nullptr) {
            return -1;
        }
        if (edge->Curve().IsNull() && coedge.GetLoop() != nullptr && !InSingularLoop(coedge)) {
            return -1;
        }
    }
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        NonNull(coedges.data[i].GetPointer()).SetCurveUV(nullptr);
    }
    return 0;
}

std::int32_t RkTopoTools::CreateUVCurves(RkTopoContext& context, const RkBody* body) {
    if (!context.IsBehaviourBit1Set()) {
        return 0;
    }
    bool wholeContext = true;
    if (body != nullptr) {
        if (!IsContextBody(context, body)) {
            return -1;
        }
        wholeContext = context.Bodies().size == 1;
    }
    RkgArray<RkgCountedPtr<RkFace>> faces;
    context.MapTopoItems(faces, body, 1);
    // Not all-or-nothing: faces done before a failure keep their curves.
    std::int32_t status = 0;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        const std::int32_t faceStatus = NonNull(faces.data[i].GetPointer()).ComputeMissingUVCurves(context);
        if (faceStatus != 0) {
            status = faceStatus;
        }
    }
    if (wholeContext && status == 0) {
        context.SetBehaviourBit1(false);
    }
    return status;
}

bool RkTopoTools::IsInInterval(const Interval& interval, double value, bool strict, double tolerance) {
    if (interval.max < interval.min) {
        return false;
    }
    const double low = interval.min - tolerance;
    const double high = interval.max + tolerance;
    return strict ? (low < value && value < high) : (low <= value && value <= high);
}
