#pragma once
// A stand-in for the UV-curve projection of the NURBS kit, so that the paths
// taken when a side is projected can be tested before the kit lands.

#include <cstdint>
#include <vector>

#include "serialization/compressed/XKUVFaces.h"
#include "topology/operations/RkBrepServiceAccess.h"

namespace xktest {

// Hands out the queued UV curves, one call after the other; a call finding
// the queue empty answers -1 as the missing kit does.
struct QueuedProjection {
    static std::vector<std::vector<CurveRef>>& Queue() {
        static std::vector<std::vector<CurveRef>> queue;
        return queue;
    }
    // What was handed out stays held here: the caller adopts the bare
    // pointers, as it adopts the kit's new curves.
    static std::vector<CurveRef>& Handed() {
        static std::vector<CurveRef> handed;
        return handed;
    }
    static std::int32_t Project(const RkgSurface&, const RkgCurve&, const Interval&, const double*, double&,
                                RkgArray<RkgCurve*>& out, std::uint8_t) {
        auto& queue = Queue();
        if (queue.empty()) {
            return -1;
        }
        for (const CurveRef& curve : queue.front()) {
            out.Append(curve.GetPointer());
            Handed().push_back(curve);
        }
        queue.erase(queue.begin());
        return 0;
    }
};

class ProjectionGuard {
public:
    ProjectionGuard() : saved_(palvex::detail::BrepServices()) {
        QueuedProjection::Queue().clear();
        palvex::detail::BrepServiceAccess access;
        access.uvCurvesOnSurface = &QueuedProjection::Project;
        palvex::detail::InstallBrepServiceAccess(access);
    }
    ~ProjectionGuard() {
        QueuedProjection::Queue().clear();
        QueuedProjection::Handed().clear();
        palvex::detail::InstallBrepServiceAccess(saved_);
    }
    ProjectionGuard(const ProjectionGuard&) = delete;
    ProjectionGuard& operator=(const ProjectionGuard&) = delete;

private:
    palvex::detail::BrepServiceAccess saved_;
};

// The four UV sides of the box, counter-clockwise from its minimum corner.
inline std::vector<std::vector<CurveRef>> BoxSides(const Box2& box) {
    const Point2 c[4] = {box.min, Point2(box.max.x, box.min.y), box.max, Point2(box.min.x, box.max.y)};
    std::vector<std::vector<CurveRef>> sides;
    for (int k = 0; k < 4; ++k) {
        sides.push_back({UVLine(c[k], c[(k + 1) % 4])});
    }
    return sides;
}


}  // namespace xktest
