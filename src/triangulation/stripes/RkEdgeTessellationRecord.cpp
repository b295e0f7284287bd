/*
 * Keeps one record per edge so that a later face can reuse its samples and stripes. RecordEdge
 * stores a record stamped with the map's UseCount, and FindEdge compares that stamp with the
 * current count to decide whether the record is returned as it is, returned with its pool indices
 * reset, or dropped. Records are kept in EdgeRecordMap, while KeyMap separately numbers edges from
 * 0. Methods here that drop a record go through DeleteRecord, which keeps madeRecords and
 * liveMadeRecords in step.
 */
#include "triangulation/stripes/RkEdgeTessellationRecord.h"

#include <memory>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgMemory.h"

// madeSlot stays kNotMade here; RecordEdge sets it once the record enters the map's list.
RkEdgeTessellationRecord::RkEdgeTessellationRecord(const RkgArray<RkTessSamplePoint>& samples,
                                                   std::uint32_t generation, std::uint8_t hasUVCurve,
                                                   RkStripe* firstStripe, const RkgSurface* surface)
    : hasUVCurve(hasUVCurve), surface(surface), generation(generation) {
    points.Reserve(samples.size);
    for (std::uint32_t i = 0; i < samples.size; ++i) {
        points.Append(samples.data[i]);
    }
    // Readers walk every stripe of a record: a null one is never stored.
    if (firstStripe != nullptr) {
        stripes.Append(RkgCountedPtr<RkStripe>(firstStripe));
    }
}

RkEdgeTessellationRecord::~RkEdgeTessellationRecord() {
    faceTessData = nullptr;
    stripes.Clear();
    points.Clear();
}

namespace palvex::detail {

// The value must be the address of the base object, since it is deleted through that type.
// EdgeRecordOf reverses the same two casts in the opposite order; casting the integer straight to
// the record type would be wrong wherever the two addresses differ.
std::uintptr_t EdgeRecordValue(RkEdgeTessellationRecord* record) noexcept {
    return reinterpret_cast<std::uintptr_t>(static_cast<RkMemoryManageableObject*>(record));
}

RkEdgeTessellationRecord* EdgeRecordOf(std::uintptr_t value) noexcept {
    return static_cast<RkEdgeTessellationRecord*>(reinterpret_cast<RkMemoryManageableObject*>(value));
}

std::int32_t EdgeIndexOf(RkEdgeTessellationMap& map, const RkEdge* edge) {
    if (map.KeyMap == nullptr) {
        RaiseStrongAssert();
    }
    RkMapPtrToPtr& keys = *map.KeyMap;
    const std::uintptr_t before = keys.GetCount();
    std::uintptr_t& index = keys[reinterpret_cast<std::uintptr_t>(edge)];
    // A grown count, not a zero value, shows that the edge is new, because 0 is a valid index.
    // With three edges known, a fourth raises the count from 3 to 4 and gets index 3.
    if (keys.GetCount() != before) {
        index = before;
    }
    return static_cast<std::int32_t>(index);
}

}  // namespace palvex::detail

using palvex::detail::EdgeRecordOf;

// Does not touch EdgeRecordMap: the caller must already have removed or overwritten the edge's
// entry.
void RkEdgeTessellationMap::DeleteRecord(RkEdgeTessellationRecord* record) {
    const std::uint32_t slot = record->madeSlot;
    if (slot < madeRecords.size() && madeRecords[slot] == static_cast<RkMemoryManageableObject*>(record)) {
        // The slot is nulled, not erased, so the madeSlot of later records still points at their
        // own entries. A record with kNotMade fails the size test and leaves the live count alone.
        madeRecords[slot] = nullptr;
        --liveMadeRecords;
    }
    delete record;
}

void RkEdgeTessellationMap::DeleteMaps() {
    delete EdgeRecordMap;
    EdgeRecordMap = nullptr;
    delete KeyMap;
    KeyMap = nullptr;
}

std::int32_t RkEdgeTessellationMap::AssignIndex(const RkEdge* edge) {
    if (KeyMap == nullptr) {
        RaiseStrongAssert();
    }
    // Read before the insertion, which raises the count: the first edge gets 0, the second 1. The
    // edge must not have an index yet.
    const std::uintptr_t index = KeyMap->GetCount();
    (*KeyMap)[reinterpret_cast<std::uintptr_t>(edge)] = index;
    return static_cast<std::int32_t>(index);
}

std::int32_t RkEdgeTessellationMap::GetIndex(const RkEdge* edge) const {
    std::uintptr_t index = 0;
    if (KeyMap == nullptr || !KeyMap->Lookup(reinterpret_cast<std::uintptr_t>(edge), index)) {
        return -1;
    }
    return static_cast<std::int32_t>(index);
}

