/*
 * Carries one occurrence through the native stream and ties it back into the product tree. Writing
 * and reading follow one field order, with positions stored plus one so that -1, for none, travels
 * as 0. Reading has two stages: the record is filled from the stream, then its positions are
 * looked up in the read context's table and become part, prototype and son links. The records it
 * names must therefore have their slots in that table before the lookups run.
 */
#include "streaming/RkNativeOccurrenceRecord.h"

#include "base/RkTypeIds.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// Smallest coded size of an Integer position.
constexpr std::uint32_t kPositionBits = 1;

// The caller passes its own __LINE__, so the trace names the step that failed instead of this
// helper.
int Failed(RkDeserialization& stream, std::uint32_t line) {
    stream.Fail(kRkgInputDamaged);
    return static_cast<int>(TraceReadError(1, __FILE__, line));
}

// Undoes the writer's plus one: 0 gives -1 and 5 gives 4. On a failed read `out` keeps its value.
bool ReadPosition(RkDeserialization& stream, std::int32_t& out) {
    std::int32_t value = 0;
    if (stream.ReadInteger(value) == 0) {
        return false;
    }
    out = value - 1;
    return true;
}

// The occurrence at a native position; false outside the table.
bool OccurrenceAt(const RkNativeProductTreeTables& tables, std::int32_t at, RkProductOccurence*& out) {
    // With 3 records, positions 0 to 2 pass; 3 fails, and so does -1, so callers that allow none
    // test for -1 first.
    if (at < 0 || static_cast<std::uint32_t>(at) >= tables.Records.size) {
        return false;
    }
    const RkNativeOccurrenceRecord* record = tables.Records.data[at];
    // An empty slot is still a valid position: the result is true with a null occurrence, which
    // callers must test.
    out = record != nullptr ? record->Occurrence.GetPointer() : nullptr;
    return true;
}

}  // namespace

RkNativeProductTreeTables::~RkNativeProductTreeTables() { DestroyNativeProductTreeTables(*this); }

void DestroyNativeProductTreeTables(RkNativeProductTreeTables& tables) {
    tables.Occurrences.Clear();
    tables.PartDefinitions.Clear();
    // The table holds plain pointers, so clearing it alone would leak the records. Emptying it
    // after the deletes keeps the destructor from deleting them again after an explicit call.
    for (std::uint32_t i = 0; i < tables.Records.size; ++i) {
        delete tables.Records.data[i];
    }
    tables.Records.Clear();
    tables.Scales.Clear();
}

void WriteNativeOccurrenceRecord(const RkNativeOccurrenceRecord& record, RkSerialization& stream) {
    stream.WriteInteger(record.PartIndex + 1);
    stream.WriteInteger(record.PrototypeIndex + 1);
    stream.WriteUnsignedInteger(record.SonIndices.size);
    for (std::uint32_t i = 0; i < record.SonIndices.size; ++i) {
        stream.WriteInteger(record.SonIndices.data[i] + 1);
    }
    // The part is looked up only when it travels in full; a shared one is represented by PartIndex
    // alone.
    RkProductOccurence* occurrence = record.Occurrence.GetPointer();
    RkPartDefinition* part = occurrence != nullptr && record.OwnPart != 0
                                 ? occurrence->GetEffectivePartDefinition().GetPointer()
                                 : nullptr;
    stream.WriteBool(record.OwnPart != 0 ? 1 : 0);
    if (record.OwnPart != 0) {
        stream.WriteTypeId(kRkPartDefinitionType);
        if (part != nullptr) {
            part->SerializeContent(stream);
        }
    }
    stream.WriteBool(record.SecondFlag != 0 ? 1 : 0);
    stream.WriteTypeId(kRkProductOccurenceType);
    if (occurrence != nullptr) {
        occurrence->SerializeContent(stream);
    }
}

void PrepareNativeOccurrenceRecord(const RkNativeOccurrenceRecord& record, RkSerializationWriteContext& context) {
    RkProductOccurence* occurrence = record.Occurrence.GetPointer();
    if (occurrence == nullptr) {
        return;
    }
    if (record.OwnPart != 0) {
        RkPartDefinition* part = occurrence->GetEffectivePartDefinition().GetPointer();
        if (part != nullptr) {
            part->PrepareSerialize(context);
        }
    }
    occurrence->PrepareSerialize(context);
}

