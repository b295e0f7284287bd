/*
 * Converts the surface and the UV curve into kit objects, has the kit surface trace the curve, and
 * converts the traced curve back. A failing step ends the call, so the output stays empty until
 * the last conversion.
 */
#include "brepservices/RkCurveOnSurfaceApproximation.h"

#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "rkgeom/curves/RkgGeometry.h"

std::int32_t ApproximateCurveOnSurface(const RkgSurface& surface, const RkgCurve& uvCurve, const Interval& range,
                                       double tolerance, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    const IwRkCallHold<RkgSurface> heldSurface(surface);
    const IwRkCallHold<RkgCurve> heldCurve(uvCurve);
    IwRkKitObject<IwSurface> kitSurface;
    std::int32_t status = ConvertRkgSurfaceToKit(heldSurface.Counted(), false, false, kitSurface.Out());
    if (status != 0) {
        return status;
    }
    IwRkKitObject<IwCurve> kitUV;
    status = ConvertRkgCurveToKit(heldCurve.Counted(), true, kitUV.Out());
    if (status != 0) {
        return status;
    }
    IwExtent1d extent;
    KitExtent1dFromInterval(extent, range);
    double error = 0.0;
    IwRkKitObject<IwCurve> traced;
    // The extent limits the UV curve's own parameter, while the natural domain bounds the surface
    // it is traced on.
    const std::uint32_t made =
        kitSurface->CreateCurveFromUVCurve(CurrentKitContext(), kitSurface->GetNaturalUVDomain(),
                                                  *kitUV, extent, tolerance, &error, traced.Ref());
    // A solve that reports success (1000) but leaves no curve counts as a failure too, so the
    // conversion below has a curve to read.
    if (made != 1000 || traced.Get() == nullptr) {
        palvex::ReportKitStatus(made, "RkCurveOnSurfaceApproximation", __LINE__, nullptr);
        return -1;
    }
    return ConvertKitCurveToRkg(traced.Get(), out);
}
