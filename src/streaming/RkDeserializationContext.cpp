/*
 * Keeps the tables one file structure's read fills and resolves references between file structures
 * through them. A master context owns one context per file structure; count, position and UUID
 * lookups made on a context with a master are forwarded to it. UUID lookups use a sorted index, so
 * the index has to be built after the contexts are added and before references across file
 * structures are resolved. A context can also own a linked context with tables of its own, which a
 * guard puts on the stream for a while. A second guard does the same for the array of current
 * entities.
 */
#include "streaming/RkDeserializationContext.h"

#include <algorithm>
#include <cstdio>

#include "base/RkTypeIds.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkServerSerialization.h"

namespace {

// Answer for a line style that cannot be named in 16 bits; the value itself is therefore not
// usable as a style index.
constexpr std::uint16_t kNoLineStyle = 0xFFFF;

}  // namespace

// Serializes the UUID words, the type and the index in that order and spells the resulting bytes
// as hexadecimal text. The order is part of the key: changing it would give the same entity a
// different text.
void MakeUuidKeyString(RkString& out, const RkReferenceUniqueIdentifier& reference) {
    // Plain framing into memory. The sink and buffer classes keep their type
    // data in RKGEOM, so that this library holds none of RKGEOM's own.
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    RkgOutputBuffer buffer(&sink, 0, 0);
    RkSmallSerialization stream;
    stream.SetOutput(&buffer);
    for (std::uint32_t word : reference.Uuid.Words) {
        stream.WriteUnsignedInteger(word);
    }
    stream.WriteUnsignedInteger(reference.Type);
    stream.WriteUnsignedInteger(static_cast<std::uint32_t>(reference.Index));
    // The bytes are turned into text only once the section is ended, so that the whole stream
    // content is in the array.
    stream.EndSection();
    std::u16string text;
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    for (std::uint32_t i = 0; i < bytes.size; ++i) {
        // High half first, so the byte 0x3A becomes "3a" and the text has twice as many characters
        // as there are bytes.
        text += kDigits[bytes.data[i] >> 4];
        text += kDigits[bytes.data[i] & 0xF];
    }
    out = RkString(text.c_str());
}

std::uint32_t GetPrcUniqueIdentifier(const RkPRCAllBase& entity, std::uint32_t noIdentifier) {
    return GetEntityUniqueId(entity, noIdentifier);
}

RkDeserializationContext::RkDeserializationContext() : pendingArrays(std::make_unique<PendingArrays>()) { Reset(); }

RkDeserializationContext::RkDeserializationContext(std::uint32_t version) : RkDeserializationContext() {
    fileInfo.Version = version;
    fileInfo.MinimalVersionForRead = version;
    fileInfo.SecondVersion = version;
}

// Owns the file structure contexts as raw pointers and deletes them here, so a context must be
// added once only and not be deleted by anyone else.
RkDeserializationContext::~RkDeserializationContext() {
    Reset();
    for (std::uint32_t i = 0; i < fileStructureContexts.size; ++i) {
        delete fileStructureContexts.data[i];
    }
    fileStructureContexts.Clear();
    pendingArrays.reset();
    linkedContext.reset();
}

// Puts the per-read state back to its start without clearing the tables, which is left to Clear.
// It also turns off the keeping of entities that AddReadEntity looks at.
void RkDeserializationContext::Reset() {
    spareArray.size = 0;
    for (RkPRCAllBase*& entity : CurrentEntities) {
        entity = nullptr;
    }
    entityTable.KeepEntities = 0;
    extraPointer = nullptr;
}

// Leaves the identifier table, the file structure contexts and the linked context as they are, so
// this is not a return to a newly built context.
std::uint32_t RkDeserializationContext::Clear() {
    graphicsRemap.Clear();
    spareArray.Clear();
    entityTable.Clear();
    featureModuleState.ReleaseSession();
    markupGlobals.Clear();
    dimensionParts.Clear();
    topoContexts.Clear();
    tessellationReferences.Clear();
    tessellationReferences.ClearPendingLinks();
    return 0;
}

std::uint32_t RkDeserializationContext::GetReadMaterialIndex(std::uint32_t fileIndex) const {
    return graphicsRemap.GetReadMaterialIndex(static_cast<std::int32_t>(fileIndex));
}

std::uint32_t RkDeserializationContext::GetReadStandardIndex(std::uint32_t fileIndex) const {
    return graphicsRemap.GetReadStandardIndex(static_cast<std::int32_t>(fileIndex));
}

