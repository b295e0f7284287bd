/*
 * Keeps one record per topological context and translates between bodies or items and the indices
 * a PRC stream uses for them. On writing, RegisterBody selects or creates the record of a body's
 * context, and later item registrations go to that current record. On reading, the record list is
 * grown and filled by index. References from items to bodies can be queued with their place in the
 * stream, then validated and resolved once the bodies exist. Context and item indices are
 * one-based in lookups, with 0 meaning none.
 */
#include "streaming/RkContextSerializationHelper.h"

#include <algorithm>
#include <string>

#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkRepresentationItem.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "topology/RkBody.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"

// Chooses the table size from the expected number of entries: 5 gives 13 slots, 60 gives 133, and
// 1000 with `sized` gives a prime of at least 250. A count of 0, or one above 100 without `sized`,
// leaves the map as it is. A single entry gets a one-slot table only if the caller allows it.
void SizeMapForCount(RkMapPtrToPtr& map, std::uint32_t count, bool singleAllowed, bool sized) {
    if (count == 0) {
        return;
    }
    if (count == 1 && singleAllowed) {
        map.InitHashTable(1, true);
    } else if (count <= 10) {
        map.InitHashTable(13, true);
    } else if (count <= 100) {
        map.InitHashTable(133, true);
    } else if (sized) {
        map.InitHashTable(palvex::detail::PrimeAtLeast(count / 4), true);
    }
}

// Returns 1 even when no body is made, for a null item or a kind not listed, so the caller must
// test `out` and not the result.
std::uint32_t CreateBodyForItem(const RkPRCAllBase* item, RkgCountedPtr<RkBody>& out) {
    out.Release();
    if (item == nullptr) {
        return 1;
    }
    switch (item->GetType()) {
        case kRkOldManifoldSolidBrepType:
        case kRkOldShellBasedSurfaceModelType:
        case kRkOldPureBrepType:
        case kRkPlaneType:
        case kRkOldUntrimmedSurfaceType:
        case kRkOldTrimmedSurfaceType:
        case kRkBrepModelType:
        case kRkReferenceOnTopoItemType:
        case kRkOldCsgSolidType:
        case kRkOldFeatureBasedSolidType:
            out = new RkBrepData();
            break;
        case kRkCurveType:
            out = new RkSingleWireBody();
            break;
        default:
            break;
    }
    return 1;
}

RkContextSerializationHelper::RkContextSerializationHelper() = default;

// The records are held as raw pointers and owned here. Slots that GrowRecords left null need no
// test, since deleting null does nothing.
RkContextSerializationHelper::~RkContextSerializationHelper() {
    for (std::uint32_t i = 0; i < records.size; ++i) {
        delete records.data[i];
    }
    records.Clear();
    contextMap.RemoveAll();
}

// Null means there is no current record or no such table; the accessors below turn that into an
// empty result.
RkgArray<RkgCountedPtr<RkPRCAllBase>>* RkContextSerializationHelper::CurrentTable(std::uint32_t table) const {
    return currentRecord != nullptr && table < 3 ? &currentRecord->ItemTables[table] : nullptr;
}

namespace {

// Appends with a doubling step: the array's own step of a tenth moves every
// counted pointer already held (two reference-count writes each) ten times as
// often, which dominates a context of 10^5 items.
std::uint32_t AppendItem(RkgArray<RkgCountedPtr<RkPRCAllBase>>& items, RkPRCAllBase* item) {
    if (items.size == items.capacity) {
        // An empty array starts at 64 slots, then goes to 128, 256 and so on. Above 0x7FFFFFFF
        // doubling would wrap a 32-bit count, so the capacity is pinned to the maximum instead.
        items.Reserve(items.capacity < 32 ? 64 : (items.capacity > 0x7FFFFFFFu ? 0xFFFFFFFFu : items.capacity * 2));
    }
    // Straight into the free slot, as Append assigns it: a temporary holder
    // would touch the item's count twice more.
    if (items.size < items.capacity) {
        items.data[items.size] = item;
        return items.size++;
    }
    // Reached only if the reservation gave no free slot; the array's own append then decides what
    // happens.
    return items.Append(RkgCountedPtr<RkPRCAllBase>(item));
}

}  // namespace

RkPRCAllBase* RkContextSerializationHelper::GetFromTable(std::uint32_t table, std::uint32_t index) const {
    const auto* items = CurrentTable(table);
    // Index 1 is the first item, so a table of 4 accepts 1 to 4, and 0 finds nothing.
    if (items == nullptr || index == 0 || index > items->size) {
        return nullptr;
    }
    return items->data[index - 1].GetPointer();
}

