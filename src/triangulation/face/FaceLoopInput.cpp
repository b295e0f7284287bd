/*
 * Feeds a face's boundary loops into the shared Delaunay engine and numbers the regions of the
 * mesh that results. ScaleFaceParameterDomain sets the engine's u and v scales from the loops'
 * parameter box and must run before vertices are added, because mesh vertices hold scaled
 * coordinates. InsertLoopVertices and InsertCollapsedEdgeVertices turn stripes into lists of
 * vertex numbers, in which negative entries mark breaks, and InsertLoopSegments reads those lists
 * back to insert the segments. It ends by testing the vertices where loops touch, which may set
 * the engine's loopsCrossed. NumberMeshRegions comes last, since it adds the extra polylines
 * before it fills the regions.
 */
#include "triangulation/face/FaceLoopInput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/engine/VertexInsertion.h"
#include "triangulation/face/RemoveOutsideTriangles.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

// Negative entries are breaks, the others flags or vertex numbers. Two triangular loops read 0, 5,
// 6, 7, 5, -1, 1, 8, 9, 10, 8: a flag, the vertices, the first vertex again, then a separator and
// the next flag.
constexpr std::int32_t kLoopSeparator = -1;
constexpr std::int32_t kExtraPolylineMark = -10;
constexpr std::int32_t kCollapsedEdgeVertices = 10;

// While nonzero, ScaleFaceParameterDomain leaves both scales at 1. Callers change it through the
// reference that NoScalingRetry returns, and it keeps its value from face to face until it is set
// again.
std::uint8_t noScalingRetry = 0;

struct ParameterBox {
    double umin = DBL_MAX;
    double umax = -DBL_MAX;
    double vmin = DBL_MAX;
    double vmax = -DBL_MAX;

    bool Empty() const noexcept { return umin == DBL_MAX; }
};

// Brings value within half a period of the running centre, so that a loop
// across the seam gives one compact box.
float Unwrap(float value, float centre, double period) {
    // With a period of 6.28 and a centre of 0.2, a value of 6.2 lies 6.0 above the centre and
    // becomes -0.08. At most one period is added or taken away.
    if (value - centre > period / 2) {
        return static_cast<float>(value - period);
    }
    if (value - centre < -period / 2) {
        return static_cast<float>(value + period);
    }
    return value;
}

// The centre is that of the box so far, over all loops together, so the result can depend on the
// order of the points. The first point is taken as it stands, because there is no centre yet.
ParameterBox LoopParameterBox(RkSolidFaceTessData& face) {
    const DelaunayEngineState& e = delaunayEngine;
    ParameterBox box;
    float cu = 0.0f;
    float cv = 0.0f;
    const RkgArray<RkArrayOfStripes>& loops = face.GetLoopStripes();
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        const RkgArray<RkgCountedPtr<RkStripe>>& stripes = loops.data[i].stripes;
        for (std::uint32_t j = 0; j < stripes.size; ++j) {
            const RkgArray<UVFloatPair>& uvs = stripes.data[j].Get()->uvs;
            for (std::uint32_t k = 0; k < uvs.size; ++k) {
                float u = uvs.data[k].u;
                float v = uvs.data[k].v;
                if (e.uPeriodic && !box.Empty()) {
                    u = Unwrap(u, cu, e.uPeriod);
                }
                if (e.vPeriodic && !box.Empty()) {
                    v = Unwrap(v, cv, e.vPeriod);
                }
                box.umin = std::fmin(box.umin, u);
                box.umax = std::fmax(box.umax, u);
                box.vmin = std::fmin(box.vmin, v);
                box.vmax = std::fmax(box.vmax, v);
                cu = static_cast<float>((box.umin + box.umax) * 0.5);
                cv = static_cast<float>((box.vmin + box.vmax) * 0.5);
            }
        }
    }
    return box;
}

