#include "serialization/RkNativeTopologyReads.h"

#include "topology/RkTopoItem.h"

std::uint32_t ReadTopoContextHeader(RkDeserialization& /*stream*/, RkTopoContext& /*context*/) { return 0; }

std::uint32_t CreateNativeTopoItem(RkDeserialization& /*stream*/, RkgCountedPtr<RkTopoItem>& out) {
    out.Release();
    return 0;
}
