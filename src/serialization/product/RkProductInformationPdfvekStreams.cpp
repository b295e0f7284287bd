// The PRC write and read of the Pdf reader's product information; the
// rest of the class stands with the reader options in the model.

#include "model/options/RkProductInformationPdfvek.h"

#include "streaming/ProductInformationStreaming.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

std::uint32_t RkProductInformationPdfvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    stream.WriteInteger(FirstNumber);
    stream.WriteInteger(SecondNumber);
    stream.WriteInteger(ThirdNumber);
    return stream.WriteString(Text);
}

std::uint32_t RkProductInformationPdfvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    return RkProductInformation::Deserialize(stream, status) != 0 && ReadProductInteger(stream, FirstNumber) != 0 &&
                   ReadProductInteger(stream, SecondNumber) != 0 && ReadProductInteger(stream, ThirdNumber) != 0 &&
                   ReadProductString(stream, Text) != 0
               ? 1
               : 0;
}
