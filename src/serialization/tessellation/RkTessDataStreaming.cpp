// The own format of the tessellation root and of the wire tessellation of
// curves: the type id and the pool block, which carries the pool with its
// own type id so that the reader makes the pool's class.

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "tessellation/containers/RkTessData.h"
#include "tessellation/containers/RkWireframeTessData.h"

namespace {

// The first version whose wire tessellations write their own type id.
constexpr std::uint32_t kWireframeTypeVersion = 2281;

}  // namespace

std::uint32_t RkTessData::SerializePool(RkSerialization& stream) {
    if (stream.IsTessellationSerialization()) {
        return 1;
    }
    if (!pool) {
        // Every writer gives its data a pool: none would not read back.
        RaiseStrongAssert();
    }
    pool->Serialize(stream);
    return 1;
}

std::uint32_t RkTessData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkTessDataType);
    return SerializePool(stream);
}

std::uint32_t RkTessData::Deserialize(RkDeserialization& stream) {
    if (stream.IsTessDeserialization()) {
        return 1;
    }
    RkgCountedPtr<RkPoolOfPoints> read;
    if (DeserializePoolOfPoints(stream, read) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    pool = read;
    return 1;
}

std::uint32_t RkTessData::PrepareSerialize(RkSerializationWriteContext& /*context*/) { return 0; }

std::uint32_t RkWireframeTessData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(stream.GetVersion() >= kWireframeTypeVersion ? kRkWireframeTessDataType : kRkTessDataType);
    return SerializePool(stream);
}

std::uint32_t RkWireframeTessData::Deserialize(RkDeserialization& stream) {
    if (RkTessData::Deserialize(stream) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    return 1;
}

std::uint32_t RkWireframeTessData::PrepareSerialize(RkSerializationWriteContext& /*context*/) { return 0; }
