#include "topology/SwapOutEntity.h"

std::uint32_t SwapOutEntityTree(RkStep* /*entity*/, bool /*flag*/) { return 0; }

std::uint32_t MakeSwapFileName(const void* /*object*/, const RkWChar* /*extension*/, RkString& name) {
    name = RkString(u"");
    return 0xFFFFFFFF;
}

std::int32_t SwapOutEntityList(const RkString& /*path*/, const RkgArray<RkProductTessellation*>& /*tessellations*/) {
    return -1;
}
