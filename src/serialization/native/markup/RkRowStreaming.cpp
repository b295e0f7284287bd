// GD&T rows in the own format: only what a reference frame needs before the
// rows' records are written and read.

#include "serialization/native/markup/RkRowStreaming.h"

#include "markup/RkRow.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkPrcBaseContent.h"
#include "serialization/core/RkSerialization.h"

void RkRow::Serialize(RkSerialization& stream) const {
    RkgOutputBuffer* const output = stream.GetOutput();
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
    TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__), "row record not written");
}

std::uint32_t ReadGdtRow(RkDeserialization& stream, RkgCountedPtr<RkRow>& out) {
    out = nullptr;
    return palvex::detail::FailPrcRead(stream);
}
