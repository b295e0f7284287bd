#include "model/options/RkProductInformationSdvek.h"

#include "model/options/RkOldProductInformation.h"
#include "model/options/ProductInformationRules.h"

namespace {

constexpr double kSdMeasures[6] = {0.001, 0.001, 1.0, 1.0, 1e-5, 10000.0};
constexpr double kSeMeasures[6] = {0.001, 0.001, 1000.0, 1.0, 1e-5, 10000.0};
constexpr std::uint16_t kUnitCode = RkProductValueCode::kUnit;
constexpr std::uint16_t kFileCode = RkProductValueCode::kFileName;

}  // namespace

RkProductInformationSdvek::RkProductInformationSdvek(const RkProductInformationSdvek& other) = default;

RkProductInformationSdvek::~RkProductInformationSdvek() = default;

RkProductInformation* RkProductInformationSdvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationSdvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationSdvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationSdvek::GetValue(std::uint16_t, double&) const { return false; }

bool RkProductInformationSdvek::HasValue(std::uint16_t) const { return false; }

std::uint16_t RkProductInformationSdvek::GetValueFlags() const { return kUnitCode; }

bool RkProductInformationSdvek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationSdvek::GetDefaultValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kSdMeasures, 63, code, out);
}

std::uint32_t RkProductInformationSdvek::ModellerType() const { return 28; }

std::uint32_t RkProductInformationSdvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

std::uint32_t RkProductInformationSdvek::CopyToRecord(RkOldProductInformation& record) const {
    palvex::detail::FillReducedRecord(*this, record);
    return 0;
}

bool RkProductInformationSdvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const sd = palvex::detail::SameReaderAs(*this, other);
    return sd != nullptr && Numbers == sd->Numbers;
}

RkProductInformationSevek::RkProductInformationSevek(const RkProductInformationSevek& other) = default;

RkProductInformationSevek::~RkProductInformationSevek() = default;

RkProductInformation* RkProductInformationSevek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationSevek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationSevek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationSevek::GetValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kSeMeasures, kUnitCode, code, out);
}

bool RkProductInformationSevek::HasValue(std::uint16_t code) const { return code == kUnitCode; }

std::uint16_t RkProductInformationSevek::GetValueFlags() const { return kUnitCode; }

bool RkProductInformationSevek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationSevek::GetDefaultValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kSeMeasures, 63, code, out);
}

std::uint32_t RkProductInformationSevek::ModellerType() const { return 37; }

std::uint32_t RkProductInformationSevek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

std::uint32_t RkProductInformationSevek::CopyToRecord(RkOldProductInformation& record) const {
    palvex::detail::FillReducedRecord(*this, record);
    return 0;
}

bool RkProductInformationSevek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    return palvex::detail::IsSameReader(*this, other);
}

RkProductInformationU3dvek::RkProductInformationU3dvek(const RkProductInformation& other)
    : RkProductInformation(other), UnitAbsent(!other.HasValue(kUnitCode)) {}

RkProductInformationU3dvek::RkProductInformationU3dvek(const RkProductInformationU3dvek& other) = default;

RkProductInformationU3dvek::~RkProductInformationU3dvek() = default;

RkProductInformation* RkProductInformationU3dvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationU3dvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationU3dvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationU3dvek::GetValue(std::uint16_t code, double& out) const {
    if (code != kUnitCode || !HasValue(kUnitCode)) {
        return false;
    }
    out = UnitValue;
    return true;
}

bool RkProductInformationU3dvek::HasValue(std::uint16_t code) const {
    return code == kFileCode || (code == kUnitCode && !UnitAbsent);
}

std::uint16_t RkProductInformationU3dvek::GetValueFlags() const {
    return UnitAbsent ? kFileCode : static_cast<std::uint16_t>(kFileCode | kUnitCode);
}

bool RkProductInformationU3dvek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationU3dvek::GetDefaultValue(std::uint16_t code, double& out) const {
    if (code != kUnitCode) {
        return false;
    }
    out = UnitValue;
    return true;
}

std::uint32_t RkProductInformationU3dvek::ModellerType() const { return 33; }

std::uint32_t RkProductInformationU3dvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

std::uint32_t RkProductInformationU3dvek::CopyToRecord(RkOldProductInformation& record) const {
    palvex::detail::FillReducedRecord(*this, record);
    record.SetUnit(UnitValue);
    return 0;
}

bool RkProductInformationU3dvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    return palvex::detail::IsSameReader(*this, other);
}

RkReadU3DParameters::~RkReadU3DParameters() = default;

std::uint32_t RkReadU3DParameters::GetReaderType() const { return 33; }
