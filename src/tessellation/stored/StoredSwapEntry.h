#pragma once
// The stored forms' swap slots over the arrays each form swaps: the root
// records the position, then the arrays go out in order; mapping points them,
// in the same order, into the manager's view.

#include <cstdint>
#include <cstdio>

#include "base/runtime/RkFileMapMgr.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/stored/StoredArrayMoves.h"

namespace palvex::detail {

template <class... Arrays>
std::int32_t WriteSwapEntry(RkAnyTessData& entry, std::FILE* file, std::uint32_t* total, const Arrays&... arrays) {
    const std::int32_t status = entry.RkAnyTessData::RecordFileOffset(file, total);
    if (status != 0) {
        return status;
    }
    // A 32-bit offset past the end would map the wrong bytes.
    if (entry.GetFilePosition() + SwapBytes(arrays...) > 0xFFFFFFFFu) {
        return -1;
    }
    return WriteSwapArrays(file, total, arrays...) ? 0 : -1;
}

template <class... Arrays>
std::int32_t MapSwapEntry(RkAnyTessData& entry, RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value,
                          Arrays&... arrays) {
    // Mapped arrays are never re-pointed: their storage is not theirs to free.
    if (entry.IsMapped() || (manager && manager->GetData() == nullptr)) {
        return -1;
    }
    const std::uint8_t* const view = manager ? manager->GetData() + entry.GetFilePosition() : nullptr;
    const std::int32_t status = entry.RkAnyTessData::AttachOwner(manager, value);
    if (status != 0) {
        return status;
    }
    const std::uint32_t bytes = MapSwapArrays(view, arrays...);
    if (value != nullptr) {
        *value = bytes;
    }
    return 0;
}

}  // namespace palvex::detail
