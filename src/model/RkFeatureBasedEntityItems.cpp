/*
 * Removes an item from an old feature-based entity, and wraps a single item of a part in a new
 * one. Removal first asks the feature parameters whether they depend on the item, then drops the
 * dependent ones, and last prunes the item from the results and from the sets nested in them. The
 * two recursive helpers report an emptied set to their caller, which takes that set out of its own
 * list.
 */
#include "model/RkFeatureBasedEntityItems.h"

#include <unordered_set>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "base/util/RkCountedListRemoval.h"
#include "base/util/RkWalkDepth.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkGeometricSet.h"
#include "model/RkPartDefinition.h"

namespace {

constexpr std::uint32_t kCopyParameterType = 1000255;

// A B-rep model that is not a surface gives false, so ListFor sends it to the entities.
bool IsSurfaceModel(const RkRepresentationItem& item) {
    return item.IsOfType(kRkBrepModelType) &&
           const_cast<RkBrepModel&>(static_cast<const RkBrepModel&>(item)).IsSurface();
}

// The list of the set where the item would be.
RkGeometricSet::MemberList& ListFor(const RkRepresentationItem& item, RkGeometricSet& set) {
    if (item.IsOfType(kRkPointType)) {
        return set.Points();
    }
    if (item.IsOfType(kRkCurveType)) {
        return set.Curves();
    }
    if (IsSurfaceModel(item)) {
        return set.Surfaces();
    }
    return set.Entities();
}

// Answers whether the set is empty afterwards, not whether the item was found. A nested set that
// was empty from the start therefore leaves its parent too. The depth grows by one per level,
// which is what stops a set nested in itself.
bool RemoveFromGeometricSet(const RkRepresentationItem* item, RkGeometricSet& set, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (item != nullptr &&
        palvex::detail::RemoveCountedPtr(ListFor(*item, set), item) != 0xFFFFFFFF) {
        // The cached box still covers the removed item, so it is dropped on every level that loses
        // a member.
        set.ForgetCachedBox();
        if (set.EntityCount() == 0) {
            return true;
        }
    }
    RkGeometricSet::MemberList& subsets = set.Entities();
    // The index advances only past a member that stays. After a removal another member takes the
    // freed slot: with subsets A, B, C and A emptied, index 0 has to be looked at again.
    for (std::uint32_t i = 0; i < subsets.size;) {
        RkRepresentationItem* const subset = subsets.data[i].GetPointer();
        if (subset != nullptr && subset->IsOfType(kRkGeometricSetType) &&
            RemoveFromGeometricSet(item, static_cast<RkGeometricSet&>(*subset), depth + 1)) {
            palvex::detail::RemoveCountedPtrAt(subsets, i);
            set.ForgetCachedBox();
            continue;
        }
        ++i;
    }
    return set.EntityCount() == 0;
}

// Works as the geometric set version does, but a set keeps its members in one list, so no list has
// to be chosen by type.
bool RemoveFromSet(const RkRepresentationItem* item, RkSet& set, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (palvex::detail::RemoveCountedPtr(set.Items(), item) != 0xFFFFFFFF) {
        set.ForgetCachedBox();
        if (set.EntityCount() == 0) {
            return true;
        }
    }
    RkSet::ItemList& members = set.Items();
    for (std::uint32_t i = 0; i < members.size;) {
        RkRepresentationItem* const member = members.data[i].GetPointer();
        if (member != nullptr && member->IsOfType(kRkSetType) &&
            RemoveFromSet(item, static_cast<RkSet&>(*member), depth + 1)) {
            palvex::detail::RemoveCountedPtrAt(members, i);
            set.ForgetCachedBox();
            continue;
        }
        ++i;
    }
    return set.EntityCount() == 0;
}

}  // namespace

bool RemoveItemFromGeometricSet(const RkRepresentationItem* item, RkGeometricSet& set) {
    return RemoveFromGeometricSet(item, set, 0);
}

bool RemoveItemFromSet(const RkRepresentationItem* item, RkSet& set) { return RemoveFromSet(item, set, 0); }

