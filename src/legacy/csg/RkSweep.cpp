/*
 * Moves sweeps and pipes and adds section definitions to general sweeps, next to the type hooks of
 * these classes. Curves and models are moved by giving them a coordinate system, whereas the
 * sweep's own placement is recomputed from its transformed origin and axes. RkVvol has no move of
 * its own and uses the sweep's.
 */
#include "legacy/csg/RkSweep.h"

#include "base/hooks/RkWriterEntries.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

namespace {

// With isPoint false the translation is left out. For a shift of (5, 0, 0), an origin (1, 0, 0)
// becomes (6, 0, 0), but an X direction (1, 0, 0) stays as it is.
Point3 Transformed(const RkCartesianTransformation3d& t, const Point3& value, bool isPoint) {
    double xyz[3] = {value.x, value.y, value.z};
    (void)t.TransformPoint(xyz, isPoint);
    return Point3(xyz[0], xyz[1], xyz[2]);
}

}  // namespace

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkSweep, kRkSweepType, kRkSweepWriter)

void RkSweep::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    palvex::detail::PlaceItemBy(Spine.GetPointer(), transformation);
    palvex::detail::PlaceItemBy(Profile.GetPointer(), transformation);
    // The axes and the origin are all read before Initialize overwrites the placement they come
    // from.
    const Point3 x = Transformed(transformation, Placement.GetXDirection(), false);
    const Point3 y = Transformed(transformation, Placement.GetYDirection(), false);
    const Point3 origin = Transformed(transformation, Placement.GetOrigin(), true);
    // A degenerate image leaves the placement as it was.
    (void)Placement.Initialize(origin, x, y, 0);
    palvex::detail::PlaceItemBy(AssociatedModel.GetPointer(), transformation);
}

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkVvol, kRkVvolType, kRkVvolWriter)

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkPipe, kRkPipeType, kRkPipeWriter)

void RkPipe::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    palvex::detail::PlaceItemBy(Spine.GetPointer(), transformation);
}

PALVEX_CSG_DEFINE_KIND(RkSgenDefinition, kRkSgenDefinitionType)

// A general sweep is a swept area, not a linear extrusion.
PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkSgen, kRkSgenType, kRkSgenWriter)

void RkSgen::AddDefinition(const RkgArray<RkgCountedPtr<RkCurve>>& contours) {
    // Each call makes its own definition, even for an empty contour array, so Definitions grows by
    // one every time.
    const RkgCountedPtr<RkSgenDefinition> definition(new RkSgenDefinition);
    // The curves are shared with the caller, not cloned.
    definition->Contours = contours;
    Definitions.Append(definition);
}
