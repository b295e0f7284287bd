/*
 * Implements a 4x4 transformation stored column by column, with the translation in elements 12 to
 * 14. Points are column vectors, so in A * B the right operand acts first. The RKGEOM helpers used
 * for inversion index by rows, so the values pass through a transposed copy on the way in and out.
 * Point transforms read the upper three rows only and do not divide by a homogeneous term. The
 * setters that can fail check their input before the first write, so a false answer leaves the
 * matrix as it was.
 */
#include "geometry/RkMatrix.h"

#include <cmath>
#include <cstring>

#include "base/util/RkNumericHelpers.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgMatrixHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// The smallest normal float: below it a homogeneous term or a determinant
// counts as zero for inversion.
constexpr double kInversionBound = 1.1754943508222875e-38;
// An absolute bound, not one relative to the size of the entries.
constexpr double kPivotTolerance = 1e-12;
constexpr double kDegreesToRadians = 0.017453292519943295;

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row-major copies for the RKGEOM helpers, which index (r, c) at 4r + c.
void ToRowMajor(const double* columnMajor, double rowMajor[16]) {
    // Element (r, c) moves from 4c + r to 4r + c: the x translation goes from index 12 to index 3.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            rowMajor[4 * r + c] = columnMajor[4 * c + r];
        }
    }
}

void FromRowMajor(const double rowMajor[16], RkMatrix& target) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            target.At(r, c) = rowMajor[4 * r + c];
        }
    }
}

double Length(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

// The inverse of `source` into `result`, or false with `result` untouched.
// Affine matrices (bottom row (0, 0, 0, w)) go through the adjugate over
// w times the block determinant. A projective bottom row needs the full
// determinant: that shortcut would answer a wrong matrix for it.
bool InvertInto(const RkMatrix& source, RkMatrix& result) {
    // Both factors are divisors in the affine inverse, so either one near zero ends the attempt.
    if (std::fabs(source[15]) < kInversionBound || std::fabs(source.UpperDeterminant()) < kInversionBound) {
        return false;
    }
    double rows[16];
    // Working on a copy lets source and result be the same object, which Invert relies on.
    ToRowMajor(source, rows);
    if (source[3] == 0.0 && source[7] == 0.0 && source[11] == 0.0) {
        if (InvertMatrix4(rows, rows) != 0) {
            return false;
        }
        FromRowMajor(rows, result);
        return true;
    }
    const double determinant = source.Determinant();
    // Written as a negated comparison so that a NaN determinant is refused too.
    if (!(std::fabs(determinant) >= kInversionBound)) {
        return false;
    }
    // The inverse is the adjugate divided by the determinant, here the one of all four rows.
    Adjugate4(rows);
    for (double& value : rows) {
        value /= determinant;
    }
    FromRowMajor(rows, result);
    return true;
}

}  // namespace

RkMatrix::RkMatrix() noexcept {
    std::memcpy(m, kIdentity, sizeof(m));
}

RkMatrix::RkMatrix(const double values[16]) noexcept {
    std::memcpy(m, values, sizeof(m));
}

RkMatrix::~RkMatrix() = default;

// The determinant of the upper left 3x3 block: the volume factor of the linear part, negative when
// it mirrors. Translation and bottom row have no influence.
double RkMatrix::UpperDeterminant() const noexcept {
    const double columns[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    return Determinant3(columns);
}

// The answer is a separate copy by value; changing it does not touch this matrix.
RkMatrix RkMatrix::Copy(const RkMatrix& source) noexcept {
    std::memcpy(m, source.m, sizeof(m));
    return *this;
}

RkMatrix RkMatrix::operator*(const RkMatrix& other) const noexcept {
    RkMatrix product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += At(r, k) * other.At(k, c);
            }
            product.At(r, c) = sum;
        }
    }
    return product;
}

Point3 RkMatrix::operator*(const Point3& point) const noexcept {
    Point3 result;
    Matrix4TransformPoint(m, point, result, true);
    return result;
}

