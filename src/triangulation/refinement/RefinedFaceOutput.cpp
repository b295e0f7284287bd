/*
 * Carries a refined mesh out of the engine: WriteRefinedFaceTriangles turns the live inside
 * triangles into a tessellation owned by the face record, and UpdateEdgeTessFromRefinement merges
 * inserted boundary vertices into the edges' sample lists. Both read the global engine state, so
 * they have to run before the engine stops and before the loop vertex list is emptied. Engine
 * vertices carry scaled values: UVs are divided by the engine's uScale and vScale, and space
 * coordinates by the face's scale, before they meet the surface. New index, UV and marker arrays
 * come from the face's arena and live as long as it does.
 */
#include "triangulation/refinement/RefinedFaceOutput.h"

#include <cmath>
#include <new>

#include "base/RkGraphics.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "triangulation/refinement/FaceBoundaryLoading.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/polybrep/PolyBrepEntityTriangles.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/face/WriteFaceTessellation.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementWords.h"

namespace {

const DelaunayEngineState& E() { return delaunayEngine; }

constexpr double kHalfPi = 1.5707963267948966;
// Bounds the walk between two neighbouring samples, so that a boundary chain that never reaches
// the second one ends in -1 instead of an endless loop.
constexpr std::uint32_t kWalkLimit = 10000;
constexpr std::uint32_t kNormalizedPoolType = 1000086;

template <class T>
T* ArenaArray(RefinementArena& arena, std::uint64_t n) {
    // Null for zero elements is let through; null for a real request raises, so callers can write
    // to the array without a check of their own.
    T* out = arena.AllocateArray<T>(n);
    if (out == nullptr && n != 0) {
        RaiseStrongAssert();
    }
    return out;
}

MeshVertex* ListVertex(const RkgArray<std::int32_t>& list, std::int64_t position) {
    // The position is signed, so that a negative one is caught here instead of wrapping to a large
    // index.
    if (position < 0 || position >= static_cast<std::int64_t>(list.size)) {
        RaiseStrongAssert();
    }
    return GetVertexByNumber(list.data[position]);
}

// UV of X on the surface from the guess over its domain, else the first
// global foot; false when none, status the global search's code.
bool OtherSideUV(const RkgSurface& s, const Point3& x, const Point2& guess, const double* tol, Point2& out,
                 std::int32_t& status) {
    std::uint8_t found = 0;
    Point2 foot(0.0, 0.0);
    double distance = 0.0;
    s.ProjectPointFootFrom(s.GetDomain(), x, guess, tol, found, foot, distance);
    // The flag alone decides, not the call's return code: without a foot near the guess, the
    // global search takes over.
    if (found != 0) {
        out = foot;
        return true;
    }
    RkgArray<SurfaceProjectionResult> all;
    status = s.ProjectPointAll(x, 1, nullptr, tol, 0, all);
    // A search that runs well but finds nothing returns false with status 0, which the caller
    // turns into -1.
    if (status != 0 || all.size == 0) {
        return false;
    }
    out = all.data[0].uv;
    return true;
}

}  // namespace

