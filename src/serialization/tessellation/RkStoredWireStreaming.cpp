// The native records of the wire tessellations, the 2D wire tessellation
// with its index arrays, and the tessellation pointer that owners write in
// place of a tessellation they share.

#include "base/RkTypeIds.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/tessellation/NativeTessReads.h"
#include "serialization/tessellation/StoredTessStreaming.h"
#include "tessellation/containers/RkAnyTessIndexArray.h"
#include "tessellation/stored/RkAnyTessDataPointer.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"

namespace {

// Each record is laid out base part first, then the class's own fields, and each Deserialize takes
// the values in the order its writer put them, so a change to one side needs the same change on
// the other. The concrete wire classes write their type id in Serialize and leave the content to a
// const helper; no reader here consumes that id itself. A failed read returns through
// StoredReadFailed and may leave the object partly filled, since most values go straight into
// members.
constexpr std::uint32_t kUnsignedVersion = 6300;

using palvex::detail::ReadGrowingList;
using palvex::detail::StoredReadFailed;

using palvex::detail::ReadSignedValue;
using palvex::detail::ReadUnsignedValue;

}  // namespace

// ---- wires (WI) -------------------------------------------------------------

std::uint32_t RkStoredWTessData::Serialize(RkSerialization& stream) { return RkAnyTessData::Serialize(stream); }

// Carries no type id of its own: the calculated and raw forms each write theirs and then share
// this layout.
std::uint32_t RkStoredWTessData::SerializeWireData(RkSerialization& stream) const {
    SerializeStoredData(stream);
    const bool isUnsigned = stream.GetVersion() >= kUnsignedVersion;
    stream.WriteUnsignedInteger(wireIndices.size);
    for (std::uint32_t i = 0; i < wireIndices.size; ++i) {
        if (isUnsigned) {
            stream.WriteUnsignedInteger(wireIndices.data[i]);
        } else {
            // Keeps the 32 bits but changes the sign above 2147483647: an entry of 4294967295 is
            // written as -1.
            stream.WriteInteger(static_cast<std::int32_t>(wireIndices.data[i]));
        }
    }
    return 1;
}

std::uint32_t RkStoredWTessData::Deserialize(RkDeserialization& stream) {
    // Must come first: besides filling the base fields it refuses an object whose arrays are
    // mapped, so wireIndices is not touched in that case.
    if (RkStoredTessData::Deserialize(stream) == 0) {
        return StoredReadFailed(stream);
    }
    std::uint32_t count = 0;
    if (stream.ReadUnsignedInteger(count) == 0) {
        return StoredReadFailed(stream);
    }
    // From 6300 the starts are unsigned, as they are written.
    const bool ok = stream.GetVersion() >= kUnsignedVersion
                        ? ReadGrowingList(stream, count, wireIndices, ReadUnsignedValue)
                        : ReadGrowingList(stream, count, wireIndices, ReadSignedValue);
    return ok ? 1 : StoredReadFailed(stream);
}

std::uint32_t RkStoredWCalcTessData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    return SerializeWireData(stream);
}

std::uint32_t RkStoredWRawTessData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    return SerializeWireData(stream);
}

// ---- index arrays (IA) and 2D wires (WD) -------------------------------------

std::uint32_t RkAnyTessIndexArray::Serialize(RkSerialization& stream) const {
    // These values are unsigned at every version, unlike the wire starts, which switch at 6300.
    // The two totals after the entries are written as stored, not recomputed from the list.
    stream.WriteUnsignedInteger(coordinateOffset);
    stream.WriteUnsignedInteger(entries.size);
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        stream.WriteUnsignedInteger(entries.data[i]);
    }
    stream.WriteUnsignedInteger(entryTotal);
    stream.WriteUnsignedInteger(floatCount);
    return 1;
}

std::uint32_t RkAnyTessIndexArray::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    // The short-circuit chain fixes the read order and stops at the first failure; fields read
    // before it keep their new values.
    if (stream.ReadUnsignedInteger(coordinateOffset) == 0 || stream.ReadUnsignedInteger(count) == 0 ||
        !ReadGrowingList(stream, count, entries, ReadUnsignedValue) || stream.ReadUnsignedInteger(entryTotal) == 0 ||
        stream.ReadUnsignedInteger(floatCount) == 0) {
        return StoredReadFailed(stream);
    }
    return 1;
}

