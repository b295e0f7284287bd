// The PRC write and read of the Inv reader's product information; the
// rest of the class stands with the reader options in the model.

#include "model/options/RkProductInformationInvvek.h"

#include "streaming/ProductInformationStreaming.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

void WriteList(RkSerialization& stream, const RkgArray<std::int32_t>& list) {
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        stream.WriteInteger(list[i]);
    }
}

// A checked count (each element takes at least one bit), then the elements;
// the list changes only when all arrived.
std::uint32_t ReadList(RkDeserialization& stream, RkgArray<std::int32_t>& list) {
    RkgArray<std::int32_t> read;
    if (!palvex::detail::ReadCountedList(stream, 1, &RkgDeserialization::ReadInteger, read)) {
        return palvex::detail::ProductReadFailed(stream);
    }
    list = read;
    return 1;
}

}  // namespace

std::uint32_t RkProductInformationInvvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    palvex::detail::WriteLegacyStatusBool(stream, status);
    stream.WriteBool(Flag ? 1 : 0);
    stream.WriteInteger(Number);
    for (std::int32_t word : Identifier) {
        stream.WriteInteger(word);
    }
    WriteList(stream, FirstList);
    WriteList(stream, SecondList);
    return stream.IsReady() ? 1 : 0;
}

std::uint32_t RkProductInformationInvvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    if (RkProductInformation::Deserialize(stream, status) == 0 || ReadLegacyStatusBool(stream, status) == 0 ||
        ReadProductBool(stream, Flag) == 0 || ReadProductInteger(stream, Number) == 0) {
        return 0;
    }
    for (std::int32_t& word : Identifier) {
        if (ReadProductInteger(stream, word) == 0) {
            return 0;
        }
    }
    return ReadList(stream, FirstList) != 0 && ReadList(stream, SecondList) != 0 ? 1 : 0;
}
