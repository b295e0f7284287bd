// A B-spline surface for a face whose surface no compressed face kind codes:
// the surface's own conversion when its net stays small against a
// tessellation of it, else a bicubic interpolation on the tessellation's
// parameter values.

#include "serialization/compressed/conversion/RkXKSurfaceApproximation.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "base/util/RkXKTolerances.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgSolverOperations.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr std::int32_t kFailure = -1;
constexpr double kMinimumMergeDistance = 1e-6;
constexpr double kEndDistance = 1e-6;
constexpr double kTessellationAngle = 40.0;
constexpr std::uint32_t kTessellationOptions = 5;
constexpr std::uint32_t kInterpolationDegree = 3;
constexpr double kControlNetFactor = 100.0;
constexpr double kEvaluationTolerance = 1e-8;

double Diagonal(const Box3& box) {
    const Point3 d = Box3Diagonal(box);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The face's UV curves give way to its 3D curves: the surface that replaces
// the face's matches it only within the tolerance, so curves on it are
// taken from the edges again.
void KeepOnly3dCurves(RkTopoContext& context, RkFace& face) {
    (void)face.ComputeUVCurves(context);
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[i].GetPointer());
        if (!coedge.Curve3d().IsNull()) {
            coedge.SetCurveUV(nullptr);
        }
    }
}

// The tessellation of the untrimmed surface with a chord tolerance of four
// times t, its first entry handed out. -1 when the one-face model, its box or
// its tessellation fails, or the tessellation yields no face.
std::int32_t TessellateSurface(RkTopoContext& context, const RkgSurface& surface, double tolerance,
                               std::unique_ptr<RkGraphicParameters>& parameters,
                               RkgCountedPtr<RkSolidFaceTessData>& out) {
    // The model holds a count on its surface: a clone keeps the caller's
    // surface out of the model's lifetime whatever its own count.
    RkgCountedPtr<RkgSurface> copy;
    if (surface.Clone(copy) != 0 || copy.IsNull()) {
        return kFailure;
    }
    RkBrepModel* made = nullptr;
    if (RkBrepModel::CreateFromSurface(copy.GetPointer(), made) != 0 || made == nullptr) {
        return kFailure;
    }
    const RkgCountedPtr<RkBrepModel> model(made);
    double corners[6];
    if (model->ComputeBoundingBox(corners, 0) != 0) {
        return kFailure;
    }
    // The chord tolerance is measured against the box: without a box of
    // some size the tessellation would not follow t.
    const Box3 box(Point3(corners[0], corners[1], corners[2]), Point3(corners[3], corners[4], corners[5]));
    const double d = Diagonal(box);
    if (!Box3IsValid(box) || !(d > 0.0) || !std::isfinite(d)) {
        return kFailure;
    }
    parameters =
        std::make_unique<RkGraphicParameters>(d / (4.0 * tolerance), kTessellationAngle, kTessellationOptions);
    RkTopoContext& modelContext = palvex::detail::NonNull(model->GetBrepData()->TopoContext().GetPointer());
    modelContext.SetContextParameters(context.StoredGranularity(), context.GetTolerance(),
                                      context.StoredSmallestFaceThickness(), context.GetScale());
    if (model->GetTessellation(*parameters) != 0 || parameters->Results.IsNull()) {
        return kFailure;
    }
    const RkgArray<RkgCountedPtr<RkTessData>>& items = parameters->Results->Items;
    RkTessData* first = items.size != 0 ? items.data[0].GetPointer() : nullptr;
    if (first == nullptr || !first->IsOfType(kRkSolidFaceTessDataType)) {
        return kFailure;
    }
    out = static_cast<RkSolidFaceTessData*>(first);
    return 0;
}

void CollectStripes(const RkSolidFaceTessData& face, const RkgArray<RkArrayOfStripes>& arrays, double du, double dv,
                    RkgArray<double>* us, RkgArray<double>* vs) {
    for (std::uint32_t a = 0; a < arrays.size; ++a) {
        const RkArrayOfStripes& stripes = arrays.data[a];
        for (std::uint32_t s = 0; s < stripes.stripes.size; ++s) {
            const RkStripe& stripe = palvex::detail::NonNull(stripes.stripes.data[s].GetPointer());
            for (std::uint32_t p = 0; p < stripe.uvs.size; ++p) {
                const UVFloatPair& uv = stripe.uvs.data[p];
                if (us != nullptr) {
                    (void)InsertSortedWithTolerance(static_cast<double>(uv.u) + face.uvShift.x, *us, du);
                }
                if (vs != nullptr) {
                    (void)InsertSortedWithTolerance(static_cast<double>(uv.v) + face.uvShift.y, *vs, dv);
                }
            }
        }
    }
}

