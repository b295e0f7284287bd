#include "model/structure/TessellateDefinitionItems.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "base/util/RkCountedArrayRemoval.h"
#include "base/util/RkWalkDepth.h"
#include "geometry/RkBrepModel.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"
#include "topology/swap/RkStepProtectedInMemory.h"
#include "visual/drawing/DrawingTessellation.h"
#include "visual/drawing/RkDrawing.h"

namespace {

using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;
using UserList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// Users are kept in pointer order, so an item's place is found by bisection.
bool PointerLess(const RkgCountedPtr<RkRepresentationItem>& a, const RkRepresentationItem* b) noexcept {
    return std::less<const RkRepresentationItem*>()(a.GetPointer(), b);
}

// The index of the pointer in a list sorted by pointer; 0xFFFFFFFF when
// absent.
std::uint32_t FindSortedPointer(const UserList& sorted, const RkRepresentationItem* item) noexcept {
    const RkgCountedPtr<RkRepresentationItem>* const begin = sorted.data;
    const RkgCountedPtr<RkRepresentationItem>* const end = begin + sorted.size;
    const RkgCountedPtr<RkRepresentationItem>* const at = std::lower_bound(begin, end, item, PointerLess);
    return at != end && at->GetPointer() == item ? static_cast<std::uint32_t>(at - begin) : 0xFFFFFFFF;
}

// The working lists of one walk. The guards are owned here, so an exception
// through the walk deletes every guard still alive and gives its context back
// to the swap-out logic.
struct SharedContexts {
    RkgArray<RkTopoContext*> contexts;
    std::vector<UserList> users;
    std::vector<std::unique_ptr<RkStepProtectedInMemory>> guards;
};

// Every topological context of the item's B-rep models, each once, with the
// item listed once per model in that context.
void CollectSharedContexts(const RkgCountedPtr<RkRepresentationItem>& entry, SharedContexts& shared) {
    RkRepresentationItem* const item = entry.GetPointer();
    if (item == nullptr) {
        RaiseStrongAssert();
    }
    RkgArray<RkBrepModel*> models;
    (void)item->GetBrepModels(models);
    for (std::uint32_t i = 0; i < models.size; ++i) {
        RkBrepModel* const model = models.data[i];
        RkBrepData* const data = model != nullptr ? model->GetBrepData() : nullptr;
        RkTopoContext* const context = data != nullptr ? data->TopoContext().GetPointer() : nullptr;
        if (context == nullptr) {
            continue;
        }
        const std::int32_t k = shared.contexts.Find(context);
        if (k < 0) {
            shared.contexts.Append(context);
            shared.users.emplace_back();
            shared.users.back().Append(entry);
        } else {
            shared.users[static_cast<std::size_t>(k)].Append(entry);
        }
    }
}

void MakeNewEdgeMap(RkProductTessellation& request) {
    RkgCountedPtr<RkEdgeTessellationMap> map(new RkEdgeTessellationMap);
    map->CreateMaps();
    request.Record().EdgeMap = map;
}

// One item done: its entry leaves each context's users, and a context
// without users left loses its guard at once.
void ReleaseGuardsAfter(const RkRepresentationItem* item, SharedContexts& shared) {
    for (std::size_t k = 0; k < shared.guards.size(); ++k) {
        if (!shared.guards[k]) {
            continue;
        }
        UserList& users = shared.users[k];
        const std::uint32_t at = FindSortedPointer(users, item);
        if (at == 0xFFFFFFFF) {
            continue;
        }
        palvex::detail::RemoveCountedPtrAt(users, at);
        if (users.size == 0) {
            shared.guards[k].reset();
        }
    }
}

// Before item i: what the item-list walk sets for it; nothing for the
// definition walks.
using BeforeItem = void (*)(std::uint32_t index, void* context);

// The guarded walk: one guard per context met among the items' B-rep
// models, kept from before the first item to right after its last user; a
// new edge map for the whole walk.
void GuardedWalk(RkProductTessellation& request, const ItemList& items, std::uint8_t force, BeforeItem before,
                 void* beforeContext) {
    SharedContexts shared;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        CollectSharedContexts(items.data[i], shared);
    }
    shared.guards.resize(shared.contexts.size);
    for (std::uint32_t k = 0; k < shared.contexts.size; ++k) {
        shared.guards[k].reset(new (std::nothrow) RkStepProtectedInMemory(shared.contexts.data[k]));
        UserList& users = shared.users[k];
        std::sort(users.data, users.data + users.size,
                  [](const RkgCountedPtr<RkRepresentationItem>& a, const RkgCountedPtr<RkRepresentationItem>& b) {
                      return PointerLess(a, b.GetPointer());
                  });
    }
    MakeNewEdgeMap(request);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem* const item = items.data[i].GetPointer();
        if (item == nullptr) {
            RaiseStrongAssert();
        }
        if (before != nullptr) {
            before(i, beforeContext);
        }
        (void)item->MakePolyItem(force, request, nullptr);
        ReleaseGuardsAfter(item, shared);
    }
}

// After the items: every drawing's blocks and clip frames, force 0. A
// drawing's failure does not stop the walk.
template <class DrawingList>
void TessellateDrawings(RkProductTessellation& request, const DrawingList& drawings) {
    for (std::uint32_t i = 0; i < drawings.size; ++i) {
        if (RkDrawing* const drawing = drawings.data[i].GetPointer()) {
            (void)TessellateDrawing(*drawing, 0, request);
        }
    }
}

void ResetResults(RkProductTessellation& request, std::uint32_t expected) {
    RkProductTessellation::ResultList& results = request.Results();
    results.SetCapacity(0);
    results.Reserve(expected);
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

struct ItemSettings {
    RkProductTessellation* request;
    const RkgArray<RkModelFile*>* modelFiles;
    const RkgArray<double>* chordHeights;
};

void SetItemSettings(std::uint32_t index, void* context) {
    const auto& settings = *static_cast<ItemSettings*>(context);
    const auto at = static_cast<std::int32_t>(index);
    // Checked: fewer heights or files than items raise RkStrongAssertFailed.
    settings.request->Record().ChordHeight = (*settings.chordHeights)[at];
    palvex::detail::SetSessionCurrentModelFile((*settings.modelFiles)[at]);
}

}  // namespace

std::uint32_t TessellatePartDefinitionItems(RkProductTessellation& request, RkPartDefinition& part) {
    ResetResults(request, part.RepresentationItems().size + part.Drawings().size);
    GuardedWalk(request, part.RepresentationItems(), 0, nullptr, nullptr);
    TessellateDrawings(request, part.Drawings());
    return 0;
}

std::uint32_t TessellateProductDefinitionItems(RkProductTessellation& request, RkProductDefinition& definition,
                                               std::uint8_t force) {
    const bool subProduct = IsSubProduct(definition);
    if (subProduct && force == 0) {
        return 0;
    }
    ResetResults(request, definition.RepresentationItems().size + definition.Drawings().size);
    GuardedWalk(request, definition.RepresentationItems(), 0, nullptr, nullptr);
    TessellateDrawings(request, definition.Drawings());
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

std::uint32_t RkProductTessellation::TessellateItems(
    RkgArray<RkgCountedPtr<RkRepresentationItem>> items, RkgArray<RkModelFile*> modelFiles,
    RkgArray<double> chordHeights) {
    ItemSettings settings{this, &modelFiles, &chordHeights};
    GuardedWalk(*this, items, 1, &SetItemSettings, &settings);
    return 0;
}
