#pragma once
// The compact form of a 4x4 matrix: a behaviour byte naming the parts the
// matrix has, then only the values those parts need.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkMatrix;
class RkSerialization;

// Behaviour bits of the byte.
namespace palvex::detail {
constexpr std::uint8_t kMatrixTranslation = 0x01;
constexpr std::uint8_t kMatrixRotation = 0x02;
constexpr std::uint8_t kMatrixMirror = 0x04;
constexpr std::uint8_t kMatrixUniformScale = 0x08;
constexpr std::uint8_t kMatrixNonUniformScale = 0x10;
constexpr std::uint8_t kMatrixNonOrthogonal = 0x20;
constexpr std::uint8_t kMatrixHomogeneous = 0x40;
}  // namespace palvex::detail

// 1; 0 after a trace when the matrix has no such form (a degenerate axis, or
// in 2D a part leaving the plane), with at most the byte written.
PALVEX_API int WriteTransformationMatrix(const RkMatrix& matrix, RkSerialization& stream, bool planar);
// Sets the parts the byte names on a matrix expected to be the identity. The
// flags negate the read non-uniform 2D scale factors. 1, or 0 after a trace
// with what was read kept.
PALVEX_API int ReadTransformationMatrix(RkMatrix& matrix, RkDeserialization& stream, bool planar,
                                        bool negateXScale, bool negateYScale);
