// The topology item table of one context, the context's native record and
// the native topology factory.

#include "streaming/RkTopoItemTable.h"

#include "base/RkGeometrySet.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkNativeTopologyReads.h"
#include "streaming/RkSerialization.h"
#include "topology/RkBrepData.h"
#include "topology/RkClientBrepData.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/swap/RkStepProtectedInMemory.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"
#include "topology/RkWireBody.h"

namespace {

// From this version the context record says whether its topology follows.
constexpr std::uint32_t kInMemoryFieldVersion = 5272;
constexpr std::uint32_t kSurfaceKind = 1000053;
constexpr std::uint32_t kCurveKind = 1000052;
constexpr std::uint32_t kComputedLoopType = 1000015;
constexpr std::uint32_t kOuterLoopType = 1000016;
constexpr std::uint32_t kWireEdgeType = 1000017;
constexpr std::uint32_t kMultipleVertexType = 1000003;
constexpr std::uint32_t kUniqueVertexType = 1000004;
constexpr std::uint32_t kEdgeType = 1000006;
constexpr std::uint32_t kCoEdgeType = 1000007;
constexpr std::uint32_t kLoopType = 1000008;
constexpr std::uint32_t kFaceType = 1000009;
constexpr std::uint32_t kShellType = 1000010;
constexpr std::uint32_t kConnexType = 1000011;
// Entries per face of the written-items map and of the geometry set.
constexpr std::uint32_t kItemsPerFace = 50;
// With kItemsPerFace this sets the sizes SizeForFaces asks for: 20 faces give 1000 written items
// and 200 geometry entries.
constexpr std::uint32_t kGeometryPerFace = 10;
// The least bits of one body, surface or curve record: a type id.
constexpr std::uint32_t kLeastRecordBits = 1;

using palvex::detail::Damaged;

// Whether the record's fourth field is true: the topology is in memory, or
// must be brought in because it cannot stay on disk.
bool TopologyFollows(const RkTopoContext& context, const RkSerialization& stream) {
    return IsEntityInMemory(context) || context.GetNoSwapFlag() != 0 || !CanReuseSwappedData(stream);
}

// Reads the fields in the order RkTopoContext::Serialize writes them. The context is changed only
// after all of them were read, so a record that breaks off leaves its behaviour, tolerance and
// swap state as they were. With setInMemoryBit false the flag is still consumed from the stream
// but not applied.
std::uint32_t ReadContextRecord(RkDeserialization& stream, RkTopoContext& context, bool setInMemoryBit) {
    std::uint32_t type = 0;
    std::uint8_t behaviour = 0;
    double tolerance = 0.0;
    if (stream.ReadTypeId(type) == 0 || type != kRkTopoContextType || stream.ReadCharacter(behaviour) == 0 ||
        stream.ReadDouble(tolerance) == 0) {
        return Damaged(stream);
    }
    // An older stream has no such field, and its topology then counts as being in memory.
    std::uint32_t inMemory = 1;
    if (stream.GetVersion() >= kInMemoryFieldVersion && stream.ReadBoolean(inMemory) == 0) {
        return Damaged(stream);
    }
    context.SetBehaviour(behaviour);
    context.SetTolerance(tolerance);
    if (setInMemoryBit) {
        SetEntityInMemoryFlag(context, inMemory != 0);
    }
    return 1;
}

// The item of the factory table for the type id, unread; null for an id the
// table does not have.
RkTopoItem* NewTopoItem(std::uint32_t type, bool fullBrepData) {
    // The cases have to match those of IsNativeTopologyType. ReadTopoItemOfType takes a null from
    // here for a failed allocation, so an id accepted there but not made here would be reported as
    // lack of memory.
    switch (type) {
        case kMultipleVertexType:
            return new RkMultipleVertex;
        case kUniqueVertexType:
            return new RkUniqueVertex;
        case kEdgeType:
            return new RkEdge;
        case kCoEdgeType:
            return new RkCoEdge;
        case kLoopType:
            return new RkLoop;
        case kFaceType:
            return new RkFace;
        case kShellType:
            return new RkShell;
        case kConnexType:
            return new RkConnex;
        case kRkBrepDataType:
            if (fullBrepData) {
                return new RkBrepData;
            }
            // B-rep data has two classes under one type id; the boolean that follows the id in the
            // stream picks between them.
            return new RkClientBrepData(0, 0, 0, 0, RkClientBrepData::kNoIndex, RkClientBrepData::kNoIndex);
        case kComputedLoopType:
            return new RkComputedLoop;
        case kOuterLoopType:
            return new RkOuterLoop;
        case kWireEdgeType:
            return new RkWireEdge;
        case kRkWireBodyType:
            return new RkWireBody;
        default:
            return nullptr;
    }
}

}  // namespace

