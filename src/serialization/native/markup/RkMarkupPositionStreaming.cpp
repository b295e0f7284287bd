// The own-format records of markup positions and their creating reader.

#include "markup/RkMarkupPosition.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkMarkupReaders.h"
#include "serialization/core/RkSerialization.h"

namespace {

std::uint32_t RecordNotWritten(RkSerialization& stream) {
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
    return 0;
}

}  // namespace

std::uint32_t RkMarkupPosition::Serialize(RkSerialization& stream) const { return RecordNotWritten(stream); }
std::uint32_t RkMarkupPosition::Deserialize(RkDeserialization& stream) { return PALVEX_READ_DAMAGED(stream); }
void RkMarkupPosition::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}

std::uint32_t RkMarkupPosition2d::Serialize(RkSerialization& stream) const { return RecordNotWritten(stream); }
std::uint32_t RkMarkupPosition2d::Deserialize(RkDeserialization& stream) { return PALVEX_READ_DAMAGED(stream); }
std::uint32_t RkMarkupPosition3d::Serialize(RkSerialization& stream) const { return RecordNotWritten(stream); }
std::uint32_t RkMarkupPosition3d::Deserialize(RkDeserialization& stream) { return PALVEX_READ_DAMAGED(stream); }
std::uint32_t RkMarkupPositionReference::Serialize(RkSerialization& stream) const { return RecordNotWritten(stream); }
std::uint32_t RkMarkupPositionReference::Deserialize(RkDeserialization& stream) {
    return PALVEX_READ_DAMAGED(stream);
}

std::uint32_t ReadMarkupPosition(RkDeserialization& stream, RkgCountedPtr<RkMarkupPosition>& out) {
    out = nullptr;
    return PALVEX_READ_DAMAGED(stream);
}
