#pragma once
// The serving side of a model file: the model file a server keeps and hands
// out, with the items it delays. The model file and the delayed items are
// held so far; the serving operations come with the serving-side model file.

#include "base/RkMemoryManageableObject.h"
#include "model/RkDelayedItem.h"
#include "model/RkModelFile.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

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

private:
    RkgCountedPtr<RkModelFile> modelFile;
    RkgArray<RkDelayedItem> delayedItems;
};
