#include "triangulation/refinement/SurfaceQualityRefinement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <queue>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgSurfaceFoot.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/engine/VertexInsertion.h"
#include "triangulation/refinement/EdgeFlip3D.h"
#include "triangulation/refinement/LoopEdgeRefinement.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementWords.h"
#include "triangulation/refinement/SurfaceMeshInsertion.h"

namespace {

const DelaunayEngineState& E() { return delaunayEngine; }

constexpr std::int32_t kChangedIterationLimit = 10000;
constexpr std::int32_t kEncroachmentLimit = 1000;
constexpr std::int32_t kUnrefinableLimit = 4;

Point2 Unwrapped(MeshSlot corner) {
    const DelaunayEngineState& e = E();
    const MeshVertex* v = CornerVertex(corner);
    Point2 p(v->u, v->v);
    if (CornerTag(corner) & 1u) {
        p.x += e.uPeriod;
    }
    if (CornerTag(corner) & 2u) {
        p.y += e.vPeriod;
    }
    return p;
}

Point2 Folded(Point2 p) {
    const DelaunayEngineState& e = E();
    const Box2& d = e.periodicDomain;
    if (e.uPeriodic) {
        if (p.x < d.min.x) {
            p.x += e.uPeriod;
        } else if (p.x >= d.max.x) {
            p.x -= e.uPeriod;
        }
    }
    if (e.vPeriodic) {
        if (p.y < d.min.y) {
            p.y += e.vPeriod;
        } else if (p.y >= d.max.y) {
            p.y -= e.vPeriod;
        }
    }
    return p;
}

Point2 Unscaled(const Point2& p) { return Point2(p.x / E().uScale, p.y / E().vScale); }

bool Skipped(MeshTriangle* t) {
    return t == E().outerTriangle || HasRefineFlag(t, kOutsideFlag) || HasRefineFlag(t, kSmallFlag);
}

double SquaredDistanceAt(const Point3& g, const Point2& uv, const RkgSurface& surface, const RefinementFaceRecord& face,
                         const double* tolerance) {
    Point3 s(0.0, 0.0, 0.0);
    if (surface.Evaluate(Unscaled(uv), 0, tolerance, 0, &s, 1, 1) != 0) {
        return -1.0;
    }
    s = Point3(s.x * face.scale, s.y * face.scale, s.z * face.scale);
    return Point3SquaredDistance(s, g);
}

// The squared distance of the flat point g from the surface, uv its guess;
// -1 when the surface does not evaluate there. The surface point at the
// guess is only an upper bound: where the parametrisation shears (towards a
// pole, along a torus's tube) it lies well aside of g's foot, and refining
// by it would meet a far tighter bound than the one asked. So a distance at
// or above the bound is taken again from g's projection, started at the
// guess; any surface point's distance bounds g's from above, so the smaller
// one stands. A singular corner's UV does not stand for its neighbourhood at
// all: there the projection is always made. Below the bound (squared) the
// caller reads no exact value: any surface point nearer settles it.
double SquaredSag(const Point3& g, Point2 uv, bool singular, const RkgSurface& surface,
                  const RefinementFaceRecord& face, const double* tolerance, double boundSquared) {
    // A sphere answers the distance itself, exactly and without a search.
    if (surface.GetType() == RkgTypeSphere) {
        double distance = 0.0;
        if (static_cast<const RkgSphere&>(surface).DistanceInClosedForm(
                Point3(g.x / face.scale, g.y / face.scale, g.z / face.scale), distance)) {
            return (distance * face.scale) * (distance * face.scale);
        }
    }
    double atGuess = -1.0;
    if (!singular) {
        atGuess = SquaredDistanceAt(g, uv, surface, face, tolerance);
        if (atGuess < boundSquared) {
            return atGuess;
        }
    }
    // Only the foot's distance is read. The search may stop at the first
    // surface point within the bound: that settles the test, and a measure
    // below the bound is never a candidate, whatever its value.
    std::uint8_t found = 0;
    Point2 foot(0.0, 0.0);
    double footDistance = 0.0;
    RkgProjectPointFootWithin(surface, surface.GetDomain(),
                              Point3(g.x / face.scale, g.y / face.scale, g.z / face.scale), Unscaled(uv), tolerance,
                              std::sqrt(boundSquared) / face.scale, found, foot, footDistance);
    if (found == 0 || !std::isfinite(footDistance)) {
        return singular ? SquaredDistanceAt(g, uv, surface, face, tolerance) : atGuess;
    }
    const double atFoot = (footDistance * face.scale) * (footDistance * face.scale);
    return singular ? atFoot : std::fmin(atGuess, atFoot);
}

// Edge midpoints' sags by the exact bits of what they are measured from
// (point, guess, singular corner): a midpoint is measured again for each
// triangle that takes its edge, and for every triangle around an insertion
// or a flip that keeps the edge. The measure is a function of those alone
// while one face refines, so a remembered one is the one it would give.
class MidpointSags {
public:
    template <class Measure>
    double Find(const Point3& m, const Point2& uv, bool singular, Measure measure) {
        const std::uint64_t words[kWords] = {std::bit_cast<std::uint64_t>(m.x), std::bit_cast<std::uint64_t>(m.y),
                                             std::bit_cast<std::uint64_t>(m.z), std::bit_cast<std::uint64_t>(uv.x),
                                             std::bit_cast<std::uint64_t>(uv.y)};
        const std::uint8_t flag = singular ? 1 : 0;
        const std::size_t hash = Hash(words, flag);
        for (std::size_t i = hash & mask_; used_.size() != 0 && used_[i] != 0; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.singular == flag && std::memcmp(slot.words, words, sizeof words) == 0) {
                return slot.sag;
            }
        }
        const double sag = measure();
        if (2 * (count_ + 1) > used_.size()) {
            Grow();
        }
        Place(words, flag, sag, hash);
        return sag;
    }

private:
    static constexpr std::size_t kWords = 5;
    static constexpr std::size_t kFirstSlots = 1024;
    // Bounded memory: past this the table starts again, which only costs
    // measuring again.
    static constexpr std::size_t kMostSlots = std::size_t{1} << 21;
    struct Slot {
        std::uint64_t words[kWords];
        double sag;
        std::uint8_t singular;
    };

