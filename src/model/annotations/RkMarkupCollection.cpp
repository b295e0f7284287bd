/*
 * Gathers markups, and the entities leading to them, into lists owned by the caller, using hash
 * sets beside the lists to decide whether an object is new. Sets are walked recursively and items
 * are listed directly; other kinds append to the lists themselves, after which the hash sets are
 * brought up to date.
 */
#include "model/annotations/RkMarkupCollection.h"

#include "base/RkTypeIds.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace palvex::detail {

MarkupCollection::MarkupCollection(RkMarkupList& markupList, RkAnnotationEntityList* entityList)
    : markups(markupList), entities(entityList) {
    // Starting from zero enters what the lists already hold, so that content is not appended
    // again.
    NoteAppended(0, 0);
}

void MarkupCollection::Add(RkAnnotationEntity& entity) { AddAt(entity, 0); }

void MarkupCollection::AddAt(RkAnnotationEntity& entity, std::uint32_t depth) {
    // A set already listed is still walked again, so this bound is what stops a set that contains
    // itself.
    CheckWalkDepth(depth);
    if (entity.IsSet()) {
        ListEntity(&entity);
        const RkAnnotationEntityList& members = static_cast<RkAnnotationSet&>(entity).Entities();
        for (std::uint32_t i = 0; i < members.size; ++i) {
            AddAt(NonNull(members.data[i].GetPointer()), depth + 1);
        }
        return;
    }
    if (entity.IsOfType(kRkAnnotationItemType)) {
        ListMarkup(static_cast<RkAnnotationItem&>(entity).GetMarkup().GetPointer());
        ListEntity(&entity);
        return;
    }
    // CollectMarkups bypasses the hash sets, so the old sizes mark where its additions start:
    // growing from 3 markups to 5 notes entries 3 and 4.
    const std::uint32_t markupsBefore = markups.size;
    const std::uint32_t entitiesBefore = entities != nullptr ? entities->size : 0;
    entity.CollectMarkups(markups, entities);
    NoteAppended(markupsBefore, entitiesBefore);
}

// Compared by address before any counted pointer is made: a temporary one
// to an object nobody holds yet would delete it.
void MarkupCollection::ListMarkup(RkMarkup* markup) {
    if (markup != nullptr && listedMarkups.insert(markup).second) {
        markups.Append(RkgCountedPtr<RkMarkup>(markup));
    }
}

void MarkupCollection::ListEntity(RkAnnotationEntity* entity) {
    if (entities != nullptr && listedEntities.insert(entity).second) {
        entities->Append(RkgCountedPtr<RkAnnotationEntity>(entity));
    }
}

void MarkupCollection::NoteAppended(std::uint32_t markupsBefore, std::uint32_t entitiesBefore) {
    for (std::uint32_t i = markupsBefore; i < markups.size; ++i) {
        listedMarkups.insert(markups.data[i].GetPointer());
    }
    for (std::uint32_t i = entitiesBefore; entities != nullptr && i < entities->size; ++i) {
        listedEntities.insert(entities->data[i].GetPointer());
    }
}

}  // namespace palvex::detail