// The record holds plain numbers only, so there is nothing to register before writing.
void RkAnyTessIndexArray::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}

std::uint32_t RkStoredW2DTessData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    return SerializeIndexArrays(stream);
}

std::uint32_t RkStoredW2DTessData::SerializeIndexArrays(RkSerialization& stream) const {
    SerializeStoredData(stream);
    // The main array stands outside the count that follows: with three entries in indexArrays the
    // stream holds the main array, the number 3, then three more arrays.
    mainIndexArray.Serialize(stream);
    stream.WriteUnsignedInteger(indexArrays.size);
    for (std::uint32_t i = 0; i < indexArrays.size; ++i) {
        indexArrays.data[i].Serialize(stream);
    }
    return 1;
}

std::uint32_t RkStoredW2DTessData::Deserialize(RkDeserialization& stream) {
    if (RkStoredTessData::Deserialize(stream) == 0 || mainIndexArray.Deserialize(stream) == 0) {
        return StoredReadFailed(stream);
    }
    std::uint32_t count = 0;
    if (stream.ReadUnsignedInteger(count) == 0 ||
        !ReadGrowingList(stream, count, indexArrays, [](RkgDeserialization& in, RkAnyTessIndexArray& array) {
            return array.Deserialize(static_cast<RkDeserialization&>(in)) != 0;
        })) {
        return StoredReadFailed(stream);
    }
    return 1;
}

// ---- pointer (PT) -------------------------------------------------------------

std::uint32_t RkAnyTessDataPointer::Serialize(RkSerialization& stream) { return SerializePointerData(stream); }

std::uint32_t RkAnyTessDataPointer::SerializePointerData(RkSerialization& stream) const {
    // Zero means no target; otherwise the table position plus one, so index 0 travels as 1 and
    // index 4 as 5. A pointee absent from the table, or a stream without a write context, also
    // gives 0.
    std::uint32_t reference = 0;
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    if (pointee && context != nullptr) {
        const std::int32_t index = context->Tessellations().IndexOf(pointee.GetPointer());
        reference = index >= 0 ? static_cast<std::uint32_t>(index) + 1 : 0;
    }
    stream.WriteUnsignedInteger(reference);
    // Written even when the reference is 0, because the reader takes it in both cases.
    stream.WriteInteger(faceIndex);
    return 1;
}

std::uint32_t RkAnyTessDataPointer::Deserialize(RkDeserialization& stream) {
    std::uint32_t reference = 0;
    std::int32_t face = 0;
    if (stream.ReadUnsignedInteger(reference) == 0) {
        return StoredReadFailed(stream);
    }
    // A zero reference leaves pointee as it was. A non-zero one that finds no entry, or has no
    // read context, sets it to null and the read goes on.
    if (reference != 0) {
        RkAnyTessData* found = nullptr;
        if (RkDeserializationContext* const context = stream.GetReadContext(); context != nullptr) {
            RkMemoryManageableObject* const entry = context->TessellationReferences().GetAt(reference - 1);
            // The table holds general objects, so the type is checked before the downcast; an
            // entry of another type counts as not found.
            if (entry != nullptr && entry->IsOfType(kRkAnyTessDataType)) {
                found = static_cast<RkAnyTessData*>(entry);
            }
        }
        if (found != pointee.GetPointer()) {
            pointee = found;
        }
    }
    if (stream.ReadInteger(face) == 0) {
        return StoredReadFailed(stream);
    }
    // Assigned only after the read succeeded, so a failure here keeps the old face index, although
    // pointee may already have changed.
    faceIndex = face;
    return 1;
}

void RkAnyTessDataPointer::PrepareSerialize(RkSerializationWriteContext& context) {
    // The target is prepared through this pointer only under that file setting; otherwise nothing
    // is registered here.
    if (pointee && context.FileInfo().AlwaysWriteTessellation()) {
        pointee->PrepareSerialize(context);
    }
}
