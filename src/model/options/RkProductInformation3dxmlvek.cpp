#include "model/options/RkProductInformation3dxmlvek.h"

#include "model/options/ProductInformationRules.h"

namespace {

constexpr std::uint32_t k3dxmlReaderType = 29;
constexpr double k3dxmlMeasures[6] = {0.001, 0.001, 1.0, 1.0, 1e-5, 10000.0};

}  // namespace

RkProductInformation3dxmlvek::RkProductInformation3dxmlvek(const RkProductInformation3dxmlvek& other) = default;

RkProductInformation3dxmlvek::~RkProductInformation3dxmlvek() = default;

RkProductInformation* RkProductInformation3dxmlvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformation3dxmlvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformation3dxmlvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformation3dxmlvek::GetValue(std::uint16_t, double&) const { return false; }

bool RkProductInformation3dxmlvek::HasValue(std::uint16_t) const { return false; }

std::uint16_t RkProductInformation3dxmlvek::GetValueFlags() const { return 4; }

bool RkProductInformation3dxmlvek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformation3dxmlvek::GetDefaultValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(k3dxmlMeasures, 63, code, out);
}

std::uint32_t RkProductInformation3dxmlvek::ModellerType() const { return k3dxmlReaderType; }

std::uint32_t RkProductInformation3dxmlvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

std::uint32_t RkProductInformation3dxmlvek::CopyToRecord(RkOldProductInformation& record) const {
    palvex::detail::FillReducedRecord(*this, record);
    return 0;
}

bool RkProductInformation3dxmlvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const found = palvex::detail::SameReaderAs(*this, other);
    return found != nullptr && Number == found->Number;
}
