#include "markup/RkMarkupPosition.h"

#include "base/RkTypeIds.h"

RkMarkupPosition::~RkMarkupPosition() = default;

std::uint32_t RkMarkupPosition::GetType() const { return kRkMarkupPositionType; }

bool RkMarkupPosition::IsOfType(std::uint32_t type) const {
    return type == kRkMarkupPositionType || RkMemoryManageableObject::IsOfType(type);
}

RkMarkupPositionReference::~RkMarkupPositionReference() = default;

std::uint32_t RkMarkupPositionReference::GetType() const { return kRkMarkupPositionReferenceType; }

bool RkMarkupPositionReference::IsOfType(std::uint32_t type) const {
    return type == kRkMarkupPositionReferenceType || RkMarkupPosition::IsOfType(type);
}
