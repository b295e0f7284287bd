/*
 * Stores the links between product occurrences as positions in record tables and turns those
 * positions back into counted pointers. On reading, a record gets its occurrence first, then
 * ReadOccurrenceReferences takes the positions and links whatever the context's tables already
 * hold. Sons, prototypes and external data whose records come later stay unlinked until
 * ResolveOccurrenceRecords goes over the whole table again. Part definitions get no second pass,
 * so their records have to be read before the occurrences that name them. Both passes share
 * LinkSons and ResolveOccurrenceReferences, which leave links already set alone.
 */
#include "serialization/product/RkOccurrenceReferences.h"

#include <vector>

#include "base/RkUuid.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "model/RkPartDefinition.h"
#include "base/util/RkWalkDepth.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "model/structure/TessellateDefinitionItems.h"

namespace {

constexpr std::uint32_t kNone = RkSerializationSubFileInformation::kNoIndex;
// Smallest coded size of a son position.
constexpr std::uint32_t kPositionBits = 1;

// Keeps 0 free for no reference: index 0 is written as 1 and index 4 as 5, while kNone becomes 0.
// The readers undo it with value - 1, where 0 wraps round to the largest 32-bit number, so kNone
// has to be that number.
std::uint32_t PositionPlusOne(std::uint32_t index) { return index == kNone ? 0 : index + 1; }

int Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

// A file structure named by a zero UUID is none a reader can find: the
// write fails rather than leave the reference pointing nowhere.
void WriteFileStructureUuid(const RkSerializationWriteContext* owner, RkSerialization& stream) {
    const RkUuid* uuid = owner != nullptr ? owner->FileStructureRecord().GetFileStructureUuid() : nullptr;
    const RkUuid written = uuid != nullptr ? *uuid : RkUuid();
    // The status is set only while it is still 0, so an earlier error keeps its own code. The zero
    // UUID is written all the same, which keeps the layout of the record whole.
    if (written.IsZero() && stream.GetOutput() != nullptr && stream.GetStatus() == 0) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
    written.Write(stream);
}

// A position + 1 and, for a set one, where its file structure is.
void WriteReference(const RkSerializationSubFileInformation& reference, RkSerialization& stream,
                    const char* positionName, const char* sameFileName) {
    // An unset reference is the single integer 0. With index 4 the output is 5 and 1 for the
    // stream's own file structure, or 5, 0 and the UUID for another one; ReadReference takes the
    // fields in the same order.
    stream.WriteUnsignedInteger(PositionPlusOne(reference.Index), positionName);
    if (reference.Index == kNone) {
        return;
    }
    const bool same = reference.WriteContext == stream.GetWriteContext();
    stream.WriteBool(same ? 1 : 0, sameFileName);
    if (!same) {
        WriteFileStructureUuid(reference.WriteContext, stream);
    }
}

// The context of the file structure a UUID names among the read context's.
RkDeserializationContext* ContextOf(RkDeserializationContext& context, const RkUuid& uuid) {
    const std::int32_t at = context.FindFileStructureContext(uuid);
    return at < 0 ? nullptr : context.GetFileStructureContext(static_cast<std::uint32_t>(at));
}

int ReadReference(RkSerializationSubFileInformation& reference, RkDeserialization& stream) {
    std::uint32_t value = 0;
    if (stream.ReadUnsignedInteger(value) == 0) {
        return Failed(stream);
    }
    reference.Index = value - 1;
    reference.ReadContext = nullptr;
    if (reference.Index == kNone) {
        return 1;
    }
    std::uint8_t same = 0;
    if (stream.ReadBool(same) == 0) {
        return Failed(stream);
    }
    RkDeserializationContext* context = stream.GetReadContext();
    if (same != 0) {
        reference.ReadContext = context;
        return context != nullptr ? 1 : Failed(stream);
    }
    RkUuid uuid;
    if (uuid.Read(stream) == 0 || context == nullptr) {
        return Failed(stream);
    }
    reference.ReadContext = ContextOf(*context, uuid);
    return reference.ReadContext != nullptr ? 1 : Failed(stream);
}

// Links the sons when all of their records are read; else they wait for
// ResolveOccurrenceRecords. False for a son position outside the table.
bool LinkSons(RkProductOccurenceRecord& record, const RkgArray<RkProductOccurenceRecord>& table, bool final) {
    RkProductOccurence* occurrence = record.Occurrence.GetPointer();
    // Nothing is linked until the positions and the loop test have passed for the whole list, so a
    // refused record leaves no half-built set of sons. A position is compared with the table size
    // even when final is false, so the table needs its full size before the first record is read.
    for (std::uint32_t i = 0; i < record.SonIndices.size; ++i) {
        const std::uint32_t at = record.SonIndices.data[i];
        if (at >= table.size) {
            return false;
        }
        if (!table.data[at].Occurrence && !final) {
            return true;
        }
    }
    // Sons already present mean that an earlier call did the linking. ResolveOccurrenceRecords
    // comes back to every record with an occurrence, and without this test it would add the same
    // sons twice.
    if (occurrence == nullptr || occurrence->Sons().size != 0) {
        return true;
    }
    // A son that is the occurrence or one of its fathers would close a loop
    // of counted links: the tree would never be freed nor walked to its end.
    for (std::uint32_t i = 0; i < record.SonIndices.size; ++i) {
        const RkProductOccurence* son = table.data[record.SonIndices.data[i]].Occurrence.GetPointer();
        if (son == nullptr) {
            continue;
        }
        // The climb starts at the occurrence itself, so a son that is its own father is caught at
        // once. If B already has A as father and B's record lists A as a son, the climb goes from
        // B to A and the link is refused. A father that is not a product occurrence ends it.
        const RkStep* above = occurrence;
        for (std::uint32_t depth = 0; above != nullptr && depth <= palvex::detail::kMaxWalkDepth; ++depth) {
            if (above == son) {
                return false;
            }
            const auto* holder = dynamic_cast<const RkProductOccurence*>(above);
            above = holder != nullptr ? holder->GetFather() : nullptr;
        }
    }
    for (std::uint32_t i = 0; i < record.SonIndices.size; ++i) {
        const RkgCountedPtr<RkProductOccurence>& son = table.data[record.SonIndices.data[i]].Occurrence;
        if (son) {
            occurrence->AddProductOccurence(son);
            son->SetFather(RkgCountedPtr<RkStep>(occurrence));
        }
    }
    return true;
}

}  // namespace

