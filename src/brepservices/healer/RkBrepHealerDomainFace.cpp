// Faces bounded by the UV rectangle of their surface, and B-rep data around
// one such face.

#include <algorithm>
#include <array>

#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

// Bits 2 and 3: the behaviour of data built around a domain face.
constexpr std::uint8_t kDomainDataBehaviour = 12;

// One side of the rectangle kept for the loop.
struct Side {
    // The side as a line in UV space with z = 0, running from corner k to corner k + 1.
    RkgCountedPtr<RkgCurve> segment;
    bool constantU = false;
    // The point on the surface at the side's first corner, not a UV point; vertices are placed
    // from it.
    Point3 start;
};

}  // namespace

// The tolerance widens the interval in both modes; strict only shuts out the widened ends
// themselves. For [0, 1] and tolerance 0.25, the value 1.25 is inside when strict is false and
// outside when it is true.
bool RkBrepHealer::IsInInterval(const Interval& interval, double value, bool strict, double tolerance) {
    // Without this test the widening could make an inverted interval accept values: [1, 0.9] with
    // tolerance 0.25 would take in 1.
    if (interval.max < interval.min) {
        return false;
    }
    if (strict) {
        return interval.min - tolerance < value && value < interval.max + tolerance;
    }
    return interval.min - tolerance <= value && value <= interval.max + tolerance;
}

