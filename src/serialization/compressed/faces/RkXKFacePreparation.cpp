// The preparations between the choice of a face's compressed kind and its
// record: the compact boundary of the iso kinds, the iso plane's normal,
// the iso torus's direction flag, and the analytic torus's vectors.

#include <cmath>

#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaceCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

// Readies a face object for its record, ahead of the write. The common preparation takes a
// boundary of one loop with four coedges, codes the first two sides as curves, reduces the last
// two to edge indices and keeps their shared corner when both write their edge. The iso plane and
// iso torus settle their normal or direction flag first and then run that common step. The
// analytic torus goes its own way and turns its major vector towards the face's boundary. XK edges
// must already be attached to the edges of the last two sides, since owner and index come from
// them.
constexpr double kCurveEvaluationTolerance = 5e-9;
// Compared with squared lengths, so vectors shorter than about 1e-12 count as zero.
// DecomposeTangent uses it as a relative factor instead.
constexpr double kZeroSquaredLength = 1e-24;
// About the cosine of 45 degrees: a circle whose axis lies nearer than that to the torus axis
// counts as a parallel.
constexpr double kParallelCosine = 0.707;

const double* FineTolerance() { return GetXKFineTolerance(); }

double Norm(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

double QuantizationStep() {
    const double* step = GetXKQuantizationStep();
    return step != nullptr ? *step : 0.0;
}

// The first loop when the face is the one loop of four coedges the iso
// record can carry.
const RkLoop* IsoLoop(const RkFace& face) {
    const auto& loops = face.Loops();
    if (loops.size != 1 || loops.data[0].IsNull() || loops.data[0]->CoEdges().size != 4) {
        return nullptr;
    }
    // The callers dereference all four coedges and their edges without further checks, so one null
    // among them rules the loop out.
    for (std::uint32_t k = 0; k < 4; ++k) {
        const RkgCountedPtr<RkCoEdge>& coedge = loops.data[0]->CoEdges().data[k];
        if (coedge.IsNull() || coedge->Edge().IsNull()) {
            return nullptr;
        }
    }
    return loops.data[0].GetPointer();
}

// The coded curve of an iso side, built from its UV curve when it has one:
// the edge's 3D curve is taken off for the coding and always put back.
bool CodeIsoSide(RkFace* face, const RkgCountedPtr<RkCoEdge>& coedge, RkgCountedPtr<RkXKCurve>& out) {
    RkEdge& edge = *coedge->Edge();
    // This counted reference keeps the curve alive while the edge does not hold it.
    const RkgCountedPtr<RkgCurve> curve3d = edge.Curve();
    const bool fromUV = !curve3d.IsNull() && !coedge->CurveUV().IsNull();
    if (fromUV) {
        edge.SetCurve(nullptr);
    }
    const bool coded = palvex::detail::CodeXKEdgeCurve(face, coedge, 1, 1, out);
    if (fromUV) {
        // Put back before the result is looked at, so a failed coding leaves the edge with its
        // curve too.
        edge.SetCurve(curve3d.GetPointer());
    }
    return coded && !out.IsNull();
}

// 0xFFFFFFFF when this coedge writes its edge, else the edge's index; false
// for an edge without XK edge, whose record could not be written.
bool SideEdgeIndex(const RkCoEdge& coedge, std::uint32_t& index) {
    const RkXKEdge* xk = palvex::detail::XKEdgeOf(coedge.Edge().GetPointer());
    if (xk == nullptr) {
        return false;
    }
    // The owner is the one coedge that writes the edge in full; the other coedges on it refer to
    // it by index.
    index = xk->GetOwner() == &coedge ? 0xFFFFFFFFu : xk->GetIndex();
    return true;
}

// Decomposes the tangent on the surface's first derivatives (least
// squares): the parts along u and along v. False for degenerate derivatives.
bool DecomposeTangent(const Point3& su, const Point3& sv, const Point3& tangent, double& du, double& dv) {
    // Solves the normal equations of tangent = du * su + dv * sv. With su (2,0,0), sv (0,1,0) and
    // tangent (4,3,0): a = 4, b = 0, c = 1, det = 4, tu = 8, tv = 3, which gives du = 2 and dv =
    // 3.
    const double a = Vector3Dot(su, su);
    const double b = Vector3Dot(su, sv);
    const double c = Vector3Dot(sv, sv);
    const double det = a * c - b * b;
    // The limit scales with a * c, so it measures the angle between the derivatives and not their
    // size. A zero derivative gives det 0 and fails the strict comparison; the negated form turns
    // NaN away as well.
    if (!(std::fabs(det) > kZeroSquaredLength * (a * c + 1e-300)) || !std::isfinite(det)) {
        return false;
    }
    const double tu = Vector3Dot(tangent, su);
    const double tv = Vector3Dot(tangent, sv);
    du = (c * tu - b * tv) / det;
    dv = (a * tv - b * tu) / det;
    return std::isfinite(du) && std::isfinite(dv);
}

// Looks through one level of based surface, so a surface built directly on a torus counts, but one
// built on another based surface does not. Null when no torus is found.
const RkgSurface* TorusOf(const RkgSurface& surface) {
    if (surface.IsOfType(RkgTypeTorus)) {
        return &surface;
    }
    const auto* based = dynamic_cast<const RkgBasedSurface*>(&surface);
    const RkgSurface* basis = based != nullptr ? based->GetBasisSurface() : nullptr;
    return basis != nullptr && basis->IsOfType(RkgTypeTorus) ? basis : nullptr;
}

// The direction flag of one coedge, true when decided.
bool CoEdgeFollowsU(const RkCoEdge& coedge, const RkgSurface& surface, bool& followsU) {
    // Three ways are tried in turn: the UV curve's tangent, the axis of a circle on a torus, and
    // the 3D tangent split on the surface's derivatives. The first that applies decides.
    const bool isTorus = surface.IsOfType(RkgTypeTorus);
    if (!coedge.CurveUV().IsNull()) {
        Point3 grid[2];
        if (coedge.CurveUV()->Evaluate(0.0, 1, &kCurveEvaluationTolerance, 1, grid) != 0) {
            return false;
        }
        // grid[1] is the derivative, with x along u and y along v. A tie counts as v, here and in
        // the 3D case below.
        followsU = std::fabs(grid[1].y) < std::fabs(grid[1].x);
        // A torus with swapped parameters has u and v exchanged in its UV curves, so the answer is
        // turned back. Other surfaces keep theirs in this branch.
        if (isTorus && surface.IsUVSwapped()) {
            followsU = !followsU;
        }
        return true;
    }
    const RkgCountedPtr<RkgCurve> curve = coedge.Curve3d();
    if (curve.IsNull()) {
        return false;
    }
    if (isTorus && curve->IsOfType(RkgTypeCircle)) {
        RkgAxis2Placement placement;
        double radius = 0.0;
        const RkgAxis2Placement* torusPlacement = surface.GetPlacement();
        // The two axes settle the direction geometrically, so no swap is applied here. If the
        // circle's definition or the torus placement cannot be had, control falls through to the
        // projection below.
        if (static_cast<const RkgCircle&>(*curve).GetDefinition(placement, radius) == 0 && torusPlacement != nullptr) {
            Point3 circleAxis = placement.GetZDirection();
            Point3 torusAxis = torusPlacement->GetZDirection();
            Vector3Normalize(circleAxis);
            Vector3Normalize(torusAxis);
            // A parallel of the torus runs along u.
            followsU = std::fabs(Vector3Dot(circleAxis, torusAxis)) > kParallelCosine;
            return true;
        }
    }
    Point3 grid[2];
    if (curve->Evaluate(0.0, 1, &kCurveEvaluationTolerance, 1, grid) != 0) {
        return false;
    }
    const double tolerance = coedge.GetTolerance();
    RkgArray<SurfaceProjectionResult> feet;
    // The curve's point is projected onto the surface, and the first foot found gives the
    // parameters for the derivatives.
    if (surface.InvertPoint(grid[0], &tolerance, nullptr, feet) != 0 || feet.size == 0) {
        return false;
    }
    Point3 derivatives[4];
    if (surface.Evaluate(feet.data[0].uv, 1, &kCurveEvaluationTolerance, 1, derivatives) != 0) {
        return false;
    }
    double du = 0.0;
    double dv = 0.0;
    // With one derivative order the grid holds the v derivative at 1 and the u derivative at 2,
    // hence the order of these arguments.
    if (!DecomposeTangent(derivatives[2], derivatives[1], grid[1], du, dv)) {
        return false;
    }
    followsU = std::fabs(dv) < std::fabs(du);
    if (!surface.IsOfType(RkgTypeBSplineSurface) && surface.IsUVSwapped()) {
        followsU = !followsU;
    }
    return true;
}

}  // namespace

