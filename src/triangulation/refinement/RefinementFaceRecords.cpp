// The refinement mesh's set-up and its face records: boundary UVs completed
// on the shared edge samples, the UV domain each face is meshed in, the
// seeds at singular corners and the test for a second meshing.

#include <cmath>

#include "brepservices/RkBrepHealerServices.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "triangulation/face/IsSurfaceClosedOnBox.h"
#include "triangulation/refinement/RefinementFaceRecords.h"
#include "triangulation/refinement/RefinementMeshRecords.h"

using palvex::detail::RefinementKey;
using palvex::detail::VisitRefinementFaces;
using palvex::detail::RefinementPoolPoint;

namespace {

constexpr double kSingularityTolerance = 5e-9;

Point3 PoolPoint(const RkPoolOfPoints& pool, std::uint32_t index, double scale) {
    const Point3 p = RefinementPoolPoint(pool, index);
    return Point3(p.x / scale, p.y / scale, p.z / scale);
}

bool IsSingularAt(const RkgSurface& surface, const Point2& uv, bool& constantV) {
    bool singular = false;
    constantV = false;
    const double tolerance = kSingularityTolerance;
    if (surface.TestSingularity(uv, &tolerance, &constantV, &singular) != 0) {
        return false;
    }
    return singular;
}

// The copy of x by whole periods within [lo, hi] nearest to `near`, x when
// the direction is not periodic.
double NearestPeriodicCopy(const RkgSurface& surface, std::uint8_t direction, double x, double near, double lo,
                           double hi) {
    if (!surface.IsPeriodic(direction)) {
        return x;
    }
    const double period = surface.GetPeriod(direction);
    if (!(period > 0.0) || !std::isfinite(period)) {
        return x;
    }
    const double slack = 1e-12 * (std::fabs(lo) + std::fabs(hi) + 1.0);
    double best = x;
    for (const double candidate : {x - period, x + period}) {
        if (candidate >= lo - slack && candidate <= hi + slack &&
            std::fabs(candidate - near) < std::fabs(best - near)) {
            best = candidate;
        }
    }
    return best;
}

// The UV of a boundary point on the face's surface: near the previous UV
// (within the face's UV domain) when there is one and the foot is close
// enough, else the first global solution. False when the point cannot be
// put on the surface.
bool ProjectBoundaryPoint(const RkFace& face, const Box2& domain, const Point3& p, const Point2* previous,
                          double tolerance, double scale, double squaredDistance, Point2& out) {
    const RkgSurface& surface = *face.Surface();
    if (previous != nullptr) {
        // The foot's parameters and distance only: no record of its
        // derivatives, per boundary point.
        std::uint8_t found = 0;
        Point2 foot(0.0, 0.0);
        double distance = 0.0;
        if (surface.ProjectPointFootFrom(domain, p, *previous, &tolerance, found, foot, distance) == 0 &&
            found != 0) {
            const double d = distance * scale;
            if (d * d <= squaredDistance) {
                out = foot;
                return true;
            }
        } else if (found == 0) {
            // A point of a loop on the domain's border has its foot there;
            // the pool's floats can put it a rounding outside, where the
            // search gives up (and the global one costs hundreds of
            // evaluations). The search over a wider domain, its foot taken
            // only that near the border and clamped back onto it, answers
            // when the clamped point is as near.
            const Point2 size = Box2Diagonal(domain);
            const double wu = 1e-2 * size.x;
            const double wv = 1e-2 * size.y;
            const Box2 wide(Point2(domain.min.x - wu, domain.min.y - wv), Point2(domain.max.x + wu, domain.max.y + wv));
            if (std::isfinite(wu) && std::isfinite(wv) &&
                surface.ProjectPointFootFrom(wide, p, *previous, &tolerance, found, foot, distance) == 0 &&
                found != 0) {
                const Point2 clamped = Box2ClampPoint(domain, foot);
                Point3 s(0.0, 0.0, 0.0);
                if (std::fabs(clamped.x - foot.x) <= 1e-6 * size.x && std::fabs(clamped.y - foot.y) <= 1e-6 * size.y &&
                    surface.Evaluate(clamped, 0, &tolerance, 0, &s) == 0) {
                    const double d = Point3Distance(s, p) * scale;
                    if (d * d <= squaredDistance) {
                        out = clamped;
                        return true;
                    }
                }
            }
        }
    }
    RkgArray<SurfaceProjectionResult> solutions;
    if (surface.FindProjections(p, 0, nullptr, &tolerance, 0, solutions) != 0 || solutions.size == 0) {
        return false;
    }
    out = solutions.data[0].uv;
    if (previous != nullptr) {
        // A point on the seam is found on either side of it; the boundary
        // goes on from the previous UV, so it takes the side next to it (a
        // loop closing at the period must not jump back to its start).
        const Box2 domain = surface.GetDomain();
        out.x = NearestPeriodicCopy(surface, 1, out.x, previous->x, domain.min.x, domain.max.x);
        out.y = NearestPeriodicCopy(surface, 0, out.y, previous->y, domain.min.y, domain.max.y);
    }
    return true;
}

// Whether a loop's first point may be found by a local search on the face:
// a B-spline that neither wraps, nor closes within `closeness` (two sides
// of a seam hold the point), nor collapses a corner (a pole holds it at
// every parameter of its side). There the global search sorts the point
// out, grid over the whole surface; elsewhere it would be spent per loop.
bool LocalFirstPoints(const RkgSurface& surface, const double* tolerance, double closeness) {
    if (surface.GetType() != RkgTypeBSplineSurface || surface.IsPeriodic(0) || surface.IsPeriodic(1) ||
        surface.IsClosed(0, closeness) || surface.IsClosed(1, closeness)) {
        return false;
    }
    const Box2 d = surface.GetDomain();
    for (const Point2& corner : {d.min, Point2(d.max.x, d.min.y), d.max, Point2(d.min.x, d.max.y)}) {
        bool constantV = false;
        bool singular = false;
        if (surface.TestSingularity(corner, tolerance, &constantV, &singular) != 0 || singular) {
            return false;
        }
    }
    return true;
}

// The start of that local search: the nearest of the face domain's corners
// and centre (a loop's first point is most often a corner). False when none
// evaluates.
bool FirstPointStart(const RkgSurface& surface, const Box2& faceDomain, const Point3& p, const double* tolerance,
                     Point2& out) {
    if (!(faceDomain.min.x <= faceDomain.max.x) || !(faceDomain.min.y <= faceDomain.max.y)) {
        return false;
    }
    const Box2& d = faceDomain;
    const Point2 starts[5] = {d.min, Point2(d.max.x, d.min.y), d.max, Point2(d.min.x, d.max.y),
                              Point2((d.min.x + d.max.x) / 2, (d.min.y + d.max.y) / 2)};
    double best = 0.0;
    bool any = false;
    for (const Point2& start : starts) {
        Point3 s(0.0, 0.0, 0.0);
        if (surface.Evaluate(start, 0, tolerance, 0, &s) != 0) {
            continue;
        }
        const double squared = Point3SquaredDistance(s, p);
        if (!any || squared < best) {
            best = squared;
            out = start;
            any = true;
        }
    }
    return any;
}

}  // namespace

