/*
 * Writes and reads entity references, their extended form and markup linked items as PRC, and
 * settles references whose target is read later. Each class builds on the content of its base, so
 * the read methods have to take the fields in the order of WriteContent. A target is either
 * written in place or named by an identifier. One that isn't known yet leaves a pending entry in
 * the read context, and ResolvePendingEntityReferences later hands it to its owner.
 * PrepareWritePRC has to run before the write, as it registers the entities and coordinate systems
 * that the written numbers refer to.
 */
#include "serialization/product/RkPrcEntityReferences.h"

#include <new>
#include <string>

#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystemEntries.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "streaming/RkMarkupReaders.h"
#include "geometry/references/RkStepEntityReference.h"
#include "geometry/references/RkStepExtendedEntityReference.h"
#include "model/logs/RkReadFailure.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

constexpr std::uint32_t kEntityReferenceType = 203;
constexpr std::uint32_t kMarkupLinkedItemType = 204;
// A leader symbol index that says the symbol follows in its own form.
constexpr std::int32_t kSymbolInline = -1;

// The markup globals that a linked item's symbol index refers to: those of
// the context the item is written or read in, not of its linked context.
MarkupGlobalsTables* WriteMarkupGlobals(RkSerialization& stream) {
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    return context != nullptr ? &context->MarkupGlobals() : nullptr;
}

MarkupGlobalsTables* ReadMarkupGlobals(RkDeserialization& stream) {
    RkDeserializationContext* const context = stream.GetReadContext();
    return context != nullptr ? &context->MarkupGlobals() : nullptr;
}

// Writes a presence flag, then a table index or -1, then for -1 the symbol itself. The table is
// used only when the stream's version has leader symbols; a symbol that IndexOf answers with -1 is
// also written in full.
void WriteSymbol(RkSerialization& stream, const RkLeaderSymbol* symbol, const MarkupGlobalsTables* globals) {
    stream.WriteBoolean(symbol != nullptr ? 1 : 0);
    if (symbol == nullptr) {
        return;
    }
    const std::int32_t index =
        globals != nullptr && MarkupGlobalsTables::HasLeaderSymbols(stream.GetVersion())
            ? globals->LeaderSymbolTable.IndexOf(RkgCountedPtr<RkLeaderSymbol>(const_cast<RkLeaderSymbol*>(symbol)))
            : kSymbolInline;
    stream.WriteInteger(index);
    if (index == kSymbolInline) {
        symbol->Serialize(stream);
    }
}

std::uint32_t ReadSymbol(RkDeserialization& stream, RkMarkupLinkedItem& item, const MarkupGlobalsTables* globals) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (present == 0) {
        item.SetSymbol(nullptr);
        return 1;
    }
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    RkgCountedPtr<RkLeaderSymbol> symbol;
    if (index != kSymbolInline) {
        if (globals == nullptr || !globals->LeaderSymbolTable.GetAt(symbol, index)) {
            return PALVEX_READ_DAMAGED(stream);
        }
    } else {
        if (ReadLeaderSymbol(stream, symbol) == 0 || !symbol) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // A symbol read inline is replaced by an equal one from the table where there is one, so
        // the item shares that entry instead of keeping a second copy. Without globals the symbol
        // just read is used.
        const std::int32_t equal = globals != nullptr ? globals->LeaderSymbolTable.FindEqual(*symbol) : -1;
        if (equal >= 0) {
            globals->LeaderSymbolTable.GetAt(symbol, equal);
        }
    }
    item.SetSymbol(symbol.GetPointer());
    return 1;
}

// The identifier is shown as an unsigned number, so an index of -1 appears as 4294967295.
std::string Named(const RkReferenceUniqueIdentifier& reference) {
    return "the reference (type " + std::to_string(reference.Type) + ", identifier " +
           std::to_string(static_cast<std::uint32_t>(reference.Index)) + ")";
}

// Fails the read damaged for a pending reference, at the place it was read.
std::uint32_t FailPendingReference(RkDeserialization& stream, const RkPendingReference& pending,
                                   const std::string& what) {
    return palvex::detail::FailDamagedAtRecordedPlace(stream, Named(pending.Reference) + " " + what, pending.Section,
                                                      pending.EntityType, pending.SectionByte, pending.BitOffset);
}

