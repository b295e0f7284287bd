// Sampling every edge of the refinement mesh once, against the chord
// distance and the turn angle, into one sample list shared by its faces.

#include <cmath>
#include <vector>

#include "brepservices/RkBrepHealerServices.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/stripes/PolylineSamplers.h"
#include "triangulation/uv/ClassifyIntersectionCurveSide.h"

using palvex::detail::RefinementKey;
using palvex::detail::VisitRefinementFaces;
using palvex::detail::RefinementPoolPoint;
using palvex::detail::RefinementSquaredDistance;

namespace {

constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;
// Starting identifiers: distinct, so that two missing ones never match.
constexpr std::uint32_t kMissingA = 0x7FFFFFFF;
constexpr std::uint32_t kMissingB = 0x7FFFFFFE;
constexpr std::uint32_t kMissing1 = 0x7FFFFFFD;
constexpr std::uint32_t kMissing2 = 0x7FFFFFFC;
constexpr std::uint32_t kIndexUnset = 0xFFFFFFFF;

Point3 Scaled(const Point3& p, double s) { return Point3(p.x * s, p.y * s, p.z * s); }

bool IsTwoSurfaceCurve(const RkgCurve* curve) {
    return curve != nullptr && (curve->GetType() == RkgTypeSpineCurve || curve->GetType() == RkgTypeBoundaryCurve);
}

// The intersection curve that carries the UVs of a two-surface curve: the
// curve itself, or a blend side's centre, its surfaces exchanged when the
// side's intersection order is not 0 (as the side classification numbers
// them); null when the side gives none.
const RkgSpineCurve* CarryingSpine(const RkgCurve& curve, bool& exchanged) {
    exchanged = false;
    if (curve.GetType() == RkgTypeSpineCurve) {
        return static_cast<const RkgSpineCurve*>(&curve);
    }
    const auto& side = static_cast<const RkgBoundaryCurve&>(curve);
    const RkgBlendSurface* blend = side.GetBlendSurface();
    if (blend == nullptr || side.GetBoundIndex() == kIndexUnset || side.intersectionOrder == kIndexUnset) {
        return nullptr;
    }
    const RkgCurve* centre = blend->GetCentreCurve();
    if (centre == nullptr || centre->GetType() != RkgTypeSpineCurve) {
        return nullptr;
    }
    exchanged = side.intersectionOrder != 0;
    return static_cast<const RkgSpineCurve*>(centre);
}

// An edge on a periodic curve may run over any stretch of its period (a
// half meridian from -90 to 90 degrees on a circle of [0, 360]), but the
// evaluation with a tolerance clamps into the curve's own interval, which
// put half such an edge on one point: its parameter is taken into that
// interval first.
double InCurvePeriod(const RkgCurve& curve, double parameter) {
    if (!curve.IsPeriodic()) {
        return parameter;
    }
    const Interval own = curve.GetInterval();
    const double period = own.max - own.min;
    if (!(period > 0.0) || !std::isfinite(period) || (parameter >= own.min && parameter <= own.max)) {
        return parameter;
    }
    const double wrapped = own.min + std::fmod(parameter - own.min, period);
    return wrapped < own.min ? wrapped + period : wrapped;
}

// Steps left to bisection and the turn pass after the equal ones.
constexpr std::uint32_t kEqualStepCap = EdgeSampler::kNodeCapacity / 2;

// Whether every face around the coedge's edge lies on a plane or a
// cylinder: faces whose meshes take an edge's samples as they are (a plane's
// triangles lie on it, a cylinder's join its rims along its rulings), so
// that the count of those samples is free.
bool OnlyPlanesAndCylindersAround(const RkCoEdge& coedge, const RkgSurface*& own) {
    constexpr std::uint32_t kMaxRing = 64;
    own = coedge.GetLoop() != nullptr ? coedge.GetLoop()->GetSurface() : nullptr;
    const RkCoEdge* other = &coedge;
    std::uint32_t walked = 0;
    do {
        const RkgSurface* surface = other->GetLoop() != nullptr ? other->GetLoop()->GetSurface() : nullptr;
        if (surface == nullptr || !(surface->IsOfType(RkgTypePlane) || surface->IsOfType(RkgTypeCylinder))) {
            return false;
        }
        other = other->GetNeighbour();
    } while (other != nullptr && other != &coedge && ++walked < kMaxRing);
    return walked < kMaxRing;
}

// A circle's chords sag by a known amount: an edge on one (a circle, or a
// UV curve walking around a cylinder) between planes and cylinders is cut
// into the equal steps the bounds need, where halving from the whole edge
// would land on a power of two, up to twice the points. Each step is then
// bisected like any edge, which adds nothing on a true circle; an edge whose
// points do not make such an arc is bisected whole. The sampler's status.
std::int32_t SampleEdgeNodes(EdgeSampler& sampler, SampleNode* first, SampleNode* last) {
    const RkCoEdge* coedge = sampler.coEdge;
    const RkEdge* edge = coedge->Edge().GetPointer();
    const RkgCurve* curve = edge != nullptr ? edge->Curve().GetPointer() : nullptr;
    const RkgSurface* surface = nullptr;
    const bool onCircle =
        OnlyPlanesAndCylindersAround(*coedge, surface) &&
        ((curve != nullptr && curve->IsOfType(RkgTypeCircle)) ||
         (!coedge->CurveUV().IsNull() && surface != nullptr && surface->IsOfType(RkgTypeCylinder)));
    std::uint32_t steps = 0;
    if (onCircle && sampler.squaredDistance > 0.0 && sampler.angleCosine < 1.0) {
        Point3 at[4] = {first->sample.point};
        bool probed = true;
        for (int k = 1; k < 4 && probed; ++k) {
            EdgeSamplePoint probe = first->sample;
            probed = sampler.Evaluate(k == 1 ? 1.0 / 6.0 : (k - 1) / 3.0, probe) == 0;
            at[k] = probe.point;
        }
        const double turn = std::acos(std::fmax(-1.0, sampler.angleCosine));
        steps = probed ? palvex::detail::EqualArcSteps(at, std::sqrt(sampler.squaredDistance), turn, kEqualStepCap)
                       : 0;
    }
    for (std::uint32_t k = 1; k < steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        EdgeSamplePoint sample = first->sample;
        if (sampler.Evaluate(t, sample) != 0) {
            continue;
        }
        SampleNode* added = nullptr;
        const std::uint32_t index = sampler.pool->AddPoint3d(sample.point);
        if (const std::int32_t status = sampler.InsertBefore(last, sample, index, t, added); status != 0) {
            return status;
        }
    }
    for (SampleNode* a = first; a != last && a != nullptr;) {
        SampleNode* b = a->next;
        if (const std::int32_t status = sampler.Bisect(a->parameter, b->parameter, a, b); status != 0) {
            return status;
        }
        a = b;
    }
    return 0;
}

}  // namespace