// Gives a face one loop that runs round its UV rectangle, leaving out sides that shrink to a point
// on the surface and letting two opposite sides share an edge where the surface closes. A null
// face is created on a clone of the surface; a given one is extended in place. The result is 20
// when the face's own rectangle reaches outside the surface's domain, -1 when a side's line cannot
// be made, and otherwise the status of the failing call.
std::int32_t RkBrepHealer::BuildDomainFace(const RkgSurface& surface, double tolerance, RkgCountedPtr<RkFace>& face,
                                           bool withVertices) {
    const Box2 domain = surface.GetDomain();
    Box2 rectangle = domain;
    bool closedU = false;
    bool closedV = false;
    if (!face || face->IsUVDomainDefault()) {
        closedU = surface.IsClosed(1);
        closedV = surface.IsClosed(0);
    } else {
        Box2 own;
        face->GetUVDomain(own);
        if (!Box2Contains(domain, own, false)) {
            return 20;
        }
        rectangle = own;
        // The closures hold only when the face covers the whole domain.
        if (Box2Contains(own, domain, false)) {
            closedU = surface.IsClosed(1);
            closedV = surface.IsClosed(0);
        }
    }

    const double u0 = rectangle.min.x;
    const double v0 = rectangle.min.y;
    const double u1 = rectangle.max.x;
    const double v1 = rectangle.max.y;
    // The sides follow one another round the rectangle: 0 at v0, 1 at u1, 2 at v1, 3 at u0.
    // Opposite sides therefore run in opposite directions, which the orientation of shared edges
    // relies on.
    const std::array<std::array<Point2, 2>, 4> corners = {{{Point2(u0, v0), Point2(u1, v0)},
                                                           {Point2(u1, v0), Point2(u1, v1)},
                                                           {Point2(u1, v1), Point2(u0, v1)},
                                                           {Point2(u0, v1), Point2(u0, v0)}}};
    // Everything is evaluated before the face is touched.
    std::array<Side, 4> kept;
    // Kept sides are packed to the front, so after a dropped side an index into kept no longer
    // equals the rectangle's side number.
    std::uint32_t count = 0;
    for (std::uint32_t k = 0; k < 4; ++k) {
        const Point2& a = corners[k][0];
        const Point2& b = corners[k][1];
        Point3 start;
        Point3 end;
        Point3 middle;
        if (const std::int32_t status = surface.Evaluate(a, 0, nullptr, 0, &start); status != 0) {
            return status;
        }
        if (const std::int32_t status = surface.Evaluate(b, 0, nullptr, 0, &end); status != 0) {
            return status;
        }
        // The middle tells a closed side from a collapsed one. On a full circle of radius 1 start
        // and end coincide but the middle lies 2 away, so the side stays; at a pole all three
        // points coincide and it goes.
        const Point2 half((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
        if (const std::int32_t status = surface.Evaluate(half, 0, nullptr, 0, &middle); status != 0) {
            return status;
        }
        // A pole or a collapsed boundary: both distances within the
        // tolerance.
        if (!(Point3Distance(start, end) > tolerance) && !(Point3Distance(start, middle) > tolerance)) {
            continue;
        }
        Side& side = kept[count];
        if (MakeLineSegment(Point3(a.x, a.y, 0.0), Point3(b.x, b.y, 0.0), 2, side.segment) != 0 || !side.segment) {
            return -1;
        }
        // Taken from k, since the packed index loses the link to the direction of the side.
        side.constantU = k == 1 || k == 3;
        side.start = start;
        ++count;
    }

    if (!face) {
        RkgCountedPtr<RkgSurface> copy;
        if (const std::int32_t status = surface.Clone(copy); status != 0) {
            return status;
        }
        face = RkgCountedPtr<RkFace>(new RkFace(copy.GetPointer(), 1, 0, domain, tolerance));
    } else {
        face->SetOuterLoopIndex(0);
        (void)face->SetUVDomain(domain);
        face->SetTolerance(tolerance);
    }
    const RkgCountedPtr<RkLoop> loop(new RkLoop(1));
    (void)face->AddLoop(loop);

    // The coedge holding the shared edge of each closed direction.
    RkCoEdge* sharedV = nullptr;
    RkCoEdge* sharedU = nullptr;
    std::array<RkCoEdge*, 4> made = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        const Side& side = kept[i];
        RkCoEdge** slot = nullptr;
        // Closed in v means that the sides at v0 and v1 are the same curve on the surface; closed
        // in u pairs those at u0 and u1. A cylinder closed in u gives four coedges on three edges,
        // a torus closed both ways four coedges on two.
        if (closedV && !side.constantU) {
            slot = &sharedV;
        } else if (closedU && side.constantU) {
            slot = &sharedU;
        }
        // Null for the first side of a pair, which makes the edge and fills the slot; the second
        // side finds it there and takes over its edge.
        RkCoEdge* const partner = slot != nullptr ? *slot : nullptr;
        const RkgCountedPtr<RkEdge> edge = partner != nullptr ? partner->Edge() : RkgCountedPtr<RkEdge>(new RkEdge);
        const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
        (void)coedge->SetEdge(edge);
        (void)coedge->SetCurveUVAndOrientation(side.segment.GetPointer(), 1);
        // The second side of a pair runs the other way round the rectangle, so it has to run
        // against the shared edge.
        coedge->SetOrientationWithLoop(partner != nullptr ? 0 : 1);
        (void)loop->AddCoEdge(coedge);
        // A shared edge takes the interval of its last coedge.
        (void)edge->SetInterval(side.segment->GetInterval());
        if (partner != nullptr) {
            coedge->AddNeighbour(partner);
        } else if (slot != nullptr) {
            *slot = coedge.GetPointer();
        }
        made[i] = coedge.GetPointer();
    }

    if (withVertices) {
        // One vertex per corner, corner k starting side k. A shared edge
        // makes its two coedges meet the same vertices at its ends (the
        // seam's ends are the corners the closed direction joins), so the
        // corners it joins are one vertex and the loop chains.
        std::array<std::uint32_t, 4> corner = {0, 1, 2, 3};
        // Follows the links to the corner that stands for its whole group; no shortening of the
        // chains is needed with four entries.
        const auto root = [&corner](std::uint32_t k) {
            while (corner[k] != k) {
                k = corner[k];
            }
            return k;
        };
        const auto join = [&](std::uint32_t a, std::uint32_t b) {
            const std::uint32_t ra = root(a);
            const std::uint32_t rb = root(b);
            if (ra != rb) {
                // Links point to smaller numbers only, so they cannot form a cycle and root comes
                // to an end.
                corner[std::max(ra, rb)] = std::min(ra, rb);
            }
        };
        for (std::uint32_t i = 0; i < count; ++i) {
            for (std::uint32_t j = 0; j < count; ++j) {
                if (i != j && made[i]->GetOrientationWithLoop() == 1 && made[j]->GetOrientationWithLoop() == 0 &&
                    made[i]->Edge() == made[j]->Edge()) {
                    // The two coedges run against each other, so the start of one meets the end of
                    // the other. For a cylinder closed in u, with i = 1 and j = 3, corners 1 and 0
                    // are joined, then 2 and 3: two vertices remain of four.
                    join(i, (j + 1) % count);
                    join((i + 1) % count, j);
                }
            }
        }
        std::array<RkgCountedPtr<RkVertex>, 4> vertices;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t r = root(k);
            // Only group roots get a vertex, so the other entries stay null and must be reached
            // through root.
            if (!vertices[r]) {
                vertices[r] = RkgCountedPtr<RkVertex>(new RkUniqueVertex(kept[r].start, 0.0));
            }
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            RkEdge* const edge = made[i]->Edge().GetPointer();
            // A shared edge comes up twice; its vertices were set on the first visit.
            if (edge->StartVertex()) {
                continue;
            }
            const RkgCountedPtr<RkVertex>& atStart = vertices[root(i)];
            // The last side ends where the first begins. After a dropped side the next kept side's
            // corner stands in for the collapsed one, and a single kept side gets the same vertex
            // at both ends.
            const RkgCountedPtr<RkVertex>& atEnd = vertices[root((i + 1) % count)];
            const bool along = made[i]->GetOrientationWithLoop() == 1;
            edge->SetStartVertex(along ? atStart : atEnd);
            edge->SetEndVertex(along ? atEnd : atStart);
        }
    }
    return 0;
}

std::int32_t RkBrepHealer::CreateBrepDataFromSurface(const RkgSurface& surface, double tolerance,
                                                     RkgCountedPtr<RkBrepData>& out, bool withVertices) {
    // Cleared first, so a caller that gets an error status holds no earlier data.
    out = nullptr;
    RkgCountedPtr<RkFace> face;
    if (const std::int32_t status = BuildDomainFace(surface, tolerance, face, withVertices); status != 0) {
        return status;
    }
    RkBrepData* made = nullptr;
    if (const std::int32_t status = RkBrepData::CreateFromFace(face, 1, nullptr, kDomainDataBehaviour, made);
        status != 0) {
        // Whatever was made before the failure is handed to a counted pointer, which lets it go on
        // return.
        const RkgCountedPtr<RkBrepData> dropped(made);
        return status;
    }
    // A status of 0 without data is still reported as an error, so success means that out is
    // filled.
    if (made == nullptr) {
        return 200;
    }
    out = made;
    palvex::detail::NonNull(out->TopoContext().GetPointer()).SetTolerance(tolerance);
    return 0;
}
