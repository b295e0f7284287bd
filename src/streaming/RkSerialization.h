#pragma once
// The writer every PRC and native stream of the library is written through:
// RKGEOM's bit stream with the write context that says which version is being
// written, the object and writer data of the write, its progress, and the
// name and graphics that PRC writes by difference.
// Members on other floors (see docs/layout.md): serialization/geometry, serialization/product.

#include <cstdint>
#include <memory>

#include "base/RkGraphics.h"
#include "base/runtime/RkProgressCounter.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkFileStructureContext.h"
#include "model/options/RkSerializationFileInfo.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkStringCodingBlock.h"
#include "streaming/RkTessellationIndexTable.h"
#include "streaming/RkWriteGraphicsTables.h"
#include "streaming/RkXKSerialization.h"

class RkgCountedObjectWithType;
class RkDeserialization;
class RkMapPtrToPtr;
class RkShell;
class RkTopoContext;
class RkgObjectWithAdditionalData;
class RkModelFile;
class RkModelFileWriterDataPrc;
class RkPRCAllBase;
class RkProductMarkupSerializationHelper;
struct RkOutputFunctions;

class PALVEX_API RkSerialization : public RkgSerialization {
public:
    static constexpr std::uint32_t kModelFileType = 1000047;
    // The tessellation tolerance the write log reports, in millimetres.
    static constexpr double kTessellationTolerance = 0.01;

    RkSerialization();
    explicit RkSerialization(RkgCountedObjectWithType* object);
    // A fresh serialization: nothing of `other` is taken over.
    RkSerialization(const RkSerialization& other);
    RkSerialization& operator=(const RkSerialization&) = delete;

    // Slots, continuing RKGEOM's in this order.
    ~RkSerialization() override;
    // The write context's version; RKGEOM's 8227 without a context.
    std::uint32_t GetVersion() const override;
    // Closes the section; the next name and graphics are written in full.
    std::uint32_t EndSection() override;
    // The narrow key text kept by SetOutputKey; empty when none was set.
    const char* GetOutputKeyText() const override;
    // The geometry set (an RkMapPtrToPtr) of the write context's current
    // topology item table; null without one.
    void* GetCollectedGeometry() const override;
    bool HasLegacyOption() const override;
    bool HasItemBlocks() const override;
    bool IsItemBlockMode() const override;
    // The UTF-8 form of the text as a narrow string.
    std::uint32_t WriteAnsiString(const char16_t* text) override;
    // The text through WriteWideString.
    std::uint32_t WriteString(const char16_t* text) override;
    // A presence bit, then below 4190 the UTF-16 code units as bytes (low
    // byte first), each an UnsignedInteger; from 4190 the UTF-8 byte count
    // and bytes. Old-form streams with a scrambler scramble the bytes.
    std::uint32_t WriteWideString(const char16_t* text) override;
    // The PRC base data of a curve or surface, from the RkSourceForRkg
    // attached to it: Bool has, then its attributes, name and identifier.
    std::uint32_t WriteBaseData(const void* object) override;
    virtual double GetBrepCompressionTolerance() const;
    // The third version field of the write context's file information; 0
    // without a context.
    virtual std::uint32_t GetSecondVersion() const;
    // The same third version field under the read side's name, so that a
    // gate reads alike in a writer and its reader; 0 without a context.
    std::uint32_t GetThirdVersion() const;
    // The write context's linked-item suppression byte; false without a
    // context.
    bool AreLinkedItemsSuppressed() const;
    virtual bool DelaysBrepData() const;
    virtual void SetDelayBrepData(bool delay);
    virtual void* GetServerModel() const;
    virtual bool IsTessellationSerialization() const;
    virtual bool IsGeometrySerialization() const;
    virtual std::uint32_t WriteEntityKey(const RkPRCAllBase* entity);
    // The item's index in the current context's tables (from 1), entered
    // in table 0 when new (isNew 1). Null, or no current context: 0, isNew 1.
    virtual std::uint32_t RegisterTopoItem(RkPRCAllBase* item, std::uint8_t* isNew);
    // 0 when not registered; enters nothing.
    virtual std::uint32_t FindTopoItemIndex(const RkPRCAllBase* item) const;
    // Boolean already-stored, then the index, or the item's PRC form when
    // new, or UnsignedInteger 0 for null.
    virtual std::uint32_t WriteTopoItemReference(RkPRCAllBase* item);
    virtual std::uint32_t WriteName(const RkString& name);
    virtual std::uint32_t WriteGraphics(const RkGraphics& graphics);
    // The header block, the file structures' descriptions, the model-file
    // start and `endOffset`; with an end of 0 (the first write) the
    // uncompressed files follow.
    virtual std::uint32_t WritePrcHeader(std::uint32_t endOffset);
    std::uint32_t WriteFileHeader(std::uint32_t endOffset) { return WritePrcHeader(endOffset); }
    // From 6300 the PRC type code of the type id (0, traced, for a type
    // without one); below 6300 the type id itself.
    virtual std::uint32_t WriteTypeCode(std::uint32_t type);
    // As RegisterTopoItem, in tables 1 and 2.
    virtual std::uint32_t RegisterTopoItemCategory1(RkPRCAllBase* item, std::uint8_t* isNew);
    virtual std::uint32_t RegisterTopoItemCategory2(RkPRCAllBase* item, std::uint8_t* isNew);
    using RkgSerialization::RegisterTopoItemCategory1;
    using RkgSerialization::RegisterTopoItemCategory2;

