// The end of a refinement mesh run: faces meshed against samples a
// neighbour refined later are sewn to the new boundary points, and every
// face's loops are written as stripes of its tessellation.

#include <cmath>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/containers/TriangleIndices.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementSewing.h"

using palvex::detail::RefinementKey;
using palvex::detail::RefinementPoolPoint;
using palvex::detail::RefinementSquaredDistance;

namespace {

// Splits face triangles along edge segments that a neighbour's refinement subdivided, and copies
// the edge sample lists into the face results as loop stripes. SewRefinedEdges walks the coedges
// of the face records, finds runs of inserted samples and hands them to SewRun, which looks up the
// triangle on the old segment and fans it. Both entry points reach the samples through the edge
// map and use IsForward to pick the UV side. Sewing needs finished triangles in the record's
// result and sample lists whose pool indices refer to the results' own pool, since points are
// matched by index first.
constexpr double kNormalTolerance = 5e-9;
constexpr float kUnsetUV = 12345.0f;
constexpr std::uint32_t kNoNormal = 0xFFFFFFFF;

// The unit normal of the triangle's plane in its winding; (0, 0, 0) when it
// is degenerate.
Point3 FacetNormal(const RkPoolOfPoints& pool, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // The indices are float offsets of x in the pool, not point numbers.
    const Point3 p = RefinementPoolPoint(pool, a), q = RefinementPoolPoint(pool, b), r = RefinementPoolPoint(pool, c);
    const Point3 u(q.x - p.x, q.y - p.y, q.z - p.z), v(r.x - p.x, r.y - p.y, r.z - p.z);
    Point3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Guards the division: collinear or coincident points give a zero cross product, which is
    // returned as it is.
    if (length > 0.0) {
        n = Point3(n.x / length, n.y / length, n.z / length);
    }
    return n;
}

// Tells which side of the edge's list belongs to this coedge: true for uvA, false for uvB. It is
// the parity of three flags, true when an odd number of them is 1. With face, loop and coedge all
// 1 the result is true; turning the face alone to 0 makes it false.
bool IsForward(const RefinementFaceRecord& record, const RkLoop& loop, const RkCoEdge& coedge) {
    const bool loopSense = loop.GetOrientationWithSurface() == 1;
    const bool sense = coedge.GetOrientationWithLoop() == 1;
    return sense != ((record.sameSense == 1) != loopSense);
}

// Null both for a coedge without an edge and for an edge that has no entry in the map, so callers
// test one value.
const EdgeSampleList* ListOf(const RkMapPtrToPtr& edgeMap, const RkCoEdge& coedge) {
    std::uintptr_t value = 0;
    if (coedge.Edge().IsNull() || !edgeMap.Lookup(RefinementKey(coedge.Edge().GetPointer()), value)) {
        return nullptr;
    }
    return reinterpret_cast<const EdgeSampleList*>(value);
}

bool HasPoint(const TriangleIndices& t, std::uint32_t p) {
    return t.corners[0].point == p || t.corners[1].point == p || t.corners[2].point == p;
}

// The first triangle with both points, or with points near both after
// snapping them onto a and b; -1 when none.
std::int64_t FindSegmentTriangle(RkgArray<TriangleIndices>& triangles, const RkPoolOfPoints& pool, std::uint32_t a,
                                 std::uint32_t b, double tolerance) {
    // Shared pool indices are tried over the whole array first, so an exact match wins over a near
    // one that comes earlier.
    for (std::uint32_t t = 0; t < triangles.size; ++t) {
        if (HasPoint(triangles.data[t], a) && HasPoint(triangles.data[t], b)) {
            return t;
        }
    }
    const Point3 pa = RefinementPoolPoint(pool, a), pb = RefinementPoolPoint(pool, b);
    const double squared = tolerance * tolerance;
    const auto nearTo = [&](std::uint32_t v, std::uint32_t end, const Point3& at) {
        // The comparison is strict, so with a tolerance of 0 nothing but an equal index matches.
        return v == end || RefinementSquaredDistance(RefinementPoolPoint(pool, v), at) < squared;
    };
    for (std::uint32_t t = 0; t < triangles.size; ++t) {
        TriangleIndices& tri = triangles.data[t];
        bool nearA = false, nearB = false;
        for (const PointNormalIndex& c : tri.corners) {
            nearA = nearA || nearTo(c.point, a, pa);
            nearB = nearB || nearTo(c.point, b, pb);
        }
        if (!nearA || !nearB) {
            continue;
        }
        // The match is written back into the face's triangle, so that it shares the end's pool
        // index with the edge list. SewRun compares indices from here on and would otherwise not
        // recognise the segment.
        for (PointNormalIndex& c : tri.corners) {
            if (c.point != a && nearTo(c.point, a, pa)) {
                c.point = a;
            }
        }
        for (PointNormalIndex& c : tri.corners) {
            if (c.point != b && nearTo(c.point, b, pb)) {
                c.point = b;
            }
        }
        return t;
    }
    return -1;
}

// Fans the triangle over a..b around its apex onto the run's inner samples.
void SewRun(RefinementFaceRecord& record, const EdgeSampleList& list, const Point2* uvs, std::uint32_t i,
            std::uint32_t j, RkNormalizedPoolOfPoints& pool) {
    // Samples i and j are the kept ends of the run, and those strictly between them are the
    // inserted ones, so j is at least i + 2.
    RkgArray<TriangleIndices>& triangles = record.result->triangles;
    const std::uint32_t a = list.poolIndices[i];
    const std::uint32_t b = list.poolIndices[j];
    const std::int64_t found = FindSegmentTriangle(triangles, pool, a, b, record.tolerance);
    if (found < 0) {
        return;
    }
    // Works on a copy, because the slot is overwritten below while the old corners are still
    // needed for the rest of the fan.
    TriangleIndices taken = triangles.data[found];
    // Rotates the corners until the apex is last. A cyclic shift keeps the winding and moves point
    // and normal together. For (b, apex, a) two turns give (apex, a, b) and then (a, b, apex), so
    // two are enough.
    for (int turn = 0; turn < 2; ++turn) {
        const std::uint32_t apex = taken.corners[2].point;
        if (apex != a && apex != b) {
            break;
        }
        const PointNormalIndex first = taken.corners[0];
        taken.corners[0] = taken.corners[1];
        taken.corners[1] = taken.corners[2];
        taken.corners[2] = first;
    }
    const PointNormalIndex t0 = taken.corners[0], t1 = taken.corners[1], t2 = taken.corners[2];
    const bool fromA = t0.point == a && t1.point == b;
    const bool fromB = t0.point == b && t1.point == a;
    // Fails when the corners do not hold both ends and a separate apex, for example when two of
    // them have the same point; the triangle is then not split.
    if (!fromA && !fromB) {
        return;
    }
    const RkgSurface* surface = record.face->Surface().GetPointer();
    // Computed from the triangle before the split and captured by value of its corners, so the
    // fallback does not depend on how far the fan has got.
    const Point3 facet = FacetNormal(pool, t0.point, t1.point, t2.point);
    const auto normalOf = [&](std::uint32_t k) {
        std::uint32_t n = kNoNormal;
        if (uvs != nullptr && surface != nullptr) {
            n = AddSurfaceNormal(uvs[k], *surface, pool, record.sameSense);
        }
        // A surface normal that cannot be computed gives the facet's, which
        // the fan triangles share with the triangle they replace.
        return n != kNoNormal ? n : pool.AddNormal3d(facet);
    };
    std::uint32_t normal = normalOf(i + 1);
    TriangleIndices& replaced = triangles.data[found];
    const auto corner = [](std::uint32_t point, std::uint32_t n) {
        PointNormalIndex c;
        c.point = point;
        c.normal = n;
        return c;
    };
    // The first fan triangle takes the old one's slot. The new sample replaces b, whichever corner
    // b is in, so the winding stays as it was.
    if (fromA) {
        replaced.corners[0] = t0;
        replaced.corners[1] = corner(list.poolIndices[i + 1], normal);
        replaced.corners[2] = t2;
    } else {
        replaced.corners[0] = corner(list.poolIndices[i + 1], normal);
        replaced.corners[1] = t1;
        replaced.corners[2] = t2;
    }
    // Adds one triangle per inserted sample. For i = 2 and j = 5 the slot above covers samples 2
    // to 3, and this loop appends 3 to 4 and 4 to 5, all with the same apex.
    for (std::uint32_t k = i + 1; k < j; ++k) {
        const bool last = k + 1 == j;
        // The last triangle ends at b, which keeps the normal index it had in the old triangle:
        // corner 1 when the segment ran from a, corner 0 when it ran from b.
        const std::uint32_t nextNormal = last ? (fromA ? t1.normal : t0.normal) : normalOf(k + 1);
        TriangleIndices added;
        if (fromA) {
            added.corners[0] = corner(list.poolIndices[k], normal);
            added.corners[1] = corner(list.poolIndices[k + 1], nextNormal);
        } else {
            added.corners[0] = corner(list.poolIndices[k + 1], nextNormal);
            added.corners[1] = corner(list.poolIndices[k], normal);
        }
        added.corners[2] = t2;
        triangles.Append(added);
        // Carried over so that the two triangles meeting at a sample use one normal entry.
        normal = nextNormal;
    }
}

}  // namespace