void WriteOccurrenceReferences(const RkProductOccurenceRecord& record, RkSerialization& stream) {
    stream.WriteUnsignedInteger(PositionPlusOne(record.PartReference.Index), "Part position");
    WriteReference(record.PrototypeReference, stream, "Prototype position", "Proto Same File");
    WriteReference(record.ExternalDataReference, stream, "External Data position", "External Data Same File");
    stream.WriteUnsignedInteger(record.SonIndices.size, "Nb Sons");
    for (std::uint32_t i = 0; i < record.SonIndices.size; ++i) {
        // Son positions are written as they are, without the + 1, because the count already tells
        // how many there are and a listed son is never unset.
        stream.WriteUnsignedInteger(record.SonIndices.data[i], "Son position");
    }
}

int ReadOccurrenceReferences(RkProductOccurenceRecord& record, RkDeserialization& stream) {
    RkDeserializationContext* context = stream.GetReadContext();
    std::uint32_t part = 0;
    std::uint32_t sons = 0;
    // The chain is evaluated from left to right, so it fixes the order of reading: part,
    // prototype, external data, number of sons. The order has to stay that of
    // WriteOccurrenceReferences.
    if (context == nullptr || stream.ReadUnsignedInteger(part) == 0 ||
        ReadReference(record.PrototypeReference, stream) == 0 ||
        ReadReference(record.ExternalDataReference, stream) == 0 ||
        !palvex::detail::ReadCount(stream, kPositionBits, sons)) {
        return Failed(stream);
    }
    record.PartReference.Index = part - 1;
    record.PartReference.ReadContext = context;
    record.SonIndices.Clear();
    record.SonIndices.Reserve(sons);
    for (std::uint32_t i = 0; i < sons; ++i) {
        std::uint32_t son = 0;
        if (stream.ReadUnsignedInteger(son) == 0) {
            return Failed(stream);
        }
        record.SonIndices.Append(son);
    }
    RkProductOccurence* occurrence = record.Occurrence.GetPointer();
    if (record.PartReference.Index != kNone) {
        if (record.PartReference.Index >= context->PartDefinitionRecords.size) {
            return Failed(stream);
        }
        // Part definitions are kept by holder occurrences that ReadRecordPartDefinition creates,
        // so the part is fetched through its holder. A holder not read yet leaves the occurrence
        // without a part, and ResolveOccurrenceRecords doesn't set it later.
        RkProductOccurence* holder =
            context->PartDefinitionRecords.data[record.PartReference.Index].Occurrence.GetPointer();
        if (holder != nullptr && occurrence != nullptr) {
            occurrence->SetPartDefinition(holder->GetEffectivePartDefinition().GetPointer());
        }
    }
    if (ResolveOccurrenceReferences(record) == 0 || !LinkSons(record, context->OccurrenceRecords, false)) {
        return Failed(stream);
    }
    return 1;
}

