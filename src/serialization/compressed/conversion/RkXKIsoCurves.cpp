// What an iso-curve of a B-spline face is: a line, a circle, or a copy of
// the first curve of its family moved without turning (an extrusion).

#include <cstdint>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgGeometryTools.h"
#include "serialization/compressed/conversion/RkXKFaceAnalyses.h"
#include "serialization/compressed/curves/RkXKCurveShapes.h"

namespace {

// Supplies the curve tests and frame arithmetic used to recognise iso-curves. ClassifyIsoCurve
// sorts one curve into line, circle or neither, while IsTranslatedCurve compares two curves by
// shifting a clone of the first onto the second, leaving both inputs unchanged.
// ComposeAxisPlacement carries an axis placement through the motion of another, with
// TransformAxisPlacementData doing the work in place.
constexpr std::uint32_t kLineSamples = 50;
constexpr std::uint32_t kCircleSamples = 30;
constexpr std::uint32_t kFollowSamples = 30;
constexpr double kFrameTolerance = 5e-9;

struct FrenetPoint {
    Point3 point;
    Point3 tangent;
    Point3 normal;
};

bool FrenetAt(const RkgCurve& curve, double t, FrenetPoint& out) {
    Point3 binormal;
    double curvature = 0.0;
    return RkgCurveFrenetFrame(curve, t, &kFrameTolerance, 0, out.point, out.tangent, out.normal, binormal,
                               curvature) == 0;
}

}  // namespace

// Returns 3 for a line, 4 for a circle and 0 for neither. The line test runs first, so an arc that
// is flat within tolerance counts as a line. radius is written for a circle alone.
std::int32_t ClassifyIsoCurve(const RkgCurve& curve, Point3& point, Point3& direction, double& radius) {
    const double t = *GetXKTolerance();
    Point3 origin;
    Point3 chord;
    // An unevaluable curve is simply no line.
    if (palvex::detail::CurveIsLine(curve, t, kLineSamples, origin, chord)) {
        point = origin;
        direction = chord;
        return 3;
    }
    RkgAxis2Placement circle;
    double fitted = 0.0;
    if (FitCircleToCurve(curve, t, kCircleSamples, circle, fitted, nullptr, 1) != 0) {
        point = circle.GetOrigin();
        direction = circle.GetZDirection();
        radius = fitted;
        return 4;
    }
    return 0;
}

bool IsTranslatedCurve(const RkgCurve& a, const RkgCurve& b) {
    // Both curves are evaluated at a's start, so they must share a parameter range, as iso-curves
    // of one family do.
    const double start = a.GetInterval().min;
    FrenetPoint onA;
    FrenetPoint onB;
    if (!FrenetAt(a, start, onA) || !FrenetAt(b, start, onB)) {
        return false;
    }
    // Without a principal normal b has no frame to compare: a straight b is
    // never taken for a moved copy.
    RkgAxis2Placement frame;
    if (frame.Initialize(Point3(0, 0, 0), onB.tangent, onB.normal, 0) != 0) {
        return false;
    }
    RkgCountedPtr<RkgCurve> moved;
    if (a.Clone(moved) != 0 || moved.IsNull()) {
        return false;
    }
    RkgAxis2Placement translation;
    // Identity axes make this a pure shift: with a starting at (0, 0, 0) and b at (0, 0, 5), the
    // clone moves by (0, 0, 5). A turned copy would meet b at the start and leave it further on.
    translation.SetFrame(Vector3Difference(onB.point, onA.point), Point3(1, 0, 0), Point3(0, 1, 0),
                         Point3(0, 0, 1));
    if (moved->Transform(translation, nullptr) != 0) {
        return false;
    }
    return palvex::detail::CurveFollowsCurveFarFirst(kFollowSamples, *GetXKTolerance(), *moved, b) != 0;
}

std::int32_t ComposeAxisPlacement(const RkgAxis2Placement& a, const RkgAxis2Placement& b, RkgAxis2Placement& out) {
    try {
        const RkgTransformation motion(b);
        // Working on a copy leaves out unwritten when an assertion fires, and lets out be the same
        // object as a.
        RkgAxis2Placement moved = a;
        TransformAxisPlacementData(moved, motion);
        out = moved;
        return 0;
    } catch (const RkStrongAssertFailed&) {
        return 301;
    }
}

void TransformAxisPlacementData(RkgAxis2Placement& frame, const RkgTransformation& transformation) {
    const Point3 origin = transformation.TransformPoint(frame.GetOrigin());
    const Point3 x = transformation.TransformVector(frame.GetXDirection());
    const Point3 y = transformation.TransformVector(frame.GetYDirection());
    // Z is rebuilt from X and Y rather than transformed, which keeps the frame right-handed under
    // a mirror: a flip of z leaves X, Y and therefore Z as they were.
    frame.SetFrame(origin, x, y, Vector3Cross(x, y));
}
