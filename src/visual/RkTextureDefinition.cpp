/*
 * Answers the type queries with the class's own id first, then with whatever the RkPRCBase chain
 * accepts.
 */
#include "visual/RkTextureDefinition.h"

#include "base/RkTypeIds.h"

RkTextureDefinition::~RkTextureDefinition() = default;

std::uint32_t RkTextureDefinition::GetType() const { return kRkTextureDefinitionType; }

bool RkTextureDefinition::IsOfType(std::uint32_t type) const { return type == kRkTextureDefinitionType || RkPRCBase::IsOfType(type); }
