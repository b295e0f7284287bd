// The PRC form of the tessellation root, which carries no content of its
// own: the write writes nothing, the read fails.

#include "serialization/core/RkDeserialization.h"
#include "tessellation/prc/RkBaseTessData.h"

std::uint32_t RkBaseTessData::WritePRC(RkSerialization& /*stream*/) { return 0; }

// The forms without a reader of their own yet: the entity is well formed as
// far as anyone knows, so the read says "not read yet", not damage.
std::uint32_t RkBaseTessData::ReadPRC(RkDeserialization& stream) {
    return stream.FailNotReadYet(stream.ReadPlace().EntityType);
}

std::uint32_t RkBaseTessData::PrepareWritePRC(RkSerializationWriteContext& /*context*/) { return 1; }
