/*
 * Moves the edge samples of one face into the global Delaunay engine as vertices, links them into
 * boundary rings, and adds interior points where the boundary gives too few. The engine's uScale
 * and vScale must be set first, since vertices are stored in scaled parameters while samples and
 * seeds arrive unscaled. Loading fills face.loops, the engine's parameter box and the list of
 * folded seams. The periodic axes are then resolved from those rings, and the interior grid is
 * laid over the box, away from the rings.
 */
#include "triangulation/refinement/FaceBoundaryLoading.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementWords.h"

namespace {

DelaunayEngineState& E() { return delaunayEngine; }

const RkgSurface& SurfaceOf(const RefinementFaceRecord& face) {
    if (face.face == nullptr || face.face->Surface().GetPointer() == nullptr) {
        RaiseStrongAssert();
    }
    return *face.face->Surface().GetPointer();
}

// The result is in scaled space units like the pool points, so tolerances compared with it must be
// multiplied by face.scale too, as tol3 is in LoadFaceBoundary.
Point3 EvaluateScaled(const RkgSurface& s, const Point2& uv, const RefinementFaceRecord& face) {
    Point3 p(0.0, 0.0, 0.0);
    s.Evaluate(uv, 0, &face.tolerance, 0, &p);
    return Point3(p.x * face.scale, p.y * face.scale, p.z * face.scale);
}

// The index is the offset of the point's first float, not a point number. With 9 floats, 6 is the
// last valid index (9 - 6 = 3) and 7 raises. The subtraction form cannot wrap, whereas index + 3
// could for an index near the 32-bit limit.
Point3 PoolPoint(const RkPoolOfPoints& pool, std::uint32_t index) {
    const RkgArray<float>& c = pool.Coordinates;
    if (index >= c.size || c.size - index < 3) {
        RaiseStrongAssert();
    }
    return Point3(c.data[index], c.data[index + 1], c.data[index + 2]);
}

// Compares axis by axis, so it accepts a cube and not a ball. The comparison is strict: a
// tolerance of 0 matches nothing, not even equal points.
bool Within(const Point3& a, const Point3& b, double tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

// Works on unscaled parameters, so it must run before a point is multiplied by uScale and vScale.
// An axis that is not periodic is left as it is.
void WrapPeriodic(Point2& uv) {
    const DelaunayEngineState& e = E();
    const Box2& d = e.periodicDomain;
    auto wrap = [](double& x, double lo, double hi) { FoldIntoPeriod(x, lo, hi, hi - lo); };
    if (e.uPeriodic) {
        wrap(uv.x, d.min.x, d.max.x);
    }
    if (e.vPeriodic) {
        wrap(uv.y, d.min.y, d.max.y);
    }
}

const Point2& At(const Point2* array, std::uint32_t count, std::uint32_t i) {
    if (i >= count) {
        RaiseStrongAssert();
    }
    return array[i];
}

// The pole correction of the boundary point k of an edge of n points.
Point2 CorrectAtPole(const Point2* uvs, std::uint32_t n, std::uint32_t k, const Point2& corner,
                     const Point2& third) {
    // The pole is a whole side of the parameter domain, and corner and third are two points of
    // that side. If their u differs, the side runs along u and v is fixed on it; otherwise the
    // roles change.
    const bool alongU = corner.x != third.x;
    // With two samples the edge is taken to run straight to the pole. For a side at v = 90 and the
    // samples (30, 0) and (0, 90), the pole sample becomes (30, 90): u from the other end, v from
    // the side.
    if (n == 2) {
        const Point2& other = uvs[k == 0 ? 1 : 0];
        return alongU ? Point2(other.x, corner.y) : Point2(corner.x, other.y);
    }
    // With more samples, the line through the two nearest the end is extended to the pole side,
    // and the end sample's own parameters are not used. Samples (30, 60) and (30, 30) next to a
    // pole side at v = 90 give (30, 90).
    if (n > 2 && k == 0) {
        return IntersectUVLines(uvs[1], uvs[2], corner, third);
    }
    if (n > 2 && k == n - 1) {
        return IntersectUVLines(uvs[n - 2], uvs[n - 3], corner, third);
    }
    // A sample between the ends that falls on the pole keeps its parameters.
    return uvs[k];
}

// The map is keyed by the edge's address, so both coedges of an edge get the same list. Null means
// the edge has no samples.
EdgeSampleList* ListOf(RkMapPtrToPtr& edgeMap, const RkCoEdge& coedge) {
    std::uintptr_t value = 0;
    const RkEdge* edge = coedge.Edge().GetPointer();
    if (edge == nullptr || !edgeMap.Lookup(reinterpret_cast<std::uintptr_t>(edge), value) || value == 0) {
        return nullptr;
    }
    return reinterpret_cast<EdgeSampleList*>(value);
}

// Here uv is unscaled while du, dv and the vertex are scaled. Being near in space is not enough:
// two samples at one space point but a tenth of the domain or more apart in u or v, the short way
// round on a periodic axis, stay separate vertices.
bool CloseInSpaceAndUV(MeshVertex* v, const Point3& p, const Point2& uv, double tol3, double du, double dv) {
    const DelaunayEngineState& e = E();
    return v != nullptr && Within(p, Point3(v->x, v->y, v->z), tol3) &&
           PeriodicGapU(uv.x * e.uScale, v->u) < du / 10.0 && PeriodicGapV(uv.y * e.vScale, v->v) < dv / 10.0;
}

// The coedges that LoadFaceBoundary left out as folded seams; the edge
// update after the refinement skips the same ones.
RkgArray<const RkCoEdge*>& FoldedSeams() {
    // One list serves the whole process. It describes the face loaded last, so questions about a
    // face's seams must be asked before the next LoadFaceBoundary.
    static RkgArray<const RkCoEdge*> seams;
    return seams;
}

// An edge used by two coedges of the face whose two UV sides coincide once
// folded into the periodic domain: the seam of a face wrapped round a
// periodic axis. Both sides would load onto the same vertices and give each
// a second loop successor; in the periodic mesh the seam is no boundary.
bool IsFoldedSeam(const RkFace& face, const RkCoEdge& coedge, const EdgeSampleList& samples) {
    const DelaunayEngineState& e = E();
    if ((!e.uPeriodic && !e.vPeriodic) || samples.uvA == nullptr || samples.uvB == nullptr || samples.count == 0) {
        return false;
    }
    // A seam edge is walked twice by the same face, so a single use rules it out before the
    // samples are compared.
    std::uint32_t uses = 0;
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop* loop = face.Loops().data[l].GetPointer();
        for (std::uint32_t c = 0; loop != nullptr && c < loop->CoEdges().size; ++c) {
            const RkCoEdge* other = loop->CoEdges().data[c].GetPointer();
            if (other != nullptr && other->Edge().GetPointer() == coedge.Edge().GetPointer()) {
                uses += 1;
            }
        }
    }
    if (uses < 2) {
        return false;
    }
    for (std::uint32_t k = 0; k < samples.count; ++k) {
        Point2 a = samples.uvA[k];
        Point2 b = samples.uvB[k];
        WrapPeriodic(a);
        WrapPeriodic(b);
        // Folding may leave one side at the low end of the period and the other at the high end.
        // The periodic gap still gives 0 for them: with a period of 360 and scale 1, |0 - 360|
        // exceeds 180 and becomes |360 - 360|. The limit 1e-12 is squared, so the sides may differ
        // by less than 1e-6 in the scaled plane.
        const double gu = PeriodicGapU(a.x * e.uScale, b.x * e.uScale);
        const double gv = PeriodicGapV(a.y * e.vScale, b.y * e.vScale);
        if (gu * gu + gv * gv >= 1e-12) {
            return false;
        }
    }
    return true;
}

bool IsListedFoldedSeam(const RkCoEdge* coedge) {
    const RkgArray<const RkCoEdge*>& seams = FoldedSeams();
    for (std::uint32_t i = 0; i < seams.size; ++i) {
        if (seams.data[i] == coedge) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsFoldedSeamCoEdge(const RkCoEdge* coedge) { return coedge != nullptr && IsListedFoldedSeam(coedge); }

bool IsFoldedSeamLoop(const RkLoop& loop) {
    for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
        if (!IsListedFoldedSeam(loop.CoEdges().data[c].GetPointer())) {
            return false;
        }
    }
    // A loop without coedges is not a seam loop, so LoadFaceBoundary still counts it as a loop.
    return loop.CoEdges().size != 0;
}

void ClearFoldedSeams() { FoldedSeams().size = 0; }

// Sets the scales from the lengths of the two first derivatives at one point, so that equal steps
// in the scaled plane cover about equal lengths in space there. The product of the scales stays 1.
// With lu = 100 and lv = 1, l is 2, uScale is 10 and vScale is 0.1. A zero or infinite derivative
// has no usable ratio and throws.
void ComputeUVAnisotropy(const RkgSurface& surface, double tolerance) {
    const Point2 uv = Box2PointAt(surface.GetDomain(), 0.47, 0.53);
    Point3 grid[4];
    surface.Evaluate(uv, 1, &tolerance, 0, grid);
    // Entry 1 is d/dv, entry 2 d/du.
    const double lv = std::sqrt(Vector3Dot(grid[1], grid[1]));
    const double lu = std::sqrt(Vector3Dot(grid[2], grid[2]));
    if (lu == 0.0 || lv == 0.0 || !std::isfinite(lu) || !std::isfinite(lv)) {
        throw RkDelaunayException();
    }
    const double l = std::log10(lu / lv);
    E().uScale = std::pow(10.0, l / 2.0);
    E().vScale = std::pow(10.0, -l / 2.0);
}

namespace {

// The parameter box of the face's edge samples on its own surface; false
// when the face has none.
bool FaceSampleBox(const RefinementFaceRecord& face, RkMapPtrToPtr& edgeMap, Box2& box) {
    // The box starts inside out, so the first sample sets both corners. Samples are taken
    // unfolded, so on a periodic surface the box may reach past the domain.
    box = Box2(Point2(DBL_MAX, DBL_MAX), Point2(-DBL_MAX, -DBL_MAX));
    bool any = false;
    for (std::uint32_t l = 0; l < face.face->Loops().size; ++l) {
        const RkLoop* loop = face.face->Loops().data[l].GetPointer();
        if (loop == nullptr) {
            continue;
        }
        const bool loopSense = loop->GetOrientationWithSurface() == 1;
        for (std::uint32_t c = 0; c < loop->CoEdges().size; ++c) {
            const RkCoEdge* coedge = loop->CoEdges().data[c].GetPointer();
            const EdgeSampleList* samples = coedge != nullptr ? ListOf(edgeMap, *coedge) : nullptr;
            if (samples == nullptr) {
                continue;
            }
            const bool forward = coedge->GetOrientationWithLoop() == 1;
            // This repeats the rule by which SampleEdges decided which side of the edge is A, and
            // the two must stay in step. A forward coedge in a face of sense 1 and a loop of sense
            // 0 is flipped once, so its parameters are in uvB.
            const bool effective = forward != ((face.sameSense != 0) != loopSense);
            const Point2* uvs = effective ? samples->uvA : samples->uvB;
            for (std::uint32_t k = 0; uvs != nullptr && k < samples->count; ++k) {
                box.min.x = std::fmin(box.min.x, uvs[k].x);
                box.min.y = std::fmin(box.min.y, uvs[k].y);
                box.max.x = std::fmax(box.max.x, uvs[k].x);
                box.max.y = std::fmax(box.max.y, uvs[k].y);
                any = true;
            }
        }
    }
    return any;
}

}  // namespace

// Replaces the first-derivative scales by ones based on curvature, so that a step sagging by
// chordHeight is equally long in u and v in the scaled plane. The first-derivative scales are set
// beforehand and stay in force when the result is false. chordHeight is compared with unscaled
// surface derivatives, so it is in the surface's own units.
bool ComputeChordMetric(const RefinementFaceRecord& face, RkMapPtrToPtr& edgeMap, double chordHeight) {
    const RkgSurface& s = SurfaceOf(face);
    ComputeUVAnisotropy(s, face.tolerance);
    Box2 box;
    if (!(chordHeight > 0.0)) {
        return false;
    }
    // A face without loops covers its surface's domain.
    if (!FaceSampleBox(face, edgeMap, box)) {
        box = s.GetDomain();
    }
    const double du = box.max.x - box.min.x;
    const double dv = box.max.y - box.min.y;
    if (!(du > 0.0) || !(dv > 0.0)) {
        return false;
    }
    // The largest normal second derivative in each direction over a grid of
    // the box: the chord between parameter steps t apart sags by about
    // t^2 |S_tt . n| / 8.
    constexpr int kGrid = 5;
    double bendU = 0.0;
    double bendV = 0.0;
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j) {
            // The probes sit at cell centres, at 0.1, 0.3 and so on to 0.9 of the box, and so stay
            // off its border, where a pole would leave no normal.
            const Point2 uv(box.min.x + du * (i + 0.5) / kGrid, box.min.y + dv * (j + 0.5) / kGrid);
            Point3 d[9];
            if (s.Evaluate(uv, 2, &face.tolerance, 0, d) != 0) {
                continue;
            }
            // Entry 3i + j is d^(i+j) / du^i dv^j.
            Point3 n = Vector3Cross(d[3], d[1]);
            const double length = std::sqrt(Vector3Dot(n, n));
            // A point without a normal is left out. If no point has one, both bends stay 0, both
            // directions count as flat and the earlier scales remain.
            if (!(length > 0.0) || !std::isfinite(length)) {
                continue;
            }
            n = Point3(n.x / length, n.y / length, n.z / length);
            bendU = std::fmax(bendU, std::fabs(Vector3Dot(d[6], n)));
            bendV = std::fmax(bendV, std::fabs(Vector3Dot(d[2], n)));
        }
    }
    // Solves sag = t^2 * bend / 8 for t and caps it at the box width. On a cylinder of radius 2
    // with u in radians, bendU is 2, and a chord height of 0.01 gives stepU = sqrt(0.04) = 0.2.
    // The rulings do not bend, so stepV is the full height.
    const double stepU = bendU > 0.0 ? std::fmin(du, std::sqrt(8.0 * chordHeight / bendU)) : du;
    const double stepV = bendV > 0.0 ? std::fmin(dv, std::sqrt(8.0 * chordHeight / bendV)) : dv;
    const bool flatU = stepU >= du;
    const bool flatV = stepV >= dv;
    if ((flatU && flatV) || !std::isfinite(stepU) || !std::isfinite(stepV)) {
        return false;
    }
    // uScale / vScale = stepV / stepU with uScale * vScale = 1.
    const double l = std::log10(stepV / stepU);
    E().uScale = std::pow(10.0, l / 2.0);
    E().vScale = std::pow(10.0, -l / 2.0);
    return true;
}

