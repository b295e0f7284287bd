/*
 * Tests links by object identity against the lists of the occurrence or part that holds them, and
 * stops at the first fault with its type id. Markup, view and animation checks hand each linked
 * item to CheckLinkedItemOf, which picks the occurrence or part to search and passes the target to
 * CheckTargetInOccurrence or CheckTargetInPartDefinition. The occurrence check can fall back on
 * its effective part, and topology references reached that way end in CheckTopologyReference.
 * Entity references follow acceptance rules of their own. The recursive searches and leader chains
 * keep no visit marks, so the depth check is what bounds them.
 */
#include "model/structure/RkPrcLinkRules.h"

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "base/util/RkWalkDepth.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkSet.h"
#include "geometry/references/RkStepEntityReference.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkView.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "topology/RkBrepData.h"
#include "visual/animation/RkAnimationLibrary.h"
#include "visual/animation/RkBaseAnimation.h"

namespace {

constexpr std::uint32_t kFaultEntityReference = kRkStepEntityReferenceType;
constexpr std::uint32_t kFaultLinkedItem = kRkMarkupLinkedItemType;
constexpr std::uint32_t kFaultMarkup = kRkMarkupType;
constexpr std::uint32_t kFaultLeader = kRkMarkupLeaderType;
constexpr std::uint32_t kFaultAnnotationEntity = kRkAnnotationEntityType;
constexpr std::uint32_t kFaultView = kRkViewType;
constexpr std::uint32_t kFaultTopology = kRkReferenceOnTopoItemType;
constexpr std::uint32_t kFaultAnimation = kRkAnimationLibraryType;

// Compares addresses only, without regard to type or content. A null list entry simply fails to
// match a non-null entity.
template <typename T>
bool ListHolds(const RkgArray<RkgCountedPtr<T>>& list, const void* entity) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (static_cast<const void*>(list.data[i].GetPointer()) == entity) {
            return true;
        }
    }
    return false;
}

bool LinkedItemsHold(RkPRCAllBase& owner, const RkMarkupLinkedItem* item) {
    std::uint32_t count = 0;
    RkgCountedPtr<RkMarkupLinkedItem>* items = owner.GetLinkedItems(count);
    // A null array counts as empty, whatever count came back with it.
    for (std::uint32_t i = 0; items != nullptr && i < count; ++i) {
        if (items[i].GetPointer() == item) {
            return true;
        }
    }
    return false;
}

