/*
 * Moves the contours of swept-area solids and gives access to the extrusion and revolution axes.
 * The loop in the base class serves the derived solids too; their directions, axes and planes are
 * not touched by it. AxisDirection answers the address of a member, so the pointer lasts only as
 * long as the solid.
 */
#include "legacy/csg/RkSweptAreaSolid.h"

#include "base/hooks/RkWriterEntries.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

PALVEX_CSG_DEFINE_OPERAND(RkSweptAreaSolid, kRkSweptAreaSolidType)

void RkSweptAreaSolid::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    for (std::uint32_t i = 0; i < Profiles.size; ++i) {
        palvex::detail::PlaceItemBy(Profiles.data[i].GetPointer(), transformation);
    }
}

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkSolidOfLinearExtrusion, kRkSolidOfLinearExtrusionType,
                                  kRkSolidOfLinearExtrusionWriter)

const Point3* RkSolidOfLinearExtrusion::AxisDirection() const { return &Direction; }

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkTruncatedPrism, kRkTruncatedPrismType, kRkTruncatedPrismWriter)

void RkTruncatedPrism::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    // Gives the contours-only move; FirstPlane, SecondPlane, Direction and Depth keep their
    // values.
    RkSweptAreaSolid::ApplyTransformation(transformation);
}

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkSolidOfRevolution, kRkSolidOfRevolutionType, kRkSolidOfRevolutionWriter)

const Point3* RkSolidOfRevolution::AxisDirection() const { return &RevolutionAxis; }