// Compares the upper three rows; the bottom row is not looked at. A difference must be strictly
// below the tolerance, so a tolerance of 0 answers false even for identical matrices, and a NaN
// entry is never equal.
bool RkMatrix::IsEqual(const RkMatrix& other, double tolerance) const noexcept {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            if (!(std::fabs(At(r, c) - other.At(r, c)) < tolerance)) {
                return false;
            }
        }
    }
    return true;
}

bool RkMatrix::Invert() noexcept {
    return InvertInto(*this, *this);
}

bool RkMatrix::Inverse(const RkMatrix& source) noexcept {
    return InvertInto(source, *this);
}

// Gaussian elimination on a copy: adding a multiple of one row to another keeps the determinant,
// and each row swap flips its sign. The result is the sign times the diagonal. For the matrix that
// exchanges x and y, the first pivot is 0, row 1 is swapped in, and the answer is -1.
double RkMatrix::Determinant() const noexcept {
    double a[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = At(r, c);
        }
    }
    double sign = 1.0;
    for (int i = 0; i < 3; ++i) {
        // Rows are exchanged only when the diagonal entry is too small to divide by; the first
        // usable row below is taken, not the largest.
        if (std::fabs(a[i][i]) < kPivotTolerance) {
            int pivotRow = -1;
            for (int j = i + 1; j < 4 && pivotRow < 0; ++j) {
                if (std::fabs(a[j][i]) >= kPivotTolerance) {
                    pivotRow = j;
                }
            }
            // No usable pivot in this column counts as a singular matrix.
            if (pivotRow < 0) {
                return 0.0;
            }
            for (int c = 0; c < 4; ++c) {
                std::swap(a[i][c], a[pivotRow][c]);
            }
            sign = -sign;
        }
        for (int j = i + 1; j < 4; ++j) {
            if (std::fabs(a[j][i]) < kPivotTolerance) {
                continue;
            }
            const double factor = -a[j][i] / a[i][i];
            for (int c = 0; c < 4; ++c) {
                a[j][c] += factor * a[i][c];
            }
        }
        sign *= a[i][i];
    }
    // The last diagonal entry enters as it is, without a test against the pivot tolerance.
    return sign * a[3][3];
}

// The axes are normalised as copies first. Whether they are perpendicular or right-handed is not
// checked; that is up to the caller.
bool RkMatrix::SetAxes(const Point3& x, const Point3& y, const Point3& z) noexcept {
    Point3 axes[3] = {x, y, z};
    for (Point3& axis : axes) {
        if (Vector3Normalize(axis) != 0) {
            return false;
        }
    }
    for (int c = 0; c < 3; ++c) {
        SetColumn(c, axes[c]);
    }
    return true;
}

void RkMatrix::SetTranslation(const double translation[3]) noexcept {
    SetTranslation(translation[0], translation[1], translation[2]);
}

void RkMatrix::SetTranslation(const double& x, const double& y, const double& z) noexcept {
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

Point3 RkMatrix::GetTranslation() const noexcept {
    return GetColumn(3);
}

void RkMatrix::Scale(const double& sx, const double& sy, const double& sz) noexcept {
    const double factors[3] = {sx, sy, sz};
    Scale(factors);
}

// Scales the columns, so the factors act before the rest of the matrix and the translation is
// kept. With translation (5, 0, 0) on an identity and a factor of 2 in x, the point (1, 0, 0) goes
// to x = 7, not 12.
void RkMatrix::Scale(const double factors[3]) noexcept {
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            At(r, c) *= factors[c];
        }
    }
}

// The columns are those of Rz * Ry * Rx: a point is turned about X first, then Y, then Z. With
// only az = 90 degrees, column 0 is (0, 1, 0), so X turns to Y.
void RkMatrix::RotationFromAngles(double ax, double ay, double az, bool degrees) noexcept {
    if (degrees) {
        ax *= kDegreesToRadians;
        ay *= kDegreesToRadians;
        az *= kDegreesToRadians;
    }
    const double cx = std::cos(ax), sx = std::sin(ax);
    const double cy = std::cos(ay), sy = std::sin(ay);
    const double cz = std::cos(az), sz = std::sin(az);
    SetColumn(0, Point3(cy * cz, cy * sz, -sy));
    SetColumn(1, Point3(sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy));
    SetColumn(2, Point3(cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy));
}

