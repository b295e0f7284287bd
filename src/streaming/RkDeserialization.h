#pragma once
// The reader every PRC stream of the library is read through: RKGEOM's bit
// stream with what the entity readers share while they read (the read
// context, the object being filled, the header record, the name and graphics
// the next entity may take over, the caller's load record and output table).
// Members on other floors (see docs/layout.md): serialization/geometry, serialization/items, serialization/product.

#include <cstdint>
#include <string>

#include "base/RkGraphics.h"
#include "base/runtime/RkProgressCounter.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkSchemaInterpreter.h"
#include "streaming/RkStringCodingBlock.h"
#include "streaming/RkXKDeserialization.h"
#include "model/options/RkInfoLoadFile.h"

class RkDeserializationContext;
class RkgAdditionalData;
class RkInfoLoadFile;
class RkPRCAllBase;
class RkgCountedObject;
class RkgObjectWithAdditionalData;
class RkMapPtrToPtr;
class RkShell;
class RkTopoContext;
struct RkOutputFunctions;

// Read status codes of a load request.
constexpr std::int32_t kPrcReadFine = 0;
constexpr std::int32_t kPrcReadSystemError = -1002;
constexpr std::int32_t kPrcReadNotPrc = -1003;
constexpr std::int32_t kPrcReadNoMemory = -1004;
constexpr std::int32_t kPrcReadCorrupted = -1006;
constexpr std::int32_t kPrcReadVersionNotSupported = -1007;
constexpr std::int32_t kPrcReadDecompression = -1011;
constexpr std::int32_t kPrcReadUndocumented = -1099;

// The additional-data key under which an entity keeps its unread user data.
constexpr std::uint32_t kPrcUserDataKey = 10152;

namespace palvex::detail {
// What a read is in the middle of, and the same facts frozen at the first
// failure: the report of that failure says where it happened, not where the
// unwinding had got to.
struct PrcReadPlace {
    RkReadSection Section = RkReadSection::kNone;
    std::uint32_t EntityType = 0;
    bool Frozen = false;
    RkReadSection FailedSection = RkReadSection::kNone;
    std::uint32_t FailedEntityType = 0;
    std::uint64_t SectionByte = 0;
    std::uint64_t BitOffset = 0;
    bool NotReadYet = false;
    // Set bits followed the last field of a section read whole.
    bool NotConsumed = false;
    // Why content that decodes breaks the format, when a reader saw it.
    std::string Reason;
};
}  // namespace palvex::detail

class PALVEX_API RkDeserialization : public RkgDeserialization {
public:
    // The load request a read reports into, and whether it is attached.
    struct StatusRecordSlot {
        RkInfoLoadFile* Record = nullptr;
        std::uint8_t Attached = 0;
    };
    // Only the table is used.
    struct OutputCallbackRecord {
        const RkOutputFunctions* Table = nullptr;
        std::uint8_t Flag = 0;
        std::uint32_t Value1 = 0;
        std::uint32_t Value2 = 0;
    };

    RkDeserialization();
    explicit RkDeserialization(RkgInputBuffer* input);
    explicit RkDeserialization(RkgInputSource* source);
    RkDeserialization(RkgInputSource* source, std::uint32_t size, std::uint8_t legacy);
    RkDeserialization(const std::uint8_t* bytes, std::uint32_t size, std::uint8_t legacy);

    // Neither the read context nor the owner is deleted.
    ~RkDeserialization() override;

