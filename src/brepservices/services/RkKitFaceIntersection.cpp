/*
 * Intersects two kit faces and returns, as library curves, the parts of their surface intersection
 * that both faces hold. IntersectIwFaces intersects the two surfaces, has each meeting curve
 * classified against both faces, and hands the pair of classifications to
 * ClassifyIntersectionCurve, which cuts out the stretches to keep. A stretch on a face's edge may
 * need TestBoundaryPieceSide, which in turn relies on GetFaceUseOrientation to know which way each
 * face looks. The kept pieces stay kit curves owned by the run until ConvertKitPiecesToCurves has
 * made library curves from them, so the conversion must come before the owning lists go out of
 * scope.
 */
#include "brepservices/services/RkKitFaceIntersection.h"

#include <cstdint>
#include <memory>

#include "iw/geometry/IwSegmentCurve.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/topology/IwCurveClass.h"
#include "iw/topology/IwTopology.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Projections of the curve point onto the other face's surface, and onto
// the edge and the carrying face's surface.
constexpr double kOtherSurfaceTolerance = 1e-8;
// Looser than the tolerance for the other surface by a factor of 1000, so a curve point slightly
// off the edge still finds its foot.
constexpr double kEdgeTolerance = 1e-5;

// The toolkit curves one run makes: destroyed on every way out.
struct KitCurveList {
    // The list owns what these pointers refer to; copying is deleted because two lists with the
    // same pointers would destroy each curve twice.
    IwTA<IwCurve*> items;
    KitCurveList() = default;
    KitCurveList(const KitCurveList&) = delete;
    KitCurveList& operator=(const KitCurveList&) = delete;
    ~KitCurveList() { Clear(); }
    void Clear() noexcept {
        // The curves are destroyed before the array is emptied, since RemoveAll alone would only
        // drop the pointers.
        for (std::uint32_t i = 0; i < items.GetSize(); ++i)
            if (items[i] != nullptr) items[i]->Destroy(1);
        items.RemoveAll();
    }
};

// The first projection answer's (u, v); false when there is none.
bool FirstUV(const IwSolutionArray& solutions, IwVector2d& uv) {
    // An empty answer leaves uv untouched, so callers must test the result before using it.
    if (solutions.GetSize() == 0) return false;
    const IwSolution& s = solutions[0];
    uv = {s.parameters[0], s.parameters[1]};
    return true;
}

// Point and first derivative of the curve at t.
bool PointAndTangent(const IwCurve& curve, double t, IwVector3d& point, IwVector3d& tangent) {
    IwTA<IwVector3d> values;
    // Two values are required because index 0 holds the point and index 1 the derivative; the
    // outputs are written only once both exist.
    if (curve.Evaluate(t, 1, false, values) != 1000 || values.GetSize() < 2) return false;
    point = values[0];
    tangent = values[1];
    return true;
}

// A toolkit copy of the curve as a B-spline in the kit context. Lines, which
// the surface intersection gives for two planes, become the exact degree-1
// B-spline over the same parameters so that the pieces stay convertible.
IwCurve* CopyAsBSpline(const IwCurve& curve) {
    // The caller owns the result and gets null when any step fails. Keeping the source's
    // parameters matters: ClassifyIntersectionCurve trims the copy with an interval measured on
    // the source curve.
    IwContext* const context = IwRkGetKitContext();
    if (curve.IsKindOf(IwLine::kTypeId)) {
        const IwExtent1d natural = curve.GetNaturalInterval();
        IwVector3d a{}, b{};
        if (curve.EvaluatePoint(natural.min, a) != 1000 || curve.EvaluatePoint(natural.max, b) != 1000)
            return nullptr;
        IwBSplineCurve* made = nullptr;
        if (CreateIwSegmentCurve(context, curve.GetDimension(), a, b, natural, made) != 1000) return nullptr;
        return made;
    }
    IwCurve* copy = nullptr;
    if (curve.Copy(context, copy) != 1000) return nullptr;
    return copy;
}

}  // namespace

