// The end of a write in read-back mode: every item written compressed takes
// the copy decoded from its bits, so that the model holds exactly what a
// reader of the file gets.

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "streaming/RkXKSerialization.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"

namespace {

// The lists hold what the compressed writers put there: typed items only.
template <class T>
T* AsType(RkgCountedObject* object, std::uint32_t type) {
    auto* typed = static_cast<RkgCountedObjectWithType*>(object);
    return typed != nullptr && typed->IsOfType(type) ? static_cast<T*>(typed) : nullptr;
}

constexpr std::uint32_t kAllFaces = 0xFFFFFFFFu;

}  // namespace

std::int32_t RkXKSerialization::StoreReadBackCopies() {
    for (std::uint32_t k = 0; k < writtenBodies.size && k < bodyCopies.size; ++k) {
        auto* body = AsType<RkBrepData>(writtenBodies.data[k].item.GetPointer(), kRkBrepDataType);
        auto* copy = AsType<RkBrepData>(bodyCopies.data[k].GetPointer(), kRkBrepDataType);
        RkRepresentationItem* owner = body != nullptr ? body->GetOwner() : nullptr;
        // A body already replaced has no owner left: its model holds the copy.
        if (copy == nullptr || owner == nullptr || !owner->IsOfType(kRkBrepModelType)) {
            continue;
        }
        auto* model = static_cast<RkBrepModel*>(owner);
        body->SetOwner(nullptr);
        *model->BrepData() = copy;
        copy->SetOwner(model);
        model->BuildFaceReferences(kAllFaces);
    }
    for (std::uint32_t k = 0; k < writtenCurves.size && k < curveCopies.size; ++k) {
        auto* curve = AsType<RkCurve>(writtenCurves.data[k].item.GetPointer(), kRkCurveType);
        auto* copy = AsType<RkCurve>(curveCopies.data[k].GetPointer(), kRkCurveType);
        if (curve == nullptr || copy == nullptr) {
            continue;
        }
        curve->SetCurve(copy->GetCurve());
        curve->SetNoSwapFlag(1);
    }
    for (std::uint32_t k = 0; k < writtenWireBodies.size && k < wireBodyCopies.size; ++k) {
        auto* wire = AsType<RkSingleWireBody>(writtenWireBodies.data[k].item.GetPointer(), kRkSingleWireBodyType);
        auto* copy = AsType<RkSingleWireBody>(wireBodyCopies.data[k].GetPointer(), kRkSingleWireBodyType);
        if (wire == nullptr || copy == nullptr) {
            continue;
        }
        if (wire->WireEdge() && copy->WireEdge()) {
            wire->WireEdge()->SetCurve(copy->WireEdge()->Curve().GetPointer());
        }
        if (wire->TopoContext()) {
            wire->TopoContext()->SetNoSwapFlag(1);
        }
    }
    return 0;
}
