/*
 * Answers the material's type id, and accepts that id or the base's ids.
 */
#include "visual/RkMaterial.h"

#include "base/RkTypeIds.h"

RkMaterial::~RkMaterial() = default;

std::uint32_t RkMaterial::GetType() const { return kRkMaterialType; }

bool RkMaterial::IsOfType(std::uint32_t type) const { return type == kRkMaterialType || RkPRCBase::IsOfType(type); }
