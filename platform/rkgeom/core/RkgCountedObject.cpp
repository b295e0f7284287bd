/*
 * Gives the type slots neutral answers, so a derived class overrides only what differs; IsOfType
 * refuses even the 0 that GetType answers.
 */
#include "rkgeom/core/RkgCountedObject.h"

RkgCountedObject::~RkgCountedObject() = default;

RkgCountedObjectWithType::~RkgCountedObjectWithType() = default;

std::uint32_t RkgCountedObjectWithType::GetType() const {
    return 0;
}

bool RkgCountedObjectWithType::IsOfType(std::uint32_t) const {
    return false;
}

void RkgCountedObjectWithType::BuildSchema(RkgSchemaRegistry&) const {}

std::uint32_t RkgCountedObjectWithType::GetPRCType() const {
    return 0;
}
