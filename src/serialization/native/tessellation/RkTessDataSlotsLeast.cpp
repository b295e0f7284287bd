// The own-format slots of the tessellation records and of the stored
// tessellation root in their least form, until each class writes and reads
// its own record: a write fails visibly and a read fails with status 1, so
// that an enclosing record never goes on misaligned behind a sound status.

#include "serialization/core/NativeTopologyAccess.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/containers/RkTessData.h"

std::uint32_t RkTessData::Serialize(RkSerialization& stream) {
    palvex::detail::NoNativeRecord(stream, "tessellation record without a native record");
    return 0;
}

std::uint32_t RkTessData::Deserialize(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

std::uint32_t RkTessData::PrepareSerialize(RkSerializationWriteContext& /*context*/) { return 0; }

std::uint32_t RkAnyTessData::Deserialize(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}