// Picks one of the face's two uses and reports its orientation and, when an edge is given, how
// that use runs along it. The outputs are written only after every lookup has succeeded, so a -1
// leaves them as they were; any of them may be null. Without an edge, the loop value and the edge
// use orientation are reported as 0.
std::int32_t GetFaceUseOrientation(IwFace* face, IwEdge* edge, std::int32_t* faceUseOrientation,
                                   std::int32_t* loopUseValue, std::int32_t* edgeUseOrientation,
                                   const std::uint8_t* side) {
    if (face == nullptr) return -1;
    IwFaceuse* const use = face->GetFaceuse(0);
    IwFaceuse* const mate = use != nullptr ? use->GetMate() : nullptr;
    IwFaceuse* chosen = nullptr;
    if (side != nullptr) {
        const IwOrientation wanted = *side == 1 ? IW_OT_SAME : IW_OT_OPPOSITE;
        // If the first use does not have the wanted orientation its mate is taken, and a face
        // without a mate then ends in -1.
        chosen = use != nullptr && use->GetOrientation() == wanted ? use : mate;
    } else {
        const IwShell* const shell = use != nullptr ? use->GetShell() : nullptr;
        const IwRegion* const region = shell != nullptr ? shell->GetRegion() : nullptr;
        // Without a requested side, a first use whose shell lies in the region marked as outer
        // gives way to its mate. With no shell, region or mate to consult, the first use stands.
        chosen = region != nullptr && region->GetOuterRegionMark() != 0 && mate != nullptr ? mate : use;
    }
    if (chosen == nullptr) return -1;
    std::int32_t loopValue = 0, edgeOrientation = 0;
    if (edge != nullptr) {
        IwTA<IwEdgeuse*> ofUse;
        chosen->GetEdgeuses(ofUse);
        const IwTA<IwEdgeuse*>& ofEdge = edge->GetEdgeuses();
        IwEdgeuse* found = nullptr;
        // The edge's own list can include uses by other faces, so the wanted one is found as the
        // first that also belongs to the chosen face use. An edge used twice by the same face use,
        // as on a seam, yields whichever comes first in that use's list.
        for (std::uint32_t i = 0; i < ofUse.GetSize() && found == nullptr; ++i) {
            std::uint32_t at = 0;
            if (ofEdge.FindElement(ofUse[i], at)) found = ofUse[i];
        }
        if (found == nullptr) return -1;
        const IwLoopuse* const loopuse =
            found->GetOwnerKind() == IwEdgeuse::kOwnedByLoopuse ? found->GetLoopuse() : nullptr;
        if (loopuse == nullptr) return -1;
        loopValue = static_cast<std::int32_t>(loopuse->GetUserValue());
        edgeOrientation = static_cast<std::int32_t>(found->GetOrientation());
    }
    if (loopUseValue != nullptr) *loopUseValue = loopValue;
    if (edgeUseOrientation != nullptr) *edgeUseOrientation = edgeOrientation;
    if (faceUseOrientation != nullptr) *faceUseOrientation = static_cast<std::int32_t>(chosen->GetOrientation());
    return 0;
}