    virtual bool IsLegacyOptionSet() const;
    virtual bool IsFileOptionSet() const;
    virtual bool IsImmediateResolution() const;
    // A geometry object introduced by its own-format type id.
    using RkgDeserialization::ReadGeometryObject;
    virtual std::uint32_t ReadGeometryObject(RkgCountedPtr<RkgCountedObject>& out);
    // The key text carried from a file to the deserializations of its sub-files.
    virtual char* GetHeaderTextBuffer();
    // Also forgets the current name and graphics.
    std::uint32_t EndSection() override;
    // Ends a section whose entities are all read: what follows its last field
    // may only be zero padding, else the read is damaged there ("section not
    // consumed", at the bit its content ended). The status.
    std::uint32_t FinishSection();
    std::uint32_t GetVersion() const override;
    virtual std::uint32_t StoreListEntity2(RkPRCAllBase* entity, std::uint32_t index);
    virtual std::uint32_t StoreListEntity3(RkPRCAllBase* entity, std::uint32_t index);
    virtual RkPRCAllBase* GetListEntity2(std::uint32_t index);
    virtual RkPRCAllBase* GetListEntity3(std::uint32_t index);
    // The base data of an entity and its attributes.
    virtual std::uint32_t ReadBaseDataWithAttributes(RkPRCAllBase& entity);
    // The base data of a curve or surface, through ReadBaseData.
    std::uint32_t ReadBaseDataWithAttributes(RkgGeometry* object) override;
    // What the stream's schema of the type describes, after the known fields.
    virtual std::uint32_t ReadSchemaForType(std::uint32_t type);
    std::uint32_t ReadSchemaData(std::uint32_t type) { return ReadSchemaForType(type); }
    // The end-of-entity step the entity readers run after each class level
    // and for a code no factory makes: the same step by its readers' name.
    std::uint32_t ReadEntityEnd(std::uint32_t type) { return ReadSchemaForType(type); }
    std::uint32_t ExecuteSchema(const RkgArray<std::uint32_t>& tokens) override;
    // A narrow optional text into a new[] buffer the caller owns (null when absent).
    virtual std::uint32_t ReadAnsiString(char*& out);
    std::uint32_t ReadOptionalText(char*& out) { return ReadAnsiString(out); }
    virtual std::uint32_t ReadString(RkString& out);
    virtual void FlagReadParameters(std::uint8_t flag);
    virtual std::uint32_t GetSecondVersion() const;
    // The compression version below 6300, else the version.
    virtual std::uint32_t GetReadVersion() const;
    virtual std::uint32_t GetThirdVersion() const;
    virtual bool IsSpareQueryA() const;
    virtual bool IsSpareQueryB() const;
    virtual std::uint32_t StoreListEntity1(RkPRCAllBase* entity, std::uint32_t index);
    virtual RkPRCAllBase* GetListEntity1(std::uint32_t index);
    // An index that names no curve or surface read before fails the read
    // damaged there, with the reason.
    RkgCountedObjectWithType* FindReadGeometry(std::uint32_t index) override;
    virtual std::uint32_t ReadFileStructureReference(RkgCountedPtr<RkPRCAllBase>& out);
    virtual std::uint32_t ReadGraphics(RkGraphics& out);
    // The model file's header and its file-structure table.
    virtual std::uint32_t ReadPrcHeader();
    std::uint32_t ReadModelFileStructures() { return ReadPrcHeader(); }
    std::uint32_t ReadFileHeader() { return ReadPrcHeader(); }
    virtual std::uint32_t ReadObjectByTypeId(RkgCountedPtr<RkgCountedObject>& out);
    // A type code, then the entity of that type; 0 is no entity and success.
    virtual std::uint32_t ReadFatherEntity(std::uint32_t* type, RkgCountedPtr<RkPRCAllBase>& out);
    virtual std::uint32_t ReadFileStructureSections();
    // A name as RkSerialization::WriteName wrote it; 1, or 0 with status 1.
    virtual std::uint32_t ReadName(RkString& out);
    // Closes the open section and moves the input to the header section of
    // file structure `index`, or to the model-file data for the index equal
    // to the number of file structures. The new position; 0xFFFFFFFF without
    // read context, past that number or when the input cannot move.
    virtual std::uint32_t SeekFileStructure(std::uint32_t index);
    // Families 140 (a topology item), 230 (a representation item) and 502 (a
    // markup) are the library's; others RKGEOM's. The entity is handed out
    // with count 0 unless something else holds it.
    std::uint32_t ReadEntity(std::uint32_t family, RkgCountedObjectWithType*& out, void* extra) override;
    // A client's stream may carry on tessellations the client made before
    // (they are then handed to the tessellation read as its results); the
    // library's own never does.
    virtual bool KeepsStoredTessellation() const;
    // The geometry deserializer, which reads a body's geometry apart from its
    // topology, answers true; the B-rep data record then carries its mode.
    virtual bool IsGeometryDeserialization() const;
    // A tessellation stream, which carries a tessellation in two parts that
    // are read apart (TessellationPart, 0 or 1); the library's own
    // deserialization is none.
    virtual bool IsTessDeserialization() const;

    // The topology item tables of the context being read under the names of
    // the geometry-section registry.
    RkPRCAllBase* GetTopoItem(std::uint32_t index) { return GetListEntity1(index); }
    RkPRCAllBase* GetTopoItemCategory1(std::uint32_t index) { return GetListEntity2(index); }
    RkPRCAllBase* GetTopoItemCategory2(std::uint32_t index) { return GetListEntity3(index); }
    std::uint32_t AddTopoItem(RkPRCAllBase* item, std::uint32_t position) { return StoreListEntity1(item, position); }
    std::uint32_t AddTopoItemCategory1(RkPRCAllBase* item, std::uint32_t position) {
        return StoreListEntity2(item, position);
    }
    std::uint32_t AddTopoItemCategory2(RkPRCAllBase* item, std::uint32_t position) {
        return StoreListEntity3(item, position);
    }
    // The context whose content is being read: from 6300 the current
    // geometry record's; null without one.
    RkTopoContext* TopoContext() const;

