#pragma once
// The session's texture-definition table.

#include "rkgeom/core/RkgDefs.h"
#include "visual/RkTextureDefinition.h"
#include "visual/RkSharedEntryTable.h"

// Layout, construction, destruction and Clear; the store and copy operations
// join with the entries' own subsystem.
class PALVEX_API RkTextureDefinitions : public palvex::detail::SharedEntryTable<RkTextureDefinition> {
public:
    RkTextureDefinitions() noexcept = default;
    ~RkTextureDefinitions() override;
};