std::uint32_t RkContextSerializationHelper::AddToTable(std::uint32_t table, RkPRCAllBase* item,
                                                       std::uint32_t position) {
    auto* items = CurrentTable(table);
    if (items == nullptr) {
        return 0;
    }
    // Position 0 asks for an append and returns the zero-based slot, while the getters take
    // one-based indices: an item appended to a table of 4 returns 4 and is fetched with 5. Any
    // other position is itself a zero-based slot to overwrite, and one past the end stores
    // nothing.
    if (position == 0) {
        return AppendItem(*items, item);
    }
    if (position < items->size && items->data[position].GetPointer() != item) {
        items->data[position] = item;
    }
    return position;
}

RkPRCAllBase* RkContextSerializationHelper::GetTopoItem(std::uint32_t index) const { return GetFromTable(0, index); }

std::uint32_t RkContextSerializationHelper::TopoItemCount() const {
    const auto* items = CurrentTable(0);
    return items != nullptr ? items->size : 0;
}

RkPRCAllBase* RkContextSerializationHelper::GetTopoItemCategory1(std::uint32_t index) const {
    return GetFromTable(1, index);
}

RkPRCAllBase* RkContextSerializationHelper::GetTopoItemCategory2(std::uint32_t index) const {
    return GetFromTable(2, index);
}

std::uint32_t RkContextSerializationHelper::AddTopoItem(RkPRCAllBase* item, std::uint32_t position) {
    return AddToTable(0, item, position);
}

std::uint32_t RkContextSerializationHelper::AddTopoItemCategory1(RkPRCAllBase* item, std::uint32_t position) {
    return AddToTable(1, item, position);
}

std::uint32_t RkContextSerializationHelper::AddTopoItemCategory2(RkPRCAllBase* item, std::uint32_t position) {
    return AddToTable(2, item, position);
}

namespace {

// The item's write mark when it names the item's entry in one of the
// record's tables, else 0.
std::uint32_t MarkedIndex(const RkTopoContextRecord& record, const RkPRCAllBase* item) {
    // A mark alone proves nothing, since another record may have set it. It counts only if the
    // slot it names in one of this record's tables holds this very item.
    const std::uint32_t mark = item->GetWriteMark();
    if (mark == 0) {
        return 0;
    }
    for (const auto& items : record.ItemTables) {
        if (mark <= items.size && items.data[mark - 1].GetPointer() == item) {
            return mark;
        }
    }
    return 0;
}

}  // namespace

// Items keep their index as their write mark, found again without a lookup;
// the record's map holds the items whose mark was taken (by another record)
// or whose index is not their place in the table, and is asked first.
std::uint32_t RkContextSerializationHelper::RegisterItem(std::uint32_t table, RkPRCAllBase* item,
                                                         std::uint8_t& isNew) {
    // This stays 1 when the call is refused below with index 0, so callers must look at the index
    // before they trust the flag.
    isNew = 1;
    if (currentRecord == nullptr || item == nullptr || table > 2) {
        return 0;
    }
    RkTopoContextRecord& record = *currentRecord;
    std::uintptr_t known = 0;
    if (record.ItemMap.Size() != 0 && record.ItemMap.Lookup(item, known)) {
        isNew = 0;
        return static_cast<std::uint32_t>(known);
    }
    if (const std::uint32_t marked = MarkedIndex(record, item); marked != 0) {
        isNew = 0;
        return marked;
    }
    // The counter is raised before use, so the first item of a table gets index 1 and 0 stays free
    // for "not registered".
    const std::uint32_t next = ++record.Counters[table];
    auto& items = record.ItemTables[table];
    AppendItem(items, item);
    // MarkedIndex finds an item at slot mark - 1, so the mark may be set only when the index
    // equals the table's size after the append. With counter and table both at 4, the item gets
    // index 5 in slot 4 and carries mark 5. If the table already held 6 items, index 5 would name
    // another item's slot, so the map keeps it.
    if (item->GetWriteMark() == 0 && items.size == next) {
        item->SetWriteMark(next);
    } else {
        record.ItemMap[item] = next;
    }
    return next;
}