// The target handed to the owner the way its reader takes one read at once.
std::uint32_t GiveTarget(RkDeserialization& stream, const RkPendingReference& pending, RkPRCAllBase& target) {
    RkPRCAllBase* owner = pending.Owner.GetPointer();
    if (owner == nullptr || !owner->IsOfType(kRkStepEntityReferenceType)) {
        return 1;
    }
    // A counted link to itself would never be freed.
    if (&target == owner) {
        return FailPendingReference(stream, pending, "names the entity reference that holds it");
    }
    // The two slots differ in strictness: an unsuitable second target is ignored and the read goes
    // on, while an unsuitable first target fails it. ReadPRC and ReadContent treat targets found
    // at once in the same way.
    if (pending.Slot == RkPendingReference::kSecondTarget) {
        // Only a product occurrence gives the context of the first target.
        if (owner->IsOfType(kRkStepExtendedEntityReferenceType) && target.IsOfType(kRkProductOccurenceType)) {
            static_cast<RkStepExtendedEntityReference*>(owner)->SetSecondTarget(&target);
        }
        return 1;
    }
    if (!target.IsOfType(kRkStepType)) {
        return FailPendingReference(stream, pending, "names an entity no entity reference may target");
    }
    static_cast<RkStepEntityReference*>(owner)->SetReferencedEntity(&target);
    return 1;
}

// One context's list; the references kept for a later pass stay in it.
std::uint32_t ResolveList(RkDeserializationContext& context, RkDeserialization& stream, bool deferOthers) {
    RkgArray<RkPendingReference>& list = context.PendingReferences();
    if (list.size == 0) {
        return 1;
    }
    const RkUuid own = *context.FileStructureRecord().GetFileStructureUuid();
    RkgArray<RkPendingReference> kept;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        const RkPendingReference& pending = list.data[i];
        const RkReferenceUniqueIdentifier& reference = pending.Reference;
        const bool other = reference.Uuid != own;
        const bool known = !other || context.FindFileStructureContext(reference.Uuid) >= 0;
        RkPRCAllBase* target = context.ResolveReference(reference);
        // With deferOthers set, a missing target in another file structure that the context knows
        // is kept for a later pass. The same entry fails once deferOthers is false. A missing
        // target in the own file structure, or in one that isn't known, fails in either pass.
        if (target == nullptr && deferOthers && other && known) {
            kept.Append(pending);
            continue;
        }
        if (target == nullptr) {
            return FailPendingReference(stream, pending,
                                        !known  ? "names no file structure of the file"
                                        : other ? "names no entity of the file structure it names"
                                                : "names no entity of its file structure");
        }
        if (GiveTarget(stream, pending, *target) == 0) {
            return 0;
        }
    }
    // The list is replaced only at the end, by the kept entries alone, so a second pass doesn't
    // hand over the same targets again. A failure returns earlier and leaves the list as it was.
    list = kept;
    return 1;
}

}  // namespace

// The output takes one of three forms: a 0 flag for no target, a 1 flag with a topological
// reference written in place, or a 1 flag with the identifier of an entity in a file structure.
std::uint32_t WritePrcReferencedEntity(RkSerialization& stream, RkPRCAllBase* target) {
    if (target == nullptr) {
        return stream.WriteBool(0);
    }
    if (target->IsOfType(kRkReferenceOnTopoItemType)) {
        stream.WriteBool(1);
        target->WritePRC(stream);
        return 1;
    }
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    RkReferenceUniqueIdentifier reference;
    // The lookup comes before the flag, because a target without an owning file structure or with
    // a negative index is written as absent. Once a 1 is out, the reader expects a reference to
    // follow.
    if (context == nullptr || FindOwningFileStructure(*context, *target, reference) != 0 || reference.Index < 0) {
        return stream.WriteBool(0);
    }
    stream.WriteBool(1);
    return reference.Write(stream);
}