    static std::size_t Hash(const std::uint64_t (&words)[kWords], std::uint8_t flag) noexcept {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ flag;
        for (const std::uint64_t w : words) {
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        return static_cast<std::size_t>(h);
    }

    void Place(const std::uint64_t (&words)[kWords], std::uint8_t flag, double sag, std::size_t hash) {
        std::size_t i = hash & mask_;
        while (used_[i] != 0) {
            i = (i + 1) & mask_;
        }
        Slot& slot = slots_[i];
        std::memcpy(slot.words, words, sizeof words);
        slot.sag = sag;
        slot.singular = flag;
        used_[i] = 1;
        count_ += 1;
    }

    // The slots' storage is left uninitialised: only the used marks are
    // cleared.
    void Grow() {
        const std::size_t size = used_.empty() ? kFirstSlots : std::min(2 * used_.size(), kMostSlots);
        std::unique_ptr<Slot[]> oldSlots(new Slot[size]);
        oldSlots.swap(slots_);
        std::vector<std::uint8_t> oldUsed(size, 0);
        oldUsed.swap(used_);
        mask_ = size - 1;
        count_ = 0;
        if (size == oldUsed.size()) {
            return;
        }
        for (std::size_t i = 0; i < oldUsed.size(); ++i) {
            if (oldUsed[i] != 0) {
                const Slot& slot = oldSlots[i];
                Place(slot.words, slot.singular, slot.sag, Hash(slot.words, slot.singular));
            }
        }
    }

    std::unique_ptr<Slot[]> slots_;
    std::vector<std::uint8_t> used_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

// The worst of the centroid's and the three edge midpoints' sag: an edge
// across the curvature sags about half as much again as the centroid.
double SquaredDeviation(MeshTriangle* t, const RkgSurface& surface, const RefinementFaceRecord& face,
                        const double* tolerance, double boundSquared, MidpointSags* midpoints = nullptr) {
    Point2 uv[3];
    Point3 p[3];
    bool singular[3];
    for (int i = 0; i < 3; ++i) {
        uv[i] = Unwrapped(t->corner[i]);
        MeshVertex* v = CornerOf(t, i);
        p[i] = Point3(v->x, v->y, v->z);
        singular[i] = IsSingularVertex(v);
    }
    // The edge midpoints first, each against the bound (their sags are
    // remembered for the triangles across). The centroid then only counts
    // where it exceeds both the bound and the worst midpoint: below that a
    // surface point of its guess settles the maximum without a projection.
    double worst = 0.0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const Point3 m((p[i].x + p[j].x) / 2, (p[i].y + p[j].y) / 2, (p[i].z + p[j].z) / 2);
        const Point2 at = Folded(Point2((uv[i].x + uv[j].x) / 2, (uv[i].y + uv[j].y) / 2));
        const bool touchesSingular = singular[i] || singular[j];
        auto measure = [&]() {
            return SquaredSag(m, at, touchesSingular, surface, face, tolerance, boundSquared);
        };
        const double sag = midpoints != nullptr ? midpoints->Find(m, at, touchesSingular, measure) : measure();
        if (sag < 0.0) {
            return sag;
        }
        worst = std::fmax(worst, sag);
    }
    const Point3 g(p[0].x / 3 + p[1].x / 3 + p[2].x / 3, p[0].y / 3 + p[1].y / 3 + p[2].y / 3,
                   p[0].z / 3 + p[1].z / 3 + p[2].z / 3);
    const double centroid =
        SquaredSag(g, Folded(Point2((uv[0].x + uv[1].x + uv[2].x) / 3, (uv[0].y + uv[1].y + uv[2].y) / 3)),
                   singular[0] || singular[1] || singular[2], surface, face, tolerance, std::fmax(boundSquared, worst));
    return centroid < 0.0 ? centroid : std::fmax(worst, centroid);
}

// The plane the angles are measured in: the parameter plane scaled by the
// face's chord metric, where a well-shaped triangle is one that keeps the
// chord height however far it stretches in space along a flat direction.
// A triangle at a singular vertex (a pole, whose UV does not stand for its
// point) is measured in space.
bool InPlane(MeshTriangle* t) {
    if (!palvex::detail::PlaneMeasures()) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (IsSingularVertex(CornerOf(t, i))) {
            return false;
        }
    }
    return true;
}

