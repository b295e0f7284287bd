// The drawing-block side of the factory's embedded markups.

#include "markup/representation/graphics/EmbeddedBlockMarkups.h"

#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "visual/drawing/RkDrawingBlock.h"

namespace palvex::detail {

// Gives the markup side two ways into a drawing block held as a plain step pointer: one gathers
// its embedded markups with their matrices, the other computes its box. Both check the type before
// the cast, so null or another type is answered (false, or status 1) with the outputs untouched.
bool CollectBlockMarkups(const RkStep* graphics, RkgArray<RkMarkup*>& markups, RkgArray<RkMatrix*>& matrices) {
    if (graphics == nullptr || !graphics->IsOfType(kRkDrawingBlockType)) {
        return false;
    }
    static_cast<const RkDrawingBlock*>(graphics)->CollectEmbeddedMarkups(nullptr, markups, matrices);
    return true;
}

std::uint32_t ComputeBlockBox(RkStep* graphics, Box3& box) {
    if (graphics == nullptr || !graphics->IsOfType(kRkDrawingBlockType)) {
        return 1;
    }
    double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const std::uint32_t status = static_cast<RkDrawingBlock*>(graphics)->ComputeBoundingBox(values, 0);
    // The box is written on success only; after a failed computation the caller's box keeps its
    // old value.
    if (status == 0) {
        box.min = Point3(values[0], values[1], values[2]);
        box.max = Point3(values[3], values[4], values[5]);
    }
    return status;
}

}  // namespace palvex::detail