    using RkgSerialization::WriteAnsiString;
    // A narrow text or null, as RkDeserialization::ReadAnsiString reads it:
    // Boolean present, UnsignedInteger byte count, one Character per byte.
    std::uint32_t WriteAnsiString(const char* text);
    using RkgSerialization::WriteString;
    // A string as RkDeserialization::ReadString reads it back.
    std::uint32_t WriteString(const RkString& text);
    // Hands the key to the output and keeps its narrow copy: 0, or -1 when
    // the output or the block refuses it.
    std::int32_t SetOutputKey(const RkString& text);

    // Topology items numbered per kind in the write context's current item
    // table; without a write context or a current table nothing happens,
    // lookups give -1, null or orientation 0.
    void RegisterWrittenVertex(const void* item);
    void RegisterWrittenEdge(const void* item);
    void RegisterWrittenCoEdge(const void* item);
    void RegisterWrittenCurve(const void* item);
    void RegisterWrittenSurface(const void* item);
    void RegisterWrittenLoop(const void* item);
    void RegisterWrittenFace(const void* item);
    void RegisterWrittenShell(const void* item);
    void RegisterWrittenConnex(const void* item);
    std::int32_t FindWrittenTopoIndex(const void* item) const;
    std::int32_t FindWrittenTopoIndex(std::uint8_t kind, const void* item) const;
    RkTopoContext* GetCurrentTopoContext() const;
    RkShell* GetCurrentShell() const;
    RkMapPtrToPtr* GetCurrentCoEdgeToFaceMap() const;
    std::uint8_t GetCurrentFaceOrientation() const;

    // Makes this serialization write a sub-file of `parent` through `context`.
    void InitFromParent(const RkSerialization& parent, RkSerializationWriteContext* context);

    RkgCountedObjectWithType* GetBoundObject() const noexcept { return boundObject; }
    // The bound object when it is a model file or a file structure (they share
    // the kind), else null.
    RkPRCAllBase* GetModelFile() const;
    RkSerializationWriteContext* GetRootWriteContext() const noexcept { return rootWriteContext; }
    RkSerializationWriteContext* GetWriteContext() const noexcept { return writeContext; }
    // The context is not owned.
    void SetWriteContext(RkSerializationWriteContext* context) noexcept { writeContext = context; }
    // The current write context's no-index flag (SkipPictureIndices); false
    // without context. Writers of references to occurrences and pictures
    // then leave the index out.
    bool GetContextFlag() const noexcept { return writeContext != nullptr && writeContext->SkipPictureIndices != 0; }
    RkModelFileWriterDataPrc* GetWriterData() const noexcept { return writerData; }
    // Not owned.
    void SetWriterData(RkModelFileWriterDataPrc* data) noexcept { writerData = data; }
    RkProgressCounter& Progress() noexcept { return progress; }
    const RkProgressCounter& Progress() const noexcept { return progress; }
    RkXKSerialization& XKSerialization() noexcept { return xkSerialization; }
    const RkXKSerialization& XKSerialization() const noexcept { return xkSerialization; }
    RkStringCodingBlock& CodingBlock() noexcept { return codingBlock; }
    // The two XK factors of the compressed writers: the second becomes a,
    // the first b.
    RkSerialization& SetXKFactors(double a, double b) noexcept {
        xkSerialization.scale.secondFactor = a;
        xkSerialization.scale.firstFactor = b;
        return *this;
    }
    const RkString& GetCurrentName() const noexcept { return currentName; }
    // The next name equal to `name` is written as the shortcut.
    void SetCurrentName(const RkString& name) noexcept { currentName = name; }
    const RkGraphics& GetCurrentGraphics() const noexcept { return currentGraphics; }
    void SetCurrentGraphics(const RkGraphics& graphics) noexcept { currentGraphics = graphics; }
    double GetItemScale() const noexcept { return itemScale; }
    double GetUnitScale() const noexcept { return unitScale; }
    void SetScales(double item, double unit) noexcept {
        itemScale = item;
        unitScale = unit;
    }