// Completes a direction to a right-handed frame; the turn about Z is a free choice made here. For
// (0, 0, 1) the helper axis is X, which gives x = (0, 1, 0) and y = (-1, 0, 0), so the result is a
// quarter turn and not the identity.
bool RkMatrix::SetRotationFromZ(const Point3& direction) noexcept {
    Point3 z = direction;
    if (Vector3Normalize(z) != 0) {
        return false;
    }
    // The axis least aligned with Z; ties go to the first.
    const double magnitudes[3] = {std::fabs(z.x), std::fabs(z.y), std::fabs(z.z)};
    // The smallest component of a unit vector is at most about 0.577, which keeps the cross
    // product below well away from zero length.
    int smallest = 0;
    for (int i = 1; i < 3; ++i) {
        if (magnitudes[i] < magnitudes[smallest]) {
            smallest = i;
        }
    }
    const Point3 axis(smallest == 0 ? 1.0 : 0.0, smallest == 1 ? 1.0 : 0.0, smallest == 2 ? 1.0 : 0.0);
    Point3 x = Vector3Cross(z, axis);
    if (Vector3Normalize(x) != 0) {
        return false;
    }
    SetColumn(0, x);
    // Z and X are perpendicular unit vectors, so their cross product needs no normalising.
    SetColumn(1, Vector3Cross(z, x));
    SetColumn(2, z);
    return true;
}

// Mirrors at the plane through the point: the linear part is I - 2nn^T and the translation
// 2(n.p)n. For point (0, 0, 5) and normal (0, 0, 2), n is (0, 0, 1), the third diagonal entry is
// -1 and the translation (0, 0, 10), so z = 3 goes to z = 7.
bool RkMatrix::SetSymmetry(const double point[3], const double normal[3]) noexcept {
    // Built from the normal directly: projecting the unit points on the plane
    // loses every plane whose normal is perpendicular to (1, 1, 1).
    Point3 n(normal[0], normal[1], normal[2]);
    if (Vector3Normalize(n) != 0) {
        return false;
    }
    const double nv[3] = {n.x, n.y, n.z};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            At(r, c) = (r == c ? 1.0 : 0.0) - 2.0 * nv[r] * nv[c];
        }
    }
    const double offset = 2.0 * Vector3Dot(n, Point3(point[0], point[1], point[2]));
    SetColumn(3, Vector3Scale(n, offset));
    return true;
}

bool RkMatrix::SetFromTransformation(const RkgCountedPtr<RkTransformation3d>& transformation) {
    transformation.Get()->GetMatrix(*this);
    return true;
}

void RkMatrix::ColumnNorms(double norms[3]) const noexcept {
    for (int c = 0; c < 3; ++c) {
        norms[c] = Length(GetColumn(c));
    }
}

// Splits the matrix into column lengths and a placement. The lengths carry no sign and the Z
// column is not handed to the placement, so a mirroring does not show in the result. The scale is
// written even when the answer is false.
bool RkMatrix::Decompose(RkgAxis2Placement& placement, double* scale) const {
    double norms[3];
    ColumnNorms(norms);
    if (scale != nullptr) {
        scale[0] = norms[0];
        scale[1] = norms[1];
        scale[2] = norms[2];
    }
    // A zero column stays zero, so that the placement set-up refuses it.
    Point3 x = GetColumn(0);
    Point3 y = GetColumn(1);
    if (norms[0] != 0.0) {
        x = Vector3Divide(x, norms[0]);
    }
    if (norms[1] != 0.0) {
        y = Vector3Divide(y, norms[1]);
    }
    return placement.Initialize(GetTranslation(), x, y, 0) == 0;
}

