#include "triangulation/refinement/SurfaceQualityRefinement.h"

#include <cmath>
#include <numbers>
#include <queue>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "triangulation/engine/RkDelaunayException.h"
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

// The squared distance of the flat point g from the surface at uv (a guess
// refined by projection where a corner is singular, since a pole's UV does
// not stand for its neighbourhood); -1 when the surface does not evaluate.
double SquaredSag(const Point3& g, Point2 uv, bool singular, const RkgSurface& surface,
                  const RefinementFaceRecord& face, const double* tolerance) {
    if (singular) {
        std::uint8_t found = 0;
        SurfaceProjectionResult r;
        surface.ProjectPointFromGuess(surface.GetDomain(), Point3(g.x / face.scale, g.y / face.scale, g.z / face.scale),
                                      Unscaled(uv), tolerance, 1, found, r);
        if (found != 0) {
            uv = Point2(r.uv.x * E().uScale, r.uv.y * E().vScale);
        }
    }
    Point3 s(0.0, 0.0, 0.0);
    if (surface.Evaluate(Unscaled(uv), 0, tolerance, 0, &s, 1, 1) != 0) {
        return -1.0;
    }
    s = Point3(s.x * face.scale, s.y * face.scale, s.z * face.scale);
    return Point3SquaredDistance(s, g);
}

// The worst of the centroid's and the three edge midpoints' sag: an edge
// across the curvature sags about half as much again as the centroid.
double SquaredDeviation(MeshTriangle* t, const RkgSurface& surface, const RefinementFaceRecord& face,
                        const double* tolerance) {
    Point2 uv[3];
    Point3 p[3];
    bool singular[3];
    for (int i = 0; i < 3; ++i) {
        uv[i] = Unwrapped(t->corner[i]);
        MeshVertex* v = CornerOf(t, i);
        p[i] = Point3(v->x, v->y, v->z);
        singular[i] = IsSingularVertex(v);
    }
    const Point3 g(p[0].x / 3 + p[1].x / 3 + p[2].x / 3, p[0].y / 3 + p[1].y / 3 + p[2].y / 3,
                   p[0].z / 3 + p[1].z / 3 + p[2].z / 3);
    double worst = SquaredSag(g, Folded(Point2((uv[0].x + uv[1].x + uv[2].x) / 3, (uv[0].y + uv[1].y + uv[2].y) / 3)),
                              singular[0] || singular[1] || singular[2], surface, face, tolerance);
    for (int i = 0; i < 3 && worst >= 0.0; ++i) {
        const int j = (i + 1) % 3;
        const Point3 m((p[i].x + p[j].x) / 2, (p[i].y + p[j].y) / 2, (p[i].z + p[j].z) / 2);
        const double sag = SquaredSag(m, Folded(Point2((uv[i].x + uv[j].x) / 2, (uv[i].y + uv[j].y) / 2)),
                                      singular[i] || singular[j], surface, face, tolerance);
        worst = sag < 0.0 ? sag : std::fmax(worst, sag);
    }
    return worst;
}

// Turns h so that its edge Origin -> Destination is the triangle's shortest.
TriangleHandle ToShortestEdge(TriangleHandle h) {
    const double od = Point3SquaredDistance(SpacePoint(Origin(h)), SpacePoint(Destination(h)));
    const double da = Point3SquaredDistance(SpacePoint(Destination(h)), SpacePoint(Apex(h)));
    const double ao = Point3SquaredDistance(SpacePoint(Apex(h)), SpacePoint(Origin(h)));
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

double ApexAngle(const TriangleHandle& h) {
    const Point3 o = SpacePoint(Origin(h));
    const Point3 d = SpacePoint(Destination(h));
    const Point3 a = SpacePoint(Apex(h));
    double theta = 0.0;
    if (Vector3Angle(Point3(o.x - a.x, o.y - a.y, o.z - a.z), Point3(d.x - a.x, d.y - a.y, d.z - a.z), theta) != 0 ||
        theta == 0.0) {
        throw RkDelaunayException();
    }
    return theta;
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

    void Push(CandidateHeap& heap, MeshTriangle* t, double value) {
        // Never chosen: the loop wants a measure above 0.
        if (value > 0.0) {
            heap.push({value, walk.Rank(t), t});
        }
    }

    // The deviation of every changed triangle measured and queued; the
    // ratios wait for the loop to need them.
    void TakeChanged(const RkgSurface& surface, const RefinementFaceRecord& face, const double* tolerance) {
        for (std::size_t i = 0; i < changed.size(); ++i) {
            MeshTriangle* t = changed[i];
            if (!IsLive(t) || Skipped(t)) {
                continue;
            }
            TriangleQuality* q = QualityOf(t);
            if (q->squaredDeviation < 0.0) {
                q->squaredDeviation = SquaredDeviation(t, surface, face, tolerance);
            }
            Push(byDeviation, t, q->squaredDeviation);
            ratioPending.push_back(t);
        }
        changed.clear();
    }

    // The ratio of every triangle changed since the last call measured and
    // queued; a triangle with an edge below l is marked small instead.
    void MeasureRatios(double l) {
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
                q->radiusEdgeRatio = 1.0 / (2.0 * std::sin(ApexAngle(ToShortestEdge({t, 0}))));
            }
            Push(byRatio, t, q->radiusEdgeRatio);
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
    BeginPoolWalk(e.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        candidates.changed.push_back(t);
    }
    while (true) {
        candidates.TakeChanged(surface, face, tol);
        MeshTriangle* worst = nullptr;
        const double deviation = candidates.Worst(candidates.byDeviation, Measure::Deviation);
        if (deviation <= 0.0 || deviation < maxDeviationSquared) {
            candidates.MeasureRatios(l);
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
        const TriangleHandle h = ToShortestEdge({worst, 0});
        MeshVertex* o = Origin(h);
        MeshVertex* d = Destination(h);
        MeshVertex* a = Apex(h);
        if (IsLoopCorner(o, d, a)) {
            QualityOf(worst)->squaredDeviation = 0.0;
            QualityOf(worst)->radiusEdgeRatio = 0.0;
            continue;
        }
        const double theta = ApexAngle(h);
        const Point3 po = SpacePoint(o);
        const Point3 pd = SpacePoint(d);
        const Point3 pa = SpacePoint(a);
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

        SurfaceProjectionResult projection;
        std::uint8_t found = 0;
        surface.ProjectPointFromGuess(surface.GetDomain(), unscaledCentre, Unscaled(CentreGuess(h)), tol, 0, found,
                                      projection);
        if (found != 0) {
            Point3 s(0.0, 0.0, 0.0);
            Point3 normal(0.0, 0.0, 0.0);
            if (surface.Evaluate(projection.uv, 0, tol, 0, &s, 1, 1) == 0 &&
                surface.EvaluateNormal(projection.uv, tol, 0, normal) == 0) {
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
            projection = all.data[0];
        }
        Point3 s(0.0, 0.0, 0.0);
        if (surface.Evaluate(projection.uv, 0, tol, 0, &s, 1, 1) != 0) {
            // The same triangle would be chosen again without end.
            throw RkDelaunayException();
        }
        const Point3 point(s.x * face.scale, s.y * face.scale, s.z * face.scale);
        const Point2 uv(projection.uv.x * e.uScale, projection.uv.y * e.vScale);
        bool split = false;
        RefineLoopEdges(face, pool, &point, &split, false);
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
