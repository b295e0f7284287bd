#include "model/RkModellerInformation.h"

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/core/ProductInformationStreaming.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

RkModellerInformation::RkModellerInformation() { modellerTypes.Reserve(1); }

RkModellerInformation::RkModellerInformation(std::uint32_t modellerType, const RkWChar* modellerName)
    : name(modellerName) {
    modellerTypes.Reserve(1);
    AddModellerType(modellerType);
}

RkModellerInformation::~RkModellerInformation() = default;

void RkModellerInformation::AddModellerType(std::uint32_t modellerType) {
    if (modellerType == 0) {
        return;
    }
    modellerTypes.AppendUnique(modellerType);
}

RkModellerInformation* CloneModellerInformation(const RkModellerInformation& source) {
    return new RkModellerInformation(source);
}

namespace {

// Below this version only the main type is written.
constexpr std::uint32_t kTypeListVersion = 3148;
// Each listed type takes at least one bit.
constexpr std::uint32_t kTypeBits = 1;

}  // namespace

std::uint32_t RkModellerInformation::Serialize(RkSerialization& stream) const {
    if (stream.GetVersion() >= kTypeListVersion) {
        stream.WriteInteger(static_cast<std::int32_t>(modellerTypes.size));
        for (std::uint32_t i = 0; i < modellerTypes.size; ++i) {
            stream.WriteInteger(static_cast<std::int32_t>(modellerTypes.data[i]));
        }
    } else {
        stream.WriteInteger(static_cast<std::int32_t>(ModellerType()));
    }
    return stream.WriteString(name);
}

std::uint32_t RkModellerInformation::Deserialize(RkDeserialization& stream) {
    using namespace palvex::detail;
    RkgArray<std::uint32_t> types;
    if (stream.GetVersion() >= kTypeListVersion) {
        std::int32_t count = 0;
        if (ReadProductInteger(stream, count) == 0) {
            return 0;
        }
        if (count < 0 || !CountFits(*stream.GetInput(), static_cast<std::uint32_t>(count), kTypeBits)) {
            return ProductReadFailed(stream);
        }
        const auto size = static_cast<std::uint32_t>(count);
        for (std::uint32_t i = 0; i < size; ++i) {
            std::int32_t type = 0;
            if (ReadProductInteger(stream, type) == 0) {
                return 0;
            }
            const bool appended = GuardAllocation(stream, [&] {
                if (types.size == types.capacity) {
                    types.Reserve(NextListCapacity(types.capacity, size, sizeof(std::uint32_t)));
                }
                return types.Append(static_cast<std::uint32_t>(type)), true;
            });
            if (!appended) {
                return 0;
            }
        }
    } else {
        std::int32_t first = 0;
        if (ReadProductInteger(stream, first) == 0) {
            return 0;
        }
        if (!GuardAllocation(stream, [&] { return types.Append(static_cast<std::uint32_t>(first)), true; })) {
            return 0;
        }
    }
    RkString readName;
    if (ReadProductString(stream, readName) == 0) {
        return 0;
    }
    TakeArray(modellerTypes, types);
    name = readName;
    return 1;
}

void RkModellerInformation::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}