// Same search order as RegisterItem, map first and mark second, but it changes nothing and returns
// 0 for an item that is not registered.
std::uint32_t RkContextSerializationHelper::FindItemIndex(const RkPRCAllBase* item) const {
    if (currentRecord == nullptr || item == nullptr) {
        return 0;
    }
    std::uintptr_t known = 0;
    if (currentRecord->ItemMap.Size() != 0 && currentRecord->ItemMap.Lookup(item, known)) {
        return static_cast<std::uint32_t>(known);
    }
    return MarkedIndex(*currentRecord, item);
}

// Makes the body's context the current one, so the items registered after this call land in that
// context's tables. Call it before registering the items of a body.
std::uint32_t RkContextSerializationHelper::RegisterBody(RkSerializationWriteContext& context, RkBody* body,
                                                         double unitFactor, double itemScale) {
    if (body == nullptr || !body->TopoContext()) {
        return PALVEX_TRACE_READ();
    }
    RkTopoContext* topoContext = body->TopoContext().GetPointer();
    std::uintptr_t position = 0;
    bool newContext = false;
    if (contextMap.Lookup(reinterpret_cast<std::uintptr_t>(topoContext), position)) {
        // The map stores one-based positions, hence the step back by one.
        currentRecord = records.data[position - 1];
    } else {
        currentRecord = new RkTopoContextRecord(RkTopoContextRecord::kWrite, topoContext);
        newContext = true;
        // Runs once per context, when its first body is registered; later bodies of the same
        // context take the branch above.
        topoContext->PrepareWritePRC(context);
        // The position must be taken before the append: with two records present the new one is
        // mapped to 3 and lands in slot 2.
        contextMap[reinterpret_cast<std::uintptr_t>(topoContext)] = records.size + 1;
        records.Append(currentRecord);
    }
    currentRecord->AddBody(body, newContext, unitFactor, itemScale);
    return 1;
}

// Here 0 means success and 0xFFFFFFFF means failure, the reverse of the other methods' 1 and 0.
// Both indices are zeroed first, so a failed call leaves a reference that names no context.
std::uint32_t RkContextSerializationHelper::GetBodyReference(const RkBody* body, std::uint32_t& contextIndex,
                                                             std::uint32_t& bodyIndex) const {
    contextIndex = 0;
    bodyIndex = 0;
    if (body == nullptr || !body->TopoContext()) {
        return 0xFFFFFFFFu;
    }
    std::uintptr_t position = 0;
    if (!contextMap.Lookup(reinterpret_cast<std::uintptr_t>(body->TopoContext().GetPointer()), position)) {
        return 0xFFFFFFFFu;
    }
    contextIndex = static_cast<std::uint32_t>(position);
    bodyIndex = records.data[position - 1]->GetBodyIndex(body);
    return 0;
}

RkBody* RkContextSerializationHelper::GetBody(std::uint32_t contextIndex, std::uint32_t bodyIndex) const {
    // Besides index 0 and indices past the end, a slot can be null when the list was grown but
    // that context's record has not been made.
    if (contextIndex == 0 || contextIndex > records.size || records.data[contextIndex - 1] == nullptr) {
        return nullptr;
    }
    return records.data[contextIndex - 1]->GetBody(bodyIndex);
}

RkBody* RkContextSerializationHelper::GetOrCreateBody(const RkPRCAllBase* item, std::uint32_t contextIndex,
                                                      std::uint32_t bodyIndex) {
    // Only a body can be created here, never a context record: an index without a record gives
    // null whatever the item is.
    if (contextIndex == 0 || contextIndex > records.size || records.data[contextIndex - 1] == nullptr) {
        return nullptr;
    }
    return records.data[contextIndex - 1]->GetOrCreateBody(item, bodyIndex);
}

std::uint32_t RkContextSerializationHelper::AddPendingBodyReference(std::uint32_t contextIndex,
                                                                    std::uint32_t bodyIndex, RkPRCAllBase* item,
                                                                    RkDeserialization* stream) {
    RkPendingBodyReference reference{contextIndex, bodyIndex, item};
    // The place is taken now because the stream will have moved on by the time the reference is
    // resolved, and an error should point to where the reference was read. Without a stream the
    // reference is queued with no place set here.
    if (stream != nullptr) {
        const palvex::detail::PrcReadPlace& place = stream->ReadPlace();
        reference.Section = static_cast<std::uint8_t>(place.Section);
        // The referring item, not the tree or part that holds it.
        reference.EntityType = item != nullptr && item->GetPRCType() != 0 ? item->GetPRCType() : place.EntityType;
        if (const RkgInputBuffer* input = stream->GetInput(); input != nullptr) {
            reference.SectionByte = input->SectionStartByte();
            reference.BitOffset = input->SectionBitsRead();
        }
    }
    return pending.Append(reference);
}

