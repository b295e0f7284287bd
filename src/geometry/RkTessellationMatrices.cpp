// Members of the tessellation containers that build or apply an RkMatrix.
// The containers sit below the matrix's floor, so these few are defined here,
// over the containers' headers.

#include <cmath>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTessData.h"

namespace {

// A rotation times a uniform scale (or a reflection of one): normals keep
// their direction under the plain vector transform.
bool IsSimilarity(const RkMatrix& m) {
    // Entry (a, b) is the dot product of columns a and b. For a similarity this is the squared
    // scale times the identity: a uniform scale of 2 gives 4 on the diagonal and 0 elsewhere,
    // while factors (1, 1, 2) give 1, 1, 4 and fail.
    double gram[3][3];
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            gram[a][b] = m.At(0, a) * m.At(0, b) + m.At(1, a) * m.At(1, b) + m.At(2, a) * m.At(2, b);
        }
    }
    const double scale = (gram[0][0] + gram[1][1] + gram[2][2]) / 3.0;
    // A zero linear part, or a NaN in the sum, counts as a similarity, so the caller does not go
    // on to an inverse.
    if (!(scale > 0.0)) {
        return true;
    }
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            const double expected = a == b ? scale : 0.0;
            // The tolerance is relative to the squared scale, so very small and very large
            // matrices are judged alike.
            if (std::fabs(gram[a][b] - expected) > 1e-9 * scale) {
                return false;
            }
        }
    }
    return true;
}

// The inverse transpose of the linear part (cofactors over the
// determinant); false when the part cannot be inverted.
bool InverseTranspose(const RkMatrix& m, double out[3][3]) {
    const auto l = [&m](int r, int c) { return m.At(r, c); };
    double cof[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Cyclic indices bring the cofactor's sign with them, so no alternating factor is
            // needed: r = 0, c = 1 gives l(1,2) l(2,0) - l(1,0) l(2,2).
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = l(r1, c1) * l(r2, c2) - l(r1, c2) * l(r2, c1);
        }
    }
    const double det = l(0, 0) * cof[0][0] + l(0, 1) * cof[0][1] + l(0, 2) * cof[0][2];
    if (det == 0.0 || !std::isfinite(det)) {
        return false;
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The inverse is the transposed cofactor matrix over the determinant, so leaving out
            // the transposition gives the inverse transpose.
            out[r][c] = cof[r][c] / det;
        }
    }
    return true;
}

}  // namespace

void RkPoolOfPoints::Transform(const RkMatrix& matrix) {
    // Borrowed coordinates are not written to. No status tells the caller that the points stayed
    // as they were.
    if (BorrowedStorage != 0) {
        return;
    }
    float* xyz = Coordinates.data;
    // The bound skips an incomplete last triple: with 7 values the triples at 0 and 3 are moved
    // and the seventh value is left.
    for (std::uint32_t i = 0; i + 2 < Coordinates.size; i += 3) {
        Matrix4TransformFloatPoint(matrix, xyz[i], xyz[i + 1], xyz[i + 2]);
    }
}

void RkNormalizedPoolOfPoints::Transform(const RkMatrix& matrix) {
    // Tested here as well, because the base call returns silently and the normals would otherwise
    // be turned without their points.
    if (BorrowedStorage != 0) {
        return;
    }
    RkPoolOfPoints::Transform(matrix);
    float* n = NormalCoordinates.data;
    const std::uint32_t count = NormalCoordinates.size;
    double inverse[3][3];
    // Under unequal scales only the inverse transpose keeps a normal perpendicular: with factors
    // (2, 1, 1), (1, 1, 0) must become a multiple of (0.5, 1, 0), not (2, 1, 0). A singular matrix
    // falls back to the plain vector transform.
    if (IsSimilarity(matrix) || !InverseTranspose(matrix, inverse)) {
        for (std::uint32_t i = 0; i + 2 < count; i += 3) {
            Matrix4TransformFloatVector(matrix, n[i], n[i + 1], n[i + 2]);
        }
        return;
    }
    for (std::uint32_t i = 0; i + 2 < count; i += 3) {
        const double v[3] = {n[i], n[i + 1], n[i + 2]};
        double w[3];
        for (int r = 0; r < 3; ++r) {
            w[r] = inverse[r][0] * v[0] + inverse[r][1] * v[1] + inverse[r][2] * v[2];
        }
        const double before = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const double after = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        // Restores the length the normal had before, so (1, 1, 0) above ends near (0.63, 1.26, 0).
        // A zero result stays zero instead of dividing by it.
        const double keep = after > 0.0 ? before / after : 0.0;
        for (int r = 0; r < 3; ++r) {
            n[i + r] = static_cast<float>(w[r] * keep);
        }
    }
}

std::uint32_t RkPoolOfPoints::ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const {
    // Without a complete triple the box stays in this empty state, and the result is still 0.
    Box3InitEmpty(box);
    const float* xyz = Coordinates.data;
    for (std::uint32_t i = 0; i + 2 < Coordinates.size; i += 3) {
        Point3 p(xyz[i], xyz[i + 1], xyz[i + 2]);
        if (matrix != nullptr) {
            // Works on the local copy p, so the pool's coordinates stay unchanged.
            Matrix4TransformPoint(*matrix, p, p, true);
        }
        Box3AddPoint(box, p, true);
    }
    return 0;
}

std::uint32_t RkPolyBrepData::Scale(const double factors[3]) {
    const double values[16] = {factors[0], 0, 0, 0, 0, factors[1], 0, 0, 0, 0, factors[2], 0, 0, 0, 0, 1};
    pool.Get()->Transform(RkMatrix(values));
    return 0;
}

// The factor scales the axes but not the origin: with factor 2, world axes and origin (5, 0, 0),
// the point (1, 0, 0) goes to (7, 0, 0). The values are listed column by column, the origin last.
std::uint32_t RkPolyBrepData::ApplyPlacementMatrix(const RkgAxis2Placement& placement, double factor) {
    RkPoolOfPoints& points = *pool.Get();
    const Point3 x = Vector3Scale(placement.GetXDirection(), factor);
    const Point3 y = Vector3Scale(placement.GetYDirection(), factor);
    const Point3 z = Vector3Scale(placement.GetZDirection(), factor);
    const Point3& o = placement.GetOrigin();
    const double values[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, o.x, o.y, o.z, 1};
    points.Transform(RkMatrix(values));
    return 0;
}

namespace palvex::detail {

void PlaceTessPoint(const RkMatrix& matrix, Point3& point) { Matrix4TransformPoint(matrix, point, point, true); }

}  // namespace palvex::detail