// Decides whether a piece on an edge of X counts, by checking that the direction across the edge,
// in X's tangent plane, rises along Y's oriented normal. Example: normal of X (0,0,1) and edge
// direction (1,0,0) give across (0,1,0); with Y's normal (0,1,0) the dot product is 1 and the
// answer true. Returns 0 when the test could be made, whatever the answer, and -1 otherwise.
std::int32_t TestBoundaryPieceSide(double threshold, std::uint8_t useSideFlags, IwFace* faceX, IwFace* faceY,
                                   const std::uint8_t* sideX, const std::uint8_t* sideY, const IwCurve& curve,
                                   const IwCurveClassSegment& intervalX, const IwCurveClassSegment& intervalY,
                                   bool* answer) {
    if (answer == nullptr || faceX == nullptr || faceY == nullptr) return -1;
    *answer = false;
    std::int32_t orientationY = 0;
    if (GetFaceUseOrientation(faceY, nullptr, &orientationY, nullptr, nullptr, useSideFlags ? sideY : nullptr) != 0)
        return -1;
    const IwSurface* const surfaceY = faceY->GetSurface();
    if (surfaceY == nullptr) return -1;

    IwVector3d p{}, curveTangent{};
    // The middle of the segment stands for the whole piece: for an interval from 2 to 6 the point
    // is taken at 4.
    if (!PointAndTangent(curve, 0.5 * (intervalY.interval.min + intervalY.interval.max), p, curveTangent)) return -1;

    // The normal of Y at P, turned to the chosen use.
    if (!surfaceY->IsKindOf(IwBSplineSurface::kTypeId)) return -1;
    IwSolutionArray solutions;
    IwVector2d uv{};
    if (surfaceY->GlobalPointSolve(surfaceY->GetUVDomain(), 3, p, kOtherSurfaceTolerance, nullptr, 0, solutions) !=
            1000 ||
        !FirstUV(solutions, uv))
        return -1;
    IwVector3d normalY{};
    if (surfaceY->EvaluateNormal(uv, false, false, normalY) != 1000) return -1;
    // Y is flipped for code 1 while X, further down, is flipped for code 2. With code 1 on both
    // faces, Y's normal is negated and X's kept; changing just one of the two tests would reverse
    // the answer.
    if (orientationY == 1) normalY = normalY * -1.0;

    // The edge comes from the classification of the segment's middle, so intervalX must be the
    // segment on the face that carries the edge.
    IwObject* const boundary = intervalX.middle.topology;
    if (boundary == nullptr || !boundary->IsKindOf(IwEdge::kTypeId)) return -1;
    IwEdge* const edge = static_cast<IwEdge*>(boundary);
    std::int32_t orientationX = 0, loopValue = 0, edgeUseX = 0;
    if (GetFaceUseOrientation(faceX, edge, &orientationX, &loopValue, &edgeUseX, useSideFlags ? sideX : nullptr) !=
        0)
        return -1;

    // The edge's tangent at the foot of P.
    const IwCurve* const edgeCurve = edge->GetCurve();
    if (edgeCurve == nullptr) return -1;
    solutions.RemoveAll();
    if (edgeCurve->GlobalPointSolve(edgeCurve->GetNaturalInterval(), 3, p, kEdgeTolerance, nullptr, 0, solutions) !=
            1000 ||
        solutions.GetSize() == 0 || solutions[0].kind != IW_SK_POINT)
        return -1;
    IwVector3d onEdge{}, edgeTangent{};
    if (!PointAndTangent(*edgeCurve, solutions[0].parameters[0], onEdge, edgeTangent)) return -1;
    // Unit length keeps the speed of the edge's parametrization out of the dot product, which is
    // compared with a fixed threshold.
    if (edgeTangent.Unitize() != 1000) return -1;

    // The normal of X there, turned to the chosen use.
    const IwSurface* const surfaceX = faceX->GetSurface();
    if (surfaceX == nullptr || !surfaceX->IsKindOf(IwBSplineSurface::kTypeId)) return -1;
    solutions.RemoveAll();
    if (surfaceX->GlobalPointSolve(surfaceX->GetUVDomain(), 3, p, kEdgeTolerance, nullptr, 0, solutions) != 1000)
        return -1;
    // When the curve point itself has no answer on X within the tolerance, its foot on the edge is
    // tried instead.
    if (!FirstUV(solutions, uv)) {
        if (surfaceX->GlobalPointSolve(surfaceX->GetUVDomain(), 3, onEdge, kEdgeTolerance, nullptr, 0, solutions) !=
                1000 ||
            !FirstUV(solutions, uv))
            return -1;
    }
    IwVector3d normalX{};
    if (surfaceX->EvaluateNormal(uv, false, false, normalX) != 1000) return -1;
    if (orientationX == 2) normalX = normalX * -1.0;

    // Across the edge, inside X's tangent plane.
    const IwVector3d along = edgeUseX == 1 ? edgeTangent : edgeTangent * -1.0;
    const IwVector3d across = normalX.Cross(along);
    // The comparison is strict, so faces tangent along the edge, with a dot product near 0, leave
    // the answer false.
    if (across.Dot(normalY) > threshold) *answer = true;
    return 0;
}

