// The PRC write and read of the Sd, Se and U3d readers' product
// informations; the rest of the classes stands with the reader options in
// the model.

#include "model/options/RkProductInformationSdvek.h"

#include "streaming/ProductInformationStreaming.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

constexpr std::uint32_t kNumbersVersion = 5026;

}  // namespace

std::uint32_t RkProductInformationSdvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() >= kNumbersVersion) {
        for (std::int32_t number : Numbers) {
            result = stream.WriteInteger(number);
        }
    }
    return result;
}

std::uint32_t RkProductInformationSdvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    if (stream.GetVersion() < kNumbersVersion) {
        return ProductReadFailed(stream);
    }
    if (RkProductInformation::Deserialize(stream, status) == 0) {
        return 0;
    }
    for (std::int32_t& number : Numbers) {
        if (ReadProductInteger(stream, number) == 0) {
            return 0;
        }
    }
    return 1;
}