    // Header record, owner, output table, load record and spare flag from the
    // other; binds `context`.
    std::uint32_t InheritFrom(const RkDeserialization& other, RkDeserializationContext* context);
    // The owner when it is a model file or a file structure.
    RkPRCAllBase* GetModelFile() const;
    RkInfoLoadFile* GetStatusRecord() const noexcept { return statusRecord.Record; }
    StatusRecordSlot* GetStatusRecordSlot() noexcept { return &statusRecord; }
    bool IsInterrupted() const;
    // Also installs the table as the process-wide output functions.
    void SetOutputCallbacks(const RkOutputFunctions* table);
    // The host's table, which also observes the progress; null without one.
    const RkOutputFunctions* GetOutputCallbacks() const noexcept { return outputCallbacks.Table; }
    void SetPrintFunctions(const RkOutputFunctions* table) { SetOutputCallbacks(table); }
    std::int32_t GetReadStatusCode() const;
    void BeginReadLog();
    void BeginPrcReadLog() { BeginReadLog(); }
    void EndReadLog();
    // What RkSerialization::WriteBaseData wrote: the attributes become the
    // object's list and the rest an RkSourceForRkg attached to it. 1, or 0
    // after a trace; nothing attached before is removed on failure.
    std::uint32_t ReadBaseData(RkgGeometry* object);
    // True without a read context.
    bool IsBitArrayOnly() const;
    // The read context's item-block flag; false without a context.
    bool IsItemBlockMode() const;
    // The read context's short-mode byte is set; false without a context.
    bool IsShortMode() const noexcept;
    bool AllowsSwapDuringRead() const noexcept { return true; }
    // The mode the last B-rep data record read by a geometry deserializer
    // gave (0 full, 1 face surfaces only, 2 all but surfaces).
    std::int32_t GetGeometryMode() const noexcept { return geometryMode; }
    void SetGeometryMode(std::int32_t mode) noexcept { geometryMode = mode; }
    // Counts the faces read; its observer is the host's output table.
    RkProgressCounter& Progress() noexcept { return progress; }

    RkDeserializationContext* GetReadContext() const noexcept { return readContext; }
    void SetReadContext(RkDeserializationContext* context) noexcept { readContext = context; }
    RkPRCAllBase* GetOwner() const noexcept { return owner; }
    void SetOwner(RkPRCAllBase* entity) noexcept { owner = entity; }
    PrcHeaderRecord& HeaderRecord() noexcept { return headerRecord; }
    const PrcHeaderRecord& HeaderRecord() const noexcept { return headerRecord; }
    RkXKDeserialization& XKDeserialization() noexcept { return xkDeserialization; }
    RkString& CurrentName() noexcept { return currentName; }
    void SetCurrentName(const RkString& name) noexcept { currentName = name; }
    RkGraphics& CurrentGraphics() noexcept { return currentGraphics; }
    // Sets `code` on the input unless a status is already set.
    void Fail(std::uint32_t code);
    // The place shared with the streams that inherited from this one.
    palvex::detail::PrcReadPlace& ReadPlace() noexcept { return *place; }
    // Freezes the place once, when the input has a status.
    void FreezeReadPlace();
    // A well-formed entity of `type` this version has no reader for: status
    // 1, the place frozen and marked; answers 0 after a trace.
    std::uint32_t FailNotReadYet(std::uint32_t type);
    // Content that decodes but breaks a rule of the format: status 1, the
    // place frozen with `reason` (one line) when this is the first failure;
    // answers 0 after a trace.
    std::uint32_t FailDamaged(const std::string& reason);
    // Topology items by kind in the read context's current item table;
    // without a read context or a current table nothing is appended and the
    // lookups give null or orientation 0.
    void AddVertex(void* item);
    void AddEdge(void* item);
    void AddCoEdge(void* item);
    void AddCurve(void* item);
    void AddSurface(void* item);
    void AddLoop(void* item);
    void AddFace(void* item);
    void AddShell(void* item);
    void AddConnex(void* item);
    void* GetVertexByIndex(std::uint32_t index) const;
    void* GetEdgeByIndex(std::uint32_t index) const;
    void* GetCoEdgeByIndex(std::uint32_t index) const;
    void* GetCurveByIndex(std::uint32_t index) const;
    void* GetSurfaceByIndex(std::uint32_t index) const;
    void* GetLoopByIndex(std::uint32_t index) const;
    void* GetFaceByIndex(std::uint32_t index) const;
    void* GetShellByIndex(std::uint32_t index) const;
    void* GetConnexByIndex(std::uint32_t index) const;
    RkShell* GetCurrentShell() const;
    RkMapPtrToPtr* GetCurrentCoEdgeToFaceMap() const;
    std::uint8_t GetCurrentFaceOrientation() const;

