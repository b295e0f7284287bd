// The native form of a definition's product tessellation: its settings
// record, then its results. Below 6300 the results are indices into the
// write's tessellation table; from 6300 each result travels in line (its type
// id and record), so that the native model file keeps them.

#include "tessellation/RkProductTessellation.h"

#include "base/RkTypeIds.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/tessellation/NativeTessReads.h"

namespace {

// SerializeTessellations, PrepareSerializeTessellations and DeserializeTessellations each compare
// the version with this bound. They have to agree, since nothing in the stream itself tells which
// form the results have.
constexpr std::uint32_t kIndexedResultsBelow = 6300;

std::uint32_t Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// Sets the corrupted status only while the stream reports none, so an earlier, more precise error
// is kept.
void FailOutput(RkSerialization& stream) {
    if (stream.GetStatus() == 0 && stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
}

// Indices are stored one higher than the table position, so a stored 3 looks up position 2 and 0
// means no result. Only a failed read returns false; an index that finds nothing usable leaves the
// entry null.
bool ReadIndexedResult(RkDeserialization& stream, RkgCountedPtr<RkAnyTessData>& entry) {
    std::uint32_t index = 0;
    if (stream.ReadUnsignedInteger(index) == 0) {
        return false;
    }
    RkDeserializationContext* const context = stream.GetReadContext();
    // Zero has to leave here, because index - 1 would wrap to 0xFFFFFFFF.
    if (index == 0 || context == nullptr) {
        return true;
    }
    RkMemoryManageableObject* const found = context->TessellationReferences().GetAt(index - 1);
    // The table holds general objects, so the type is checked before the downcast. An object of
    // another type is passed over, whereas ReadResultInLine treats one as a failure.
    if (found != nullptr && found->IsOfType(kRkAnyTessDataType)) {
        entry = static_cast<RkAnyTessData*>(found);
    }
    return true;
}

bool ReadResultInLine(RkDeserialization& stream, RkgCountedPtr<RkAnyTessData>& entry) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return false;
    }
    if (present == 0) {
        return true;
    }
    RkMemoryManageableObject* made = nullptr;
    // The flag promised a result, so a call that succeeds without making an object counts as a
    // failure too.
    if (CreateTessellationByTypeId(stream, 0, made) == 0 || made == nullptr) {
        return false;
    }
    // Held before the type check, so that the return for a wrong type releases the object.
    const RkgCountedPtr<RkMemoryManageableObject> held(made);
    if (!made->IsOfType(kRkAnyTessDataType)) {
        return false;
    }
    entry = static_cast<RkAnyTessData*>(made);
    return true;
}

}  // namespace

std::uint32_t RkProductTessellation::SerializeTessellations(RkSerialization& stream) {
    if (record.Serialize(stream) == 0) {
        FailOutput(stream);
        return 0;
    }
    stream.WriteUnsignedInteger(results.size);
    const bool indexed = stream.GetVersion() < kIndexedResultsBelow;
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    for (std::uint32_t i = 0; i < results.size; ++i) {
        RkAnyTessData* const entry = results.data[i].GetPointer();
        if (indexed) {
            // A result at table position 0 is written as 1. A null entry, a result not in the
            // table or a write without context gives 0.
            const std::int32_t index = entry != nullptr && context != nullptr ? context->Tessellations().IndexOf(entry) : -1;
            stream.WriteUnsignedInteger(index >= 0 ? static_cast<std::uint32_t>(index) + 1 : 0);
            continue;
        }
        // The flag is written for null entries too, so the number of entries read matches the
        // count above.
        stream.WriteBoolean(entry != nullptr ? 1 : 0);
        if (entry != nullptr && entry->Serialize(stream) == 0) {
            // A result without a native record would leave the stream
            // misaligned: the write fails visibly.
            FailOutput(stream);
            return 0;
        }
    }
    return 1;
}

// Has to run before SerializeTessellations, which only looks results up in the table and never
// adds them.
void RkProductTessellation::PrepareSerializeTessellations(RkSerializationWriteContext& context) {
    const bool indexed = context.GetVersion() < kIndexedResultsBelow;
    for (std::uint32_t i = 0; i < results.size; ++i) {
        RkAnyTessData* const entry = results.data[i].GetPointer();
        if (entry == nullptr) {
            continue;
        }
        if (indexed) {
            // Without this setting the result is not added here, and its index is written as 0
            // unless something else put it in the table.
            if (context.FileInfo().AlwaysWriteTessellation()) {
                context.Tessellations().Add(entry, context);
                entry->PrepareSerialize(context);
            }
            continue;
        }
        entry->PrepareSerialize(context);
    }
}

// Results are read into a separate list that replaces the old one only when complete. A failure in
// the list keeps the old results, though the settings record has been read over by then.
std::uint32_t RkProductTessellation::DeserializeTessellations(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (record.Deserialize(stream) == 0 || stream.ReadUnsignedInteger(count) == 0) {
        return Failed(stream);
    }
    const bool indexed = stream.GetVersion() < kIndexedResultsBelow;
    if (indexed) {
        // Entries past the old list start empty; index 0 leaves one as it is.
        ResultList read;
        const bool ok = palvex::detail::ReadGrowingList(stream, count, read,
                                                        [&](RkgDeserialization&, RkgCountedPtr<RkAnyTessData>& entry) {
                                                            return ReadIndexedResult(stream, entry);
                                                        });
        if (!ok) {
            return PALVEX_TRACE_READ();
        }
        // Old results A, B and a read list of null, X, null give A, X, null. An index that found
        // nothing also keeps the old entry, and old entries past the new count are dropped.
        for (std::uint32_t i = 0; i < read.size && i < results.size; ++i) {
            if (!read.data[i]) {
                read.data[i] = results.data[i];
            }
        }
        results.Clear();
        palvex::detail::TakeArray(results, read);
        return 1;
    }
    ResultList read;
    if (!palvex::detail::ReadGrowingList(stream, count, read,
                                         [&](RkgDeserialization&, RkgCountedPtr<RkAnyTessData>& entry) {
                                             return ReadResultInLine(stream, entry);
                                         })) {
        return PALVEX_TRACE_READ();
    }
    // Nothing is merged in this form: an entry flagged absent ends up null, whatever stood there
    // before.
    results.Clear();
    palvex::detail::TakeArray(results, read);
    return 1;
}