// Builds isoFaceData, which the boundary writer needs. It is assigned as the last step, so a
// failure on the way leaves the earlier value in place.
bool RkXKFace::PrepareFace(RkFace* face, std::uint8_t flag) {
    if (!IsIsoFace() || face == nullptr) {
        return false;
    }
    const RkLoop* loop = IsoLoop(*face);
    if (loop == nullptr) {
        return false;
    }
    const auto& coedges = loop->CoEdges();
    // A reversed face object inverts both senses: flag 1 gives 1 when reversed is 0, and 0 when it
    // is not.
    const std::uint8_t faceSense = ((flag == 1) != (reversed != 0)) ? 1 : 0;
    const std::uint8_t loopSense = ((loop->GetOrientationWithSurface() == 1) != (reversed != 0)) ? 1 : 0;
    std::uint32_t index2 = 0;
    std::uint32_t index3 = 0;
    if (!SideEdgeIndex(*coedges.data[2], index2) || !SideEdgeIndex(*coedges.data[3], index3)) {
        return false;
    }
    RkgCountedPtr<RkXKCurve> curve0;
    RkgCountedPtr<RkXKCurve> curve1;
    if (!CodeIsoSide(face, coedges.data[0], curve0) || !CodeIsoSide(face, coedges.data[1], curve1)) {
        return false;
    }
    Point3 corner;
    // The corner between sides 2 and 3 is kept just when both write their edge, the same case in
    // which the record carries a vertex.
    const bool hasCorner = index2 == 0xFFFFFFFFu && index3 == 0xFFFFFFFFu;
    if (hasCorner) {
        const RkCoEdge& side = *coedges.data[2];
        // Picks the end of side 2 in loop direction, where side 3 begins: a coedge running against
        // the loop ends at its start vertex.
        const RkgCountedPtr<RkVertex> vertex =
            side.GetOrientationWithLoop() == 1 ? side.EndVertex() : side.StartVertex();
        if (vertex.IsNull()) {
            return false;
        }
        Point3 point;
        vertex->Point(point);
        SnapPointToGrid(corner, point, QuantizationStep());
    }
    isoFaceData = std::make_unique<XKIsoFaceData>(faceSense, loopSense, curve0.GetPointer(), curve1.GetPointer(),
                                                  index2, index3, hasCorner ? &corner : nullptr);
    return true;
}

