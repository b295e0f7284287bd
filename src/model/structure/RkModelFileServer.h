#pragma once
// The serving side of a model file: a model file that stands for another one
// already in memory (the served model file). It sends the client the served
// model in the native layout with its B-rep data kept back as numbered
// delayed items, then answers item requests one at a time. Every model-file
// query forwards to the served model file, so a server stands wherever a
// model file is expected.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>
#include <memory>

#include "base/RkStep.h"
#include "model/RkDelayedItem.h"
#include "model/RkModelFile.h"
#include "model/RkModellerInformation.h"
#include "model/options/RkProductInformationGeneric.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "tessellation/RkGraphicParameters.h"

class RkDeserialization;
class RkDeserializationContext;
class RkSerialization;
class RkSerializationWriteContext;

// A geometry item the serving side sends (a representation item or the
// B-rep data of one), by its index in the server's table; the compressed
// geometry copy replaces B-rep data by what its clients will decode.
struct PALVEX_API RkServedGeometryEntry {
    RkgCountedPtr<RkStep> item;
};

// The server's own RkModelFile part stays as constructed: operations that
// change the root list, the filters or the boxes directly act on that empty
// part, every forwarded one on the served model file. Forwarding without a
// served model file raises RkStrongAssertFailed. One thread at a time.
class PALVEX_API RkModelFileServer : public RkModelFile {
public:
    static constexpr std::uint32_t kType = 1000049;
    // Item request kinds.
    static constexpr std::int32_t kTessellation = 0;
    static constexpr std::int32_t kFaceSurfaces = 3;
    static constexpr std::int32_t kAllButSurfaces = 4;
    static constexpr std::int32_t kCompressedGeometry = 5;
    static constexpr std::int32_t kWholeGeometry = 6;
    // The status of a tessellation answer without results, and the answer
    // of a tessellation request on an item that cannot be tessellated.
    static constexpr std::uint32_t kNoTessellation = 0xFFFFFFFF;

    // No served model file.
    RkModelFileServer();
    // Holds one reference to the served model file (null allowed).
    explicit RkModelFileServer(RkModelFile* servedModelFile);
    RkModelFileServer(const RkModelFileServer&) = delete;
    RkModelFileServer& operator=(const RkModelFileServer&) = delete;
    ~RkModelFileServer() override;

    // 1000049; also 1000047, 1000044 and 1000040.
    RKG_KIND(RkModelFile);

    // Forwarded to the served model file.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t Write(void* argument) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SetNameOrDefault(const RkString& name) override;
    const RkWChar* ModelName() const override;
    void SetModellerInformation(RkModellerInformation* modellerInformation, const RkString& name, double value1,
                                double value2, double unit, double value8, double value16, double value32,
                                std::uint16_t flagValue) override;
    double DoubleValue1() const override;
    double DoubleValue2() const override;
    double DoubleValue16() const override;
    double Unit() const override;
    double DoubleValue8() const override;
    double DoubleValue32() const override;
    std::uint16_t FlagValue() const override;
    double ModelSize() override;
    // `box` itself, filled by the served model file.
    Box3* ComputeBoundingBox(Box3* box) override;
    void SetBoundingBoxes(bool flag) override;
    bool IsBoundingBoxValid() override;
    void ResetBoundingBoxes() override;
    DefinitionList& ProductDefinitions() override;
    void AddProductDefinition(RkProductDefinition* definition) override;
    std::uint32_t RemoveProductDefinition(const RkgCountedPtr<RkProductDefinition>& definition) override;
    std::uint32_t GetProductDefinitionIndex(const RkProductDefinition* definition) const override;
    std::uint32_t EntityCount() override;
    std::uint32_t TessellatedEntityCount() override;
    RkProductOccurenceList& ProductOccurences() override;
    bool HasNoContent() override;
    bool HasNoEntities() override;
    bool HasNoDrawingContent() override;

