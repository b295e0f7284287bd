/*
 * Puts counted pointers and the rules for materials on top of the shared entry table, whose
 * StoreEntry, FindEntry and EntryAt do the storing and searching.
 */
#include "visual/materials/RkMaterials.h"

RkMaterials::~RkMaterials() = default;

std::uint32_t RkMaterials::StoreMaterial(const RkgCountedPtr<RkMaterial>& material, bool /*unused*/,
                                         const RkUuid* fileStructureId) {
    return StoreEntry(material.GetPointer(), fileStructureId);
}

std::uint32_t RkMaterials::StoreMaterials(const RkgArray<RkgCountedPtr<RkMaterial>>& materials,
                                          RkgArray<std::uint32_t>& indices, bool unused,
                                          const RkUuid* fileStructureId) {
    ReserveMore(materials.size);
    // Sized before the loop, which writes by position; equal materials in the input get the same
    // index.
    indices = RkgArray<std::uint32_t>(materials.size);
    for (std::uint32_t i = 0; i < materials.size; ++i) {
        indices.data[i] = StoreMaterial(materials.data[i], unused, fileStructureId);
    }
    return 0;
}

RkgCountedPtr<RkMaterial>& RkMaterials::GetMaterialCopy(RkgCountedPtr<RkMaterial>& out, std::int32_t index,
                                                        const RkUuid* fileStructureId) const {
    // Dressing works on a clone because the entry is shared. If EntryAt raises, out keeps its old
    // value.
    RkgCountedPtr<RkMaterial> copy(EntryAt(index)->Clone());
    if (copy) {
        DressCopy(*copy, index, fileStructureId);
    }
    out = copy;
    return out;
}

std::int32_t RkMaterials::FindAndAddPRCBase(const RkMaterial& material, const RkUuid* fileStructureId) {
    // Comes before the texture test, so a null id raises for a texture application too.
    if (fileStructureId == nullptr) {
        RaiseStrongAssert();
    }
    if (material.IsTextureApplication()) {
        return -1;
    }
    return FindAndAddRecord(material, fileStructureId);
}

std::int32_t RkMaterials::FindMaterial(const RkgCountedPtr<RkMaterial>& material) const {
    return FindEntry(*material.Get());
}

// Hands out the shared entry itself, so a change made through out changes the table.
void RkMaterials::GetMaterial(std::int32_t index, RkgCountedPtr<RkMaterial>& out) const { out = EntryAt(index); }
