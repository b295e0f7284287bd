/*
 * Turns each loop that has shrunk to a single point at a surface pole into a two-entry loop
 * polygon. The loop's vertex is projected to UV, the surface tells whether that UV is singular and
 * in which direction, and the stripe then spans the surface's domain in that direction. Polygon
 * and flag are appended as a pair, so both arrays keep the same indexing.
 */
#include "triangulation/loops/AddSingularLoopStripes.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

namespace {

constexpr double kPoleProjectionTolerance = 1e-8;

}  // namespace

void AddSingularLoopStripes(RkSolidFaceTessData& tessData, const RkFace& face, const void* /*unused*/) {
    const RkgSurface* const surface = face.Surface().GetPointer();
    RkPoolOfPoints* const pool = tessData.pool.GetPointer();
    // The projection is reached through a function pointer; while that is null, no loop of the
    // face is touched.
    const auto project = palvex::detail::SurfaceProjection().project;
    if (surface == nullptr || pool == nullptr || project == nullptr) {
        return;
    }
    const Box2 domain = surface->GetDomain();
    for (std::uint32_t i = 0; i < face.Loops().size; ++i) {
        const RkLoop* const loop = face.Loops().data[i].GetPointer();
        if (loop == nullptr || !loop->IsSingular()) {
            continue;
        }
        const RkCoEdge* const coedge = loop->CoEdges().data[0].GetPointer();
        const RkgCountedPtr<RkVertex> vertex = coedge->StartVertex();
        if (vertex.GetPointer() == nullptr) {
            RaiseStrongAssert();
        }
        Point3 p;
        vertex->Point(p);
        RkgArray<Point2> uvs;
        if (project(*surface, p, kPoleProjectionTolerance, nullptr, uvs, 1) != 0 || uvs.size == 0) {
            continue;
        }
        const Point2 uv = uvs.data[0];
        bool alongU = false;
        bool singular = false;
        if (surface->TestSingularity(uv, nullptr, &alongU, &singular) != 0 || !singular) {
            continue;
        }
        // The point enters the pool only after both tests have passed, so a skipped loop leaves no
        // point behind.
        const std::uint32_t index = pool->AddPoint3d(p);
        UVFloatPair from{static_cast<float>(uv.x), static_cast<float>(uv.y)};
        UVFloatPair to = from;
        // Only the degenerate coordinate is replaced. With alongU, a u range of 0 to 6 and a pole
        // at (2, 1.5), the entries become (0, 1.5) and (6, 1.5).
        if (alongU) {
            from.u = static_cast<float>(domain.min.x);
            to.u = static_cast<float>(domain.max.x);
        } else {
            from.v = static_cast<float>(domain.min.y);
            to.v = static_cast<float>(domain.max.y);
        }
        RkgCountedPtr<RkStripe> stripe(new RkStripe);
        stripe->pointIndices.Append(index);
        stripe->uvs.Append(from);
        // Both entries name the same pool point: the stripe has no length in space but a full side
        // in UV.
        stripe->pointIndices.Append(index);
        stripe->uvs.Append(to);
        RkArrayOfStripes polygon;
        polygon.stripes.Append(stripe);
        tessData.loopStripes.Append(polygon);
        tessData.loopFlags.Append(1);
    }
}
