#include "model/options/RkProductInformationCv5vek.h"

#include <cstring>

#include "model/options/RkOldProductInformation.h"
#include "model/logs/LogLines.h"
#include "model/options/ProductInformationRules.h"

namespace {

constexpr std::uint32_t kCv5ReaderType = 3;
constexpr std::uint16_t kStoredCodes = 4 | 16 | 32;

bool SameBlock(const std::array<std::int32_t, 4>& a, const std::array<std::int32_t, 4>& b) {
    return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
}

}  // namespace

RkProductInformationCv5vek::RkProductInformationCv5vek() = default;

RkProductInformationCv5vek::RkProductInformationCv5vek(const RkProductInformationCv5vek& other) = default;

RkProductInformationCv5vek::~RkProductInformationCv5vek() = default;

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

bool RkProductInformationCv5vek::IsVersionAtLeast(const RkProductInformation& other) const {
    const auto* const cv5 = palvex::detail::SameReaderAs(*this, &other);
    if (cv5 == nullptr || !palvex::detail::SameTextNoCase(*GetFileName(), *cv5->GetFileName())) {
        return false;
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