// The returned pointer and found must be read together: a record with found 1 is from this run, a
// record with found 0 is an older one whose points can be reused, and null means there is none.
// For an unknown edge neither found nor the outputs are written, so the caller must initialise
// them. The stripes and face data handed out belong to the record and last only as long as it
// does.
RkEdgeTessellationRecord* RkEdgeTessellationMap::FindEdge(const RkEdge* edge, std::uint8_t& found,
                                                          RkgArray<RkgCountedPtr<RkStripe>>** stripes,
                                                          const RkgSurface** surface, std::uint8_t* hasUVCurve,
                                                          RkSolidFaceTessData** faceTessData) {
    std::uintptr_t value = 0;
    if (EdgeRecordMap == nullptr || !EdgeRecordMap->Lookup(reinterpret_cast<std::uintptr_t>(edge), value)) {
        return nullptr;
    }
    RkEdgeTessellationRecord* const record = EdgeRecordOf(value);
    found = 1;
    if (hasUVCurve != nullptr) {
        *hasUVCurve = record->hasUVCurve;
    }
    if (stripes != nullptr) {
        *stripes = &record->stripes;
    }
    if (surface != nullptr) {
        *surface = record->surface;
    }
    if (faceTessData != nullptr) {
        *faceTessData = record->faceTessData.GetPointer();
    }
    if (record->generation == UseCount) {
        return record;
    }
    found = 0;
    if (record->hasUVCurve == 0) {
        // The positions and parameters still hold, but the pool indices were given in an earlier
        // run and must not be read as indices of the current pool.
        for (std::uint32_t i = 0; i < record->points.size; ++i) {
            record->points.data[i].poolIndex = RkTessSamplePoint::kNoPoolIndex;
        }
        return record;
    }
    // Its UVs belong to a UV curve that the new run samples again. The outputs
    // named the record: they must not outlive it.
    if (stripes != nullptr) {
        *stripes = nullptr;
    }
    if (faceTessData != nullptr) {
        *faceTessData = nullptr;
    }
    // The key goes first, so the map never holds the address of a deleted record.
    EdgeRecordMap->RemoveKey(reinterpret_cast<std::uintptr_t>(edge));
    DeleteRecord(record);
    return nullptr;
}

void RkEdgeTessellationMap::RemoveEdge(const RkEdge* edge) {
    std::uintptr_t value = 0;
    if (EdgeRecordMap == nullptr || !EdgeRecordMap->Lookup(reinterpret_cast<std::uintptr_t>(edge), value)) {
        return;
    }
    EdgeRecordMap->RemoveKey(reinterpret_cast<std::uintptr_t>(edge));
    DeleteRecord(EdgeRecordOf(value));
}

// --- Writing records -------------------------------------------------------

std::int32_t RkEdgeTessellationMap::RecordEdge(const RkEdge* edge, const RkgArray<RkTessSamplePoint>& samples,
                                               RkStripe* stripe, const RkgSurface* surface,
                                               std::uint8_t hasUVCurve) {
    if (EdgeRecordMap == nullptr) {
        return -1;
    }
    // The face's own stripe, not a copy: a split point that a later face
    // inserts into the record's stripes must reach the recording face's
    // polygon too, or the two sides of the edge disagree.
    if (!recordArenaAsked) {
        // A separate flag remembers the request, so the arena is asked for once per map, whatever
        // the call returned.
        recordArenaAsked = true;
        recordArena = palvex::detail::NewObjectArena();
    }
    std::unique_ptr<RkEdgeTessellationRecord> record;
    {
        // Both scopes close before the bookkeeping below, so only the record and its arrays are
        // allocated under them, not the growth of madeRecords or of the map.
        const palvex::detail::ObjectArenaScope objects(recordArena);
        const palvex::detail::ArrayArenaScope arrays(recordArena);
        record = std::make_unique<RkEdgeTessellationRecord>(samples, UseCount, hasUVCurve, stripe, surface);
    }
    // One walk of the bucket: a record is never stored as 0, so a slot
    // holding 0 is one the walk just made.
    record->madeSlot = static_cast<std::uint32_t>(madeRecords.size());
    // madeSlot was taken from the size just before this append: with five entries it is 5, the
    // index the record now gets.
    madeRecords.push_back(record.get());
    ++liveMadeRecords;
    std::uintptr_t& slot = (*EdgeRecordMap)[reinterpret_cast<std::uintptr_t>(edge)];
    const std::uintptr_t previous = slot;
    // Ownership passes to the map here; the old value was saved first because this overwrites it.
    slot = palvex::detail::EdgeRecordValue(record.release());
    // The map owns its records: one replaced would otherwise be lost.
    if (previous != 0) {
        DeleteRecord(EdgeRecordOf(previous));
    }
    return 0;
}

// Refusing a null stripe keeps the rule the constructor follows, that a record's stripes are never
// null.
bool RkEdgeTessellationMap::AddEdgeStripe(const RkEdge* edge, const RkgCountedPtr<RkStripe>& stripe) {
    std::uintptr_t value = 0;
    if (EdgeRecordMap == nullptr || stripe.GetPointer() == nullptr ||
        !EdgeRecordMap->Lookup(reinterpret_cast<std::uintptr_t>(edge), value)) {
        return false;
    }
    // The stripes array was first filled under this arena in RecordEdge, so its growth is put
    // under the same one.
    const palvex::detail::ArrayArenaScope arrays(recordArena);
    EdgeRecordOf(value)->stripes.Append(stripe);
    return true;
}

std::int32_t RkEdgeTessellationMap::SetEdgeFaceTessData(const RkEdge* edge, const RkSolidFaceTessData* data) {
    std::uintptr_t value = 0;
    if (EdgeRecordMap == nullptr || !EdgeRecordMap->Lookup(reinterpret_cast<std::uintptr_t>(edge), value)) {
        return -1;
    }
    RkEdgeTessellationRecord* const record = EdgeRecordOf(value);
    if (data == nullptr) {
        record->faceTessData = nullptr;
        return 0;
    }
    RkSolidFaceTessData* const clone = data->Clone();
    // Replaces any earlier clone. If cloning gave null, the record is left without face data and
    // the call answers -1, whereas passing null data clears it on purpose and answers 0.
    record->faceTessData = clone;
    return clone != nullptr ? 0 : -1;
}
