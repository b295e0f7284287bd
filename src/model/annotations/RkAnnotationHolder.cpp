/*
 * Walks a list of annotation entities and the sets nested in it, to gather markups, to find or
 * remove an entity, and to cut links. Gathering uses one MarkupCollection per call, so tree
 * markups and held ones share one duplicate check. Removal and path search hand nested levels to
 * the sets themselves, while path lookup descends through their member lists. The detaching
 * functions are noexcept and swallow what is raised; the others let it through.
 */
#include "model/annotations/RkAnnotationHolder.h"

#include "base/RkPRCAllBase.h"
#include "markup/RkMarkupLinkedItem.h"
#include "base/util/RkCountedListRemoval.h"
#include "model/annotations/RkMarkupCollection.h"
#include "model/RkView.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace palvex::detail {

void DetachLinkedItems(RkPRCAllBase* holder) noexcept {
    if (holder == nullptr) {
        return;
    }
    try {
        std::uint32_t count = 0;
        RkgCountedPtr<RkMarkupLinkedItem>* const items = holder->GetLinkedItems(count);
        for (std::uint32_t i = 0; items != nullptr && i < count; ++i) {
            if (RkMarkupLinkedItem* item = items[i].GetPointer()) {
                item->SetTargets(nullptr, nullptr, holder);
            }
        }
    } catch (...) {
        // A destructor's helper: whatever a damaged link raises stays here.
    }
}

void DetachAnnotationLinks(const RkAnnotationEntityList& entities, const RkViewList& views,
                           const RkMarkupList* held) noexcept {
    try {
        // The list holds counted references, so a markup stays alive while its links are cut, even
        // if a cut link drops the last other reference to it.
        RkMarkupList markups;
        MarkupCollection collection(markups, nullptr);
        for (std::uint32_t i = 0; i < entities.size; ++i) {
            if (RkAnnotationEntity* entity = entities.data[i].GetPointer()) {
                collection.Add(*entity);
            }
        }
        for (std::uint32_t i = 0; held != nullptr && i < held->size; ++i) {
            collection.AddMarkup(held->data[i].GetPointer());
        }
        for (std::uint32_t i = 0; i < markups.size; ++i) {
            DetachLinkedItems(markups.data[i].GetPointer());
        }
    } catch (...) {
        // As above: a destructor goes on with the views.
    }
    for (std::uint32_t i = 0; i < views.size; ++i) {
        DetachLinkedItems(views.data[i].GetPointer());
    }
}

void CollectTreeMarkups(const RkAnnotationEntityList& entities, RkMarkupList& markups,
                        RkAnnotationEntityList* items, const RkMarkupList* held) {
    MarkupCollection collection(markups, items);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        collection.Add(palvex::detail::NonNull(entities[static_cast<std::int32_t>(i)].Get()));
    }
    for (std::uint32_t i = 0; held != nullptr && i < held->size; ++i) {
        collection.AddMarkup(held->data[i].GetPointer());
    }
}

void HoldMarkup(RkMarkupList& held, const RkgCountedPtr<RkMarkup>& markup) {
    if (markup) {
        held.AppendUnique(markup);
    }
}

bool RemoveAnnotationEntity(RkAnnotationEntityList& entities, const RkAnnotationEntity* entity,
                            bool pruneEmptySets) {
    // Goes depth first in list order and stops at the first match, so an entity listed twice loses
    // one entry per call. Returning right after a removal also avoids going on with shifted
    // indices.
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        RkAnnotationEntity* const element = entities.data[i].GetPointer();
        if (element == entity) {
            RemoveCountedPtrAt(entities, i);
            return true;
        }
        if (element == nullptr || !element->IsSet()) {
            continue;
        }
        auto* const set = static_cast<RkAnnotationSet*>(element);
        // Nested sets are always pruned, whatever the caller asks for the top.
        if (!set->RemoveEntity(const_cast<RkAnnotationEntity*>(entity), true)) {
            continue;
        }
        // Reached when this set has just lost the entity, so a set that was empty before stays.
        // Removing B from [A, S{B}] gives [A] with pruning and [A, S{}] without.
        if (pruneEmptySets && set->Entities().size == 0) {
            RemoveCountedPtrAt(entities, i);
        }
        return true;
    }
    return false;
}

bool FindAnnotationEntityPath(const RkAnnotationEntityList& entities, const RkAnnotationEntity* entity,
                              RkgArray<std::uint32_t>& path) {
    // Direct entries are tried before any set is entered, so an entity both listed here and nested
    // gets the one-index path.
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (entities.data[i].GetPointer() == entity) {
            path.Append(i);
            return true;
        }
    }
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        RkAnnotationEntity* const element = entities.data[i].GetPointer();
        if (element == nullptr || !element->IsSet()) {
            continue;
        }
        if (static_cast<RkAnnotationSet*>(element)->FindPath(const_cast<RkAnnotationEntity*>(entity), path)) {
            // The set has written the indices below it, and its own goes in front: index 2 inside
            // the set at index 1 gives [2], then [1, 2]. The path must come in empty, since this
            // is the front of the whole array.
            path.InsertAt(0, i);
            return true;
        }
    }
    return false;
}

void GetAnnotationEntityByPath(const RkAnnotationEntityList& entities, RkgCountedPtr<RkAnnotationEntity>& out,
                               const RkgArray<std::uint32_t>& path) {
    out = nullptr;
    if (path.size < 1 || path.data[0] >= entities.size) {
        return;
    }
    RkAnnotationEntity* current = entities.data[path.data[0]].GetPointer();
    for (std::uint32_t level = 1; level < path.size; ++level) {
        // An index is left but there is nothing to descend into: [1, 2] answers null when entry 1
        // is null or not a set.
        if (current == nullptr || !current->IsSet()) {
            return;
        }
        const RkAnnotationEntityList& members = static_cast<RkAnnotationSet*>(current)->Entities();
        if (path.data[level] >= members.size) {
            return;
        }
        current = members.data[path.data[level]].GetPointer();
    }
    out = current;
}

void RemoveAllAnnotationEntities(RkAnnotationEntityList& entities) {
    while (entities.size != 0) {
        // The pointer is that of entry 0, so it matches at once, even when null, and each pass
        // shortens the list by one.
        RemoveAnnotationEntity(entities, entities.data[0].GetPointer(), true);
    }
}

}  // namespace palvex::detail
