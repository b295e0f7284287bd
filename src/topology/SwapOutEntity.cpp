#include "topology/SwapOutEntity.h"

#include "topology/RkBrepData.h"
#include "topology/RkEntityTreeWalk.h"
#include "topology/RkSwapState.h"
#include "topology/SwapSettings.h"

namespace {

// Client B-rep data: swapped only once its topology is loaded.
constexpr std::uint32_t kClientBrepDataType = 1000013;

}  // namespace

std::uint32_t SwapOutEntityTree(RkgCountedObjectWithType* entity, bool /*flag*/) {
    if (entity == nullptr || GetSwapThreshold() == SwapSettings::kSwappingOff) {
        return 0;
    }
    palvex::detail::WalkEntityTree(entity, palvex::detail::EntityTreeWalk::SwapOut,
                                   [](RkTopoContext& context, RkBrepData* data) {
                                       // The client data's loaded flag comes with its class; until then
                                       // such data is never taken to be loaded.
                                       if (data != nullptr && !data->IsOfType(kClientBrepDataType)) {
                                           (void)SwapOutEntity(context);
                                       }
                                   });
    return 0;
}

std::int32_t SwapOutEntityList(const RkString& /*path*/, const RkgArray<RkProductTessellation*>& /*tessellations*/) {
    return -1;
}
