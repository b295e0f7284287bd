#include "model/structure/TessellateDefinitionItems.h"

#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "base/util/RkWalkDepth.h"
#include "tessellation/RkProductTessellation.h"

namespace {

using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

void ResetResults(RkProductTessellation& request, std::uint32_t expected) {
    RkProductTessellation::ResultList& results = request.Results();
    results.SetCapacity(0);
    results.Reserve(expected);
}

void MakePolyItems(RkProductTessellation& request, const ItemList& items) {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        items[static_cast<std::int32_t>(i)].Get()->MakePolyItem(0, request, nullptr);
    }
}

bool IsSubProduct(const RkProductDefinition& definition) {
    return (definition.Status().flags & RkProductStatus::kInternalFlag) != 0;
}

// Every sub-product reachable through sub-products, depth first, once each.
void CollectSonDefinitions(const RkProductDefinition& definition, RkgArray<RkgCountedPtr<RkProductDefinition>>& sons,
                           std::uint32_t level) {
    palvex::detail::CheckWalkDepth(level);
    const RkProductDefinition::SonList& relationships = definition.Sons();
    for (std::uint32_t i = 0; i < relationships.size; ++i) {
        RkProductDefinition* son = RkProductDefinition::SonDefinition(*relationships[static_cast<std::int32_t>(i)]);
        if (son == nullptr) {
            RaiseStrongAssert();
        }
        if (IsSubProduct(*son) && sons.Find(RkgCountedPtr<RkProductDefinition>(son)) < 0) {
            sons.Append(RkgCountedPtr<RkProductDefinition>(son));
            CollectSonDefinitions(*son, sons, level + 1);
        }
    }
}

}  // namespace

std::uint32_t TessellatePartDefinitionItems(RkProductTessellation& request, RkPartDefinition& part) {
    ResetResults(request, part.RepresentationItems().size + part.Drawings().size);
    MakePolyItems(request, part.RepresentationItems());
    return 0;
}

std::uint32_t TessellateProductDefinitionItems(RkProductTessellation& request, RkProductDefinition& definition,
                                               std::uint8_t force) {
    const bool subProduct = IsSubProduct(definition);
    if (subProduct && force == 0) {
        return 0;
    }
    ResetResults(request, definition.RepresentationItems().size + definition.Drawings().size);
    MakePolyItems(request, definition.RepresentationItems());
    if (subProduct) {
        return 0;
    }
    RkgArray<RkgCountedPtr<RkProductDefinition>> sons;
    CollectSonDefinitions(definition, sons, 0);
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        RkProductDefinition& son = *sons.data[i];
        if (son.GetTessellation() == nullptr) {
            auto* made = new RkProductTessellation();
            made->Record() = request.Record();
            son.SetTessellation(made);
        }
        TessellateProductDefinitionItems(*son.GetTessellation(), son, 1);
    }
    return 0;
}