// ---- the context's native record ----

void RkTopoContext::PrepareSerialize(RkSerializationWriteContext& context) { PrepareWritePRC(context); }

// The field order and the version test are mirrored in ReadContextRecord, so a change to one needs
// the same change in the other.
std::uint32_t RkTopoContext::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkTopoContextType);
    stream.WriteCharacter(behaviour);
    stream.WriteDouble(tolerance);
    if (stream.GetVersion() >= kInMemoryFieldVersion) {
        stream.WriteBoolean(TopologyFollows(*this, stream) ? 1 : 0);
    }
    return 1;
}

std::uint32_t RkTopoContext::Deserialize(RkDeserialization& stream) { return ReadContextRecord(stream, *this, true); }

// The swap reload reads the head of a block into a context that stays out
// until its bodies have moved in: the swap state is the reload's.
std::uint32_t ReadTopoContextHeader(RkDeserialization& stream, RkTopoContext& context) {
    return ReadContextRecord(stream, context, false);
}

std::uint32_t CreateNativeTopoItem(RkDeserialization& stream, RkgCountedPtr<RkTopoItem>& out) {
    return ReadTopoItem(stream, out);
}

// ---- the table ----

RkTopoItemTable::RkTopoItemTable(std::uint8_t mode, RkTopoContext* context, RkShell* currentShell,
                                 RkMapPtrToPtr* currentCoEdgeToFaceMap, std::uint8_t currentFaceOrientation)
    : mode(mode),
      context(context),
      currentShell(currentShell),
      currentCoEdgeToFaceMap(currentCoEdgeToFaceMap),
      currentFaceOrientation(currentFaceOrientation) {
    // Every map is sized before it is filled, not at construction.
    geometrySet.InitHashTable(0, false);
    writtenItems.InitHashTable(0, false);
    for (RkMapPtrToPtr& map : maps) {
        map.InitHashTable(0, false);
    }
}

RkTopoItemTable::~RkTopoItemTable() {
    for (RkMapPtrToPtr& map : maps) {
        map.RemoveAll();
    }
    geometrySet.RemoveAll();
    writtenItems.RemoveAll();
}

void RkTopoItemTable::RegisterWrittenItem(std::uint8_t kind, const void* item) {
    if (kind >= kKindCount) {
        return;
    }
    // The stored number is 1-based and counted per kind: the first item of a kind stores 1, the
    // second 2. That leaves 0 to mean absent. The key is the pointer alone, so registering an item
    // again overwrites its number with the next one.
    writtenItems[reinterpret_cast<std::uintptr_t>(item)] = ++kindCounters[kind];
}

// Turns the stored 1-based number into a 0-based index: a stored 1 gives 0, and an absent item
// gives 0 - 1 = -1.
std::int32_t RkTopoItemTable::FindWrittenIndex(const void* item) const {
    return static_cast<std::int32_t>(writtenItems.GetValue(reinterpret_cast<std::uintptr_t>(item))) - 1;
}

// The kind plays no part, because the map has one entry per pointer whatever kind it was
// registered under.
std::int32_t RkTopoItemTable::FindWrittenIndex(std::uint8_t /*kind*/, const void* item) const {
    return FindWrittenIndex(item);
}

