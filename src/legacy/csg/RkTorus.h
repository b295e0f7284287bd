#pragma once
// The torus primitive of a legacy CSG tree.
// Members on other floors (see docs/layout.md): serialization/legacy.

#include <cstdint>

#include "legacy/csg/CsgMembers.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;

class PALVEX_API RkTorus : public RkCsgPrimitive {
public:
    PALVEX_CSG_COPYABLE(RkTorus);

    // 1000111, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkTorus, RkCsgPrimitive);
    // The primitive content, MajorRadius, MinorRadius, Centre, then Axis.
    PALVEX_CSG_STREAM();
    // The address of Axis.
    const Point3* AxisDirection() const override;
    // Slot 40: the centre point, the major circle and the minor circle, in the
    // torus's location; nothing in Mode 2.
    PALVEX_CSG_EXTRACT();

    Point3 Centre;
    // The radius of the circle of the tube's centres, and the tube's.
    double MajorRadius = 0.0;
    double MinorRadius = 0.0;
    Point3 Axis;
};