void RefinementMeshState::Initialize(const RkgCountedPtr<RkBrepData>& data,
                                     const RkgCountedPtr<RkNormalizedPoolOfPoints>& sharedPool, double distance,
                                     double angleRadians, double refinement,
                                     const RkGraphicParameters& graphicParameters) {
    if (brepData.GetPointer() != data.GetPointer()) {
        brepData = data;
    }
    if (pool.GetPointer() != sharedPool.GetPointer()) {
        pool = sharedPool;
    }
    squaredDistance = distance * distance;
    angle = angleRadians;
    angleCosine = std::cos(angleRadians);
    refinementValue = refinement;
    parameters = graphicParameters;
    // The records of an earlier run lived in the arena; the results they own
    // go with them.
    for (RefinementFaceRecord* record = faceRecords; record != nullptr; record = record->next) {
        record->ReleaseResult();
    }
    faceRecords = nullptr;
    arena.Reset();
    edgeSampleLists.RemoveAll();
    vertexPoints.RemoveAll();
    sampler.Bind(brepData, pool, &arena, squaredDistance, angleCosine);
    if (brepData.IsNull()) {
        return;
    }
    // A single face without loops is rebuilt with boundary loops, unless its
    // surface closes on itself (closed both ways, or one way with both
    // corners singular, like a sphere).
    const RkBrepData::ConnexList& connexes = static_cast<const RkBrepData&>(*brepData).Connexes();
    if (connexes.size != 1 || connexes.data[0].IsNull()) {
        return;
    }
    const RkConnex::ShellList& shells = connexes.data[0]->Shells();
    if (shells.size != 1 || shells.data[0].IsNull()) {
        return;
    }
    const RkShell::FaceList& faces = shells.data[0]->Faces();
    if (faces.size != 1 || faces.data[0].IsNull() || faces.data[0]->Loops().size != 0 ||
        faces.data[0]->Surface().IsNull()) {
        return;
    }
    const RkgSurface& surface = *faces.data[0]->Surface();
    const double tolerance = brepData->GetTolerance();
    const Box2 domain = surface.GetDomain();
    const bool closedU = IsSurfaceClosedOnBox(surface, domain, 1, tolerance) != 0;
    const bool closedV = IsSurfaceClosedOnBox(surface, domain, 0, tolerance) != 0;
    bool constantV = false;
    const bool poles = IsSingularAt(surface, domain.min, constantV) && IsSingularAt(surface, domain.max, constantV);
    const bool needsRebuild = !((closedU && closedV) || (closedU != closedV && poles));
    if (!needsRebuild) {
        return;
    }
    RkgCountedPtr<RkBrepData> rebuilt;
    if (CreateBrepDataFromSurface(surface, tolerance, rebuilt, 1) == 0 && !rebuilt.IsNull()) {
        brepData = rebuilt;
        sampler.Bind(brepData, pool, &arena, squaredDistance, angleCosine);
    }
}

