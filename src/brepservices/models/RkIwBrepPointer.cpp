/*
 * Keeps a toolkit B-rep together with the conversion record and type lists it was made from, and
 * decides whether a later request may reuse it. The scalar fields are compared first, then the
 * holders, because the table pointers in the record may no longer be valid. Each record destroys
 * its own B-rep, so copying one has to duplicate the B-rep.
 */
#include "brepservices/models/RkIwBrepPointer.h"

#include <cmath>

#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgKind.h"

namespace {

// The bound is absolute: 0.001 and 0.0010000001 differ by 1e-10 and count as different. A NaN
// equals nothing, itself included, so a record holding one is never reused.
bool Close(double a, double b) noexcept { return std::fabs(a - b) < 1e-12; }

// Every field a cached B-rep depends on; the table pointers are compared
// through the holders' copies, and the modes and forced parametrisation do
// not make a record stale.
bool SameConversion(const RkConversionParameters& a, const RkConversionParameters& b) noexcept {
    // The tolerance compared is the one the face map may have raised for the call. At model scale
    // 1, factors 1 and 1 raise a tolerance of 0 to 0.001, but 0.1 and 1 raise it to 0.01, so a
    // change of factors makes the cached B-rep stale.
    return a.continueOnKitFailure == b.continueOnKitFailure && a.approximationFlag1 == b.approximationFlag1 &&
           a.approximationFlag2 == b.approximationFlag2 && a.approximationCount1 == b.approximationCount1 &&
           a.approximationCount2 == b.approximationCount2 && Close(a.tolerance, b.tolerance) &&
           a.updateUVDomains == b.updateUVDomains && a.continueOnConversionError == b.continueOnConversionError &&
           a.createUVCurves == b.createUVCurves && a.rebuildThroughKitIfFlagged == b.rebuildThroughKitIfFlagged &&
           a.forceKitRebuild == b.forceKitRebuild && a.reserved == b.reserved &&
           a.repairUVCurvesThroughKit == b.repairUVCurvesThroughKit && a.computeUVCurves == b.computeUVCurves &&
           Close(a.unitScale, b.unitScale) && Close(a.targetScale, b.targetScale) &&
           a.unitizeUVDomains == b.unitizeUVDomains && a.unshareGeometry == b.unshareGeometry;
}

}  // namespace

RkIwBrepPointer::RkIwBrepPointer(IwBrep* brep, const RkConversionParameters& parameters,
                                 const RkgCountedPtr<RkCurveSurfaceTypesHolder>& typesHolder) noexcept
    : RkgAdditionalData(kRkIwBrepPointerKey, 1, 0), iwBrep(brep), parameters(parameters), typesHolder(typesHolder) {}

RkIwBrepPointer::RkIwBrepPointer(const RkIwBrepPointer& source)
    : RkgAdditionalData(source),
      iwBrep(source.iwBrep != nullptr ? IwBrep::Create(source.iwBrep->GetContext(), *source.iwBrep) : nullptr),
      parameters(source.parameters),
      typesHolder(source.typesHolder) {}

RkIwBrepPointer::~RkIwBrepPointer() {
    if (iwBrep != nullptr) iwBrep->Destroy(1);
}

RKG_DEFINE_CLONE(RkIwBrepPointer, RkgAdditionalData)

bool RkIwBrepPointer::IsBuiltWith(const RkConversionParameters& requested,
                                  const RkgCountedPtr<RkCurveSurfaceTypesHolder>& requestedTypes) const noexcept {
    if (!SameConversion(parameters, requested)) return false;
    const RkCurveSurfaceTypesHolder* const own = typesHolder.GetPointer();
    const RkCurveSurfaceTypesHolder* const other = requestedTypes.GetPointer();
    // Also true when both are null, which the next test relies on: from there a single null means
    // a mismatch.
    if (own == other) return true;
    if (own == nullptr || other == nullptr) return false;
    return own->HoldsSameTypes(*other);
}
