// The PRC form of the tessellation root, which carries no content of its
// own: the write writes nothing, the read fails.

#include "serialization/core/RkDeserialization.h"
#include "tessellation/prc/RkBaseTessData.h"

std::uint32_t RkBaseTessData::WritePRC(RkSerialization& /*stream*/) { return 0; }

std::uint32_t RkBaseTessData::ReadPRC(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

std::uint32_t RkBaseTessData::PrepareWritePRC(RkSerializationWriteContext& /*context*/) { return 1; }
