/*
 * Supplies the answers an entity gives unless its class overrides them, plus two geometry helpers.
 * The defaults report no sub-items, no markups and no points, so a class overrides just what it
 * has. AddCurveBox is the shared route from a curve to a box: it extends the caller's box, which
 * therefore has to be initialized beforehand.
 */
#include "visual/drawing/RkDrwEntity.h"

#include <cmath>

#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgOrientedBox.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

constexpr double kShortestColumn = 1e-12;

}  // namespace

RkDrwEntity::~RkDrwEntity() = default;

RKG_DEFINE_KIND(RkDrwEntity, kRkDrwEntityType)

bool RkDrwEntity::ReservedTest() const { return false; }

const RkMatrix& RkDrwEntity::GetPlacement() const { return palvex::detail::DefaultDrawingTransformation(); }

const void* RkDrwEntity::ReservedQuery() const { return nullptr; }

std::uint32_t RkDrwEntity::GetSubItem(std::uint32_t /*index*/, RkTopoItem*& item) const {
    item = nullptr;
    return 0xFFFFFFFF;
}

bool RkDrwEntity::IsPointSet() const { return false; }

// Lets a caller walk a sequence with one shared counter. Starting at 2, the first two entities
// lower it to 1 and 0, and the third returns itself.
std::uint32_t RkDrwEntity::SelectByCounter(std::uint32_t& counter, RkDrwEntity*& entity, RkTopoItem*& item) {
    item = nullptr;
    if (counter != 0) {
        entity = nullptr;
        --counter;
    } else {
        entity = this;
    }
    return 0;
}

std::uint32_t RkDrwEntity::EstimatePointCount(const RkGraphicParameters& /*parameters*/,
                                              RkMapPtrToPtr* /*map*/) const {
    return 0;
}

std::uint32_t RkDrwEntity::GetPlacedMarkups(const RkMatrix* /*matrix*/, RkgArray<RkMarkup*>& markups,
                                            RkgArray<RkMatrix*>& matrices) const {
    markups.Clear();
    matrices.Clear();
    return 0;
}

Point3 TransformPointUnscaled(const RkMatrix& matrix, const Point3& point) {
    Point3 q;
    Matrix4TransformPoint(matrix, point, q, true);
    double norms[3];
    matrix.ColumnNorms(norms);
    double* const coordinates[3] = {&q.x, &q.y, &q.z};
    for (int axis = 0; axis < 3; ++axis) {
        // Under a scaling by 2 without translation, x = 3 becomes 6 and is divided back to 3. The
        // threshold avoids dividing by a length near zero.
        if (norms[axis] >= kShortestColumn) {
            *coordinates[axis] /= norms[axis];
        }
    }
    return q;
}

std::int32_t palvex::detail::AddCurveBox(const RkgCurve& curve, const RkMatrix* matrix, Box3& box) {
    const Interval range = curve.GetInterval();
    if (matrix == nullptr) {
        Box3 own;
        const std::int32_t status = curve.ComputeBox(range, own);
        if (status == 0) {
            Box3Union(box, own);
        }
        return status;
    }
    // Transforming the corners of an oriented box follows a rotation, where the two extreme points
    // of an axis-aligned box would not be enough. A failure here returns before the caller's box
    // is touched.
    OrientedBox3 oriented;
    const std::int32_t status = curve.ComputeOrientedBox(range, oriented);
    if (status != 0) {
        return status;
    }
    Point3 corners[8];
    if (OrientedBox3Corners(oriented, corners) == 0) {
        for (Point3& corner : corners) {
            Matrix4TransformPoint(*matrix, corner, corner, true);
            Box3AddPoint(box, corner, true);
        }
    }
    return 0;
}
