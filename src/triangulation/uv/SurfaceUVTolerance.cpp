/*
 * Converts a 3D tolerance into one for a face's parameter space, projects points onto a surface
 * and picks the nearer of two bounds. SurfaceUVTolerance branches on the tessellation context
 * flag: the scale comes either from the surface's speed at one point or from its kind and domain.
 * ProjectWithRetry reaches the projection through an installed hook table, so
 * InstallSurfaceProjectionAccess has to run first; while the table holds no projection, only a
 * supplied guess can be answered.
 */
#include "triangulation/uv/SurfaceUVTolerance.h"

#include <cmath>
#include <numbers>

#include "base/hooks/RkInstalledHook.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/TessSettings.h"

namespace palvex::detail {

void InstallSurfaceProjectionAccess(const SurfaceProjectionAccess& access) noexcept {
    InstalledHook<SurfaceProjectionAccess>() = access;
}

const SurfaceProjectionAccess& SurfaceProjection() noexcept { return InstalledHook<SurfaceProjectionAccess>(); }

}  // namespace palvex::detail

namespace {

// Context flag set: the surface's speed at one point of the box.
double DerivativeTolerance(const RkgSurface& surface, double tolerance, const Box2& box, bool closedU, bool closedV) {
    const Point2 extent = Box2Diagonal(box);
    const double du = extent.x;
    const double dv = extent.y;
    Point2 at = box.min;
    // The shorter extent is the reference while both directions or neither are closed. A single
    // closed direction uses its own extent instead, and the point moves to its lower bound,
    // halfway along the other direction.
    double reference = dv > du ? du : dv;
    if (closedU && !closedV) {
        at = Point2(box.min.x, box.min.y + dv / 2.0);
        reference = du;
    } else if (closedV && !closedU) {
        at = Point2(box.min.x + du / 2.0, box.min.y);
        reference = dv;
    }
    Point3 grid[4];
    double speed = 0.0;
    if (surface.EvaluateDerivatives(at, 1, GetTessGranularity(), 1, grid) == 0) {
        // grid[1] is d/dv, grid[2] d/du.
        Point3 w = closedU && !closedV   ? grid[2]
                   : closedV && !closedU ? grid[1]
                                         : Point3((grid[1].x + grid[2].x) / 2.0, (grid[1].y + grid[2].y) / 2.0,
                                                  (grid[1].z + grid[2].z) / 2.0);
        speed = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    }
    double t = tolerance;
    if (speed != 0.0) {
        // Distance over speed gives a parameter step: tolerance 0.001 at speed 10 gives 0.0001. A
        // zero speed, which a failed evaluation also leaves, must not reach this division.
        t = tolerance / speed;
    } else if (closedU && !closedV) {
        t = 0.01 * du;
    } else if (closedV && !closedU) {
        t = 0.01 * dv;
    }
    // With reference 1, a step of 0.5 is cut to 0.01 and one of 1e-7 is raised to 0.001; a step
    // between the two limits stays.
    if (t > 0.01 * reference) {
        t = 0.01 * reference;
    } else if (t < 1e-6) {
        t = 0.001 * reference;
    }
    return t;
}

// Context flag clear: the kind's radius and the surface's own domain.
double DomainTolerance(const RkgSurface& surface, double tolerance, const Box2& box, bool closedU, bool closedV) {
    // Stays 1 for kinds other than cylinder and torus; only the closed cases below use it.
    double k = 1.0;
    if (surface.IsOfType(RkgTypeCylinder)) {
        k = 1.0 / std::fabs(surface.GetDefiningValue(0));
    } else if (surface.IsOfType(RkgTypeTorus)) {
        const double a = std::fabs(surface.GetDefiningValue(0));
        const double b = std::fabs(surface.GetDefiningValue(1));
        const double r = b + a / 2.0;
        // With a 2 and b 5, r is 6 and k becomes 1 / (12 pi): the larger of a and r sets the
        // divisor.
        k = a > r ? 1.0 / (2.0 * std::numbers::pi * a) : 1.0 / (2.0 * std::numbers::pi * r);
    }
    const Point2 own = Box2Diagonal(surface.GetDomain());
    if (closedU && !closedV) {
        return own.x * tolerance * k;
    }
    if (closedV && !closedU) {
        return own.y * tolerance * k;
    }
    if (closedU && closedV) {
        return (own.y > own.x ? own.x : own.y) * tolerance * k;
    }
    const double a = std::fabs(box.max.x - box.min.x);
    const double b = std::fabs(box.max.y - box.min.y);
    // e and f measure the same direction, the one in which the box is shorter. With e 3 and f 2
    // the answer is 1.5 times the tolerance; with f 4, e stays 3 undivided.
    double e = b > a ? a : b;
    const double f = b > a ? own.x : own.y;
    // A degenerate own domain (f 0) would divide by zero: the extent stays.
    if (e >= f && f != 0.0) {
        e = e / f;
    }
    return e * tolerance;
}

}  // namespace

double SurfaceUVTolerance(const RkgSurface& surface, double tolerance, const Box2& uvBox, std::uint8_t closedU,
                          std::uint8_t closedV) {
    if (GetTessContextFlag() != 0) {
        return DerivativeTolerance(surface, tolerance, uvBox, closedU != 0, closedV != 0);
    }
    return DomainTolerance(surface, tolerance, uvBox, closedU != 0, closedV != 0);
}

std::int32_t ProjectWithRetry(const RkgSurface& surface, const Point3& point, double tolerance, std::uint8_t option,
                              const Point2* guess, std::uint8_t useGuess, RkgArray<Point2>& result) {
    if (useGuess != 0 && guess != nullptr) {
        result.Reserve(1);
        result.size = 1;
        result.data[0] = *guess;
        return 0;
    }
    const auto project = palvex::detail::SurfaceProjection().project;
    result.size = 0;
    if (project == nullptr) {
        return -1;
    }
    // Status 0 with an empty result counts as a failure here and after the retry, so an answer of
    // 0 means at least one solution.
    if (project(surface, point, tolerance, guess, result, option) == 0 && result.size != 0) {
        return 0;
    }
    const std::int32_t status = project(surface, point, 10.0 * tolerance, guess, result, option);
    if (status == 0 && result.size == 0) {
        return -1;
    }
    return status;
}

double Nearer(double value, double b, double c) { return std::fabs(value - c) > std::fabs(value - b) ? b : c; }

bool PickNearer(double value, double b, double c, double tolerance, double* result) {
    const double toB = std::fabs(value - b);
    const double toC = std::fabs(value - c);
    // For bounds 0 and 1 and tolerance 0.01, value 0.1 picks 0 (distances 0.1 and 0.9), while
    // 0.501 is undecided because its distances differ by only 0.002.
    if (tolerance > std::fabs(toB - toC)) {
        return false;
    }
    *result = toC > toB ? b : c;
    return true;
}
