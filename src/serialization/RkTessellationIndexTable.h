#pragma once
// The tessellations of a file structure being read and the items that wait
// for them: links recorded until the end of the tessellation section, whose
// resolution comes with the tessellation section reader.

#include <cstdint>

#include "base/RkPRCAllBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

struct PALVEX_API RkPendingTessellationLink {
    // The stored index minus one.
    std::uint32_t Index = 0;
    RkgCountedPtr<RkPRCAllBase> Item;
};

class PALVEX_API RkTessellationIndexTable {
public:
    // Stored indices count from 1: 0, or a null item, is refused with a trace.
    bool RecordLink(std::uint32_t storedIndex, RkPRCAllBase* item);
    void Clear() { pending.Clear(); }
    const RkgArray<RkPendingTessellationLink>& GetPendingLinks() const noexcept { return pending; }

private:
    RkgArray<RkPendingTessellationLink> pending;
};