// Reports the failure at the place saved in the reference, not at the stream's current position.
// The context number in the text is the one-based value, so context 1 is the first record.
std::uint32_t palvex::detail::FailDanglingBodyReference(RkDeserialization& stream, const RkPendingBodyReference& reference,
                                       const std::string& what) {
    return FailDamagedAtRecordedPlace(stream,
                                      "the body reference (biased context " + std::to_string(reference.ContextIndex) +
                                          ", body " + std::to_string(reference.BodyIndex) + ") names no body: " + what,
                                      reference.Section, reference.EntityType, reference.SectionByte,
                                      reference.BitOffset);
}


std::uint32_t RkContextSerializationHelper::ResolveBodyReference(RkDeserialization* /*stream*/,
                                                                 std::uint32_t contextIndex,
                                                                 std::uint32_t bodyIndex, RkPRCAllBase* item,
                                                                 std::uint8_t create) {
    RkBody* body = GetBody(contextIndex, bodyIndex);
    if (body == nullptr && create != 0) {
        body = GetOrCreateBody(item, contextIndex, bodyIndex);
    }
    // A missing body or item counts as success here. Callers that want a dangling reference
    // reported must check for the body first, as ResolvePendingBodyReferences does.
    if (body == nullptr || item == nullptr) {
        return 1;
    }
    if (item->IsOfType(kRkCurveType)) {
        // The body's type is checked before the static cast, because the indices come from the
        // stream and may name a body of another kind than the item needs.
        if (!body->IsOfType(kRkSingleWireBodyType)) {
            return PALVEX_TRACE_READ();
        }
        auto* curve = static_cast<RkCurve*>(item);
        *curve->UnderlyingCurve() = static_cast<RkSingleWireBody*>(body);
        // The link goes both ways: the curve holds the body, and the body is told which curve owns
        // it.
        body->SetOwner(curve);
        return 1;
    }
    if (item->IsOfType(kRkReferenceOnTopoItemType)) {
        if (!body->IsOfType(kRkBrepDataType)) {
            return PALVEX_TRACE_READ();
        }
        static_cast<RkReferenceOnTopoItem*>(item)->BrepData() = static_cast<RkStep*>(body);
        return 1;
    }
    if (item->IsOfType(kRkBrepModelType)) {
        if (!body->IsOfType(kRkBrepDataType)) {
            return PALVEX_TRACE_READ();
        }
        auto* model = static_cast<RkBrepModel*>(item);
        model->SetBrepData(RkgCountedPtr<RkBrepData>(static_cast<RkBrepData*>(body)));
        // Must follow SetBrepData, since the face references are built for the B-rep data just
        // attached.
        model->BuildFaceReferences(0xFFFFFFFFu);
        return 1;
    }
    // The legacy B-reps and surfaces that hold B-rep data come with the
    // legacy solid model; no other kind takes a body.
    return 1;
}

std::uint32_t RkContextSerializationHelper::ResolvePendingBodyReferences(RkDeserialization* stream) {
    // Set before the loop, so it is 1 even if a reference fails below.
    geometryResolved = 1;
    for (std::uint32_t i = 0; i < pending.size; ++i) {
        const RkPendingBodyReference& reference = pending.data[i];
        // With a stream, the first reference without a body ends the run as damage; items handled
        // before it keep their bodies. Without a stream, such a reference is passed over, because
        // ResolveBodyReference accepts a missing body.
        if (stream != nullptr && GetBody(reference.ContextIndex, reference.BodyIndex) == nullptr) {
            const std::uint32_t c = reference.ContextIndex;
            // Separates the two causes for the message. With 3 records, a reference to context 4
            // reports the number of contexts, while one to context 2 with an unknown body reports
            // how many bodies that context holds.
            const bool known = c != 0 && c <= records.size && records.data[c - 1] != nullptr;
            return palvex::detail::FailDanglingBodyReference(
                *stream, reference,
                known ? "its context holds " + std::to_string(records.data[c - 1]->BodyCount()) + " bodies"
                      : "the geometry holds " + std::to_string(records.size) + " contexts");
        }
        if (ResolveBodyReference(stream, reference.ContextIndex, reference.BodyIndex, reference.Item, 0) == 0) {
            return 0;
        }
    }
    return 1;
}

