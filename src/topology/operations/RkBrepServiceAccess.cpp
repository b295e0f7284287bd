#include "topology/operations/RkBrepServiceAccess.h"

namespace palvex::detail {

namespace {

constexpr std::int32_t kNoKit = -1;

std::int32_t NoFaceUVDomain(RkTopoContext&, const RkFace&, Box2&) { return kNoKit; }

std::int32_t NoPointProjection(const RkgSurface&, const Point3&, void*, Point2&) { return kNoKit; }

std::int32_t NoIntersection(const RkgCurve&, const Interval&, const RkgCurve&, const Interval&, const double*,
                            RkgArray<RkSolverSolution>&) {
    return kNoKit;
}

std::int32_t NoSolve(const RkgCurve&, const Interval&, const RkgCurve&, const Interval&, const double*, bool,
                     RkgArray<RkSolverSolution>&, void*) {
    return kNoKit;
}

std::int32_t NoUVCurves(const RkgSurface&, const RkgCurve&, const Interval&, const double*, double&,
                        RkgArray<RkgCurve*>&, std::uint8_t) {
    return kNoKit;
}

std::int32_t NoCurveEnd(const RkgCurve&, std::uint8_t, Point3&, const Interval*) { return kNoKit; }

std::int32_t NoUVTrimCurves(RkBrepData*, std::uint8_t) { return kNoKit; }

// Initialised at compile time, so a call made during static initialisation already finds usable
// entries. The values follow the field order of BrepServiceAccess; the three face-domain slots
// share one type, as do the two curve ends, so the compiler would not notice them in the wrong
// order.
constinit BrepServiceAccess installed = {
    &NoFaceUVDomain, &NoFaceUVDomain, &NoFaceUVDomain, &NoPointProjection, &NoIntersection,
    &NoSolve,        &NoUVCurves,     &NoCurveEnd,     &NoCurveEnd,     &NoUVTrimCurves,
};

// Because null is ignored, an installed entry can be replaced but not cleared.
template <typename Entry>
void Keep(Entry& slot, Entry entry) noexcept {
    if (entry != nullptr) {
        slot = entry;
    }
}

}  // namespace

// The fields default to null, so a caller may fill just one and leave the others in place. A field
// added to the table needs its own line here, or its entry is never installed.
void InstallBrepServiceAccess(const BrepServiceAccess& access) noexcept {
    Keep(installed.faceUVDomainOnBlendSurface, access.faceUVDomainOnBlendSurface);
    Keep(installed.faceUVDomainOnTorus, access.faceUVDomainOnTorus);
    Keep(installed.faceUVDomainOnOffsetSurface, access.faceUVDomainOnOffsetSurface);
    Keep(installed.pointProjection, access.pointProjection);
    Keep(installed.intersectCurves, access.intersectCurves);
    Keep(installed.solveCurveCurve, access.solveCurveCurve);
    Keep(installed.uvCurvesOnSurface, access.uvCurvesOnSurface);
    Keep(installed.startPoint, access.startPoint);
    Keep(installed.endPoint, access.endPoint);
    Keep(installed.uvTrimCurves, access.uvTrimCurves);
}

// The reference is to the live table, so a later installation shows through one already obtained.
const BrepServiceAccess& BrepServices() noexcept { return installed; }

}  // namespace palvex::detail