// Whether a leader of one of the markups, or of a chain after one, is `leader`.
bool MarkupsHoldLeader(const RkMarkupList& markups, const RkPRCAllBase* leader) {
    for (std::uint32_t m = 0; m < markups.size; ++m) {
        const RkMarkup* markup = markups.data[m].GetPointer();
        // Null markups are passed over here, while CheckMarkups raises on them.
        if (markup == nullptr) {
            continue;
        }
        const auto& leaders = markup->Leaders();
        for (std::uint32_t i = 0; i < leaders.size; ++i) {
            // The count restarts for each chain, so the bound applies to the length of one chain
            // and not to the number of leaders.
            std::uint32_t depth = 0;
            for (const RkMarkupLeader* at = leaders.data[i].GetPointer(); at != nullptr;
                 at = at->GetNextLeader().GetPointer()) {
                palvex::detail::CheckWalkDepth(depth++);
                if (at == leader) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Returned by value: used as an argument, the temporary list lives until the end of the caller's
// full expression, long enough for ListHolds or MarkupsHoldLeader to search it.
RkMarkupList MarkupsOf(const RkProductOccurence& occurrence) {
    RkMarkupList markups;
    occurrence.CollectMarkups(markups, nullptr);
    return markups;
}

RkMarkupList MarkupsOf(const RkPartDefinition& part) {
    RkMarkupList markups;
    part.CollectMarkups(markups, nullptr);
    return markups;
}

// Answers 0 or -1, a found flag and not a position. A whole level is searched before any of its
// sets is opened: for items A and a set holding B, A is found at once and B one level down, and
// both give 0.
std::int32_t FindItemInSetsAt(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items, const RkPRCAllBase* entity,
                              std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (ListHolds(items, entity)) {
        return 0;
    }
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem* item = items.data[i].GetPointer();
        // Reached only when the direct search has failed and no earlier set held the entity, so a
        // list with a null member can still answer 0.
        if (item == nullptr) {
            RaiseStrongAssert();
        }
        if (item->IsOfType(kRkSetType) &&
            FindItemInSetsAt(static_cast<RkSet*>(item)->Items(), entity, depth + 1) == 0) {
            return 0;
        }
    }
    return -1;
}

// Looks at the occurrence itself, then its sons in order, then the external data, and ends at the
// first match.
bool IsInOccurrenceSubtreeAt(RkProductOccurence& occurrence, const RkPRCAllBase* target, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (static_cast<const RkPRCAllBase*>(&occurrence) == target) {
        return true;
    }
    const RkProductOccurenceList& sons = occurrence.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        RkProductOccurence* son = sons.data[i].GetPointer();
        if (son == nullptr) {
            RaiseStrongAssert();
        }
        if (IsInOccurrenceSubtreeAt(*son, target, depth + 1)) {
            return true;
        }
    }
    RkProductOccurence* external = occurrence.GetExternalData();
    return external != nullptr && IsInOccurrenceSubtreeAt(*external, target, depth + 1);
}

// Climbs the prototype chain until an occurrence has views of its own or has no prototype. The
// result refers to a list inside that occurrence, so it must not be used after the occurrence is
// gone. With no views here and three on the prototype, the caller gets the prototype's three.
const RkViewList& GetEffectiveViewsAt(const RkProductOccurence& occurrence, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    const RkProductOccurence* prototype = occurrence.GetPrototype();
    if (occurrence.Views().size != 0 || prototype == nullptr) {
        return occurrence.Views();
    }
    return GetEffectiveViewsAt(*prototype, depth + 1);
}

// `pairedWithOwner`: the item was gathered together with its owner (an
// animation channel, whose own list of linked items stays empty), so it
// counts as linked from that owner.
std::uint32_t CheckLinkedItemOf(RkMarkupLinkedItem& item, RkPRCAllBase* owner, RkProductOccurence* occurrence,
                                RkPartDefinition* part, bool pairedWithOwner) {
    RkPRCAllBase* target = item.GetReferencedEntity();
    if (target == nullptr || !IsCyclicReferenceFatherHolder(target)) {
        return kFaultLinkedItem;
    }
    // Outside animation the link must be known from both ends: the item names the target, and the
    // target must also count as linked from this owner.
    if (!pairedWithOwner && !IsLinkedFrom(target, owner)) {
        return kFaultLinkedItem;
    }
    RkPRCAllBase* context = item.GetSecondTarget();
    // A second target names the occurrence in which the target is to be looked up, in place of the
    // holder. A part definition alone has no subtree to place it in, so such a link is a fault
    // there.
    if (context != nullptr) {
        if (occurrence == nullptr) {
            return kFaultLinkedItem;
        }
        // A paired item may show its context through its main target when no link from the owner
        // is found.
        const bool linked = IsLinkedFrom(context, owner) || (pairedWithOwner && item.GetMainTarget() == context);
        if (!linked || !IsInOccurrenceSubtree(*occurrence, context)) {
            return kFaultLinkedItem;
        }
        if (!context->IsOfType(kRkProductOccurenceType)) {
            return kFaultLinkedItem;
        }
        return CheckTargetInOccurrence(*static_cast<RkProductOccurence*>(context), target);
    }
    // With both holders given, the occurrence decides and the part argument is ignored; with
    // neither, the link fails.
    if (occurrence == nullptr) {
        return part == nullptr ? kFaultLinkedItem : CheckTargetInPartDefinition(*part, target);
    }
    return CheckTargetInOccurrence(*occurrence, target);
}

// Whether the representation item holds the holder that the reference names.
bool ItemHoldsReferenceHolder(RkRepresentationItem& item, const RkReferenceOnTopoItem& reference) {
    // The first holder set, in the order brep data, second, third, decides alone: if it does not
    // match, the later ones are not tried. CheckTopologyReference uses the same order, so both
    // functions judge the same holder.
    if (!reference.BrepData().IsNull()) {
        RkgArray<RkBrepModel*> models;
        item.GetBrepModels(models);
        for (std::uint32_t i = 0; i < models.size; ++i) {
            if (models.data[i] != nullptr &&
                static_cast<RkStep*>(models.data[i]->GetBrepData()) == reference.BrepData().GetPointer()) {
                return true;
            }
        }
        return false;
    }
    if (!reference.Second().IsNull()) {
        // Both sides are brought to the same base type, so this compares object identity.
        return static_cast<const RkgCountedObjectWithType*>(item.GetStoredTessellation().GetPointer()) ==
               reference.Second().GetPointer();
    }
    if (!reference.Third().IsNull()) {
        return static_cast<const RkgCountedObjectWithType*>(item.BaseTessData()) == reference.Third().GetPointer();
    }
    return false;
}

}  // namespace

std::int32_t FindItemInSets(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items, const RkPRCAllBase* entity) {
    return FindItemInSetsAt(items, entity, 0);
}

const RkViewList& GetEffectiveViews(const RkProductOccurence& occurrence) {
    return GetEffectiveViewsAt(occurrence, 0);
}

bool IsInOccurrenceSubtree(RkProductOccurence& occurrence, const RkPRCAllBase* target) {
    return IsInOccurrenceSubtreeAt(occurrence, target, 0);
}

// The acceptance rules differ from those for linked items. A representation item may lie inside
// nested sets, and a topology reference is accepted once there is an effective part, its holder
// and index not being examined here.
std::uint32_t CheckEntityReferences(RkProductOccurence& occurrence) {
    const RkProductOccurence::ReferenceList& references = occurrence.EntityReferences();
    for (std::uint32_t i = 0; i < references.size; ++i) {
        const RkStepEntityReference* reference = references.data[i].GetPointer();
        if (reference == nullptr ||
            (reference->GetSpecificBaseData() == nullptr && reference->GetCoordinateSystem() == nullptr)) {
            return kFaultEntityReference;
        }
        RkPRCAllBase* target = reference->GetReferencedEntity();
        // A reference without a target passes, since it carries base data or a coordinate system.
        if (target == nullptr) {
            continue;
        }
        RkPartDefinition* part = occurrence.GetEffectivePartDefinition().GetPointer();
        // Stays false for a target of a type not named below, which makes the reference a fault.
        bool accepted = false;
        if (target->IsOfType(kRkProductOccurenceType)) {
            // Only direct sons and the external data count; an occurrence two levels down is
            // refused.
            accepted = ListHolds(occurrence.Sons(), target) ||
                       static_cast<const RkPRCAllBase*>(occurrence.GetExternalData()) == target;
        } else if (target->IsOfType(kRkRepresentationItemType)) {
            accepted = part != nullptr && FindItemInSets(part->RepresentationItems(), target) == 0;
        } else if (target->IsOfType(kRkReferenceOnTopoItemType)) {
            accepted = part != nullptr;
        } else if (target->IsOfType(kRkViewType)) {
            accepted = ListHolds(GetEffectiveViews(occurrence), target) ||
                       (part != nullptr && ListHolds(part->Views(), target));
        } else if (target->IsOfType(kRkMarkupType)) {
            accepted = ListHolds(MarkupsOf(occurrence), target);
        }
        if (!accepted) {
            return kFaultEntityReference;
        }
    }
    return 0;
}

std::uint32_t CheckMarkups(const RkMarkupList& markups, RkProductOccurence* occurrence, RkPartDefinition* part) {
    for (std::uint32_t m = 0; m < markups.size; ++m) {
        RkMarkup* markup = markups.data[m].GetPointer();
        if (markup == nullptr) {
            RaiseStrongAssert();
        }
        std::uint32_t count = 0;
        RkgCountedPtr<RkMarkupLinkedItem>* items = markup->GetLinkedItems(count);
        for (std::uint32_t i = 0; items != nullptr && i < count; ++i) {
            RkMarkupLinkedItem* item = items[i].GetPointer();
            // A null linked item is reported by a code, unlike a null markup, which raises.
            if (item == nullptr) {
                return kFaultMarkup;
            }
            if (const std::uint32_t status = CheckLinkedItem(*item, markup, occurrence, part); status != 0) {
                return status;
            }
        }
        const auto& leaders = markup->Leaders();
        for (std::uint32_t i = 0; i < leaders.size; ++i) {
            std::uint32_t depth = 0;
            for (const RkMarkupLeader* leader = leaders.data[i].GetPointer(); leader != nullptr;
                 leader = leader->GetNextLeader().GetPointer()) {
                palvex::detail::CheckWalkDepth(depth++);
                const RkMarkupLinkedItem* anchor = leader->GetLinkedItem();
                // A leader without an anchor passes. An anchor must be one of the markup's own
                // linked items; the loop above has already checked those, so its target needs no
                // second check.
                if (anchor != nullptr && !LinkedItemsHold(*markup, anchor)) {
                    return kFaultLeader;
                }
            }
        }
    }
    return 0;
}

std::uint32_t CheckView(RkView& view, RkProductOccurence* occurrence, RkPartDefinition* part) {
    const auto& sets = view.AnnotationSets();
    for (std::uint32_t i = 0; i < sets.size; ++i) {
        const RkAnnotationViewSet* set = sets.data[i].GetPointer();
        if (set == nullptr) {
            return kFaultAnnotationEntity;
        }
        // Converted to the base class before the type is dropped, because ListHolds compares bare
        // addresses.
        const void* entity = static_cast<const RkAnnotationEntity*>(set);
        // Each holder that is given must list the set, so passing both would require it in both
        // lists.
        if ((occurrence != nullptr && !ListHolds(occurrence->AnnotationEntities(), entity)) ||
            (part != nullptr && !ListHolds(part->AnnotationEntities(), entity))) {
            return kFaultView;
        }
    }
    std::uint32_t count = 0;
    RkgCountedPtr<RkMarkupLinkedItem>* items = view.GetLinkedItems(count);
    for (std::uint32_t i = 0; items != nullptr && i < count; ++i) {
        RkMarkupLinkedItem* item = items[i].GetPointer();
        if (item == nullptr) {
            return kFaultLinkedItem;
        }
        if (const std::uint32_t status = CheckLinkedItem(*item, &view, occurrence, part); status != 0) {
            return status;
        }
    }
    return 0;
}

// For items that their owner lists itself; CheckAnimationLibrary calls the paired form directly.
std::uint32_t CheckLinkedItem(RkMarkupLinkedItem& item, RkPRCAllBase* owner, RkProductOccurence* occurrence,
                              RkPartDefinition* part) {
    return CheckLinkedItemOf(item, owner, occurrence, part, false);
}

// Occurrence and part targets are settled here without a fallback. Views, markups and leaders are
// looked for on the occurrence first and then on its effective part, so a view found only in the
// part's list still passes.
std::uint32_t CheckTargetInOccurrence(RkProductOccurence& occurrence, RkPRCAllBase* target) {
    if (target == nullptr) {
        return kFaultLinkedItem;
    }
    RkPartDefinition* part = occurrence.GetEffectivePartDefinition().GetPointer();
    if (target->IsOfType(kRkProductOccurenceType)) {
        RkProductOccurenceList sons;
        occurrence.CollectSons(sons);
        // The list holds counted pointers and is searched one level deep; grandsons are reached
        // only through an item's second target.
        return ListHolds(sons, target) ? 0 : kFaultLinkedItem;
    }
    if (target->IsOfType(kRkPartDefinitionType)) {
        return part != nullptr && static_cast<const RkPRCAllBase*>(part) == target ? 0 : kFaultLinkedItem;
    }
    bool accepted = false;
    if (target->IsOfType(kRkRepresentationItemType) || target->IsOfType(kRkReferenceOnTopoItemType)) {
        // The occurrence holds neither kind itself, so the search goes straight to the effective
        // part.
        accepted = false;
    } else if (target->IsOfType(kRkViewType)) {
        accepted = ListHolds(GetEffectiveViews(occurrence), target);
    } else if (target->IsOfType(kRkMarkupType)) {
        accepted = ListHolds(MarkupsOf(occurrence), target);
    } else if (target->IsOfType(kRkMarkupLeaderType)) {
        accepted = MarkupsHoldLeader(MarkupsOf(occurrence), target);
    } else {
        return kFaultLinkedItem;
    }
    if (accepted) {
        return 0;
    }
    return part == nullptr ? kFaultLinkedItem : CheckTargetInPartDefinition(*part, target);
}

// Searches the part's own lists only. A representation item must stand directly in the list, so
// one nested in a set is refused here although CheckEntityReferences accepts it.
std::uint32_t CheckTargetInPartDefinition(RkPartDefinition& part, RkPRCAllBase* target) {
    if (target == nullptr) {
        return kFaultLinkedItem;
    }
    if (target->IsOfType(kRkRepresentationItemType)) {
        return ListHolds(part.RepresentationItems(), target) ? 0 : kFaultLinkedItem;
    }
    if (target->IsOfType(kRkReferenceOnTopoItemType)) {
        auto& reference = *static_cast<RkReferenceOnTopoItem*>(target);
        const auto& items = part.RepresentationItems();
        for (std::uint32_t i = 0; i < items.size; ++i) {
            RkRepresentationItem* item = items.data[i].GetPointer();
            if (item != nullptr && ItemHoldsReferenceHolder(*item, reference)) {
                // The first item that holds the reference's holder settles the result, which may
                // then be the topology code instead of the linked item code.
                return CheckTopologyReference(reference);
            }
        }
        return kFaultLinkedItem;
    }
    if (target->IsOfType(kRkViewType)) {
        return ListHolds(part.Views(), target) ? 0 : kFaultLinkedItem;
    }
    if (target->IsOfType(kRkMarkupType)) {
        return ListHolds(MarkupsOf(part), target) ? 0 : kFaultLinkedItem;
    }
    if (target->IsOfType(kRkMarkupLeaderType)) {
        return MarkupsHoldLeader(MarkupsOf(part), target) ? 0 : kFaultLinkedItem;
    }
    return kFaultLinkedItem;
}

// Accepts just one index into one holder, the first one set. For a tessellation with 6 faces,
// indices 0 to 5 pass and 6 gives the topology fault.
std::uint32_t CheckTopologyReference(RkReferenceOnTopoItem& reference) {
    const RkgArray<std::uint32_t>& indices = reference.Indices();
    if (reference.GetItemKind() != kRkFaceType || indices.size != 1) {
        return kFaultTopology;
    }
    const std::uint32_t index = indices.data[0];
    if (!reference.BrepData().IsNull()) {
        RkStep* holder = reference.BrepData().GetPointer();
        // The type test must come before the cast, as the reference stores its holder under a
        // general base type.
        if (!holder->IsOfType(kRkBrepDataType)) {
            return kFaultTopology;
        }
        return static_cast<const RkBrepData*>(holder)->GetFace(index, nullptr, nullptr) != nullptr ? 0
                                                                                                   : kFaultTopology;
    }
    if (!reference.Second().IsNull()) {
        RkgCountedObjectWithType* holder = reference.Second().GetPointer();
        if (!holder->IsOfType(kRkAnyTessDataType)) {
            return kFaultTopology;
        }
        return index < static_cast<const RkAnyTessData*>(holder)->GetFaceCount() ? 0 : kFaultTopology;
    }
    if (!reference.Third().IsNull()) {
        RkgCountedObjectWithType* holder = reference.Third().GetPointer();
        if (!holder->IsOfType(kRkBaseTessDataType)) {
            return kFaultTopology;
        }
        return index < static_cast<const RkBaseTessData*>(holder)->GetFaceCount() ? 0 : kFaultTopology;
    }
    return kFaultTopology;
}

std::uint32_t CheckAnimationLibrary(RkAnimationLibrary& library, RkProductOccurence& occurrence) {
    RkgArray<RkAnimationChannel*> owners;
    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> items;
    library.CollectLinkedItems(owners, items);
    // The two lists run in parallel, item k belonging to channel k, so unequal sizes leave the
    // pairing undefined.
    if (owners.size != items.size) {
        return kFaultAnimation;
    }
    for (std::uint32_t k = 0; k < owners.size; ++k) {
        RkMarkupLinkedItem* item = items.data[k].GetPointer();
        if (owners.data[k] == nullptr || item == nullptr) {
            return kFaultAnimation;
        }
        // No part is passed because CheckTargetInOccurrence fetches the effective part itself. The
        // pairing stands in for the link from the owner that other items must show.
        const std::uint32_t status = CheckLinkedItemOf(*item, owners.data[k], &occurrence, nullptr, true);
        if (status != 0) {
            return status;
        }
    }
    return 0;
}
