// The PRC write and read of the Ug reader's product information; the
// rest of the class stands with the reader options in the model.

#include "model/options/RkProductInformationUgvek.h"

#include "streaming/ProductInformationStreaming.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

std::uint32_t RkProductInformationUgvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    const std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    stream.WriteString(Name1);
    stream.WriteString(Name2);
    return stream.WriteDouble(UnitValue);
}

std::uint32_t RkProductInformationUgvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    return RkProductInformation::Deserialize(stream, status) != 0 && ReadProductString(stream, Name1) != 0 &&
                   ReadProductString(stream, Name2) != 0 && ReadProductDouble(stream, UnitValue) != 0
               ? 1
               : 0;
}
