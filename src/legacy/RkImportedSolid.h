#pragma once
// A legacy CSG primitive standing for the solid of another product of the
// assembly: the occurrence whose part holds that solid. Old files recorded a
// product relationship instead, kept under key 10151. Its extraction and
// serialization come with the legacy solid model.

#include <cstdint>

#include "geometry/features/RkCsgSelect.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkProductOccurence;

class PALVEX_API RkImportedSolid : public RkCsgSelect {
public:
    RkImportedSolid() noexcept;
    RkImportedSolid(const RkImportedSolid& other);
    RkImportedSolid& operator=(const RkImportedSolid&) = delete;
    ~RkImportedSolid() override;
    // Forwards to the ImportedSolid writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000124; also the primitive id 1000103 and the CSG chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    RkProductOccurence* ImportedOccurrence() const noexcept;
    void SetImportedOccurrence(RkProductOccurence* occurrence);

private:
    RkgCountedPtr<RkProductOccurence> importedOccurrence;
};

// The object held by the object's key-10151 pointer attribute, one reference
// added, or null.
PALVEX_API RkgCountedPtr<RkgCountedObject> OldMarkupLinkedItems(const RkgObjectWithAdditionalData& object);
// Points the key-10151 attribute at the target (null clears the pointer),
// creating the attribute (flags 1 and 0) when missing.
PALVEX_API void SetOldMarkupLinkedItems(RkgObjectWithAdditionalData& object, RkgCountedObject* target);
PALVEX_API void RemoveOldMarkupLinkedItems(RkgObjectWithAdditionalData& object);
