#pragma once
// Who wrote a model's data: a name and the reader types that contributed.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Each model file owns one.
class PALVEX_API RkModellerInformation : public RkMemoryManageableObject {
public:
    // Empty name; no type, room for one.
    RkModellerInformation();
    // The name from the text; type 0 gives no type.
    RkModellerInformation(std::uint32_t modellerType, const RkWChar* modellerName);
    // Its own copy of the types; the name shared.
    RkModellerInformation(const RkModellerInformation& other) = default;
    RkModellerInformation& operator=(const RkModellerInformation&) = delete;
    ~RkModellerInformation() override;

    // Own format: from 3148 the Integer count and each type as an Integer,
    // below it the first type alone (0 for none); then the name.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // 1, or 0 with input status 1 unless one is recorded. The types are taken
    // as they stand: below 3148 the list is the one Integer read, even 0.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing to prepare.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    // Appends a type that is not 0 and not listed yet.
    void AddModellerType(std::uint32_t modellerType);
    // The first type, 0 when there is none.
    std::uint32_t ModellerType() const noexcept { return modellerTypes.size == 0 ? 0 : modellerTypes.data[0]; }
    const RkgArray<std::uint32_t>& ModellerTypes() const noexcept { return modellerTypes; }

    const RkString& GetName() const noexcept { return name; }
    void SetName(const RkString& newName) noexcept { name = newName; }

private:
    RkgArray<std::uint32_t> modellerTypes;
    RkString name;
};

// A new copy (class new), for the model files that must not share theirs;
// null when memory runs out.
PALVEX_API RkModellerInformation* CloneModellerInformation(const RkModellerInformation& source);