// Every UV point of the fill stripes, back in the surface's parameters when
// the tessellator moved them. A face bent one way only has no point inside:
// its grid counts say which direction bends, and the loops' samples along
// that direction give its parameters.
void CollectParameters(RkSolidFaceTessData& face, double du, double dv, RkgArray<double>& us,
                       RkgArray<double>& vs) {
    CollectStripes(face, face.fillStripes, du, dv, &us, &vs);
    const bool loopsU = us.size == 0 && face.gridCountU > 1;
    const bool loopsV = vs.size == 0 && face.gridCountV > 1;
    if (loopsU || loopsV) {
        CollectStripes(face, face.GetLoopStripes(), du, dv, loopsU ? &us : nullptr, loopsV ? &vs : nullptr);
    }
}

void AddBounds(RkgArray<double>& values, double low, double high) {
    if (values.size <= 1) {
        return;
    }
    if (values.data[0] > low + kEndDistance) {
        values.InsertAt(0, low);
    }
    if (values.data[values.size - 1] < high - kEndDistance) {
        values.Append(high);
    }
}

void BoundsWhenEmpty(RkgArray<double>& values, double low, double high) {
    if (values.size == 0) {
        values.Append(low);
        values.Append(high);
    }
}

void KeepAtLeastThree(RkgArray<double>& values, double low, double high) {
    if (values.size >= 3) {
        return;
    }
    values.Clear();
    values.Append(low);
    values.Append(high);
}

// The surface's own conversion when the product of its control-point counts
// stays below limit; null otherwise.
RkgBSplineSurface* ConvertDirectly(const RkgSurface& surface, const Box2& domain, double tolerance,
                                   std::uint32_t limit) {
    RkgApproximationParameters parameters;
    // The face's curves and UV box are in the surface's parameters.
    parameters.keepParameters = 1;
    parameters.tolerance = tolerance;
    parameters.maxControlPoints[0] = limit;
    parameters.maxControlPoints[1] = limit;
    RkgCountedPtr<RkgSurface> converted;
    if (surface.ConvertToBSpline(&domain, parameters, nullptr, converted) != 0 || converted.IsNull() ||
        !converted->IsOfType(RkgTypeBSplineSurface)) {
        return nullptr;
    }
    const RkgBSplineSurface& bspline = static_cast<const RkgBSplineSurface&>(*converted);
    const std::uint64_t count =
        static_cast<std::uint64_t>(bspline.GetControlPointCount(1)) * bspline.GetControlPointCount(0);
    if (count >= limit) {
        return nullptr;
    }
    return static_cast<RkgBSplineSurface*>(converted.Detach());
}

// The grid of points and first derivatives, row by row over v. 0 or the
// failed evaluation's status.
std::int32_t EvaluateGrid(const RkgSurface& surface, const RkgArray<double>& us, const RkgArray<double>& vs,
                          RkgArray<Point3>& points, RkgArray<Point3>& uTangents, RkgArray<Point3>& vTangents) {
    const double tolerance = kEvaluationTolerance;
    for (std::uint32_t j = 0; j < vs.size; ++j) {
        for (std::uint32_t i = 0; i < us.size; ++i) {
            Point3 grid[4];
            const std::int32_t status = surface.Evaluate(Point2(us.data[i], vs.data[j]), 1, &tolerance, 0, grid);
            if (status != 0) {
                return status;
            }
            points.Append(grid[0]);
            uTangents.Append(grid[2]);
            vTangents.Append(grid[1]);
        }
    }
    return 0;
}

Box3 BoxOf(const RkgArray<Point3>& points) {
    Box3 box;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        (void)Box3AddPoint(box, points.data[i], i != 0);
    }
    return box;
}