// Ratio of a v band's 3D width to a u band's, from the band counts or the box.
double BandRatio(const RkgSurface& surface, std::uint16_t nU, std::uint16_t nV, double du, double dv) {
    // With a count unbounded the box is not used, and the other count alone gives the ratio: nV =
    // 4 gives 4, nU = 4 gives 0.25.
    if (nU == 0xFFFF || nV == 0xFFFF) {
        double ratio = 1.0;
        if (nU == 0xFFFF) {
            ratio = nV;
        }
        if (nV == 0xFFFF) {
            ratio = 1.0 / nU;
        }
        // A zero count paired with an unbounded one is never sampled; keep
        // the domain as it is.
        return ratio > 0.0 && std::isfinite(ratio) ? ratio : 1.0;
    }
    // A zero extent would make the quotients below zero, infinite or undefined, so such a box
    // keeps its proportions.
    if (surface.IsOfType(RkgTypeSphere) || du == 0.0 || dv == 0.0) {
        return 1.0;
    }
    if (nU != 0 && nV != 0) {
        // For du = 10 in 5 bands and dv = 2 in 4 bands this is 0.5 / 2 = 0.25. Multiplying u by it
        // makes a u band 0.5 wide, the same as a v band.
        return (dv / nV) / (du / nU);
    }
    return dv / du;
}

// Wraps a stored parameter into [low, high) of a periodic direction.
float WrapIntoPeriod(float value, float low, float high, float period) {
    if (value >= high) {
        value -= period;
    }
    if (value < low) {
        value += period;
    }
    // A value just under low can round to exactly high when the period is added in float. Taking
    // the period off again keeps the range half open, so that both sides of the seam get the same
    // parameter.
    if (value >= high) {
        value -= period;
    }
    if (high - value < 1e-12) {
        value = low;
    }
    return value;
}


// The rotation around a handle's origin, counterclockwise and clockwise.
TriangleHandle TurnLeft(const TriangleHandle& h) { return Opposite(PrevEdge(h)); }
TriangleHandle TurnRight(const TriangleHandle& h) { return NextEdge(Opposite(h)); }

// The direction class of the subsegment on h's edge: 0 when its loop
// segment leaves v, 1 when it arrives at v, 0 for undirected ones; -1 without
// a subsegment. The class is read relative to v, so that the turn around v
// sees loops alternate in and out wherever they meet consistently.
std::int32_t DirectionClass(const TriangleHandle& h, const MeshVertex* v) {
    const SubsegmentHandle s = SubsegmentAt(h);
    if (IsOuterSubsegment(s)) {
        return -1;
    }
    const std::int32_t marker = s.ss->marker;
    if (marker != 1 && marker != 2) {
        return 0;
    }
    // Marker 1 runs from endpoint 0 to endpoint 1, marker 2 the other way. With marker 2 and v at
    // endpoint 1 the segment therefore leaves v, and the class is 0.
    const MeshVertex* from = marker == 1 ? s.ss->endpoint[0] : s.ss->endpoint[1];
    return from == v ? 0 : 1;
}

// Sets loopsCrossed when two subsegments in a row share their class; answers
// whether it did.
bool SameClassInARow(const TriangleHandle& h, const MeshVertex* v, std::int32_t& previous) {
    const std::int32_t c = DirectionClass(h, v);
    // An edge without a subsegment leaves previous untouched, so two subsegments count as in a row
    // however many plain edges lie between them.
    if (c < 0) {
        return false;
    }
    if (c == previous) {
        delaunayEngine.loopsCrossed = 1;
        return true;
    }
    previous = c;
    return false;
}

// Vertices that no subsegment touches keep their numbers. NextSubsegment takes no walk of its own
// as an argument, so do not call this from inside another subsegment walk.
void ResetSubsegmentEndCounters() {
    BeginPoolWalk(delaunayEngine.subsegmentPool);
    for (MeshSubsegment* s = NextSubsegment(); s != nullptr; s = NextSubsegment()) {
        s->endpoint[0]->number = 0;
        s->endpoint[1]->number = 0;
    }
}

}  // namespace

