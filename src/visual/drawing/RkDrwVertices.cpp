/*
 * Keeps an ordered list of 2D points and presents it as one drawing entity. The points are
 * appended at z = 0 in effect, and bounds, counting and selection all work from the same array.
 */
#include "visual/drawing/RkDrwVertices.h"


#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgBoxHelpers.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;

}  // namespace

RkDrwVertices::~RkDrwVertices() = default;

RKG_DEFINE_KIND(RkDrwVertices, kRkDrwVerticesType)

bool RkDrwVertices::IsPointSet() const { return true; }

std::uint32_t RkDrwVertices::ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const {
    Box3InitEmpty(box);
    // An empty set skips the loop, so the box stays as Box3InitEmpty left it and the answer is
    // still 0.
    for (std::uint32_t i = 0; i < points.size; ++i) {
        Point3 point(points.data[i].x, points.data[i].y, 0.0);
        if (matrix != nullptr) {
            Matrix4TransformPoint(*matrix, point, point, true);
        }
        Box3AddPoint(box, point, true);
    }
    return 0;
}

std::uint32_t RkDrwVertices::EstimatePointCount(const RkGraphicParameters& /*parameters*/,
                                                RkMapPtrToPtr* /*map*/) const {
    return points.size;
}

std::uint32_t RkDrwVertices::SelectPointByCounter(std::uint32_t& counter, RkDrwEntity*& entity) {
    // The counter runs across several entities. With 5 points, a counter of 7 becomes 2 and is
    // meant for what follows, while 4 selects this entity and is left as it is. Zero selects it
    // even when there are no points.
    if (counter != 0 && counter >= points.size) {
        counter -= points.size;
        entity = nullptr;
    } else {
        entity = this;
    }
    return 0;
}

std::uint32_t RkDrwVertices::Create(RkDrwVertices*& out) {
    out = new RkDrwVertices();
    return out == nullptr ? kMissing : 0;
}

std::uint32_t RkDrwVertices::AddPoint(const Point2& point) {
    points.Append(point);
    return 0;
}

std::uint32_t RkDrwVertices::GetPoint(std::uint32_t index, Point2& point) const {
    // The caller's point is left untouched when the index is refused.
    if (index >= points.size) {
        return kBadArgument;
    }
    point = points.data[index];
    return 0;
}