void PrepareNativeOccurrenceRecord(const RkNativeOccurrenceRecord& record, RkSerialization& stream) {
    if (RkSerializationWriteContext* const context = stream.GetWriteContext()) {
        PrepareNativeOccurrenceRecord(record, *context);
    }
}

int ReadNativeOccurrenceRecord(RkNativeOccurrenceRecord& record, RkDeserialization& stream) {
    RkDeserializationContext* context = stream.GetReadContext();
    std::uint32_t sons = 0;
    if (context == nullptr || !ReadPosition(stream, record.PartIndex) || !ReadPosition(stream, record.PrototypeIndex) ||
        !palvex::detail::ReadCount(stream, kPositionBits, sons)) {
        return Failed(stream, __LINE__);
    }
    // A record used before may still hold sons, which would otherwise be linked again.
    record.SonIndices.Clear();
    record.SonIndices.Reserve(sons);
    for (std::uint32_t i = 0; i < sons; ++i) {
        std::int32_t son = 0;
        if (!ReadPosition(stream, son)) {
            return Failed(stream, __LINE__);
        }
        record.SonIndices.Append(son);
    }
    std::uint32_t type = 0;
    if (stream.ReadBool(record.OwnPart) == 0) {
        return Failed(stream, __LINE__);
    }
    RkgCountedPtr<RkPartDefinition> part;
    if (record.OwnPart != 0) {
        if (stream.ReadTypeId(type) == 0 || type != kRkPartDefinitionType) {
            return Failed(stream, __LINE__);
        }
        part = RkgCountedPtr<RkPartDefinition>(new RkPartDefinition());
        if (part->Deserialize(stream) == 0) {
            return Failed(stream, __LINE__);
        }
    }
    if (stream.ReadBool(record.SecondFlag) == 0 || stream.ReadTypeId(type) == 0 || type != kRkProductOccurenceType) {
        return Failed(stream, __LINE__);
    }
    record.Occurrence = RkgCountedPtr<RkProductOccurence>(new RkProductOccurence());
    if (record.Occurrence->Deserialize(stream) == 0) {
        return Failed(stream, __LINE__);
    }

    // Every position is checked before any link is made.
    const RkNativeProductTreeTables& tables = context->NativeProductTree;
    RkProductOccurence* shared = nullptr;
    RkProductOccurence* prototype = nullptr;
    // An own part takes precedence: PartIndex is then neither checked nor used. Otherwise -1 means
    // no shared part, while -2 or a position at or past the table's size fails the read.
    if ((!part && record.PartIndex != -1 && !OccurrenceAt(tables, record.PartIndex, shared)) ||
        (record.PrototypeIndex != -1 && !OccurrenceAt(tables, record.PrototypeIndex, prototype))) {
        return Failed(stream, __LINE__);
    }
    // Unlike part and prototype, a son has no value for none: a stored 0 becomes -1 and fails
    // here. This pass only validates, so the pointer found is dropped.
    for (std::uint32_t i = 0; i < record.SonIndices.size; ++i) {
        RkProductOccurence* son = nullptr;
        if (!OccurrenceAt(tables, record.SonIndices.data[i], son)) {
            return Failed(stream, __LINE__);
        }
    }
    RkProductOccurence& occurrence = *record.Occurrence;
    if (part) {
        occurrence.SetPartDefinition(part.GetPointer());
    } else if (shared != nullptr) {
        // Takes the part that the shared occurrence has at this moment, so its own part must be
        // set before this record is read.
        occurrence.SetPartDefinition(shared->GetEffectivePartDefinition().GetPointer());
    }
    if (prototype != nullptr) {
        occurrence.SetPrototype(RkgCountedPtr<RkProductOccurence>(prototype));
    }
    // The lookup result needs no test, as the loop above proved each position. Empty slots are
    // passed over without an error.
    for (std::uint32_t i = 0; i < record.SonIndices.size; ++i) {
        RkProductOccurence* son = nullptr;
        OccurrenceAt(tables, record.SonIndices.data[i], son);
        if (son != nullptr) {
            occurrence.AddProductOccurence(RkgCountedPtr<RkProductOccurence>(son));
            son->SetFather(RkgCountedPtr<RkStep>(&occurrence));
        }
    }
    return 1;
}