bool RkXKIsoPlane::PrepareFace(RkFace* face, std::uint8_t flag) {
    if (face == nullptr) {
        return false;
    }
    Point3 unit = normal;
    // A stored normal of no length, or one holding NaN, is replaced by the surface's normal at the
    // face's first vertex.
    if (!(Vector3Dot(unit, unit) > kZeroSquaredLength)) {
        const RkgSurface* surface = face->Surface().GetPointer();
        if (surface == nullptr) {
            return false;
        }
        const Point2 uv = palvex::detail::XKNormalParameters(*face, *surface);
        if (surface->EvaluateNormal(uv, FineTolerance(), 1, unit) != 0) {
            return false;
        }
    }
    if (Vector3Normalize(unit) != 0) {
        return false;
    }
    // What the reader rebuilds from x, y and the sign bit.
    const double rest = 1.0 - unit.x * unit.x - unit.y * unit.y;
    // Rounding can push x² + y² slightly over 1, so a negative rest becomes 0 before the root. For
    // (0.6, 0, -0.8) rest is 0.64 and z is 0.8, stored as -0.8.
    const double z = rest > 0.0 ? std::sqrt(rest) : 0.0;
    normal = Point3(unit.x, unit.y, unit.z > 0.0 ? z : -z);
    return RkXKFace::PrepareFace(face, flag);
}