// Takes unscaled parameters and returns the number of the vertex, counted from 1. If FindVertex
// finds one, that vertex is returned unchanged with the pool index it already has, and poolIndex
// goes unused. Otherwise a new vertex is stored with scaled parameters.
std::int32_t AddRefinementVertex(const Point2& uv, const Point3& point, std::uint32_t poolIndex,
                                 bool* sameSurfacePoint, MeshVertex** out, const double* tolerance3d) {
    DelaunayEngineState& e = E();
    // The refinement words sit behind the record only in refinement mode.
    if (e.vertexDoubles != 8) {
        RaiseStrongAssert();
    }
    bool same = false;
    bool* flag = sameSurfacePoint != nullptr ? sameSurfacePoint : &same;
    MeshVertex* found = nullptr;
    const std::int32_t number = FindVertex(uv.x, uv.y, flag, point.x, point.y, point.z, &found, tolerance3d);
    if (number > 0 && found != nullptr) {
        if (out != nullptr) {
            *out = found;
        }
        return number;
    }
    *flag = false;
    auto* v = static_cast<MeshVertex*>(AllocPoolItem(e.vertexPool));
    v->u = uv.x * e.uScale;
    v->v = uv.y * e.vScale;
    v->x = point.x;
    v->y = point.y;
    v->z = point.z;
    v->pointIndex = static_cast<std::int32_t>(poolIndex);
    ClearVertexAuxIndex(v);
    RefineData(v)[0] = 0;
    RefineData(v)[1] = 0;
    // The engine's box is in scaled parameters and grows here with each new vertex. SeedDomainGrid
    // later lays its grid over it.
    e.uMin = std::fmin(e.uMin, v->u);
    e.uMax = std::fmax(e.uMax, v->u);
    e.vMin = std::fmin(e.vMin, v->v);
    e.vMax = std::fmax(e.vMax, v->v);
    e.vertexCount += 1;
    v->number = e.vertexCount;
    palvex::detail::IndexVertex(v);
    if (out != nullptr) {
        *out = v;
    }
    return v->number;
}