struct Corners {
    Point3 o;
    Point3 d;
    Point3 a;
};

Corners CornersOf(const TriangleHandle& h, bool plane) {
    if (!plane) {
        return {SpacePoint(Origin(h)), SpacePoint(Destination(h)), SpacePoint(Apex(h))};
    }
    const Point2 o = Unwrapped(OriginSlot(h));
    const Point2 d = Unwrapped(DestinationSlot(h));
    const Point2 a = Unwrapped(ApexSlot(h));
    return {Point3(o.x, o.y, 0.0), Point3(d.x, d.y, 0.0), Point3(a.x, a.y, 0.0)};
}

// Turns h so that its edge Origin -> Destination is the triangle's shortest.
TriangleHandle ToShortestEdge(TriangleHandle h, bool plane) {
    const Corners c = CornersOf(h, plane);
    const double od = Point3SquaredDistance(c.o, c.d);
    const double da = Point3SquaredDistance(c.d, c.a);
    const double ao = Point3SquaredDistance(c.a, c.o);
    if (ao <= da && da <= od) {
        return PrevEdge(h);
    }
    if (da <= od) {
        return NextEdge(h);
    }
    if (ao <= od) {
        return PrevEdge(h);
    }
    return h;
}

bool HasEdgeBelow(MeshTriangle* t, double l) {
    const double l2 = l * l;
    for (int i = 0; i < 3; ++i) {
        if (Point3SquaredDistance(SpacePoint(CornerOf(t, i)), SpacePoint(CornerOf(t, (i + 1) % 3))) < l2) {
            return true;
        }
    }
    return false;
}

// The angle at h's apex; false when it cannot be computed or is 0.
bool ApexAngleOf(const TriangleHandle& h, bool plane, double& theta) {
    const Corners c = CornersOf(h, plane);
    const Point3& o = c.o;
    const Point3& d = c.d;
    const Point3& a = c.a;
    theta = 0.0;
    const Point3 toOrigin(o.x - a.x, o.y - a.y, o.z - a.z);
    const Point3 toDestination(d.x - a.x, d.y - a.y, d.z - a.z);
    return Vector3Angle(toOrigin, toDestination, theta) == 0 && theta != 0.0;
}

double ApexAngle(const TriangleHandle& h, bool plane) {
    double theta = 0.0;
    if (!ApexAngleOf(h, plane, theta)) {
        throw RkDelaunayException();
    }
    return theta;
}

