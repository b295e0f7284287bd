#pragma once
// 3x3 and 4x4 operations on plain double arrays, and two small operations on
// boxes and intervals held as doubles. A 4x4 matrix is 16 doubles with element
// (r, c) at 4r + c; its homogeneous term is element (3, 3).

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Determinant of the 3x3 matrix whose three columns are m[0..2], m[3..5] and
// m[6..8], expanded along the first row.
PALVEX_API double Determinant3(const double m[9]);

// Replaces m by its adjugate: element (r, c) becomes the cofactor of (c, r).
PALVEX_API void Adjugate4(double m[16]);

// result = the inverse of m, through the adjugate divided by m(3, 3) times the
// determinant of the upper-left 3x3 block; that is the inverse whenever
// elements 3, 7 and 11 are 0 (affine matrices). Answers 0; 1 when |m(3, 3)|
// is below the smallest normal float (result untouched); 2 when the block's
// determinant is (result then holds the adjugate). result may be m.
PALVEX_API std::int32_t InvertMatrix4(const double m[16], double result[16]);

// The point at fractions u, v, w between the corners of a box held as
// min x, y, z then max x, y, z. Answers result.
PALVEX_API double* BoxPointAtFractions(const double box[6], double result[3], double u, double v, double w);

// Exchanges the two ends of an interval.
PALVEX_API void SwapPair(double interval[2]);
