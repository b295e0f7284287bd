// The PRC write and read of the Pro reader's product information; the
// rest of the class stands with the reader options in the model.

#include "model/options/RkProductInformationProevek.h"

#include "streaming/ProductInformationStreaming.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// Streams the Pro values after the base's product information: two doubles, and from version 4253
// on a name and a file kind. For an older stream the read calls DeriveNameAndKind in place of the
// two missing fields.
constexpr std::uint32_t kNameInStreamVersion = 4253;

}  // namespace

std::uint32_t RkProductInformationProevek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    const std::uint32_t version = stream.GetVersion();
    if (version < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    stream.WriteDouble(Value1);
    result = stream.WriteDouble(UnitValue);
    if (version >= kNameInStreamVersion) {
        stream.WriteString(BaseName);
        result = stream.WriteInteger(static_cast<std::int32_t>(FileKind));
    }
    return result;
}

std::uint32_t RkProductInformationProevek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    if (RkProductInformation::Deserialize(stream, status) == 0 || ReadProductDouble(stream, Value1) == 0 ||
        ReadProductDouble(stream, UnitValue) == 0) {
        return 0;
    }
    // Comes after the other reads, so the derivation runs with the base's fields and both doubles
    // in place.
    if (stream.GetVersion() < kNameInStreamVersion) {
        DeriveNameAndKind();
        return 1;
    }
    std::int32_t kind = 0;
    if (ReadProductString(stream, BaseName) == 0 || ReadProductInteger(stream, kind) == 0) {
        return 0;
    }
    // The kind travels as a signed integer and is cast back here: 0xFFFFFFFF is written as -1 and
    // returns as 0xFFFFFFFF.
    FileKind = static_cast<std::uint32_t>(kind);
    return 1;
}