// File indices start at 1 and 0 means no style: index 3 reads entry 2 of the table. An index past
// the table also gives the no-style value.
std::uint16_t RkDeserializationContext::GetReadLineStyleIndex(std::uint32_t fileIndex) const {
    if (fileIndex == 0 || fileIndex - 1 >= graphicsRemap.LineStyles.size) {
        return kNoLineStyle;
    }
    // Cutting a larger entry to 16 bits would name another, existing style.
    const std::uint32_t entry = graphicsRemap.LineStyles.data[fileIndex - 1];
    return entry >= kNoLineStyle ? kNoLineStyle : static_cast<std::uint16_t>(entry);
}

bool RkDeserializationContext::IsReferable(const RkPRCAllBase& entity) const {
    return palvex::detail::IsRecordedForReferences(entity, GetVersion());
}

// Null and entities that may not be referred to are skipped, and the answer is 0 then too, so the
// caller cannot tell whether the entity was added.
std::uint32_t RkDeserializationContext::AddEntityForReferences(RkPRCAllBase* entity) {
    if (entity != nullptr && IsReferable(*entity)) {
        entityTable.AddEntity(RkgCountedPtr<RkPRCAllBase>(entity));
    }
    return 0;
}

// The key comes first here but second in both calls below; keep this in mind when changing the
// arguments, since both have the same type and a swap would compile.
std::int32_t RkDeserializationContext::AddReadEntity(RkPRCAllBase* key, RkPRCAllBase* entity) {
    if (entityTable.KeepEntities != 0) {
        entityTable.RecordEntity(RkgCountedPtr<RkPRCAllBase>(entity), RkgCountedPtr<RkPRCAllBase>(key));
    }
    return identifierTable.ReplaceReadEntity(entity, key, GetNoIdentifier());
}

// Without a linked context there is nothing to register and the answer is 1. With one, a null
// entity or one without identifier gives 0; otherwise the entity goes into this context's own
// identifier table, not the linked one's, and the answer is 1 even if the table gave no position.
std::uint32_t RkDeserializationContext::FinishEntityRead(RkPRCAllBase* entity) {
    if (!linkedContext) {
        return 1;
    }
    const std::uint32_t noIdentifier = GetNoIdentifier();
    if (entity == nullptr || GetPrcUniqueIdentifier(*entity, noIdentifier) == noIdentifier) {
        return 0;
    }
    const std::uint32_t position = identifierTable.AddReadEntity(entity, noIdentifier);
    // An entity that got no position keeps its name.
    if (RenameEntities != 0 && position != 0xFFFFFFFF) {
        RkString name;
        MakeEntityKeyName(name, entity);
        entity->SetName(name);
    }
    return 1;
}

// Builds the entity's name, a dot and the key text, so "Bolt" becomes "Bolt." followed by
// hexadecimal digits. The key takes the UUID of this context's file structure, so the call must be
// made on the context that holds the entity. A null entity or one without identifier leaves the
// text empty.
void RkDeserializationContext::MakeEntityKeyName(RkString& out, const RkPRCAllBase* entity) const {
    out = RkString();
    const std::uint32_t noIdentifier = GetNoIdentifier();
    if (entity == nullptr) {
        return;
    }
    const std::uint32_t id = GetPrcUniqueIdentifier(*entity, noIdentifier);
    if (id == noIdentifier) {
        return;
    }
    RkReferenceUniqueIdentifier reference;
    reference.Uuid = *fileStructureRecord.GetFileStructureUuid();
    reference.Type = entity->GetPRCType();
    reference.Index = static_cast<std::int32_t>(id);
    RkString key;
    MakeUuidKeyString(key, reference);
    const RkString name = entity->GetNameCopy();
    out.ConcatCopy(name.GetLength(), name.GetText(), 1, u".");
    // Copied so that the last join does not read from the string it is writing to.
    const RkString prefix = out;
    out.ConcatCopy(prefix.GetLength(), prefix.GetText(), key.GetLength(), key.GetText());
}

