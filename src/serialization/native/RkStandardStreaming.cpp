// Standards in the own format: only what a table of them needs before their
// records are written and read.

#include "serialization/native/RkStandardStreaming.h"

#include "model/RkNorme.h"
#include "model/RkStandard.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkPrcBaseContent.h"
#include "serialization/RkSerialization.h"
#include "serialization/RkSerializationWriteContext.h"

namespace {

void FailUnwrittenRecord(RkSerialization& stream, const char* file, std::uint32_t line) {
    RkgOutputBuffer* const output = stream.GetOutput();
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
    TraceReadError(1, file, line, "standard record not written");
}

// The type id of a standards-family record: 1 for 10000, which stands for
// none; any other id fails, its record not being read yet.
std::uint32_t ReadNoRecordTypeId(RkDeserialization& stream) {
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0 || type != kNoStandardTypeId) {
        return palvex::detail::FailPrcRead(stream);
    }
    return 1;
}

}  // namespace

void RkStandard::Serialize(RkSerialization& stream) {
    FailUnwrittenRecord(stream, __FILE__, static_cast<std::uint32_t>(__LINE__));
}

void RkNorme::Serialize(RkSerialization& stream) {
    FailUnwrittenRecord(stream, __FILE__, static_cast<std::uint32_t>(__LINE__));
}

std::uint32_t RkNorme::Deserialize(RkDeserialization& stream) { return palvex::detail::FailPrcRead(stream); }

void RkNorme::PrepareSerialize(RkSerializationWriteContext& context) {
    for (std::uint32_t i = 0; i < standards.size; ++i) {
        if (standards.data[i] != kNoStandard) {
            context.PrepareWriteStandard(static_cast<std::int32_t>(standards.data[i]));
        }
    }
}

std::uint32_t ReadStandard(RkDeserialization& stream, RkgCountedPtr<RkStandard>& out) {
    out = nullptr;
    return ReadNoRecordTypeId(stream);
}

std::uint32_t CreateStandardFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkNorme>& out) {
    out = nullptr;
    return ReadNoRecordTypeId(stream);
}