std::uint8_t& NoScalingRetry() { return noScalingRetry; }

// Such a loop is a line in the parameter domain whose two ends share one 3D point, as at the pole
// of a sphere.
bool IsCollapsedEdge(const RkArrayOfStripes& loop) {
    if (loop.stripes.size != 1) {
        return false;
    }
    const RkgArray<std::uint32_t>& indices = loop.stripes.data[0].Get()->pointIndices;
    return indices.size == 2 && indices.data[0] == indices.data[1];
}

void ScaleFaceParameterDomain(const RkgSurface& surface, RkSolidFaceTessData& face, std::uint16_t bandCountU,
                              std::uint16_t bandCountV) {
    DelaunayEngineState& e = delaunayEngine;
    // Reset before the early returns, so that a face without usable loops does not inherit the
    // scales of the one before it.
    e.uScale = 1.0;
    e.vScale = 1.0;
    if (noScalingRetry != 0 || face.GetLoopStripes().size == 0) {
        return;
    }
    const ParameterBox box = LoopParameterBox(face);
    if (box.Empty()) {
        return;
    }
    const double du = box.umax - box.umin;
    const double dv = box.vmax - box.vmin;
    double uScale = BandRatio(surface, bandCountU, bandCountV, du, dv);
    double vScale = 1.0;
    // An extreme ratio is shared between the two directions instead of loading it all on u. A
    // ratio of 10000 gives l = 4, so uScale = 100 and vScale = 0.01, and their quotient is still
    // 10000.
    if (uScale > 100.0 || uScale < 0.01) {
        const double l = std::log10(uScale);
        uScale = std::pow(10.0, l / 2);
        vScale = std::pow(10.0, -l / 2);
    }
    const double m = std::fmax(std::fmax(std::fabs(box.umin), std::fabs(box.umax)),
                               std::fmax(std::fabs(box.vmin), std::fabs(box.vmax)));
    // A domain close to the origin is enlarged by a whole factor: m = 0.03 gives k = 33. A k of 1
    // or less is ignored, so this step never shrinks the domain. Both scales take the same factor,
    // which keeps their ratio.
    if (m > 1e-12) {
        const double k = std::floor(1.0 / m);
        if (k > 1.0) {
            uScale *= k;
            vScale *= k;
        }
    }
    // An extent still under 1e-5 is raised to 1e-4: a scaled width of 2e-6 gives f = 50. A zero
    // extent is left out, since no factor can widen it and f would divide by zero.
    if (du > 0.0 && du * uScale < 1e-5) {
        const double f = 1e-4 / (du * uScale);
        uScale *= f;
        vScale *= f;
    }
    if (dv > 0.0 && dv * vScale < 1e-5) {
        const double f = 1e-4 / (dv * vScale);
        uScale *= f;
        vScale *= f;
    }
    e.uScale = uScale;
    e.vScale = vScale;
}

