#include "base/RkMemoryManageableObject.h"

#include "base/RkTypeIds.h"

RkMemoryManageableObject::~RkMemoryManageableObject() = default;

std::uint32_t RkMemoryManageableObject::GetType() const { return kRkMemoryManageableObjectType; }

bool RkMemoryManageableObject::IsOfType(std::uint32_t type) const { return type == kRkMemoryManageableObjectType; }
