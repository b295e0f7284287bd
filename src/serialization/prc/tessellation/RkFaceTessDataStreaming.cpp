// The PRC form of the face record (entity 174), before the tessellation
// serializers: the write writes nothing and answers 0, the read fails.

#include "serialization/core/RkDeserialization.h"
#include "tessellation/prc/RkFaceTessData.h"

std::uint32_t RkFaceTessData::WritePRC(RkSerialization& /*stream*/) { return 0; }

// Nothing says the entity is damaged: the read says "not read yet".
std::uint32_t RkFaceTessData::ReadPRC(RkDeserialization& stream) {
    return stream.FailNotReadYet(174);
}

std::uint32_t RkFaceTessData::PrepareWritePRC(RkSerializationWriteContext& /*context*/) { return 1; }