// Turns one classified curve into trimmed copies of its accepted segments. The pieces belong to
// the caller even when the return value is not 0, because a later segment can fail after earlier
// ones were added.
std::int32_t ClassifyIntersectionCurve(IwFace* faceA, IwFace* faceB, std::uint8_t acceptBoundary,
                                       std::uint8_t useSideFlags, std::uint8_t sideA, std::uint8_t sideB,
                                       IwCurveClass& classA, IwCurveClass& classB, IwTA<IwCurve*>& pieces,
                                       IwTA<IwVector3d>& vectors, std::int32_t* status) {
    // Only the pointers are dropped here, so a caller must take over the pieces of one call before
    // making the next.
    pieces.RemoveAll();
    vectors.RemoveAll();
    // Both classifications need the same breakpoints before their segments are matched; the loop
    // below relies on index i meaning the same stretch of curve on both faces.
    if (IwCurveClass::MergeBreakpoints(classA, classB) != 1000) return -1;
    if (IwCurveClass::MatchSegments(classA, classB) != 1000) return -1;
    const IwCurve* const curve = classA.GetCurve();
    if (curve == nullptr) return -1;
    const double threshold = 4.0 * classA.GetTolerance();
    const auto counts = [](std::uint32_t c) { return c == IW_CC_OUT || c == IW_CC_FACE || c == IW_CC_EDGE; };
    const std::uint32_t count = classA.GetSegmentCount();
    if (classB.GetSegmentCount() < count) return -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const IwCurveClassSegment& onA = classA.GetSegment(i);
        const IwCurveClassSegment& onB = classB.GetSegment(i);
        const std::uint32_t a = onA.middle.kind, b = onB.middle.kind;
        if (!counts(a) || !counts(b)) continue;
        // A stretch outside either face is passed over without touching the status, so it does not
        // count as rejected.
        if (a == IW_CC_OUT || b == IW_CC_OUT) continue;
        bool keep = a == IW_CC_FACE && b == IW_CC_FACE;
        const bool boundary = !keep;
        if (boundary && acceptBoundary == 1) keep = true;
        if (boundary && acceptBoundary != 1) {
            // X is the face whose edge carries the piece; a piece on edges
            // of both must pass both tests, B's first.
            bool leavesB = true, leavesA = true;
            // With a piece inside A and on an edge of B, only this test runs and leavesA stays
            // true.
            if (b == IW_CC_EDGE &&
                TestBoundaryPieceSide(threshold, useSideFlags, faceB, faceA, &sideB, &sideA, *curve, onB, onA,
                                      &leavesB) != 0)
                return -1;
            if (a == IW_CC_EDGE &&
                TestBoundaryPieceSide(threshold, useSideFlags, faceA, faceB, &sideA, &sideB, *curve, onA, onB,
                                      &leavesA) != 0)
                return -1;
            keep = leavesB && leavesA;
        }
        if (!keep) {
            // 1 outranks 2: a rejected segment followed by a kept one ends at 1, and a kept one
            // followed by a rejected one stays at 1. If no segment gets this far, the caller's
            // value remains.
            if (status != nullptr && *status != 1) *status = 2;
            continue;
        }
        if (status != nullptr) *status = 1;
        IwCurve* const piece = CopyAsBSpline(*curve);
        if (piece == nullptr) return 1006;
        // The trim is applied to a copy because the remaining segments still need the full curve.
        if (piece->TrimWithInterval(onA.interval) != 1000) {
            piece->Destroy(1);
            return -1;
        }
        pieces.Add(piece);
    }
    return 0;
}

// Replaces the contents of the library array. Pieces that do not convert are left out, so three
// pieces with one failure give two curves and positions need not correspond; the kit pieces stay
// with the caller.
void ConvertKitPiecesToCurves(const IwTA<IwCurve*>& pieces, RkgArray<RkgCountedPtr<RkgCurve>>& curves) {
    for (std::uint32_t i = 0; i < curves.size; ++i) curves.data[i].Release();
    curves.size = 0;
    if (curves.capacity < pieces.GetSize()) curves.Reserve(pieces.GetSize());
    for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) {
        RkgCountedPtr<RkgCurve> converted;
        if (ConvertIwCurveToCurve(pieces[i], converted) == 0 && converted.GetPointer() != nullptr)
            curves.Append(converted);
    }
}