// Returns the pool index of the normal, or kNoNormal with nothing added to the pool when the
// surface reports a failure or gives a zero or non-finite vector.
std::uint32_t AddSurfaceNormal(const Point2& uv, const RkgSurface& surface, RkNormalizedPoolOfPoints& pool,
                               std::uint8_t sameSense) {
    const double tolerance = kNormalTolerance;
    Point3 n;
    if (surface.Normal(uv, &tolerance, 1, n) != 0 || !std::isfinite(n.x) || !std::isfinite(n.y) ||
        !std::isfinite(n.z) || (n.x == 0.0 && n.y == 0.0 && n.z == 0.0)) {
        return kNoNormal;
    }
    // A face that runs against its surface needs the opposite direction.
    if (sameSense == 0) {
        n = Point3(-n.x, -n.y, -n.z);
    }
    return pool.AddNormal3d(n);
}

void SewRefinedEdges(RefinementFaceRecord* records, const RkMapPtrToPtr& edgeMap,
                     const RkgCountedPtr<RkArrayOfTessData>& results) {
    // The type test must come before the static_cast below, which does no check of its own.
    if (results.IsNull() || results->PoolOfPoints.IsNull() || !results->PoolOfPoints->IsOfType(kRkNormalizedPoolOfPointsType)) {
        return;
    }
    auto& pool = static_cast<RkNormalizedPoolOfPoints&>(*results->PoolOfPoints);
    for (RefinementFaceRecord* record = records; record != nullptr; record = record->next) {
        if (record->result == nullptr || record->face == nullptr) {
            continue;
        }
        const RkFace::LoopList& loops = record->face->Loops();
        for (std::uint32_t l = 0; l < loops.size; ++l) {
            const RkLoop& loop = *loops.data[l];
            const RkLoop::CoEdgeList& coedges = loop.CoEdges();
            for (std::uint32_t c = 0; c < coedges.size; ++c) {
                const RkCoEdge& coedge = *coedges.data[c];
                const EdgeSampleList* list = ListOf(edgeMap, coedge);
                // Skips edges that cannot have changed behind this face's back: those without a
                // neighbour or without insert markers, and those whose samples this record itself
                // rebuilt last.
                if (coedge.GetNeighbour() == nullptr || list == nullptr || list->insertMarkers == nullptr ||
                    list->ownerRecord == record) {
                    continue;
                }
                const Point2* uvs = IsForward(*record, loop, coedge) ? list->uvA : list->uvB;
                // Written as i + 1 < count so that an empty list ends at once instead of wrapping
                // below zero. With markers 0 0 1 1 0 the scan steps to i = 1, finds j = 4 and sews
                // that run.
                for (std::uint32_t i = 0; i + 1 < list->count;) {
                    if (list->insertMarkers[i] == 1 || list->insertMarkers[i + 1] == 0) {
                        ++i;
                        continue;
                    }
                    std::uint32_t j = i + 1;
                    while (j < list->count && list->insertMarkers[j] != 0) {
                        ++j;
                    }
                    // A run that reaches the end of the list has no kept sample to close it, so
                    // there is no old segment to look for.
                    if (j == list->count) {
                        break;
                    }
                    SewRun(*record, *list, uvs, i, j, pool);
                    // The closing sample may also open the next run: markers 0 1 0 1 0 give the
                    // runs 0 to 2 and 2 to 4.
                    i = j;
                }
            }
        }
    }
}

