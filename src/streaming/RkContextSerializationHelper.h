#pragma once
// The topological contexts of one file structure as the geometry sections
// number them: contexts and the bodies of each from 1, the topology items a
// context shares between its bodies, and, while reading, the body references
// of the tree section that wait for the geometry.
// Members on other floors (see docs/layout.md): serialization/topology.

#include <cstdint>
#include <string>

#include "base/util/RkMapPtrToPtr.h"
#include "base/RkPRCAllBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkTopoContextRecord.h"

class RkBody;
class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;
class RkTopoContext;

// A body reference read before the body: context and body index from 1, and
// the item that refers (not counted). Where it was read (the entity type, the
// byte its section starts at and the bits read into it) names the place of a
// reference that turns out to name no body.
struct PALVEX_API RkPendingBodyReference {
    std::uint32_t ContextIndex = 0;
    std::uint32_t BodyIndex = 0;
    RkPRCAllBase* Item = nullptr;
    std::uint8_t Section = 0;
    std::uint32_t EntityType = 0;
    std::uint64_t SectionByte = 0;
    std::uint64_t BitOffset = 0;
};

// Sizes a map for `count` entries: 0 leaves it alone, 1 (when allowed) gives
// one bucket, up to 10 gives 13, up to 100 gives 133; larger counts keep the
// default table (allocated on first use), or with `sized` get a table of a
// prime near count / 4. Small tables are allocated at once.
PALVEX_API void SizeMapForCount(RkMapPtrToPtr& map, std::uint32_t count, bool singleAllowed, bool sized = false);

// The empty body that a referring item of this kind holds (its own type id,
// not its bases'): B-rep data for B-rep models, planes, references on
// topology and the legacy B-reps and surfaces; a single wire body for curves;
// none otherwise. Always 1.
PALVEX_API std::uint32_t CreateBodyForItem(const RkPRCAllBase* item, RkgCountedPtr<RkBody>& out);

// Embedded in every write and read context. The helper owns its records.
class PALVEX_API RkContextSerializationHelper {
public:
    RkContextSerializationHelper();
    RkContextSerializationHelper(const RkContextSerializationHelper&) = delete;
    RkContextSerializationHelper& operator=(const RkContextSerializationHelper&) = delete;
    virtual ~RkContextSerializationHelper();

    // The item tables of the current record; indices count from 1. Null
    // without current record, for 0 or past the table.
    virtual RkPRCAllBase* GetTopoItem(std::uint32_t index) const;
    virtual RkPRCAllBase* GetTopoItemCategory1(std::uint32_t index) const;
    virtual RkPRCAllBase* GetTopoItemCategory2(std::uint32_t index) const;
    // Position 0 appends and answers the 0-based position; a position inside
    // the table replaces another object there; a larger one changes nothing.
    // Both answer the position; 0 without current record.
    virtual std::uint32_t AddTopoItem(RkPRCAllBase* item, std::uint32_t position);
    virtual std::uint32_t AddTopoItemCategory1(RkPRCAllBase* item, std::uint32_t position);
    virtual std::uint32_t AddTopoItemCategory2(RkPRCAllBase* item, std::uint32_t position);
    // The entries of the current record's topology item table (null ones
    // too); 0 without current record.
    std::uint32_t TopoItemCount() const;

    // Write side: the index of the item in the current record, registered in
    // `table` when new (isNew 1). One index per item whatever its table. Null
    // or no current record: 0 with isNew 1.
    std::uint32_t RegisterItem(std::uint32_t table, RkPRCAllBase* item, std::uint8_t& isNew);
    // 0 when absent or without current record.
    std::uint32_t FindItemIndex(const RkPRCAllBase* item) const;

