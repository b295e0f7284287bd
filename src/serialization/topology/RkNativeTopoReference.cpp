// References on topological items in the native format: the target by its
// place in the topology tables of the stream, the kind and one index.

#include "base/RkIdentifierTriple.h"
#include "base/RkReferenceOnTopoItem.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkStepIdentifier.h"
#include "streaming/TopoContextTables.h"

namespace {

// Older streams have no record of this class.
constexpr std::uint32_t kOwnFormVersion = 3336;
// From here the trailing identifier is the step identifier; before, a
// counted run of characters.
constexpr std::uint32_t kStepIdentifierVersion = 4195;
// Start value of both indices before the table lookup. A pair that still holds it in either half
// counts as no target, on writing and on reading.
constexpr std::uint32_t kNotFound = 0xFFFFFFFF;
constexpr std::uint32_t kOldIdentifierBytes = 4;
constexpr std::uint32_t kCharacterBits = 8;

}  // namespace

// Below kOwnFormVersion nothing goes out, not even the type id, so an older stream shows no trace
// of the reference.
void RkReferenceOnTopoItem::Serialize(RkSerialization& stream) {
    if (stream.GetVersion() < kOwnFormVersion) {
        return;
    }
    stream.WriteTypeId(kRkReferenceOnTopoItemType);
    SerializeContent(stream);
}

// Writes the fields in the order Deserialize takes them: step data, optional target, kind, index,
// trailing identifier. The two must change together.
std::uint32_t RkReferenceOnTopoItem::SerializeContent(RkSerialization& stream) {
    SerializeStepData(stream);
    std::uint32_t table = kNotFound;
    std::uint32_t item = kNotFound;
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    // Without a target or a write context both values stay kNotFound, and the record then says
    // false and carries no indices.
    if (brepData && context != nullptr) {
        context->TopoContexts().FindItem(brepData.GetPointer(), table, item);
    }
    const bool located = table != kNotFound && item != kNotFound;
    stream.WriteBoolean(located ? 1 : 0);
    if (located) {
        stream.WriteUnsignedInteger(table);
        stream.WriteUnsignedInteger(item);
    }
    stream.WriteInteger(static_cast<std::int32_t>(itemKind));
    // One index fits the record. An empty list and a list of several both go out as -1: indices
    // {7} writes 7, indices {7, 9} writes -1 and reads back as no index.
    stream.WriteInteger(indices.size == 1 ? static_cast<std::int32_t>(indices.data[0]) : -1);
    if (stream.GetVersion() >= kStepIdentifierVersion) {
        WriteStepIdentifier(RkIdentifierTriple(), stream);
    } else {
        std::uint8_t bytes[kOldIdentifierBytes];
        WriteBigEndianUInt32(0, bytes);
        // The counted form of an empty identifier: the count 4, then four zero bytes.
        stream.WriteUnsignedInteger(kOldIdentifierBytes);
        for (const std::uint8_t byte : bytes) {
            stream.WriteCharacter(byte);
        }
    }
    return 1;
}

// Expects the type id that Serialize writes to be consumed already, since reading starts at the
// step data.
std::uint32_t RkReferenceOnTopoItem::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t located = 0;
    if (stream.ReadBoolean(located) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (located != 0) {
        std::uint32_t table = 0;
        std::uint32_t item = 0;
        if (stream.ReadUnsignedInteger(table) == 0 || stream.ReadUnsignedInteger(item) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (table != kNotFound && item != kNotFound) {
            RkDeserializationContext* context = stream.GetReadContext();
            RkgCountedObject* found = nullptr;
            // The lookup takes a signed table index, so a value above 0x7FFFFFFF skips it. found
            // then stays null and the record ends as damaged below.
            if (context != nullptr && table <= 0x7FFFFFFF) {
                GetTopoItemByIndex(context->TopoContexts(), found, static_cast<std::int32_t>(table), item);
            }
            // The cast gives null for a null found as well as for an object that is no RkStep, so
            // one test covers both cases.
            auto* const target = dynamic_cast<RkStep*>(found);
            if (target == nullptr) {
                return PALVEX_READ_DAMAGED(stream);
            }
            brepData = target;
        }
    }
    std::int32_t kind = 0;
    std::int32_t index = 0;
    if (stream.ReadInteger(kind) == 0 || stream.ReadInteger(index) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    itemKind = static_cast<std::uint32_t>(kind);
    // A negative value stands for no index and leaves indices as it was.
    if (index >= 0) {
        indices.Append(static_cast<std::uint32_t>(index));
    }
    if (stream.GetVersion() >= kStepIdentifierVersion) {
        RkIdentifierTriple dropped;
        return ReadStepIdentifier(dropped, stream) != 0 ? 1 : PALVEX_TRACE_READ();
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kCharacterBits, count)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The characters are read and dropped to bring the stream to the end of the record.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t dropped = 0;
        if (stream.ReadCharacter(dropped) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    return 1;
}

void RkReferenceOnTopoItem::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
}