// With boundary set, the loop stripes go in and each vertex number is listed. Without it the fill
// stripes go in, and their numbers are listed only for the extra polyline.
void InsertLoopVertices(RkSolidFaceTessData& face, bool boundary, RkgArray<std::int32_t>& list,
                        const std::uint8_t* extraPolylineFlag) {
    const DelaunayEngineState& e = delaunayEngine;
    RkgArray<RkArrayOfStripes>& source = boundary ? face.GetLoopStripes() : face.fillStripes;
    const RkPoolOfPoints& pool = *face.pool.Get();
    const auto umin = static_cast<float>(e.periodicDomain.min.x);
    const auto umax = static_cast<float>(e.periodicDomain.max.x);
    const auto vmin = static_cast<float>(e.periodicDomain.min.y);
    const auto vmax = static_cast<float>(e.periodicDomain.max.y);
    const float pu = e.uPeriodic ? umax - umin : 0.0f;
    const float pv = e.vPeriodic ? vmax - vmin : 0.0f;
    if (boundary) {
        std::uint32_t total = 0;
        for (std::uint32_t i = 0; i < source.size; ++i) {
            const RkgArray<RkgCountedPtr<RkStripe>>& stripes = source.data[i].stripes;
            for (std::uint32_t j = 0; j < stripes.size; ++j) {
                total += stripes.data[j].Get()->pointIndices.size;
            }
        }
        list.Reserve(total + 10);
    }
    for (std::uint32_t i = 0; i < source.size; ++i) {
        const RkArrayOfStripes& entry = source.data[i];
        // InsertCollapsedEdgeVertices handles these loops and writes them to a list of its own.
        if (boundary && IsCollapsedEdge(entry)) {
            continue;
        }
        // Only the last entry of the source can be the extra polyline, so everything after its
        // mark in the list belongs to it.
        const bool extra = extraPolylineFlag != nullptr && *extraPolylineFlag != 0 && i + 1 == source.size;
        if (extra) {
            list.Append(kExtraPolylineMark);
        }
        if (boundary) {
            if (list.size != 0) {
                list.Append(kLoopSeparator);
            }
            // Through the virtual: the closed variant has no flag per
            // closed polygon.
            list.Append(face.GetLoopFlag(i) ? 0 : 1);
        }
        std::int32_t first = 0;
        for (std::uint32_t j = 0; j < entry.stripes.size; ++j) {
            if (extra && j > 0) {
                list.Append(kLoopSeparator);
            }
            const RkStripe& stripe = *entry.stripes.data[j].Get();
            // Every UV entry is read, so that a stripe short of point indices
            // raises instead of losing points.
            const std::uint32_t entries = std::max(stripe.pointIndices.size, stripe.uvs.size);
            for (std::uint32_t k = 0; k < entries; ++k) {
                DelaunayInputPoint p;
                stripe.GetPoint(static_cast<std::int32_t>(k), p, pool);
                if (e.uPeriodic) {
                    p.u = WrapIntoPeriod(p.u, umin, umax, pu);
                }
                if (e.vPeriodic) {
                    p.v = WrapIntoPeriod(p.v, vmin, vmax, pv);
                }
                bool same = false;
                const std::int32_t number = boundary ? AddVertex(p, &same) : AddVertexUV(p);
                if (boundary) {
                    list.Append(number);
                    // Zero means that no vertex has been taken yet. The first number is appended
                    // again after the last stripe, so that the closing segment is an ordinary pair
                    // of neighbours in the list.
                    first = first == 0 ? number : first;
                } else if (extra) {
                    list.Append(number);
                }
            }
        }
        if (boundary && first != 0) {
            list.Append(first);
        }
    }
}

// The vertices of one collapsed edge differ only in u and v: they all carry the same pool index
// and the same 3D point. The list has separators but no flags, unlike the one from
// InsertLoopVertices.
void InsertCollapsedEdgeVertices(RkSolidFaceTessData& face, RkgArray<std::int32_t>& list) {
    const RkgArray<RkArrayOfStripes>& loops = face.GetLoopStripes();
    const RkgArray<float>& xyz = face.pool.Get()->Coordinates;
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        if (!IsCollapsedEdge(loops.data[i])) {
            continue;
        }
        if (list.size != 0) {
            list.Append(kLoopSeparator);
        }
        const RkStripe& stripe = *loops.data[i].stripes.data[0].Get();
        const UVFloatPair p0 = stripe.uvs[0];
        const UVFloatPair p1 = stripe.uvs[1];
        const std::uint32_t index = stripe.pointIndices.data[0];
        const float x = xyz[static_cast<std::int32_t>(index)];
        const float y = xyz[static_cast<std::int32_t>(index + 1)];
        const float z = xyz[static_cast<std::int32_t>(index + 2)];
        for (std::int32_t k = 0; k < kCollapsedEdgeVertices; ++k) {
            // The weights go in tenths with k from 0 to 9, so u from 0 to 10 gives 0, 1, 2 and so
            // on up to 9.
            const double u = (static_cast<double>(p1.u) * k + static_cast<double>(p0.u) * (10 - k)) / 10;
            const double v = (static_cast<double>(p1.v) * k + static_cast<double>(p0.v) * (10 - k)) / 10;
            bool same = false;
            list.Append(AddVertex({static_cast<float>(u), static_cast<float>(v), x, y, z, index}, &same));
        }
    }
}

