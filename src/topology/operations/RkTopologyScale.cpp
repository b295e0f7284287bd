// Resizing and moving the topology of a context in place: every face, edge,
// vertex, curve and surface the bodies reach, each shared item once. The two
// families differ only in the placement (the identity for a resize), in the
// context parameters (resized only by Scale) and in the boxes (resized by
// Scale, unset by Transform).

#include <cmath>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/operations/RkgGeometryTools.h"
#include "topology/RkBrepData.h"
#include "topology/RkWireBody.h"

namespace {

using palvex::detail::NonNull;

constexpr std::uint32_t kBadFactor = 20;

// The visited set: an item is done once it has an index.
bool Visit(RkTopoCopyMap& visited, const void* item) {
    std::int32_t ignored = 0;
    if (item == nullptr || visited.LookupIndex(item, ignored)) {
        return false;
    }
    visited.SetIndex(item, 1);
    return true;
}

struct Move {
    const RkgAxis2Placement& placement;
    double factor;
    bool transform;

    // The resize carries the factor always, the move only when it is not 1.
    const Point3* Triple(const Point3& triple) const { return transform && factor == 1.0 ? nullptr : &triple; }

    // Lines keep their parameter bounds and reach the moved ends: the range
    // the moved line reports is mapped back onto range / factor.
    std::int32_t Curve(RkgCurve& curve) const {
        const Point3 triple(factor, factor, factor);
        std::int32_t status = curve.Transform(placement, Triple(triple));
        if (status != 0 || factor == 1.0 || !curve.IsOfType(RkgTypeLine)) {
            return status;
        }
        const Interval range = curve.GetInterval();
        return curve.SetParameterInterval(Interval(range.min / factor, range.max / factor));
    }

    // A length parameter of a surface is mapped the same way, so the UV
    // curves stay on their edges; B-spline surfaces keep their knots.
    std::int32_t Surface(RkgSurface& surface) const {
        const Point3 triple(factor, factor, factor);
        const std::int32_t status = surface.Transform(placement, Triple(triple));
        if (status != 0 || factor == 1.0 || surface.IsOfType(RkgTypeBSplineSurface)) {
            return status;
        }
        std::uint8_t u = 0;
        std::uint8_t v = 0;
        surface.GetScaledDirections(u, v);
        if (u == 0 && v == 0) {
            return 0;
        }
        Box2 domain;
        surface.GetUVDomain(domain);
        if (u != 0) {
            domain.min.x /= factor;
            domain.max.x /= factor;
        }
        if (v != 0) {
            domain.min.y /= factor;
            domain.max.y /= factor;
        }
        return surface.SetParameterDomain(domain);
    }

    std::int32_t Vertex(RkVertex& vertex) const {
        return transform ? vertex.Transform(placement, factor) : vertex.Scale(factor);
    }

    std::int32_t WireEdge(RkWireEdge& edge, RkTopoCopyMap& visited) const {
        RkgCurve* const curve = edge.Curve().GetPointer();
        if (curve == nullptr || !Visit(visited, curve)) {
            return 0;
        }
        return Curve(*curve);
    }

    std::int32_t Edge(RkEdge& edge, RkTopoCopyMap& visited) const {
        for (RkVertex* const vertex : {edge.StartVertex().GetPointer(), edge.EndVertex().GetPointer()}) {
            if (vertex != nullptr && Visit(visited, vertex)) {
                const std::int32_t status = Vertex(*vertex);
                if (status != 0) {
                    return status;
                }
            }
        }
        edge.SetTolerance(edge.GetTolerance() * factor);
        return WireEdge(edge, visited);
    }

    // The surface slot is left for the context step, which makes all of the
    // surfaces private at once and moves each once.
    std::int32_t Face(RkFace& face, RkTopoCopyMap& visited, RkgArray<RkgCountedPtr<RkgSurface>*>& slots) const {
        face.SetTolerance(face.GetTolerance() * factor);
        if (!face.Surface().IsNull()) {
            slots.Append(&face.SurfaceSlot());
        }
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            const RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                RkEdge* const edge = NonNull(loop.CoEdges().data[c].GetPointer()).Edge().GetPointer();
                if (edge != nullptr && Visit(visited, edge)) {
                    const std::int32_t status = Edge(*edge, visited);
                    if (status != 0) {
                        return status;
                    }
                }
            }
        }
        return 0;
    }

    std::int32_t Context(RkTopoContext& context) const {
        RkgArray<RkgCountedPtr<RkFace>> faces;
        std::int32_t status = context.MapTopoItems(faces, nullptr, 0);
        if (status != 0) {
            return status;
        }
        RkTopoCopyMap visited;
        RkgArray<RkgCountedPtr<RkgSurface>*> slots;
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            status = Face(NonNull(faces.data[i].GetPointer()), visited, slots);
            if (status != 0) {
                return status;
            }
        }
        RkgArray<RkgSurface*> surfaces;
        status = MakeGeometriesUnique(slots, surfaces);
        if (status != 0) {
            return status;
        }
        for (std::uint32_t i = 0; i < surfaces.size; ++i) {
            status = Surface(*surfaces.data[i]);
            if (status != 0) {
                return status;
            }
        }
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            faces.data[i]->UpdateLoops();
        }
        return 0;
    }
};

