#pragma once
// The torus primitive of a legacy CSG tree.

#include <cstdint>

#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;

class PALVEX_API RkTorus : public RkCsgPrimitive {
public:
    RkTorus() noexcept = default;
    RkTorus(const RkTorus& other) = default;
    ~RkTorus() override;
    // Forwards to the Torus writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000111, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive content, MajorRadius, MinorRadius, Centre, then Axis.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // The address of Axis.
    const Point3* AxisDirection() const override;
    // Slot 40: the centre point, the major circle and the minor circle, in the
    // torus's location; nothing in Mode 2.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    Point3 Centre;
    // The radius of the circle of the tube's centres, and the tube's.
    double MajorRadius = 0.0;
    double MinorRadius = 0.0;
    Point3 Axis;
};
