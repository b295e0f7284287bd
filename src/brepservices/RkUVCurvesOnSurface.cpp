/*
 * Makes the UV curves of 3D curves on surfaces and lists the points where a curve meets a surface.
 * The kit routes share DropOnto, which turns surface and curve into kit objects, lets the kit drop
 * the curve and converts the pieces back through AppendConverted; the exact route also measures
 * its deviation itself. The other two entries use the geometry library's operations and reshape
 * their results. Kit calls answer 1000 for success and library calls 0, and DropOnto translates
 * between the two.
 */
#include "brepservices/RkUVCurvesOnSurface.h"

#include <cmath>

#include "iw/core/IwTA.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/rk/IwRkgSurface.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgCurveProjection.h"
#include "rkgeom/operations/RkgSolverOperations.h"

namespace {

constexpr const char* kSource = "RkUVCurvesOnSurface";
// Samples per UV piece when the exact service measures its deviation.
constexpr int kMeasureSamples = 64;

// Owns the kit curves a drop answers, so they are destroyed on each way out of DropOnto, failed
// conversions included. Copying is deleted because two holders would destroy the same curves
// twice.
class KitCurves {
public:
    KitCurves() = default;
    KitCurves(const KitCurves&) = delete;
    KitCurves& operator=(const KitCurves&) = delete;
    ~KitCurves() {
        for (std::uint32_t i = 0; i < list.GetSize(); ++i) {
            if (list[i] != nullptr) {
                list[i]->Destroy(1);
            }
        }
    }
    IwTA<IwCurve*> list;
};

// Each kit UV curve as a library curve appended uncounted; the first
// failing conversion's code.
std::int32_t AppendConverted(const IwTA<IwCurve*>& curves, RkgArray<RkgCurve*>& out) {
    for (std::uint32_t i = 0; i < curves.GetSize(); ++i) {
        RkgCountedPtr<RkgCurve> converted;
        const std::int32_t status = ConvertKitCurveToRkg(curves[i], converted);
        if (status != 0) {
            return status;
        }
        // A conversion that reports success but gives no curve counts as a missing object.
        if (converted.IsNull()) {
            return 200;
        }
        RkgCurve* handed = nullptr;
        // At a count of one this pointer is the sole owner, so the curve can be given away without
        // a copy.
        if (converted->GetReferenceCount() == 1) {
            handed = converted.Detach();
        } else {
            // Shared with someone else: the caller gets a copy of its own.
            const std::int32_t cloned = converted->Clone(handed);
            if (cloned != 0) {
                return cloned;
            }
        }
        out.Append(handed);
    }
    return 0;
}

// The largest distance between the 3D curve and the pieces traced on the
// surface, at samples of each piece's interval.
double MeasureDeviation(IwContext* context, const IwSurface& surface, const IwExtent2d& domain, const IwCurve& curve,
                        const IwTA<IwCurve*>& pieces) {
    double worst = 0.0;
    for (std::uint32_t k = 0; k < pieces.GetSize(); ++k) {
        IwCrvOnSurf* traced = nullptr;
        // A piece that cannot be laid on the surface is skipped and does not fail the measurement.
        if (IwCrvOnSurf::CreateCrvOnSurf(context, pieces[k], &surface, domain, traced) != 1000 || traced == nullptr) {
            continue;
        }
        const IwExtent1d over = pieces[k]->GetInterval();
        for (int i = 0; i <= kMeasureSamples; ++i) {
            // Both curves are read at the same t, so the measure relies on a piece keeping the 3D
            // curve's parameter. Over [0, 2] the step is 2 / 64 = 0.03125, and i runs up to 64
            // itself, so both ends are sampled.
            const double t = over.min + (over.max - over.min) * i / kMeasureSamples;
            IwVector3d onSurface{}, onCurve{};
            if (traced->EvaluatePoint(t, onSurface) == 1000 && curve.EvaluatePoint(t, onCurve) == 1000) {
                worst = std::fmax(worst, (onSurface - onCurve).Length());
            }
        }
        traced->Destroy(1);
    }
    return worst;
}

std::int32_t DropOnto(const RkgSurface& surface, const RkgCurve& curve, const Interval& interval,
                      const double* tolerance, double* deviation, RkgArray<RkgCurve*>& out, bool exact,
                      std::uint8_t flag) {
    // Being declared first, the holds are released last, after the kit objects made from the
    // surface and the curve are gone.
    const IwRkCallHold<RkgSurface> heldSurface(surface);
    const IwRkCallHold<RkgCurve> heldCurve(curve);
    IwRkKitObject<IwSurface> kitSurface;
    std::int32_t status = ConvertRkgSurfaceToKit(heldSurface.Counted(), exact, exact, kitSurface.Out());
    if (status != 0) {
        return status;
    }
    IwRkKitObject<IwCurve> kitCurve;
    status = ConvertRkgCurveToKit(heldCurve.Counted(), exact, kitCurve.Out());
    if (status != 0) {
        return status;
    }
    IwExtent1d extent;
    KitExtent1dFromInterval(extent, interval);
    const IwExtent2d domain = kitSurface->GetNaturalUVDomain();
    const double value = tolerance != nullptr ? *tolerance : IwSurface::kDefaultTolerance;
    IwContext* const context = CurrentKitContext();
    KitCurves result;
    double march = 0.0;
    std::uint32_t dropped = 0;
    if (exact) {
        double ignored = 0.0;
        // The deviation the kit answers is dropped here; the caller gets the one measured below on
        // the converted geometry.
        dropped = kitSurface->DropCurve(context, domain, &*kitCurve, extent, value, &ignored, &march, result.list);
        if (deviation != nullptr) {
            *deviation = 0.0;
            if (dropped == 1000) {
                *deviation = MeasureDeviation(context, *kitSurface, domain, *kitCurve, result.list);
            }
        }
    } else {
        // On adapters nothing is measured afterwards: the kit gets the caller's deviation pointer
        // directly.
        dropped = kitSurface->DropCurve(context, domain, &*kitCurve, extent, value, deviation, &march, result.list,
                                        flag != 0, nullptr, false);
    }
    if (dropped != 1000) {
        // The kit's own status goes to the report only. The caller sees -1, and no curve has been
        // appended at this point.
        palvex::ReportKitStatus(dropped, kSource, exact ? 162 : 116, nullptr);
        return -1;
    }
    return AppendConverted(result.list, out);
}

}  // namespace

