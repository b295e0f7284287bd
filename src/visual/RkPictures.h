#pragma once
// The session's picture table.

#include "rkgeom/core/RkgDefs.h"
#include "visual/RkPicture.h"
#include "visual/RkSharedEntryTable.h"

// Layout, construction, destruction and Clear; the store and copy operations
// join with the entries' own subsystem.
class PALVEX_API RkPictures : public palvex::detail::SharedEntryTable<RkPicture> {
public:
    RkPictures() noexcept = default;
    ~RkPictures() override;
};