// Keeps the bare pointer without a reference, so something else has to keep the item alive while
// GetReadItem may return it. HoldReadItem is the variant that holds one.
void RkTopoItemTable::AddReadItem(std::uint8_t kind, void* item) {
    if (kind < kKindCount) {
        readItems[kind].Append(item);
    }
}

void RkTopoItemTable::HoldReadItem(std::uint8_t kind, RkgCountedObject* item, void* entry) {
    if (kind < kKindCount) {
        // The reference is taken on item while entry is the pointer GetReadItem gives back, so the
        // two may be different addresses of one object. The reference lasts until ClearPassState.
        heldReadItems.Append(RkgCountedPtr<RkgCountedObject>(item));
        readItems[kind].Append(entry);
    }
}

void* RkTopoItemTable::GetReadItem(std::uint8_t kind, std::uint32_t index) const {
    if (kind >= kKindCount || index >= readItems[kind].size) {
        return nullptr;
    }
    return readItems[kind].data[index];
}

// Anything other than kSurfaces and kCurves is used directly as an index into bodies, so callers
// may pass only kPrimary or kSecondary besides those two.
RkTopoItemTable::ObjectList& RkTopoItemTable::ListOf(std::uint32_t which) noexcept {
    if (which == kSurfaces) {
        return surfaces;
    }
    if (which == kCurves) {
        return curves;
    }
    return bodies[which];
}

// Appends the object to its list and maps it in the direction of the mode. In mode 1 the map runs
// from object to position and a second entry of the same object is refused with false. Otherwise
// it runs from position to object and duplicates are kept, so that positions stay those of the
// stream.
bool RkTopoItemTable::Enter(std::uint32_t which, RkgCountedObjectWithType* object) {
    ObjectList& list = ListOf(which);
    const auto key = reinterpret_cast<std::uintptr_t>(object);
    if (mode == 1) {
        std::uintptr_t ignored = 0;
        if (maps[which].Lookup(key, ignored)) {
            return false;
        }
        // The list size before the append is the object's 0-based position, so the map has to be
        // filled before the list grows.
        maps[which][key] = list.size;
    } else {
        maps[which][list.size] = key;
    }
    list.Append(RkgCountedPtr<RkgCountedObjectWithType>(object));
    return true;
}

// Sorts the item into one of the four lists by its type; null and items of other types are
// ignored. The primary and scale arguments matter only for bodies.
void RkTopoItemTable::RegisterItem(RkgCountedObjectWithType* item, bool newTable, std::uint64_t primary,
                                   void* unitScalePointer, double* itemScale) {
    if (item == nullptr) {
        return;
    }
    if (item->IsOfType(kRkBodyType)) {
        if (newTable && context != nullptr) {
            SizeMapForCount(maps[kPrimary], context->Bodies().size, true);
            SizeMapForCount(maps[kSecondary], context->Bodies().size, true);
        }
        const std::uint32_t which = primary != 0 ? kPrimary : kSecondary;
        // Enter looks only into the map of its own list, while IndexOf searches both body lists.
        // Without the IndexOf test a body already held as primary could be entered again as
        // secondary and would then be written twice.
        if (IndexOf(item) != 0xFFFFFFFF || !Enter(which, item)) {
            return;
        }
        // There is one unit scale for the whole table, so the last new body registered with one
        // decides it for all bodies written.
        if (unitScalePointer != nullptr) {
            unitScale = *static_cast<const double*>(unitScalePointer);
        }
        // Runs parallel to the body list: WriteBodies reads the scale at the body's own position,
        // so each body entered needs exactly one entry here, 1.0 when none was given.
        itemScales[which].Append(itemScale != nullptr ? *itemScale : 1.0);
    } else if (item->IsOfType(RkgTypeSurface)) {
        Enter(kSurfaces, item);
    } else if (item->IsOfType(RkgTypeCurve)) {
        Enter(kCurves, item);
    }
}

