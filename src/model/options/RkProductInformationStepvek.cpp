#include "model/options/RkProductInformationStepvek.h"

#include "model/options/RkOldProductInformation.h"
#include "model/options/ProductInformationRules.h"

namespace {

constexpr std::uint16_t kUnitCode = RkProductValueCode::kUnit;
constexpr double kTopMeasures[6] = {0.001, 0.001, 1.0, 1.0, 1e-5, 10000.0};
constexpr double kXvlMeasures[6] = {0.001, 1e-5, 1.0, 1.0, 1e-5, 0.0};

}  // namespace

RkProductInformationStepvek::RkProductInformationStepvek(const RkProductInformationStepvek& other) = default;

RkProductInformationStepvek::~RkProductInformationStepvek() = default;

RkProductInformation* RkProductInformationStepvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationStepvek::GetValue(std::uint16_t, RkString&) const { return false; }

bool RkProductInformationStepvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationStepvek::GetValue(std::uint16_t code, double& out) const {
    const double values[6] = {Value1, 0.0, UnitValue, 0.0, Value1, 0.0};
    return palvex::detail::FixedMeasure(values, GetValueFlags(), code, out);
}

bool RkProductInformationStepvek::HasValue(std::uint16_t code) const {
    return code != 0 && (code & GetValueFlags()) == code;
}

std::uint16_t RkProductInformationStepvek::GetValueFlags() const { return 1 | 4 | 16; }

bool RkProductInformationStepvek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationStepvek::GetDefaultValue(std::uint16_t code, double& out) const {
    const double values[6] = {Value1, DefaultDoubleValue2(), UnitValue, DefaultDoubleValue8(), Value1,
                              DefaultDoubleValue32()};
    return palvex::detail::FixedMeasure(values, 63, code, out);
}

std::uint32_t RkProductInformationStepvek::ModellerType() const { return 18; }

std::uint32_t RkProductInformationStepvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    UnitValue = record.Unit();
    Value1 = record.Value16();
    return 0;
}

bool RkProductInformationStepvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const step = palvex::detail::SameReaderAs(*this, other);
    return step != nullptr && Number == step->Number;
}

RkProductInformationTopvek::RkProductInformationTopvek(const RkProductInformationTopvek& other) = default;

RkProductInformationTopvek::~RkProductInformationTopvek() = default;

RkProductInformation* RkProductInformationTopvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationTopvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationTopvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationTopvek::GetValue(std::uint16_t code, double& out) const {
    return code == kUnitCode && GetDefaultValue(code, out);
}

bool RkProductInformationTopvek::HasValue(std::uint16_t code) const { return code == kUnitCode; }

std::uint16_t RkProductInformationTopvek::GetValueFlags() const { return kUnitCode; }

bool RkProductInformationTopvek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationTopvek::GetDefaultValue(std::uint16_t code, double& out) const {
    const double values[6] = {kTopMeasures[0], kTopMeasures[1], UnitValue,
                              kTopMeasures[3], kTopMeasures[4], kTopMeasures[5]};
    return palvex::detail::FixedMeasure(values, 63, code, out);
}

std::uint32_t RkProductInformationTopvek::ModellerType() const { return 27; }

std::uint32_t RkProductInformationTopvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    UnitValue = record.Unit();
    return 0;
}

std::uint32_t RkProductInformationTopvek::CopyToRecord(RkOldProductInformation& record) const {
    palvex::detail::FillReducedRecord(*this, record);
    return 0;
}

bool RkProductInformationTopvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    return palvex::detail::IsSameReader(*this, other);
}

RkProductInformationXvlvek::RkProductInformationXvlvek(const RkProductInformationXvlvek& other) = default;

RkProductInformationXvlvek::~RkProductInformationXvlvek() = default;

RkProductInformation* RkProductInformationXvlvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationXvlvek::GetValue(std::uint16_t, RkString&) const { return false; }

bool RkProductInformationXvlvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationXvlvek::GetValue(std::uint16_t, double&) const { return false; }

bool RkProductInformationXvlvek::HasValue(std::uint16_t) const { return false; }

std::uint16_t RkProductInformationXvlvek::GetValueFlags() const { return 0; }

bool RkProductInformationXvlvek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationXvlvek::GetDefaultValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kXvlMeasures, 1 | 2 | 4 | 8 | 16, code, out);
}

std::uint32_t RkProductInformationXvlvek::ModellerType() const { return 25; }

std::uint32_t RkProductInformationXvlvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

bool RkProductInformationXvlvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const xvl = palvex::detail::SameReaderAs(*this, other);
    if (xvl == nullptr) {
        return false;
    }
    // The same text (two absent names included), else both present and equal.
    return Name.GetText() == xvl->Name.GetText() ||
           (Name.GetText() != nullptr && xvl->Name.GetText() != nullptr && Name.Compare(xvl->Name.GetText()) == 0);
}