std::uint32_t ReadPrcReferencedEntity(RkPRCAllBase* owner, RkDeserialization& stream,
                                      RkgCountedPtr<RkPRCAllBase>& out) {
    out = nullptr;
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (present == 0) {
        return 1;
    }
    RkPRCAllBase* target = nullptr;
    // The target may come back null with a nonzero result, when the entity it names is still to be
    // read; the callers have to allow for that.
    const std::uint32_t result = ReadPrcReference(stream, owner, target);
    // A reference on a topological item comes with count 0: held from here.
    out = target;
    return result;
}

namespace palvex::detail {

RkCoordinateSystem* ReadCoordinateSystemNumber(RkDeserialization& stream, std::uint32_t number) {
    RkDeserializationContext* const context = stream.GetReadContext();
    // Numbers start at 1, with 0 for none; the test for 0 comes first because number - 1 would
    // wrap. With three systems, 1 to 3 pick entries 0 to 2 and 4 gives null. A number out of range
    // is not reported as damage.
    if (number == 0 || context == nullptr || number - 1 >= context->GraphicsRemap().CoordinateSystems.size) {
        return nullptr;
    }
    return SessionCoordinateSystemAt(context->GraphicsRemap().CoordinateSystems.data[number - 1]);
}

std::uint32_t CoordinateSystemNumber(RkSerialization& stream, const RkCoordinateSystem* system) {
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    if (system == nullptr || context == nullptr) {
        return 0;
    }
    // The inverse of ReadCoordinateSystemNumber: index 0 is written as 1, which leaves 0 for no
    // system.
    return static_cast<std::uint32_t>(context->CoordinateSystemIndex(system) + 1);
}

std::uint32_t ResolvePendingEntityReferences(RkDeserializationContext& context, RkDeserialization& stream,
                                              bool deferOthers) {
    if (ResolveList(context, stream, deferOthers) == 0) {
        return PALVEX_TRACE_READ();
    }
    // The linked context has a list of its own, resolved against its own file structure, so it is
    // worked through separately. A failure in the first list means the second is not tried.
    RkDeserializationContext* linked = context.GetLinkedContext();
    if (linked != nullptr && ResolveList(*linked, stream, deferOthers) == 0) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}

}  // namespace palvex::detail

// Entity references.

void RkStepEntityReference::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kEntityReferenceType, "PRC_TYPE_MISC_EntityReference");
    WriteContent(stream);
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkStepEntityReference::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    stream.WriteUnsignedInteger(palvex::detail::CoordinateSystemNumber(stream, coordinateSystem));
    return WritePrcReferencedEntity(stream, referencedEntity.GetPointer());
}

std::uint32_t RkStepEntityReference::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkStep::PrepareWritePRC(context);
    // The reference is registered before its topological target is prepared. ReadContent keeps the
    // same order, with FinishEntityRead ahead of the target; changing one side alone would make
    // the entity numbers disagree.
    context.RegisterEntity(this);
    context.AddCoordinateSystem(coordinateSystem);
    if (referencedEntity && referencedEntity->IsOfType(kRkReferenceOnTopoItemType)) {
        referencedEntity->PrepareWritePRC(context);
    }
    return 0;
}

