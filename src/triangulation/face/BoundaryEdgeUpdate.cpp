#include "triangulation/face/BoundaryEdgeUpdate.h"

#include <bit>
#include <cmath>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/engine/VertexInsertion.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/stripes/RefinementFaceContext.h"

namespace {

const DelaunayEngineState& E() { return delaunayEngine; }

// The first foot of point on the curve, or false.
bool FirstFoot(const RkgCurve& curve, const Point3& point, const double* limit, const double* tolerance,
               CurveProjectionResult& out) {
    RkgArray<CurveProjectionResult> feet;
    curve.ProjectPoint(curve.GetInterval(), point, 1, limit, tolerance, 0, feet);
    if (feet.size == 0) {
        return false;
    }
    out = feet.data[0];
    return true;
}

// The first foot of a point that lies on the curve, as FirstFoot finds it,
// without the extrema search where the B-spline's span seeds answer it.
bool FootOnCurve(const RkgCurve& curve, const Point3& point, const double* tolerance, CurveProjectionResult& out) {
    std::uint8_t found = 0;
    return curve.ProjectPointBySpanSeeds(curve.GetInterval(), point, tolerance, found, out) == 0 && found != 0;
}

// The feet remembered under a LoopEdgeFeetScope: a curve, a point's bits
// and the kind of search (on the UV curve, on the space curve) to the foot's
// parameter.
struct FootKey {
    const RkgCurve* curve;
    std::uint64_t x;
    std::uint64_t y;
    std::uint64_t z;
    std::uint32_t kind;
    bool operator==(const FootKey&) const = default;
};

struct FootKeyHash {
    std::size_t operator()(const FootKey& k) const noexcept {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ k.kind ^ reinterpret_cast<std::uintptr_t>(k.curve);
        for (const std::uint64_t w : {k.x, k.y, k.z}) {
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        return static_cast<std::size_t>(h);
    }
};

constexpr std::uint32_t kFootOnUVCurve = 0;
constexpr std::uint32_t kFootOnSpaceCurve = 1;
// Bounded memory: past this, feet are searched again.
constexpr std::size_t kMostFeet = std::size_t{1} << 20;

std::unordered_map<FootKey, double, FootKeyHash>* loopEdgeFeet = nullptr;

FootKey KeyOf(const RkgCurve& curve, const Point3& point, std::uint32_t kind) {
    return FootKey{&curve, std::bit_cast<std::uint64_t>(point.x), std::bit_cast<std::uint64_t>(point.y),
                   std::bit_cast<std::uint64_t>(point.z), kind};
}

void RememberFoot(const RkgCurve& curve, const Point3& point, std::uint32_t kind, double parameter) {
    if (loopEdgeFeet != nullptr && loopEdgeFeet->size() < kMostFeet) {
        (*loopEdgeFeet)[KeyOf(curve, point, kind)] = parameter;
    }
}

// The parameter of point's foot as `search` finds it (false: none), or as
// it was found or placed before under the scope.
template <class Search>
bool RememberedFoot(const RkgCurve& curve, const Point3& point, std::uint32_t kind, double& parameter,
                    Search search) {
    if (loopEdgeFeet != nullptr) {
        const auto found = loopEdgeFeet->find(KeyOf(curve, point, kind));
        if (found != loopEdgeFeet->end()) {
            parameter = found->second;
            return true;
        }
    }
    CurveProjectionResult foot;
    if (!search(foot)) {
        return false;
    }
    parameter = foot.parameter;
    RememberFoot(curve, point, kind, parameter);
    return true;
}

// A midpoint across a closed curve's seam lies past the interval's end.
Point3 Evaluated(const RkgCurve& curve, double t, const double* tolerance) {
    Point3 p(0.0, 0.0, 0.0);
    curve.Evaluate(t, 0, tolerance, 1, &p, 0);
    return p;
}

bool IsLone(const RkCoEdge& c) { return c.GetNextInLoop() == &c; }

// The UV of point on the surface: from the guess within the domain, else the
// first global foot. status is a nonzero code of the global search.
bool SurfaceUV(const RkgSurface& s, const Box2& domain, const Point3& point, const Point2& guess,
               const double* tolerance, Point2& out, std::int32_t* status) {
    std::uint8_t found = 0;
    SurfaceProjectionResult near;
    s.ProjectPointFromGuess(domain, point, guess, tolerance, 0, found, near);
    if (found != 0) {
        out = near.uv;
        return true;
    }
    RkgArray<SurfaceProjectionResult> all;
    const std::int32_t code = s.ProjectPointAll(point, 1, nullptr, tolerance, 0, all);
    if (status != nullptr) {
        *status = code;
    }
    if (code != 0 || all.size == 0) {
        return false;
    }
    out = all.data[0].uv;
    return true;
}

Point3 PoolPoint(const RkPoolOfPoints& pool, std::uint32_t index) {
    const RkgArray<float>& c = pool.Coordinates;
    if (index >= c.size || c.size - index < 3) {
        RaiseStrongAssert();
    }
    return Point3(c.data[index], c.data[index + 1], c.data[index + 2]);
}

MeshVertex* EntryVertex(const RkgArray<std::int32_t>& list, std::uint32_t position) {
    if (position >= list.size) {
        RaiseStrongAssert();
    }
    return GetVertexByNumber(list.data[position]);
}

template <class T>
T* CopyToArena(RefinementArena& arena, const RkgArray<T>& from) {
    T* out = arena.AllocateArray<T>(from.size);
    if (out == nullptr) {
        RaiseStrongAssert();
    }
    for (std::uint32_t i = 0; i < from.size; ++i) {
        out[i] = from.data[i];
    }
    return out;
}

EdgeSampleList* SampleListOf(RkMapPtrToPtr& map, const RkEdge* edge) {
    std::uintptr_t value = 0;
    if (edge == nullptr || !map.Lookup(reinterpret_cast<std::uintptr_t>(edge), value) || value == 0) {
        return nullptr;
    }
    return reinterpret_cast<EdgeSampleList*>(value);
}

}  // namespace

double palvex::detail::LoopEdgeParameterMidpoint(const Interval& range, double t1, double t2, bool loneCoedge) {
    const double length = range.min > range.max ? 0.0 : range.max - range.min;
    if (std::fabs(t1 - t2) > length / 2.0 && loneCoedge) {
        return 0.5 * (t1 + t2 + length);
    }
    return 0.5 * (t1 + t2);
}

void ComputeLoopEdgeSplitPoint(const RkCoEdge& c, const MeshVertex& p, const MeshVertex& q,
                               RefinementFaceRecord& face, Point2& uvOut, Point3& pointOut, const Point3* target) {
    const DelaunayEngineState& e = E();
    if (c.Edge().IsNull() || face.face == nullptr || face.face->Surface().IsNull()) {
        RaiseStrongAssert();
    }
    const RkgCountedPtr<RkgSurface>& surface = face.face->Surface();
    const double* tol = &face.tolerance;
    RkgCountedPtr<RkgCurve> curve = c.Edge()->Curve();
    const RkgCountedPtr<RkgCurve>& uvCurve = c.CurveUV();
    // The parameters the new point is placed at, on the UV and on the
    // space curve (NaN: not placed by parameter there).
    double uvMidParameter = std::nan("");
    double spaceParameter = std::nan("");
    const RkgCurve* spaceCurve = nullptr;
    if (target == nullptr || uvCurve.IsNull()) {
        if (!uvCurve.IsNull()) {
            double t1 = 0.0;
            double t2 = 0.0;
            const Point3 uv1(p.u / e.uScale, p.v / e.vScale, 0.0);
            const Point3 uv2(q.u / e.uScale, q.v / e.vScale, 0.0);
            auto onUVCurve = [&](const Point3& x) {
                return [&uvCurve, &x, tol](CurveProjectionResult& f) {
                    return FootOnCurve(*uvCurve, x, tol, f) || FirstFoot(*uvCurve, x, nullptr, tol, f);
                };
            };
            if (!RememberedFoot(*uvCurve, uv1, kFootOnUVCurve, t1, onUVCurve(uv1)) ||
                !RememberedFoot(*uvCurve, uv2, kFootOnUVCurve, t2, onUVCurve(uv2))) {
                throw RkDelaunayException();
            }
            const double mid = palvex::detail::LoopEdgeParameterMidpoint(uvCurve->GetInterval(), t1, t2, IsLone(c));
            uvMidParameter = mid;
            const Point3 at = Evaluated(*uvCurve, mid, tol);
            uvOut = Point2(at.x, at.y);
            Point3 s(0.0, 0.0, 0.0);
            surface->Evaluate(uvOut, 0, tol, 0, &s);
            pointOut = Point3(s.x * face.scale, s.y * face.scale, s.z * face.scale);
        }
    } else {
        RkgCountedPtr<RkgCurve> onSurface;
        MakeCurveOnSurface(surface, uvCurve, onSurface);
        curve = onSurface;
    }
    if (curve.IsNull()) {
        if (std::isfinite(uvMidParameter)) {
            RememberFoot(*uvCurve, Point3((uvOut.x * e.uScale) / e.uScale, (uvOut.y * e.vScale) / e.vScale, 0.0),
                         kFootOnUVCurve, uvMidParameter);
        }
        return;
    }
    const double zero = 0.0;
    if (target == nullptr) {
        const Point3 p1(p.x / face.scale, p.y / face.scale, p.z / face.scale);
        const Point3 p2(q.x / face.scale, q.y / face.scale, q.z / face.scale);
        auto onCurve = [&](const Point3& x) {
            return [&curve, &x, &zero, tol](CurveProjectionResult& f) {
                return FootOnCurve(*curve, x, tol, f) || FirstFoot(*curve, x, &zero, tol, f) ||
                       FirstFoot(*curve, x, nullptr, tol, f);
            };
        };
        double t1 = 0.0;
        double t2 = 0.0;
        const bool ok1 = RememberedFoot(*curve, p1, kFootOnSpaceCurve, t1, onCurve(p1));
        const bool ok2 = ok1 && RememberedFoot(*curve, p2, kFootOnSpaceCurve, t2, onCurve(p2));
        if (!ok1 || !ok2) {
            throw RkDelaunayException();
        }
        const double mid = palvex::detail::LoopEdgeParameterMidpoint(curve->GetInterval(), t1, t2, IsLone(c));
        pointOut = Evaluated(*curve, mid, tol);
        spaceParameter = mid;
        spaceCurve = curve.GetPointer();
    } else {
        CurveProjectionResult f;
        const Point3 t(target->x / face.scale, target->y / face.scale, target->z / face.scale);
        if (!FirstFoot(*curve, t, nullptr, tol, f)) {
            throw RkDelaunayException();
        }
        pointOut = Evaluated(*curve, f.parameter, tol);
    }
    Box2 domain;
    face.face->GetUVDomain(domain);
    Point2 uv;
    if (!SurfaceUV(*surface, domain, pointOut, uvOut, tol, uv, nullptr)) {
        throw RkDelaunayException();
    }
    pointOut = Point3(pointOut.x * face.scale, pointOut.y * face.scale, pointOut.z * face.scale);
    uvOut = uv;
    // The new vertex lies on the curves at the parameters it was placed at:
    // its later splits read them back from its point as they will compute
    // it (mesh units and back; its scaled UV and back).
    if (spaceCurve != nullptr && std::isfinite(spaceParameter)) {
        RememberFoot(*spaceCurve, Point3(pointOut.x / face.scale, pointOut.y / face.scale, pointOut.z / face.scale),
                     kFootOnSpaceCurve, spaceParameter);
    }
    // Where the space curve placed it, its UV came from the surface: the UV
    // curve's parameter then only guesses its later UV, as the search would.
    if (!uvCurve.IsNull() && std::isfinite(uvMidParameter)) {
        RememberFoot(*uvCurve, Point3((uv.x * e.uScale) / e.uScale, (uv.y * e.vScale) / e.vScale, 0.0),
                     kFootOnUVCurve, uvMidParameter);
    }
}

palvex::detail::LoopEdgeFeetScope::LoopEdgeFeetScope() {
    delete loopEdgeFeet;
    loopEdgeFeet = new std::unordered_map<FootKey, double, FootKeyHash>();
}

palvex::detail::LoopEdgeFeetScope::~LoopEdgeFeetScope() {
    delete loopEdgeFeet;
    loopEdgeFeet = nullptr;
}

std::int32_t FindLoopVertexMatch(const Point3& point, const RkgArray<std::int32_t>& list, double distance,
                                 std::uint32_t& cursor, RkgArray<std::uint32_t>& visited) {
    while (cursor < list.size && list.data[cursor] >= 0) {
        visited.Append(cursor);
        const MeshVertex* v = EntryVertex(list, cursor);
        if (Point3Distance(point, Point3(v->x, v->y, v->z)) < distance) {
            return 0;
        }
        cursor += 1;
    }
    return -1;
}

std::int32_t SkipLoopVertexMatches(const Point3& point, const RkgArray<std::int32_t>& list, double distance,
                                   std::uint32_t& cursor) {
    while (cursor < list.size && list.data[cursor] >= 0) {
        const MeshVertex* v = EntryVertex(list, cursor);
        if (Point3Distance(point, Point3(v->x, v->y, v->z)) > distance) {
            return 0;
        }
        cursor += 1;
    }
    return -1;
}

void CollectCollinearVertices(MeshVertex* from, MeshVertex* to, RkgArray<MeshVertex*>& out) {
    TriangleHandle h;
    ChooseLocateStart(&from->u, h, nullptr);
    if (LocatePoint(&from->u, h, nullptr, nullptr) == OnVertex) {
        WalkCollinearVertices(h, to, out);
    }
}

std::int32_t WalkCollinearVertices(TriangleHandle& h, MeshVertex* to, RkgArray<MeshVertex*>& out) {
    // Each step moves to a new vertex on the segment: no walk passes them all.
    const std::int64_t limit = static_cast<std::int64_t>(E().vertexPool.liveItems) + 1;
    for (std::int64_t step = 0; step <= limit; ++step) {
        const std::int32_t dir = FindDirection(h, &to->u);
        if (Apex(h) == to || Destination(h) == to) {
            return 1;
        }
        if (dir == LeftCollinear) {
            out.Append(Apex(h));
            h = PrevEdge(h);
        } else if (dir == RightCollinear) {
            out.Append(Destination(h));
            h = NextEdge(h);
        } else {
            return 0;
        }
    }
    return 0;
}

namespace {

// A coedge's samples matched to a run of loop vertex entries: the run's
// point indices, the markers of the entries between matches (inserted by
// the triangulation), both sides' UVs, the face point -> shared point
// pairs, and where the run started and ended.
struct CoEdgeMatch {
    RkgArray<std::uint32_t> idx;
    RkgArray<std::uint8_t> ins;
    RkgArray<Point2> uvF;
    RkgArray<Point2> uvB;
    std::vector<std::pair<std::uintptr_t, std::uint32_t>> remaps;
    bool gained = false;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // Entries passed over that matched no sample.
    std::uint32_t skipped = 0;
};

// The samples of r in the coedge's direction matched from the cursor on
// (the cursor ends on the last match); false when one has no match before
// the polygon ends.
bool MatchCoEdge(const EdgeSampleList& r, bool along, const RkPoolOfPoints& shared,
                 const RkgArray<std::int32_t>& list, double d, const DelaunayEngineState& e, std::uint32_t& cursor,
                 CoEdgeMatch& out) {
    RkgArray<std::uint32_t> visited;
    RkgArray<MeshVertex*> between;
    MeshVertex* prev = nullptr;
    Point3 p(0.0, 0.0, 0.0);
    out.start = cursor;
    for (std::uint32_t j = 0; j < r.count; ++j) {
        const std::uint32_t k = along ? j : r.count - 1 - j;
        if (j > 0 && SkipLoopVertexMatches(p, list, d, cursor) != 0) {
            return false;
        }
        p = PoolPoint(shared, r.poolIndices[k]);
        visited.size = 0;
        if (FindLoopVertexMatch(p, list, d, cursor, visited) != 0) {
            return false;
        }
        if (j == 0) {
            out.start = cursor;
        }
        for (std::uint32_t vi = 0; vi < visited.size; ++vi) {
            MeshVertex* v = EntryVertex(list, visited.data[vi]);
            if (prev != nullptr) {
                between.size = 0;
                CollectCollinearVertices(prev, v, between);
                for (std::uint32_t w = 0; w < between.size; ++w) {
                    const MeshVertex* x = between.data[w];
                    out.idx.Append(static_cast<std::uint32_t>(x->pointIndex));
                    out.ins.Append(1);
                    out.uvF.Append(Point2(x->u / e.uScale, x->v / e.vScale));
                    out.uvB.Append(Point2(x->u / e.uScale, x->v / e.vScale));
                    out.gained = true;
                }
            }
            out.idx.Append(static_cast<std::uint32_t>(v->pointIndex));
            const Point2 own(v->u / e.uScale, v->v / e.vScale);
            if (vi + 1 == visited.size) {
                out.ins.Append(0);
                out.uvF.Append(r.uvA != nullptr ? r.uvA[k] : own);
                out.uvB.Append(r.uvB != nullptr ? r.uvB[k] : own);
                out.remaps.emplace_back(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(v->pointIndex)),
                                        r.poolIndices[k]);
            } else {
                out.ins.Append(1);
                out.uvF.Append(own);
                out.uvB.Append(own);
                out.gained = true;
                out.skipped += 1;
            }
            prev = v;
        }
    }
    out.end = cursor;
    return true;
}

}  // namespace