// The radius-edge ratio of t, in the plane where t is measured there; a
// triangle that a 3D-located insertion left flat in the plane is measured
// in space.
double RadiusEdgeRatio(MeshTriangle* t) {
    double theta = 0.0;
    if (InPlane(t) && ApexAngleOf(ToShortestEdge({t, 0}, true), true, theta)) {
        return 1.0 / (2.0 * std::sin(theta));
    }
    return 1.0 / (2.0 * std::sin(ApexAngle(ToShortestEdge({t, 0}, false), false)));
}

bool IsLoopCorner(MeshVertex* o, MeshVertex* d, MeshVertex* a) {
    if (!IsOnLoop(o) || !IsOnLoop(d) || !IsOnLoop(a)) {
        return false;
    }
    const bool between = (LoopNext(d) == a && LoopNext(a) == o) || (LoopNext(o) == a && LoopNext(a) == d);
    return between || IsSingularVertex(a);
}

Point2 CentreGuess(const TriangleHandle& h) {
    const DelaunayEngineState& e = E();
    const Point2 o = Unwrapped(OriginSlot(h));
    Point2 d = Unwrapped(DestinationSlot(h));
    Point2 a = Unwrapped(ApexSlot(h));
    auto toward = [](double& x, double ref, double period) {
        if (std::fabs(ref - x) > 0.4 * period) {
            x += ref <= x ? -period : period;
        }
    };
    if (e.uPeriodic) {
        toward(d.x, o.x, e.uPeriod);
        toward(a.x, o.x, e.uPeriod);
    }
    if (e.vPeriodic) {
        toward(d.y, o.y, e.vPeriod);
        toward(a.y, o.y, e.vPeriod);
    }
    return Folded(Point2((o.x + d.x + a.x) / 3, (o.y + d.y + a.y) / 3));
}

enum class PlaneCentreKind { None, OffSurface, OnSurface };

// The circumcentre of h's triangle in the scaled plane (folded into the
// periodic domain): OnSurface with its surface point, OffSurface where the
// surface has no point for it, None for a triangle flat in the plane.
PlaneCentreKind PlaneCentre(const TriangleHandle& h, const RkgSurface& surface, const RefinementFaceRecord& face,
                            const double* tolerance, Point2& uv, Point3& point) {
    const DelaunayEngineState& e = E();
    const Corners c = CornersOf(h, true);
    const double bx = c.d.x - c.o.x;
    const double by = c.d.y - c.o.y;
    const double cx = c.a.x - c.o.x;
    const double cy = c.a.y - c.o.y;
    const double den = 2.0 * (bx * cy - by * cx);
    if (den == 0.0 || !std::isfinite(den)) {
        return PlaneCentreKind::None;
    }
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    uv = Point2(c.o.x + (cy * b2 - by * c2) / den, c.o.y + (bx * c2 - cx * b2) / den);
    // A far centre may lie periods away: its image nearest the domain first.
    const Box2& d = e.periodicDomain;
    uv = Folded(Point2(NearestPeriodicImage(uv.x, (d.min.x + d.max.x) / 2, e.uPeriodic != 0, e.uPeriod),
                       NearestPeriodicImage(uv.y, (d.min.y + d.max.y) / 2, e.vPeriodic != 0, e.vPeriod)));
    const Point2 raw = Unscaled(uv);
    if (!std::isfinite(raw.x) || !std::isfinite(raw.y)) {
        return PlaneCentreKind::None;
    }
    const Box2 domain = surface.GetDomain();
    if ((!e.uPeriodic && (raw.x < domain.min.x || raw.x > domain.max.x)) ||
        (!e.vPeriodic && (raw.y < domain.min.y || raw.y > domain.max.y))) {
        return PlaneCentreKind::OffSurface;
    }
    Point3 s(0.0, 0.0, 0.0);
    if (surface.Evaluate(raw, 0, tolerance, 0, &s, 1, 1) != 0) {
        return PlaneCentreKind::OffSurface;
    }
    point = Point3(s.x * face.scale, s.y * face.scale, s.z * face.scale);
    return PlaneCentreKind::OnSurface;
}

