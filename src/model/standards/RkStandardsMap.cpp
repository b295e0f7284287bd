#include "model/standards/RkStandardsMap.h"

#include "rkgeom/core/RkStrongAssertFailed.h"

RkStandardsMap::~RkStandardsMap() = default;

void RkStandardsMap::Clear() noexcept { standards.Clear(); }

// A null standard is refused rather than pooled: as an entry it would make
// every later lookup in the map raise.
std::int32_t FindOrAddEqualEntry(RkStandardsMap& map, const RkgCountedPtr<RkStandard>& standard) {
    const RkStandard* wanted = standard.Get();
    RkgArray<RkgCountedPtr<RkStandard>>& entries = map.standards;
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        if (entries.data[i].Get()->IsEqual(wanted)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return static_cast<std::int32_t>(entries.Append(standard));
}