void InsertLoopSegments(RkPoolOfPoints* pool, const RkgArray<std::int32_t>& collapsedList,
                        const RkgArray<std::int32_t>& loopList) {
    // The flag before a loop's vertices tells its direction: nonzero inserts each pair as b to a,
    // zero as a to b.
    bool reversed = loopList.size != 0 && loopList.data[0] != 0;
    for (std::uint32_t i = 1; i + 1 < loopList.size; ++i) {
        const std::int32_t a = loopList.data[i];
        const std::int32_t b = loopList.data[i + 1];
        // This test must come before the one for b < 0, because the mark is negative too and would
        // be taken for a separator.
        if (a == kExtraPolylineMark || b == kExtraPolylineMark) {
            break;
        }
        if (b < 0) {
            // With the separator at index 5, i goes from 4 to 6, where the new flag stands, and
            // the loop's own increment then moves to the first vertex. No segment joins the two
            // loops.
            i += 2;
            if (i >= loopList.size) {
                break;
            }
            reversed = loopList.data[i] != 0;
            continue;
        }
        // Neighbouring entries can repeat a vertex, for instance when a loop's last point is
        // already its first one. They span no segment.
        if (a == b) {
            continue;
        }
        const auto ua = static_cast<std::uint32_t>(a);
        const auto ub = static_cast<std::uint32_t>(b);
        if (reversed) {
            InsertSegment(ub, ua, pool, nullptr);
        } else {
            InsertSegment(ua, ub, pool, nullptr);
        }
    }
    for (std::uint32_t i = 0; i + 1 < collapsedList.size; ++i) {
        const std::int32_t a = collapsedList.data[i];
        const std::int32_t b = collapsedList.data[i + 1];
        if (a < 0 || b < 0) {
            continue;
        }
        // A collapsed edge encloses no area and has no flag to give it a direction, so each piece
        // is inserted both ways.
        InsertSegment(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), pool, nullptr);
        InsertSegment(static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(a), pool, nullptr);
    }
    CheckLoopContacts();
}

// Counts the subsegment ends at each vertex and passes the contact vertices to CheckContactVertex
// until a crossing is found. It overwrites MeshVertex::number and leaves it zero at the ends of
// subsegments, so nothing may rely on that field across this call.
void CheckLoopContacts() {
    DelaunayEngineState& e = delaunayEngine;
    if (e.loopsCrossed) {
        return;
    }
    // The vertex numbers serve as counters of subsegment ends; the output
    // numbers the vertices again.
    ResetSubsegmentEndCounters();
    std::int32_t largest = 0;
    BeginPoolWalk(e.subsegmentPool);
    for (MeshSubsegment* s = NextSubsegment(); s != nullptr; s = NextSubsegment()) {
        for (MeshVertex* end : s->endpoint) {
            end->number += 1;
            largest = end->number > largest ? end->number : largest;
        }
    }
    // A vertex on one simple loop has two ends, and one where two loops touch has four. Below four
    // there is no contact to examine.
    if (largest < 4) {
        ResetSubsegmentEndCounters();
        return;
    }
    BeginPoolWalk(e.subsegmentPool);
    for (MeshSubsegment* s = NextSubsegment(); s != nullptr && !e.loopsCrossed; s = NextSubsegment()) {
        for (MeshVertex* end : s->endpoint) {
            // Odd counts are passed over, since in and out cannot alternate all the way round
            // them. Setting the number to zero after the check keeps the vertex from being
            // examined again through its other subsegments.
            if (e.loopsCrossed || end->number <= 3 || end->number % 2 != 0) {
                continue;
            }
            CheckContactVertex(end);
            end->number = 0;
        }
    }
    ResetSubsegmentEndCounters();
}

