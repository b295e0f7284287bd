#include "base/attributes/RkPointerAttribute.h"

#include "base/RkTypeIds.h"

RkPointerAttribute::RkPointerAttribute(std::uint32_t key, RkgCountedObject* pointer, std::uint8_t flag1,
                                       std::uint8_t flag2) noexcept
    : RkgAdditionalData(key, flag1, flag2), value(pointer) {}

RkPointerAttribute::~RkPointerAttribute() {
    SetValue(nullptr);
}

void RkPointerAttribute::SetValue(RkgCountedObject* pointer) {
    value = pointer;
}

std::uint32_t RkPointerAttribute::GetType() const {
    return kRkPointerAttributeType;
}

bool RkPointerAttribute::IsOfType(std::uint32_t type) const {
    return type == kRkPointerAttributeType || RkgAdditionalData::IsOfType(type);
}

RkgAdditionalData* RkPointerAttribute::Clone() const {
    return new RkPointerAttribute(*this);
}
