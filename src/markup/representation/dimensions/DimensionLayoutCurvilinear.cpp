// The curvilinear dimension layout: a dimension line that follows the
// curve of the stored dimension line (ends at the curve's ends, shaped by
// the end tangents) with the value on the curve at the middle of its range,
// shifted along it by the along offset. Without a curve the straight layout.

#include <cmath>

#include "base/RkTypeIds.h"
#include "geometry/RkCurve.h"
#include "geometry/RkMatrix.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/dimensions/DimensionLayoutData.h"
#include "markup/representation/dimensions/DimensionLayoutSupport.h"
#include "markup/representation/dimensions/RkKRiCADDimensionVariants.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"

using palvex::detail::kDimensionPi;

namespace {

constexpr double kCurveTolerance = 5e-9;

// The curve of the dimension line's holder; null without one.
const RkgCurve* HolderCurve(const RkMemoryManageableObject& holder) {
    // The type is checked before the unchecked cast. A holder of another type gives null, which
    // the layout turns into a failure.
    if (!holder.IsOfType(kRkCurveType)) {
        return nullptr;
    }
    return static_cast<const RkCurve&>(holder).GetCurve();
}

// Point and unit tangent at t (the tangent zero where the curve has none).
bool PointAndTangent(const RkgCurve& curve, double t, Point3& point, Point3& tangent) {
    // Order 1 asks for the point and the first derivative, hence two slots. On failure the
    // caller's point and tangent stay untouched.
    Point3 out[2];
    if (curve.Evaluate(t, 1, &kCurveTolerance, 0, out) != 0) {
        return false;
    }
    point = out[0];
    tangent = out[1];
    (void)Vector3Normalize(tangent);
    return true;
}

// Maps into the placement's plane and drops the distance from it. The flag decides whether the
// translation applies, which must not happen to tangents.
Point2 Plane(const RkMatrix& inverse, const Point3& p, bool isPoint) {
    Point3 mapped;
    Matrix4TransformPoint(inverse, p, mapped, isPoint);
    return Point2(mapped.x, mapped.y);
}

}  // namespace

