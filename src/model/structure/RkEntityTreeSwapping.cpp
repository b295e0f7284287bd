// The topology's swapping reaches entity trees by the product-tree walk of
// model: the guards' marking and the swap-out of a tree live here, declared
// with the guards and the swap files.

#include "topology/swap/SwapOutEntity.h"

#include "base/RkTypeIds.h"
#include "base/runtime/SwapSettings.h"
#include "model/structure/RkEntityTreeWalk.h"
#include "topology/RkBrepData.h"
#include "topology/RkClientBrepData.h"
#include "topology/swap/RkStepProtectedInMemory.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkTopoContext.h"

namespace {

void MarkContext(RkStepOnDisk* guard, RkTopoContext& context, bool mark, RkgArray<RkTopoContext*>& marked) {
    std::uint32_t at = marked.size;
    for (std::uint32_t i = 0; i < marked.size; ++i) {
        if (marked.data[i] == &context) {
            at = i;
            break;
        }
    }
    if (mark) {
        RkSwapState::AddGuard(context, guard);
        if (at == marked.size) {
            marked.Append(&context);
        }
        return;
    }
    RkSwapState::RemoveGuard(context, guard);
    if (at < marked.size) {
        marked.RemoveAt(at);
    }
}

}  // namespace

void MarkEntityTree(RkStepOnDisk* guard, const RkgCountedObjectWithType* entity, bool mark,
                    RkgArray<RkTopoContext*>& marked) {
    if (guard == nullptr || guard->IsInert() || entity == nullptr) {
        return;
    }
    palvex::detail::WalkEntityTree(const_cast<RkgCountedObjectWithType*>(entity), palvex::detail::EntityTreeWalk::Mark,
                                   [&](RkTopoContext& context, RkBrepData*) { MarkContext(guard, context, mark, marked); });
}

std::uint32_t SwapOutEntityTree(RkgCountedObjectWithType* entity, bool /*flag*/) {
    if (entity == nullptr || GetSwapThreshold() == SwapSettings::kSwappingOff) {
        return 0;
    }
    palvex::detail::WalkEntityTree(entity, palvex::detail::EntityTreeWalk::SwapOut,
                                   [](RkTopoContext& context, RkBrepData* data) {
                                       // Client data without its topology has nothing to write;
                                       // a context named directly comes without data.
                                       const bool unloaded =
                                           data != nullptr && data->IsOfType(kRkClientBrepDataType) &&
                                           static_cast<const RkClientBrepData*>(data)->IsTopologyLoaded() == 0;
                                       if (!unloaded) {
                                           (void)SwapOutEntity(context);
                                       }
                                   });
    return 0;
}
