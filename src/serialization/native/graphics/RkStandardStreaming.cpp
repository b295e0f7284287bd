// Standards in the own format: only what a table of them needs before their
// records are written and read.

#include "serialization/native/graphics/RkStandardStreaming.h"

#include "base/RkTypeIds.h"
#include "model/standards/RkNorme.h"
#include "base/standards/RkStandard.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkPrcBaseContent.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"

void RkStandard::Serialize(RkSerialization& stream) {
    // No record goes out; the output is marked failed instead. A status that is already set stays,
    // so the first failure remains the one reported.
    RkgOutputBuffer* const output = stream.GetOutput();
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
    TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__), "standard record not written");
}

namespace {

// The type id of a standard record: false, the stream marked, when it cannot
// be read; `type` 10000 for no standard.
bool ReadStandardType(RkDeserialization& stream, std::uint32_t& type) {
    type = 0;
    if (stream.ReadTypeId(type) == 0) {
        palvex::detail::FailPrcRead(stream);
        return false;
    }
    return true;
}

}  // namespace

std::uint32_t ReadStandard(RkDeserialization& stream, RkgCountedPtr<RkStandard>& out) {
    // `out` is null after success and failure alike, so only the returned value tells an absent
    // standard from a failed read.
    out = nullptr;
    std::uint32_t type = 0;
    if (!ReadStandardType(stream, type)) {
        return 0;
    }
    return type == kNoStandardTypeId ? 1 : palvex::detail::FailPrcRead(stream);
}

// ---- norms ----

namespace {

// Smallest coded size of a slot: one Integer.
constexpr std::uint32_t kSlotBits = 1;

}  // namespace

// Announces the standards in use to the write context before the norm is written, since Serialize
// asks that context for their indices. Empty slots are passed over.
void RkNorme::PrepareSerialize(RkSerializationWriteContext& context) {
    for (std::uint32_t i = 0; i < standards.size; ++i) {
        if (standards.data[i] != kNoStandard) {
            context.PrepareWriteStandard(static_cast<std::int32_t>(standards.data[i]));
        }
    }
}

void RkNorme::Serialize(RkSerialization& stream) {
    // The type id is taken by CreateStandardFromTypeId, not by Deserialize, which starts at the
    // name.
    stream.WriteTypeId(kRkNormeType);
    stream.WriteString(name);
    stream.WriteUnsignedInteger(standards.size);
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    for (std::uint32_t i = 0; i < standards.size; ++i) {
        const std::uint32_t slot = standards.data[i];
        // Slots are written as the context's indices, not as the values held here. An empty slot
        // still writes -1 to keep its position: with slots none and 5, where the context gives 0
        // for 5, the record holds 2, -1, 0.
        std::int32_t written = -1;
        if (slot != kNoStandard && context != nullptr) {
            written = context->GetWriteStandardIndex(static_cast<std::int32_t>(slot));
        }
        stream.WriteInteger(written);
    }
}

std::uint32_t RkNorme::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (stream.ReadString(name) == 0 || !palvex::detail::ReadCount(stream, kSlotBits, count)) {
        return palvex::detail::FailPrcRead(stream);
    }
    const RkDeserializationContext* context = stream.GetReadContext();
    // The slots read replace the old ones. This happens only after the name and count are read, so
    // a failure before it leaves the old slots beside a name that may be new.
    standards.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t written = 0;
        if (stream.ReadInteger(written) == 0) {
            return palvex::detail::FailPrcRead(stream);
        }
        // A negative index, or a missing read context, gives an empty slot. It is appended all the
        // same, so that later slots keep their positions: -1, 0 becomes an empty slot, then the
        // one the context gives for 0.
        std::uint32_t slot = kNoStandard;
        if (written >= 0 && context != nullptr) {
            slot = context->GetReadStandardIndex(static_cast<std::uint32_t>(written));
        }
        standards.Append(slot);
    }
    return 1;
}

std::uint32_t CreateStandardFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkNorme>& out) {
    out = nullptr;
    std::uint32_t type = 0;
    if (!ReadStandardType(stream, type)) {
        // ReadStandardType has already marked the stream, so only the result is passed on.
        return 0;
    }
    if (type == kNoStandardTypeId) {
        return 1;
    }
    if (type != kRkNormeType) {
        return palvex::detail::FailPrcRead(stream);
    }
    // The norm is read aside and handed out only when complete; after a failure `out` stays null
    // and the counted pointer releases the norm.
    RkgCountedPtr<RkNorme> norm(new RkNorme());
    if (norm->Deserialize(stream) == 0) {
        return 0;
    }
    out = norm;
    return 1;
}
