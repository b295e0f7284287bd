/*
 * Answers several face services with fixed statuses and forwards the two curve-curve calls to
 * RkCurveSolver. The UV domain functions share one test of the face's surface kind and leave their
 * box untouched. The solver is given counted pointers, so each curve reference is wrapped in a
 * HeldCurve for the length of the call.
 */
#include "RkEvaluators/RkKitFaceServices.h"


#include "RkEvaluators/RkCurveSolver.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkFace.h"

namespace {

// Answers -1 when the face's surface is of the given kind; another kind, or a face without a
// surface, gives 200.
std::int32_t NotWrittenFor(const RkFace& face, std::uint32_t kind) {
    const RkgSurface* surface = face.Surface().GetPointer();
    return surface != nullptr && surface->IsOfType(kind) ? -1 : 200;
}

// One reference on a caller's curve for the length of a call, taken away
// again without deleting: the caller may hold the curve uncounted.
class HeldCurve {
public:
    // Copying is deleted below because a copy would take away a reference it never added.
    explicit HeldCurve(const RkgCurve& curve) : curve(const_cast<RkgCurve&>(curve)) { this->curve.AddReference(); }
    ~HeldCurve() { curve.RemoveReference(); }
    HeldCurve(const HeldCurve&) = delete;
    HeldCurve& operator=(const HeldCurve&) = delete;
    RkgCountedPtr<RkgCurve> Get() const { return RkgCountedPtr<RkgCurve>(&curve); }

private:
    RkgCurve& curve;
};

}  // namespace

std::int32_t ComputeFaceUVDomainOnKind15039(RkTopoContext&, const RkFace& face, Box2&) {
    return NotWrittenFor(face, RkgTypeBlendSurface);
}

std::int32_t ComputeFaceUVDomainOnTorus(RkTopoContext&, const RkFace& face, Box2&) {
    return NotWrittenFor(face, RkgTypeTorus);
}

std::int32_t ComputeFaceUVDomainOnOffsetSurface(RkTopoContext&, const RkFace& face, Box2&) {
    return NotWrittenFor(face, RkgTypeOffsetSurface);
}

// The result is -1 for any input, and the output point is not written.
std::int32_t KitPointProjectionCallback(const RkgSurface&, const Point3&, void*, Point2&) { return -1; }

std::int32_t IntersectCurvesOverIntervals(const RkgCurve& curveA, const Interval& intervalA, const RkgCurve& curveB,
                                          const Interval& intervalB, const double* tolerance,
                                          RkgArray<RkSolverSolution>& out) {
    // Both holders outlive the temporaries from Get, so their references are the last to go. The
    // same curve may be passed twice; it is then simply counted twice.
    const HeldCurve a(curveA), b(curveB);
    return RkCurveSolver::IntersectCurves(a.Get(), intervalA, b.Get(), intervalB, tolerance, out);
}

std::int32_t SolveCurveCurveOverIntervals(const RkgCurve& curveA, const Interval& intervalA, const RkgCurve& curveB,
                                          const Interval& intervalB, const double* tolerance, bool kindFlag,
                                          RkgArray<RkSolverSolution>& out, void* reserved) {
    const HeldCurve a(curveA), b(curveB);
    return RkCurveSolver::SolveCurveDistance(a.Get(), intervalA, b.Get(), intervalB, tolerance, kindFlag, out,
                                             reserved);
}

std::int32_t ComputeUVCurvesWithKit(RkBrepData&, std::uint8_t) { return -1; }
