// RkCurve::GetTessellation: a curve item's exact geometry into the points of
// its polylines. Defined here, above the item's own floor, because every
// curve but a polyline goes through the stripe tessellator's sampler.

#include <cmath>
#include <cstdint>

#include "geometry/RkCurve.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "topology/RkTopoContext.h"
#include "triangulation/stripes/PolylineSamplers.h"

namespace {

constexpr std::uint32_t kFailed = 0xFFFFFFFFu;
// Implicit parameters this close to a polyline vertex count as that vertex.
constexpr double kVertexTolerance = 1e-9;

// One member of a composite over a part of the composite's interval.
struct SubCurve {
    const RkgCurve* curve = nullptr;
    Interval interval;
    // 0: the member runs against the composite.
    std::uint8_t sense = 1;
};

// The members of the composite met over the range, in order along it, each
// with the part of its own interval the range covers. A composite whose
// parameter runs backwards (a reversed one) walks its members from the last.
void GetSubCurves(const RkgCompositeCurve& composite, const Interval& range, RkgArray<SubCurve>& out) {
    out.size = 0;
    const RkgArray<RkgCountedPtr<RkgCurve>>& members = composite.GetSubCurves();
    const RkgArray<std::uint8_t>& senses = composite.GetSenses();
    const RkgParam1d& map = composite.GetParametrization();
    const double s0 = map.MapParameter(range.min);
    const double s1 = map.MapParameter(range.max);
    const bool backward = s1 < s0;
    const double lo = backward ? s1 : s0;
    const double hi = backward ? s0 : s1;
    RkgArray<SubCurve> forward;
    double offset = 0.0;
    for (std::uint32_t i = 0; i < members.size; ++i) {
        const RkgCurve* member = members.data[i].GetPointer();
        if (member == nullptr) {
            continue;
        }
        const Interval own = member->GetInterval();
        const double length = own.max - own.min;
        const double from = std::fmax(lo, offset);
        const double to = std::fmin(hi, offset + length);
        if (to > from) {
            SubCurve sub;
            sub.curve = member;
            const bool memberForward = i >= senses.size || senses.data[i] != 0;
            sub.interval = memberForward ? Interval(own.min + (from - offset), own.min + (to - offset))
                                         : Interval(own.max - (to - offset), own.max - (from - offset));
            sub.sense = static_cast<std::uint8_t>(memberForward != backward);
            forward.Append(sub);
        }
        offset += length;
    }
    out.Reserve(forward.size);
    for (std::uint32_t k = 0; k < forward.size; ++k) {
        out.Append(forward.data[backward ? forward.size - 1 - k : k]);
    }
}

// The polyline's points over the range in walking order: the point at each
// end and every vertex strictly between them. A failed evaluation ends the
// list where it stands.
void GetPolylinePoints(const RkgCurve& polyline, const Interval& range, RkgArray<Point3>& out) {
    out.size = 0;
    const RkgParam1d& map = polyline.GetParametrization();
    Point3 point;
    if (polyline.EvaluatePoint(range.min, nullptr, 0, point) != 0) {
        return;
    }
    out.Append(point);
    if (!(range.max > range.min)) {
        return;
    }
    const double s0 = map.MapParameter(range.min);
    const double s1 = map.MapParameter(range.max);
    if (s1 > s0) {
        for (double k = std::floor(s0 + kVertexTolerance) + 1.0; k < s1 - kVertexTolerance; k += 1.0) {
            if (polyline.EvaluatePoint(map.UnmapParameter(k), nullptr, 0, point) != 0) {
                return;
            }
            out.Append(point);
        }
    } else {
        for (double k = std::ceil(s0 - kVertexTolerance) - 1.0; k > s1 + kVertexTolerance; k -= 1.0) {
            if (polyline.EvaluatePoint(map.UnmapParameter(k), nullptr, 0, point) != 0) {
                return;
            }
            out.Append(point);
        }
    }
    if (polyline.EvaluatePoint(range.max, nullptr, 0, point) != 0) {
        return;
    }
    out.Append(point);
}

bool IsPolylineCurve(const RkgCurve& curve) { return curve.IsOfType(RkgTypePolyline); }

void AppendPoints(RkPoolOfPoints& pool, const RkgArray<Point3>& points, bool inOrder) {
    for (std::uint32_t k = 0; k < points.size; ++k) {
        const Point3& p = points.data[inOrder ? k : points.size - 1 - k];
        pool.AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
}

// The sampler's output, kept between calls so that its storage is not
// grown afresh for every curve.
RkgArray<RkTessSamplePoint>& SampleScratch() {
    thread_local RkgArray<RkTessSamplePoint> samples;
    return samples;
}

// The samples' points into the pool, in f32, in order.
void AppendSamples(RkPoolOfPoints& pool, const RkgArray<RkTessSamplePoint>& samples) {
    if (samples.size == 0) {
        return;
    }
    RkgArray<float>& coordinates = pool.Coordinates;
    coordinates.Reserve(coordinates.size + 3 * samples.size);
    float* out = coordinates.data + coordinates.size;
    for (std::uint32_t k = 0; k < samples.size; ++k) {
        const Point3& p = samples.data[k].point;
        out[0] = static_cast<float>(p.x);
        out[1] = static_cast<float>(p.y);
        out[2] = static_cast<float>(p.z);
        out += 3;
    }
    coordinates.size += 3 * samples.size;
}

void SamplePoints(const RkgCurve& curve, const Interval& range, const RkGraphicParameters& parameters,
                  RkgArray<RkTessSamplePoint>& samples, RkgArray<Point3>& points) {
    points.size = 0;
    // An empty sample list is the failure, whatever the sampler answers.
    (void)TessellateCurve(&curve, &range, parameters, samples);
    points.Reserve(samples.size);
    for (std::uint32_t k = 0; k < samples.size; ++k) {
        points.Append(samples.data[k].point);
    }
}

// The composite's transformation as the placement and scale a copied member
// is moved by; false for a map no placement and scale can carry (shears,
// homogeneous parts), whose members are sampled as they are and their points
// mapped afterwards.
bool PlacementOf(const RkgTransformation& transformation, RkgAxis2Placement& placement, Point3& scale) {
    const std::uint8_t behaviour = transformation.GetBehaviour();
    if ((behaviour & (RkgTransformation::kNonOrthogonal | RkgTransformation::kHomogeneous)) != 0) {
        return false;
    }
    placement = transformation.GetPlacement();
    scale = Point3(1.0, 1.0, 1.0);
    if ((behaviour & RkgTransformation::kNonUniformScale) != 0) {
        scale = transformation.GetScaleVector();
    } else if ((behaviour & RkgTransformation::kUniformScale) != 0) {
        const double s = transformation.GetScale();
        scale = Point3(s, s, s);
    }
    return true;
}

// Appends every sub-curve's polyline to the pool and records where each
// starts. 0, or -1 when there is no sub-curve over the interval.
std::int32_t TessellateComposite(const RkgCompositeCurve& composite, const Interval& range,
                                 const RkGraphicParameters& parameters, RkPoolOfPoints& pool,
                                 RkgArray<std::uint32_t>& starts) {
    RkgArray<SubCurve> subCurves;
    GetSubCurves(composite, range, subCurves);
    if (subCurves.size == 0) {
        return -1;
    }
    starts.Reserve(subCurves.size);
    starts.Append(0);
    const RkgTransformation* transformation = composite.GetTransformationData();
    RkgArray<RkTessSamplePoint>& samples = SampleScratch();
    RkgArray<Point3> points;
    for (std::uint32_t i = 0; i < subCurves.size; ++i) {
        const SubCurve& sub = subCurves.data[i];
        bool mapAfterwards = false;
        if (IsPolylineCurve(*sub.curve)) {
            GetPolylinePoints(*sub.curve, sub.interval, points);
            mapAfterwards = transformation != nullptr;
        } else if (transformation == nullptr) {
            SamplePoints(*sub.curve, sub.interval, parameters, samples, points);
        } else {
            // The moved copy is sampled, so the chord height holds where the
            // composite's points actually lie.
            RkgCountedPtr<RkgCurve> copy;
            RkgAxis2Placement placement;
            Point3 scale;
            if (PlacementOf(*transformation, placement, scale) && sub.curve->Duplicate(copy) == 0 && copy &&
                copy->Transform(placement, &scale) == 0) {
                SamplePoints(*copy, sub.interval, parameters, samples, points);
            } else {
                SamplePoints(*sub.curve, sub.interval, parameters, samples, points);
                mapAfterwards = true;
            }
        }
        if (i + 1 < subCurves.size) {
            starts.Append(starts.data[i] + points.size);
        }
        if (mapAfterwards) {
            for (std::uint32_t k = 0; k < points.size; ++k) {
                points.data[k] = transformation->TransformPoint(points.data[k]);
            }
        }
        AppendPoints(pool, points, sub.sense != 0);
    }
    return 0;
}

}  // namespace

std::uint32_t RkCurve::GetTessellation(RkGraphicParameters& parameters) {
    const RkCurveParameterization geometry(*this);
    if (geometry.curve == nullptr || geometry.context == nullptr) {
        return kFailed;
    }
    RkTopoContext& context = *geometry.context;
    const bool deriveChord = parameters.ChordHeight == 0.0;
    // A ratio that is no positive number would divide the box into nothing.
    if (deriveChord && !(parameters.SizeToChordRatio > 0.0)) {
        return kFailed;
    }
    RkGraphicParameters::ResetResults(parameters);
    if (deriveChord) {
        double values[6];
        const std::uint32_t status = ComputeBoundingBox(values, 0);
        if (status != 0) {
            return status;
        }
        const double dx = values[3] - values[0];
        const double dy = values[4] - values[1];
        const double dz = values[5] - values[2];
        double chord = std::sqrt(dx * dx + dy * dy + dz * dz) / parameters.SizeToChordRatio;
        // The box is in model units, the curve is sampled in its own.
        const double scale = context.GetScale();
        if (scale != 1.0 && scale != 0.0) {
            chord /= scale;
        }
        parameters.ModelBox = Box3(Point3(values[0], values[1], values[2]), Point3(values[3], values[4], values[5]));
        parameters.ChordHeight = chord;
    }
    if (!context.AreParametersSet()) {
        context.SetDefaultParameters();
    }
    SetTessSmallestThickness(context.GetSmallestFaceThickness());
    SetTessGranularity(context.GetGranularity());

    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    RkgArray<std::uint32_t> starts;
    const RkgCurve& curve = *geometry.curve;
    if (curve.IsOfType(RkgTypeCompositeCurve)) {
        if (TessellateComposite(static_cast<const RkgCompositeCurve&>(curve), geometry.interval, parameters, *pool,
                                starts) != 0) {
            return 0;
        }
    } else {
        if (IsPolylineCurve(curve)) {
            RkgArray<Point3> points;
            GetPolylinePoints(curve, geometry.interval, points);
            pool->Coordinates.Reserve(3 * points.size);
            AppendPoints(*pool, points, true);
        } else {
            // An empty sample list is the failure, whatever the sampler answers.
            RkgArray<RkTessSamplePoint>& samples = SampleScratch();
            (void)TessellateCurve(&curve, &geometry.interval, parameters, samples);
            AppendSamples(*pool, samples);
        }
    }
    if (pool->Coordinates.size < 3) {
        return kFailed;
    }
    pool->Coordinates.SetCapacity(pool->Coordinates.size);
    // Into model units. A context scale of 0 names no unit (the chord height
    // above skips it too): multiplying by it would put every point at the
    // origin.
    const double unit = geometry.Scale();
    if (unit != 1.0 && unit != 0.0) {
        pool->Scale(unit);
    }
    parameters.Auxiliary = starts.size != 0 ? new RkWireframeTessData(pool.GetPointer(), starts)
                                            : new RkWireframeTessData(pool.GetPointer());
    return 0;
}
