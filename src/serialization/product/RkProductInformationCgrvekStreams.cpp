// The PRC write and read of the Cgr reader's product information; the
// rest of the class stands with the reader options in the model.

#include "model/options/RkProductInformationCgrvek.h"

#include "streaming/ProductInformationStreaming.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

std::uint32_t RkProductInformationCgrvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() >= palvex::detail::kProductInformationClassVersion) {
        result = palvex::detail::WriteLegacyStatusBool(stream, status);
    }
    return result;
}

std::uint32_t RkProductInformationCgrvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    if (RkProductInformation::Deserialize(stream, status) == 0) {
        return 0;
    }
    return palvex::detail::ReadLegacyStatusBool(stream, status);
}