// Looks in the table of the file structure the UUID names, then asks the master with the same
// reference. The climb ends at a context without master. Null means a negative index, an unknown
// UUID or no match.
RkPRCAllBase* RkDeserializationContext::ResolveReference(const RkReferenceUniqueIdentifier& reference) const {
    if (reference.Index < 0) {
        return nullptr;
    }
    const RkDeserializationContext* target = this;
    if (reference.Uuid != *fileStructureRecord.GetFileStructureUuid()) {
        const std::int32_t at = FindFileStructureContext(reference.Uuid);
        target = at >= 0 ? GetFileStructureContext(static_cast<std::uint32_t>(at)) : nullptr;
        if (target == nullptr) {
            return nullptr;
        }
    }
    RkPRCAllBase* found =
        target->identifierTable.FindByUniqueId(reference.Type, static_cast<std::uint32_t>(reference.Index));
    if (found != nullptr) {
        return found;
    }
    // A context that has a linked context stops at its own result; the linked one, created without
    // a further link, passes a miss on to the master.
    if (linkedContext) {
        return nullptr;
    }
    return master != nullptr ? master->ResolveReference(reference) : nullptr;
}

const RkDeserializationContext* RkDeserializationContext::FindContextOfEntity(const RkPRCAllBase* entity) const {
    if (entity == nullptr) {
        return nullptr;
    }
    const std::uint32_t id = GetPrcUniqueIdentifier(*entity, GetNoIdentifier());
    const std::uint32_t type = entity->GetPRCType();
    // The pointers are compared because type and identifier are looked up per file structure, and
    // another entity can carry the same pair in a different one.
    if (identifierTable.FindByUniqueId(type, id) == entity) {
        return this;
    }
    const RkDeserializationContext* root = master != nullptr ? master : this;
    for (std::uint32_t i = 0; i < root->fileStructureContexts.size; ++i) {
        const RkDeserializationContext* sibling = root->fileStructureContexts.data[i];
        if (sibling != this && sibling->identifierTable.FindByUniqueId(type, id) == entity) {
            return sibling;
        }
    }
    return nullptr;
}

void RkDeserializationContext::MakeReferenceName(RkString& out, const RkPRCAllBase* entity) const {
    const RkDeserializationContext* holder = FindContextOfEntity(entity);
    if (holder == nullptr) {
        out = RkString();
        return;
    }
    holder->MakeEntityKeyName(out, entity);
}

std::uint32_t RkDeserializationContext::GetFileStructureContextCount() const noexcept {
    return master != nullptr ? master->GetFileStructureContextCount() : fileStructureContexts.size;
}

RkDeserializationContext* RkDeserializationContext::GetFileStructureContext(std::uint32_t position) const {
    if (master != nullptr) {
        return master->GetFileStructureContext(position);
    }
    return position < fileStructureContexts.size ? fileStructureContexts.data[position] : nullptr;
}

// Binary search over the index made by SortFileStructureIndex. A context added since then is
// reachable by position but not by UUID. Gives -1 when nothing matches.
std::int32_t RkDeserializationContext::FindFileStructureContext(const RkUuid& uuid) const {
    if (master != nullptr) {
        return master->FindFileStructureContext(uuid);
    }
    const UuidIndexEntry* begin = uuidIndex.data;
    const UuidIndexEntry* end = uuidIndex.data + uuidIndex.size;
    const UuidIndexEntry* found = std::lower_bound(
        begin, end, uuid, [](const UuidIndexEntry& entry, const RkUuid& key) { return entry.Uuid.Compare(key) < 0; });
    // The search stops at the first entry not below the key, which may be the end or a different
    // UUID, so both are tested before the position is used.
    if (found == end || found->Uuid != uuid || found->Position < 0 ||
        static_cast<std::uint32_t>(found->Position) >= fileStructureContexts.size) {
        return -1;
    }
    return found->Position;
}

// Takes over ownership. The UUID index is not updated here.
void RkDeserializationContext::AddFileStructureContext(RkDeserializationContext* context) {
    fileStructureContexts.Append(context);
}

// Rebuilds the index from nothing, using the UUIDs as they stand now, so each file structure
// record must have its UUID first.
void RkDeserializationContext::SortFileStructureIndex() {
    uuidIndex.Clear();
    uuidIndex.Reserve(fileStructureContexts.size);
    for (std::uint32_t i = 0; i < fileStructureContexts.size; ++i) {
        UuidIndexEntry entry;
        entry.Uuid = *fileStructureContexts.data[i]->FileStructureRecord().GetFileStructureUuid();
        entry.Position = static_cast<std::int32_t>(i);
        uuidIndex.Append(entry);
    }
    // Stable, so with equal UUIDs the context added first wins: for positions 1 and 4 the lookup
    // answers 1.
    std::stable_sort(uuidIndex.data, uuidIndex.data + uuidIndex.size,
                     [](const UuidIndexEntry& a, const UuidIndexEntry& b) { return a.Uuid.Compare(b.Uuid) < 0; });
}

