#pragma once
// The serving side of a model file: the model file a server keeps and hands
// out, with the items it delays and the read state their topology still
// needs. The serving operations come with the serving-side model file.

#include <cstdint>
#include <memory>

#include "base/RkMemoryManageableObject.h"
#include "base/RkStep.h"
#include "model/RkDelayedItem.h"
#include "model/RkModelFile.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserializationContext;
class RkSerializationWriteContext;

// A geometry item the serving side sends (a representation item or the
// B-rep data of one), by its index in the server's table; the compressed
// geometry copy replaces B-rep data by what its clients will decode.
struct PALVEX_API RkServedGeometryEntry {
    RkgCountedPtr<RkStep> item;
};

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

    // The geometry entries the server sends.
    RkgArray<RkServedGeometryEntry>& GeometryEntries() noexcept { return geometryEntries; }
    // The write context of the server's memory serializations (default
    // version and settings).
    RkSerializationWriteContext& WriteContext() noexcept { return *writeContext; }
    // The object those serializations are bound to, with a new reference;
    // null until one is set.
    RkgCountedPtr<RkgCountedObjectWithType> GetBoundObject() const { return boundObject; }
    void SetBoundObject(RkgCountedObjectWithType* object) { boundObject = object; }

private:
    RkgCountedPtr<RkModelFile> modelFile;
    RkgArray<RkDelayedItem> delayedItems;
    std::unique_ptr<RkDeserializationContext> readContext;
    RkgArray<RkServedGeometryEntry> geometryEntries;
    std::unique_ptr<RkSerializationWriteContext> writeContext;
    RkgCountedPtr<RkgCountedObjectWithType> boundObject;
};
