// The PRC write and read of the Cat reader's product information; the
// rest of the class stands with the reader options in the model.

#include "model/options/RkProductInformationCatvek.h"

#include "streaming/ProductInformationStreaming.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

// Writes and reads the Cat fields behind the base's product information: two signed numbers, an
// unsigned key, a signed key, then the strings and the measures. Both directions walk the same
// order, so a change to one needs the same change in the other. No count goes out for
// SourceStrings or Measures; the reader takes as many as its own members hold.
std::uint32_t RkProductInformationCatvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    stream.WriteInteger(FirstNumber);
    stream.WriteInteger(SecondNumber);
    stream.WriteUnsignedInteger(FirstKey);
    stream.WriteInteger(SecondKey);
    for (const RkString& text : SourceStrings) {
        stream.WriteString(text);
    }
    for (double measure : Measures) {
        result = stream.WriteDouble(measure);
    }
    return result;
}

std::uint32_t RkProductInformationCatvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    // No version test is needed: the base's read already fails below the class version, and the
    // short circuit then keeps these fields from being read.
    if (RkProductInformation::Deserialize(stream, status) == 0 || ReadProductInteger(stream, FirstNumber) == 0 ||
        ReadProductInteger(stream, SecondNumber) == 0 || ReadProductUnsigned(stream, FirstKey) == 0 ||
        ReadProductInteger(stream, SecondKey) == 0) {
        return 0;
    }
    for (RkString& text : SourceStrings) {
        if (ReadProductString(stream, text) == 0) {
            return 0;
        }
    }
    for (double& measure : Measures) {
        if (ReadProductDouble(stream, measure) == 0) {
            return 0;
        }
    }
    return 1;
}
