#pragma once
// The record of one object whose data comes later than the stream that
// mentions it.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkArrayOfTessData.h"

class RkBrepData;

// Held by value in arrays: a grown or copied array default-constructs each
// new element, then assigns it, so copies share the result array.
class PALVEX_API RkDelayedItem : public RkMemoryManageableObject {
public:
    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

    // No item, value 0, no indices, scales 1.0, a new empty result array.
    RkDelayedItem();
    // The given values, a new empty result array, no cached bytes.
    RkDelayedItem(RkBrepData* item, std::uint32_t value, std::uint32_t topoContextIndex, std::uint32_t bodyIndex,
                  double itemScale, double unitScale);
    RkDelayedItem(const RkDelayedItem&) = delete;
    // The item pointer, the result array (shared), the values and a copy of
    // the cached bytes.
    RkDelayedItem& operator=(const RkDelayedItem& other);
    ~RkDelayedItem() override;

    // Not counted: the item's owner keeps it alive.
    RkBrepData* Item = nullptr;
    RkgCountedPtr<RkArrayOfTessData> Results;
    std::uint32_t Value = 0;
    // The topology item table the item's topology lives in.
    std::uint32_t TopoContextIndex = kNoIndex;
    std::uint32_t BodyIndex = kNoIndex;
    double ItemScale = 1.0;
    double UnitScale = 1.0;
    // The compressed form the serving side keeps.
    RkgArray<std::uint8_t> CachedBytes;
};
