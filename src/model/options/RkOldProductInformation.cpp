#include "model/options/RkOldProductInformation.h"

#include "model/RkProductInformation.h"

RkOldProductInformation::RkOldProductInformation() noexcept
    : value1(RkProductInformation::DefaultDoubleValue1()),
      value2(RkProductInformation::DefaultDoubleValue2()),
      unit(RkProductInformation::DefaultUnit()),
      value8(RkProductInformation::DefaultDoubleValue8()),
      value16(RkProductInformation::DefaultDoubleValue16()),
      value32(RkProductInformation::DefaultDoubleValue32()),
      shortValue(RkProductInformation::DefaultFlagValue()) {}

RkOldProductInformation::~RkOldProductInformation() = default;

void RkOldProductInformation::SetValueFlags(std::uint16_t mask, bool set) noexcept {
    valueFlags = set ? static_cast<std::uint16_t>(valueFlags | mask) : static_cast<std::uint16_t>(valueFlags & ~mask);
}