// The centroid of h's triangle in the scaled plane and its surface point.
bool PlaneCentroid(const TriangleHandle& h, const RkgSurface& surface, const RefinementFaceRecord& face,
                   const double* tolerance, Point2& uv, Point3& point) {
    const Corners c = CornersOf(h, true);
    uv = Folded(Point2((c.o.x + c.d.x + c.a.x) / 3, (c.o.y + c.d.y + c.a.y) / 3));
    Point3 s(0.0, 0.0, 0.0);
    if (surface.Evaluate(Unscaled(uv), 0, tolerance, 0, &s, 1, 1) != 0) {
        return false;
    }
    point = Point3(s.x * face.scale, s.y * face.scale, s.z * face.scale);
    return true;
}

// Whether the point at scaled uv falls on a triangle of the face (not on a
// vertex), located as the insertion will locate it, from the engine's
// recent triangle.
bool FallsOnFaceFromRecent(const Point2& uv, const Point3& point, double l) {
    const DelaunayEngineState& e = E();
    MeshVertex probe{};
    probe.u = uv.x;
    probe.v = uv.y;
    probe.x = point.x;
    probe.y = point.y;
    probe.z = point.z;
    TriangleHandle at;
    ChooseLocateStart(&probe.u, at, nullptr);
    std::int32_t r = LocatePoint(&probe.u, at, nullptr, nullptr);
    if (!HasRefineFlag(at.tri, kSmallFlag)) {
        r = LocatePointOnSurfaceMesh(probe, at, l);
    }
    if (r != InTriangle && r != OnEdge) {
        return false;
    }
    if (at.tri == e.outerTriangle || HasRefineFlag(at.tri, kOutsideFlag)) {
        return false;
    }
    if (r == OnEdge && (IsOuter(Opposite(at)) || HasRefineFlag(Opposite(at).tri, kOutsideFlag))) {
        return false;
    }
    // The walk goes by the 3D point and stops at the face's border when the
    // point lies beyond it: the triangle found must hold the point in the
    // plane too.
    const Corners c = CornersOf(at, true);
    const double pu = NearestPeriodicImage(uv.x, c.o.x, e.uPeriodic != 0, e.uPeriod);
    const double pv = NearestPeriodicImage(uv.y, c.o.y, e.vPeriodic != 0, e.vPeriod);
    const double area = (c.d.x - c.o.x) * (c.a.y - c.o.y) - (c.d.y - c.o.y) * (c.a.x - c.o.x);
    if (area == 0.0) {
        return false;
    }
    const double w0 = ((c.d.x - pu) * (c.a.y - pv) - (c.d.y - pv) * (c.a.x - pu)) / area;
    const double w1 = ((c.a.x - pu) * (c.o.y - pv) - (c.a.y - pv) * (c.o.x - pu)) / area;
    const double w2 = 1.0 - w0 - w1;
    constexpr double kSlack = 1e-6;
    return w0 >= -kSlack && w1 >= -kSlack && w2 >= -kSlack;
}

// FallsOnFaceFromRecent, first from `near` (the worst triangle, beside
// which its points lie): the recent triangle is the last insertion's,
// anywhere in the mesh, and the walk from it across the mesh grew with the
// mesh. A point the walk from near finds on the face is on it whichever way
// it is reached (the triangle that holds it, in space and in the plane),
// and the insertion that follows sets the recent triangle anew. A point it
// does not find there is located again from the recent triangle as before:
// what the next locations start from is where that walk ends.
bool FallsOnFace(const Point2& uv, const Point3& point, double l, MeshTriangle* near) {
    DelaunayEngineState& e = delaunayEngine;
    MeshTriangle* const recent = e.recentTriangle;
    if (near != nullptr && near != recent) {
        e.recentTriangle = near;
        if (FallsOnFaceFromRecent(uv, point, l)) {
            return true;
        }
        e.recentTriangle = recent;
    }
    return FallsOnFaceFromRecent(uv, point, l);
}

