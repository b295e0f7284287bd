#pragma once
// Standards: a tree of settings that a source format attaches to products.
// Members on other floors (see docs/layout.md): RkStandard in serialization/graphics; RkStandardGeneral in
//   serialization/graphics.

#include <cstdint>

#include "base/RkString.h"
#include "base/standards/RkStandardAttrib.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// A standard holds sub-standards in insertion order, one reference each; an
// entry read from a file may be null.
class PALVEX_API RkStandard : public RkgCountedObjectWithType {
public:
    RkStandard() noexcept = default;
    ~RkStandard() override;

    // 1001531, and only it.
    RKG_ROOT_KIND();
    // Same type and as many sub-standards, each equal to the other's at its
    // position; two standards without sub-standards are equal.
    virtual bool IsEqual(const RkStandard* other) const;
    // Plain standards have no name: null.
    virtual const RkString* GetName() const;
    // The own-format record: type id 1001531, then the content.
    virtual void Serialize(RkSerialization& stream);
    // The content, once a factory has read the type id: 1, or 0 with the
    // failure traced (entries read stay; the rest of the list is not there).
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Standards register nothing before a write.
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    // Plain standards hold no attributes: null.
    virtual RkStandardAttrib* FindAttribute(const RkWChar* name) const;
    virtual RkStandardAttrib* FindAttribute(const RkString& name) const;
    virtual RkStandardAttrib* GetOrCreateAttribute(const RkString& name, std::uint32_t kindId);

    // 200 for null (nothing added), else appended and 0.
    std::uint32_t AddStandard(const RkgCountedPtr<RkStandard>& standard);
    std::uint32_t NumberOfStandards() const noexcept { return standards.size; }
    // Null when the position, taken as unsigned, is not below the count.
    RkStandard* GetStandard(std::int32_t position) const noexcept;
    // The first sub-standard whose name matches, or null.
    RkStandard* FindStandard(const RkString& name) const;
    // The sub-standard of that name when it is of that kind, null when it is
    // of another; without one, a new general standard of that name for
    // 1001532, null for any other kind.
    RkStandard* GetOrCreateStandard(const RkString& name, std::uint32_t kindId);

    const RkgArray<RkgCountedPtr<RkStandard>>& Standards() const noexcept { return standards; }

    // The count, then each sub-standard's record (type id 10000 for a null
    // entry): 1, or 0 when one does not write.
    std::uint32_t WriteContent(RkSerialization& stream) const;

private:
    RkgArray<RkgCountedPtr<RkStandard>> standards;
};

// A named standard with typed attributes in insertion order.
class PALVEX_API RkStandardGeneral : public RkStandard {
public:
    RkStandardGeneral() noexcept = default;
    ~RkStandardGeneral() override;

    // 1001532, then 1001531.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // The standard's test, equal names, and the same attributes in the same
    // order (a null entry matching only a null entry).
    bool IsEqual(const RkStandard* other) const override;
    const RkString* GetName() const override { return &name; }
    // The first attribute with a name equal to `name` by RkString::Compare.
    RkStandardAttrib* FindAttribute(const RkWChar* name) const override;
    // The first attribute whose name matches.
    RkStandardAttrib* FindAttribute(const RkString& name) const override;
    // The attribute of that name when it is of that kind, null when of
    // another; without one, a new attribute for the ids 1001582 to 1001588,
    // null (nothing made) for any other id.
    RkStandardAttrib* GetOrCreateAttribute(const RkString& name, std::uint32_t kindId) override;

    // Takes the name (shared) and answers 0 while the own one is empty;
    // afterwards keeps it and answers 0xFFFFFFFF.
    std::uint32_t SetName(const RkString& newName);
    // 200 for null (nothing added), else appended and 0.
    std::uint32_t AddAttribute(const RkgCountedPtr<RkStandardAttrib>& attribute);

    const RkgArray<RkgCountedPtr<RkStandardAttrib>>& Attributes() const noexcept { return attributes; }

    // Type id 1001532, then the content.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The standard's content, the name, the count, then each attribute's
    // record (type id 10000 for a null entry): 1.
    std::uint32_t WriteContent(RkSerialization& stream) const;

private:
    RkString name;
    RkgArray<RkgCountedPtr<RkStandardAttrib>> attributes;
};

namespace palvex::detail {

// The lookups' name rule: an entry without a name never matches; otherwise
// the same text block (two null texts included) or equal texts.
PALVEX_API bool StandardNameMatches(const RkString* entryName, const RkString& name) noexcept;

}  // namespace palvex::detail
