// The PRC write and read of the Ideas reader's product information; the
// rest of the class stands with the reader options in the model.

#include "model/options/RkProductInformationIdeasvek.h"

#include <initializer_list>

#include "streaming/ProductInformationStreaming.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// Streams the Ideas fields after the base's product information from version 4253 on; below that
// only the base's part is written and read. Two bits of the status record's Word1 travel as
// separate bools among these fields, in a closed range of versions. Write and read both ask
// CarriesStatusBools, so the bools are expected exactly where they were written.
constexpr std::uint32_t kOwnFieldsVersion = 4253;
// The last version whose stream carries the two status bools.
constexpr std::uint32_t kStatusBoolsLast = 7042;
// Masks, not bit positions; first and second give the order in the stream. Word1 at 5 sends both
// bools as 1, Word1 at 4 only the first.
constexpr std::uint32_t kFirstStatusBit = 4;
constexpr std::uint32_t kSecondStatusBit = 1;

// Both ends belong to the range: 4253 and 7042 carry the bools, 7043 does not.
bool CarriesStatusBools(std::uint32_t version) {
    return version >= kOwnFieldsVersion && version <= kStatusBoolsLast;
}

// Goes through a local, so Word1 is left alone when the bool cannot be read.
std::uint32_t ReadStatusBit(RkDeserialization& stream, ProductStatusRecord& status, std::uint32_t bit) {
    bool set = false;
    if (palvex::detail::ReadProductBool(stream, set) == 0) {
        return 0;
    }
    palvex::detail::SetStatusBit(status.Word1, bit, set);
    return 1;
}

}  // namespace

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
    // A constant 0 holds this place. The reader takes it into `reserved` and drops it, so that
    // ThirdValue is read from the right position.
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
    // A stream this old ends here as a success, with the Ideas fields as they were before the
    // call.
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
    // The chain follows the write order and stops at the first failure; the first status bool is
    // asked for only in versions that have it.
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