// Meets the infinite lines and not the segments, so the result may lie beyond a or b, which is how
// CorrectAtPole extends an edge. If no intersection is found, the answer is c, which for a pole is
// its corner.
Point2 IntersectUVLines(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
    const Point3 pa(a.x, a.y, 0.0);
    const Point3 da(b.x - a.x, b.y - a.y, 0.0);
    const Point3 pc(c.x, c.y, 0.0);
    const Point3 dc(d.x - c.x, d.y - c.y, 0.0);
    double t1 = 0.0;
    double t2 = 0.0;
    if (RkgIntersectLines(pa, da, pc, dc, t1, t2) != 0) {
        return c;
    }
    return Point2(a.x + t1 * (b.x - a.x), a.y + t1 * (b.y - a.y));
}

// Both values are scaled, and so is the period they are compared with. On a periodic axis the
// shorter way round counts: with a period of 360 and scale 1, 350 and 10 are 20 apart, not 340.
// This holds for values less than a period and a half apart, as folded ones are.
double PeriodicGapU(double a, double b) {
    const DelaunayEngineState& e = E();
    double g = std::fabs(a - b);
    const double period = e.uPeriod * e.uScale;
    if (e.uPeriodic && g > period / 2.0) {
        g = std::fabs(g - period);
    }
    return g;
}

