// The PRC form of the markup tessellation, which its coder has not reached
// yet: a pattern or style naming one fails its write visibly instead of
// leaving a record no reader can follow.

#include "markup/RkMarkupTessData.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

void RkMarkupTessData::WritePRC(RkSerialization& stream) const {
    PALVEX_TRACE_READ();
    RkgOutputBuffer* const output = stream.GetOutput();
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
}

std::uint32_t RkMarkupTessData::PrepareWritePRC(RkSerializationWriteContext& /*context*/) const { return 1; }
