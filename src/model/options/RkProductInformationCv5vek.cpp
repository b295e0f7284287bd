#include "model/options/RkProductInformationCv5vek.h"

#include <cstring>

#include "model/RkOldProductInformation.h"
#include "model/logs/LogLines.h"
#include "model/options/ProductInformationRules.h"
#include "serialization/core/ProductInformationStreaming.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

namespace {

constexpr std::uint32_t kCv5ReaderType = 3;
constexpr std::uint16_t kStoredCodes = 4 | 16 | 32;
constexpr std::uint32_t kFirstGroupVersion = 4278;
constexpr std::uint32_t kExtraNumberVersion = 4281;
constexpr std::uint32_t kLastFlagVersion = 7033;

bool SameBlock(const std::array<std::int32_t, 4>& a, const std::array<std::int32_t, 4>& b) {
    return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
}

void WriteBlock(RkSerialization& stream, const std::array<std::int32_t, 4>& block) {
    for (std::int32_t word : block) {
        stream.WriteInteger(word);
    }
}

std::uint32_t ReadBlock(RkDeserialization& stream, std::array<std::int32_t, 4>& block) {
    for (std::int32_t& word : block) {
        if (palvex::detail::ReadProductInteger(stream, word) == 0) {
            return 0;
        }
    }
    return 1;
}

}  // namespace

RkProductInformationCv5vek::RkProductInformationCv5vek() = default;

RkProductInformationCv5vek::RkProductInformationCv5vek(const RkProductInformationCv5vek& other) = default;

RkProductInformationCv5vek::~RkProductInformationCv5vek() = default;

std::uint32_t RkProductInformationCv5vek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    const std::uint32_t version = stream.GetVersion();
    if (version < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    stream.WriteString(FirstString);
    stream.WriteInteger(VersionMajor);
    stream.WriteInteger(VersionMinor);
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
    if (version >= kLastFlagVersion && ReadProductBool(stream, LastFlag) == 0) {
        return 0;
    }
    return 1;
}

RkProductInformation* RkProductInformationCv5vek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationCv5vek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationCv5vek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationCv5vek::GetValue(std::uint16_t code, double& out) const {
    return (code & kStoredCodes) != 0 && GetDefaultValue(code, out);
}

bool RkProductInformationCv5vek::HasValue(std::uint16_t code) const {
    return UnitKnown && code != 0 && (code & kStoredCodes) == code;
}

std::uint16_t RkProductInformationCv5vek::GetValueFlags() const { return UnitKnown ? kStoredCodes : 0; }

bool RkProductInformationCv5vek::GetDefaultValue(std::uint16_t code, std::uint16_t& out) const {
    return GetValue(code, out);
}

bool RkProductInformationCv5vek::GetDefaultValue(std::uint16_t code, double& out) const {
    if (!UnitKnown) {
        return false;
    }
    const double values[6] = {UnitValue * 0.1, 0.1, UnitValue, 1.0, UnitValue * 0.001, UnitValue * 100000.0};
    return palvex::detail::FixedMeasure(values, 63, code, out);
}

std::uint32_t RkProductInformationCv5vek::ModellerType() const { return kCv5ReaderType; }

std::uint32_t RkProductInformationCv5vek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    UnitValue = record.Unit();
    return 0;
}

void RkProductInformationCv5vek::PrintOptions() const {
    using namespace palvex::detail;
    if (UnitKnown) {
        PrintLogLine(u"RCV5:6", u"Model dimension         : %lf\n", UnitValue * 100000.0);
        PrintLogLine(u"RCV5:8", u"3d granularity          : %lf\n", UnitValue * 0.001);
    }
    if (TolerancingStandard().Compare(u"UNDEF") != 0) {
        PrintLogLine(u"RCV5:10", u"Tolerancing standard    : %s\n", LogArgument(TolerancingStandard()));
    }
    if (UnitKnown) {
        PrintLogNewline();
    }
}

bool RkProductInformationCv5vek::IsNotOlderThan(const RkProductInformation& other) const {
    const auto* const cv5 = palvex::detail::SameReaderAs(*this, &other);
    if (cv5 == nullptr || palvex::detail::SameTextNoCase(*GetFileName(), *cv5->GetFileName())) {
        return true;
    }
    if (VersionMajor != cv5->VersionMajor) {
        return VersionMajor > cv5->VersionMajor;
    }
    return VersionMinor >= cv5->VersionMinor;
}

bool RkProductInformationCv5vek::IsSameAs(const RkProductInformation* first, const RkProductInformation* other,
                                         const void*) const {
    const auto* const firstCv5 = palvex::detail::SameReaderAs(*this, first);
    const auto* const otherCv5 = palvex::detail::SameReaderAs(*this, other);
    if (firstCv5 == nullptr || otherCv5 == nullptr) {
        return false;
    }
    if (FirstIdentifierNumber == SecondIdentifierNumber) {
        return SameBlock(FirstIdentifierBlock, firstCv5->FirstIdentifierBlock) &&
               FirstIdentifierNumber == firstCv5->FirstIdentifierNumber &&
               SecondIdentifierNumber == firstCv5->SecondIdentifierNumber;
    }
    return SecondIdentifierNumber == otherCv5->SecondIdentifierNumber;
}

bool RkProductInformationCv5vek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const cv5 = palvex::detail::SameReaderAs(*this, other);
    return cv5 != nullptr && SameBlock(FirstIdentifierBlock, cv5->FirstIdentifierBlock) &&
           FirstIdentifierNumber == cv5->FirstIdentifierNumber && ExtraNumber == cv5->ExtraNumber &&
           SameBlock(SecondIdentifierBlock, cv5->SecondIdentifierBlock) &&
           SecondIdentifierNumber == cv5->SecondIdentifierNumber;
}
