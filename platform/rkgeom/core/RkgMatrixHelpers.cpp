/*
 * Inverts 4x4 matrices by cofactors and adds small box and interval steps. InvertMatrix4 checks
 * the homogeneous term, takes the block's determinant, then has Adjugate4 work in the result,
 * where each cofactor comes from MinorDeterminant through Determinant3.
 */
#include "rkgeom/core/RkgMatrixHelpers.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <utility>

namespace {

constexpr int MatrixSize = 4;
constexpr int MatrixElements = MatrixSize * MatrixSize;
constexpr int HomogeneousIndex = MatrixElements - 1;
// Bound of a usable homogeneous term or block determinant.
constexpr double SingularBound = FLT_MIN;

constexpr int At(int row, int column) { return MatrixSize * row + column; }

// Determinant of the 3x3 minor of m without one row and one column.
double MinorDeterminant(const double m[16], int skippedRow, int skippedColumn) {
    double minor[9];
    int next = 0;
    for (int row = 0; row < MatrixSize; ++row) {
        if (row == skippedRow) {
            continue;
        }
        for (int column = 0; column < MatrixSize; ++column) {
            if (column != skippedColumn) {
                // The two skips leave 3 x 3 elements, so next ends at 9 and fills minor exactly.
                minor[next++] = m[At(row, column)];
            }
        }
    }
    // Rows taken as columns: the transpose has the same determinant.
    return Determinant3(minor);
}

}  // namespace

double Determinant3(const double m[9]) {
    const double a = m[0], b = m[1], c = m[2];
    const double d = m[3], e = m[4], f = m[5];
    const double g = m[6], h = m[7], i = m[8];
    return a * (e * i - f * h) - d * (b * i - c * h) + g * (b * f - c * e);
}

void Adjugate4(double m[16]) {
    // Every cofactor reads m, so m must stay whole until the last one is done.
    double adjugate[MatrixElements];
    for (int row = 0; row < MatrixSize; ++row) {
        for (int column = 0; column < MatrixSize; ++column) {
            const double sign = (row + column) % 2 == 0 ? 1.0 : -1.0;
            // Swapped indexes transpose: the cofactor of (0, 1) takes sign -1 and lands at (1, 0),
            // element 4.
            adjugate[At(column, row)] = sign * MinorDeterminant(m, row, column);
        }
    }
    std::copy(adjugate, adjugate + MatrixElements, m);
}

std::int32_t InvertMatrix4(const double m[16], double result[16]) {
    const double homogeneous = m[HomogeneousIndex];
    if (std::fabs(homogeneous) < SingularBound) {
        return 1;
    }
    // Read m before result is written: the two may be the same matrix.
    const double block[9] = {m[At(0, 0)], m[At(1, 0)], m[At(2, 0)], m[At(0, 1)], m[At(1, 1)],
                             m[At(2, 1)], m[At(0, 2)], m[At(1, 2)], m[At(2, 2)]};
    const double blockDeterminant = Determinant3(block);
    std::copy(m, m + MatrixElements, result);
    Adjugate4(result);
    // The bound is absolute, whatever the matrix's scale: a block with diagonal 1e-13 has
    // determinant 1e-39, below FLT_MIN (about 1.18e-38), and answers 2.
    if (std::fabs(blockDeterminant) < SingularBound) {
        return 2;
    }
    // For diagonal 2, 2, 2, 1 this is 8; adjugate element 0 is 4, so the inverse gets 0.5.
    const double determinant = homogeneous * blockDeterminant;
    for (int index = 0; index < MatrixElements; ++index) {
        result[index] /= determinant;
    }
    return 0;
}

double* BoxPointAtFractions(const double box[6], double result[3], double u, double v, double w) {
    const double fractions[3] = {u, v, w};
    for (int axis = 0; axis < 3; ++axis) {
        // Fractions are not clamped: on an axis from 0 to 2, 0.5 gives 1 and 1.5 gives 3, outside
        // the box.
        result[axis] = (1.0 - fractions[axis]) * box[axis] + fractions[axis] * box[axis + 3];
    }
    return result;
}

void SwapPair(double interval[2]) { std::swap(interval[0], interval[1]); }
