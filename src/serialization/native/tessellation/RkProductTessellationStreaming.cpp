// The native form of a definition's product tessellation: its settings
// record and, until stored tessellations have a native form, no results.

#include "tessellation/RkProductTessellation.h"

#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

std::uint32_t RkProductTessellation::Serialize(RkSerialization& stream) {
    record.Serialize(stream);
    if (results.size != 0 && stream.GetStatus() == 0 && stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
    return stream.WriteUnsignedInteger(0);
}

std::uint32_t RkProductTessellation::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (record.Deserialize(stream) == 0 || stream.ReadUnsignedInteger(count) == 0 || count != 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    return 1;
}