// Both body lists share one numbering, the secondary bodies following the primary ones: with three
// primary bodies, the first secondary body has index 3. Only mode 1 can ask the map, since
// otherwise the map is keyed by position and the lists are searched one by one. 0xFFFFFFFF means
// absent.
std::uint32_t RkTopoItemTable::IndexOf(const RkgCountedObject* item) const {
    for (std::uint32_t which = kPrimary; which <= kSecondary; ++which) {
        const std::uint32_t offset = which == kPrimary ? 0 : bodies[kPrimary].size;
        if (mode == 1) {
            std::uintptr_t index = 0;
            if (maps[which].Lookup(reinterpret_cast<std::uintptr_t>(item), index)) {
                return offset + static_cast<std::uint32_t>(index);
            }
            continue;
        }
        for (std::uint32_t i = 0; i < bodies[which].size; ++i) {
            if (bodies[which].data[i].GetPointer() == item) {
                return offset + i;
            }
        }
    }
    return 0xFFFFFFFF;
}

RkgCountedObject* RkTopoItemTable::ItemAt(std::uint32_t index) const {
    if (index < bodies[kPrimary].size) {
        return bodies[kPrimary].data[index].GetPointer();
    }
    // The inverse of the numbering in IndexOf: with three primary bodies, index 4 becomes 1 in the
    // secondary list.
    index -= bodies[kPrimary].size;
    return index < bodies[kSecondary].size ? bodies[kSecondary].data[index].GetPointer() : nullptr;
}

RkgCountedObject* RkTopoItemTable::ItemAt(std::uint32_t kind, std::uint32_t index) const {
    switch (kind) {
        // Both body types use the common numbering of the two body lists, and the type of the body
        // found is not compared with the kind asked for. Surfaces and curves are each numbered
        // from 0 in their own list.
        case kRkBrepDataType:
        case kRkWireBodyType:
            return ItemAt(index);
        case kSurfaceKind:
            return index < surfaces.size ? surfaces.data[index].GetPointer() : nullptr;
        case kCurveKind:
            return index < curves.size ? curves.data[index].GetPointer() : nullptr;
        default:
            return nullptr;
    }
}

std::uint32_t RkTopoItemTable::CountItems() const noexcept { return bodies[kPrimary].size + bodies[kSecondary].size; }

std::uint32_t RkTopoItemTable::FaceCount() const {
    std::uint32_t count = 0;
    for (const ObjectList& list : bodies) {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            RkgCountedObjectWithType* const body = list.data[i].GetPointer();
            // Wire bodies and null entries add nothing to the sum.
            if (body != nullptr && body->IsOfType(kRkBrepDataType)) {
                count += static_cast<const RkBrepData*>(body)->EntityCount();
            }
        }
    }
    return count;
}

bool RkTopoItemTable::IsContextInMemory() const noexcept { return context == nullptr || IsEntityInMemory(*context); }

// Gathers the geometry reached from the B-rep bodies and from the separately listed surfaces and
// curves into one set. Write calls it after the topology was brought in, where that is needed, and
// before the first record goes out.
void RkTopoItemTable::CollectGeometry() {
    palvex::detail::ReadingScope scope(context);
    for (const ObjectList& list : bodies) {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            RkgCountedObjectWithType* const body = list.data[i].GetPointer();
            if (body != nullptr && body->IsOfType(kRkBrepDataType)) {
                static_cast<const RkBrepData*>(body)->CollectGeometry(geometrySet);
            }
        }
    }
    palvex::detail::MapGeometrySink sink(geometrySet);
    for (const ObjectList* list : {&surfaces, &curves}) {
        for (std::uint32_t i = 0; i < list->size; ++i) {
            static_cast<const RkgGeometry*>(list->data[i].GetPointer())->CollectGeometry(sink);
        }
    }
}

// Only a map that is still empty is sized, so entries already made are left alone.
void RkTopoItemTable::SizeForFaces(std::uint32_t faces) {
    if (writtenItems.GetCount() == 0) {
        SizeMapForCount(writtenItems, faces * kItemsPerFace, false, true);
    }
    if (geometrySet.GetCount() == 0) {
        SizeMapForCount(geometrySet, faces * kGeometryPerFace, false, true);
    }
}

