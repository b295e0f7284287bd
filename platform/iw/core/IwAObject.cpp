/*
 * Keeps an object's attributes as an ordered list of pointers and destroys those still listed when
 * the object ends. Adding hands ownership in and removing hands it back, while copying lets each
 * attribute clone itself for another object. Outcomes are numeric codes, with 1000 for success.
 */
#include "iw/core/IwAObject.h"

#include "iw/core/IwAttribute.h"

IwAObject::~IwAObject() {
    for (std::uint32_t i = 0; i < attributes.GetSize(); ++i) attributes[i]->Destroy(1);
}

std::uint32_t IwAObject::GetTypeId() const { return kTypeId; }

bool IwAObject::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwObject::IsKindOf(typeId); }

IwAttribute* IwAObject::FindAttribute(std::uint32_t identifier) const {
    for (std::uint32_t i = 0; i < attributes.GetSize(); ++i)
        if (attributes[i]->GetIdentifier() == identifier) return attributes[i];
    return nullptr;
}

std::uint32_t IwAObject::AddAttribute(IwAttribute* attribute) {
    std::uint32_t at = 0;
    // A pointer listed twice would be destroyed twice. Different attributes may share an
    // identifier; FindAttribute then gives the earlier.
    if (attribute == nullptr || attributes.FindElement(attribute, at)) return 1007;
    attributes.Add(attribute);
    return 1000;
}

std::uint32_t IwAObject::RemoveAttribute(IwAttribute* attribute) {
    std::uint32_t at = 0;
    if (attribute == nullptr || !attributes.FindElement(attribute, at)) return 1001;
    attributes.RemoveAt(at);
    return 1000;
}

std::uint32_t IwAObject::CopyAttributes(IwContext* into, IwAObject& target) const {
    for (std::uint32_t i = 0; i < attributes.GetSize(); ++i) {
        IwAttribute* const copy = attributes[i]->MakeCopy(into);
        if (copy == nullptr) return 1006;
        target.AddAttribute(copy);
    }
    return 1000;
}