std::int32_t RefinementMeshState::BuildFaceRecords() {
    faceRecords = nullptr;
    if (brepData.IsNull()) {
        return -1;
    }
    RkBrepData& data = *brepData;
    const double scale = data.GetScale();
    const double tolerance = palvex::detail::RefinementLengthTolerance(data.GetTolerance(), squaredDistance, scale);
    RefinementFaceRecord* tail = nullptr;
    bool missingList = false;
    const std::int32_t walked = VisitRefinementFaces(data, [&](RkFace& face, std::uint8_t faceSense,
                                          std::uint32_t faceIndex) -> std::int32_t {
        if (face.Surface().IsNull()) {
            return 0;
        }
        const bool sameSense = faceSense == 1;
        Box2 box;
        Box2InitEmpty(box);
        bool abandoned = false;
        // Unknown (-1) until a loop's first point asks.
        int localFirstPoints = -1;
        const RkFace::LoopList& loops = face.Loops();
        for (std::uint32_t l = 0; l < loops.size && !abandoned; ++l) {
            const RkLoop& loop = *loops[static_cast<std::int32_t>(l)].Get();
            if (loop.GetOrientationWithSurface() == 2) {
                return -1;
            }
            const bool loopSense = loop.GetOrientationWithSurface() == 1;
            bool hasPrevious = false;
            Point2 previous;
            const RkLoop::CoEdgeList& coedges = loop.CoEdges();
            for (std::uint32_t k = 0; k < coedges.size && !abandoned; ++k) {
                const RkCoEdge& coedge = *coedges[static_cast<std::int32_t>(k)].Get();
                std::uintptr_t value = 0;
                if (coedge.Edge().IsNull() ||
                    !edgeSampleLists.Lookup(RefinementKey(coedge.Edge().GetPointer()), value)) {
                    // An edge the sampling could not sample abandons its
                    // face only.
                    missingList = true;
                    abandoned = true;
                    break;
                }
                EdgeSampleList& list = *reinterpret_cast<EdgeSampleList*>(value);
                const bool sense = coedge.GetOrientationWithLoop() == 1;
                const bool isForward = sense != (sameSense != loopSense);
                Point2*& uvs = isForward ? list.uvA : list.uvB;
                if (list.count == 0) {
                    continue;
                }
                if (uvs != nullptr) {
                    for (std::uint32_t i = 0; i < list.count; ++i) {
                        Box2AddPoint(box, uvs[i], true);
                    }
                    previous = uvs[sense ? list.count - 1 : 0];
                    hasPrevious = true;
                    continue;
                }
                Point2* filled = arena.AllocateArray<Point2>(list.count);
                if (filled == nullptr) {
                    return -1;
                }
                const RkgSurface* own = face.Surface().GetPointer();
                Box2 faceDomain;
                face.GetUVDomain(faceDomain);
                for (std::uint32_t step = 0; step < list.count; ++step) {
                    const std::uint32_t i = sense ? step : list.count - 1 - step;
                    Point2 uv;
                    if (hasPrevious && step == 0) {
                        uv = previous;
                    } else {
                        const Point3 p = PoolPoint(*pool, list.poolIndices[i], scale);
                        if (!hasPrevious && localFirstPoints < 0) {
                            const double closeness = std::fmax(tolerance, std::sqrt(squaredDistance) / scale);
                            localFirstPoints = LocalFirstPoints(*own, &tolerance, closeness) ? 1 : 0;
                        }
                        Point2 start;
                        const bool started = hasPrevious || (localFirstPoints == 1 &&
                                                             FirstPointStart(*own, faceDomain, p, &tolerance, start));
                        if (!hasPrevious && started) {
                            previous = start;
                        }
                        if (!ProjectBoundaryPoint(face, faceDomain, p, started ? &previous : nullptr,
                                                  tolerance, scale, squaredDistance, uv)) {
                            abandoned = true;
                            break;
                        }
                    }
                    filled[i] = uv;
                    previous = uv;
                    hasPrevious = true;
                    Box2AddPoint(box, uv, true);
                }
                if (!abandoned) {
                    // Stored only once complete, so that an abandoned
                    // face leaves the other side free to fill it.
                    uvs = filled;
                    (isForward ? list.surfaceA : list.surfaceB) = own;
                }
            }
        }
        if (abandoned) {
            return 0;
        }
        auto* record = arena.AllocateArray<RefinementFaceRecord>(1);
        if (record == nullptr) {
            return -1;
        }
        new (record) RefinementFaceRecord();
        record->tolerance = tolerance;
        record->scale = scale;
        record->face = &face;
        record->sameSense = sameSense ? 1 : 0;
        record->arena = &arena;
        record->faceIndex = faceIndex;
        if (tail == nullptr) {
            faceRecords = record;
        } else {
            tail->next = record;
        }
        tail = record;
        const RkgSurface& surface = *face.Surface();
        record->closedU = surface.IsClosed(1) ? 1 : 0;
        record->closedV = surface.IsClosed(0) ? 1 : 0;
        record->domain = surface.GetDomain();
        if (box.min.x <= box.max.x && box.min.y <= box.max.y) {
            const Point2 size = Box2Diagonal(box);
            if (record->closedU == 0) {
                record->domain.min.x = box.min.x - 0.1 * size.x;
                record->domain.max.x = box.max.x + 0.1 * size.x;
            }
            if (record->closedV == 0) {
                record->domain.min.y = box.min.y - 0.1 * size.y;
                record->domain.max.y = box.max.y + 0.1 * size.y;
            }
        }
        return 0;
    });
    return walked != 0 ? walked : (missingList ? -1 : 0);
}