void EdgeSampler::Bind(const RkgCountedPtr<RkBrepData>& data, const RkgCountedPtr<RkNormalizedPoolOfPoints>& sharedPool,
                       RefinementArena* sharedArena, double squaredDistanceBound, double angleCosineBound) {
    brepData = data;
    pool = sharedPool;
    arena = sharedArena;
    squaredDistance = squaredDistanceBound;
    angleCosine = angleCosineBound;
}

std::int32_t EdgeSampler::BeginCoEdge(const RkCoEdge* coedge, std::uint8_t isForward) {
    coEdge = coedge;
    forward = isForward;
    uvAFromCurve = 0;
    uvBFromCurve = 0;
    surfacesSwapped = 0;
    const RkgSurface* own = coedge->GetLoop() != nullptr ? coedge->GetLoop()->GetSurface() : nullptr;
    const RkCoEdge* across = coedge->GetNeighbour();
    const RkgSurface* other =
        across != nullptr && across->GetLoop() != nullptr ? across->GetLoop()->GetSurface() : nullptr;
    surfaceA = forward != 0 ? own : other;
    surfaceB = forward != 0 ? other : own;
    const RkgCountedPtr<RkgCurve> curve = coedge->Curve3d();
    if (!IsTwoSurfaceCurve(curve.GetPointer())) {
        if (!coedge->CurveUV().IsNull()) {
            (forward != 0 ? uvAFromCurve : uvBFromCurve) = 1;
        }
        return 0;
    }
    const std::uint32_t idA = palvex::detail::SurfaceIdentifierOr(surfaceA, kMissingA);
    const std::uint32_t idB = palvex::detail::SurfaceIdentifierOr(surfaceB, kMissingB);
    std::uint32_t id1 = kMissing1;
    std::uint32_t id2 = kMissing2;
    bool exchanged = false;
    if (const RkgSpineCurve* spine = CarryingSpine(*curve, exchanged)) {
        id1 = palvex::detail::SurfaceIdentifierOr(spine->GetSurface(exchanged ? 1 : 0), kMissing1);
        id2 = palvex::detail::SurfaceIdentifierOr(spine->GetSurface(exchanged ? 0 : 1), kMissing2);
    }
    if (idA == id1) {
        uvAFromCurve = 1;
        uvBFromCurve = idB == id2 ? 1 : 0;
    } else if (idA == id2) {
        surfacesSwapped = 1;
        uvAFromCurve = 1;
        uvBFromCurve = idB == id1 ? 1 : 0;
    } else if (idB == id1) {
        surfacesSwapped = 1;
        uvBFromCurve = 1;
    } else if (idB == id2) {
        uvBFromCurve = 1;
    }
    return 0;
}

