/*
 * Keeps distinct line styles in one array and, at the same index of a second array, the PRC base
 * records stored for each. Storing, copying and record-adding hand both arrays together to the
 * shared store-scheme helpers, so an index from one call names the same style in the others until
 * Clear.
 */
#include "visual/styles/RkCategory1LineStyles.h"

#include "visual/styles/RkStoreScheme.h"

RkCategory1LineStyles::~RkCategory1LineStyles() = default;

std::uint16_t RkCategory1LineStyles::FindOrAdd(const RkCategory1LineStyle& style, const RkUuid* fileStructureId) {
    const std::uint32_t index =
        palvex::detail::StoreEntry(styles, baseDataLists, style, fileStructureId, kMaxStyles);
    // The test precedes the narrowing cast; with at most 65535 entries the highest index is 65534,
    // so a real index never equals kNoStyle.
    return index == palvex::detail::kNoEntry ? kNoStyle : static_cast<std::uint16_t>(index);
}

std::uint16_t RkCategory1LineStyles::FindOrAdd(const RkCategory1LineStyle& style,
                                               const RkPRCBaseWithFileStructure* baseData) {
    if (baseData == nullptr) {
        return FindOrAdd(style, static_cast<const RkUuid*>(nullptr));
    }
    RkCategory1LineStyle named(style);
    // Assigning through base references replaces only the PRC base part, so the copy keeps its
    // line data and the caller's style stays untouched.
    static_cast<RkPRCBase&>(named) = static_cast<const RkPRCBase&>(*baseData);
    return FindOrAdd(named, &baseData->GetFileStructureUuid());
}

void RkCategory1LineStyles::GetLineStyleCopy(RkCategory1LineStyle& out, std::int32_t index,
                                             const RkUuid* fileStructureId) const {
    palvex::detail::CopyEntryFor(styles, baseDataLists, out, index, fileStructureId);
}

std::int32_t RkCategory1LineStyles::FindAndAddPRCBase(const RkCategory1LineStyle& style,
                                                      const RkUuid* fileStructureId) {
    return palvex::detail::FindAndAddRecord(styles, baseDataLists, style, fileStructureId);
}

void RkCategory1LineStyles::Clear() noexcept {
    baseDataLists.Clear();
    styles.Clear();
}
