/*
 * Walks an entity tree and swaps out each topology context it meets whose data is present. A null
 * entity or switched-off swapping ends the call before the walk. The outcome of each single swap
 * is dropped, so the answer is 0 in every case and tells the caller nothing about what was
 * swapped.
 */
#include "topology/SwapOutEntity.h"

#include "base/RkTypeIds.h"
#include "topology/RkBrepData.h"
#include "topology/RkClientBrepData.h"
#include "model/RkEntityTreeWalk.h"
#include "topology/RkSwapState.h"
#include "base/SwapSettings.h"

std::uint32_t SwapOutEntityTree(RkgCountedObjectWithType* entity, bool /*flag*/) {
    if (entity == nullptr || GetSwapThreshold() == SwapSettings::kSwappingOff) {
        return 0;
    }
    palvex::detail::WalkEntityTree(entity, palvex::detail::EntityTreeWalk::SwapOut,
                                   [](RkTopoContext& context, RkBrepData* data) {
                                       // Client data without its topology has nothing to write.
                                       const bool unloaded =
                                           data != nullptr && data->IsOfType(kRkClientBrepDataType) &&
                                           static_cast<const RkClientBrepData*>(data)->IsTopologyLoaded() == 0;
                                       // Data of any type other than client data counts as loaded.
                                       if (data != nullptr && !unloaded) {
                                           (void)SwapOutEntity(context);
                                       }
                                   });
    return 0;
}
