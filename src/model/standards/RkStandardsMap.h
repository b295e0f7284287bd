#pragma once
// The session's pool of standards, in which equal standards share one position.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/standards/RkStandard.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

// A position, once given out, keeps its standard until the map is cleared;
// norms hold positions only, so clearing invalidates every norm.
class PALVEX_API RkStandardsMap : public RkMemoryManageableObject {
public:
    RkStandardsMap() noexcept = default;
    RkStandardsMap(const RkStandardsMap&) = delete;
    RkStandardsMap& operator=(const RkStandardsMap&) = delete;
    ~RkStandardsMap() override;

    // Releases every standard and frees the storage.
    void Clear() noexcept;

    std::uint32_t GetCount() const noexcept { return standards.size; }
    // The entry at that position; outside the map raises RkStrongAssertFailed.
    RkStandard* GetAt(std::int32_t position) const { return standards[position].GetPointer(); }
    const RkgArray<RkgCountedPtr<RkStandard>>& Standards() const noexcept { return standards; }

private:
    friend PALVEX_API std::int32_t FindOrAddEqualEntry(RkStandardsMap& map,
                                                       const RkgCountedPtr<RkStandard>& standard);

    RkgArray<RkgCountedPtr<RkStandard>> standards;
};

// The position of the first entry equal to `standard` (the entry's IsEqual is
// asked), else appends it and answers its new position. A null entry met on
// the way, or a null `standard`, raises RkStrongAssertFailed.
PALVEX_API std::int32_t FindOrAddEqualEntry(RkStandardsMap& map, const RkgCountedPtr<RkStandard>& standard);

namespace palvex::detail {

// The session's standards map; raises RkStrongAssertFailed outside a session.
RkStandardsMap& SessionStandards();

}  // namespace palvex::detail
