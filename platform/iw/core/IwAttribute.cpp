/*
 * Gives the attribute classes their type identity and their way of copying themselves. IsKindOf
 * tests the class's own id and then asks its parent, so a long attribute also answers to the ids
 * above it. IwAObject::CopyAttributes calls MakeCopy without knowing the class, and the copy is
 * made in the given context.
 */
#include "iw/core/IwAttribute.h"

IwAttribute::~IwAttribute() = default;
std::uint32_t IwAttribute::GetTypeId() const { return kTypeId; }
bool IwAttribute::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwObject::IsKindOf(typeId); }
// A class with a value of its own must override this, or its copies would be plain attributes
// without that value.
IwAttribute* IwAttribute::MakeCopy(IwContext* into) const {
    return new (into) IwAttribute(identifier, setting, byteSetting);
}

IwLongAttribute::~IwLongAttribute() = default;
std::uint32_t IwLongAttribute::GetTypeId() const { return kTypeId; }
bool IwLongAttribute::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwAttribute::IsKindOf(typeId);
}
IwAttribute* IwLongAttribute::MakeCopy(IwContext* into) const {
    return new (into) IwLongAttribute(GetIdentifier(), GetSetting(), GetByteSetting(), value);
}

IwGenericAttribute::~IwGenericAttribute() = default;
std::uint32_t IwGenericAttribute::GetTypeId() const { return kTypeId; }
bool IwGenericAttribute::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwAttribute::IsKindOf(typeId);
}
IwAttribute* IwGenericAttribute::MakeCopy(IwContext* into) const {
    return new (into) IwGenericAttribute(GetIdentifier(), GetSetting(), GetByteSetting(), integers, doubles, characters);
}

IwPointerAttribute::~IwPointerAttribute() = default;
std::uint32_t IwPointerAttribute::GetTypeId() const { return kTypeId; }
bool IwPointerAttribute::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwAttribute::IsKindOf(typeId);
}
IwAttribute* IwPointerAttribute::MakeCopy(IwContext* into) const {
    return new (into) IwPointerAttribute(GetIdentifier(), GetSetting(), GetByteSetting(), pointer);
}
