#include "model/options/RkProductInformationCgrvek.h"

#include "model/options/ProductInformationRules.h"

RkProductInformationCgrvek::RkProductInformationCgrvek(const RkProductInformation& other)
    : RkProductInformation(other) {}

RkProductInformationCgrvek::RkProductInformationCgrvek(const RkProductInformationCgrvek& other) = default;

RkProductInformationCgrvek::~RkProductInformationCgrvek() = default;

RkProductInformation* RkProductInformationCgrvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationCgrvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationCgrvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationCgrvek::GetValue(std::uint16_t, double&) const { return false; }

bool RkProductInformationCgrvek::HasValue(std::uint16_t code) const { return code == RkProductValueCode::kFileName; }

std::uint16_t RkProductInformationCgrvek::GetValueFlags() const { return RkProductValueCode::kFileName; }

bool RkProductInformationCgrvek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationCgrvek::GetDefaultValue(std::uint16_t, double&) const { return false; }

std::uint32_t RkProductInformationCgrvek::ModellerType() const { return 23; }

std::uint32_t RkProductInformationCgrvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

bool RkProductInformationCgrvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    return palvex::detail::IsSameReader(*this, other);
}
