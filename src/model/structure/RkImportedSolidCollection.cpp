#include "model/structure/RkImportedSolidCollection.h"

#include <unordered_set>

#include "base/RkTypeIds.h"
#include "base/util/RkWalkDepth.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/RkOldCsgSolid.h"
#include "model/RkGeometricSet.h"
#include "model/RkProductDefinition.h"

namespace {

using palvex::detail::CheckWalkDepth;

// Depth first, operands in order: the list keeps the order of first
// discovery. A tree looping back on itself raises at the walk-depth bound.
void WalkCsgNode(const RkCsgBooleanOperand* node, RkgArray<RkImportedSolid*>& solids, std::uint32_t depth) {
    CheckWalkDepth(depth);
    if (node->IsOfType(kRkImportedSolidType)) {
        // The solids are the tree's: the list names them, it holds none.
        solids.AppendUnique(const_cast<RkImportedSolid*>(static_cast<const RkImportedSolid*>(node)));
    }
    if (const RkCsgBooleanOperand* first = node->FirstOperand()) {
        WalkCsgNode(first, solids, depth + 1);
    }
    if (const RkCsgBooleanOperand* second = node->SecondOperand()) {
        WalkCsgNode(second, solids, depth + 1);
    }
}

// Each geometric set is searched once: a set shared by several owners, or
// one that holds itself (which the model's other walks refuse), adds nothing
// more, so adding a definition never raises on it.
void VisitItem(const RkRepresentationItem* item, RkgArray<RkImportedSolid*>& solids,
               std::unordered_set<const RkRepresentationItem*>& searchedSets, std::uint32_t depth) {
    if (item == nullptr) {
        RaiseStrongAssert();
    }
    CheckWalkDepth(depth);
    if (item->IsOfType(kRkGeometricSetType)) {
        if (!searchedSets.insert(item).second) {
            return;
        }
        const auto& set = static_cast<const RkGeometricSet&>(*item);
        for (const RkGeometricSet::MemberList* members : {&set.Points(), &set.Curves(), &set.Surfaces(), &set.Entities()}) {
            for (std::uint32_t i = 0; i < members->size; ++i) {
                VisitItem(members->data[i].GetPointer(), solids, searchedSets, depth + 1);
            }
        }
        return;
    }
    if (item->IsOfType(kRkOldPureCsgSolidType)) {
        if (const RkCsgBooleanOperand* root = static_cast<const RkOldPureCsgSolid&>(*item).GetRoot()) {
            WalkCsgNode(root, solids, depth + 1);
        }
    }
    // A legacy solid read into a definition becomes a B-rep model that holds
    // the solid's tree as its source entity: its imported solids are there.
    if (const RkCsgBooleanOperand* source = item->GetSourceCsgSelect()) {
        WalkCsgNode(source, solids, depth + 1);
    }
}

}  // namespace

std::uint32_t CollectImportedSolids(const RkProductDefinition& definition, RkgArray<RkImportedSolid*>& solids) {
    return CollectImportedSolids(definition.RepresentationItems(), solids);
}

std::uint32_t CollectImportedSolids(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                                    RkgArray<RkImportedSolid*>& solids) {
    std::unordered_set<const RkRepresentationItem*> searchedSets;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        VisitItem(items.data[i].GetPointer(), solids, searchedSets, 0);
    }
    return 0;
}

std::uint32_t CollectImportedSolidsForWrite(const RkProductDefinition& definition,
                                            RkgArray<RkImportedSolid*>& solids) {
    return CollectImportedSolids(definition, solids);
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

std::uint32_t CollectImportedOccurrences(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                                         RkProductOccurenceList& occurrences) {
    RkgArray<RkImportedSolid*> solids;
    CollectImportedSolids(items, solids);
    for (std::uint32_t i = 0; i < solids.size; ++i) {
        RkProductOccurence* occurrence = solids.data[i]->ImportedOccurrence();
        if (occurrence == nullptr) {
            continue;
        }
        bool held = false;
        for (std::uint32_t j = 0; j < occurrences.size && !held; ++j) {
            held = occurrences.data[j].GetPointer() == occurrence;
        }
        if (!held) {
            occurrences.Append(RkgCountedPtr<RkProductOccurence>(occurrence));
        }
    }
    return 0;
}
