/*
 * Holds the vector operations that must settle what a null or nearly null input gives: a fallback
 * vector, a status, or a fixed angle. The in-place normalisers call the fallback forms with a zero
 * vector, and Vector3Angle ends in ClampedAcos. Nothing is kept between calls.
 */
#include "rkgeom/core/RkgVectorHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Squared-length bound below which a vector counts as null.
constexpr double NormalizeTolerance = 1e-24;
// Length bound and cosine snap of the angle computation.
constexpr double AngleTolerance = 1e-12;

}  // namespace

bool Vector3NormalizeOrFallback(const Point3& v, Point3& output, const Point3* fallback, double tolerance) {
    // The length is taken before output is written, so output may be v itself. A NaN component
    // fails the comparison below and so takes the fallback.
    const double squared = Vector3Dot(v, v);
    if (squared > tolerance) {
        output = Vector3Scale(v, 1.0 / std::sqrt(squared));
        return true;
    }
    output = fallback != nullptr ? *fallback : v;
    return false;
}

bool Vector2NormalizeOrFallback(const Point2& v, Point2& output, const Point2* fallback, double tolerance) {
    const double squared = v.x * v.x + v.y * v.y;
    if (squared > tolerance) {
        output = Vector2Scale(v, 1.0 / std::sqrt(squared));
        return true;
    }
    output = fallback != nullptr ? *fallback : v;
    return false;
}

std::int32_t Vector3Normalize(Point3& v) {
    const Point3 zero;
    return Vector3NormalizeOrFallback(v, v, &zero, NormalizeTolerance) ? 0 : -1;
}

std::int32_t Vector2Normalize(Point2& v) {
    const Point2 zero;
    return Vector2NormalizeOrFallback(v, v, &zero, NormalizeTolerance) ? 0 : -1;
}

double ClampedAcos(double value) { return std::acos(std::clamp(value, -1.0, 1.0)); }

double Vector2AngleDegrees(const Point2& v) {
    constexpr double kZero = 1e-12;
    constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;
    const bool xZero = std::fabs(v.x) < kZero;
    const bool yZero = std::fabs(v.y) < kZero;
    if (xZero && yZero) {
        return 0.0;
    }
    if (yZero) {
        return v.x < 0.0 ? 180.0 : 0.0;
    }
    if (xZero) {
        return v.y < 0.0 ? 270.0 : 90.0;
    }
    // atan answers only between -90 and 90, so a vector pointing left is turned by half a circle:
    // (-1, -1) gives 45, then 225, while (1, -1) gives -45, then 315.
    double angle = std::atan(v.y / v.x) * kRadiansToDegrees;
    if (v.x < 0.0) {
        angle += 180.0;
    }
    if (angle < 0.0) {
        angle += 360.0;
    }
    // A tiny negative angle rounds to 360.0 once shifted: keep [0, 360).
    return angle >= 360.0 ? 0.0 : angle;
}

bool Vector2NormalizeIfNonZero(Point2& v) {
    // hypot: a tiny vector whose squares underflow still has a length.
    const double length = std::hypot(v.x, v.y);
    if (length == 0.0) {
        return false;
    }
    v.x /= length;
    v.y /= length;
    return true;
}

std::int32_t Vector3Angle(const Point3& a, const Point3& b, double& angle) {
    const double aSquared = Vector3Dot(a, a);
    const double bSquared = Vector3Dot(b, b);
    if (std::sqrt(aSquared) < AngleTolerance || std::sqrt(bSquared) < AngleTolerance) {
        return -1;
    }
    double cosine = Vector3Dot(a, b) / std::sqrt(bSquared * aSquared);
    // acos is steep near 1: a cosine short of it by 1e-12 is already an angle of about 1.4e-6, so
    // without the snap rounding noise would come out magnified.
    if (cosine > 1.0 - AngleTolerance) {
        cosine = 1.0;
    } else if (cosine < -1.0 + AngleTolerance) {
        cosine = -1.0;
    }
    angle = ClampedAcos(cosine);
    return 0;
}