bool RkXKIsoTorus::PrepareFace(RkFace* face, std::uint8_t flag) {
    if (face == nullptr) {
        return false;
    }
    const RkgSurface* surface = face->Surface().GetPointer();
    // Without a torus under the face, or with no first loop, torusFlag stays as it was and the
    // common preparation still runs.
    if (surface != nullptr && TorusOf(*surface) != nullptr && face->Loops().size > 0 &&
        !face->Loops().data[0].IsNull()) {
        const auto& coedges = face->Loops().data[0]->CoEdges();
        for (std::uint32_t k = 0; k < coedges.size; ++k) {
            const RkCoEdge* coedge = coedges.data[k].GetPointer();
            if (coedge == nullptr || (coedge->CurveUV().IsNull() && coedge->Curve3d().IsNull())) {
                continue;
            }
            bool followsU = false;
            if (!CoEdgeFollowsU(*coedge, *surface, followsU)) {
                continue;
            }
            // The record names the direction of the first boundary coedge.
            if (k % 2 == 1) {
                followsU = !followsU;
            }
            torusFlag = followsU ? 1 : 0;
            break;
        }
    }
    return RkXKFace::PrepareFace(face, flag);
}

bool RkXKAnaTorus::Prepare(RkFace* face, const Point3& centre, const Point3& major, const Point3& minor) {
    point1 = centre;
    // In this mode the coded vectors are taken over as given and the face is not looked at.
    if (IsXKKeepCodedGeometry() != 0) {
        point2 = major;
        point3 = minor;
        return true;
    }
    if (face == nullptr) {
        return false;
    }
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face->GetCoEdges(coedges);
    if (coedges.size == 0) {
        return false;
    }
    // Only the plane of the two vectors and their sense matter here. Parallel or zero vectors
    // leave no axis, and the preparation fails.
    Point3 axis = Vector3Cross(major, minor);
    if (Vector3Normalize(axis) != 0) {
        return false;
    }
    // The radial direction of a point, unit length when it has one.
    auto radial = [&](const Point3& point) {
        const Point3 offset = Vector3Difference(point, centre);
        // Removing the part along the axis leaves the radial offset. With centre 0 and axis z,
        // point (3,4,5) gives (3,4,0) and then (0.6,0.8,0). A point on the axis adds next to
        // nothing to the sum.
        Point3 r = Vector3Difference(offset, Vector3Scale(axis, Vector3Dot(offset, axis)));
        if (Vector3Dot(r, r) > kZeroSquaredLength) {
            Vector3Normalize(r);
        }
        return r;
    };
    Point3 direction(0, 0, 0);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge* coedge = coedges.data[i].GetPointer();
        const RkgCountedPtr<RkgCurve> curve = coedge != nullptr ? coedge->Curve3d() : RkgCountedPtr<RkgCurve>();
        if (curve.IsNull()) {
            // A lone coedge without a curve fails the preparation; among several, such a coedge is
            // just left out of the sum.
            if (coedges.size == 1) {
                return false;
            }
            continue;
        }
        const RkgCountedPtr<RkVertex> start = coedge->StartVertex();
        if (!start.IsNull()) {
            Point3 point;
            start->Point(point);
            Vector3AddInPlace(direction, radial(point));
        }
        Interval range;
        coedge->Edge()->GetInterval(range);
        const double tolerance = coedge->GetTolerance() / 100.0;
        Point3 middle;
        if (curve->EvaluatePoint(0.5 * (range.min + range.max), &tolerance, 0, middle) == 0) {
            Vector3AddInPlace(direction, radial(middle));
        }
    }
    // Opposite directions cancel out, as (1,0,0) and (-1,0,0) from the start and middle of a full
    // circle do. The given major vector then stands in.
    if (Vector3Dot(direction, direction) < kZeroSquaredLength) {
        direction = major;
    }
    Vector3Normalize(direction);
    SnapPointToGrid(point2, Vector3Scale(direction, Norm(major)), QuantizationStep());
    // Built from the snapped point2, so point3 is perpendicular to the vector that is stored. With
    // axis z, point2 (5,0,0) and a minor length of 2, point3 is (0,2,0), which keeps the sense of
    // major cross minor.
    Point3 across = Vector3Cross(axis, point2);
    Vector3Normalize(across);
    point3 = Vector3Scale(across, Norm(minor));
    return true;
}
