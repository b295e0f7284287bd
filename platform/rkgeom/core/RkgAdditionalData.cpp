#include "rkgeom/RkgAdditionalData.h"

#include "rkgeom/RkgDeserialization.h"
#include "rkgeom/RkgSerialization.h"

RkgAdditionalData::~RkgAdditionalData() = default;

std::uint32_t RkgAdditionalData::GetType() const {
    return RkgAdditionalDataType;
}

bool RkgAdditionalData::IsOfType(std::uint32_t type) const {
    return type == RkgAdditionalDataType;
}

std::uint32_t RkgAdditionalData::Serialize(RkgSerialization& stream) const {
    return SerializeData(stream);
}

std::uint32_t RkgAdditionalData::SerializeData(RkgSerialization& stream) const {
    stream.WriteUnsignedInteger(key);
    stream.WriteCharacter(flag1);
    return stream.WriteCharacter(flag2);
}

std::uint32_t RkgAdditionalData::Deserialize(RkgDeserialization& stream) {
    std::uint32_t readKey = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    if (stream.ReadUnsignedInteger(readKey) == 0 || stream.ReadCharacter(first) == 0 ||
        stream.ReadCharacter(second) == 0) {
        return 0;
    }
    key = readKey;
    flag1 = first;
    flag2 = second;
    return 1;
}
