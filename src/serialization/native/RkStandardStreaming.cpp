// Standards in the own format: only what a table of them needs before their
// records are written and read.

#include "serialization/native/RkStandardStreaming.h"

#include "model/RkNorme.h"
#include "model/RkStandard.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkPrcBaseContent.h"
#include "serialization/RkSerialization.h"

namespace {

// The output fails (status 1 unless one is set), with a trace.
void RecordNotWritten(RkSerialization& stream, const char* what) {
    RkgOutputBuffer* const output = stream.GetOutput();
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
    TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__), what);
}

// A type id: 10000 is none (1, `out` null); any other fails.
template <class T>
std::uint32_t ReadNoneOnly(RkDeserialization& stream, RkgCountedPtr<T>& out) {
    out = nullptr;
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0 || type != kNoStandardTypeId) {
        return palvex::detail::FailPrcRead(stream);
    }
    return 1;
}

}  // namespace

void RkStandard::Serialize(RkSerialization& stream) { RecordNotWritten(stream, "standard record not written"); }

void RkNorme::Serialize(RkSerialization& stream) { RecordNotWritten(stream, "norm record not written"); }

std::uint32_t ReadStandard(RkDeserialization& stream, RkgCountedPtr<RkStandard>& out) {
    return ReadNoneOnly(stream, out);
}

std::uint32_t CreateStandardFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkNorme>& out) {
    return ReadNoneOnly(stream, out);
}
