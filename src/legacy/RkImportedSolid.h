#pragma once
// A legacy CSG primitive standing for the solid of another product of the
// assembly: the occurrence whose part holds that solid. Old files recorded a
// product relationship instead, kept under key 10151. Its extraction and
// serialization come with the legacy solid model.

#include <cstdint>

#include "geometry/features/RkCsgSelect.h"
// The key-10151 entry the solid keeps its product relationship in.
#include "markup/RkOldMarkupLinkedItem.h"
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
    RkCsgBooleanOperand* Clone() const override;

    RkProductOccurence* ImportedOccurrence() const noexcept;
    void SetImportedOccurrence(RkProductOccurence* occurrence);

private:
    RkgCountedPtr<RkProductOccurence> importedOccurrence;
};