int LookUpReferencedOccurrence(const RkSerializationSubFileInformation& reference,
                               RkgCountedPtr<RkProductOccurence>& out) {
    out = nullptr;
    if (reference.ReadContext == nullptr) {
        return 0;
    }
    const RkgArray<RkProductOccurenceRecord>& table = reference.ReadContext->OccurrenceRecords;
    // An entry that exists but has no occurrence yet still answers 1, with a null result. With
    // three entries, index 2 answers 1 and index 3 answers 0; with an empty table every index
    // answers 1 and null.
    if (reference.Index < table.size) {
        out = table.data[reference.Index].Occurrence;
        return 1;
    }
    return table.size == 0 ? 1 : 0;
}

namespace {

// Whether `target` is `from` or is reached from it through prototypes and
// external data (within the walk bound).
bool ReachesThroughChains(const RkProductOccurence* from, const RkProductOccurence* target) {
    std::vector<const RkProductOccurence*> pending{from};
    for (std::uint32_t visits = 0; !pending.empty() && visits <= palvex::detail::kMaxWalkDepth; ++visits) {
        const RkProductOccurence* at = pending.back();
        pending.pop_back();
        if (at == nullptr) {
            continue;
        }
        if (at == target) {
            return true;
        }
        pending.push_back(at->GetPrototype());
        pending.push_back(at->GetExternalData());
    }
    return false;
}

}  // namespace

int ResolveOccurrenceReferences(RkProductOccurenceRecord& record) {
    RkProductOccurence* occurrence = record.Occurrence.GetPointer();
    if (occurrence == nullptr) {
        return 0;
    }
    RkgCountedPtr<RkProductOccurence> found;
    // A prototype or external data that leads back to the occurrence would
    // close a loop of counted links: refused.
    if (occurrence->GetPrototype() == nullptr && record.PrototypeReference.Index != kNone) {
        if (LookUpReferencedOccurrence(record.PrototypeReference, found) == 0 ||
            ReachesThroughChains(found.GetPointer(), occurrence)) {
            return 0;
        }
        // Null here means that the prototype's record isn't read yet or its table is empty. The
        // occurrence then stays without a prototype, and a later call tries again because only
        // missing links are looked up.
        if (found) {
            occurrence->SetPrototype(found);
        }
    }
    if (occurrence->GetExternalData() == nullptr && record.ExternalDataReference.Index != kNone) {
        if (LookUpReferencedOccurrence(record.ExternalDataReference, found) == 0 ||
            ReachesThroughChains(found.GetPointer(), occurrence)) {
            return 0;
        }
        // An empty table names nothing: the occurrence stays without.
        if (found) {
            occurrence->SetExternalData(found);
        }
    }
    return 1;
}

void WriteRootOccurrenceReference(const RkProductOccurenceRecord& record, RkSerialization& stream) {
    // A root entry has its own layout: the UUID comes first and is written even for the stream's
    // own file structure, with no same-file flag. The record's external data reference serves as
    // the place for the root's target.
    WriteFileStructureUuid(record.ExternalDataReference.WriteContext, stream);
    stream.WriteUnsignedInteger(PositionPlusOne(record.ExternalDataReference.Index), "External Data position");
    stream.WriteBool(record.RootFlag);
}

int ReadRootOccurrenceReference(RkProductOccurenceRecord& record, RkDeserialization& stream) {
    RkUuid uuid;
    RkDeserializationContext* context = stream.GetReadContext();
    if (uuid.Read(stream) == 0 || context == nullptr) {
        return Failed(stream);
    }
    record.ExternalDataReference.ReadContext = ContextOf(*context, uuid);
    std::uint32_t position = 0;
    // Position 0 is refused, unlike in ReadReference: a root entry has to name an occurrence. That
    // also keeps the subtraction below from wrapping to kNone.
    if (record.ExternalDataReference.ReadContext == nullptr || stream.ReadUnsignedInteger(position) == 0 ||
        position == 0 || stream.ReadBool(record.RootFlag) == 0) {
        return Failed(stream);
    }
    record.ExternalDataReference.Index = position - 1;
    return 1;
}

RkgCountedPtr<RkProductOccurence> ResolveRootOccurrence(RkProductOccurenceRecord& record) {
    RkgCountedPtr<RkProductOccurence> found;
    if (LookUpReferencedOccurrence(record.ExternalDataReference, found) == 0) {
        return RkgCountedPtr<RkProductOccurence>();
    }
    record.Occurrence = found;
    return found;
}