std::int32_t EdgeSampler::Evaluate(double t, EdgeSamplePoint& out) {
    const RkgCurve* uvCurve = coEdge->CurveUV().GetPointer();
    const RkEdge* edge = coEdge->Edge().GetPointer();
    const RkgCurve* curve3d = edge != nullptr ? edge->Curve().GetPointer() : nullptr;
    if (uvCurve == nullptr && curve3d == nullptr) {
        return -1;
    }
    const double tolerance = brepData.IsNull() ? 0.0 : brepData->GetTolerance();
    const bool twoSurface = IsTwoSurfaceCurve(curve3d);
    const bool use3d = uvCurve == nullptr || (twoSurface && (uvAFromCurve != 0 || uvBFromCurve != 0));
    if (!use3d) {
        const std::uint8_t sense = coEdge->GetOrientationWithLoop();
        const std::uint8_t senseUV = coEdge->GetOrientationUV();
        if (sense == 2 || senseUV == 2) {
            return -1;
        }
        double s = t;
        if (sense == 0) {
            s = 1.0 - s;
        }
        if (senseUV == 0) {
            s = 1.0 - s;
        }
        const Interval range = uvCurve->GetInterval();
        Point3 uv;
        std::int32_t status = uvCurve->Evaluate((1.0 - s) * range.min + s * range.max, 0, &tolerance, 0, &uv);
        if (status != 0) {
            return status;
        }
        (forward != 0 ? out.uvA : out.uvB) = Point2(uv.x, uv.y);
        const RkgSurface* surface = coEdge->GetLoop() != nullptr ? coEdge->GetLoop()->GetSurface() : nullptr;
        if (surface == nullptr) {
            return -1;
        }
        Point3 p;
        status = surface->EvaluateWithTolerance(Point2(uv.x, uv.y), 0, &tolerance, 1, &p);
        if (status != 0) {
            return status;
        }
        out.point = Scaled(p, scale);
        return 0;
    }
    if (edge == nullptr || curve3d == nullptr) {
        return -1;
    }
    Interval range;
    edge->GetInterval(range);
    Point3 p;
    std::int32_t status =
        curve3d->Evaluate(InCurvePeriod(*curve3d, (1.0 - t) * range.min + t * range.max), 0, &tolerance, 0, &p);
    if (status != 0) {
        return status;
    }
    out.point = Scaled(p, scale);
    if (!twoSurface || (uvAFromCurve == 0 && uvBFromCurve == 0)) {
        return 0;
    }
    bool exchanged = false;
    const RkgSpineCurve* spine = CarryingSpine(*curve3d, exchanged);
    if (spine == nullptr) {
        return 0;
    }
    // The spine carries its points onto both surfaces by projection in their
    // caller parameters, so each pair is already the one the face on that
    // surface reads, a blend's too: its v comes through the v mapping that a
    // reversal (Reverse(0), IsVReversed) changed. Taking a blend's pair into
    // its implicit form (ConvertUV, flag 1) and replacing a reversed v by its
    // mapping would cancel only for a pure reversal, and leave a rescaled or
    // u-reversed blend's pair off its surface; neither is applied. (A
    // parameter-mapped surface is never a blend, so no blend pair goes
    // through MapParameters either.)
    const Point2 first = spine->GetLastUV(exchanged ? 1 : 0);
    const Point2 second = spine->GetLastUV(exchanged ? 0 : 1);
    out.uvA = surfacesSwapped != 0 ? second : first;
    out.uvB = surfacesSwapped != 0 ? first : second;
    return 0;
}