void WriteRefinedFaceTriangles(RkgCountedPtr<RkArrayOfTessData> results, RefinementFaceRecord& face) {
    if (results.IsNull() || results->PoolOfPoints.IsNull() || face.face == nullptr ||
        face.face->Surface().IsNull()) {
        RaiseStrongAssert();
    }
    // Corner normals need a pool that holds normals: refuse before writing.
    RkPoolOfPoints* points = results->PoolOfPoints.GetPointer();
    // This check is what makes the static_cast below valid.
    if (points->GetType() != kNormalizedPoolType) {
        RaiseStrongAssert();
    }
    auto& normals = static_cast<RkNormalizedPoolOfPoints&>(*points);
    const RkgSurface& surface = *face.face->Surface();
    const DelaunayEngineState& e = E();
    // Held by a counted pointer until Detach, so a return without triangles frees it.
    RkgCountedPtr<RkSolidFaceTessData> tess(new RkSolidFaceTessData(points, 1, 0xFFFF, 0xFFFF));
    tess->coarserThanChordHeight = face.coarserThanBound;
    const std::uint32_t n = points->Coordinates.size;
    // A reversed face gets the opposite winding by swapping the first and last corner: engine
    // corners with pool points 4, 7, 9 are written as 9, 7, 4. The normals follow the same map.
    const bool reversed = face.sameSense == 0;
    // The triangles written, with their corners.
    auto written = [&](MeshTriangle* t, MeshVertex* (&corners)[3]) {
        if (t == e.outerTriangle || HasRefineFlag(t, kOutsideFlag)) {
            return false;
        }
        const TriangleHandle h{t, 0};
        corners[0] = Origin(h);
        corners[1] = Destination(h);
        corners[2] = Apex(h);
        bool inside = true;
        for (MeshVertex* c : corners) {
            // The cast turns a negative pointIndex into a very large number, so one comparison
            // refuses both negative indices and those past the pool's end.
            inside = inside && static_cast<std::uint32_t>(c->pointIndex) < n;
        }
        // A triangle along a collapsed side (two UV corners of one pole) has
        // no area in space: the triangles beside it close the mesh without it.
        return inside && corners[0]->pointIndex != corners[1]->pointIndex &&
               corners[1]->pointIndex != corners[2]->pointIndex && corners[2]->pointIndex != corners[0]->pointIndex;
    };
    // Counted first, so that the array is sized once, not grown by a tenth
    // per step.
    std::uint32_t count = 0;
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        MeshVertex* corners[3];
        count += written(t, corners) ? 1 : 0;
    }
    tess->triangles.Reserve(count);
    // NextLiveTriangle takes no argument and goes on from where the last walk stands, so the
    // second pass has to start the walk again. Both passes apply the same test, which makes the
    // reserved count exact.
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        MeshVertex* corners[3];
        if (!written(t, corners)) {
            continue;
        }
        // Written corner k is engine corner map[k].
        const int map[3] = {reversed ? 2 : 0, 1, reversed ? 0 : 2};
        TriangleIndices tri;
        tri.SetPoints(static_cast<std::uint32_t>(corners[map[0]]->pointIndex),
                      static_cast<std::uint32_t>(corners[map[1]]->pointIndex),
                      static_cast<std::uint32_t>(corners[map[2]]->pointIndex));
        std::uint32_t cornerNormal[3];
        for (int k = 2; k >= 0; --k) {
            cornerNormal[k] = ComputeVertexNormal(surface, 0.0, 0.0, normals, corners, map[k], !reversed);
        }
        tri.SetNormals(cornerNormal[0], cornerNormal[1], cornerNormal[2]);
        double facet[3];
        // Near a pole the surface normal can point against the facet. A corner whose normal is
        // more than a right angle from the facet normal, and whose UV is singular, takes the facet
        // normal instead; other corners keep theirs.
        if (ComputeTriangleNormal(tri, results->PoolOfPoints, facet) == 0) {
            Point3 f(facet[0], facet[1], facet[2]);
            // Marks the facet normal as not yet in the pool. It is added on first need and then
            // shared, so a triangle adds it at most once.
            std::uint32_t facetIndex = 0xFFFFFFFF;
            if (Vector3Normalize(f) == 0) {
                for (int k = 0; k < 3; ++k) {
                    const std::uint32_t at = cornerNormal[k];
                    // The order of the two tests keeps the unsigned subtraction from wrapping.
                    // With 9 stored numbers, offset 6 has its three components left and passes,
                    // while 7 is skipped.
                    if (at >= normals.NormalCoordinates.size || normals.NormalCoordinates.size - at < 3) {
                        continue;
                    }
                    const Point3 vn(normals.NormalCoordinates.data[at], normals.NormalCoordinates.data[at + 1],
                                    normals.NormalCoordinates.data[at + 2]);
                    double angle = 0.0;
                    // Written as a negated comparison so that an angle that is not a number also
                    // leaves the corner alone.
                    if (Vector3Angle(f, vn, angle) != 0 || !(angle > kHalfPi)) {
                        continue;
                    }
                    const MeshVertex* v = corners[map[k]];
                    const double test = 5e-9;
                    bool constantV = false;
                    bool singular = false;
                    surface.TestParameterPoint(Point2(v->u / e.uScale, v->v / e.vScale), &test, &constantV,
                                               &singular);
                    if (singular) {
                        if (facetIndex == 0xFFFFFFFF) {
                            facetIndex = normals.AddNormal3d(f);
                        }
                        cornerNormal[k] = facetIndex;
                    }
                }
                tri.SetNormals(cornerNormal[0], cornerNormal[1], cornerNormal[2]);
            }
        }
        tess->triangles.Append(tri);
    }
    if (tess->triangles.size == 0 && tess->triangleStrips.size == 0) {
        return;
    }
    if (const RkSpecificBaseData* graphics = face.face->GetSpecificBaseData()) {
        tess->styleIndex = graphics->GetLineStyleIndex();
        tess->behaviour = graphics->GetBehaviour();
        tess->identifiers[0] = graphics->Identifiers().CadIdentifier;
        tess->identifiers[1] = graphics->Identifiers().CadPersistentIdentifier;
        tess->identifiers[2] = graphics->Identifiers().PrcUniqueIdentifier;
    }
    // The old result goes before the pointer is overwritten; Detach then passes the reference to
    // the record, which has to release it.
    face.ReleaseResult();
    face.result = tess.Detach();
}

