/*
 * Keeps its reference in a counted pointer member, so no method here adjusts counts by hand; the
 * destructor lets go of the pointee by setting null.
 */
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

RKG_DEFINE_KIND(RkPointerAttribute, kRkPointerAttributeType)

RKG_DEFINE_CLONE(RkPointerAttribute, RkgAdditionalData)