bool EdgeSampler::ReuseVertexSample(RkMapPtrToPtr& edgeMap, std::uint8_t start, EdgeSamplePoint& sample,
                                    std::uint32_t& index) {
    RkgArray<RkCoEdge*> around;
    RkgArray<std::uint8_t> atEnd;
    (void)CollectCoEdgesAtVertex(*brepData, *coEdge, start != 0 ? 0 : 1, around, atEnd);
    for (std::uint32_t i = 0; i < around.size; ++i) {
        const RkCoEdge* other = around.data[i];
        std::uintptr_t value = 0;
        if (!edgeMap.Lookup(RefinementKey(other->Edge().GetPointer()), value)) {
            continue;
        }
        const auto* list = reinterpret_cast<const EdgeSampleList*>(value);
        if (list->count == 0) {
            continue;
        }
        const std::uint8_t againstEdge = other->GetOrientationWithLoop() == 0 ? 1 : 0;
        const std::uint32_t k = atEnd.data[i] == againstEdge ? 0 : list->count - 1;
        index = list->poolIndices[k];
        sample.point = RefinementPoolPoint(*pool, index);
        const auto fromList = [&](const RkgSurface* side, Point2& uv) {
            if (list->uvA != nullptr && list->surfaceA == side) {
                uv = list->uvA[k];
                return true;
            }
            if (list->uvB != nullptr && list->surfaceB == side) {
                uv = list->uvB[k];
                return true;
            }
            return false;
        };
        if (uvAFromCurve != 0 && !fromList(surfaceA, sample.uvA)) {
            continue;
        }
        if (uvBFromCurve == 0 || fromList(surfaceB, sample.uvB)) {
            return true;
        }
    }
    return false;
}

