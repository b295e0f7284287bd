#pragma once
// The 4x4 placement matrix of the library, with the free operations that the
// markup, tessellation and extraction code apply to it.

#include <cstdint>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkTransformation3d;

// Column-major: m[4c + r] is row r, column c. Columns 0 to 2 are the scaled
// axes, column 3 the translation; a point p maps to M (p, 1).
class PALVEX_API RkMatrix {
public:
    // The identity.
    RkMatrix() noexcept;
    // Sixteen values in column-major order.
    explicit RkMatrix(const double values[16]) noexcept;
    RkMatrix(const RkMatrix& other) noexcept = default;
    RkMatrix& operator=(const RkMatrix& other) noexcept = default;
    virtual ~RkMatrix();

    // Assignment by name: copies the sixteen values and answers a copy.
    RkMatrix Copy(const RkMatrix& source) noexcept;

    operator const double*() const noexcept { return m; }
    double& operator[](int index) noexcept { return m[index]; }
    const double& operator[](int index) const noexcept { return m[index]; }
    // Entry at row r, column c.
    double& At(int r, int c) noexcept { return m[4 * c + r]; }
    double At(int r, int c) const noexcept { return m[4 * c + r]; }

    // Rows 0 to 2 of a column: an axis (0 to 2) or the translation (3).
    Point3 GetColumn(int c) const noexcept { return Point3(At(0, c), At(1, c), At(2, c)); }
    void SetColumn(int c, const Point3& value) noexcept {
        At(0, c) = value.x;
        At(1, c) = value.y;
        At(2, c) = value.z;
    }
    // Determinant of the upper-left 3x3 block (the linear part).
    double UpperDeterminant() const noexcept;

    // This times the other.
    RkMatrix operator*(const RkMatrix& other) const noexcept;
    // M (p, 1), translation included.
    Point3 operator*(const Point3& point) const noexcept;

    // Rows 0 to 2 of all four columns differ by strictly less than the
    // tolerance; the bottom row is not compared.
    bool IsEqual(const RkMatrix& other, double tolerance) const noexcept;

    // In place; false with the matrix unchanged when refused.
    bool Invert() noexcept;
    // This becomes the source's inverse; false with this unchanged when refused.
    bool Inverse(const RkMatrix& source) noexcept;
    // Gaussian elimination with row exchanges; 0.0 when a pivot column is empty.
    double Determinant() const noexcept;

    // Each axis normalised into columns 0 to 2; false, unchanged, when one has
    // no length.
    bool SetAxes(const Point3& x, const Point3& y, const Point3& z) noexcept;
    void SetTranslation(const double translation[3]) noexcept;
    void SetTranslation(const double& x, const double& y, const double& z) noexcept;
    Point3 GetTranslation() const noexcept;
    // Scales columns 0, 1, 2: a scale applied before the matrix.
    void Scale(const double& sx, const double& sy, const double& sz) noexcept;
    void Scale(const double factors[3]) noexcept;
    // The same scale under the name the PRC matrix decoding uses.
    void ScaleAxes(const double& sx, const double& sy, const double& sz) noexcept { Scale(sx, sy, sz); }
    // The block becomes Rz(az) Ry(ay) Rx(ax).
    void RotationFromAngles(double ax, double ay, double az, bool degrees) noexcept;
    // A right-handed orthonormal block whose Z is the direction; false,
    // unchanged, for a zero direction.
    bool SetRotationFromZ(const Point3& direction) noexcept;
    // The reflection through the plane (block and translation); false,
    // unchanged, for a normal without length.
    bool SetSymmetry(const double point[3], const double normal[3]) noexcept;
    // Filled by the transformation's GetMatrix; a null pointer raises
    // RkStrongAssertFailed.
    bool SetFromTransformation(const RkgCountedPtr<RkTransformation3d>& transformation);

    // Lengths of columns 0 to 2.
    void ColumnNorms(double norms[3]) const noexcept;
    // Placement from the translation and the first two columns, scale (when
    // not null) from the column lengths; false when no placement results.
    bool Decompose(RkgAxis2Placement& placement, double* scale) const;
    // Columns made unit length unless the volume scale is 1 within 1e-6;
    // always true.
    bool RemoveScale() noexcept;
    // The PRC behaviour bits of the matrix (planar mode: the XY plane only).
    // 0, or -1 for a degenerate column or a planar matrix leaving the plane;
    // the bits found so far stay in `behaviour`.
    std::int32_t ComputeBehaviour(bool planar, std::uint8_t& behaviour) const noexcept;

private:
    double m[16];
};

// Sets the identity; answers the matrix.
PALVEX_API RkMatrix& Matrix4Identity(RkMatrix& matrix) noexcept;
// matrix = matrix x other, through one process-wide scratch block: not
// re-entrant; other may be matrix (the square). Answers the matrix.
PALVEX_API RkMatrix& Matrix4Multiply(RkMatrix& matrix, const RkMatrix& other) noexcept;
// out = the linear part of the matrix times in, plus the translation with the
// flag; in and out may be the same point.
PALVEX_API void Matrix4TransformPoint(const double matrix[16], const Point3& in, Point3& out,
                                      bool withTranslation) noexcept;
// (x, y, z) mapped in place by the matrix, translation included (the bottom
// row unused). All three are read before any is written, so the pointers may
// refer to the same storage; x', y' and z' are then written in that order.
PALVEX_API void Matrix4TransformCoordinates(const RkMatrix& matrix, double* x, double* y, double* z) noexcept;
// Exactly the identity, entry by entry.
PALVEX_API bool Matrix4IsIdentity(const double matrix[16]) noexcept;
// The float point, widened to double, replaced by the first three rows of
// the matrix applied to (x, y, z, 1), rounded back; the vector form applies
// (x, y, z, 0): no translation, no renormalisation.
PALVEX_API void Matrix4TransformFloatPoint(const RkMatrix& matrix, float& x, float& y, float& z) noexcept;
PALVEX_API void Matrix4TransformFloatVector(const RkMatrix& matrix, float& x, float& y, float& z) noexcept;

namespace palvex::detail {

// The column-major matrix of an axis placement: columns X, Y, Z and the
// origin (RkgAxis2Placement::GetMatrix writes the row-major form).
PALVEX_API void PlacementMatrix(const RkgAxis2Placement& placement, RkMatrix& matrix) noexcept;

// Load-time globals (rows 11 and 15 of the table): the left-operand copy of
// Matrix4Multiply, and the identity that drawing entities without a
// transformation of their own return.
PALVEX_API RkMatrix& MatrixMultiplyScratch() noexcept;
PALVEX_API const RkMatrix& DefaultDrawingTransformation() noexcept;

}  // namespace palvex::detail