void SeedSingularCorners(RefinementFaceRecord& record) {
    if (record.face == nullptr || record.face->Surface().IsNull()) {
        return;
    }
    const RkgSurface& surface = *record.face->Surface();
    const Box2 d = surface.GetDomain();
    const auto at = [&d](double s, double t) {
        return Point2((1.0 - s) * d.min.x + s * d.max.x, (1.0 - t) * d.min.y + t * d.max.y);
    };
    const auto add = [&record](const Point2& p) {
        if (record.seedCount < 6) {
            record.seeds[record.seedCount++] = p;
        }
    };
    bool constantV = false;
    if (IsSingularAt(surface, d.min, constantV)) {
        add(d.min);
        add(!constantV ? at(0.0, 1.0 / 3.0) : at(1.0 / 3.0, 0.0));
        add(!constantV ? at(0.0, 2.0 / 3.0) : at(2.0 / 3.0, 0.0));
    }
    if (IsSingularAt(surface, d.max, constantV)) {
        add(d.max);
        add(!constantV ? at(1.0, 1.0 / 3.0) : at(1.0 / 3.0, 1.0));
        add(!constantV ? at(1.0, 2.0 / 3.0) : at(2.0 / 3.0, 1.0));
    }
}

bool FaceNeedsRemesh(const RefinementFaceRecord& record, const RkMapPtrToPtr& edgeMap) {
    if (record.face == nullptr) {
        return false;
    }
    const RkFace::LoopList& loops = record.face->Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop::CoEdgeList& coedges = loops.data[l]->CoEdges();
        for (std::uint32_t k = 0; k < coedges.size; ++k) {
            const RkCoEdge* coedge = coedges.data[k].GetPointer();
            std::uintptr_t value = 0;
            if (coedge == nullptr || coedge->GetNeighbour() == nullptr || coedge->Edge().IsNull() ||
                !edgeMap.Lookup(RefinementKey(coedge->Edge().GetPointer()), value)) {
                continue;
            }
            // Only a neighbour's change asks for a second meshing: a list this
            // face rebuilt itself (its seams) already holds its own points,
            // and meshing onto it again would prescribe the face its own
            // output.
            const auto* list = reinterpret_cast<const EdgeSampleList*>(value);
            if (list->modified != 0 && list->ownerRecord != &record) {
                return true;
            }
        }
    }
    return false;
}
