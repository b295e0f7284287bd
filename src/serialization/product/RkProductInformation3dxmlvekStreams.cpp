// The PRC write and read of the 3dxml reader's product information; the
// rest of the class stands with the reader options in the model.

#include "model/options/RkProductInformation3dxmlvek.h"

#include "streaming/ProductInformationStreaming.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

constexpr std::uint32_t kNumberVersion = 5026;

}  // namespace

std::uint32_t RkProductInformation3dxmlvek::Serialize(RkSerialization& stream,
                                                     const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() >= kNumberVersion) {
        stream.WriteInteger(static_cast<std::int32_t>(Number));
        result = palvex::detail::WriteLegacyStatusBool(stream, status);
    }
    return result;
}

std::uint32_t RkProductInformation3dxmlvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    if (stream.GetVersion() < kNumberVersion) {
        return ProductReadFailed(stream);
    }
    std::int32_t number = 0;
    if (RkProductInformation::Deserialize(stream, status) == 0 || ReadProductInteger(stream, number) == 0) {
        return 0;
    }
    Number = static_cast<std::uint32_t>(number);
    return ReadLegacyStatusBool(stream, status);
}