// Drops what belongs to a single write or read pass. The lists, their maps and the item scales
// stay, so the table keeps its bodies, surfaces and curves. The bare pointers in readItems go
// before the references in heldReadItems that may keep their objects alive.
void RkTopoItemTable::ClearPassState() {
    writtenItems.RemoveAll();
    geometrySet.RemoveAll();
    for (std::uint32_t kind = 0; kind < kKindCount; ++kind) {
        kindCounters[kind] = 0;
        readItems[kind].Clear();
    }
    heldReadItems.Clear();
}

// Writes the count and then the records of one list; 0 means the stream was interrupted, in which
// case fewer records than the count may have been written.
std::uint32_t RkTopoItemTable::WriteBodies(RkSerialization& stream, std::uint32_t which) {
    const ObjectList& list = ListOf(which);
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        // Primary bodies test before each body, the rest after each.
        if (which == kPrimary && stream.IsInterrupted()) {
            return 0;
        }
        RkgCountedObjectWithType* const object = list.data[i].GetPointer();
        if (which <= kSecondary) {
            // Set anew for each body, because item scales can differ from one body to the next
            // while the unit scale is shared.
            stream.SetScales(itemScales[which].data[i], unitScale);
            static_cast<RkBody*>(object)->Serialize(stream);
        } else {
            static_cast<const RkgGeometry*>(object)->Serialize(stream);
        }
        if (which != kPrimary && stream.IsInterrupted()) {
            return 0;
        }
    }
    return 1;
}

std::uint32_t RkTopoItemTable::Write(RkSerialization& stream) {
    {
        // Both objects are declared ahead of the branches so that they last until the lists are
        // written and the pass state is cleared; inside a branch they would end before the first
        // body.
        RkInMemoryStateGuard guard;
        RkStepProtectedOnDisk protection;
        if (context != nullptr) {
            // A stream below the field's version cannot say that the topology is left out, so
            // there it is brought in whatever TopologyFollows would answer.
            if (stream.GetVersion() < kInMemoryFieldVersion || TopologyFollows(*context, stream)) {
                guard.Reset(context);
                (void)SwapInEntity(*context);
                // The faces are gathered only for their number, which sizes the two maps before
                // anything is put into them.
                RkgArray<RkgCountedPtr<RkFace>> faces;
                context->MapTopoItems(faces, nullptr, 0);
                SizeForFaces(faces.size);
            } else {
                protection.SetEntity(context);
            }
            CollectGeometry();
            context->Serialize(stream);
        } else {
            // A table without context has no record to give its bodies one.
            RkTopoContext().Serialize(stream);
        }
        // Read goes through the sections in this same order, which is all that tells them apart: a
        // section carries a count but no mark of its kind.
        for (std::uint32_t which = kPrimary; which < kMapCount; ++which) {
            if (WriteBodies(stream, which) == 0) {
                break;
            }
        }
        // Reached after an interrupt too, since that only leaves the loop.
        ClearPassState();
    }
    return 1;
}

// Reads one list in the form WriteBodies gives it: a count, then that many records. A record that
// cannot be read, or a surface or curve that comes out null, fails the whole section.
std::uint32_t RkTopoItemTable::ReadSection(RkDeserialization& stream, std::uint32_t which) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kLeastRecordBits, count)) {
        return Damaged(stream);
    }
    SizeMapForCount(maps[which], count, true);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkgCountedObjectWithType> object;
        if (which <= kSecondary) {
            RkgCountedPtr<RkTopoItem> item;
            // Only the two body types are accepted here, although the factory knows other topology
            // items as well.
            if (!palvex::detail::ReadTopoItemAmong(stream, {kRkBrepDataType, kRkWireBodyType}, item)) {
                return Damaged(stream);
            }
            object = item.GetPointer();
        } else if (which == kSurfaces) {
            RkgCountedPtr<RkgSurface> surface;
            if (RkgDeserialization::DeserializeSurface(stream, surface) == 0 || surface.IsNull()) {
                return Damaged(stream);
            }
            object = surface.GetPointer();
        } else {
            RkgCountedPtr<RkgCurve> curve;
            if (RkgDeserialization::DeserializeGeometry(stream, curve) == 0 || curve.IsNull()) {
                return Damaged(stream);
            }
            object = curve.GetPointer();
        }
        if (!palvex::detail::GuardAllocation(stream, [&] { return Enter(which, object.GetPointer()); })) {
            return 0;
        }
        // The section stores no scale with its bodies, so 1.0 keeps itemScales in step with the
        // body list.
        if (which <= kSecondary) {
            itemScales[which].Append(1.0);
        }
        if (stream.IsInterrupted()) {
            return Damaged(stream);
        }
    }
    return 1;
}

