/*
 * Queues an item with the tessellation it waits for, turning stored index 1 into 0 before the link
 * is appended.
 */
#include "serialization/RkTessellationIndexTable.h"

#include "serialization/RkDeserialization.h"

bool RkTessellationIndexTable::RecordLink(std::uint32_t storedIndex, RkPRCAllBase* item) {
    if (storedIndex == 0 || item == nullptr) {
        PALVEX_TRACE_READ();
        return false;
    }
    RkPendingTessellationLink link;
    link.Index = storedIndex - 1;
    link.Item = item;
    pending.Append(link);
    return true;
}
