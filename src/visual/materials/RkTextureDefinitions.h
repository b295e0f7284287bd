#pragma once
// The session's texture-definition table.

#include <cstdint>

#include "base/RkUuid.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/styles/RkSharedEntryTable.h"
#include "visual/materials/RkTextureDefinition.h"

namespace palvex::detail {
template <>
struct SharedEntryData<RkTextureDefinition> {
    static bool Same(const RkTextureDefinition& value, const RkTextureDefinition& entry) {
        return value.IsEqual(entry, true);
    }
};
}  // namespace palvex::detail

// Each distinct definition once (IsEqual without the PRC base parts), with the
// name and identifiers each file structure gave it. A definition stored
// without an id is the caller's own object, which must not change afterwards.
class PALVEX_API RkTextureDefinitions : public palvex::detail::SharedEntryTable<RkTextureDefinition> {
public:
    static constexpr std::uint32_t kNotFound = 0xFFFFFFFF;

    RkTextureDefinitions() noexcept = default;
    ~RkTextureDefinitions() override;

    // The entry's index by the store scheme; a null definition raises
    // RkStrongAssertFailed.
    std::uint32_t StoreTextureDefinition(const RkgCountedPtr<RkTextureDefinition>& definition,
                                         const RkUuid* fileStructureId);
    // Each definition in order, its index at the same position of `indices`;
    // answers 0.
    std::uint32_t StoreTextureDefinitions(const RkgArray<RkgCountedPtr<RkTextureDefinition>>& definitions,
                                          RkgArray<std::uint32_t>& indices, const RkUuid* fileStructureId);
    // The equal entry's index, 0xFFFFFFFF when none; a null definition raises.
    std::uint32_t FindTextureDefinition(const RkgCountedPtr<RkTextureDefinition>& definition) const;
    // The equal entry's index after its list took the definition's record for
    // the id; 0xFFFFFFFF when none. A null id raises RkStrongAssertFailed.
    std::uint32_t FindAndAddPRCBase(const RkTextureDefinition& definition, const RkUuid* fileStructureId);
    // A copy of entry `index` dressed in the id's record when its list has one
    // (a null id has none); RkStrongAssertFailed outside the table.
    RkgCountedPtr<RkTextureDefinition>& GetTextureDefinitionCopy(RkgCountedPtr<RkTextureDefinition>& out,
                                                                 std::int32_t index,
                                                                 const RkUuid* fileStructureId) const;
};

namespace palvex::detail {

// The session's texture definitions; raises RkStrongAssertFailed outside a
// session.
RkTextureDefinitions& SessionTextureDefinitions();

}  // namespace palvex::detail