std::int32_t UpdateEdgeTessFromTriangulation(RkPoolOfPoints& facePool, const RkgArray<std::int32_t>& list,
                                             RefinementFaceRecord& face) {
    const DelaunayEngineState& e = E();
    RkMapPtrToPtr* sampleLists = CurrentEdgeSampleLists();
    RkNormalizedPoolOfPoints* shared = CurrentPool();
    RkMapPtrToPtr* edgeRemap = CurrentEdgeRemap();
    RkMapPtrToPtr* pointRemap = CurrentPointRemap();
    if (sampleLists == nullptr || shared == nullptr || edgeRemap == nullptr || pointRemap == nullptr ||
        face.face == nullptr || face.arena == nullptr || face.face->Surface().IsNull()) {
        RaiseStrongAssert();
    }
    const double d = face.tolerance * face.scale;
    const double* tol = &face.tolerance;
    const RkgSurface& ownSurface = *face.face->Surface();
    std::uint32_t cursor = 1;
    for (std::uint32_t l = 0; l < face.face->Loops().size; ++l) {
        const RkLoop* loop = face.face->Loops().data[l].GetPointer();
        if (loop == nullptr) {
            RaiseStrongAssert();
        }
        if (l > 0 && cursor + 1 < list.size && list.data[cursor + 1] < 0) {
            // The polygon ended with the last match: to the new loop's first
            // vertex entry, past its separator and flag. A polygon with
            // entries left goes on with the new loop: a closed face walks
            // its seam loops as one polygon.
            cursor += 3;
        }
        const bool loopSense = loop->GetOrientationWithSurface() == 1;
        for (std::uint32_t ci = 0; ci < loop->CoEdges().size; ++ci) {
            const RkCoEdge* coedge = loop->CoEdges().data[ci].GetPointer();
            const RkEdge* edge = coedge != nullptr ? coedge->Edge().GetPointer() : nullptr;
            const EdgeSampleList* r = SampleListOf(*sampleLists, edge);
            if (r == nullptr) {
                return -1;
            }
            const bool along = coedge->GetOrientationWithLoop() == 1;
            CoEdgeMatch match;
            std::uint32_t at = cursor;
            bool matched = MatchCoEdge(*r, along, *shared, list, d, e, at, match);
            if (!matched || match.skipped > 0) {
                // A closed face walks its seam loops as one polygon, its
                // sides in another order than the loops' coedges (a torus:
                // both seams' sides alternate): the coedge's own run is the
                // one that passes over the fewest entries. A polygon's flag
                // (first, or after a separator) is no vertex.
                for (std::uint32_t start = 1; start < list.size && (!matched || match.skipped > 0); ++start) {
                    if (list.data[start] <= 0 || list.data[start - 1] < 0 || (matched && start == match.start)) {
                        continue;
                    }
                    CoEdgeMatch other;
                    at = start;
                    if (MatchCoEdge(*r, along, *shared, list, d, e, at, other) &&
                        (!matched || other.skipped < match.skipped)) {
                        match = std::move(other);
                        matched = true;
                    }
                }
            }
            if (!matched) {
                return -1;
            }
            cursor = match.end;
            for (const auto& [from, to] : match.remaps) {
                (*pointRemap)[from] = to;
            }
            RkgArray<std::uint32_t>& idx = match.idx;
            RkgArray<std::uint8_t>& ins = match.ins;
            RkgArray<Point2>& uvF = match.uvF;
            RkgArray<Point2>& uvB = match.uvB;
            const bool gained = match.gained;
            if (!gained) {
                continue;
            }
            if (!along) {
                idx.Reverse(0, idx.size);
                ins.Reverse(0, ins.size);
                uvF.Reverse(0, uvF.size);
                uvB.Reverse(0, uvB.size);
            }
            // This face's side and the other: forward side when exactly one of
            // "runs along its edge" and "face sense differs from the loop's".
            const bool forwardSide = along != ((face.sameSense != 0) != loopSense);
            RkgArray<Point2>& own = forwardSide ? uvF : uvB;
            RkgArray<Point2>& other = forwardSide ? uvB : uvF;
            const RkgSurface* ownS = forwardSide ? r->surfaceA : r->surfaceB;
            const RkgSurface* otherS = forwardSide ? r->surfaceB : r->surfaceA;
            if (ownS == nullptr) {
                ownS = &ownSurface;
            }
            RkgCountedPtr<RkgCurve> curve = edge->Curve();
            for (std::uint32_t i = 1; i < idx.size; ++i) {
                if (ins.data[i] != 1) {
                    continue;
                }
                Point3 x = PoolPoint(facePool, idx.data[i]);
                x = Point3(x.x / face.scale, x.y / face.scale, x.z / face.scale);
                if (curve.IsNull()) {
                    const std::int32_t code = MakeCurveOnSurface(face.face->Surface(), coedge->CurveUV(), curve);
                    if (code != 0) {
                        return code;
                    }
                }
                CurveProjectionResult foot;
                if (FirstFoot(*curve, x, nullptr, tol, foot)) {
                    x = foot.vectors[0];
                    float* c = facePool.Coordinates.data + idx.data[i];
                    c[0] = static_cast<float>(x.x * face.scale);
                    c[1] = static_cast<float>(x.y * face.scale);
                    c[2] = static_cast<float>(x.z * face.scale);
                }
                std::int32_t status = 0;
                Point2 uv;
                if (SurfaceUV(*ownS, ownS->GetDomain(), x, own.data[i - 1], tol, uv, &status)) {
                    own.data[i] = uv;
                } else if (status != 0) {
                    return status;
                }
                if (otherS == nullptr) {
                    return -1;
                }
                status = 0;
                if (!SurfaceUV(*otherS, otherS->GetDomain(), x, other.data[i - 1], tol, uv, &status)) {
                    return status != 0 ? status : -1;
                }
                other.data[i] = uv;
            }
            void* place = face.arena->Allocate(sizeof(EdgeSampleList));
            if (place == nullptr) {
                RaiseStrongAssert();
            }
            auto* record = new (place) EdgeSampleList();
            record->count = idx.size;
            record->poolIndices = CopyToArena(*face.arena, idx);
            record->uvA = r->uvA != nullptr ? CopyToArena(*face.arena, uvF) : nullptr;
            record->uvB = r->uvB != nullptr ? CopyToArena(*face.arena, uvB) : nullptr;
            record->insertMarkers = CopyToArena(*face.arena, ins);
            record->surfaceA = r->surfaceA;
            record->surfaceB = r->surfaceB;
            record->modified = 1;
            record->ownerRecord = &face;
            (*edgeRemap)[reinterpret_cast<std::uintptr_t>(edge)] = reinterpret_cast<std::uintptr_t>(record);
        }
    }
    return 0;
}