double PeriodicGapV(double a, double b) {
    const DelaunayEngineState& e = E();
    double g = std::fabs(a - b);
    const double period = e.vPeriod * e.vScale;
    if (e.vPeriodic && g > period / 2.0) {
        g = std::fabs(g - period);
    }
    return g;
}

// Builds two forms of the boundary: links between vertices with a BoundaryLoop node for each ring,
// and the number list. In the list each loop has a flag (1 for loop orientation 0), then its
// vertex numbers, then the first number again, with -1 between loops. Corners appear once for each
// coedge that meets there: a triangle of three two-point edges gives 0, 1, 2, 2, 3, 3, 1, 1.
std::int32_t LoadFaceBoundary(RefinementFaceRecord& face, RkMapPtrToPtr& edgeMap,
                              RkgCountedPtr<RkNormalizedPoolOfPoints>& pool, RkgArray<std::int32_t>& list) {
    DelaunayEngineState& e = E();
    const RkgSurface& s = SurfaceOf(face);
    RkNormalizedPoolOfPoints* points = pool.GetPointer();
    if (points == nullptr || face.arena == nullptr) {
        RaiseStrongAssert();
    }
    const double tol3 = face.tolerance * face.scale;
    const Box2 domain = s.GetDomain();
    const double du = (domain.max.x - domain.min.x) * e.uScale;
    const double dv = (domain.max.y - domain.min.y) * e.vScale;

    // Seeds come in threes, one group for each pole and two groups at most. The first seed of a
    // group gives the pole's point in space.
    const std::uint32_t groups = face.seedCount >= 6 ? 2 : (face.seedCount >= 3 ? 1 : 0);
    Point3 polePoint[2];
    bool matched[2] = {false, false};
    for (std::uint32_t g = 0; g < groups; ++g) {
        polePoint[g] = EvaluateScaled(s, face.seeds[3 * g], face);
    }

    // This pass also checks that every coedge has a sample list. It returns before a vertex or
    // list entry is added, and the passes below dereference ListOf without testing it again.
    std::uint64_t total = 0;
    for (std::uint32_t l = 0; l < face.face->Loops().size; ++l) {
        const RkLoop* loop = face.face->Loops().data[l].GetPointer();
        if (loop == nullptr) {
            RaiseStrongAssert();
        }
        for (std::uint32_t c = 0; c < loop->CoEdges().size; ++c) {
            const RkCoEdge* coedge = loop->CoEdges().data[c].GetPointer();
            const EdgeSampleList* samples = coedge != nullptr ? ListOf(edgeMap, *coedge) : nullptr;
            if (samples == nullptr) {
                return -1;
            }
            total += samples->count;
        }
    }
    if (total + 10 > list.capacity && total + 10 <= UINT32_MAX) {
        list.SetCapacity(static_cast<std::uint32_t>(total + 10));
    }
    // The seams are gathered before loading starts, because IsFoldedSeamLoop needs the answer for
    // all coedges of a loop at once.
    ClearFoldedSeams();
    for (std::uint32_t l = 0; l < face.face->Loops().size; ++l) {
        const RkLoop& loop = *face.face->Loops().data[l].GetPointer();
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            const RkCoEdge& coedge = *loop.CoEdges().data[c].GetPointer();
            if (IsFoldedSeam(*face.face, coedge, *ListOf(edgeMap, coedge))) {
                FoldedSeams().Append(&coedge);
            }
        }
    }

    std::uint32_t loopsCounted = 0;
    for (std::uint32_t l = 0; l < face.face->Loops().size; ++l) {
        const RkLoop& loop = *face.face->Loops().data[l].GetPointer();
        // Skipped loops are not counted, so a face with no other loops is treated at the end like
        // one without a boundary.
        if (loop.IsSingular() || IsFoldedSeamLoop(loop)) {
            continue;
        }
        loopsCounted += 1;
        if (list.size != 0) {
            list.Append(-1);
        }
        list.Append(loop.GetOrientationWithSurface() == 0 ? 1 : 0);
        // A folded seam cuts the loop into rings (a cylinder's two rims);
        // each ring closes on its own first vertex.
        MeshVertex* first = nullptr;
        MeshVertex* prev = nullptr;
        const RkCoEdge* ringCoedge = nullptr;
        bool cut = false;
        std::int32_t firstNumber = 0;
        // Links the last vertex of a ring back to its first. Nothing is done when the ring already
        // ended on its first vertex, since the link would point a vertex at itself.
        auto closeRing = [&]() {
            if (first != nullptr && prev != first) {
                SetLoopNext(prev, first);
                SetLoopCoedge(prev, ringCoedge);
            }
        };
        const bool loopSense = loop.GetOrientationWithSurface() == 1;
        const std::uint32_t coedgeCount = loop.CoEdges().size;
        for (std::uint32_t j = 0; j < coedgeCount; ++j) {
            const RkCoEdge& coedge = *loop.CoEdges().data[j].GetPointer();
            if (IsListedFoldedSeam(&coedge)) {
                cut = true;
                continue;
            }
            const EdgeSampleList& samples = *ListOf(edgeMap, coedge);
            const bool forward = coedge.GetOrientationWithLoop() == 1;
            const bool effective = forward != ((face.sameSense != 0) != loopSense);
            const Point2* uvs = effective ? samples.uvA : samples.uvB;
            const std::uint32_t n = samples.count;
            if (n == 0) {
                continue;
            }
            if (uvs == nullptr || samples.poolIndices == nullptr) {
                RaiseStrongAssert();
            }
            const std::uint32_t entry = forward ? 0 : n - 1;
            const std::uint32_t exit = forward ? n - 1 : 0;
            for (std::uint32_t step = 0; step < n; ++step) {
                const std::uint32_t k = forward ? step : n - 1 - step;
                Point2 uv = At(uvs, n, k);
                const Point3 p = PoolPoint(*points, samples.poolIndices[k]);
                bool atPole = false;
                for (std::uint32_t g = 0; g < groups; ++g) {
                    if (Within(polePoint[g], p, tol3)) {
                        matched[g] = true;
                        atPole = true;
                        // The correction comes before the fold because it extends a line through
                        // the edge's raw samples. Folding them first could put one of them a
                        // period away and turn the line.
                        uv = CorrectAtPole(uvs, n, k, face.seeds[3 * g], face.seeds[3 * g + 1]);
                        break;
                    }
                }
                WrapPeriodic(uv);
                // After a seam, the ring is closed only if the next coedge starts somewhere else.
                // On a cylinder, the top rim's first sample is far from the bottom rim's last
                // vertex, so the bottom ring closes and a new one begins. The flag is cleared
                // right after, so just the first sample following a seam is tested.
                if (cut && k == entry && !CloseInSpaceAndUV(prev, p, uv, tol3, du, dv)) {
                    closeRing();
                    first = nullptr;
                    prev = nullptr;
                }
                cut = false;
                MeshVertex* vertex = nullptr;
                // Neighbouring edges may give slightly different parameters for their common
                // corner. Taking the previous vertex at an entry, and the first one at the loop's
                // last exit, keeps that corner a single vertex and the ring connected.
                if (k == entry && CloseInSpaceAndUV(prev, p, uv, tol3, du, dv)) {
                    vertex = prev;
                } else if (j == coedgeCount - 1 && k == exit && CloseInSpaceAndUV(first, p, uv, tol3, du, dv)) {
                    vertex = first;
                } else {
                    bool same = false;
                    AddRefinementVertex(uv, p, samples.poolIndices[k], &same, &vertex, nullptr);
                }
                if (atPole) {
                    SetSingularVertex(vertex);
                }
                // A ring starts here. Its node comes from the face's arena and goes to the head of
                // the list, so face.loops runs in reverse order of loading.
                if (prev == nullptr) {
                    first = vertex;
                    ringCoedge = &coedge;
                    auto* node = static_cast<BoundaryLoop*>(face.arena->Allocate(sizeof(BoundaryLoop)));
                    if (node == nullptr) {
                        RaiseStrongAssert();
                    }
                    node->next = face.loops;
                    node->first = vertex;
                    node->loopSense = loopSense ? 1 : 0;
                    face.loops = node;
                } else if (prev != vertex) {
                    // A vertex carries the link and the coedge of the segment that leaves it.
                    // Repeated samples of one vertex are passed over, so no vertex follows itself.
                    SetLoopNext(prev, vertex);
                    SetLoopCoedge(prev, &coedge);
                }
                prev = vertex;
                list.Append(vertex->number);
                if (firstNumber == 0) {
                    firstNumber = vertex->number;
                }
            }
        }
        if (first != nullptr) {
            closeRing();
            list.Append(firstNumber);
        }
    }

    // A pole that no boundary sample touched is not on the boundary, so its three seeds are loaded
    // as singular vertices.
    for (std::uint32_t g = 0; g < groups; ++g) {
        if (matched[g]) {
            continue;
        }
        // One point for the group: the pole is one point in space, and its
        // collapsed triangles then name it twice, which tells them apart.
        const std::uint32_t index = points->AddPoint3d(polePoint[g]);
        for (std::uint32_t i = 0; i < 3; ++i) {
            Point2 uv = face.seeds[3 * g + i];
            WrapPeriodic(uv);
            MeshVertex* vertex = nullptr;
            AddRefinementVertex(uv, polePoint[g], index, nullptr, &vertex, nullptr);
            SetSingularVertex(vertex);
        }
    }

    // Without a boundary, nine singular vertices at 1/6, 1/2 and 5/6 of each axis start the mesh.
    // On a domain of 0 to 360 they lie at 60, 180 and 300, so neighbours are 120 apart, less than
    // the half period beyond which the gap is measured the other way round.
    if (loopsCounted == 0) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const Point2 uv = Box2PointAt(domain, (i + 0.5) / 3.0, (j + 0.5) / 3.0);
                const Point3 p = EvaluateScaled(s, uv, face);
                const std::uint32_t index = points->AddPoint3d(p);
                MeshVertex* vertex = nullptr;
                AddRefinementVertex(uv, p, index, nullptr, &vertex, nullptr);
                SetSingularVertex(vertex);
            }
        }
    }
    return 0;
}