// The 3D circumcentre of h's triangle (h on its shortest edge in space)
// projected onto the surface: its scaled UV and surface point.
void PlaceInSpace(const TriangleHandle& h, const RkgSurface& surface, const RefinementFaceRecord& face,
                  const double* tol, double l, Point2& uv, Point3& point) {
    const DelaunayEngineState& e = E();
    const double theta = ApexAngle(h, false);
    const Point3 po = SpacePoint(Origin(h));
    const Point3 pd = SpacePoint(Destination(h));
    const Point3 pa = SpacePoint(Apex(h));
    const double len = Point3Distance(po, pd);
    const double radius = len / (2.0 * std::sin(theta));
    const double height = std::sqrt(std::fmax(0.0, radius * radius - len * len / 4.0));
    Point3 n = Vector3Cross(Point3(pd.x - po.x, pd.y - po.y, pd.z - po.z),
                            Point3(pa.x - po.x, pa.y - po.y, pa.z - po.z));
    Vector3Normalize(n);
    Point3 dir = Vector3Cross(Point3(po.x - pd.x, po.y - pd.y, po.z - pd.z), n);
    Vector3Normalize(dir);
    const Point3 m((po.x + pd.x) / 2, (po.y + pd.y) / 2, (po.z + pd.z) / 2);
    const double side = Vector3Dot(dir, Point3(pa.x - m.x, pa.y - m.y, pa.z - m.z)) < 0.0 ? -1.0 : 1.0;
    const Point3 centre(m.x + side * dir.x * height, m.y + side * dir.y * height, m.z + side * dir.z * height);
    const Point3 unscaledCentre(centre.x / face.scale, centre.y / face.scale, centre.z / face.scale);

    // The foot's parameters are all that is read of a projection.
    Point2 footUV(0.0, 0.0);
    double footDistance = 0.0;
    std::uint8_t found = 0;
    surface.ProjectPointFootFrom(surface.GetDomain(), unscaledCentre, Unscaled(CentreGuess(h)), tol, found, footUV,
                                 footDistance);
    if (found != 0) {
        Point3 s(0.0, 0.0, 0.0);
        Point3 normal(0.0, 0.0, 0.0);
        if (surface.Evaluate(footUV, 0, tol, 0, &s, 1, 1) == 0 &&
            surface.EvaluateNormal(footUV, tol, 0, normal) == 0) {
            s = Point3(s.x * face.scale, s.y * face.scale, s.z * face.scale);
            double distance = 0.0;
            if (RkgDistancePointToLine(s, normal, centre, distance) == 0 && distance > l) {
                found = 0;
            }
        }
    }
    if (found == 0) {
        RkgArray<SurfaceProjectionResult> all;
        surface.ProjectPointAll(unscaledCentre, 1, nullptr, tol, 0, all);
        if (all.size == 0) {
            throw RkDelaunayException();
        }
        footUV = all.data[0].uv;
    }
    Point3 s(0.0, 0.0, 0.0);
    if (surface.Evaluate(footUV, 0, tol, 0, &s, 1, 1) != 0) {
        // The same triangle would be chosen again without end.
        throw RkDelaunayException();
    }
    point = Point3(s.x * face.scale, s.y * face.scale, s.z * face.scale);
    uv = Point2(footUV.x * e.uScale, footUV.y * e.vScale);
}

enum class Measure { Deviation, Ratio };

struct Candidate {
    double value;
    std::int64_t rank;
    MeshTriangle* triangle;
};

// Lower priority: the smaller value, or of equal values the later in the
// pool walk.
struct LaterCandidate {
    bool operator()(const Candidate& a, const Candidate& b) const {
        return a.value < b.value || (a.value == b.value && a.rank > b.rank);
    }
};

using CandidateHeap = std::priority_queue<Candidate, std::vector<Candidate>, LaterCandidate>;

bool IsLive(const MeshTriangle* t) { return t->corner[0] != 0 && QualityOf(t) != nullptr; }

double& MeasureOf(MeshTriangle* t, Measure measure) {
    TriangleQuality* q = QualityOf(t);
    return measure == Measure::Deviation ? q->squaredDeviation : q->radiusEdgeRatio;
}

struct RefinementCandidates {
    explicit RefinementCandidates(const ItemPool& pool) : walk(pool) {}

    // A measure below the bound is never chosen either: the loop refines
    // the worst only when it is at or above its bound, and a top below it
    // ends the phase as an empty heap does.
    void Push(CandidateHeap& heap, MeshTriangle* t, double value, double bound) {
        // Never chosen: the loop wants a measure above 0.
        if (value > 0.0 && !(value < bound)) {
            heap.push({value, walk.Rank(t), t});
        }
    }