    // Enters the body's context (a new record runs the context's PRC
    // preparation) and the body. 1, or 0 with a trace for a null body or one
    // without context.
    std::uint32_t RegisterBody(RkSerializationWriteContext& context, RkBody* body, double unitFactor,
                               double itemScale);
    // Both indices 0 first; 0xFFFFFFFF without context or for one not
    // registered; else 0 with the context index and the body index (0 when
    // the body is not registered).
    std::uint32_t GetBodyReference(const RkBody* body, std::uint32_t& contextIndex, std::uint32_t& bodyIndex) const;
    RkBody* GetBody(std::uint32_t contextIndex, std::uint32_t bodyIndex) const;
    // As GetBody, but a record without body there gets a new empty one for
    // the item, attached to the record's context.
    RkBody* GetOrCreateBody(const RkPRCAllBase* item, std::uint32_t contextIndex, std::uint32_t bodyIndex);
    // The position of the new entry; `stream`, when given, notes where it is.
    std::uint32_t AddPendingBodyReference(std::uint32_t contextIndex, std::uint32_t bodyIndex, RkPRCAllBase* item,
                                          RkDeserialization* stream = nullptr);
    // Gives the item its body (made when `create` is set and there is none).
    // Without a stream a missing body is no failure: 1, the item without
    // body. A body of the wrong class for the item: a trace and 0. The
    // stream, when given, counts a B-rep model read with its exact data.
    std::uint32_t ResolveBodyReference(RkDeserialization* stream, std::uint32_t contextIndex,
                                       std::uint32_t bodyIndex, RkPRCAllBase* item, std::uint8_t create);
    // Marks the geometry resolved, then resolves every pending reference in
    // order without creation; 0 at the first failure. A reference whose
    // context or body the section does not hold names nothing: the stream
    // fails damaged at the place the reference was read.
    std::uint32_t ResolvePendingBodyReferences(RkDeserialization* stream);
    // Every pending item that is a representation item can be shown without
    // its body: it has a tessellation of either kind, or is a plane.
    bool PendingItemsHaveTessellation() const;
    // The topology items of every record's context.
    std::uint32_t CountTopoItems() const;
    RkTopoContext* CurrentTopoContext() const;
    // The only record, or null.
    RkTopoContextRecord* GetSingleRecord() const;

    const RkgArray<RkTopoContextRecord*>& Records() const noexcept { return records; }
    RkTopoContextRecord* GetCurrentRecord() const noexcept { return currentRecord; }
    void SetCurrentRecord(RkTopoContextRecord* record) noexcept { currentRecord = record; }
    RkgArray<RkPendingBodyReference>& PendingBodyReferences() noexcept { return pending; }
    const RkgArray<RkPendingBodyReference>& PendingBodyReferences() const noexcept { return pending; }
    bool IsGeometryResolved() const noexcept { return geometryResolved != 0; }

    // The geometry section's list of contexts and their bodies.
    std::uint32_t WriteTopoContexts(RkSerialization& stream);
    std::uint32_t ReadTopoContexts(RkDeserialization& stream);
    // The extra-geometry section's content: per context its summary and its
    // face graphics. From 7045 the read gives the references that wait their
    // bodies from the summary when the geometry has not been read.
    std::uint32_t WriteExtraGeometry(RkSerialization& stream);
    std::uint32_t ReadExtraGeometry(RkDeserialization& stream);
    std::uint32_t ApplySummaryToPendingReferences(RkDeserialization& stream);
    // The one context of a swap file, into a helper without records.
    std::uint32_t ReadSingleTopoContext(RkDeserialization& stream);

protected:
    // The record list grows to `count` with null entries; the read record at
    // an index, made when missing.
    void GrowRecords(std::uint32_t count);
    RkTopoContextRecord* ReadRecordAt(std::uint32_t index);

private:
    RkgArray<RkgCountedPtr<RkPRCAllBase>>* CurrentTable(std::uint32_t table) const;
    RkPRCAllBase* GetFromTable(std::uint32_t table, std::uint32_t index) const;
    std::uint32_t AddToTable(std::uint32_t table, RkPRCAllBase* item, std::uint32_t position);

    RkMapPtrToPtr contextMap;
    RkgArray<RkTopoContextRecord*> records;
    RkTopoContextRecord* currentRecord = nullptr;
    RkgArray<RkPendingBodyReference> pending;
    std::uint8_t geometryResolved = 0;
};

namespace palvex::detail {
// Fails the read damaged at the place the reference was read (not where the
// section that lacks its body ends), saying what it names no body of. 0.
PALVEX_API std::uint32_t FailDanglingBodyReference(RkDeserialization& stream, const RkPendingBodyReference& reference,
                                                   const std::string& what);
}  // namespace palvex::detail

// Sorts the pending references by context index, then body index, and
// checks every context index against 1..count (an empty list passes). With
// a stream, a context index outside fails it damaged at the reference's place.
PALVEX_API std::uint32_t ValidatePendingBodyReferences(RkgArray<RkPendingBodyReference>& pending,
                                                       std::uint32_t contextCount,
                                                       RkDeserialization* stream = nullptr);
// 10, 0 or -10 as a's context index is greater, equal or smaller, plus 1, 0
// or -1 for the body indices.
PALVEX_API std::int32_t ComparePendingBodyReferences(const RkPendingBodyReference& a,
                                                     const RkPendingBodyReference& b);
