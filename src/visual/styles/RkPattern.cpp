/*
 * Supplies the default behaviour of fill patterns: no colour indices reported, none remapped, and
 * a split that is refused. SplitInto finishes a split from a bare pattern passed in, and
 * ReplaceColorIndex remaps a single colour index.
 */
#include "visual/styles/RkPattern.h"

#include "base/RkPRCBaseDataList.h"
#include "base/RkTypeIds.h"
#include "visual/styles/RkStoreScheme.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;

}  // namespace

RkPattern::~RkPattern() = default;

RKG_DEFINE_KIND(RkPattern, kRkPatternType)

std::uint32_t RkPattern::SplitPRCBase(const RkUuid* /*fileStructureId*/, RkPattern** /*copy*/,
                                      RkPRCBaseWithFileStructure& /*record*/) const {
    return 0xFFFFFFFF;
}

// Takes ownership of `bare`, which has to come from new: it goes to the caller through `copy`, or
// is deleted when `copy` is null, as when SharedEntryTable::AddRecord wants only the record.
std::uint32_t RkPattern::SplitInto(RkPattern* bare, const RkUuid* fileStructureId, RkPattern** copy,
                                   RkPRCBaseWithFileStructure& record) const {
    if (copy != nullptr) {
        bare->nextPatternIndex = nextPatternIndex;
        *copy = bare;
    } else {
        delete bare;
    }
    palvex::detail::TagRecord(*this, fileStructureId, record);
    return 0;
}

std::uint32_t RkPattern::GetColorIndices(RkgArray<std::uint32_t>& indices) const {
    indices.Clear();
    return 0;
}

std::uint32_t RkPattern::UpdateColorIndices(const RkgArray<std::uint32_t>& /*oldIndices*/,
                                            const RkgArray<std::uint32_t>& /*newIndices*/) {
    return 0;
}

std::uint32_t palvex::detail::ReplaceColorIndex(std::uint32_t& value, const RkgArray<std::uint32_t>& oldIndices,
                                                const RkgArray<std::uint32_t>& newIndices) {
    // With old indices {4, 7} and new indices {0, 1}, the value 7 is found at position 1 and
    // becomes 1.
    const std::int32_t k = oldIndices.Find(value);
    if (k < 0) {
        return kBadArgument;
    }
    value = newIndices[k];
    return 0;
}