bool RkMatrix::RemoveScale() noexcept {
    double volumeScale = std::cbrt(std::fabs(UpperDeterminant()));
    // A singular block is treated as unscaled and returns below, before a zero column length could
    // become a divisor.
    if (volumeScale == 0.0) {
        volumeScale = 1.0;
    }
    if (std::fabs(volumeScale - 1.0) <= 1e-6) {
        return true;
    }
    double norms[3];
    ColumnNorms(norms);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            At(r, c) /= norms[c];
        }
        // The translation is divided along with the axes: a uniform scale of 2 with translation
        // (4, 0, 0) leaves unit columns and translation (2, 0, 0).
        m[12 + c] /= norms[c];
    }
    return true;
}

// Classifies the matrix as a sum of bits: 1 translation, 2 turned off the axes but orthogonal, 4
// mirrored, 8 uniform scale, 16 non-uniform scale, 32 not orthogonal, 64 bottom row not (0, 0, 0,
// 1). A shift with a uniform scale of 2 gives 1 + 8 = 9. The answer -1 means that no
// classification was possible, and the bits are then incomplete.
std::int32_t RkMatrix::ComputeBehaviour(bool planar, std::uint8_t& behaviour) const noexcept {
    behaviour = 0;
    const Point3 translation = GetTranslation();
    // Compares squares: this is a translation longer than 1e-12.
    if (Vector3Dot(translation, translation) > 1e-24) {
        behaviour |= 1;
    }
    Point3 axes[3] = {GetColumn(0), GetColumn(1), GetColumn(2)};
    double lengths[3];
    for (int c = 0; c < 3; ++c) {
        lengths[c] = Length(axes[c]);
        // The columns are divided by their lengths next, so a vanishing or NaN length must stop
        // here.
        if (!(lengths[c] >= 1e-12)) {
            return -1;
        }
    }
    for (int c = 0; c < 3; ++c) {
        axes[c] = Vector3Divide(axes[c], lengths[c]);
    }
    const Point3& x = axes[0];
    const Point3& y = axes[1];
    const Point3& z = axes[2];
    const auto small = [](double value) { return std::fabs(value) < 1e-12; };
    // In the planar case Z must stay apart from X and Y and point along +Z. Its length is free,
    // since the axes are already normalised.
    if (planar && !(small(translation.z) && small(x.z) && small(y.z) && small(z.x) && small(z.y) &&
                    AreDoublesEqual(z.z, 1.0))) {
        return -1;
    }

    // The absolute values let an axis that only changes its sign still count as lying on the axes.
    const bool xyOnAxes = AreDoublesEqual(std::fabs(x.x), 1.0) && AreDoublesEqual(x.y, 0.0) && AreDoublesEqual(y.x, 0.0) &&
                          AreDoublesEqual(std::fabs(y.y), 1.0);
    const bool onAxes = planar ? xyOnAxes
                               : xyOnAxes && AreDoublesEqual(x.z, 0.0) && AreDoublesEqual(y.z, 0.0) && AreDoublesEqual(z.x, 0.0) &&
                                     AreDoublesEqual(z.y, 0.0) && AreDoublesEqual(std::fabs(z.z), 1.0);
    if (!onAxes) {
        const bool orthogonal =
            small(Vector3Dot(x, y)) && (planar || (small(Vector3Dot(x, z)) && small(Vector3Dot(y, z))));
        behaviour |= orthogonal ? 2 : 32;
    }

    const bool uniform = AreDoublesEqual(lengths[0], lengths[1]) && (planar || AreDoublesEqual(lengths[0], lengths[2]));
    // Bits 8 and 16 exclude each other; the single length compared with 1 stands for all of them
    // once they agree.
    if (!uniform) {
        behaviour |= 16;
    } else if (!AreDoublesEqual(lengths[0], 1.0)) {
        behaviour |= 8;
    }

    // A skewed matrix is not tested for mirroring, so bit 4 does not appear together with 32.
    if ((behaviour & 32) == 0) {
        const Point3 normal = Vector3Cross(x, y);
        const double orientation = planar ? normal.z : Vector3Dot(normal, z);
        if (orientation < 0.0) {
            behaviour |= 4;
        }
    }

    // The last element must be exactly 1, while the others of the row have a tolerance.
    const bool affine = small(m[3]) && small(m[7]) && (planar || small(m[11])) && m[15] == 1.0;
    if (!affine) {
        behaviour |= 64;
    }
    return 0;
}

