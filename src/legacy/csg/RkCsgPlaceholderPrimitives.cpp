#include "legacy/csg/RkCsgPlaceholderPrimitives.h"

#include "base/hooks/RkWriterEntries.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/csg/RkCsgTypeIds.h"

// B-rep primitive.

RkBrepPrimitive::RkBrepPrimitive(const RkBrepPrimitive& other)
    : RkCsgPrimitive(other), BrepModel(other.BrepModel ? new RkBrepModel(*other.BrepModel) : nullptr) {}

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkBrepPrimitive, kRkBrepPrimitiveType, kRkBrepPrimitiveWriter)

void RkBrepPrimitive::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    if (!BrepModel) {
        return;
    }
    // Counted: the session's table keeps the system when it enters it, and
    // it goes with this holder when the model keeps another one.
    const RkgCountedPtr<RkCoordinateSystem> system(
        new RkCoordinateSystem(new RkCartesianTransformation3d(transformation)));
    BrepModel->AssignCoordinateSystem(system.GetPointer());
}

// Unsupported primitive.

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkNotSupportedPrimitive, kRkNotSupportedPrimitiveType, kRkNotSupportedPrimitiveWriter)

// Feature-typed primitive.

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkPrimitiveWithFeatureType, kRkPrimitiveWithFeatureTypeType,
                                  kRkPrimitiveWithFeatureTypeWriter)