std::int32_t EdgeSampler::SampleVertex(std::uint8_t start, RkMapPtrToPtr& vertexMap, RkMapPtrToPtr& edgeMap,
                                       EdgeSamplePoint& out, std::uint32_t& index) {
    index = kNoIndex;
    const RkEdge* edge = coEdge->Edge().GetPointer();
    const RkVertex* vertex =
        edge == nullptr ? nullptr : (start != 0 ? edge->StartVertex().GetPointer() : edge->EndVertex().GetPointer());
    if (vertex != nullptr) {
        Point3 p;
        out.point = Scaled(vertex->Point(p), scale);
        std::uintptr_t value = 0;
        if (vertexMap.Lookup(RefinementKey(vertex), value)) {
            index = static_cast<std::uint32_t>(value);
        } else {
            index = pool->AddPoint3d(out.point);
            vertexMap[RefinementKey(vertex)] = index;
        }
        if (uvAFromCurve == 0 && uvBFromCurve == 0) {
            return 0;
        }
    }
    const RkCoEdge* across = coEdge->GetNeighbour();
    bool reused = false;
    if (across == nullptr || across->GetOrientationWithLoop() != coEdge->GetOrientationWithLoop()) {
        reused = ReuseVertexSample(edgeMap, start, out, index);
    }
    if (reused) {
        return 0;
    }
    const std::int32_t status = Evaluate(start != 0 ? 0.0 : 1.0, out);
    if (status == 0 && index == kNoIndex) {
        index = pool->AddPoint3d(out.point);
    }
    return status;
}

void EdgeSampler::StartList(const EdgeSamplePoint& startSample, const EdgeSamplePoint& endSample,
                            std::uint32_t startIndex, std::uint32_t endIndex, SampleNode*& first, SampleNode*& last) {
    nodeCount = 2;
    nodes[0] = SampleNode{0.0, startIndex, startSample, &nodes[1], nullptr};
    nodes[1] = SampleNode{1.0, endIndex, endSample, nullptr, &nodes[0]};
    first = &nodes[0];
    last = &nodes[1];
}

std::int32_t EdgeSampler::InsertBefore(SampleNode* b, const EdgeSamplePoint& sample, std::uint32_t index, double t,
                                       SampleNode*& out) {
    if (nodeCount >= kNodeCapacity) {
        return -1;
    }
    SampleNode* n = &nodes[nodeCount++];
    n->parameter = t;
    n->poolIndex = index;
    n->sample = sample;
    n->previous = b->previous;
    n->next = b;
    if (b->previous != nullptr) {
        b->previous->next = n;
    }
    b->previous = n;
    out = n;
    return 0;
}

bool EdgeSampler::IsChordFlat(const Point3& a, const Point3& m, const Point3& b) const {
    const Point3 d(b.x - a.x, b.y - a.y, b.z - a.z);
    const Point3 e(b.x - m.x, b.y - m.y, b.z - m.z);
    const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
    const double ee = e.x * e.x + e.y * e.y + e.z * e.z;
    if (dd == 0.0) {
        // A closed chord is split, unless the midpoint sits on it too: a
        // curve collapsed to one point has nothing to refine.
        return ee == 0.0;
    }
    const double de = d.x * e.x + d.y * e.y + d.z * e.z;
    return ee - de * de / dd < squaredDistance;
}

bool EdgeSampler::IsTurnSmall(const Point3& p, const Point3& n, const Point3& x) const {
    const Point3 d(n.x - p.x, n.y - p.y, n.z - p.z);
    const Point3 e(x.x - n.x, x.y - n.y, x.z - n.z);
    const double ld = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const double le = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    if (ld == 0.0 || le == 0.0) {
        return false;
    }
    return (d.x * e.x + d.y * e.y + d.z * e.z) / (ld * le) > angleCosine;
}

std::int32_t EdgeSampler::Bisect(double t0, double t1, SampleNode* a, SampleNode* b) {
    // Depth first, the lower half before the upper one, on an explicit stack:
    // a chord that halves down to the node limit needs no deep recursion.
    struct Span {
        double t0, t1;
        SampleNode* a;
        SampleNode* b;
    };
    std::vector<Span> stack;
    stack.push_back(Span{t0, t1, a, b});
    while (!stack.empty()) {
        const Span s = stack.back();
        stack.pop_back();
        const double tm = (s.t0 + s.t1) * 0.5;
        EdgeSamplePoint mid = s.a->sample;
        if (Evaluate(tm, mid) != 0 || IsChordFlat(s.a->sample.point, mid.point, s.b->sample.point)) {
            continue;
        }
        const std::uint32_t index = pool->AddPoint3d(mid.point);
        SampleNode* m = nullptr;
        const std::int32_t status = InsertBefore(s.b, mid, index, tm, m);
        if (status != 0) {
            return status;
        }
        stack.push_back(Span{tm, s.t1, m, s.b});
        stack.push_back(Span{s.t0, tm, s.a, m});
    }
    return 0;
}