std::uint32_t RkStepEntityReference::ReadContent(RkDeserialization& stream) {
    if (RkStep::ReadPRC(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (RkDeserializationContext* const context = stream.GetReadContext()) {
        context->FinishEntityRead(this);
    }
    std::uint32_t number = 0;
    if (stream.ReadUnsignedInteger(number) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    coordinateSystem = palvex::detail::ReadCoordinateSystemNumber(stream, number);
    RkgCountedPtr<RkPRCAllBase> target;
    if (ReadPrcReferencedEntity(this, stream, target) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Only an RkStep can be the target of an entity reference. The entity
    // table holds the reference from FinishEntityRead on, so an index may
    // name the reference itself: a counted link to itself would never be
    // freed, and names nothing.
    if (target && (!target->IsOfType(kRkStepType) || target.GetPointer() == this)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    referencedEntity = target;
    if (stream.ReadSchemaForType(kEntityReferenceType) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

std::uint32_t RkStepEntityReference::ReadPRC(RkDeserialization& stream) {
    if (ReadContent(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    // Kept as bits in every mode: the reference has no extension block.
    if (ReadBitArray(stream, kPrcUserDataKey, this) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// Extended references: no type code and no user data of their own.

void RkStepExtendedEntityReference::WritePRC(RkSerialization& stream) { WriteContent(stream); }

std::uint32_t RkStepExtendedEntityReference::WriteContent(RkSerialization& stream) {
    RkStepEntityReference::WriteContent(stream);
    return WritePrcReferencedEntity(stream, secondTarget.GetPointer());
}

std::uint32_t RkStepExtendedEntityReference::ReadPRC(RkDeserialization& stream) {
    // Calls ReadContent and not the base ReadPRC, which would also read user data. At this point
    // the stream goes on with the second target.
    if (ReadContent(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    RkDeserializationContext* const context = stream.GetReadContext();
    // Counted after the first target has been read, so an entry pending for that one isn't
    // mistaken for the second. If the first target raised the count to 5 and the second raises it
    // to 6, the entry at index 5 is the one moved to the second slot.
    const std::uint32_t pendingBefore = context != nullptr ? context->PendingReferences().size : 0;
    RkgCountedPtr<RkPRCAllBase> second;
    if (ReadPrcReferencedEntity(this, stream, second) == 0 || second.GetPointer() == this) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // A second target not read yet comes to this slot, not the first.
    if (context != nullptr && context->PendingReferences().size > pendingBefore) {
        RkgArray<RkPendingReference>& pending = context->PendingReferences();
        pending.data[pending.size - 1].Slot = RkPendingReference::kSecondTarget;
    }
    // Only a product occurrence gives the context of the first target.
    secondTarget = second && second->IsOfType(kRkProductOccurenceType) ? second : RkgCountedPtr<RkPRCAllBase>();
    return 1;
}

// Markup linked items.

void RkMarkupLinkedItem::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kMarkupLinkedItemType);
    WriteContent(stream);
    // Fetched from the outer stream before the user data block is written, since the symbol index
    // refers to the tables of that stream's context. ReadPRC does the same.
    const MarkupGlobalsTables* const globals = WriteMarkupGlobals(stream);
    palvex::detail::WritePrcUserData(stream, *this, [&](RkSerialization& block) {
        block.WriteCharacter(value);
        WriteSymbol(block, symbol.GetPointer(), globals);
    });
}

std::uint32_t RkMarkupLinkedItem::WriteContent(RkSerialization& stream) {
    RkStepExtendedEntityReference::WriteContent(stream);
    std::uint32_t result = 1;
    // The lowest bit goes first: flags of 5 are written as 1, 0, 1, 0. ReadPRC sets the bits in
    // the same order.
    for (unsigned bit = 0; bit < 4; ++bit) {
        result = stream.WriteBool((flags >> bit) & 1u);
    }
    return result;
}

std::uint32_t RkMarkupLinkedItem::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkStepEntityReference::PrepareWritePRC(context);
    if (symbol) {
        RkSerializationWriteContext* const linked = context.GetLinkedContext();
        symbol->PrepareSerialize(linked != nullptr ? *linked : context);
    }
    return 0;
}

std::uint32_t RkMarkupLinkedItem::ReadPRC(RkDeserialization& stream) {
    if (RkStepExtendedEntityReference::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    for (unsigned bit = 0; bit < 4; ++bit) {
        std::uint8_t on = 0;
        if (stream.ReadBool(on) == 0) {
            stream.Fail(kRkgInputDamaged);
            return PALVEX_TRACE_READ();
        }
        SetFlagBit(bit, on != 0);
    }
    // The schema for the linked item's own type is read after the flags and before the user data;
    // the one for the entity reference was already read in ReadContent. Moving this call would
    // shift all that follows in the stream.
    if (stream.ReadSchemaForType(kMarkupLinkedItemType) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    MarkupGlobalsTables* const globals = ReadMarkupGlobals(stream);
    return palvex::detail::ReadPrcUserData(stream, *this, [&](RkDeserialization& block, std::uint32_t) -> std::uint32_t {
        if (block.ReadCharacter(value) == 0) {
            return PALVEX_READ_DAMAGED(block);
        }
        return ReadSymbol(block, *this, globals);
    });
}