std::int32_t ComputeUVCurvesOnSurface(const RkgSurface& surface, const RkgCurve& curve, const Interval& interval,
                                      const double* tolerance, double& value, RkgArray<RkgCurve*>& out,
                                      std::uint8_t flag) {
    return DropOnto(surface, curve, interval, tolerance, &value, out, false, flag);
}

std::int32_t ComputeUVCurvesOnSurfaceExact(const RkgSurface& surface, const RkgCurve& curve, const Interval& interval,
                                           const double* tolerance, double* deviation, RkgArray<RkgCurve*>& out) {
    return DropOnto(surface, curve, interval, tolerance, deviation, out, true, 0);
}

std::int32_t ComputeUVCurvesOnSurfaceByConversion(const RkgSurface& surface, const RkgCurve& curve,
                                                  const Interval& interval, const double* tolerance,
                                                  double& deviation, RkgArray<RkgCurve*>& out) {
    return ComputeUVCurvesOnSurfaceExact(surface, curve, interval, tolerance, &deviation, out);
}

std::int32_t IntersectCurveWithSurface(const RkgSurface& surface, const RkgCurve& curve, const Interval& interval,
                                       const double* tolerance, RkgArray<RkSolverSolution>& out) {
    // Unlike the UV-curve entries, which append, this one empties the array first, so a failed
    // solve leaves no records of an earlier call.
    out.size = 0;
    RkgArray<CurveSurfaceIntersection> found;
    const std::int32_t status = ComputeCurveSurfaceIntersections(surface, curve, interval, tolerance, found);
    if (status != 0) {
        return status;
    }
    out.Reserve(found.size);
    for (std::uint32_t i = 0; i < found.size; ++i) {
        const CurveSurfaceIntersection& hit = found.data[i];
        RkSolverSolution record;
        // The library's hit holds three parameters in a row: the curve's at 0, then the surface's
        // u and v at 1 and 2.
        record.value = hit.start.parameters[0];
        record.kind = hit.kind;
        record.points[0].parameter = hit.start.parameters[1];
        record.points[0].value = hit.start.parameters[2];
        // Only an overlap has an end of its own; for other kinds the second record keeps its
        // default contents.
        if (hit.kind == 2) {
            record.points[1].parameter = hit.end.parameters[1];
            record.points[1].value = hit.end.parameters[2];
        }
        out.Append(record);
    }
    return 0;
}

std::int32_t ComputeUVCurveOnSurface(const RkgCountedPtr<RkgSurface>& surface, const RkgCountedPtr<RkgCurve>& curve,
                                     std::uint64_t, double* tolerance, double* toleranceResult,
                                     RkgCountedPtr<RkgCurve>& result) {
    // The result is cleared before the inputs are read, so it must not be the same pointer object
    // as surface or curve.
    result = nullptr;
    if (toleranceResult != nullptr) {
        *toleranceResult = 0.0;
    }
    RkgCountedPtr<RkgCurve> projected;
    std::int32_t status = ProjectCurveOnSurface(surface, curve, projected, 0);
    if (status != 0) {
        return status;
    }
    RkgCountedPtr<RkgCurve> approximated;
    // The approximation may change *tolerance, so the value reached is copied out only after it. A
    // tolerance must be passed whenever toleranceResult is.
    status = ApproximateCurveWithTolerance(projected, nullptr, tolerance, approximated);
    if (status != 0) {
        return status;
    }
    result = approximated;
    if (toleranceResult != nullptr) {
        *toleranceResult = *tolerance;
    }
    return 0;
}