std::int32_t EdgeSampler::RefineTurns() {
    const RkEdge* edge = coEdge->Edge().GetPointer();
    const RkgCurve* curve = edge != nullptr ? edge->Curve().GetPointer() : nullptr;
    // A leg shorter than the body tolerance is not split again: at a tangent
    // break the turn never becomes small.
    const double tolerance =
        brepData.IsNull() ? 0.0
                          : palvex::detail::RefinementLengthTolerance(brepData->GetTolerance(), squaredDistance, scale) *
                                scale;
    const double shortestLeg = tolerance * tolerance;
    bool closed = false;
    if (curve != nullptr) {
        Interval own = curve->GetInterval();
        Interval used;
        edge->GetInterval(used);
        closed = own.min == used.min && own.max == used.max && curve->IsPeriodic();
    } else if (edge != nullptr && nodeCount >= 2) {
        // An edge on a UV curve only closes where its ends are one vertex,
        // or, without vertices, one point: its closing vertex then turns
        // like any other sample.
        const RkVertex* start = edge->StartVertex().GetPointer();
        const RkVertex* end = edge->EndVertex().GetPointer();
        closed = start != nullptr || end != nullptr
                     ? start == end
                     : RefinementSquaredDistance(nodes[0].sample.point, nodes[1].sample.point) <= shortestLeg;
    }
    for (std::uint32_t slot = 1; slot < nodeCount; ++slot) {
        SampleNode* n = &nodes[slot];
        const bool closingNode = slot == 1;
        if (closingNode && !closed) {
            continue;
        }
        for (;;) {
            SampleNode* p = n->previous;
            SampleNode* x = closingNode ? nodes[0].next : n->next;
            if (p == nullptr || x == nullptr || x == n) {
                break;
            }
            if (IsTurnSmall(p->sample.point, n->sample.point, x->sample.point)) {
                break;
            }
            const double toP = RefinementSquaredDistance(n->sample.point, p->sample.point);
            const double toX = RefinementSquaredDistance(n->sample.point, x->sample.point);
            const bool splitAfter = toP <= toX;
            if ((splitAfter ? toX : toP) < shortestLeg) {
                break;
            }
            const double nHere = closingNode ? 0.0 : n->parameter;
            const double t = splitAfter ? (nHere + x->parameter) * 0.5 : (p->parameter + n->parameter) * 0.5;
            EdgeSamplePoint sample = n->sample;
            const std::int32_t status = Evaluate(t, sample);
            if (status != 0) {
                return status;
            }
            const std::uint32_t index = pool->AddPoint3d(sample.point);
            SampleNode* added = nullptr;
            if (InsertBefore(splitAfter ? x : n, sample, index, t, added) != 0) {
                return -1;
            }
        }
    }
    return 0;
}