    // The deviation of every changed triangle measured and queued; the
    // ratios wait for the loop to need them.
    void TakeChanged(const RkgSurface& surface, const RefinementFaceRecord& face, const double* tolerance,
                     double boundSquared) {
        for (std::size_t i = 0; i < changed.size(); ++i) {
            MeshTriangle* t = changed[i];
            if (!IsLive(t) || Skipped(t)) {
                continue;
            }
            TriangleQuality* q = QualityOf(t);
            if (q->squaredDeviation < 0.0) {
                q->squaredDeviation = SquaredDeviation(t, surface, face, tolerance, boundSquared, &midpoints);
            }
            Push(byDeviation, t, q->squaredDeviation, boundSquared);
            ratioPending.push_back(t);
        }
        changed.clear();
    }

    // The ratio of every triangle changed since the last call measured and
    // queued; a triangle with an edge below l is marked small instead.
    void MeasureRatios(double l, double ratioBound) {
        for (MeshTriangle* t : ratioPending) {
            if (!IsLive(t) || Skipped(t)) {
                continue;
            }
            TriangleQuality* q = QualityOf(t);
            if (q->radiusEdgeRatio < 0.0) {
                if (HasEdgeBelow(t, l)) {
                    RefineFlags(t) |= kSmallFlag;
                    continue;
                }
                q->radiusEdgeRatio = RadiusEdgeRatio(t);
            }
            Push(byRatio, t, q->radiusEdgeRatio, ratioBound);
        }
        ratioPending.clear();
    }

    // The worst measure still standing, its triangle on top of the heap;
    // 0 when no triangle has a measure above 0.
    double Worst(CandidateHeap& heap, Measure measure) {
        while (!heap.empty()) {
            const Candidate& top = heap.top();
            if (IsLive(top.triangle) && !Skipped(top.triangle) && MeasureOf(top.triangle, measure) == top.value) {
                return top.value;
            }
            heap.pop();
        }
        return 0.0;
    }

    palvex::detail::PoolWalkIndex walk;
    CandidateHeap byDeviation;
    CandidateHeap byRatio;
    std::vector<MeshTriangle*> changed;
    std::vector<MeshTriangle*> ratioPending;
    MidpointSags midpoints;
};

// The list of changed triangles for the life of the loop, whatever way it
// ends.
class ResetListScope {
public:
    explicit ResetListScope(std::vector<MeshTriangle*>& list) noexcept { palvex::detail::SetQualityResetList(&list); }
    ResetListScope(const ResetListScope&) = delete;
    ResetListScope& operator=(const ResetListScope&) = delete;
    ~ResetListScope() { palvex::detail::SetQualityResetList(nullptr); }
};

// The flip pass remembers its refusals for the life of the loop, which
// neither frees a triangle nor restarts the engine.
class FlipRefusalScope {
public:
    FlipRefusalScope() { palvex::detail::RememberFlipTests(true); }
    FlipRefusalScope(const FlipRefusalScope&) = delete;
    FlipRefusalScope& operator=(const FlipRefusalScope&) = delete;
    ~FlipRefusalScope() { palvex::detail::RememberFlipTests(false); }
};

}  // namespace

double palvex::detail::RadiusEdgeRatioBound(double minimumAngleDegrees) {
    return 1.0 / (2.0 * std::sin(minimumAngleDegrees * std::numbers::pi / 180.0));
}

