/*
 * Turns poly faces, triangles, fans and strips into planar B-rep models by reading their corner
 * points from the shared pool. A poly face takes the longer path: its usable loops are collected,
 * one plane is fitted through all their points, each loop becomes a closed composite curve, and
 * the model is built from plane and curves. Triangles, fans and strips all end in
 * MakeTriangleFace, one call per triangle. The public overloads only select the matching template
 * or corner fields. Single models are handed out without a reference, while list results hold one
 * on each model.
 */
#include "meshgeometry/PolyBrepEntityBrepModels.h"

#include <cmath>

#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "meshgeometry/PlanesFromPoints.h"
#include "meshgeometry/PolyFaceTriangulation.h"
#include "tessellation/polybrep/PolyBrepEntityBoxes.h"
#include "tessellation/polybrep/PolyBrepEntityEdgeCurves.h"

namespace {

using palvex::detail::PointOf;
using palvex::detail::ReadPoolPoint;
using palvex::detail::VerticesOf;

// How near two loop points must be for a side between them to be dropped
// rather than fail the face.
constexpr double kCoincidence = 1e-5;
// The model building's behaviour for faces rebuilt from poly faces.
constexpr std::uint8_t kPolyFaceBehaviour = 9;
// MakeTriangleFace answered 0 but handed no model out.
constexpr std::int32_t kNoModel = 200;

const RkPoolOfPoints& PoolOf(const RkgCountedPtr<RkPoolOfPoints>& points) {
    if (!points) {
        RaiseStrongAssert();
    }
    return *points;
}

// Appends the side p -> q: true when made or dropped as a zero-length side,
// false when the face cannot be built.
bool AddSide(const Point3& p, const Point3& q, RkgArray<RkgCountedPtr<RkgCurve>>& sides) {
    RkgCountedPtr<RkgCurve> segment;
    if (MakeLineSegment(p, q, 3, segment) != 0) {
        // The tolerance is consulted only after the segment has failed; a very short side that
        // does give a segment is kept. In a loop that repeats its first point at the end, the
        // closing side may be dropped here.
        return PointsCoincide(kCoincidence, p, q);
    }
    if (!segment) {
        return false;
    }
    sides.Append(segment);
    return true;
}

// The closed boundary of one loop's points (a composite of its sides).
bool MakeLoopBoundary(const RkgArray<Point3>& loop, RkgCountedPtr<RkgCurve>& boundary) {
    RkgArray<RkgCountedPtr<RkgCurve>> sides;
    sides.SetCapacity(loop.size);
    // Written as j + 1 < size so that the unsigned count cannot wrap. Four points give sides 0-1,
    // 1-2 and 2-3 here, and the closing side 3-0 follows separately.
    for (std::uint32_t j = 0; j + 1 < loop.size; ++j) {
        if (!AddSide(loop.data[j], loop.data[j + 1], sides)) {
            return false;
        }
    }
    // The index size - 1 needs a non-empty loop, which PolyFaceModel ensures by skipping
    // degenerate loops first.
    if (!AddSide(loop.data[loop.size - 1], loop.data[0], sides)) {
        return false;
    }
    // Every side may have been dropped as coincident, which leaves nothing to bound a face with.
    if (sides.size == 0) {
        return false;
    }
    return MakeCompositeCurve(sides, true, nullptr, 3, boundary) == 0 && boundary;
}

template <class Face>
std::int32_t PolyFaceModel(const Face& face, const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModel*& out) {
    // Cleared before the pool check, so the caller sees null even when a missing pool raises.
    out = nullptr;
    const RkPoolOfPoints& pool = PoolOf(points);
    RkgArray<RkgArray<Point3>> loops;
    RkgArray<Point3> all;
    for (std::uint32_t l = 0; l < face.Loops.size; ++l) {
        const auto& loop = face.Loops.data[l];
        // Degenerate loops are left out of both lists, so their points do not influence the fitted
        // plane either.
        if (IsDegenerateLoop(loop)) {
            continue;
        }
        RkgArray<Point3> kept;
        kept.SetCapacity(loop.size);
        for (std::uint32_t k = 0; k < loop.size; ++k) {
            const Point3 p = ReadPoolPoint(pool, PointOf(loop.data[k]));
            kept.Append(p);
            // Outer and inner loops feed one common point set, because the face has a single plane
            // for all its boundaries.
            all.Append(p);
        }
        loops.Append(kept);
    }
    if (loops.size == 0) {
        return -1;
    }
    RkgCountedPtr<RkgSurface> plane;
    if (MakePlaneFromPoints(all, plane) != 0 || !plane) {
        return -1;
    }
    // The composites are held here until the model holds its own references.
    RkgArray<RkgCountedPtr<RkgCurve>> boundaries;
    RkgArray<RkgCurve*> curves;
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        RkgCountedPtr<RkgCurve> boundary;
        // One loop that cannot be closed fails the whole face; it is not built with that boundary
        // missing.
        if (!MakeLoopBoundary(loops.data[l], boundary)) {
            return -1;
        }
        boundaries.Append(boundary);
        curves.Append(boundary.GetPointer());
    }
    RkBrepModel* made = nullptr;
    const std::uint32_t status =
        RkBrepModel::CreateFromBoundaries(plane.GetPointer(), &curves, nullptr, false, kPolyFaceBehaviour, made);
    if (status != 0) {
        // Nothing is handed out on failure.
        const RkgCountedPtr<RkBrepModel> discard(made);
        return static_cast<std::int32_t>(status);
    }
    if (made == nullptr) {
        return -1;
    }
    out = made;
    return 0;
}

