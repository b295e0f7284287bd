#pragma once
// The serving side of a model file: the model file a server keeps and hands
// out, with the items it delays and the read state their topology still
// needs. The serving operations come with the serving-side model file.

#include <cstdint>
#include <memory>

#include "base/RkMemoryManageableObject.h"
#include "model/RkDelayedItem.h"
#include "model/RkModelFile.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserializationContext;

class PALVEX_API RkModelFileServer : public RkMemoryManageableObject {
public:
    // Holds one reference to the model file (null allowed).
    explicit RkModelFileServer(RkModelFile* modelFile);
    RkModelFileServer(const RkModelFileServer&) = delete;
    RkModelFileServer& operator=(const RkModelFileServer&) = delete;
    ~RkModelFileServer() override;

    RkgCountedPtr<RkModelFile> GetModelFile() const { return modelFile; }
    // The bodies the serving side's writes delayed, in the order recorded.
    RkgArray<RkDelayedItem>& DelayedItems() noexcept { return delayedItems; }
    const RkgArray<RkDelayedItem>& DelayedItems() const noexcept { return delayedItems; }
    // The server's own read state; its topology item tables are those the
    // delayed items' table indices name.
    RkDeserializationContext& ReadContext() noexcept { return *readContext; }

    // Frees the read state no pending delayed item needs: with no item, or
    // a last item whose topology is loaded (or that is no client B-rep
    // data), the tables are cleared and the list emptied; else the tables
    // named only by items before the first pending one are destroyed.
    // Always 0.
    std::uint32_t ReleaseDelayedReadData();

private:
    RkgCountedPtr<RkModelFile> modelFile;
    RkgArray<RkDelayedItem> delayedItems;
    std::unique_ptr<RkDeserializationContext> readContext;
};
