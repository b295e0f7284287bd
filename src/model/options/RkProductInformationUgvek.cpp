#include "model/options/RkProductInformationUgvek.h"

#include "model/options/RkOldProductInformation.h"
#include "model/logs/LogLines.h"
#include "model/options/ProductInformationRules.h"
#include "model/options/ReaderParametersRules.h"

namespace {

constexpr std::uint32_t kUgReaderType = 5;
constexpr std::uint16_t kUnitCode = RkProductValueCode::kUnit;

bool SameNames(const RkProductInformationUgvek& a, const RkProductInformationUgvek& b) {
    return palvex::detail::SameTextNoCase(a.Name1, b.Name1) && palvex::detail::SameTextNoCase(a.Name2, b.Name2);
}

}  // namespace

RkProductInformationUgvek::RkProductInformationUgvek(const RkProductInformationUgvek& other) = default;

RkProductInformationUgvek::~RkProductInformationUgvek() = default;

RkProductInformation* RkProductInformationUgvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationUgvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationUgvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationUgvek::GetValue(std::uint16_t code, double& out) const {
    return code == kUnitCode && GetDefaultValue(code, out);
}

bool RkProductInformationUgvek::HasValue(std::uint16_t code) const { return code == kUnitCode; }

std::uint16_t RkProductInformationUgvek::GetValueFlags() const { return kUnitCode; }

bool RkProductInformationUgvek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationUgvek::GetDefaultValue(std::uint16_t code, double& out) const {
    const double values[6] = {0.001, 0.001, UnitValue, 1.0, 1e-5, 10000.0};
    return palvex::detail::FixedMeasure(values, 63, code, out);
}

std::uint32_t RkProductInformationUgvek::ModellerType() const { return kUgReaderType; }

std::uint32_t RkProductInformationUgvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    UnitValue = record.Unit();
    return 0;
}

bool RkProductInformationUgvek::IsSameAs(const RkProductInformation* first, const RkProductInformation* other,
                                        const void*) const {
    const auto* const ug = palvex::detail::SameReaderAs(*this, other);
    return palvex::detail::SameReaderAs(*this, first) != nullptr && ug != nullptr && SameNames(*this, *ug);
}

bool RkProductInformationUgvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const ug = palvex::detail::SameReaderAs(*this, other);
    return ug != nullptr && SameNames(*this, *ug) && Number == ug->Number;
}

RkReadUgParameters::~RkReadUgParameters() = default;

std::uint32_t RkReadUgParameters::GetReaderType() const { return kUgReaderType; }

std::int32_t RkReadUgParameters::CopyFrom(const RkReadParameters& source) {
    return palvex::detail::CopyReaderParameters(*this, source, [this](const RkReadUgParameters& own) {
        Flag1 = own.Flag1;
        Names = own.Names;
    });
}

void RkReadUgParameters::PrintOptions() const {
    using namespace palvex::detail;
    PrintSpecificOptionsStart(*this);
    PrintLogLine(u"STEP:1123", u"Drawing reading               : %s\n",
                 YesNoText(StandardOptions.DrawingReading == 1));
}