// Resolves the reference at once, without the stream, or queues it together with the stream for
// later.
void RkDeserializationContext::AttachGeometry(std::uint32_t firstIndex, std::uint32_t secondIndex, RkPRCAllBase* item,
                                              RkDeserialization* stream) {
    if (ImmediateResolution != 0) {
        geometryReferences.ResolveBodyReference(nullptr, firstIndex, secondIndex, item, 0);
        return;
    }
    geometryReferences.AddPendingBodyReference(firstIndex, secondIndex, item, stream);
}

// Hands nothing back: the link is only queued, and the item has no tessellation from this call
// alone.
void RkDeserializationContext::GetTessellation(std::uint32_t tessellationIndex, RkPRCAllBase* item,
                                               RkDeserialization* stream) {
    tessellationReferences.AddPendingLink(tessellationIndex, item, stream);
}

// Carries over the file info, file structure, tessellation option and master; the tables start
// empty and other options keep their defaults. The result stays owned by this context, and a
// second call destroys the earlier linked context, so pointers to it must not be kept.
RkDeserializationContext* RkDeserializationContext::CreateLinkedContext() {
    linkedContext = std::make_unique<RkDeserializationContext>();
    linkedContext->fileInfo = fileInfo;
    linkedContext->fileStructureRecord.SetFileStructure(fileStructureRecord.FileStructure(),
                                                        fileStructureRecord.IsExisting() ? 1 : 0);
    linkedContext->TessellationOption = TessellationOption;
    linkedContext->master = master;
    return linkedContext.get();
}

RkReadContextGuard::~RkReadContextGuard() { RestoreReadContext(*this); }

// The guard is armed even when there is no linked context to switch to; restoring then sets the
// same context again. The stream must outlive the guard.
void SwitchReadContext(RkReadContextGuard& guard, RkDeserialization& stream) {
    guard.Stream = &stream;
    guard.Saved = stream.GetReadContext();
    if (guard.Saved != nullptr && guard.Saved->GetLinkedContext() != nullptr) {
        stream.SetReadContext(guard.Saved->GetLinkedContext());
    }
}

void RestoreReadContext(RkReadContextGuard& guard) {
    if (guard.Stream != nullptr) {
        guard.Stream->SetReadContext(guard.Saved);
        // Disarms the guard, so an early restore followed by the destructor does not set the
        // context twice.
        guard.Stream = nullptr;
    }
}

RkCurrentEntitiesGuard::~RkCurrentEntitiesGuard() { RestoreCurrentEntities(*this); }

namespace {

// Saves the whole array, not just the slot it changes, so restoring also undoes changes made to
// the other slots meanwhile. With A, B, C current, setting slot 1 to X gives A, X, C and restoring
// gives A, B, C. Nested guards must be restored in reverse order.
void SaveCurrent(RkCurrentEntitiesGuard& guard, RkDeserializationContext& context, int slot, RkPRCAllBase* entity) {
    guard.Context = &context;
    std::copy(std::begin(context.CurrentEntities), std::end(context.CurrentEntities), guard.Saved);
    context.CurrentEntities[slot] = entity;
}

}  // namespace

void SaveCurrentMarkupOwner(RkCurrentEntitiesGuard& guard, RkDeserializationContext& context, RkPRCAllBase* entity) {
    SaveCurrent(guard, context, 0, entity);
}

void SaveCurrentProductOccurrence(RkCurrentEntitiesGuard& guard, RkDeserializationContext& context,
                                  RkPRCAllBase* entity) {
    SaveCurrent(guard, context, 1, entity);
}

void SaveCurrentThirdEntity(RkCurrentEntitiesGuard& guard, RkDeserializationContext& context, RkPRCAllBase* entity) {
    SaveCurrent(guard, context, 2, entity);
}

void RestoreCurrentEntities(RkCurrentEntitiesGuard& guard) {
    if (guard.Context != nullptr) {
        std::copy(std::begin(guard.Saved), std::end(guard.Saved), guard.Context->CurrentEntities);
        // As with the read context, a second restore does nothing and cannot overwrite entities
        // set after the first.
        guard.Context = nullptr;
    }
}