// Turns around v and sets loopsCrossed if two successive subsegments both leave or both arrive.
// The coordinates go to LocatePoint unchanged because they are already scaled. If the walk does
// not end with v itself as the handle's origin, nothing is decided.
void CheckContactVertex(MeshVertex* v) {
    const double p[2] = {v->u, v->v};
    TriangleHandle start;
    ChooseLocateStart(p, start, nullptr);
    if (LocatePoint(p, start, nullptr, nullptr) != OnVertex || Origin(start) != v) {
        return;
    }
    std::int32_t previous = -1;
    TriangleHandle h = start;
    for (;;) {
        if (SameClassInARow(h, v, previous)) {
            return;
        }
        const TriangleHandle next = TurnLeft(h);
        // After a full turn the last and first subsegments need no comparison: CheckLoopContacts
        // passes only even counts, and an even alternating row ends on a different class than it
        // began with.
        if (next.tri == start.tri) {
            return;
        }
        if (IsOuter(next)) {
            break;
        }
        h = next;
    }
    // The left turn ran into an outer triangle, so the rest of the fan is reached clockwise. It
    // begins again at the start handle with no previous class, as the classes left over belong to
    // the other end of the fan.
    previous = -1;
    h = start;
    for (;;) {
        if (SameClassInARow(h, v, previous)) {
            return;
        }
        const TriangleHandle next = TurnRight(h);
        if (IsOuter(next) || next.tri == start.tri) {
            return;
        }
        h = next;
    }
}

// Entries up to the mark are skipped, and separators keep the stripes apart: -10, 11, 12, -1, 13,
// 14 inserts 11 to 12 and 13 to 14, each in both directions, but nothing between 12 and 13.
void InsertExtraPolylineSegments(RkPoolOfPoints* pool, const RkgArray<std::int32_t>& loopList) {
    bool inExtra = false;
    for (std::uint32_t i = 1; i < loopList.size; ++i) {
        if (!inExtra) {
            inExtra = loopList.data[i] == kExtraPolylineMark;
            continue;
        }
        if (i + 1 >= loopList.size) {
            break;
        }
        const std::int32_t a = loopList.data[i];
        const std::int32_t b = loopList.data[i + 1];
        if (a < 0 || b < 0 || a == b) {
            continue;
        }
        InsertSegment(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), pool, nullptr);
        InsertSegment(static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(a), pool, nullptr);
    }
}

// The polylines go in before the triangles are gathered, because inserting segments can change the
// mesh. The map must hold nothing but triangles as keys, since each key is cast back to one at the
// end.
void NumberMeshRegions(RkPoolOfPoints* pool, const RkgArray<std::int32_t>& loopList, RkMapPtrToPtr& map) {
    InsertExtraPolylineSegments(pool, loopList);
    std::vector<MeshTriangle*> live;
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        live.push_back(t);
    }
    const std::uint8_t side = 1;
    std::uint64_t region = 0;
    for (MeshTriangle* t : live) {
        // An infected triangle was already reached from an earlier one. The number therefore rises
        // only when a new region begins, and the first region is 1.
        if (IsInfected(t)) {
            continue;
        }
        region += 1;
        InfectRegion({t, 0}, &side, &map, &region);
    }
    // The marks served only to tell visited triangles during the fill. They share a word with the
    // first subsegment link, so the bit alone is cleared and the link stays.
    RkgArray<std::uintptr_t> keys;
    map.GetKeys(keys);
    for (std::uint32_t i = 0; i < keys.size; ++i) {
        auto* t = reinterpret_cast<MeshTriangle*>(keys.data[i]);
        t->subsegment[0] &= ~TriangleMarkBit;
    }
}