// Decides from the loaded rings whether a periodic axis really has to be treated as such, so it
// must run after LoadFaceBoundary. A face without rings keeps its axes periodic.
void ResolvePeriodicAxes(RefinementFaceRecord& face) {
    DelaunayEngineState& e = E();
    if ((!e.uPeriodic && !e.vPeriodic) || face.loops == nullptr) {
        return;
    }
    const Box2 d = SurfaceOf(face).GetDomain();
    struct Axis {
        double low, high, width;
        bool markLow = false, markHigh = false, wraps = false;
    };
    Axis au{d.min.x * e.uScale, d.max.x * e.uScale, (d.max.x - d.min.x) * e.uScale};
    Axis av{d.min.y * e.vScale, d.max.y * e.vScale, (d.max.y - d.min.y) * e.vScale};
    // Notes on which side of the period the boundary meets the low end, and whether a segment
    // jumps over more than half of it. On an axis of 0 to 360, the segment 315 to 0 wraps and
    // marks the high side, as its end really stands for 360. The segment 350 to 10 crosses without
    // stopping on the seam and marks both sides.
    auto mark = [](Axis& ax, double a, double b) {
        if (a == ax.low && b != ax.low) {
            (b <= ax.width / 2.0 ? ax.markLow : ax.markHigh) = true;
        }
        if (b == ax.low && a != ax.low) {
            (a <= ax.width / 2.0 ? ax.markLow : ax.markHigh) = true;
        }
        if (std::fabs(a - b) > ax.width / 2.0) {
            ax.wraps = true;
            if (a != ax.low && a != ax.high && b != ax.low && b != ax.high) {
                ax.markLow = true;
                ax.markHigh = true;
            }
        }
    };
    for (const BoundaryLoop* loop = face.loops; loop != nullptr; loop = loop->next) {
        ForEachLoopSegment(*loop, [&](MeshVertex* a, MeshVertex* b) {
            if (e.uPeriodic) {
                mark(au, a->u, b->u);
            }
            if (e.vPeriodic) {
                mark(av, a->v, b->v);
            }
        });
    }
    // Empties the box on both axes, even if one alone is moved, so growByLoops has to refit both.
    // Without this the old low coordinate would stay in the box.
    auto rebox = [&]() {
        e.uMin = DBL_MAX;
        e.vMin = DBL_MAX;
        e.uMax = -DBL_MAX;
        e.vMax = -DBL_MAX;
    };
    auto growByLoops = [&]() {
        for (const BoundaryLoop* loop = face.loops; loop != nullptr; loop = loop->next) {
            ForEachLoopSegment(*loop, [&](MeshVertex* a, MeshVertex*) {
                e.uMin = std::fmin(e.uMin, a->u);
                e.uMax = std::fmax(e.uMax, a->u);
                e.vMin = std::fmin(e.vMin, a->v);
                e.vMax = std::fmax(e.vMax, a->v);
            });
            // A lone vertex without a successor forms no segment, so the walk above does not reach
            // it.
            if (loop->first != nullptr && LoopNext(loop->first) == nullptr) {
                MeshVertex* a = loop->first;
                e.uMin = std::fmin(e.uMin, a->u);
                e.uMax = std::fmax(e.uMax, a->u);
                e.vMin = std::fmin(e.vMin, a->v);
                e.vMax = std::fmax(e.vMax, a->v);
            }
        }
    };
    auto moveLowToHigh = [&](bool alongU, const Axis& ax) {
        for (const BoundaryLoop* loop = face.loops; loop != nullptr; loop = loop->next) {
            ForEachLoopSegment(*loop, [&](MeshVertex* a, MeshVertex*) {
                double& c = alongU ? a->u : a->v;
                if (c == ax.low) {
                    c = ax.high;
                }
            });
        }
    };
    if (e.uPeriodic) {
        // An axis no segment wraps round becomes a plain one. If the seam is met from the high
        // side only, its vertices move from low to high and the axis becomes plain too: a patch at
        // 270, 315 and 0 turns into 270, 315 and 360. In the remaining cases, such as a full rim,
        // it stays periodic.
        if (!au.wraps) {
            e.uPeriodic = 0;
        } else if (au.markHigh && !au.markLow) {
            e.uPeriodic = 0;
            rebox();
            moveLowToHigh(true, au);
            growByLoops();
        }
    }
    if (e.vPeriodic) {
        if (!av.wraps) {
            e.vPeriodic = 0;
        } else if (av.markHigh && !av.markLow) {
            e.vPeriodic = 0;
            rebox();
            moveLowToHigh(false, av);
            growByLoops();
        }
    }
}

