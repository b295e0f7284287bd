#include "model/RkOldProductInformation.h"

#include "model/RkProductInformation.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/core/ProductInformationStreaming.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

RkOldProductInformation::RkOldProductInformation() noexcept
    : value1(RkProductInformation::DefaultDoubleValue1()),
      value2(RkProductInformation::DefaultDoubleValue2()),
      unit(RkProductInformation::DefaultUnit()),
      value8(RkProductInformation::DefaultDoubleValue8()),
      value16(RkProductInformation::DefaultDoubleValue16()),
      value32(RkProductInformation::DefaultDoubleValue32()),
      shortValue(RkProductInformation::DefaultFlagValue()) {}

RkOldProductInformation::~RkOldProductInformation() = default;

void RkOldProductInformation::SetValueFlags(std::uint16_t mask, bool set) noexcept {
    valueFlags = set ? static_cast<std::uint16_t>(valueFlags | mask) : static_cast<std::uint16_t>(valueFlags & ~mask);
}

namespace {

constexpr std::uint32_t kValueFlagsVersion = 3316;
constexpr std::uint32_t kStandardVersion = 4071;

}  // namespace

std::uint32_t RkOldProductInformation::Serialize(RkSerialization& stream) const {
    const std::uint32_t version = stream.GetVersion();
    std::uint32_t result = 1;
    for (double value : {value1, value2, unit, value8, value16, value32}) {
        result = stream.WriteDouble(value);
    }
    result = stream.WriteUnsignedInteger(shortValue);
    result = stream.WriteUnsignedInteger(strings.size);
    for (std::uint32_t i = 0; i < strings.size; ++i) {
        result = stream.WriteString(strings[i]);
    }
    if (version >= kValueFlagsVersion) {
        result = stream.WriteUnsignedInteger(valueFlags);
        result = stream.WriteUnsignedInteger(lastValue);
    }
    if (version >= kStandardVersion) {
        result = stream.WriteString(tolerancingStandard);
    }
    return result;
}

std::uint32_t RkOldProductInformation::Deserialize(RkDeserialization& stream) {
    using namespace palvex::detail;
    const std::uint32_t version = stream.GetVersion();
    for (double* value : {&value1, &value2, &unit, &value8, &value16, &value32}) {
        if (ReadProductDouble(stream, *value) == 0) {
            return 0;
        }
    }
    if (ReadProductShort(stream, shortValue) == 0 || ReadProductStrings(stream, strings) == 0) {
        return 0;
    }
    if (version >= kValueFlagsVersion &&
        (ReadProductShort(stream, valueFlags) == 0 || ReadProductShort(stream, lastValue) == 0)) {
        return 0;
    }
    if (version >= kStandardVersion && ReadProductString(stream, tolerancingStandard) == 0) {
        return 0;
    }
    return 1;
}

void RkOldProductInformation::PrepareSerialize() {}
