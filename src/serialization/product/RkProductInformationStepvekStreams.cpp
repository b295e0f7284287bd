// The PRC write and read of the Step, Top and Xvl readers' product
// informations; the rest of the classes stands with the reader options in
// the model.

#include "model/options/RkProductInformationStepvek.h"

#include "streaming/ProductInformationStreaming.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// From this version the Step number is stored as it is, and Step and Xvl
// streams carry the legacy status bool.
constexpr std::uint32_t kPlainNumberVersion = 5123;
constexpr std::uint32_t kTopStatusBoolVersion = 4281;

// The old form of the number: the four top values stand for -1 to -4, any
// other value loses its top bit.
std::int32_t OldFormNumber(std::int32_t stored) {
    const auto bits = static_cast<std::uint32_t>(stored);
    if (bits >= 0x7FFFFFFCu && bits <= 0x7FFFFFFFu) {
        return -static_cast<std::int32_t>(0x80000000u - bits);
    }
    return static_cast<std::int32_t>(bits & 0x7FFFFFFFu);
}

// What an old-form reader turns back into `number`: -1 to -4 go to their
// top values; other negative numbers have no old form and lose their sign.
std::int32_t OldFormOf(std::int32_t number) {
    if (number >= -4 && number <= -1) {
        return static_cast<std::int32_t>(0x80000000u - static_cast<std::uint32_t>(-number));
    }
    return number;
}

// The legacy status bool, for streams from the class's version on.
std::uint32_t ReadStatusBoolFrom(RkDeserialization& stream, ProductStatusRecord& status, std::uint32_t from) {
    return stream.GetVersion() >= from ? palvex::detail::ReadLegacyStatusBool(stream, status) : 1;
}

std::uint32_t WriteStatusBoolFrom(RkSerialization& stream, const ProductStatusRecord& status, std::uint32_t from) {
    return stream.GetVersion() >= from ? palvex::detail::WriteLegacyStatusBool(stream, status) : 1;
}

}  // namespace

std::uint32_t RkProductInformationStepvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    stream.WriteDouble(UnitValue);
    stream.WriteDouble(Value1);
    // Older streams are read in the old form: written so that they read back.
    stream.WriteInteger(stream.GetVersion() < kPlainNumberVersion ? OldFormOf(Number) : Number);
    return WriteStatusBoolFrom(stream, status, kPlainNumberVersion);
}

std::uint32_t RkProductInformationStepvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    std::int32_t number = 0;
    if (RkProductInformation::Deserialize(stream, status) == 0 || ReadProductDouble(stream, UnitValue) == 0 ||
        ReadProductDouble(stream, Value1) == 0 || ReadProductInteger(stream, number) == 0) {
        return 0;
    }
    Number = stream.GetVersion() < kPlainNumberVersion ? OldFormNumber(number) : number;
    return ReadStatusBoolFrom(stream, status, kPlainNumberVersion);
}

std::uint32_t RkProductInformationTopvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    stream.WriteDouble(UnitValue);
    return WriteStatusBoolFrom(stream, status, kTopStatusBoolVersion);
}

std::uint32_t RkProductInformationTopvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    if (RkProductInformation::Deserialize(stream, status) == 0 ||
        palvex::detail::ReadProductDouble(stream, UnitValue) == 0) {
        return 0;
    }
    return ReadStatusBoolFrom(stream, status, kTopStatusBoolVersion);
}

std::uint32_t RkProductInformationXvlvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    const std::uint32_t result = RkProductInformation::Serialize(stream, status);
    return result != 0 ? WriteStatusBoolFrom(stream, status, kPlainNumberVersion) : result;
}

std::uint32_t RkProductInformationXvlvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    if (RkProductInformation::Deserialize(stream, status) == 0) {
        return 0;
    }
    return ReadStatusBoolFrom(stream, status, kPlainNumberVersion);
}
