#include "meshgeometry/SurfaceProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/util/RkNumericHelpers.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"

namespace {

// The global search's records, kept per thread between calls: every loop
// sample that falls back on it would otherwise allocate a block of records
// and free it, and on a heap holding a large body each of those calls costs
// more. A call made while they serve one (a surface whose search projects
// again) takes an array of its own.
struct KeptProjectionRecords {
    RkgArray<SurfaceProjectionResult> records;
    bool serving = false;
};
thread_local KeptProjectionRecords keptProjectionRecords;

class ProjectionRecordsScope {
public:
    ProjectionRecordsScope() : kept(keptProjectionRecords), own(!kept.serving) { kept.serving = true; }
    ~ProjectionRecordsScope() {
        if (own) {
            kept.records.size = 0;
            kept.serving = false;
        }
    }
    ProjectionRecordsScope(const ProjectionRecordsScope&) = delete;
    ProjectionRecordsScope& operator=(const ProjectionRecordsScope&) = delete;

    RkgArray<SurfaceProjectionResult>& Records() { return own ? kept.records : local; }

private:
    KeptProjectionRecords& kept;
    const bool own;
    RkgArray<SurfaceProjectionResult> local;
};

}  // namespace

namespace palvex::detail {

// The projections of the global search that lie as near the point as the
// nearest one does (within the tolerance): the search also lists the other
// extrema of the distance (the far side of a torus), which are no images of
// the point. With a guess and two or more, the one nearest the guess (the
// first of equal ones) moves to the front.
std::int32_t ProjectPointOnSurfaceAll(const RkgSurface& surface, const Point3& point, double tolerance,
                                      const Point2* guess, RkgArray<Point2>& out) {
    out.size = 0;
    ProjectionRecordsScope scope;
    RkgArray<SurfaceProjectionResult>& records = scope.Records();
    records.size = 0;
    if (surface.ProjectPointAll(point, 1, nullptr, &tolerance, 0, records) != 0 || records.size == 0) {
        return -1;
    }
    double nearest = std::numeric_limits<double>::infinity();
    for (std::uint32_t i = 0; i < records.size; ++i) {
        if (records.data[i].distance < nearest) {
            nearest = records.data[i].distance;
        }
    }
    const double reach = nearest + (tolerance > 0.0 ? tolerance : 0.0);
    out.Reserve(records.size);
    for (std::uint32_t i = 0; i < records.size; ++i) {
        // NaN distances never pass.
        if (records.data[i].distance <= reach) {
            out.Append(records.data[i].uv);
        }
    }
    if (out.size == 0) {
        return -1;
    }
    if (out.size >= 2 && guess != nullptr) {
        std::uint32_t best = 0;
        double bestDistance = std::numeric_limits<double>::max();
        for (std::uint32_t i = 0; i < out.size; ++i) {
            const double distance = Point2Distance(*guess, out.data[i]);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        if (best != 0) {
            const Point2 front = out.data[0];
            out.data[0] = out.data[best];
            out.data[best] = front;
        }
    }
    return 0;
}

std::int32_t ProjectPointOnSurfaceNear(const RkgSurface& surface, const Point3& point, double tolerance,
                                       const Point2& guess, RkgArray<Point2>& out, std::uint8_t /*option*/) {
    Box2 domain;
    surface.GetUVDomain(domain);
    const double looser = 10.0 * tolerance;
    // Only the foot's parameters and distance are read: the full record's
    // derivatives and normal would cost as much again per sample.
    std::uint8_t found = 0;
    Point2 uv;
    double distance = 0.0;
    if (surface.ProjectPointFootFrom(domain, point, guess, &tolerance, found, uv, distance) != 0 || found == 0) {
        found = 0;
        if (surface.ProjectPointFootFrom(domain, point, guess, &looser, found, uv, distance) != 0 || found == 0 ||
            distance > looser) {
            return ProjectPointOnSurfaceAll(surface, point, tolerance, &guess, out);
        }
    }
    if (distance > tolerance) {
        bool constantV = false;
        bool singular = false;
        surface.IsSingularPoint(uv, &tolerance, &constantV, &singular);
        out.size = 0;
        if (singular || distance > looser) {
            const std::int32_t status = ProjectPointOnSurfaceAll(surface, point, tolerance, &guess, out);
            if (out.size >= 1) {
                return status;
            }
        }
    }
    out.size = 0;
    out.Append(uv);
    return 0;
}

}  // namespace palvex::detail

std::int32_t ProjectPointOnSurface(const RkgSurface& surface, const Point3& point, double tolerance,
                                   const Point2* guess, RkgArray<Point2>& out, std::uint8_t option) {
    if (guess == nullptr) {
        return palvex::detail::ProjectPointOnSurfaceAll(surface, point, tolerance, nullptr, out);
    }
    return palvex::detail::ProjectPointOnSurfaceNear(surface, point, tolerance, *guess, out, option);
}

namespace palvex::detail {

std::int32_t ProjectWalkFootOnClosedSurface(const RkgSurface& surface, const Point3& point, double tolerance,
                                            const Point2& guess, const Box2& box, std::uint8_t closedU,
                                            std::uint8_t closedV, double seamTolerance, std::uint8_t& found,
                                            Point2& foot) {
    found = 0;
    Box2 domain;
    surface.GetUVDomain(domain);
    std::uint8_t converged = 0;
    Point2 uv;
    double distance = 0.0;
    std::int32_t status = surface.ProjectPointFootFrom(domain, point, guess, &tolerance, converged, uv, distance);
    if (status != 0) {
        return status;
    }
    if (converged == 0) {
        // Only a finite domain widens; its foot must come back within the
        // rounding Newton allows at its bounds.
        const double extentU = domain.max.x - domain.min.x;
        const double extentV = domain.max.y - domain.min.y;
        if (!std::isfinite(extentU) || !std::isfinite(extentV)) {
            return 0;
        }
        const Box2 wide(Point2(domain.min.x - 0.01 * extentU, domain.min.y - 0.01 * extentV),
                        Point2(domain.max.x + 0.01 * extentU, domain.max.y + 0.01 * extentV));
        status = surface.ProjectPointFootFrom(wide, point, guess, &tolerance, converged, uv, distance);
        if (status != 0 || converged == 0) {
            return status;
        }
        const double slackU = 1e-12 * (1.0 + std::fabs(domain.min.x) + std::fabs(domain.max.x));
        const double slackV = 1e-12 * (1.0 + std::fabs(domain.min.y) + std::fabs(domain.max.y));
        if (uv.x < domain.min.x - slackU || uv.x > domain.max.x + slackU || uv.y < domain.min.y - slackV ||
            uv.y > domain.max.y + slackV) {
            return 0;
        }
        const Point2 clamped(std::clamp(uv.x, domain.min.x, domain.max.x),
                             std::clamp(uv.y, domain.min.y, domain.max.y));
        if (clamped.x != uv.x || clamped.y != uv.y) {
            Point3 at;
            status = surface.EvaluatePoint(clamped, at);
            if (status != 0) {
                return status;
            }
            uv = clamped;
            distance = std::sqrt(Point3SquaredDistance(at, point));
        }
    }
    if (!(distance <= tolerance)) {
        return 0;
    }
    const auto nearBound = [seamTolerance](double value, double low, double high) {
        return std::fabs(value - low) <= seamTolerance || std::fabs(value - high) <= seamTolerance;
    };
    if ((closedU != 0 && nearBound(uv.x, box.min.x, box.max.x)) ||
        (closedV != 0 && nearBound(uv.y, box.min.y, box.max.y))) {
        return 0;
    }
    foot = uv;
    found = 1;
    return 0;
}

}  // namespace palvex::detail
