#pragma once
// A sphere around a tessellation's points; a negative radius means "not yet
// computed".
// Members on other floors (see docs/layout.md): serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgDeserialization;
class RkgSerialization;

struct PALVEX_API RkBoundingSphere {
    // Centre (0, 0, 0), not computed.
    RkBoundingSphere() noexcept = default;
    RkBoundingSphere(const RkBoundingSphere& other) noexcept = default;
    RkBoundingSphere& operator=(const RkBoundingSphere& other) noexcept = default;
    RkBoundingSphere(float x, float y, float z, float sphereRadius) noexcept
        : center(x, y, z), radius(sphereRadius) {}
    RkBoundingSphere(const float centre[3], float sphereRadius) noexcept
        : center(centre[0], centre[1], centre[2]), radius(sphereRadius) {}

    Point3 center;
    double radius = -1.0;

    // Centre the middle of the box, radius half its diagonal: 0, or 1 with
    // the sphere unchanged when the box is empty (max below min on an axis,
    // or NaN).
    std::uint32_t SetFromBox(const Box3& box);
    // An unset sphere becomes SetFromBox; a set one the sphere of the box
    // that holds the given box and the cube of half side radius / sqrt(3)
    // around the old centre. Codes as SetFromBox.
    std::uint32_t AddBox(const Box3& box);
    // Nothing (0) when the other sphere is not computed; an unset sphere
    // takes the other one (0); a set one AddBox of the cube inscribed in the
    // other sphere.
    std::uint32_t AddSphere(const RkBoundingSphere& other);
    // Centre and radius times the factor: 0; 1 with nothing changed for a
    // factor of 0 or less. An unset radius stays negative.
    std::uint32_t Scale(double factor);
    // Centre (0, 0, 0), not computed.
    void Reset() noexcept;

    // Native form: four Doubles, centre x, y, z and radius. Serialize
    // answers 1; Deserialize 1, or 0 with the input status set and the
    // sphere unchanged.
    std::uint32_t Serialize(RkgSerialization& stream) const;
    std::uint32_t Deserialize(RkgDeserialization& stream);
};

// The older name of RkBoundingSphere::Scale, kept for its callers.
PALVEX_API void ScaleBoundingSphere(RkBoundingSphere& sphere, double factor);