void RefineSurfaceTriangles(RefinementFaceRecord& face, const RkgSurface& surface, double tolerance,
                            double maxDeviationSquared, double minimumAngle, RkPoolOfPoints* pool) {
    DelaunayEngineState& e = delaunayEngine;
    if (face.arena == nullptr || pool == nullptr) {
        RaiseStrongAssert();
    }
    const double bound = palvex::detail::RadiusEdgeRatioBound(minimumAngle);
    const double l = tolerance * face.scale;
    const double* tol = &face.tolerance;
    std::int32_t changed = 0;
    std::int32_t encroaching = 0;
    std::int32_t unrefinable = 0;
    // The candidates of each measure in a heap, worst first and, of equal
    // ones, the first of the pool walk: each step measures only the
    // triangles that changed, not the whole mesh. An entry whose triangle
    // died, is skipped or measures otherwise now is stale and dropped when
    // it comes up.
    RefinementCandidates candidates(e.trianglePool);
    const ResetListScope listening(candidates.changed);
    const FlipRefusalScope refusals;
    BeginPoolWalk(e.trianglePool);
    double extent = 0.0;
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        candidates.changed.push_back(t);
        if (t != e.outerTriangle) {
            for (int i = 0; i < 3; ++i) {
                const MeshVertex* v = CornerOf(t, i);
                extent = std::fmax(extent, std::fmax(std::fabs(v->x), std::fmax(std::fabs(v->y), std::fabs(v->z))));
            }
        }
    }
    // The output keeps its points as floats: a corner moves by up to 2^-24
    // of its coordinates, and a triangle's centroid and midpoints with it.
    // The triangles meet the bound less that (with room for points beyond
    // the boundary's extent), so that the stored ones still meet it.
    const double chord = std::sqrt(maxDeviationSquared);
    const double slack = std::ldexp(extent, -21);
    const double deviationBound = chord > 2.0 * slack ? (chord - slack) * (chord - slack) : maxDeviationSquared;
    while (true) {
        candidates.TakeChanged(surface, face, tol, deviationBound);
        MeshTriangle* worst = nullptr;
        const double deviation = candidates.Worst(candidates.byDeviation, Measure::Deviation);
        if (deviation <= 0.0 || deviation < deviationBound) {
            candidates.MeasureRatios(l, bound);
            const double ratio = candidates.Worst(candidates.byRatio, Measure::Ratio);
            if (ratio <= 0.0 || ratio < bound) {
                return;
            }
            worst = candidates.byRatio.top().triangle;
        } else {
            worst = candidates.byDeviation.top().triangle;
        }

        if (HasEdgeBelow(worst, l)) {
            RefineFlags(worst) |= kSmallFlag;
            continue;
        }
        const bool plane = InPlane(worst);
        const TriangleHandle h = ToShortestEdge({worst, 0}, plane);
        MeshVertex* o = Origin(h);
        MeshVertex* d = Destination(h);
        MeshVertex* a = Apex(h);
        if (IsLoopCorner(o, d, a)) {
            QualityOf(worst)->squaredDeviation = 0.0;
            QualityOf(worst)->radiusEdgeRatio = 0.0;
            continue;
        }
        // In the plane, Ruppert's way: the circumcentre, or the loop edges
        // it encroaches there. Where it leaves the surface's domain or the
        // face without encroaching (the mesh is not Delaunay in the plane
        // everywhere), the triangle's centroid in the plane; failing that,
        // the point is placed in space as for a singular triangle.
        Point3 point(0.0, 0.0, 0.0);
        Point2 uv(0.0, 0.0);
        bool split = false;
        bool placed = false;
        const PlaneCentreKind kind = plane ? PlaneCentre(h, surface, face, tol, uv, point) : PlaneCentreKind::None;
        if (kind != PlaneCentreKind::None) {
            const Point3 target = kind == PlaneCentreKind::OnSurface ? point : SpacePoint(a);
            RefineLoopEdgesInPlane(face, pool, uv, target, &split);
            placed = !split && kind == PlaneCentreKind::OnSurface && FallsOnFace(uv, point, l, worst);
            if (!split && !placed) {
                placed = PlaneCentroid(h, surface, face, tol, uv, point) && FallsOnFace(uv, point, l, worst);
            }
        }
        if (!split && !placed) {
            PlaceInSpace(ToShortestEdge({worst, 0}, false), surface, face, tol, l, uv, point);
            RefineLoopEdges(face, pool, &point, &split, false);
        }
        if (split) {
            if (++encroaching > kEncroachmentLimit) {
                throw RkDelaunayException();
            }
            changed += 1;
            continue;
        }
        encroaching = 0;
        e.recentTriangle = worst;
        bool ok = false;
        InsertSurfaceVertex(*face.arena, uv, point, ok, pool, l);
        if (!ok) {
            // The point for the worst triangle is a vertex already (beside a
            // pole, where the chords from it meet): that triangle cannot be
            // refined by it. A few such stay as they are and the face reports
            // itself coarser, rather than losing the whole face; more mean a
            // mesh gone wrong, which the retry handles.
            if (++unrefinable > kUnrefinableLimit) {
                throw RkDelaunayException();
            }
            QualityOf(worst)->squaredDeviation = 0.0;
            QualityOf(worst)->radiusEdgeRatio = 0.0;
            face.coarserThanBound = 1;
            continue;
        }
        if (++changed > kChangedIterationLimit) {
            throw RkDelaunayException();
        }
    }
}
