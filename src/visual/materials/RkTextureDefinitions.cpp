/*
 * Forwards typed calls to the shared entry table, which stores equal definitions once and keeps a
 * record for each file structure beside them. Stored entries are shared, so callers who want to
 * change one take a dressed copy instead.
 */
#include "visual/materials/RkTextureDefinitions.h"

RkTextureDefinitions::~RkTextureDefinitions() = default;

std::uint32_t RkTextureDefinitions::StoreTextureDefinition(const RkgCountedPtr<RkTextureDefinition>& definition,
                                                           const RkUuid* fileStructureId) {
    return StoreEntry(definition.GetPointer(), fileStructureId);
}

std::uint32_t RkTextureDefinitions::StoreTextureDefinitions(
    const RkgArray<RkgCountedPtr<RkTextureDefinition>>& definitions, RkgArray<std::uint32_t>& indices,
    const RkUuid* fileStructureId) {
    ReserveMore(definitions.size);
    // Replaces whatever the caller's array held. Equal definitions in the input yield the same
    // index more than once.
    indices = RkgArray<std::uint32_t>(definitions.size);
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        indices.data[i] = StoreTextureDefinition(definitions.data[i], fileStructureId);
    }
    return 0;
}

std::uint32_t RkTextureDefinitions::FindTextureDefinition(
    const RkgCountedPtr<RkTextureDefinition>& definition) const {
    // A negative result for no match becomes 0xFFFFFFFF, kNotFound, through the cast.
    return static_cast<std::uint32_t>(FindEntry(*definition.Get()));
}

std::uint32_t RkTextureDefinitions::FindAndAddPRCBase(const RkTextureDefinition& definition,
                                                      const RkUuid* fileStructureId) {
    return static_cast<std::uint32_t>(FindAndAddRecord(definition, fileStructureId));
}

RkgCountedPtr<RkTextureDefinition>& RkTextureDefinitions::GetTextureDefinitionCopy(
    RkgCountedPtr<RkTextureDefinition>& out, std::int32_t index, const RkUuid* fileStructureId) const {
    // Dressing must work on a copy, as it would otherwise alter the entry that others share. The
    // caller's pointer is set last, once the copy is complete.
    RkgCountedPtr<RkTextureDefinition> copy(new RkTextureDefinition(*EntryAt(index)));
    DressCopy(*copy, index, fileStructureId);
    out = copy;
    return out;
}