    // One additional-data entry by its type id; type 0 is no entry. 1, or 0
    // with status 1 (2 for the id that stands for a failed creation).
    std::uint32_t ReadAdditionalData(RkgCountedPtr<RkgAdditionalData>& out);
    // The key bytes of an entity of another file structure (UnsignedInteger
    // count, one Character per byte) and the entity they name there: 1 (also
    // when nothing matches, `out` then null), or 0 with status 1.
    // A type written by type: below 6300 the type id, from 6300 a PRC type
    // code turned into its type id. 1, or 0 (traced) for a failed read, an
    // unknown code or a type other than `expected` (when not 0).
    std::uint32_t ReadTypeCode(std::uint32_t* type, std::uint32_t expected);
    std::uint32_t ReadEntityKey(std::int32_t fileStructureIndex, std::uint32_t entityIndex,
                                RkgCountedPtr<RkPRCAllBase>& out);

    // Set: the native model-file reader of streams below 6131 leaves the
    // product occurrences unbuilt from the product definitions.
    std::uint8_t NoStructureBuild = 0;
    SchemaRunBounds SchemaBounds;
    // The part of a tessellation stream being read, set by the reader of the
    // tessellation parameters; looked at only when IsTessDeserialization.
    std::uint32_t TessellationPart = 0;

private:
    void BindMembers() noexcept;

    RkXKDeserialization xkDeserialization;
    PrcHeaderRecord headerRecord;
    RkPRCAllBase* owner = nullptr;
    RkDeserializationContext* readContext = nullptr;
    OutputCallbackRecord outputCallbacks;
    RkString currentName;
    RkGraphics currentGraphics;
    StatusRecordSlot statusRecord;
    RkProgressCounter progress;
    std::int32_t geometryMode = 0;
    palvex::detail::PrcReadPlace ownPlace;
    palvex::detail::PrcReadPlace* place = &ownPlace;
};

namespace palvex::detail {
// Notes the section and the entity type a read enters (kNone and 0 keep the
// ones noted) and puts the previous ones back when it leaves.
class ReadPlaceScope {
public:
    ReadPlaceScope(RkDeserialization& stream, RkReadSection entered, std::uint32_t entity) noexcept
        : place(stream.ReadPlace()), previousSection(place.Section), previousType(place.EntityType) {
        if (entered != RkReadSection::kNone) {
            place.Section = entered;
        }
        if (entity != 0) {
            place.EntityType = entity;
        }
    }
    ReadPlaceScope(const ReadPlaceScope&) = delete;
    ReadPlaceScope& operator=(const ReadPlaceScope&) = delete;
    ~ReadPlaceScope() {
        place.Section = previousSection;
        place.EntityType = previousType;
    }

private:
    PrcReadPlace& place;
    RkReadSection previousSection;
    std::uint32_t previousType;
};
}  // namespace palvex::detail

// Reports the input status into the attached load request: its code and one
// message through the error-print function. Nothing on a cancel or without
// a request.
PALVEX_API void ReportPrcReadError(RkDeserialization& deserialization);
// An entity's user data (a bit count and the bits) kept unread on `object`
// under `key`; 1, or 0 on a read failure.
PALVEX_API std::uint32_t ReadBitArray(RkDeserialization& deserialization, std::uint32_t key,
                                      RkgObjectWithAdditionalData* object);
PALVEX_API std::uint32_t WriteBigEndianUInt32(std::uint32_t value, std::uint8_t* bytes);
PALVEX_API std::uint32_t ReadBigEndianUInt32(const std::uint8_t* bytes);

namespace palvex::detail {
// The read status code of an input status.
PALVEX_API std::int32_t PrcReadStatusCode(std::uint32_t inputStatus);
// Fails the read damaged where it stands for an index read there that names
// no entry, with `reason`; `referringType`, when not 0, names the entity
// that holds the index in place of the one being read. 0.
PALVEX_API std::uint32_t FailDanglingIndex(RkDeserialization& stream, std::uint32_t referringType,
                                           const std::string& reason);
// Fails the read damaged with `message` for something checked after it was
// read: when this is the first failure and a place was recorded (section not
// 0), the failure names that place rather than where the read stands. 0.
PALVEX_API std::uint32_t FailDamagedAtRecordedPlace(RkDeserialization& stream, const std::string& message,
                                                    std::uint8_t section, std::uint32_t entityType,
                                                    std::uint64_t sectionByte, std::uint64_t bitOffset);
// Traces a read failure where it happens; answers 0.
#define PALVEX_TRACE_READ() TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__))
// Marks the stream damaged (status 1 unless one is set), then traces; 0.
#define PALVEX_READ_DAMAGED(stream) ((stream).Fail(kRkgInputDamaged), PALVEX_TRACE_READ())
}  // namespace palvex::detail
