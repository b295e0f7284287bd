#pragma once
// One gathering of the markups below annotation entities, and optionally of
// the items and sets that lead to them. Each object is listed once; what the
// lists held before and what the walk appends is remembered in hash sets, so
// a gathering over n entities costs O(n) instead of a list search per entity.

#include <cstdint>
#include <unordered_set>

#include "model/RkAnnotationEntity.h"

namespace palvex::detail {

class MarkupCollection {
public:
    // The lists keep their content; `entities` may be null.
    MarkupCollection(RkMarkupList& markups, RkAnnotationEntityList* entities);
    MarkupCollection(const MarkupCollection&) = delete;
    MarkupCollection& operator=(const MarkupCollection&) = delete;

    // An item lists its markup, then itself; a set lists itself, then walks
    // its members in order (a null member, or nesting past the walk bound,
    // raises RkStrongAssertFailed). Any other kind answers through its own
    // CollectMarkups.
    void Add(RkAnnotationEntity& entity);
    // A markup held apart from any entity, listed unless it is already; null
    // is skipped.
    void AddMarkup(RkMarkup* markup) { ListMarkup(markup); }

private:
    void AddAt(RkAnnotationEntity& entity, std::uint32_t depth);
    void ListMarkup(RkMarkup* markup);
    void ListEntity(RkAnnotationEntity* entity);
    // Takes note of what an entity's own rule appended.
    void NoteAppended(std::uint32_t markupsBefore, std::uint32_t entitiesBefore);

    RkMarkupList& markups;
    RkAnnotationEntityList* entities;
    std::unordered_set<const RkMarkup*> listedMarkups;
    std::unordered_set<const RkAnnotationEntity*> listedEntities;
};

}  // namespace palvex::detail
