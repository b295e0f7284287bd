#include "serialization/native/legacy/RkLegacySolidStreaming.h"

#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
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

// A type id: 0 stands for none; every other object's form is not built.
std::uint32_t ReadNoLegacyObject(RkDeserialization& stream) {
    std::uint32_t type = 0;
    if (stream.ReadUnsignedInteger(type) == 0 || type != 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

}  // namespace

void RkFeature::Serialize(RkSerialization& stream) { FailLegacyWrite(stream); }

void RkFeatureParameter::Serialize(RkSerialization& stream) { FailLegacyWrite(stream); }

void RkFeatureParameter::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

std::uint32_t ReadLegacySolidObject(RkDeserialization& stream, RkgCountedPtr<RkStep>& out) {
    RkStep* element = nullptr;
    const std::uint32_t result = CreateCsgObjectFromTypeId(stream, element);
    out = element;
    return result;
}

std::uint32_t ReadFeatureParameter(RkDeserialization& stream, RkFeatureParameter*& out) {
    out = nullptr;
    return ReadNoLegacyObject(stream);
}