// Answers 1 when every parameter depends on the item; the parameter list and the results are then
// left as they are, though the parameters have already been asked to remove the item. An entity
// without parameters also answers 1. Otherwise the dependent parameters and the item go, and the
// answer is 0.
std::uint32_t RkOldFeatureBasedEntity::RemoveResultItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                                                std::uint8_t flag) {
    // The caller's pointer may live in a list changed below.
    const RkgCountedPtr<RkRepresentationItem> kept = item;
    const std::uint32_t count = featureParameters.size;
    // Runs parallel to the parameter list, so that list must keep its order and length until the
    // removal loop below.
    std::vector<bool> depends(count, false);
    for (std::uint32_t i = 0; i < count; ++i) {
        depends[i] = featureParameters.data[i]->RemoveRepresentationItem(kept, flag) == 1;
    }
    // A copy parameter always answers 0, yet it copies nothing once its
    // source goes: it depends on the item as its source does.
    for (std::uint32_t i = 0; i < count; ++i) {
        RkFeatureParameter* const parameter = featureParameters.data[i].Get();
        if (depends[i] || !parameter->IsOfType(kCopyParameterType)) {
            continue;
        }
        const RkFeatureParameter* const source = static_cast<RkFeatureParameterCopy*>(parameter)->ResolveSource();
        // The source is matched by identity against this entity's own parameters. If parameter 0
        // depends on the item and parameter 2 is a copy of it, both are marked; a copy whose
        // source is not in the list stays unmarked.
        for (std::uint32_t j = 0; j < count; ++j) {
            if (depends[j] && featureParameters.data[j].Get() == source) {
                depends[i] = true;
                break;
            }
        }
    }
    bool all = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        all = all && depends[i];
    }
    if (all) {
        return 1;
    }
    // Holds plain pointers for lookup only, so the copies are detached while the list still
    // contains the parameters.
    std::unordered_set<const RkFeatureParameter*> going;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (depends[i]) {
            featureParameters.data[i]->RemoveFeatureBasedEntity(this);
            going.insert(featureParameters.data[i].Get());
        }
    }
    DetachCopiesOf(going);
    // Running backwards keeps the lower indices in step with the flags. With four parameters and 1
    // and 3 marked, 3 goes first and 1 is still at its place.
    for (std::uint32_t i = count; i-- > 0;) {
        if (depends[i]) {
            featureParameters.RemoveAt(i);
        }
    }
    // A feature a removed parameter shared with a remaining one stays owned.
    RegisterWithFeatures();

    // The item may be a result itself as well as a member of a grouping result, so the direct
    // entry goes first and the groupings are searched after it.
    palvex::detail::RemoveCountedPtr(resultItems, kept.GetPointer());
    for (std::uint32_t i = 0; i < resultItems.size;) {
        RkRepresentationItem* const result = resultItems.data[i].GetPointer();
        bool emptied = false;
        if (result->IsOfType(kRkGeometricSetType)) {
            emptied = RemoveItemFromGeometricSet(kept.GetPointer(), static_cast<RkGeometricSet&>(*result));
        } else if (result->IsOfType(kRkSetType)) {
            emptied = RemoveItemFromSet(kept.GetPointer(), static_cast<RkSet&>(*result));
        }
        if (emptied) {
            // A grouping result left without members goes as well, and the index stays to meet the
            // entry that takes its place.
            palvex::detail::RemoveCountedPtrAt(resultItems, i);
            continue;
        }
        ++i;
    }
    ForgetItemIndex();
    return 0;
}

std::int32_t WrapItemInFeatureBasedEntity(RkPartDefinition& part, const RkgCountedPtr<RkRepresentationItem>& item,
                                          RkFeature* feature) {
    // Tested before anything is created, so a refusal leaves the part and the given feature
    // untouched.
    if (item.IsNull() || !RkOldFeatureBasedEntity::IsAcceptedResultItem(item.GetPointer())) {
        return -1;
    }
    // Holds the feature counted for the whole call, so a newly made one is released on leaving
    // unless the parameter keeps it.
    RkgCountedPtr<RkFeature> held(feature != nullptr ? feature : new RkFeature);
    // An item for which no reference geometry can be made is still wrapped; its feature just gains
    // no reference.
    if (RkFeatureReferenceGeometry* reference = MakeReferenceGeometry(&item); reference != nullptr) {
        // Stored as a copy (the given one destroyed), or refused and left
        // with us: a feature that refers to the item already keeps its entry.
        const std::uint32_t before = held->ResultReferences.size;
        // A valid index alone does not prove that an entry was added. If the feature had two
        // references and still has two, the call found an existing entry, and the new object must
        // be deleted here.
        if (held->AddResultReference(reference) == 0xFFFFFFFF || held->ResultReferences.size == before) {
            delete reference;
        }
    }
    RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity);
    auto* parameter = new RkFeatureParameterSingle;
    parameter->Feature = held;
    entity->AddFeature(parameter);
    entity->AddResultItem(item, nullptr);
    // The record is duplicated because the item keeps its own.
    if (const RkSpecificBaseData* record = item->GetSpecificBaseData(); record != nullptr) {
        entity->SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    // The part is changed last, once the entity is complete.
    part.AddRepresentationItem(item, false);
    part.FeatureBasedEntities().Append(entity);
    return 0;
}
