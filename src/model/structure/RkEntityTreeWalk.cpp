/*
 * Recursively descends from an entity through parts, occurrences, product definitions and sets,
 * and calls the visitor with each topological context it reaches. WalkEntityTree starts at depth
 * 0, and WalkAt chooses a branch by type and goes down directly or through WalkEach. The recursion
 * keeps no record of where it has been, so the depth count alone ends a cycle, and a shared
 * subtree is walked once per path to it. The visitor does all the work on a context; the walk
 * itself changes nothing.
 */
#include "model/structure/RkEntityTreeWalk.h"

#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkSet.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkGeometricSet.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace palvex::detail {
namespace {

using Visitor = std::function<void(RkTopoContext&, RkBrepData*)>;

void WalkAt(RkgCountedObjectWithType* entity, EntityTreeWalk kind, const Visitor& visit, std::uint32_t depth);

template <typename List>
void WalkEach(const List& list, EntityTreeWalk kind, const Visitor& visit, std::uint32_t depth) {
    // Items of one list share a depth, one below their holder: the bound limits nesting, not the
    // length of a list.
    for (std::uint32_t i = 0; i < list.size; ++i) {
        WalkAt(list.data[i].GetPointer(), kind, visit, depth + 1);
    }
}

void WalkAt(RkgCountedObjectWithType* entity, EntityTreeWalk kind, const Visitor& visit, std::uint32_t depth) {
    // Null items and a missing part end here, so callers pass pointers on unchecked; the
    // relationships of a product definition are the exception.
    if (entity == nullptr) {
        return;
    }
    CheckWalkDepth(depth);
    // The order of the tests decides: the first matching type wins, and the B-rep models of a step
    // are asked for only when no container or context type matched.
    if (entity->IsOfType(kRkPartDefinitionType)) {
        WalkEach(static_cast<RkPartDefinition*>(entity)->RepresentationItems(), kind, visit, depth);
    } else if (entity->IsOfType(kRkProductOccurenceType)) {
        auto* const occurrence = static_cast<RkProductOccurence*>(entity);
        RkProductOccurenceList sons;
        occurrence->CollectSons(sons);
        // Sons come before the occurrence's own part, so contexts of the subtree are visited
        // first.
        WalkEach(sons, kind, visit, depth);
        WalkAt(occurrence->GetPartDefinition(), kind, visit, depth + 1);
    } else if (entity->IsOfType(kRkProductDefinitionType)) {
        auto* const definition = static_cast<RkProductDefinition*>(entity);
        WalkEach(definition->RepresentationItems(), kind, visit, depth);
        const RkProductDefinition::SonList& sons = definition->Sons();
        for (std::uint32_t i = 0; i < sons.size; ++i) {
            if (sons.data[i].IsNull()) {
                RaiseStrongAssert();
            }
            WalkAt(sons.data[i]->GetRelatedDefinition(), kind, visit, depth + 1);
        }
    } else if (entity->IsOfType(kRkGeometricSetType)) {
        auto* const set = static_cast<RkGeometricSet*>(entity);
        WalkEach(set->Points(), kind, visit, depth);
        WalkEach(set->Curves(), kind, visit, depth);
        WalkEach(set->Surfaces(), kind, visit, depth);
        WalkEach(set->Entities(), kind, visit, depth);
    } else if (entity->IsOfType(kRkSetType)) {
        WalkEach(static_cast<RkSet*>(entity)->Items(), kind, visit, depth);
    } else if (entity->IsOfType(kRkTopoContextType)) {
        // A context named directly is marked and offered like one reached
        // through its models; no B-rep data comes with it.
        visit(*static_cast<RkTopoContext*>(entity), nullptr);
    } else if (kind == EntityTreeWalk::SwapOut && entity->IsOfType(kRkOldFeatureBasedEntityType)) {
        // In the marking walk this branch is passed over and the entity goes on to the step test
        // below.
        auto* const old = static_cast<RkOldFeatureBasedEntity*>(entity);
        WalkEach(old->ReferenceItems(), kind, visit, depth);
        WalkEach(old->ResultItems(), kind, visit, depth);
    } else if (entity->IsOfType(kRkStepType)) {
        RkgArray<RkBrepModel*> models;
        static_cast<RkStep*>(entity)->GetBrepModels(models);
        for (std::uint32_t i = 0; i < models.size; ++i) {
            // A model without data, or data without a context, is left out silently, so the
            // visitor gets a valid context every time.
            RkBrepData* const data = models.data[i] != nullptr ? models.data[i]->GetBrepData() : nullptr;
            RkTopoContext* const context = data != nullptr ? data->TopoContext().GetPointer() : nullptr;
            if (context != nullptr) {
                visit(*context, data);
            }
        }
    }
}

}  // namespace

void WalkEntityTree(RkgCountedObjectWithType* entity, EntityTreeWalk kind, const Visitor& visit) {
    WalkAt(entity, kind, visit, 0);
}

}  // namespace palvex::detail
