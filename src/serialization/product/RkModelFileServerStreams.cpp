/*
 * Sets up a model file server with its own write and read contexts, and frees read tables once
 * delayed items no longer need them. The last delayed item decides: if it is not pending, all
 * tables and the list are cleared. Otherwise only tables named solely before the first pending
 * item go, and the list stays.
 */
#include "model/structure/RkModelFileServer.h"

#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"
#include "topology/RkClientBrepData.h"

namespace {

// A client B-rep data whose topology has not come yet.
bool IsPending(const RkDelayedItem& delayed) {
    const RkBrepData* item = delayed.Item;
    return item != nullptr && item->IsOfType(kRkClientBrepDataType) &&
           static_cast<const RkClientBrepData*>(item)->IsTopologyLoaded() == 0;
}

}  // namespace

RkModelFileServer::RkModelFileServer() : RkModelFileServer(nullptr) {}

RkModelFileServer::RkModelFileServer(RkModelFile* servedModelFile)
    : servedModelFile(servedModelFile),
      writeContext(std::make_unique<RkSerializationWriteContext>()),
      readContext(std::make_unique<RkDeserializationContext>()) {}

RkModelFileServer::~RkModelFileServer() = default;

std::uint32_t RkModelFileServer::ReleaseDelayedReadData() {
    const std::uint32_t count = delayedItems.size;
    if (count == 0 || !IsPending(delayedItems.data[count - 1])) {
        readContext->ClearTables();
        delayedItems.Clear();
        return 0;
    }
    std::uint32_t firstPending = 0;
    // Needs no bound: the last item is known to be pending, so the search ends there at the
    // latest.
    while (!IsPending(delayedItems.data[firstPending])) {
        ++firstPending;
    }
    RkgArray<std::uint32_t> needed;
    for (std::uint32_t i = firstPending; i < count; ++i) {
        needed.AppendUnique(delayedItems.data[i].TopoContextIndex);
    }
    // Only tables of the list: an item without a table names none.
    TopoContextTables& tables = readContext->TopoContexts();
    RkgArray<std::uint32_t> released;
    // With table indices 0, 1, 1 and the third item pending, table 1 is still needed and only
    // table 0 is released.
    for (std::uint32_t i = 0; i < firstPending; ++i) {
        const std::uint32_t index = delayedItems.data[i].TopoContextIndex;
        if (index < tables.GetTableCount() && needed.Find(index) < 0) {
            released.AppendUnique(index);
        }
    }
    readContext->ReleaseTopoItemTables(released);
    return 0;
}