// Replaces the context given at construction with a new one that readContext keeps alive; context
// is only a bare pointer to it. The context record has to come first because its flag decides on
// the protection below.
std::uint32_t RkTopoItemTable::Read(RkDeserialization& stream) {
    readContext = new RkTopoContext(0);
    context = readContext.GetPointer();
    if (context->Deserialize(stream) == 0) {
        return 0;
    }
    RkStepProtectedOnDisk protection;
    // Deserialize has just set the in-memory state from the stream, so this holds for a record
    // that says its topology does not follow. The version test keeps older streams out, which
    // carry no such statement.
    if (stream.GetVersion() >= kInMemoryFieldVersion && !IsEntityInMemory(*context) &&
        context->GetNoSwapFlag() == 0) {
        protection.SetEntity(context);
    }
    std::uint32_t read = 1;
    for (std::uint32_t which = kPrimary; which < kMapCount && read != 0; ++which) {
        read = ReadSection(stream, which);
    }
    ClearPassState();
    return read;
}

// ---- the native topology factory ----

std::uint32_t ReadTopoItem(RkDeserialization& stream, RkgCountedPtr<RkTopoItem>& out) {
    // Released before the first read, so a type id that cannot be read leaves out null and not
    // holding an earlier item.
    out.Release();
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return PALVEX_TRACE_READ();
    }
    return ReadTopoItemOfType(stream, type, out);
}

// Takes up reading after the type id, for callers that have already consumed it. On failure out
// may still hold an item that was read in part, so the result has to be checked before out is
// used.
std::uint32_t ReadTopoItemOfType(RkDeserialization& stream, std::uint32_t type, RkgCountedPtr<RkTopoItem>& out) {
    out.Release();
    if (!palvex::detail::IsNativeTopologyType(type)) {
        return Damaged(stream);
    }
    // B-rep data alone has a boolean between its type id and its content; reading it for another
    // type would shift everything after it.
    std::uint32_t full = 0;
    if (type == kRkBrepDataType && stream.ReadBoolean(full) == 0) {
        return Damaged(stream);
    }
    RkTopoItem* item = nullptr;
    try {
        item = NewTopoItem(type, full != 0);
    } catch (const std::bad_alloc&) {
    }
    // The type was checked above, so null can only mean that the allocation failed. This is
    // reported as a memory failure and not as damaged input.
    if (item == nullptr) {
        stream.Fail(kRkgInputMemory);
        return 0;
    }
    // The counted pointer takes the item before its content is read, so the item is not lost when
    // Deserialize fails.
    out = item;
    return item->Deserialize(stream) != 0 ? 1 : 0;
}

// Lists the same ids as NewTopoItem, so that an unknown id is turned away as damaged before
// anything is allocated.
bool palvex::detail::IsNativeTopologyType(std::uint32_t type) noexcept {
    switch (type) {
        case kMultipleVertexType:
        case kUniqueVertexType:
        case kEdgeType:
        case kCoEdgeType:
        case kLoopType:
        case kFaceType:
        case kShellType:
        case kConnexType:
        case kRkBrepDataType:
        case kComputedLoopType:
        case kOuterLoopType:
        case kWireEdgeType:
        case kRkWireBodyType:
            return true;
        default:
            return false;
    }
}