std::int32_t TriangleModel(const RkPoolOfPoints& pool, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                           RkBrepModel*& out) {
    out = nullptr;
    const std::int32_t status =
        MakeTriangleFace(ReadPoolPoint(pool, a), ReadPoolPoint(pool, b), ReadPoolPoint(pool, c), nullptr, out);
    if (status != 0) {
        // Takes the only reference to a model left behind by the failed call and deletes it on
        // leaving the block. It must be taken before out is cleared, or the address would be lost.
        const RkgCountedPtr<RkBrepModel> discard(out);
        out = nullptr;
        return status;
    }
    return out == nullptr ? kNoModel : 0;
}

void AppendTriangleModel(const RkPoolOfPoints& pool, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                         RkBrepModelList& out) {
    RkBrepModel* made = nullptr;
    // A failed triangle leaves no gap or null in the list, so positions in the list need not match
    // triangle numbers.
    if (TriangleModel(pool, a, b, c, made) == 0) {
        out.Append(RkgCountedPtr<RkBrepModel>(made));
    }
}

// The result array's room set to exactly the triangle count when it has
// less, so that appending never reallocates.
void MakeRoom(RkBrepModelList& out, std::uint32_t triangles) {
    if (out.size + triangles > out.capacity) {
        out.SetCapacity(out.size + triangles);
    }
}

template <class Fan>
std::int32_t FanModels(const Fan& fan, const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModelList& out) {
    const RkPoolOfPoints& pool = PoolOf(points);
    const auto& v = VerticesOf(fan);
    // Also keeps the unsigned v.size - 2 below from wrapping around.
    if (v.size < 3) {
        return 0;
    }
    MakeRoom(out, v.size - 2);
    // Every triangle shares vertex 0. Five vertices give three triangles: (0, 1, 2), (0, 2, 3) and
    // (0, 3, 4).
    for (std::uint32_t i = 1; i + 1 < v.size; ++i) {
        AppendTriangleModel(pool, PointOf(v.data[0]), PointOf(v.data[i]), PointOf(v.data[i + 1]), out);
    }
    return 0;
}

template <class Strip>
std::int32_t StripModels(const Strip& strip, const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModelList& out) {
    const RkPoolOfPoints& pool = PoolOf(points);
    const auto& v = VerticesOf(strip);
    if (v.size < 3) {
        return 0;
    }
    MakeRoom(out, v.size - 2);
    for (std::uint32_t i = 0; i + 2 < v.size; ++i) {
        const std::uint32_t a = PointOf(v.data[i]);
        const std::uint32_t b = PointOf(v.data[i + 1]);
        const std::uint32_t c = PointOf(v.data[i + 2]);
        // Winding alternates along a strip, so odd triangles swap their outer corners. Five
        // vertices give (0, 1, 2), (3, 2, 1) and (2, 3, 4).
        if (i % 2 == 0) {
            AppendTriangleModel(pool, a, b, c, out);
        } else {
            AppendTriangleModel(pool, c, b, a, out);
        }
    }
    return 0;
}

}  // namespace

std::int32_t CreateFromPolyFace(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                RkBrepModel*& out) {
    return PolyFaceModel(face, points, out);
}

std::int32_t CreateFromPolyFace(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                RkBrepModel*& out) {
    return PolyFaceModel(face, points, out);
}

std::int32_t CreateFromTriangle(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                                RkBrepModel*& out) {
    // Cleared here as well as in TriangleModel, because PoolOf may raise before TriangleModel is
    // entered.
    out = nullptr;
    return TriangleModel(PoolOf(points), triangle.corners[0].point, triangle.corners[1].point,
                         triangle.corners[2].point, out);
}

std::int32_t CreateFromTriangle(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                                RkBrepModel*& out) {
    out = nullptr;
    return TriangleModel(PoolOf(points), triangle.points[0], triangle.points[1], triangle.points[2], out);
}

std::int32_t CreateFromTriangleFan(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   RkBrepModelList& out) {
    return FanModels(fan, points, out);
}

std::int32_t CreateFromTriangleFan(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   RkBrepModelList& out) {
    return FanModels(fan, points, out);
}

std::int32_t CreateFromTriangleStripe(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                                      RkBrepModelList& out) {
    return StripModels(strip, points, out);
}

std::int32_t CreateFromTriangleStripe(const RkTriangleStripeNoNormal& strip,
                                      const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModelList& out) {
    return StripModels(strip, points, out);
}

void DeleteUnreferencedItems(const RkgArray<RkgCountedObject*>& items) {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkgCountedObject* item = items.data[i];
        // An owned object (count all ones) is not the array's to delete.
        if (item == nullptr || item->GetReferenceCount() == 0xFFFFFFFF) {
            continue;
        }
        // The pair leaves held items unchanged and exposes unheld ones: a count of 2 goes to 3 and
        // back to 2, a count of 0 goes to 1 and back to 0 and the item is deleted. An unheld item
        // may be listed only once, since its address is invalid afterwards.
        item->AddReference();
        if (item->RemoveReference() == 0) {
            delete item;
        }
    }
}