// Reads the extension lines and dimension line first, then samples the curve at both ends, at its
// middle and at the value, and maps the samples into the plane. Line, anchor and leader are built
// from those mapped samples. A return of -1 can come after extension points were already added.
std::int32_t RkKRiCADDimensionLinearCurvilinear::BuildLayout(const RkMarkupDimension& markup,
                                                             RkMarkupTessParam& parameters, double& angle) {
    const RkDimLine* const line = markup.dimensionLine.GetPointer();
    if (line == nullptr) {
        return -1;
    }
    // Only a missing reference falls back to the straight layout. A reference that is present but
    // holds no curve fails further down.
    if (line->extraReference.IsNull()) {
        return RkKRiCADDimensionLinear::BuildLayout(markup, parameters, angle);
    }
    DimensionLayoutData data;
    if (ReadExtensionLinePoints(markup, parameters, data) != 0) {
        return -1;
    }
    // Orientation needs two points on both extension lines, since a single point has no direction.
    if (dimensionType != kTypeAngle && data.firstPoints.size >= 2 && data.secondPoints.size >= 2) {
        OrientExtensionLines(data);
    }
    if (ReadDimensionLine(markup, parameters, data) != 0 || data.firstCount <= 0 || data.secondCount <= 0) {
        return -1;
    }
    palvex::detail::SetDirectionAngles(data);
    ApplyExtensionLineFunnel(markup.extentionLine, data);
    for (std::int32_t k = 0; k < data.firstCount; ++k) {
        AddExtensionLinePoint(data.firstPoints[k], 0);
    }
    for (std::int32_t k = 0; k < data.secondCount; ++k) {
        AddExtensionLinePoint(data.secondPoints[k], 1);
    }
    SetArrowShape(data.firstSymbolShape[0], data.firstSymbolShape[1], 0);
    SetArrowShape(data.secondSymbolShape[0], data.secondSymbolShape[1], 1);
    // A markup that gave no plane has no placement to map the curve into:
    // the layout fails instead of asserting.
    const RkKRiPlacement* const placement = GetMainPlacement().GetPointer();
    if (placement == nullptr) {
        return -1;
    }
    RkMatrix m;
    placement->GetMatrix(m, parameters);
    const double* const columns = m;
    const Point3 axisSum(columns[0] + columns[4] + columns[8], columns[1] + columns[5] + columns[9],
                         columns[2] + columns[6] + columns[10]);
    // The placement's matrix leads from the plane to space; the curve lives in space, so its
    // samples need the inverse.
    RkMatrix inverse = m;
    (void)inverse.Invert();

    const RkgCurve* const curve = HolderCurve(*line->extraReference.GetPointer());
    if (curve == nullptr) {
        return -1;
    }
    const Interval range = curve->GetInterval();
    const double t0 = range.min;
    const double t1 = range.max;
    // The middle of the parameter range, which is the middle of the length only on an evenly
    // parametrised curve.
    const double tm = (t0 + t1) / 2.0;
    Point3 p0, d0, p1, d1, pm, dm, pv, dv;
    if (!PointAndTangent(*curve, t0, p0, d0) || !PointAndTangent(*curve, t1, p1, d1) ||
        !PointAndTangent(*curve, tm, pm, dm)) {
        return -1;
    }
    double shift = 0.0;
    double length = 0.0;
    if (t0 <= t1 && curve->GetLength(range, &kCurveTolerance, length) == 0 && length > 0.0) {
        // Converts a length along the curve into a parameter step by the average speed. A range of
        // 0 to 2 with length 100 and an offset of 10 gives 0.2. A reversed range, a failed
        // measurement or a zero length leaves the value at the middle.
        shift = (t1 - t0) * data.textOffsetAlong / length;
    }
    // The shifted parameter is not clamped to the range, so an offset that leads to a place the
    // curve cannot evaluate fails the layout.
    if (!PointAndTangent(*curve, tm + shift, pv, dv)) {
        return -1;
    }
    // Points into plane coordinates with the placement's origin, tangents
    // by the linear part alone.
    const Point2 P0 = Plane(inverse, p0, true);
    const Point2 P1 = Plane(inverse, p1, true);
    const Point2 Pm = Plane(inverse, pm, true);
    const Point2 Pv = Plane(inverse, pv, true);
    const Point2 D0 = Plane(inverse, d0, false);
    const Point2 D1 = Plane(inverse, d1, false);
    Point3 dmMapped;
    Matrix4TransformPoint(inverse, dm, dmMapped, false);
    const Point2 Dm(dmMapped.x, dmMapped.y);
    const Point2 Dv = Plane(inverse, dv, false);
    const bool flip = Vector3Dot(dmMapped, axisSum) > 0.0;

    // Replaces the caller's angle with the tangent's at the value, in degrees from -180 to 180.
    // Line kinds 0 and 3 keep it; the others overwrite it below.
    angle = std::atan2(Dv.y, Dv.x) * 180.0 / kDimensionPi;
    SetAnchor2d(Pv);
    // Each end gets a second point one tangent step inwards, which gives the drawn line its end
    // directions. A straight curve from (0, 0) to (10, 0) yields (0, 0), (1, 0) and (9, 0), (10,
    // 0). The second tangent is subtracted because tangents point towards growing parameters.
    AddLinePoint(P0, data.firstArrowKind, 0);
    AddLinePoint(Vector2Add(P0, D0), -1, 0);
    AddLinePoint(Vector2Difference(P1, D1), -1, 1);
    AddLinePoint(P1, data.secondArrowKind, 1);
    const double a1 = std::atan2(D1.y, D1.x);
    data.useTextAngleMode = 0;

    // Kind 0 has no leader: the value stays on the curve at the anchor set above.
    if (data.lineKind != 0) {
        if (data.lineKind == 2) {
            // For this kind the leader angle only settles the text side; the text angle itself is
            // replaced once the leader's direction is known.
            data.textAngle = data.leaderAngle;
        } else {
            // Unlike the angular layout, neither the reference angle nor a quadrant enters here,
            // so codes 0 and 3 agree, as do 1 and 4. Codes 6 to 8 are relative to the tangent at
            // the curve's end.
            switch (data.leaderAngleCode) {
                case 0:
                case 3: data.textAngle = 0.0; break;
                case 1:
                case 4: data.textAngle = kDimensionPi / 2.0; break;
                case 6: data.textAngle = a1; break;
                case 7: data.textAngle = a1 + kDimensionPi / 2.0; break;
                case 8: data.textAngle = a1 + data.leaderAngle; break;
                default: break;
            }
        }
        textAngle = static_cast<float>(data.textAngle);
        hasTextAngle = 1;
        // With code 6 and an end tangent at 135 degrees, the side becomes 2 and the layout's angle
        // 315, while the member stored just before keeps 135.
        if (data.textAngle > 3.0 * kDimensionPi / 2.0 || data.textAngle <= kDimensionPi / 2.0) {
            data.textSide = 0;
        } else {
            data.textSide = 2;
            data.textAngle += kDimensionPi;
        }
        const double f = palvex::detail::DimensionExtraFactor(parameters);
        const double defaultLength = 10.0 / palvex::detail::UsableDimensionScale(parameters);
        const double leaderLength = std::fabs(data.leaderLength) < 1e-12 ? defaultLength : data.leaderLength;
        // Kind 1 prolongs the curve along its end tangent. From (10, 0) with tangent (1, 0),
        // length 5 and factor 1, the leader ends at (15, 0).
        if (data.lineKind == 1) {
            AddLeaderPoint(P1, data.leaderArrowKind);
            const Point2 q = Vector2Add(P1, Vector2Scale(D1, leaderLength * f));
            AddLeaderPoint(q, -1);
            SetAnchor2d(data.useStoredTextPosition != 0 ? data.storedTextPosition : q);
            angle = a1 * 180.0 / kDimensionPi;
        } else {
            if (flip) {
                data.lineAngle = kDimensionPi - data.lineAngle;
            }
            const double c = std::cos(data.lineAngle);
            const double s = std::sin(data.lineAngle);
            // The middle tangent rotated counterclockwise by the line angle: (1, 0) turned by 90
            // degrees gives (0, 1).
            const Point2 d(Dm.x * c - Dm.y * s, Dm.x * s + Dm.y * c);
            AddLeaderPoint(Pm, data.leaderArrowKind);
            const Point2 q = Vector2Add(Pm, Vector2Scale(d, leaderLength * f));
            AddLeaderPoint(q, -1);
            SetAnchor2d(data.useStoredTextPosition != 0 ? data.storedTextPosition : q);
            // Kind 3 keeps the text angle chosen by the code and sets the mode flag instead. The
            // remaining kinds align the text with the leader, using the same rotation as d, and
            // report that angle to the caller in degrees.
            if (data.lineKind == 3) {
                data.useTextAngleMode = 1;
            } else {
                data.textAngle = std::atan2(Dm.y, Dm.x) + data.lineAngle;
                textAngle = static_cast<float>(data.textAngle);
                hasTextAngle = 1;
                angle = data.textAngle * 180.0 / kDimensionPi;
            }
        }
    }
    return FinishLayout(markup, parameters, data, angle);
}
