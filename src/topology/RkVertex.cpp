/*
 * Gives vertices their position, tolerance, copying and movement. A unique vertex stores its point
 * and tolerance, while a multiple vertex works both out from its point list at each call, so a
 * changed list needs no update step. The param variant inherits this and keeps two further lists
 * parallel to the points. Scale and Transform check the factor before they touch a point, and the
 * copies go out through one shared helper.
 */
#include "topology/RkVertex.h"

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

Point3 Scaled(const Point3& point, double factor) { return Point3(point.x * factor, point.y * factor, point.z * factor); }

template <typename T>
std::int32_t HandOut(T* made, RkVertex*& out) {
    if (made == nullptr) {
        return 200;
    }
    out = made;
    return 0;
}

}  // namespace

std::int32_t TransformPointByPlacement(const RkgAxis2Placement& placement, const Point3& input, Point3& output) {
    output = placement.ToGlobal(input);
    return 0;
}

RkVertex::~RkVertex() = default;

RKG_DEFINE_KIND(RkVertex, kRkVertexType)

double RkVertex::Tolerance() const { return std::sqrt(SquaredTolerance()); }

const RkgArray<Point3>& RkVertex::Points() const { return palvex::detail::EmptyPointList(); }

RkUniqueVertex::~RkUniqueVertex() = default;

RKG_DEFINE_KIND(RkUniqueVertex, kRkUniqueVertexType)

std::uint32_t RkUniqueVertex::GetPRCType() const { return 144; }

std::int32_t RkUniqueVertex::CopyTopology(RkVertex*& out) const {
    out = nullptr;
    return HandOut(new RkUniqueVertex(point, tolerance), out);
}

Point3& RkUniqueVertex::Point(Point3& out) const {
    out = point;
    return out;
}

double RkUniqueVertex::SquaredTolerance() const { return tolerance * tolerance; }

// Returned as stored: the base method's square root of the square could add rounding and would
// drop a negative sign.
double RkUniqueVertex::Tolerance() const { return tolerance; }

std::int32_t RkUniqueVertex::Scale(double factor) {
    if (!palvex::detail::IsUsableScaleFactor(factor)) {
        return 20;
    }
    point = Scaled(point, factor);
    tolerance *= factor;
    return 0;
}

std::int32_t RkUniqueVertex::Transform(const RkgAxis2Placement& placement, double factor) {
    if (!palvex::detail::IsUsableScaleFactor(factor)) {
        return 20;
    }
    // Scaling comes before the placement so that the placement's origin is not scaled: (1, 0, 0)
    // with factor 2 and origin (5, 0, 0) on unrotated axes gives (7, 0, 0). The factor has already
    // passed the check, so Scale's status is not read.
    if (factor != 1.0) {
        Scale(factor);
    }
    return TransformPointByPlacement(placement, point, point);
}

RkMultipleVertex::~RkMultipleVertex() = default;

RKG_DEFINE_KIND(RkMultipleVertex, kRkMultipleVertexType)

std::uint32_t RkMultipleVertex::GetPRCType() const { return 143; }

std::int32_t RkMultipleVertex::CopyTopology(RkVertex*& out) const {
    out = nullptr;
    RkMultipleVertex* const copy = new RkMultipleVertex;
    if (copy != nullptr) {
        copy->points = points;
    }
    return HandOut(copy, out);
}

Point3& RkMultipleVertex::Point(Point3& out) const {
    out = Point3();
    if (points.size == 0) {
        return out;
    }
    // Repeated points weigh in each time: (0, 0, 0) twice and (3, 0, 0) once give (1, 0, 0).
    for (std::uint32_t i = 0; i < points.size; ++i) {
        out.x += points.data[i].x;
        out.y += points.data[i].y;
        out.z += points.data[i].z;
    }
    out = Scaled(out, 1.0 / static_cast<double>(points.size));
    return out;
}

double RkMultipleVertex::SquaredTolerance() const {
    // Most vertices hold one point many times over: their spread is 0
    // without the all-pairs walk.
    std::uint32_t same = 1;
    // Starting at 1 lets an empty or one-point list reach the 0 result below. The comparison is
    // exact, so points that differ only slightly still go to the walk.
    while (same < points.size && points.data[same].x == points.data[0].x && points.data[same].y == points.data[0].y &&
           points.data[same].z == points.data[0].z) {
        ++same;
    }
    if (same >= points.size) {
        return 0.0;
    }
    double largest = 0.0;
    // Squared distances are compared, so no root is needed: points at x 0, 1 and 3 give 1, 9 and
    // 4, hence 9 here and a Tolerance of 3.
    for (std::uint32_t i = 0; i + 1 < points.size; ++i) {
        for (std::uint32_t j = i + 1; j < points.size; ++j) {
            const double distance = Point3SquaredDistance(points.data[i], points.data[j]);
            if (distance > largest) {
                largest = distance;
            }
        }
    }
    return largest;
}

std::int32_t RkMultipleVertex::Scale(double factor) {
    if (!palvex::detail::IsUsableScaleFactor(factor)) {
        return 20;
    }
    // There is no tolerance to scale, as it follows from the scaled points.
    for (std::uint32_t i = 0; i < points.size; ++i) {
        points.data[i] = Scaled(points.data[i], factor);
    }
    return 0;
}

std::int32_t RkMultipleVertex::Transform(const RkgAxis2Placement& placement, double factor) {
    if (!palvex::detail::IsUsableScaleFactor(factor)) {
        return 20;
    }
    for (std::uint32_t i = 0; i < points.size; ++i) {
        Point3& point = points.data[i];
        if (factor != 1.0) {
            point = Scaled(point, factor);
        }
        TransformPointByPlacement(placement, point, point);
    }
    return 0;
}

RkMultipleParamVertex::~RkMultipleParamVertex() = default;

RKG_DEFINE_KIND(RkMultipleParamVertex, kRkMultipleParamVertexType)

std::int32_t RkMultipleParamVertex::CopyTopology(RkVertex*& out) const {
    out = nullptr;
    RkMultipleParamVertex* const copy = new RkMultipleParamVertex;
    if (copy != nullptr) {
        copy->ModifiablePoints() = Points();
        // The pointers are copied, not the objects, so copy and source refer to the same ones.
        copy->objects = objects;
        copy->parameters = parameters;
    }
    return HandOut(copy, out);
}

std::int32_t RkMultipleParamVertex::AddPoint(void* object, double parameter, const Point3& point) {
    // Checked before the first append so that the three lists grow together and one index finds a
    // point, its parameter and its object.
    if (object == nullptr) {
        return 200;
    }
    ModifiablePoints().Append(point);
    parameters.Append(parameter);
    objects.Append(object);
    return 0;
}