RkMatrix& Matrix4Identity(RkMatrix& matrix) noexcept {
    matrix = RkMatrix(kIdentity);
    return matrix;
}

RkMatrix& Matrix4Multiply(RkMatrix& matrix, const RkMatrix& other) noexcept {
    // One scratch block for the process: callers are single-threaded.
    RkMatrix& multiplyScratch = palvex::detail::MatrixMultiplyScratch();
    multiplyScratch = matrix;
    // Squaring in place: the right operand is overwritten as the product is
    // written, so it is read from the copy too.
    const RkMatrix& right = &other == &matrix ? multiplyScratch : other;
    // Replaces matrix by matrix * other, so other acts first on a point. The index runs down the
    // columns, matching the storage.
    for (int index = 0; index < 16; ++index) {
        const int r = index % 4;
        const int c = index / 4;
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) {
            sum += multiplyScratch.At(r, k) * right.At(k, c);
        }
        matrix[index] = sum;
    }
    return matrix;
}

void Matrix4TransformCoordinates(const RkMatrix& matrix, double* x, double* y, double* z) noexcept {
    // All three inputs are read before the first write, since each result needs the original
    // values.
    const double px = *x;
    const double py = *y;
    const double pz = *z;
    const double* m = matrix;
    const double rx = m[0] * px + m[4] * py + m[8] * pz + m[12];
    const double ry = m[1] * px + m[5] * py + m[9] * pz + m[13];
    const double rz = m[2] * px + m[6] * py + m[10] * pz + m[14];
    *x = rx;
    *y = ry;
    *z = rz;
}

void Matrix4TransformPoint(const double matrix[16], const Point3& in, Point3& out, bool withTranslation) noexcept {
    // The copy allows in and out to be the same point, as TransformFloats passes them.
    const Point3 p = in;
    double result[3];
    for (int r = 0; r < 3; ++r) {
        result[r] = matrix[r] * p.x + matrix[4 + r] * p.y + matrix[8 + r] * p.z;
        // Directions have no position: callers pass false for them so that only the linear part
        // acts.
        if (withTranslation) {
            result[r] += matrix[12 + r];
        }
    }
    out = Point3(result[0], result[1], result[2]);
}

// An exact comparison without tolerance: a matrix that is off by rounding alone is not an
// identity.
bool Matrix4IsIdentity(const double matrix[16]) noexcept {
    for (int i = 0; i < 16; ++i) {
        if (matrix[i] != kIdentity[i]) {
            return false;
        }
    }
    return true;
}

namespace {

void TransformFloats(const RkMatrix& matrix, float& x, float& y, float& z, bool withTranslation) noexcept {
    // The arithmetic runs in double and is rounded to float once, at the end.
    Point3 p(x, y, z);
    Matrix4TransformPoint(matrix, p, p, withTranslation);
    x = static_cast<float>(p.x);
    y = static_cast<float>(p.y);
    z = static_cast<float>(p.z);
}

}  // namespace

void Matrix4TransformFloatPoint(const RkMatrix& matrix, float& x, float& y, float& z) noexcept {
    TransformFloats(matrix, x, y, z, true);
}

void Matrix4TransformFloatVector(const RkMatrix& matrix, float& x, float& y, float& z) noexcept {
    TransformFloats(matrix, x, y, z, false);
}

namespace palvex::detail {

void PlacementMatrix(const RkgAxis2Placement& placement, RkMatrix& matrix) noexcept {
    // The identity supplies the bottom row, which the three-component columns do not carry. The
    // finished matrix takes placement coordinates to the surrounding ones: (0, 0, 0) goes to the
    // placement's origin.
    Matrix4Identity(matrix);
    matrix.SetColumn(0, placement.GetXDirection());
    matrix.SetColumn(1, placement.GetYDirection());
    matrix.SetColumn(2, placement.GetZDirection());
    matrix.SetColumn(3, placement.GetOrigin());
}

}  // namespace palvex::detail
