#pragma once
// The session's material table.

#include "rkgeom/core/RkgDefs.h"
#include "visual/RkMaterial.h"
#include "visual/RkSharedEntryTable.h"

// Layout, construction, destruction and Clear; the store and copy operations
// join with the entries' own subsystem.
class PALVEX_API RkMaterials : public palvex::detail::SharedEntryTable<RkMaterial> {
public:
    RkMaterials() noexcept = default;
    ~RkMaterials() override;
};
