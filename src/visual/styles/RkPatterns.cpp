/*
 * Offers the shared entry table for fill patterns: storing and matching go to the inherited
 * scheme, while reads give either a dressed clone or the shared entry itself.
 */
#include "visual/styles/RkPatterns.h"

RkPatterns::~RkPatterns() = default;

std::uint32_t RkPatterns::FindOrAdd(const RkgCountedPtr<RkPattern>& pattern, const RkUuid* fileStructureId) {
    return StoreEntry(pattern.GetPointer(), fileStructureId);
}

RkgCountedPtr<RkPattern>& RkPatterns::GetPatternCopy(RkgCountedPtr<RkPattern>& out, std::int32_t index,
                                                     const RkUuid* fileStructureId) const {
    // Dressing overwrites the PRC base part, so it works on a clone and leaves the shared entry
    // alone. `out` is assigned last and keeps its old pattern if an earlier step throws.
    RkgCountedPtr<RkPattern> copy(EntryAt(index)->Clone());
    DressCopy(*copy, index, fileStructureId);
    out = copy;
    return out;
}

void RkPatterns::GetPattern(std::int32_t index, RkgCountedPtr<RkPattern>& out) const { out = EntryAt(index); }

std::int32_t RkPatterns::FindAndAddPRCBase(const RkPattern& pattern, const RkUuid* fileStructureId) {
    return FindAndAddRecord(pattern, fileStructureId);
}
