/*
 * Stores a norm's standards as positions in the session's map: SetStandard pools a standard there
 * and records where it landed, and FindStandard follows the positions back to compare names.
 */
#include "model/standards/RkNorme.h"

#include "base/RkTypeIds.h"
#include "model/standards/RkStandardsMap.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

RkNorme::~RkNorme() = default;

RKG_DEFINE_ROOT_KIND(RkNorme, kRkNormeType)

std::uint32_t RkNorme::SetStandard(std::uint32_t slot, const RkgCountedPtr<RkStandard>& standard) {
    // Refused because slot + 1 would wrap to 0 below.
    if (slot == kNoStandard) {
        RaiseStrongAssert();
    }
    // Pooled before the slots grow, so a raise here leaves the slots unchanged.
    const auto position = static_cast<std::uint32_t>(FindOrAddEqualEntry(palvex::detail::SessionStandards(), standard));
    if (slot >= standards.size) {
        standards.Reserve(slot + 1);
        // With one slot present, slot 3 appends three empty entries, and the last of them is then
        // overwritten.
        while (standards.size <= slot) {
            standards.Append(kNoStandard);
        }
    }
    standards.data[slot] = position;
    return 0;
}

// Empty slots are the ones SetStandard itself leaves, so they are passed over
// rather than treated as broken positions.
RkStandard* RkNorme::FindStandard(const RkString& wanted) const {
    if (wanted.IsEmpty()) {
        return nullptr;
    }
    const RkStandardsMap& map = palvex::detail::SessionStandards();
    for (std::uint32_t i = 0; i < standards.size; ++i) {
        const std::uint32_t position = standards.data[i];
        if (position == kNoStandard) {
            continue;
        }
        if (position >= map.GetCount()) {
            RaiseStrongAssert();
        }
        RkStandard* standard = map.GetAt(static_cast<std::int32_t>(position));
        if (standard != nullptr && palvex::detail::StandardNameMatches(standard->GetName(), wanted)) {
            return standard;
        }
    }
    return nullptr;
}
