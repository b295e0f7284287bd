#include "model/options/RkProductInformationInvvek.h"

#include <cstring>

#include "model/options/ProductInformationRules.h"
#include "serialization/core/ProductInformationStreaming.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

namespace {

constexpr std::uint32_t kInvReaderType = 30;
constexpr std::uint16_t kStoredCodes = 4;
constexpr double kInvMeasures[6] = {0.001, 0.001, 10.0, 1.0, 1e-5, 10000.0};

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

bool SameList(const RkgArray<std::int32_t>& a, const RkgArray<std::int32_t>& b) {
    if (a.size != b.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < a.size; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

RkProductInformationInvvek::RkProductInformationInvvek() = default;

RkProductInformationInvvek::RkProductInformationInvvek(bool flag, std::int32_t number,
                                                       const std::uint8_t (&identifier)[16],
                                                       const RkgArray<std::int32_t>& firstList)
    : Flag(flag), Number(number), FirstList(firstList) {
    std::memcpy(Identifier.data(), identifier, sizeof(identifier));
}

RkProductInformationInvvek::RkProductInformationInvvek(const RkProductInformationInvvek& other)
    : RkProductInformation(other),
      Flag(other.Flag),
      Number(other.Number),
      Identifier(other.Identifier),
      FirstList(other.FirstList),
      SecondList(other.SecondList) {}

RkProductInformationInvvek::~RkProductInformationInvvek() = default;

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

RkProductInformation* RkProductInformationInvvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationInvvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationInvvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationInvvek::GetValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kInvMeasures, kStoredCodes, code, out);
}

bool RkProductInformationInvvek::HasValue(std::uint16_t code) const { return code == kStoredCodes; }

std::uint16_t RkProductInformationInvvek::GetValueFlags() const { return kStoredCodes; }

bool RkProductInformationInvvek::GetDefaultValue(std::uint16_t code, std::uint16_t& out) const {
    return GetValue(code, out);
}

bool RkProductInformationInvvek::GetDefaultValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kInvMeasures, 63, code, out);
}

std::uint32_t RkProductInformationInvvek::ModellerType() const { return kInvReaderType; }

std::uint32_t RkProductInformationInvvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

std::uint32_t RkProductInformationInvvek::CopyToRecord(RkOldProductInformation& record) const {
    palvex::detail::FillReducedRecord(*this, record);
    return 0;
}

bool RkProductInformationInvvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const inv = palvex::detail::SameReaderAs(*this, other);
    return inv != nullptr && std::memcmp(Identifier.data(), inv->Identifier.data(), sizeof(Identifier)) == 0 &&
           SameList(SecondList, inv->SecondList) && SameList(FirstList, inv->FirstList) && Flag == inv->Flag &&
           Number == inv->Number;
}
