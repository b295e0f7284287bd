#pragma once
// A right-handed frame in space: an origin and three unit axes.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgDeserialization;
class RkgSerialization;

class PALVEX_API RkgAxis2Placement {
public:
    // The world frame: origin 0 and the unit axes.
    RkgAxis2Placement() noexcept;

    const Point3& GetOrigin() const noexcept { return origin; }
    const Point3& GetZDirection() const noexcept { return zDirection; }
    const Point3& GetYDirection() const noexcept { return yDirection; }
    const Point3& GetXDirection() const noexcept { return xDirection; }
    // Out-parameter forms: the member copied into the point.
    void GetOrigin(Point3& out) const noexcept { out = origin; }
    void GetZDirection(Point3& out) const noexcept { out = zDirection; }
    void GetYDirection(Point3& out) const noexcept { out = yDirection; }
    void GetXDirection(Point3& out) const noexcept { out = xDirection; }

    // X = unit(first). The part of second orthogonal to X, made unit length,
    // is Y when flag is 0 and Z otherwise; the third axis completes the
    // right-handed frame. Answers 0, or non-zero with the placement unchanged
    // when first has no length or second is parallel to it.
    std::int32_t Initialize(const Point3& newOrigin, const Point3& first, const Point3& second, std::int32_t flag);

    // The frame whose Z is the given direction: X = unit(W x Z), with W the
    // world Y axis when Z lies within 1/64 of the world Z axis in x and y and
    // the world Z axis otherwise, and Y = Z x X. Answers 0, or non-zero with
    // the placement unchanged when the direction has no usable length.
    std::int32_t InitializeFromAxis(const Point3& newOrigin, const Point3& direction);

    // Sets the four members as given, unchecked: transforms keep mirrored
    // (left-handed) frames, which Initialize cannot build.
    void SetFrame(const Point3& newOrigin, const Point3& x, const Point3& y, const Point3& z) noexcept;

    // The world point of local coordinates (x along X, y along Y, z along Z),
    // and the same for a vector (no origin).
    Point3 ToGlobal(const Point3& local) const noexcept;
    Point3 ToGlobalVector(const Point3& local) const noexcept;
    // The local coordinates of a world point or vector (projections on the
    // axes, exact for orthonormal frames).
    Point3 ToLocal(const Point3& global) const noexcept;
    Point3 ToLocalVector(const Point3& global) const noexcept;

    // Row-major 4x4 matrix (element (r, c) at 4r + c) whose columns are X, Y,
    // Z and the origin, bottom row 0 0 0 1.
    void GetMatrix(double matrix[16]) const noexcept;

    // Twelve Doubles in member order: origin, Z, Y, X. A read assigns only
    // when all were read, finite, with axes of non-zero length; else it
    // answers 0 with the input status set (1 for values no frame can hold).
    std::uint32_t Serialize(RkgSerialization& stream) const;
    std::uint32_t Deserialize(RkgDeserialization& stream);

private:
    // Stored in this order: origin, Z, Y, X.
    Point3 origin;
    Point3 zDirection;
    Point3 yDirection;
    Point3 xDirection;
};
