/*
 * Moves drafts, from-until extrusions and projections when a transformation is applied to them,
 * and defines the type and writer hooks of the nine shape operations. A draft hands the move to
 * its elements, while the other two place their surfaces through PlaceItemBy. Select nodes carry a
 * placement of their own, so Follow combines it with the new one. The pointed-to objects are
 * changed in place, so whoever shares them sees the move.
 */
#include "legacy/csg/RkShapeOperations.h"

#include "base/hooks/RkWriterEntries.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

namespace {

// The node's placement followed by t: a copy of t for a node without one.
void Follow(RkCsgSelect* node, const RkCartesianTransformation3d& t) {
    if (node == nullptr) {
        return;
    }
    // Built as a separate object, so the caller's t stays unchanged by the product. Example: with
    // an own shift of (1, 0, 0) and t a quarter turn about Z, the origin goes to (1, 0, 0) and
    // then to (0, 1, 0); the opposite order would leave it at (1, 0, 0).
    auto* const moved = new RkCartesianTransformation3d(t);
    if (node->Transformation) {
        // moved = t x own: the node's own placement applies first.
        *moved *= *node->Transformation;
    }
    // Assigned last, because the product above still reads the old placement.
    node->Transformation = moved;
}

}  // namespace

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkChamfer, kRkChamferType, kRkChamferWriter)

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkDraft, kRkDraftType, kRkDraftWriter)

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkFillet, kRkFilletType, kRkFilletWriter)

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkHollow, kRkHollowType, kRkHollowWriter)

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkThickness, kRkThicknessType, kRkThicknessWriter)

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkFromUntil, kRkFromUntilType, kRkFromUntilWriter)

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkClosePrimitive, kRkClosePrimitiveType, kRkClosePrimitiveWriter)

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkOffsetPrimitive, kRkOffsetPrimitiveType, kRkOffsetPrimitiveWriter)

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkProjectionPrimitive, kRkProjectionPrimitiveType, kRkProjectionPrimitiveWriter)

void RkDraft::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    for (std::uint32_t i = 0; i < Elements.size; ++i) {
        // Copies of a draft share its elements, so they move along with it.
        if (RkDraftElement* const element = Elements.data[i].GetPointer()) {
            element->ApplyTransformation(transformation);
        }
    }
}

// Repeated calls act differently on the two kinds of member: after t1 and then t2, a surface holds
// t2 alone, while a select holds t2 x t1 x its own placement.
void RkFromUntil::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    palvex::detail::PlaceItemBy(FromSurface.GetPointer(), transformation);
    palvex::detail::PlaceItemBy(UntilSurface.GetPointer(), transformation);
    Follow(Select1.GetPointer(), transformation);
    Follow(Select2.GetPointer(), transformation);
}

void RkProjectionPrimitive::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    palvex::detail::PlaceItemBy(BaseSurface.GetPointer(), transformation);
}
