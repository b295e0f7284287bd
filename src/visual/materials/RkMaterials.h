#pragma once
// The session's material table.

#include <cstdint>

#include "base/RkUuid.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/materials/RkMaterial.h"
#include "visual/styles/RkSharedEntryTable.h"

// Each distinct material once (IsSame without the PRC base parts, first equal
// entry in table order), with the name and identifiers each file structure
// gave it. Stored materials are shared values: a material stored without an id
// is the caller's own object, which must not change afterwards. Entries are
// never removed one by one.
class PALVEX_API RkMaterials : public palvex::detail::SharedEntryTable<RkMaterial> {
public:
    RkMaterials() noexcept = default;
    ~RkMaterials() override;

    // The entry's index by the store scheme; `unused` is not read. A null
    // material raises RkStrongAssertFailed.
    std::uint32_t StoreMaterial(const RkgCountedPtr<RkMaterial>& material, bool unused, const RkUuid* fileStructureId);
    // Each material in order, its index at the same position of `indices`;
    // answers 0.
    std::uint32_t StoreMaterials(const RkgArray<RkgCountedPtr<RkMaterial>>& materials,
                                 RkgArray<std::uint32_t>& indices, bool unused, const RkUuid* fileStructureId);
    // A clone of entry `index` dressed in the id's record when its list has
    // one (a null id has none); RkStrongAssertFailed outside the table.
    RkgCountedPtr<RkMaterial>& GetMaterialCopy(RkgCountedPtr<RkMaterial>& out, std::int32_t index,
                                               const RkUuid* fileStructureId) const;
    // The equal entry's index after its list took the material's record for
    // the id; -1 when none and always for a texture application. A null id
    // raises RkStrongAssertFailed.
    std::int32_t FindAndAddPRCBase(const RkMaterial& material, const RkUuid* fileStructureId);
    // The equal entry's index, -1 when none; a null material raises.
    std::int32_t FindMaterial(const RkgCountedPtr<RkMaterial>& material) const;
    // Entry `index` itself; RkStrongAssertFailed outside the table.
    void GetMaterial(std::int32_t index, RkgCountedPtr<RkMaterial>& out) const;
};

namespace palvex::detail {

// The session's materials; raises RkStrongAssertFailed outside a session.
RkMaterials& SessionMaterials();

}  // namespace palvex::detail
