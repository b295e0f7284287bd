#pragma once
// The section entities of one read context in three lists by index, and the
// geometry references that wait for the end of the geometry section.

#include <cstdint>
#include <map>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkPRCAllBase;

class PALVEX_API RkContextSerializationHelper {
public:
    // A geometry reference met before its target was read.
    struct PendingGeometry {
        std::uint32_t FirstIndex = 0;
        std::uint32_t SecondIndex = 0;
        RkPRCAllBase* Item = nullptr;
    };

    // The lists hold what was stored at each index, not owned; an index is
    // only as large as the entries stored, never an allocation.
    std::uint32_t StoreEntity1(RkPRCAllBase* entity, std::uint32_t index) { return Store(lists[0], entity, index); }
    std::uint32_t StoreEntity2(RkPRCAllBase* entity, std::uint32_t index) { return Store(lists[1], entity, index); }
    std::uint32_t StoreEntity3(RkPRCAllBase* entity, std::uint32_t index) { return Store(lists[2], entity, index); }
    RkPRCAllBase* GetEntity1(std::uint32_t index) const { return Find(lists[0], index); }
    RkPRCAllBase* GetEntity2(std::uint32_t index) const { return Find(lists[1], index); }
    RkPRCAllBase* GetEntity3(std::uint32_t index) const { return Find(lists[2], index); }

    // Recorded for the end of the geometry section; resolution comes with
    // the geometry section reader.
    void RecordGeometry(std::uint32_t firstIndex, std::uint32_t secondIndex, RkPRCAllBase* item);
    const RkgArray<PendingGeometry>& GetPendingGeometry() const noexcept { return pending; }

private:
    using List = std::map<std::uint32_t, RkPRCAllBase*>;
    static std::uint32_t Store(List& list, RkPRCAllBase* entity, std::uint32_t index);
    static RkPRCAllBase* Find(const List& list, std::uint32_t index);

    List lists[3];
    RkgArray<PendingGeometry> pending;
};
