#pragma once
// The session's fill-pattern table.

#include "rkgeom/core/RkgDefs.h"
#include "visual/RkPattern.h"
#include "visual/RkSharedEntryTable.h"

// Layout, construction, destruction and Clear; the store and copy operations
// join with the entries' own subsystem.
class PALVEX_API RkPatterns : public palvex::detail::SharedEntryTable<RkPattern> {
public:
    RkPatterns() noexcept = default;
    ~RkPatterns() override;
};
