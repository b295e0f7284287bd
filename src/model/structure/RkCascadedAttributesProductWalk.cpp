// The product-tree walks of the cascaded attributes: entering a product
// relationship's linked items and marking what an entity filter designates.
// They follow the model's classes, so they are kept on the model floor while
// the attribute cascade itself sits in visual.

#include "base/RkGraphics.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "base/util/RkWalkDepth.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkGeometricSet.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/RkCascadedAttributes.h"
#include "visual/RkFilter.h"

namespace {

// The father link's next link when it is a relationship item, else null.
RkProductRelationshipItem* NextRelationshipItem(const RkLinkedItem* link) {
    if (link == nullptr) {
        return nullptr;
    }
    RkMemoryManageableObject* const next = link->GetLinkedEntity();
    if (next == nullptr || !next->IsOfType(kRkProductRelationshipItemType)) {
        return nullptr;
    }
    return dynamic_cast<RkProductRelationshipItem*>(next);
}

}  // namespace

// Carries the chains of linked items one relationship further down. `links` and `origins` are
// filled in step, so entry i of one belongs to entry i of the other. The object keeps only
// pointers to the two lists, so the caller must keep them alive for as long as these attributes
// are used. The answer is false only when the relationship has no items; lists and pointers are
// then left as they were.
bool RkCascadedAttributes::EnterRelationship(RkProductRelationship& relationship, LinkList& links,
                                             LinkList& origins, const RkCascadedAttributes& father) {
    const RkgArray<RkgCountedPtr<RkProductRelationshipItem>>& items = relationship.Items();
    if (items.size == 0) {
        return false;
    }
    // Without links from the father, each item starts a chain of its own and is therefore its own
    // origin.
    if (father.relationshipLinks == nullptr) {
        for (std::uint32_t i = 0; i < items.size; ++i) {
            links.Append(RkgCountedPtr<RkLinkedItem>(items.data[i].GetPointer()));
            origins.Append(RkgCountedPtr<RkLinkedItem>(items.data[i].GetPointer()));
        }
        relationshipLinks = &links;
        linkOrigins = &origins;
        return true;
    }
    const LinkList& fatherLinks = *father.relationshipLinks;
    // A father link goes on only when its next link is an item of this relationship. That item
    // takes its place, while the origin is copied from the father's entry i and so still names
    // where the chain began. With father links [A, B, C], origins [X, Y, Z] and only B leading to
    // an item here, at index 4, the result is links [item 4] and origins [Y].
    for (std::uint32_t i = 0; i < fatherLinks.size; ++i) {
        RkProductRelationshipItem* const next = NextRelationshipItem(fatherLinks.data[i].GetPointer());
        if (next == nullptr) {
            continue;
        }
        const std::uint32_t found = relationship.FindItem(RkgCountedPtr<RkProductRelationshipItem>(next));
        if (found == RkProductRelationship::kAbsent) {
            continue;
        }
        const LinkList& fatherOrigins = palvex::detail::NonNull(father.linkOrigins);
        links.Append(RkgCountedPtr<RkLinkedItem>(items[static_cast<std::int32_t>(found)].GetPointer()));
        origins.Append(fatherOrigins[static_cast<std::int32_t>(i)]);
    }
    // When no chain goes on, both pointers become null instead of pointing at empty lists. A
    // relationship entered below this one then takes the branch for a father without links and
    // starts new chains.
    relationshipLinks = links.size != 0 ? &links : nullptr;
    linkOrigins = origins.size != 0 ? &origins : nullptr;
    return true;
}

namespace {

// Compares by address. Callers rule out a null entity first, as a reference to nothing would
// otherwise match it.
bool DesignatedBy(const RkPRCAllBase* entity, const RkCascadedAttributes::ReferenceList& references) {
    for (std::uint32_t i = 0; i < references.size; ++i) {
        if (palvex::detail::NonNull(references.data[i].GetPointer()).GetReferencedEntity() == entity) {
            return true;
        }
    }
    return false;
}

bool MarkBelow(RkPRCAllBase* entity, const RkCascadedAttributes::ReferenceList& references, bool set,
               std::uint32_t depth);

// Runs to the end of the list even after a hit, because each member has to receive or lose its own
// mark.
template <class List>
bool MarkEach(const List& list, const RkCascadedAttributes::ReferenceList& references, bool set, std::uint32_t depth) {
    bool found = false;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (MarkBelow(list.data[i].GetPointer(), references, set, depth + 1)) {
            found = true;
        }
    }
    return found;
}

