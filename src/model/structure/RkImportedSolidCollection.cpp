#include "model/structure/RkImportedSolidCollection.h"

#include "base/RkTypeIds.h"
#include "legacy/RkImportedSolid.h"
#include "model/RkProductDefinition.h"

void CollectImportedSolids(const RkProductDefinition& definition, RkgArray<RkImportedSolid*>& solids) {
    RkgArray<RkRepresentationItem*> listed;
    const RkProductDefinition::ItemList& items = definition.RepresentationItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        items[static_cast<std::int32_t>(i)]->CollectItems(listed);
    }
    for (std::uint32_t i = 0; i < listed.size; ++i) {
        RkRepresentationItem* const item = listed.data[i];
        if (item == nullptr || !item->IsOfType(kRkImportedSolidType)) {
            continue;
        }
        if (auto* solid = dynamic_cast<RkImportedSolid*>(item)) {
            solids.AppendUnique(solid);
        }
    }
}

void CollectImportedProductDefinitions(const RkProductDefinition& definition,
                                       RkgArray<RkProductDefinition*>& definitions) {
    RkgArray<RkImportedSolid*> solids;
    CollectImportedSolids(definition, solids);
    for (std::uint32_t i = 0; i < solids.size; ++i) {
        const RkgCountedPtr<RkgCountedObject> held = OldMarkupLinkedItems(*solids.data[i]);
        const auto* relationship = dynamic_cast<const RkProductRelationship*>(held.GetPointer());
        if (relationship == nullptr) {
            continue;
        }
        if (RkProductDefinition* imported = RkProductDefinition::SonDefinition(*relationship)) {
            definitions.AppendUnique(imported);
        }
    }
}
