// Shared pieces of the annotation and view serializers.

#include "serialization/views/AnnotationStreamingSupport.h"

#include <string>

#include "markup/RkRow.h"
#include "serialization/markup/RkRowStreaming.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkReferencableTypes.h"
#include "streaming/RkSerialization.h"

namespace {

// ReadOptionalReference compares the leading code with this one; a record with any other code is
// skipped and gives no entity.
constexpr std::uint32_t kEntityReferenceCode = 205;
// From it a reference opens with its code.
constexpr std::uint32_t kReferenceCodeVersion = 7046;
// The least a row or a reference takes in the stream.
constexpr std::uint32_t kRowBits = 1;

}  // namespace

namespace palvex::detail {

// Only a zero status is replaced, so the first failure recorded is kept. Without an output buffer
// nothing is recorded.
void FailAnnotationWrite(RkSerialization& stream) {
    RkgOutputBuffer* const output = stream.GetOutput();
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
}

RkReferenceUniqueIdentifier LocateEntity(RkSerialization& stream, RkPRCAllBase* entity) {
    RkReferenceUniqueIdentifier reference;
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    // FindOwningFileStructure reports success with 0, the reverse of the read functions below. On
    // failure a fresh default reference is returned, so nothing the search may have put into the
    // local one reaches the caller.
    if (context == nullptr || entity == nullptr || FindOwningFileStructure(*context, *entity, reference) != 0) {
        return RkReferenceUniqueIdentifier();
    }
    return reference;
}

// Returning 1 does not promise an entity: out stays null when the record has another code or a
// negative index. A caller must test both the result and out.
std::uint32_t ReadOptionalReference(RkDeserialization& stream, RkPRCAllBase*& out) {
    out = nullptr;
    RkReferenceUniqueIdentifier reference;
    // The first integer depends on the version: at 7046 it is the code and the type follows, at
    // 7045 it is already the type.
    if (stream.GetVersion() >= kReferenceCodeVersion) {
        std::uint32_t code = 0;
        if (stream.ReadUnsignedInteger(code) == 0) {
            return FailPrcRead(stream);
        }
        if (code != kEntityReferenceCode) {
            return SkipPrcEntity(stream, code) != 0 ? 1 : FailPrcRead(stream);
        }
        if (stream.ReadUnsignedInteger(reference.Type) == 0) {
            return FailPrcRead(stream);
        }
    } else if (stream.ReadUnsignedInteger(reference.Type) == 0 ||
               // Kind 0 is the default reference, which names no entity.
               (reference.Type != 0 && !IsReferencablePrcType(reference.Type))) {
        return FailPrcRead(stream);
    }
    // These fields are read for kind 0 too, so the stream moves past them even when no entity is
    // named.
    if (ReadEntityReferenceFields(stream, reference) == 0) {
        return FailPrcRead(stream);
    }
    if (reference.Index < 0) {
        return 1;
    }
    // A missing read context ends like an unresolved identifier: out stays null and the dangling
    // reference is reported.
    const RkDeserializationContext* const context = stream.GetReadContext();
    out = context != nullptr ? context->ResolveReference(reference) : nullptr;
    if (out != nullptr) {
        return 1;
    }
    return FailDanglingIndex(stream, 0,
                             "the reference (type " + std::to_string(reference.Type) + ", identifier " +
                                 std::to_string(reference.Index) + ") names no entity read before it");
}

// Calls use once for each reference that gives a target, in stream order. With three entries and
// the second empty, use sees the first and third, or the read fails at the second if emptyFails is
// set.
std::uint32_t ReadReferenceList(RkDeserialization& stream, bool emptyFails,
                                const std::function<bool(RkPRCAllBase& target)>& use) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, kRowBits, count)) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkPRCAllBase* target = nullptr;
        if (ReadPrcReference(stream, nullptr, target) == 0 || (target == nullptr && emptyFails)) {
            return FailPrcRead(stream);
        }
        // A topology reference is made by the read and held by no one yet: an
        // entry the caller passes over must not outlive this loop.
        const RkgCountedPtr<RkPRCAllBase> held(target);
        // A refusal by use returns 0 without FailPrcRead, so the callback has to record its own
        // failure. To keep the target after the call it must take a counted reference, as held
        // releases its own at the end of each pass.
        if (target != nullptr && !use(*target)) {
            return 0;
        }
    }
    return 1;
}

void SetSubclassTypeId(RkgObjectWithAdditionalData& set, std::uint32_t type) {
    // The old entry goes first, so that setting a type again replaces the mark under this key.
    set.RemoveAdditionalData(kAnnotationSubclassKey);
    auto* const mark = new RkgAdditionalDataBaseTypes(kAnnotationSubclassKey, 0, 0);
    mark->words.Append(type);
    set.AddAdditionalData(mark);
}

bool GetSubclassTypeId(const RkgObjectWithAdditionalData& set, std::uint32_t& type) {
    const RkgCountedPtr<RkgAdditionalData> entry = set.GetAdditionalData(kAnnotationSubclassKey);
    if (!entry || !entry->IsOfType(RkgAdditionalDataBaseTypesType)) {
        return false;
    }
    const auto& values = static_cast<const RkgAdditionalDataBaseTypes&>(*entry);
    // Only the shape SetSubclassTypeId writes is accepted: one word, no doubles, no bytes.
    // Otherwise type is left unchanged.
    if (values.words.size != 1 || values.doubles.size != 0 || values.bytes.size != 0) {
        return false;
    }
    type = values.words.data[0];
    return true;
}

std::uint32_t ReadRows(RkDeserialization& stream, RkgArray<RkgCountedPtr<RkRow>>& rows) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, kRowBits, count)) {
        return FailPrcRead(stream);
    }
    // The list is not cleared first, and rows added before a failure stay in it. A null row is a
    // failure here, just as it is in WriteRows.
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkRow> row;
        if (ReadGdtRow(stream, row) == 0 || !row) {
            return FailPrcRead(stream);
        }
        if (!AppendChild(stream, rows, count, row)) {
            return 0;
        }
    }
    return 1;
}

void WriteRows(RkSerialization& stream, const RkgArray<RkgCountedPtr<RkRow>>& rows) {
    // The count includes null rows. With three rows and the middle one null, 3 is written but only
    // two rows follow, so the output is marked as failed while the loop goes on.
    stream.WriteUnsignedInteger(rows.size);
    for (std::uint32_t i = 0; i < rows.size; ++i) {
        if (const RkRow* const row = rows.data[i].GetPointer()) {
            row->Serialize(stream);
        } else {
            FailAnnotationWrite(stream);
        }
    }
}

}  // namespace palvex::detail
