#include "model/options/RkProductInformationCgrvek.h"

#include "model/options/ProductInformationRules.h"
#include "serialization/core/ProductInformationStreaming.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

RkProductInformationCgrvek::RkProductInformationCgrvek(const RkProductInformation& other)
    : RkProductInformation(other) {}

RkProductInformationCgrvek::RkProductInformationCgrvek(const RkProductInformationCgrvek& other) = default;

RkProductInformationCgrvek::~RkProductInformationCgrvek() = default;

std::uint32_t RkProductInformationCgrvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() >= palvex::detail::kProductInformationClassVersion) {
        result = palvex::detail::WriteLegacyStatusBool(stream, status);
    }
    return result;
}

std::uint32_t RkProductInformationCgrvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    if (RkProductInformation::Deserialize(stream, status) == 0) {
        return 0;
    }
    return palvex::detail::ReadLegacyStatusBool(stream, status);
}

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
