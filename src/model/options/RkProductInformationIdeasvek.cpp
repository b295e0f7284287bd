#include "model/options/RkProductInformationIdeasvek.h"

#include <initializer_list>

#include "model/options/ProductInformationRules.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "serialization/core/ProductInformationStreaming.h"
#include "serialization/core/ProductStatusRecord.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

namespace {

constexpr std::uint32_t kIdeasReaderType = 19;
constexpr std::uint32_t kOwnFieldsVersion = 4253;
// The last version whose stream carries the two status bools.
constexpr std::uint32_t kStatusBoolsLast = 7042;
constexpr std::uint32_t kFirstStatusBit = 4;
constexpr std::uint32_t kSecondStatusBit = 1;
constexpr std::uint16_t kStoredCodes = 1 | 4;
constexpr double kIdeasMeasures[6] = {1e-5, 1e-5, 1000.0, 1.0, 1e-7, 10000.0};

bool CarriesStatusBools(std::uint32_t version) {
    return version >= kOwnFieldsVersion && version <= kStatusBoolsLast;
}

std::uint32_t ReadStatusBit(RkDeserialization& stream, ProductStatusRecord& status, std::uint32_t bit) {
    bool set = false;
    if (palvex::detail::ReadProductBool(stream, set) == 0) {
        return 0;
    }
    palvex::detail::SetStatusBit(status.Word1, bit, set);
    return 1;
}

}  // namespace

RkReaderIdeasAdditionalInfo::RkReaderIdeasAdditionalInfo(const RkString& name, std::uint32_t first,
                                                         std::uint32_t second, std::uint32_t third)
    : Name(name), FirstNumber(first), SecondNumber(second), ThirdNumber(third) {}

RkReaderIdeasAdditionalInfo::RkReaderIdeasAdditionalInfo(const RkReaderIdeasAdditionalInfo& other)
    : RkOldReaderSpecificAdditionalInfo(other),
      Name(other.Name),
      FirstNumber(other.FirstNumber),
      SecondNumber(other.SecondNumber),
      ThirdNumber(other.ThirdNumber),
      Numbers(other.Numbers),
      FirstObjects(other.FirstObjects) {}

RkReaderIdeasAdditionalInfo::~RkReaderIdeasAdditionalInfo() = default;

RkProductInformationIdeasvek::RkProductInformationIdeasvek() { SetFileName(RkString(u"")); }

RkProductInformationIdeasvek::RkProductInformationIdeasvek(const RkProductInformationIdeasvek& other)
    : RkProductInformation(other),
      Additional(other.Additional),
      FirstValue(other.FirstValue),
      SecondValue(other.SecondValue),
      ThirdValue(other.ThirdValue) {}

RkProductInformationIdeasvek::~RkProductInformationIdeasvek() = default;

std::uint32_t RkProductInformationIdeasvek::Serialize(RkSerialization& stream,
                                                     const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    const std::uint32_t version = stream.GetVersion();
    if (version < kOwnFieldsVersion) {
        return result;
    }
    const bool bools = CarriesStatusBools(version);
    stream.WriteString(Additional.Name);
    stream.WriteInteger(static_cast<std::int32_t>(Additional.FirstNumber));
    stream.WriteInteger(static_cast<std::int32_t>(Additional.SecondNumber));
    stream.WriteInteger(static_cast<std::int32_t>(Additional.ThirdNumber));
    if (bools) {
        stream.WriteBool((status.Word1 & kFirstStatusBit) != 0 ? 1 : 0);
    }
    stream.WriteInteger(FirstValue);
    stream.WriteUnsignedInteger(SecondValue);
    stream.WriteBool(0);
    result = stream.WriteInteger(ThirdValue);
    if (bools) {
        result = stream.WriteBool((status.Word1 & kSecondStatusBit) != 0 ? 1 : 0);
    }
    return result;
}

std::uint32_t RkProductInformationIdeasvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    if (RkProductInformation::Deserialize(stream, status) == 0) {
        return 0;
    }
    const std::uint32_t version = stream.GetVersion();
    if (version < kOwnFieldsVersion) {
        return 1;
    }
    const bool bools = CarriesStatusBools(version);
    if (ReadProductString(stream, Additional.Name) == 0) {
        return 0;
    }
    // Each number is kept as it arrives, so a cut stream leaves those read.
    for (std::uint32_t* number : {&Additional.FirstNumber, &Additional.SecondNumber, &Additional.ThirdNumber}) {
        std::int32_t value = 0;
        if (ReadProductInteger(stream, value) == 0) {
            return 0;
        }
        *number = static_cast<std::uint32_t>(value);
    }
    bool reserved = false;
    if ((bools && ReadStatusBit(stream, status, kFirstStatusBit) == 0) || ReadProductInteger(stream, FirstValue) == 0 ||
        ReadProductUnsigned(stream, SecondValue) == 0 || ReadProductBool(stream, reserved) == 0 ||
        ReadProductInteger(stream, ThirdValue) == 0) {
        return 0;
    }
    if (bools && ReadStatusBit(stream, status, kSecondStatusBit) == 0) {
        return 0;
    }
    return 1;
}

RkProductInformation* RkProductInformationIdeasvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationIdeasvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationIdeasvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationIdeasvek::GetValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kIdeasMeasures, kStoredCodes, code, out);
}

bool RkProductInformationIdeasvek::HasValue(std::uint16_t code) const {
    return code != 0 && (code & kStoredCodes) == code;
}

std::uint16_t RkProductInformationIdeasvek::GetValueFlags() const { return kStoredCodes; }

bool RkProductInformationIdeasvek::GetDefaultValue(std::uint16_t code, std::uint16_t& out) const {
    return GetValue(code, out);
}

bool RkProductInformationIdeasvek::GetDefaultValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kIdeasMeasures, 63, code, out);
}

std::uint32_t RkProductInformationIdeasvek::ModellerType() const { return kIdeasReaderType; }

std::uint32_t RkProductInformationIdeasvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

bool RkProductInformationIdeasvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const ideas = palvex::detail::SameReaderAs(*this, other);
    constexpr std::uint32_t kLow31 = 0x7FFFFFFFu;
    return ideas != nullptr && SecondValue == ideas->SecondValue && ThirdValue == ideas->ThirdValue &&
           Additional.SecondNumber == ideas->Additional.SecondNumber &&
           (static_cast<std::uint32_t>(FirstValue) & kLow31) == (static_cast<std::uint32_t>(ideas->FirstValue) & kLow31);
}

RkOldReaderSpecificAdditionalInfo* RkProductInformationIdeasvek::OldReaderSpecificAdditionalInfo() const {
    return &Additional;
}

std::int32_t RkProductInformationIdeasvek::Compare(const RkProductInformation& other) const {
    const std::int32_t base = RkProductInformation::Compare(other);
    const auto* const ideas = dynamic_cast<const RkProductInformationIdeasvek*>(&other);
    if (base != 0 || ideas == nullptr) {
        return base;
    }
    const std::int32_t second = palvex::detail::Order(SecondValue, ideas->SecondValue);
    if (second != 0) {
        return second;
    }
    return palvex::detail::Order(static_cast<std::int32_t>(Additional.SecondNumber),
                                 static_cast<std::int32_t>(ideas->Additional.SecondNumber));
}