std::int32_t UpdateEdgeTessFromRefinement(RefinementFaceRecord& face, RkMapPtrToPtr& edgeMap,
                                          const RkgArray<std::int32_t>& list) {
    if (face.face == nullptr || face.arena == nullptr) {
        RaiseStrongAssert();
    }
    const DelaunayEngineState& e = E();
    const double* tol = &face.tolerance;
    // Stands one entry before the next sample in the list. With a first loop of edges with 3 and 4
    // samples, pos starts at 0, the samples are entries 1 to 3 and 4 to 7, and pos ends at 8. The
    // next loop adds 2, so its first sample is entry 11. This stepping has to match the layout of
    // the loaded list.
    std::int64_t pos = -1;
    bool firstWritten = true;
    for (std::uint32_t li = 0; li < face.face->Loops().size; ++li) {
        const RkLoop* loop = face.face->Loops().data[li].GetPointer();
        if (loop == nullptr) {
            RaiseStrongAssert();
        }
        // A skipped loop moves neither pos nor firstWritten, as it has no entries in the list.
        if (loop->IsSingular() || IsFoldedSeamLoop(*loop)) {
            continue;
        }
        pos += firstWritten ? 1 : 2;
        firstWritten = false;
        const bool loopSense = loop->GetOrientationWithSurface() == 1;
        for (std::uint32_t ci = 0; ci < loop->CoEdges().size; ++ci) {
            const RkCoEdge* coedge = loop->CoEdges().data[ci].GetPointer();
            // Not loaded, so nothing listed and nothing inserted on it.
            if (IsFoldedSeamCoEdge(coedge)) {
                continue;
            }
            const RkEdge* edge = coedge != nullptr ? coedge->Edge().GetPointer() : nullptr;
            std::uintptr_t value = 0;
            if (edge == nullptr || !edgeMap.Lookup(reinterpret_cast<std::uintptr_t>(edge), value) || value == 0) {
                return -1;
            }
            auto& r = *reinterpret_cast<EdgeSampleList*>(value);
            // Cleared even if nothing turns out to be inserted. The owner lets FaceNeedsRemesh
            // tell this face's own changes from those of a neighbour.
            r.modified = 0;
            r.insertMarkers = nullptr;
            r.ownerRecord = &face;
            const bool along = coedge->GetOrientationWithLoop() == 1;
            const std::uint32_t count = r.count;
            // Count the vertices the refinement put between consecutive samples.
            const std::int64_t start = pos;
            std::uint32_t inserted = 0;
            for (std::uint32_t j = 0; j < count; ++j) {
                if (j + 1 < count) {
                    MeshVertex* a = ListVertex(list, pos + 1);
                    MeshVertex* b = ListVertex(list, pos + 2);
                    // Two entries may name the same vertex; starting a walk there would go round
                    // the whole loop before meeting it again.
                    if (a != b) {
                        std::uint32_t steps = 0;
                        for (MeshVertex* w = LoopNext(a); w != b; w = LoopNext(w)) {
                            if (w == nullptr || ++steps > kWalkLimit) {
                                return -1;
                            }
                            inserted += 1;
                        }
                    }
                }
                pos += 1;
            }
            // With no new vertex the edge keeps its arrays and stays unmodified.
            if (inserted == 0) {
                continue;
            }
            // The same rule as in BuildFaceRecords, and the two have to agree, since it picks
            // which UV array belongs to this face. A coedge along its loop, with the face and loop
            // senses equal, gives true and so uvA; if the senses differ it gives uvB.
            const bool forwardSide = along != ((face.sameSense != 0) != loopSense);
            const std::uint32_t size = count + inserted;
            auto* idx = ArenaArray<std::uint32_t>(*face.arena, size);
            Point2* uvA = r.uvA != nullptr ? ArenaArray<Point2>(*face.arena, size) : nullptr;
            Point2* uvB = r.uvB != nullptr ? ArenaArray<Point2>(*face.arena, size) : nullptr;
            Point2* own = forwardSide ? uvA : uvB;
            Point2* other = forwardSide ? uvB : uvA;
            const RkgSurface* otherSurface = forwardSide ? r.surfaceB : r.surfaceA;
            // Written in the edge's direction whichever way the coedge runs.
            std::int64_t out = along ? 0 : static_cast<std::int64_t>(size) - 1;
            const std::int64_t step = along ? 1 : -1;
            std::int64_t last = -1;
            std::int64_t at = start;
            for (std::uint32_t j = 0; j < count; ++j) {
                // Against the edge, samples are read and written from the back. With 3 samples and
                // one vertex inserted after the first one walked, sample 2 goes to slot 3, the new
                // vertex to slot 2, sample 1 to slot 1 and sample 0 to slot 0.
                const std::uint32_t k = along ? j : count - 1 - j;
                idx[out] = r.poolIndices[k];
                if (uvA != nullptr) {
                    uvA[out] = r.uvA[k];
                }
                if (uvB != nullptr) {
                    uvB[out] = r.uvB[k];
                }
                last = out;
                out += step;
                if (j + 1 < count) {
                    MeshVertex* a = ListVertex(list, at + 1);
                    MeshVertex* b = ListVertex(list, at + 2);
                    // Repeats the counting walk step for step, so the slots filled match size. The
                    // first walk has already ruled out a null or endless chain.
                    for (MeshVertex* w = a != b ? LoopNext(a) : b; w != b; w = LoopNext(w)) {
                        idx[out] = static_cast<std::uint32_t>(w->pointIndex);
                        // This side's UV only where the record keeps this
                        // side's array.
                        if (own != nullptr) {
                            own[out] = Point2(w->u / e.uScale, w->v / e.vScale);
                        }
                        if (other != nullptr) {
                            if (otherSurface == nullptr) {
                                return -1;
                            }
                            const Point3 x(w->x / face.scale, w->y / face.scale, w->z / face.scale);
                            Point2 uv;
                            std::int32_t status = 0;
                            // The guess is the UV written just before, be it a sample or an
                            // inserted vertex, so the search moves along the edge in short steps.
                            if (!OtherSideUV(*otherSurface, x, other[last], tol, uv, status)) {
                                return status != 0 ? status : -1;
                            }
                            other[out] = uv;
                        }
                        last = out;
                        out += step;
                    }
                }
                at += 1;
            }
            auto* markers = ArenaArray<std::uint8_t>(*face.arena, size);
            std::uint32_t m = 0;
            for (std::uint32_t i = 0; i < size; ++i) {
                // Old samples keep their order, so one cursor is enough to find them: old indices
                // 5, 8, 9 against new 5, 12, 8, 9 give markers 0, 1, 0, 0. This needs the old
                // poolIndices and has to come before they are replaced.
                if (m < count && idx[i] == r.poolIndices[m]) {
                    markers[i] = 0;
                    m += 1;
                } else {
                    markers[i] = 1;
                }
            }
            // The list is switched over only once its new arrays are complete, so an earlier
            // return leaves this edge's samples as they were.
            r.count = size;
            r.poolIndices = idx;
            r.uvA = uvA;
            r.uvB = uvB;
            r.insertMarkers = markers;
            r.modified = 1;
        }
        pos += 1;
    }
    return 0;
}
