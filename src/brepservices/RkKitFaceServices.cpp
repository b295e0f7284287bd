/*
 * Fits calls that pass plain references to services working on counted pointers, kit surfaces or
 * data pointers. The UV domain functions and the UV curve function forward directly and return the
 * service's status unchanged. The curve solves and the point projection first put a temporary
 * reference on the caller's object, and take it away when the work is done.
 */
#include "brepservices/RkKitFaceServices.h"


#include "brepservices/RkCurveSolver.h"
#include "brepservices/bridge/RkIwRecreation.h"
#include "brepservices/uvtools/RkFaceUVDomainRoutines.h"
#include "brepservices/uvtools/RkUVTools.h"
#include "iw/core/IwSolution.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkFace.h"

namespace {

// One reference on a caller's curve for the length of a call, taken away
// again without deleting: the caller may hold the curve uncounted.
class HeldCurve {
public:
    // The const_cast is needed because counting references changes the object, although the caller
    // passes it as const.
    explicit HeldCurve(const RkgCurve& curve) : curve(const_cast<RkgCurve&>(curve)) { this->curve.AddReference(); }
    ~HeldCurve() { curve.RemoveReference(); }
    HeldCurve(const HeldCurve&) = delete;
    HeldCurve& operator=(const HeldCurve&) = delete;
    // The pointer returned here must not outlive this object, whose own reference keeps the count
    // above zero when that pointer goes away.
    RkgCountedPtr<RkgCurve> Get() const { return RkgCountedPtr<RkgCurve>(&curve); }

private:
    RkgCurve& curve;
};

}  // namespace

std::int32_t ComputeFaceUVDomainOnKind15039(RkTopoContext& context, const RkFace& face, Box2& out) {
    return ComputeBlendSurfaceFaceUVDomain(context, face, out);
}

std::int32_t ComputeFaceUVDomainOnTorus(RkTopoContext& context, const RkFace& face, Box2& out) {
    return RkUVTools::ComputeTorusFaceUVBox(context, face, out);
}

std::int32_t ComputeFaceUVDomainOnOffsetSurface(RkTopoContext& context, const RkFace& face, Box2& out) {
    return ComputeOffsetSurfaceFaceUVDomain(context, face, out);
}

std::int32_t KitPointProjectionCallback(const RkgSurface& surface, const Point3& point, void*, Point2& out) {
    // The surface as a kit adapter, held for the call without taking it
    // from a caller that holds it uncounted.
    RkgSurface& held = const_cast<RkgSurface&>(surface);
    // This reference must be taken before the temporary counted pointer below exists, or that
    // pointer could be the last owner of an uncounted surface and delete it when it goes away.
    held.AddReference();
    IwSurface* kit = nullptr;
    std::int32_t status = ConvertRkgSurfaceToKit(RkgCountedPtr<RkgSurface>(&held), false, false, &kit);
    if (status == 0) {
        IwVector3d target;
        IwSolutionArray solutions;
        const std::uint32_t solved = kit->GlobalPointSolve(kit->GetNaturalUVDomain(), 3,
                                                           KitVector3dFromPoint3(target, point),
                                                           IwSurface::kDefaultTolerance, nullptr, 0, solutions);
        // Failure is assumed until a solution is found, so a solve that succeeds with an empty
        // result also gives -1.
        status = -1;
        if (solved == 1000 && solutions.GetSize() != 0) {
            // Only the first solution is used. The output is written here alone, so on failure the
            // caller's point keeps its old value.
            out = Point2(solutions[0].parameters[0], solutions[0].parameters[1]);
            status = 0;
        }
    } else {
        // The conversion's own code is replaced, so callers see only 0 or -1.
        status = -1;
    }
    // This runs on success and failure alike; the pointer is still null if the conversion made no
    // surface.
    if (kit != nullptr) {
        kit->Destroy(1);
    }
    // The reference goes last, after the kit adapter made from the surface has been destroyed.
    held.RemoveReference();
    return status;
}

std::int32_t IntersectCurvesOverIntervals(const RkgCurve& curveA, const Interval& intervalA, const RkgCurve& curveB,
                                          const Interval& intervalB, const double* tolerance,
                                          RkgArray<RkSolverSolution>& out) {
    // Each curve gets its own hold, so passing one curve as both A and B still leaves its count
    // balanced.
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

// Passing the address of a reference means the service gets a non-null data pointer from here.
std::int32_t ComputeUVCurvesWithKit(RkBrepData& data, std::uint8_t flag) { return ComputeUVTrimCurves(&data, flag); }