// Returns 0 with an empty array when the surfaces have no transversal meeting, -1 on failure and
// 200 when a classification cannot be allocated. The library curves are filled in only at the very
// end, so a failing run leaves the array empty.
std::int32_t IntersectIwFaces(IwFace* faceA, IwFace* faceB, std::uint8_t acceptBoundary, std::uint8_t useSideFlags,
                              std::uint8_t sideA, std::uint8_t sideB, double tolerance, double angleTolerance,
                              RkgArray<RkgCountedPtr<RkgCurve>>& curves, RkgArray<Point3>* points,
                              std::int32_t* status) {
    (void)points;
    for (std::uint32_t i = 0; i < curves.size; ++i) curves.data[i].Release();
    curves.size = 0;
    if (faceA == nullptr || faceB == nullptr) return -1;
    const IwSurface* const surfaceA = faceA->GetSurface();
    const IwSurface* const surfaceB = faceB->GetSurface();
    if (surfaceA == nullptr || surfaceB == nullptr) return -1;
    IwContext* const context = IwRkGetKitContext();
    // The angle arrives in degrees and the intersection call is given radians: 0.5 becomes about
    // 0.00873.
    const double radians = angleTolerance * kPi / 180.0;

    KitCurveList meetings, onA, onB, kept;
    IwTA<IwTsectCurveType> types;
    IwTA<double> curveTolerances;
    if (surfaceA->IntersectSurface(context, faceA->GetUVDomain(), *surfaceB, faceB->GetUVDomain(), 1, tolerance,
                                   radians, meetings.items, onA.items, onB.items, types, curveTolerances) != 1000)
        return -1;
    bool transversal = false;
    // One transversal entry is enough to have all meeting curves classified; the types are not
    // consulted again per curve.
    for (std::uint32_t i = 0; i < types.GetSize(); ++i)
        if (types[i] == IW_TCT_TRANSVERSAL) transversal = true;
    if (transversal) {
        IwTA<IwCurve*> pieces;
        IwTA<IwVector3d> vectors;
        for (std::uint32_t i = 0; i < meetings.items.GetSize(); ++i) {
            const IwCurve* const curve = meetings.items[i];
            // The UV lists may be shorter than the list of meeting curves; a missing entry is
            // passed on as null.
            const IwCurve* const uvA = i < onA.items.GetSize() ? onA.items[i] : nullptr;
            const IwCurve* const uvB = i < onB.items.GetSize() ? onB.items[i] : nullptr;
            if (curve == nullptr) continue;
            const IwExtent1d natural = curve->GetNaturalInterval();
            IwRkOwned<IwCurveClass> classA(new (context) IwCurveClass(curve, natural, uvA, tolerance, 0));
            if (!classA) return 200;
            // A curve that cannot be classified on a face is skipped and the run goes on, whereas
            // a failure in ClassifyIntersectionCurve ends it.
            if (IwFace::CurveOnClassify(faceA, 1, *classA) != 1000) continue;
            IwRkOwned<IwCurveClass> classB(new (context) IwCurveClass(curve, natural, uvB, tolerance, 0));
            if (!classB) return 200;
            if (IwFace::CurveOnClassify(faceB, 1, *classB) != 1000) continue;
            const std::int32_t classified = ClassifyIntersectionCurve(faceA, faceB, acceptBoundary, useSideFlags,
                                                                      sideA, sideB, *classA, *classB, pieces,
                                                                      vectors, status);
            // Pieces made before a failure are the run's to delete.
            for (std::uint32_t k = 0; k < pieces.GetSize(); ++k) kept.items.Add(pieces[k]);
            // Ownership now lies with the kept list, so the shared array is emptied to keep a
            // pointer from being added, and later destroyed, twice.
            pieces.RemoveAll();
            if (classified != 0) return -1;
        }
    }
    ConvertKitPiecesToCurves(kept.items, curves);
    return 0;
}
