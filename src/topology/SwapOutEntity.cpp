#include "topology/SwapOutEntity.h"

std::uint32_t SwapOutEntityTree(RkStep* /*entity*/, bool /*flag*/) { return 0; }

std::int32_t SwapOutEntityList(const RkString& /*path*/, const RkgArray<RkProductTessellation*>& /*tessellations*/) {
    return -1;
}
