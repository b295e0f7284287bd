// The entity count of B-rep data is its owning B-rep model's face count,
// which only the model, on the geometry floor, knows.

#include "topology/RkBrepData.h"

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"

std::uint32_t RkBrepData::EntityCount() const {
    const RkRepresentationItem* const owner = GetOwner();
    if (owner != nullptr && owner->IsOfType(kRkBrepModelType)) {
        return static_cast<const RkBrepModel*>(owner)->FaceCount();
    }
    return FaceCount();
}
