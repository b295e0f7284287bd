#pragma once
// A toolkit object that carries attributes; it owns those added to it.

#include <cstdint>

#include "iw/core/IwObject.h"
#include "iw/core/IwTA.h"
#include "rkgeom/core/RkgDefs.h"

class IwAttribute;

class PALVEX_API IwAObject : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::AObject;

    IwAObject() noexcept = default;
    // Destroys the attributes it owns.
    ~IwAObject() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    // The first attribute added with the identifier, or null.
    IwAttribute* FindAttribute(std::uint32_t identifier) const;
    // The object owns the attribute from then on; 1007 for null or an
    // attribute already here.
    std::uint32_t AddAttribute(IwAttribute* attribute);
    // Takes the attribute off the object, which gives it to the caller to
    // destroy; 1001 when it is not here.
    std::uint32_t RemoveAttribute(IwAttribute* attribute);
    std::uint32_t GetAttributeCount() const noexcept { return attributes.GetSize(); }
    // Copies of every attribute, made in the context, added to the target in
    // order; 1006 when a copy cannot be made (those made are kept).
    std::uint32_t CopyAttributes(IwContext* into, IwAObject& target) const;

private:
    IwTA<IwAttribute*> attributes;
};