EdgeSampleList* EdgeSampler::MakeSampleList() {
    auto* list = arena->AllocateArray<EdgeSampleList>(1);
    if (list == nullptr) {
        return nullptr;
    }
    new (list) EdgeSampleList();
    list->count = nodeCount;
    list->poolIndices = arena->AllocateArray<std::uint32_t>(nodeCount);
    list->uvA = uvAFromCurve != 0 ? arena->AllocateArray<Point2>(nodeCount) : nullptr;
    list->uvB = uvBFromCurve != 0 ? arena->AllocateArray<Point2>(nodeCount) : nullptr;
    if (list->poolIndices == nullptr || (uvAFromCurve != 0 && list->uvA == nullptr) ||
        (uvBFromCurve != 0 && list->uvB == nullptr)) {
        return nullptr;
    }
    std::uint32_t k = 0;
    for (const SampleNode* n = &nodes[0]; n != nullptr && k < nodeCount; n = n->next, ++k) {
        list->poolIndices[k] = n->poolIndex;
        if (list->uvA != nullptr) {
            list->uvA[k] = n->sample.uvA;
        }
        if (list->uvB != nullptr) {
            list->uvB[k] = n->sample.uvB;
        }
    }
    list->count = k;
    list->surfaceA = surfaceA;
    list->surfaceB = surfaceB;
    return list;
}

std::int32_t RefinementMeshState::SampleEdges() {
    if (brepData.IsNull()) {
        return -1;
    }
    std::int32_t status = 0;
    RkBrepData& data = *brepData;
    const double scale = data.GetScale();
    const std::int32_t walked = VisitRefinementFaces(data, [&](RkFace& face, std::uint8_t faceSense,
                                                               std::uint32_t) -> std::int32_t {
        const RkFace::LoopList& loops = face.Loops();
        for (std::uint32_t l = 0; l < loops.size; ++l) {
            const RkLoop& loop = *loops[static_cast<std::int32_t>(l)].Get();
            const std::uint8_t loopSense = loop.GetOrientationWithSurface();
            if (loopSense == 2) {
                return -1;
            }
            const RkLoop::CoEdgeList& coedges = loop.CoEdges();
            for (std::uint32_t k = 0; k < coedges.size; ++k) {
                const RkCoEdge* coedge = coedges[static_cast<std::int32_t>(k)].Get();
                const RkEdge* edge = coedge->Edge().GetPointer();
                std::uintptr_t known = 0;
                if (edge == nullptr || edgeSampleLists.Lookup(RefinementKey(edge), known)) {
                    continue;
                }
                if (edge->Curve().IsNull() && coedge->CurveUV().IsNull()) {
                    // Nothing to sample between the ends: a chord between
                    // two vertices keeps no chord height. A coedge of the
                    // edge that has a UV curve may still sample it.
                    status = -1;
                    continue;
                }
                bool isForward = coedge->GetOrientationWithLoop() == 1;
                if ((faceSense == 1) != (loopSense == 1)) {
                    isForward = !isForward;
                }
                sampler.scale = scale;
                EdgeSamplePoint startSample, endSample;
                std::uint32_t startIndex = kNoIndex, endIndex = kNoIndex;
                std::int32_t step = sampler.BeginCoEdge(coedge, isForward ? 1 : 0);
                if (step == 0) {
                    step = sampler.SampleVertex(1, vertexPoints, edgeSampleLists, startSample, startIndex);
                }
                if (step == 0) {
                    step = sampler.SampleVertex(0, vertexPoints, edgeSampleLists, endSample, endIndex);
                }
                if (step != 0) {
                    // An edge whose ends cannot be sampled (neither curve)
                    // gets no list: its faces are left out, the others are
                    // still sampled.
                    status = step;
                    continue;
                }
                SampleNode* first = nullptr;
                SampleNode* last = nullptr;
                sampler.StartList(startSample, endSample, startIndex, endIndex, first, last);
                const std::int32_t bisected = SampleEdgeNodes(sampler, first, last);
                if (bisected != 0) {
                    status = bisected;
                }
                const std::int32_t turned = sampler.RefineTurns();
                if (turned != 0) {
                    status = turned;
                }
                EdgeSampleList* list = sampler.MakeSampleList();
                if (list == nullptr) {
                    return -1;
                }
                edgeSampleLists[RefinementKey(edge)] = RefinementKey(list);
            }
        }
        return 0;
    });
    return walked != 0 ? walked : status;
}
