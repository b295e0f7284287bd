#pragma once
// Who wrote a model's data: a name and the reader types that contributed.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// Each model file owns one. The native-format slots come with the native
// serializer.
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