// Measures in space against the straight chords between ring vertices, in scaled units. The limit
// is strict, and a face without rings is near nothing.
bool IsNearBoundary(RefinementFaceRecord& face, const Point3& point, double distance) {
    for (const BoundaryLoop* loop = face.loops; loop != nullptr; loop = loop->next) {
        bool near = false;
        ForEachLoopSegment(*loop, [&](MeshVertex* a, MeshVertex* b) {
            // The visitor returns nothing and so cannot stop the walk; once a near segment is
            // known, the others are passed over without measuring.
            if (near) {
                return;
            }
            double d = 0.0;
            if (RkgDistancePointSegment(Point3(a->x, a->y, a->z), Point3(b->x, b->y, b->z), point, d) == 0 &&
                d < distance) {
                near = true;
            }
        });
        if (near) {
            return true;
        }
    }
    return false;
}

std::int32_t SeedDomainGrid(RefinementFaceRecord& face, RkgCountedPtr<RkNormalizedPoolOfPoints>& pool,
                            double maxDeviationSquared) {
    const DelaunayEngineState& e = E();
    RkNormalizedPoolOfPoints* points = pool.GetPointer();
    if (points == nullptr) {
        RaiseStrongAssert();
    }
    const RkgSurface& s = SurfaceOf(face);
    // The box is copied before the loop, because adding a vertex may change the engine's own
    // limits and the grid must not shift under way.
    const Box2 box(Point2(e.uMin, e.vMin), Point2(e.uMax, e.vMax));
    const double near = std::sqrt(maxDeviationSquared);
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            // The fractions run from 0 to 0.9, so the high border gets no points. On a full period
            // from 0 to 360 this gives 0 to 324, and the seam is not seeded twice.
            const Point2 q = Box2PointAt(box, i / 10.0, j / 10.0);
            // The box is in scaled parameters, while the surface and AddRefinementVertex expect
            // unscaled ones.
            const Point2 uv(q.x / e.uScale, q.y / e.vScale);
            const Point3 p = EvaluateScaled(s, uv, face);
            // Points too close to the boundary would make thin triangles against it. The test
            // looks at distance alone, so a grid point outside the rings but within the box is
            // still added.
            if (IsNearBoundary(face, p, near)) {
                continue;
            }
            const std::uint32_t index = points->AddPoint3d(p);
            AddRefinementVertex(uv, p, index, nullptr, nullptr, &face.tolerance);
        }
    }
    return 0;
}