// Answers whether the entity, or something the walk reaches below it, is designated, and sets or
// clears the mark on the way back up. A designated entity ends the descent. If a relationship
// leads to a definition holding one designated item, the item is marked first, then the
// definition, then the relationship; undesignated brothers of the item with nothing designated
// below them stay as they were.
bool MarkBelow(RkPRCAllBase* entity, const RkCascadedAttributes::ReferenceList& references, bool set,
               std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (entity == nullptr) {
        return false;
    }
    bool found = DesignatedBy(entity, references);
    if (!found) {
        if (entity->IsOfType(kRkProductRelationshipType)) {
            found = MarkBelow(static_cast<RkProductRelationship*>(entity)->GetRelatedDefinition(), references, set,
                              depth + 1);
        } else if (entity->IsOfType(kRkProductDefinitionType)) {
            auto* const definition = static_cast<RkProductDefinition*>(entity);
            found = MarkEach(definition->RepresentationItems(), references, set, depth);
            // Sons are only compared with the references: the walk does not go on into their
            // definitions. A designated son still makes this definition, and what leads to it,
            // count as found.
            const RkProductDefinition::SonList& sons = definition->Sons();
            for (std::uint32_t i = 0; i < sons.size; ++i) {
                RkProductRelationship* const son = sons.data[i].GetPointer();
                if (son != nullptr && DesignatedBy(son, references)) {
                    RkCascadedAttributes::SetFilterMark(*son, set);
                    found = true;
                }
            }
        } else if (entity->IsOfType(kRkPartDefinitionType)) {
            found = MarkEach(static_cast<RkPartDefinition*>(entity)->RepresentationItems(), references, set, depth);
        } else if (entity->IsOfType(kRkProductOccurenceType)) {
            auto* const occurrence = static_cast<RkProductOccurence*>(entity);
            RkPartDefinition* const part = occurrence->GetEffectivePartDefinition().GetPointer();
            found = part != nullptr && MarkBelow(part, references, set, depth + 1);
            // Tested apart from the part, so that a hit in the part does not keep the sons from
            // being walked.
            if (MarkEach(occurrence->Sons(), references, set, depth)) {
                found = true;
            }
        } else if (entity->IsOfType(kRkGeometricSetType)) {
            const auto* const group = static_cast<const RkGeometricSet*>(entity);
            for (const auto* list : {&group->Points(), &group->Curves(), &group->Surfaces(), &group->Entities()}) {
                if (MarkEach(*list, references, set, depth)) {
                    found = true;
                }
            }
        } else if (entity->IsOfType(kRkOldFeatureBasedEntityType)) {
            found = MarkEach(static_cast<RkOldFeatureBasedEntity*>(entity)->ResultItems(), references, set, depth);
        }
    }
    if (found) {
        // An entity that is not an RkStep cannot carry the mark, yet its answer still counts for
        // the entities above it.
        auto* const step = dynamic_cast<RkStep*>(entity);
        if (step != nullptr) {
            RkCascadedAttributes::SetFilterMark(*step, set);
        }
    }
    return found;
}

// A geometric set hands the mark down to the members of its four lists, nested sets included,
// before it takes the mark itself. Null members are passed over.
void SetMarkAt(RkStep& entity, bool set, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (entity.IsOfType(kRkGeometricSetType)) {
        const auto& group = static_cast<const RkGeometricSet&>(entity);
        for (const auto* list : {&group.Points(), &group.Curves(), &group.Surfaces(), &group.Entities()}) {
            for (std::uint32_t i = list->size; i-- > 0;) {
                if (RkRepresentationItem* const member = list->data[i].GetPointer()) {
                    SetMarkAt(*member, set, depth + 1);
                }
            }
        }
    }
    RkSpecificBaseData* record = entity.GetSpecificBaseData();
    // The mark is a bit of the base data, so an entity without a record gets one, even when the
    // mark is being cleared.
    if (record == nullptr) {
        record = new RkSpecificBaseData;
        entity.SetSpecificBaseData(record);
    }
    // Only the filter bit changes and the other behaviour bits are written back as read. The
    // complement is taken in unsigned, then the result is narrowed to the 16 bits that are stored.
    const unsigned bits = record->GetBehaviour();
    record->SetBehaviour(static_cast<std::uint16_t>(set ? bits | RkGraphics::kFilterMarkBit
                                                        : bits & ~unsigned{RkGraphics::kFilterMarkBit}));
}

// The entity-filter references of the relationship, or null.
const RkCascadedAttributes::ReferenceList* FilterReferences(const RkProductRelationship& relationship) {
    const RkFilter* const filter = relationship.GetFilter();
    return filter != nullptr ? &filter->entityItem.entities : nullptr;
}

}  // namespace

bool RkCascadedAttributes::MarkFilteredEntities(RkPRCAllBase* entity, const ReferenceList& references, bool set) {
    return MarkBelow(entity, references, set, 0);
}

void RkCascadedAttributes::SetFilterMark(RkStep& entity, bool set) { SetMarkAt(entity, set, 0); }

// Marks what the relationship's filter designates and answers the number of references, not of
// marked entities. The marks sit on the entities themselves, so each call needs its
// EndEntityFilter once the subtree is done.
std::uint32_t RkCascadedAttributes::BeginEntityFilter(RkProductRelationship& relationship) {
    const ReferenceList* const references = FilterReferences(relationship);
    if (references == nullptr || references->size == 0) {
        // The inclusive flag keeps its former value here, so it has a meaning only while the
        // active flag is 1.
        flags[kEntityFilterActive] = 0;
        return 0;
    }
    flags[kEntityFilterActive] = 1;
    flags[kEntityFilterInclusive] = relationship.GetFilter()->entityItem.inclusive != 0 ? 1 : 0;
    MarkFilteredEntities(&relationship, *references, true);
    return references->size;
}

// Repeats the walk of BeginEntityFilter with the mark cleared. It reaches the same entities only
// if neither the filter's references nor the tree changed in between. The two filter flags are
// left alone.
void RkCascadedAttributes::EndEntityFilter(RkProductRelationship& relationship) {
    if (const ReferenceList* const references = FilterReferences(relationship)) {
        MarkFilteredEntities(&relationship, *references, false);
    }
}