RkgAxis2Placement Identity() {
    RkgAxis2Placement identity;
    identity.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return identity;
}

// Calls move(data) for every B-rep data body of the context.
template <typename Move>
void ForEachBrepData(RkTopoContext& context, Move&& move) {
    for (std::uint32_t i = 0; i < context.Bodies().size; ++i) {
        RkBody* const body = context.Bodies().data[i];
        if (body != nullptr && body->IsOfType(kRkBrepDataType)) {
            move(*static_cast<RkBrepData*>(body));
        }
    }
}

// The operation on the body when its context serves it alone, else on a
// copy of its topology in a context of its own, whose contents are then
// exchanged with the body's.
template <typename Body, typename Operation>
std::uint32_t OnOwnContext(Body& body, Operation&& operation) {
    const RkTopoContext& context = NonNull(body.TopoContext().GetPointer());
    if (context.Bodies().size == 1 && context.Bodies().data[0] == &body) {
        return operation(body);
    }
    Body* made = nullptr;
    const std::int32_t copied = body.CopyTopology(made);
    if (copied != 0) {
        return static_cast<std::uint32_t>(copied);
    }
    const RkgCountedPtr<Body> copy(made);
    const std::uint32_t status = operation(*copy);
    if (status != 0) {
        return status;
    }
    return static_cast<std::uint32_t>(body.SwapContents(*copy));
}

// The single wire body's edge, as an edge (with its vertices) when it is one.
std::uint32_t MoveWireEdge(RkSingleWireBody& body, const Move& move) {
    RkWireEdge* const edge = body.WireEdge().GetPointer();
    if (edge == nullptr) {
        return 0;
    }
    RkTopoCopyMap visited;
    const std::int32_t status = edge->IsOfType(kRkEdgeType) ? move.Edge(*static_cast<RkEdge*>(edge), visited)
                                                             : move.WireEdge(*edge, visited);
    return static_cast<std::uint32_t>(status);
}

}  // namespace

std::uint32_t RkTopoContext::Scale(double factor) {
    if (!palvex::detail::IsUsableScaleFactor(factor)) {
        return kBadFactor;
    }
    SetContextParameters(granularity * factor, tolerance * factor, smallestFaceThickness * factor, scale);
    const RkgAxis2Placement identity = Identity();
    const std::int32_t status = Move{identity, factor, false}.Context(*this);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    ForEachBrepData(*this, [&](RkBrepData& data) { data.MoveStoredBox(&factor); });
    return 0;
}

std::uint32_t RkTopoContext::Transform(const RkgAxis2Placement& placement, double factor) {
    if (!palvex::detail::IsUsableScaleFactor(factor)) {
        return kBadFactor;
    }
    const std::int32_t status = Move{placement, factor, true}.Context(*this);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    ForEachBrepData(*this, [](RkBrepData& data) { data.MoveStoredBox(nullptr); });
    return 0;
}

void RkBrepData::MoveStoredBox(const double* factor) {
    const std::uint32_t state = BoxState();
    if (state == 0) {
        return;
    }
    SetFlags(static_cast<std::uint8_t>(Flags() & ~kBoxStateMask));
    if (factor != nullptr) {
        const double s = *factor;
        SetBoundingBox(state, Box3(Point3(box[0] * s, box[1] * s, box[2] * s), Point3(box[3] * s, box[4] * s, box[5] * s)));
    }
}

std::uint32_t RkBrepData::Scale(double factor) {
    if (!palvex::detail::IsUsableScaleFactor(factor)) {
        return kBadFactor;
    }
    return OnOwnContext(*this, [&](RkBrepData& data) { return NonNull(data.TopoContext().GetPointer()).Scale(factor); });
}

std::uint32_t RkBrepData::Transform(const RkgAxis2Placement& placement, double factor) {
    if (!palvex::detail::IsUsableScaleFactor(factor)) {
        return kBadFactor;
    }
    return OnOwnContext(*this, [&](RkBrepData& data) {
        return NonNull(data.TopoContext().GetPointer()).Transform(placement, factor);
    });
}

std::uint32_t RkSingleWireBody::Scale(double factor) {
    if (!palvex::detail::IsUsableScaleFactor(factor)) {
        return kBadFactor;
    }
    const RkgAxis2Placement identity = Identity();
    return OnOwnContext(*this,
                        [&](RkSingleWireBody& body) { return MoveWireEdge(body, Move{identity, factor, false}); });
}

std::uint32_t RkSingleWireBody::Transform(const RkgAxis2Placement& placement, double factor) {
    if (!palvex::detail::IsUsableScaleFactor(factor)) {
        return kBadFactor;
    }
    return OnOwnContext(*this,
                        [&](RkSingleWireBody& body) { return MoveWireEdge(body, Move{placement, factor, true}); });
}
