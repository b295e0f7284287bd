#include "model/options/RkProductInformationCatvek.h"

#include "model/options/RkOldProductInformation.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/options/ProductInformationRules.h"

namespace {

constexpr std::uint32_t kCatReaderType = 2;
constexpr std::uint16_t kStoredCodes = 1 | 4 | 8 | 16 | 32;
constexpr std::uint16_t kCatValueFlags = kStoredCodes | RkProductValueCode::kFileName;

}  // namespace

RkProductInformationCatvek::RkProductInformationCatvek()
    : Measures{DefaultDoubleValue1(), DefaultDoubleValue2(),  DefaultUnit(),
               DefaultDoubleValue8(), DefaultDoubleValue16(), DefaultDoubleValue32()} {}

RkProductInformationCatvek::RkProductInformationCatvek(const RkProductInformationCatvek& other) = default;

RkProductInformationCatvek::~RkProductInformationCatvek() = default;

RkProductInformation* RkProductInformationCatvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationCatvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationCatvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationCatvek::GetValue(std::uint16_t code, double& out) const {
    if ((code & kStoredCodes) == 0) {
        return false;
    }
    return GetDefaultValue(code, out);
}

bool RkProductInformationCatvek::HasValue(std::uint16_t code) const { return (code & kCatValueFlags) == code && code != 0; }

std::uint16_t RkProductInformationCatvek::GetValueFlags() const { return kCatValueFlags; }

bool RkProductInformationCatvek::GetDefaultValue(std::uint16_t code, std::uint16_t& out) const {
    return GetValue(code, out);
}

bool RkProductInformationCatvek::GetDefaultValue(std::uint16_t code, double& out) const {
    const int slot = palvex::detail::MeasureSlot(code);
    if (slot < 0) {
        return false;
    }
    out = Measures[static_cast<std::size_t>(slot)];
    return true;
}

std::uint32_t RkProductInformationCatvek::ModellerType() const { return kCatReaderType; }

std::uint32_t RkProductInformationCatvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    Measures = {record.Value1(), record.Value2(), record.Unit(), record.Value8(), record.Value16(), record.Value32()};
    return 0;
}

bool RkProductInformationCatvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const found = palvex::detail::SameReaderAs(*this, other);
    if (found == nullptr) {
        return false;
    }
    const RkProductInformationCatvek& cat = *found;
    if (SecondNumber != cat.SecondNumber) {
        return false;
    }
    // A key matches when both are unset or both hold the same value.
    if (FirstKey != cat.FirstKey || SecondKey != cat.SecondKey) {
        return false;
    }
    if (FirstKey == 0 || SecondKey == 0) {
        return true;
    }
    for (std::size_t i = 0; i < SourceStrings.size(); ++i) {
        if (!palvex::detail::SameTextNoCase(SourceStrings[i], cat.SourceStrings[i])) {
            return false;
        }
    }
    return true;
}

void RkProductInformationCatvek::CopyFromGeneric(const RkProductInformationGeneric& generic) {
    Strings() = generic.Strings();
    SetFileNameAndStat(*generic.GetFileName());
    Measures = {generic.Value1(), generic.Value2(), generic.UnitValue(), generic.Value8(),
                generic.Value16(), generic.Value32()};
}