// True unless some waiting representation item has neither base tessellation data nor a stored
// tessellation. Null items, other kinds and planes are not asked, so an empty queue also gives
// true.
bool RkContextSerializationHelper::PendingItemsHaveTessellation() const {
    for (std::uint32_t i = 0; i < pending.size; ++i) {
        RkPRCAllBase* item = pending.data[i].Item;
        if (item == nullptr || !item->IsOfType(kRkRepresentationItemType) || item->IsOfType(kRkPlaneType)) {
            continue;
        }
        const auto* representation = static_cast<const RkRepresentationItem*>(item);
        if (representation->BaseTessData() == nullptr && !representation->GetStoredTessellation()) {
            return false;
        }
    }
    return true;
}

// Collects each context's items into a temporary list just to count them, so every call walks all
// the topology again; avoid it in a loop.
std::uint32_t RkContextSerializationHelper::CountTopoItems() const {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < records.size; ++i) {
        RkTopoContextRecord* record = records.data[i];
        if (record != nullptr && record->Context) {
            RkgArray<RkgCountedPtr<RkFace>> items;
            record->Context->MapTopoItems(items, nullptr, 0);
            total += items.size;
        }
    }
    return total;
}

RkTopoContext* RkContextSerializationHelper::CurrentTopoContext() const {
    return currentRecord != nullptr ? currentRecord->Context.GetPointer() : nullptr;
}

// Null when there are no records or several, and also when the only slot has not been filled yet.
RkTopoContextRecord* RkContextSerializationHelper::GetSingleRecord() const {
    return records.size == 1 ? records.data[0] : nullptr;
}

// Adds null slots up to `count` and never shrinks the list; ReadRecordAt fills a slot on first
// use.
void RkContextSerializationHelper::GrowRecords(std::uint32_t count) {
    while (records.size < count) {
        records.Append(nullptr);
    }
}

// The index is zero-based here, unlike in GetBody: slot 0 is context 1. It is not checked, so
// GrowRecords must have made the slot first.
RkTopoContextRecord* RkContextSerializationHelper::ReadRecordAt(std::uint32_t index) {
    if (records.data[index] == nullptr) {
        records.data[index] = new RkTopoContextRecord(RkTopoContextRecord::kRead, nullptr);
    }
    return records.data[index];
}

std::int32_t ComparePendingBodyReferences(const RkPendingBodyReference& a, const RkPendingBodyReference& b) {
    // The context weighs 10 and the body 1, so the sum's sign follows the context whenever the
    // contexts differ. Context 2, body 1 against context 1, body 7 gives 10 - 1 = 9, which sorts
    // it later; the body decides only within one context.
    const std::int32_t context = a.ContextIndex > b.ContextIndex ? 10 : (a.ContextIndex < b.ContextIndex ? -10 : 0);
    const std::int32_t body = a.BodyIndex > b.BodyIndex ? 1 : (a.BodyIndex < b.BodyIndex ? -1 : 0);
    return context + body;
}

std::uint32_t ValidatePendingBodyReferences(RkgArray<RkPendingBodyReference>& pending, std::uint32_t contextCount,
                                           RkDeserialization* stream) {
    if (pending.size == 0) {
        return 1;
    }
    // Reorders the caller's array for good, so the references are later resolved context by
    // context. The stable sort keeps references to the same body in the order they were added.
    std::stable_sort(pending.data, pending.data + pending.size,
                     [](const RkPendingBodyReference& a, const RkPendingBodyReference& b) {
                         return ComparePendingBodyReferences(a, b) < 0;
                     });
    // Sorted: the first and the last bound every context index.
    const RkPendingBodyReference& low = pending.data[0];
    const RkPendingBodyReference& high = pending.data[pending.size - 1];
    // Only contexts are checked here; a body index that its context lacks shows up when the
    // reference is resolved. With 3 contexts, a lowest index of 0 or a highest of 4 fails, and the
    // low one is reported if both are out of range.
    if (low.ContextIndex == 0 || high.ContextIndex > contextCount) {
        if (stream != nullptr) {
            return palvex::detail::FailDanglingBodyReference(*stream, low.ContextIndex == 0 ? low : high,
                                         "the geometry holds " + std::to_string(contextCount) + " contexts");
        }
        return PALVEX_TRACE_READ();
    }
    return 1;
}