    // The caller's table gives a cancel flag that is set.
    bool IsCancelRequested() const;
    // The caller's cancel flag is set, or the output failed.
    bool IsInterrupted() const;
    // 0, or the library's result code for the output's failure.
    std::int32_t GetWriteResultCode() const;
    // The caller's table observes the progress and becomes the process-wide
    // output table; its last entry, when not null, points at the cancel flag.
    void SetPrintFunctions(RkOutputFunctions* table);

    // The geometry serializer's mode (0 full, 1 face surfaces only, 2 all but
    // surfaces); 0 for every other serializer.
    std::int32_t GetGeometryMode() const noexcept { return geometryMode; }
    void SetGeometryMode(std::int32_t mode) noexcept { geometryMode = mode; }

    // The write context's short-mode byte is set; false without a context.
    bool IsShortMode() const noexcept { return writeContext != nullptr && writeContext->ShortMode != 0; }

    bool IsBrepCompressed() const;
    bool IsTessellationCompressed() const;
    bool AlwaysWriteTessellation() const;
    bool IsNoBrep() const;

private:
    friend PALVEX_API std::uint32_t AttachSerializationContext(RkSerialization& stream,
                                                               RkSerializationWriteContext* context,
                                                               RkgCountedObjectWithType* object,
                                                               const RkgArray<RkString>* strings);

    // Null without a write context.
    const RkSerializationFileInfo* Info() const noexcept {
        return writeContext != nullptr ? &writeContext->FileInfo() : nullptr;
    }
    void ResetCurrentRecords();
    // The bytes scrambled when the block has a scrambler, in a work buffer.
    const std::uint8_t* Scrambled(const std::uint8_t* bytes, std::uint32_t count);

    RkXKSerialization xkSerialization;
    RkStringCodingBlock codingBlock;
    RkgCountedObjectWithType* boundObject = nullptr;
    RkSerializationWriteContext* rootWriteContext = nullptr;
    RkSerializationWriteContext* writeContext = nullptr;
    RkModelFileWriterDataPrc* writerData = nullptr;
    RkProgressCounter progress;
    double itemScale = 1.0;
    double unitScale = 1.0;
    RkString currentName;
    RkGraphics currentGraphics;
    std::int32_t geometryMode = 0;
};

// The stored bit array that `object` keeps under `key` (an additional-data
// entry of base type 12073): UnsignedInteger bit count, then the bits by
// 32-bit words. False, writing nothing, when there is none.
PALVEX_API bool WriteBitArray(RkSerialization& stream, std::uint32_t key, const RkgObjectWithAdditionalData* object);

// The swapped-out bytes of a B-rep can be copied into this stream as they are.
PALVEX_API bool CanReuseSwappedData(const RkSerialization& stream);

// Counts a written entity in the first statistics category it falls in, on
// the writer data's write log; nothing without a log, or while the write
// context has no linked context.
PALVEX_API void CountEntityForStatistics(RkSerialization& stream, RkgCountedObjectWithType* entity);
// The same count for a read entity, on the log of the load request the read
// reports into; only with that record attached and, in a read context, with
// the context's statistics target set. A B-rep model counts exactly only when
// read with its exact data (`exact`) under an exact read mode.
PALVEX_API void CountReadEntityForStatistics(RkDeserialization& stream, RkgCountedObjectWithType* entity,
                                             std::uint8_t exact);

// Prints, through the error output, the message of the output's failure.
PALVEX_API void ReportPrcWriteError(const RkSerialization& stream);
// Prints the write log's header and the options the write uses.
PALVEX_API void LogPrcWriteSettings(const RkSerialization& stream, const RkString& modelName);
// Prints the write log's summary and statistics after a good write.
PALVEX_API void LogPrcWriteStatistics(const RkSerialization& stream);

// The header block of one file structure, then its uncompressed files.
PALVEX_API void WritePrcFileStructureHeader(RkSerialization& stream);
// The write context's uncompressed files: raw count, then per file raw size
// and bytes; a raw bitmap deflated (size 0 when that fails).
PALVEX_API void WriteUncompressedFiles(RkSerialization& stream);

// Binds the serialization to its write context and the object written before
// anything is written. From 6300 a model file's product tree is split into
// sub-files (unless the context writes item blocks); below 6300 the old-form
// preamble, the strings and the referenced files follow. Answers 1.
PALVEX_API std::uint32_t AttachSerializationContext(RkSerialization& stream, RkSerializationWriteContext* context,
                                                    RkgCountedObjectWithType* object,
                                                    const RkgArray<RkString>* strings);
