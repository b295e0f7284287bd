#include "serialization/native/legacy/RkLegacySolidStreaming.h"

#include "geometry/features/RkFeature.h"
#include "serialization/core/RkDeserialization.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/native/legacy/RkCsgStreaming.h"

namespace {

// The legacy forms are not built: a write of one marks the output damaged,
// so that the file is never taken for whole.
void FailLegacyWrite(RkSerialization& stream, const char* file = __builtin_FILE(),
                     std::uint32_t line = __builtin_LINE()) {
    if (RkgOutputBuffer* output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
    TraceReadError(1, file, line);
}

}  // namespace

void RkFeature::Serialize(RkSerialization& stream) { FailLegacyWrite(stream); }

std::uint32_t ReadLegacySolidObject(RkDeserialization& stream, RkgCountedPtr<RkStep>& out) {
    RkStep* element = nullptr;
    const std::uint32_t result = CreateCsgObjectFromTypeId(stream, element);
    out = element;
    return result;
}
