// The PRC write and read of the Cv5 reader's product information; the
// rest of the class stands with the reader options in the model.

#include "model/options/RkProductInformationCv5vek.h"

#include "streaming/ProductInformationStreaming.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// Streams the Cv5 fields after the base's product information, with three groups that depend on
// the stream's version. The base goes first in both directions: below the class version the write
// ends with it and the read fails in it. Past that, write and read test the same limits in the
// same order, since nothing in the stream marks an absent group.
constexpr std::uint32_t kFirstGroupVersion = 4278;
constexpr std::uint32_t kExtraNumberVersion = 4281;
constexpr std::uint32_t kLastFlagVersion = 7033;

void WriteBlock(RkSerialization& stream, const std::array<std::int32_t, 4>& block) {
    for (std::int32_t word : block) {
        stream.WriteInteger(word);
    }
}

// Reads straight into the block, so a failure at the third word leaves the first two already
// replaced.
std::uint32_t ReadBlock(RkDeserialization& stream, std::array<std::int32_t, 4>& block) {
    for (std::int32_t& word : block) {
        if (palvex::detail::ReadProductInteger(stream, word) == 0) {
            return 0;
        }
    }
    return 1;
}

}  // namespace

std::uint32_t RkProductInformationCv5vek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    const std::uint32_t version = stream.GetVersion();
    if (version < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    stream.WriteString(FirstString);
    stream.WriteInteger(VersionMajor);
    stream.WriteInteger(VersionMinor);
    // A version 4280 stream gets this group but neither ExtraNumber nor LastFlag; 4281 adds
    // ExtraNumber, and 7033 adds LastFlag at the very end.
    if (version >= kFirstGroupVersion) {
        WriteBlock(stream, FirstIdentifierBlock);
        stream.WriteInteger(FirstIdentifierNumber);
    }
    if (version >= kExtraNumberVersion) {
        stream.WriteInteger(ExtraNumber);
    }
    WriteBlock(stream, SecondIdentifierBlock);
    stream.WriteInteger(SecondIdentifierNumber);
    stream.WriteBool(FirstFlag ? 1 : 0);
    stream.WriteDouble(UnitValue);
    stream.WriteBool(UnitKnown ? 1 : 0);
    result = stream.WriteString(SecondString);
    if (version >= kLastFlagVersion) {
        result = stream.WriteBool(LastFlag ? 1 : 0);
    }
    return result;
}

std::uint32_t RkProductInformationCv5vek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    if (RkProductInformation::Deserialize(stream, status) == 0) {
        return 0;
    }
    const std::uint32_t version = stream.GetVersion();
    if (ReadProductString(stream, FirstString) == 0 || ReadProductInteger(stream, VersionMajor) == 0 ||
        ReadProductInteger(stream, VersionMinor) == 0) {
        return 0;
    }
    // Below the limit the short circuit skips these reads, and the members keep the values they
    // had before the call.
    if (version >= kFirstGroupVersion &&
        (ReadBlock(stream, FirstIdentifierBlock) == 0 || ReadProductInteger(stream, FirstIdentifierNumber) == 0)) {
        return 0;
    }
    if (version >= kExtraNumberVersion && ReadProductInteger(stream, ExtraNumber) == 0) {
        return 0;
    }
    if (ReadBlock(stream, SecondIdentifierBlock) == 0 || ReadProductInteger(stream, SecondIdentifierNumber) == 0 ||
        ReadProductBool(stream, FirstFlag) == 0 || ReadProductDouble(stream, UnitValue) == 0 ||
        ReadProductBool(stream, UnitKnown) == 0 || ReadProductString(stream, SecondString) == 0) {
        return 0;
    }
    // Stays the last read, since the flag is written behind SecondString.
    if (version >= kLastFlagVersion && ReadProductBool(stream, LastFlag) == 0) {
        return 0;
    }
    return 1;
}