// The interpolation through the grid when its control net stays within
// the factor of the sampled points' size; null with status 0 otherwise.
std::int32_t Interpolate(const RkgSurface& surface, const RkgArray<double>& us, const RkgArray<double>& vs,
                         RkgBSplineSurface*& out) {
    RkgArray<Point3> points;
    RkgArray<Point3> uTangents;
    RkgArray<Point3> vTangents;
    std::int32_t status = EvaluateGrid(surface, us, vs, points, uTangents, vTangents);
    if (status != 0) {
        return status;
    }
    const RkgArray<Point3> twists;
    RkgCountedPtr<RkgSurface> made;
    status = RkgInterpolateBSplineSurface(kInterpolationDegree, us, vs, points, uTangents, vTangents, twists, made);
    if (status != 0) {
        return status;
    }
    if (made.IsNull() || !made->IsOfType(RkgTypeBSplineSurface)) {
        return kFailure;
    }
    RkgArray<Point3> net;
    RkgArray<double> weights;
    RkgArray<double> uKnots;
    RkgArray<double> vKnots;
    RkgArray<std::uint32_t> uMultiplicities;
    RkgArray<std::uint32_t> vMultiplicities;
    status = static_cast<const RkgBSplineSurface&>(*made).GetDefinition(
        net, weights, uKnots, vKnots, uMultiplicities, vMultiplicities, nullptr, nullptr, nullptr, nullptr);
    if (status != 0) {
        return status;
    }
    if (Diagonal(BoxOf(net)) <= kControlNetFactor * Diagonal(BoxOf(points))) {
        out = static_cast<RkgBSplineSurface*>(made.Detach());
    }
    return 0;
}

}  // namespace

std::int32_t InsertSortedWithTolerance(double x, RkgArray<double>& list, double t) {
    if (list.size == 0) {
        list.Append(x);
        return 0;
    }
    // A gap wide enough on both sides takes the value; else only the ends.
    for (std::uint32_t i = 0; i + 1 < list.size; ++i) {
        if (list.data[i] + t < x && x < list.data[i + 1] - t) {
            list.InsertAt(i + 1, x);
            return 0;
        }
    }
    if (x < list.data[0] - t) {
        list.InsertAt(0, x);
    } else if (x > list.data[list.size - 1] + t) {
        list.Append(x);
    }
    return 0;
}

std::int32_t ApproximateFaceSurfaceByBSpline(RkTopoContext& context, RkgCountedPtr<RkFace> face,
                                             RkgSurface& surface, std::uint8_t& ok, RkgBSplineSurface*& out) {
    ok = 0;
    out = nullptr;
    KeepOnly3dCurves(context, palvex::detail::NonNull(face.GetPointer()));
    face.Release();

    // The chord tolerance is a multiple of t: without one there is no
    // tessellation to take parameters from.
    const double tolerance = *GetXKTolerance();
    if (!(tolerance > 0.0)) {
        return kFailure;
    }
    // Declared first, released last: the results hold the face data's pool.
    std::unique_ptr<RkGraphicParameters> parameters;
    RkgCountedPtr<RkSolidFaceTessData> tessellation;
    const std::int32_t tessellated = TessellateSurface(context, surface, tolerance, parameters, tessellation);
    if (tessellated != 0) {
        return tessellated;
    }

    const Box2 domain = surface.GetDomain();
    const double du = std::fmax((domain.max.x - domain.min.x) / 1000.0, kMinimumMergeDistance);
    const double dv = std::fmax((domain.max.y - domain.min.y) / 1000.0, kMinimumMergeDistance);
    RkgArray<double> us;
    RkgArray<double> vs;
    CollectParameters(*tessellation, du, dv, us, vs);

    tessellation.Release();
    AddBounds(us, domain.min.x, domain.max.x);
    AddBounds(vs, domain.min.y, domain.max.y);
    // A straight direction with no sample inside keeps its two bounds.
    BoundsWhenEmpty(us, domain.min.x, domain.max.x);
    BoundsWhenEmpty(vs, domain.min.y, domain.max.y);

    const std::uint64_t limit = 4ull * us.size * vs.size;
    if (limit > 0 && limit <= 0xFFFFFFFFull) {
        if (RkgBSplineSurface* converted =
                ConvertDirectly(surface, domain, tolerance, static_cast<std::uint32_t>(limit))) {
            out = converted;
            ok = 1;
            return 0;
        }
    }

    KeepAtLeastThree(us, domain.min.x, domain.max.x);
    KeepAtLeastThree(vs, domain.min.y, domain.max.y);
    RkgBSplineSurface* interpolated = nullptr;
    const std::int32_t status = Interpolate(surface, us, vs, interpolated);
    if (status != 0) {
        return status;
    }
    if (interpolated != nullptr) {
        out = interpolated;
        ok = 1;
    }
    return 0;
}
