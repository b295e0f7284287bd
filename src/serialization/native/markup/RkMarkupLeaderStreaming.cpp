// The own-format record of markup leaders and its creating reader.

#include "markup/RkMarkupLeader.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkMarkupReaders.h"
#include "serialization/core/RkSerialization.h"

void RkMarkupLeader::Serialize(RkSerialization& stream) { SerializeLeaderData(stream); }

std::uint32_t RkMarkupLeader::SerializeLeaderData(RkSerialization& stream) {
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
    return 1;
}

std::uint32_t RkMarkupLeader::Deserialize(RkDeserialization& stream) { return PALVEX_READ_DAMAGED(stream); }

void RkMarkupLeader::PrepareSerialize(RkSerializationWriteContext& context) { RkStep::PrepareSerialize(context); }

std::uint32_t ReadMarkupLeader(RkDeserialization& stream, RkMarkup* /*owner*/, RkgCountedPtr<RkMarkupLeader>& out) {
    out = nullptr;
    return PALVEX_READ_DAMAGED(stream);
}