namespace {

constexpr std::uint32_t kPrcOccurrenceType = 310;
constexpr std::uint32_t kPrcPartDefinitionType = 311;

// While it lives, the record is the read context's current one.
class CurrentReadRecordScope {
public:
    CurrentReadRecordScope(RkDeserializationContext* context, RkProductOccurenceRecord* record) noexcept
        : context(context) {
        if (context != nullptr) {
            // The previous record is saved and put back by the destructor, so a nested scope hands
            // the outer record back, on failing returns as well.
            saved = context->CurrentRecord;
            context->CurrentRecord = record;
        }
    }
    ~CurrentReadRecordScope() {
        if (context != nullptr) {
            context->CurrentRecord = saved;
        }
    }
    CurrentReadRecordScope(const CurrentReadRecordScope&) = delete;
    CurrentReadRecordScope& operator=(const CurrentReadRecordScope&) = delete;

private:
    RkDeserializationContext* context;
    RkProductOccurenceRecord* saved = nullptr;
};

// The type code; anything but `expected` is read past. 1 with `matched`
// set, or the skip's answer.
int ReadExpectedCode(RkDeserialization& stream, std::uint32_t expected, bool& matched) {
    matched = false;
    std::uint32_t type = 0;
    if (stream.ReadUnsignedInteger(type) == 0) {
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    if (type == expected) {
        matched = true;
        return 1;
    }
    // A skipped entity answers 1 with matched still false. The callers return that 1 as it is, so
    // an unexpected type doesn't fail the read; it leaves the record without that content.
    return palvex::detail::SkipPrcEntity(stream, type) != 0 ? 1 : static_cast<int>(PALVEX_TRACE_READ());
}

}  // namespace

void WriteRecordPartDefinition(const RkProductOccurenceRecord& record, RkSerialization& stream) {
    RkProductOccurence* occurrence = record.Occurrence.GetPointer();
    RkPartDefinition* part = occurrence != nullptr ? occurrence->GetPartDefinition() : nullptr;
    if (part != nullptr) {
        part->WritePRC(stream);
    }
}

void WriteRecordOccurrence(RkProductOccurenceRecord& record, RkSerialization& stream) {
    RkProductOccurence* occurrence = record.Occurrence.GetPointer();
    if (occurrence == nullptr) {
        return;
    }
    RkSerializationWriteContext* context = stream.GetWriteContext();
    if (context == nullptr) {
        occurrence->WritePRC(stream);
        return;
    }
    const CurrentRecordsGuard guard(*context, &record);
    occurrence->WritePRC(stream);
}

int ReadRecordPartDefinition(RkProductOccurenceRecord& record, RkDeserialization& stream) {
    // Made before the type code is known, so the table entry has a holder even when the entity is
    // skipped. ReadRecordOccurrence does the reverse and creates its occurrence only on a match,
    // which is why ResolveOccurrenceRecords passes over records without one.
    record.Occurrence = RkgCountedPtr<RkProductOccurence>(new RkProductOccurence());
    bool matched = false;
    const int read = ReadExpectedCode(stream, kPrcPartDefinitionType, matched);
    if (!matched) {
        return read;
    }
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    if (part->ReadPRC(stream) == 0) {
        Failed(stream);
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    record.Occurrence->SetPartDefinition(part.GetPointer());
    return 1;
}

int ReadRecordOccurrence(RkProductOccurenceRecord& record, RkDeserialization& stream) {
    bool matched = false;
    const int read = ReadExpectedCode(stream, kPrcOccurrenceType, matched);
    if (!matched) {
        return read;
    }
    record.Occurrence = RkgCountedPtr<RkProductOccurence>(new RkProductOccurence());
    const CurrentReadRecordScope scope(stream.GetReadContext(), &record);
    if (record.Occurrence->ReadPRC(stream) == 0) {
        Failed(stream);
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    return 1;
}

int TessellateRecordPartDefinition(RkProductOccurenceRecord& record, RkDeserialization& stream) {
    RkPartDefinition* part = record.Occurrence ? record.Occurrence->GetPartDefinition() : nullptr;
    if (part == nullptr) {
        return 0;
    }
    const RkInfoLoadFile* load = stream.GetStatusRecord();
    // With a load record the read parameters decide, and a load record without parameters leaves
    // the part as it is and still answers 1. The tessellation kept by the part is used only
    // without a load record.
    if (load != nullptr) {
        if (load->ReadParameters != nullptr) {
            part->TessellateForRead(*load->ReadParameters);
        }
    } else if (part->GetTessellation() != nullptr) {
        TessellatePartDefinitionItems(*part->GetTessellation(), *part);
    }
    return 1;
}

namespace palvex::detail {

std::uint32_t ResolveOccurrenceRecords(RkDeserializationContext& context) {
    std::uint32_t result = 1;
    for (std::uint32_t i = 0; i < context.OccurrenceRecords.size; ++i) {
        RkProductOccurenceRecord& record = context.OccurrenceRecords.data[i];
        if (!record.Occurrence) {
            continue;
        }
        // If the sons of a record fail, its prototype and external data are not tried. The loop
        // goes on all the same, so one bad record turns the result to 0 but the others still get
        // their links.
        if (!LinkSons(record, context.OccurrenceRecords, true) || ResolveOccurrenceReferences(record) == 0) {
            result = 0;
        }
    }
    return result;
}

}  // namespace palvex::detail
