// Adding an entity to the protected arrays looks for the one context of its
// B-rep models, which the models on the geometry floor hold.

#include "topology/swap/RkArrayOfProtectedInMemory.h"

#include "geometry/RkBrepModel.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

// The one context the entity's B-rep models use; null for none or several.
RkTopoContext* SingleContext(RkStep& entity) {
    RkgArray<RkBrepModel*> models;
    entity.GetBrepModels(models);
    RkTopoContext* found = nullptr;
    for (std::uint32_t i = 0; i < models.size; ++i) {
        const RkBrepData* const data = models.data[i] != nullptr ? models.data[i]->GetBrepData() : nullptr;
        RkTopoContext* const context = data != nullptr ? data->TopoContext().GetPointer() : nullptr;
        if (context == nullptr || context == found) {
            continue;
        }
        if (found != nullptr) {
            return nullptr;
        }
        found = context;
    }
    return found;
}

}  // namespace

std::int32_t RkArrayOfProtectedInMemory::Add(RkStep* entity, std::uint32_t value) {
    if (entity == nullptr) {
        return -1;
    }
    RkTopoContext* const context = SingleContext(*entity);
    if (context == nullptr) {
        return -1;
    }
    std::uint32_t index = items.size;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (items.data[i].context == context) {
            index = i;
            break;
        }
    }
    const RkStepProtectedInMemory pin(entity);
    if (index == items.size) {
        RkArrayOfProtectedInMemoryItem item;
        item.context = context;
        items.Append(item);
    }
    RkArrayOfProtectedInMemoryItem& item = items.data[index];
    if (item.context == nullptr) {
        item.context = context;
    }
    item.guards.Append(pin);
    item.values.Append(value);
    return static_cast<std::int32_t>(index);
}