    // The served model file's modeller information: adopted when unshared,
    // copied when shared.
    void SetModellerInformation(RkModellerInformation* information);
    // The served model file's holder itself.
    RkgOwnedPtr<RkModellerInformation>& ModellerInformation();
    // Assigns the served model file's product information (tolerances, unit).
    void SetDefaultProductInformation(const RkProductInformationGeneric& information);
    RkProductInformationGeneric& DefaultProductInformation();

    // The served model file written into a new buffer: in server mode in the
    // native layout with every B-rep data met recorded as a delayed item
    // (only its index travels), else as PRC. Sections are zlib-framed, so a
    // client tells the two apart with RkModelFile::Deserialize. The byte
    // count, `out` owned by the caller (FreeAligned); 0 and null when the
    // write failed.
    std::uint32_t SerializeModel(bool serverMode, std::uint8_t*& out);
    // One delayed item in the form of `kind`: the tessellation of a B-rep
    // data of a legacy B-rep item into `parameters` (kind 0), its native
    // record with face surfaces only (3), all but surfaces (4) or whole (6),
    // its compressed geometry at tolerance `requestValue` (5, produced once
    // and kept in the item). Each answer is led by the index. The byte count,
    // `out` owned by the caller (FreeAligned); 0 and null for another kind or
    // a failed write. Kind 0 answers kNoTessellation without a buffer for an
    // item it cannot tessellate, and raises RkStrongAssertFailed without
    // parameters. An index outside the delayed items raises.
    std::uint32_t SerializeItem(std::int32_t index, std::int32_t kind, RkGraphicParameters* parameters,
                                double requestValue, std::uint8_t*& out);
    // 0xFFFFFFFF, nothing else.
    std::uint32_t Reserved();
    // `out` takes a new reference to the served model file (null when none).
    RkgCountedPtr<RkModelFile>& ServedModelFile(RkgCountedPtr<RkModelFile>& out) const;

    // The bodies the serving side's writes delayed, in the order recorded.
    RkgArray<RkDelayedItem>& DelayedItems() noexcept { return delayedItems; }
    const RkgArray<RkDelayedItem>& DelayedItems() const noexcept { return delayedItems; }
    // Defaults; no serving operation reads them.
    RkGraphicParameters& TessellationParameters() noexcept { return tessellationParameters; }
    // The write context every serializer of the server is attached to; its
    // topology tables give each delayed item its table index.
    RkSerializationWriteContext& WriteContext() noexcept { return *writeContext; }
    // The server's own read state; its topology item tables are those the
    // delayed items' table indices name.
    RkDeserializationContext& ReadContext() noexcept { return *readContext; }

    // Frees the read state no pending delayed item needs: with no item, or
    // a last item whose topology is loaded (or that is no client B-rep
    // data), the tables are cleared and the list emptied; else the tables
    // named only by items before the first pending one are destroyed.
    // Always 0.
    std::uint32_t ReleaseDelayedReadData();

    // The geometry entries the compressed copy works on; a compressed
    // request fills the entries up to its index from the delayed items.
    RkgArray<RkServedGeometryEntry>& GeometryEntries() noexcept { return geometryEntries; }
    // The object the compressed copy's serializations are bound to, with a
    // new reference; null until one is set (a compressed request binds the
    // served model file for its own duration).
    RkgCountedPtr<RkgCountedObjectWithType> GetBoundObject() const { return boundObject; }
    void SetBoundObject(RkgCountedObjectWithType* object) { boundObject = object; }

private:
    RkModelFile& Served() const;

    RkgArray<RkDelayedItem> delayedItems;
    RkgCountedPtr<RkModelFile> servedModelFile;
    RkGraphicParameters tessellationParameters;
    std::unique_ptr<RkSerializationWriteContext> writeContext;
    std::unique_ptr<RkDeserializationContext> readContext;
    RkgArray<RkServedGeometryEntry> geometryEntries;
    RkgCountedPtr<RkgCountedObjectWithType> boundObject;
};
