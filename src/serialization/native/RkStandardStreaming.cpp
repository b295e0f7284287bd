// Standards in the own format: only what a table of them needs before their
// records are written and read.

#include "serialization/native/RkStandardStreaming.h"

#include "model/RkStandard.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkPrcBaseContent.h"
#include "serialization/RkSerialization.h"

void RkStandard::Serialize(RkSerialization& stream) {
    RkgOutputBuffer* const output = stream.GetOutput();
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
    TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__), "standard record not written");
}

std::uint32_t ReadStandard(RkDeserialization& stream, RkgCountedPtr<RkStandard>& out) {
    out = nullptr;
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return palvex::detail::FailPrcRead(stream);
    }
    if (type == kNoStandardTypeId) {
        return 1;
    }
    return palvex::detail::FailPrcRead(stream);
}