// Returns -1 without a result or face, or when an edge has no sample list; loops written before
// the failing one remain in the result.
std::int32_t WriteFaceLoopStripes(RefinementFaceRecord& record, const RkMapPtrToPtr& edgeMap) {
    if (record.result == nullptr || record.face == nullptr) {
        return -1;
    }
    const RkFace::LoopList& loops = record.face->Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop& loop = *loops.data[l];
        RkArrayOfStripes stripes;
        const RkLoop::CoEdgeList& coedges = loop.CoEdges();
        for (std::uint32_t c = 0; c < coedges.size; ++c) {
            const RkCoEdge& coedge = *coedges.data[c];
            const EdgeSampleList* list = ListOf(edgeMap, coedge);
            if (list == nullptr) {
                return -1;
            }
            const Point2* uvs = IsForward(record, loop, coedge) ? list->uvA : list->uvB;
            RkgCountedPtr<RkStripe> stripe(new RkStripe());
            stripe->Reserve(list->count);
            // The coedge's own sense sets the direction of travel, while IsForward above sets the
            // UV side; the two can differ.
            const bool sense = coedge.GetOrientationWithLoop() == 1;
            for (std::uint32_t step = 0; step < list->count; ++step) {
                // Reversed coedges read the list backwards: with 4 samples, step 0 takes sample 3
                // and step 3 takes sample 0.
                const std::uint32_t k = sense ? step : list->count - 1 - step;
                stripe->pointIndices.Append(list->poolIndices[k]);
                // Without this side's UVs the entry is marked unset.
                stripe->uvs.Append(uvs != nullptr ? UVFloatPair{static_cast<float>(uvs[k].x),
                                                                static_cast<float>(uvs[k].y)}
                                                  : UVFloatPair{kUnsetUV, kUnsetUV});
            }
            stripes.stripes.Append(stripe);
        }
        // Stripes and flags are appended in pairs, so both arrays keep the same loop index.
        record.result->loopStripes.Append(stripes);
        record.result->loopFlags.Append(1);
    }
    return 0;
}
