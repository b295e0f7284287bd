#pragma once
// What part and product definitions share about the markups they hold: the
// annotation-tree operations applied to their own top-level entity list, and
// the detaching of the links their markups and views make, which breaks the
// reference cycles those links close.

#include <cstdint>

#include "model/RkAnnotationEntity.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

class RkPRCAllBase;

namespace palvex::detail {

// Resets every linked item the holder reports (slot 10) to no targets, with
// the holder leaving the fathers of the former targets. Null items are
// skipped: this runs from destructors.
void DetachLinkedItems(RkPRCAllBase* holder) noexcept;

// The same for every markup of the tree, every held markup and every view.
void DetachAnnotationLinks(const RkAnnotationEntityList& entities, const RkViewList& views,
                           const RkMarkupList* held = nullptr) noexcept;

// The markups of the whole tree, in tree order, then the held ones the tree
// does not name, in their order.
void CollectTreeMarkups(const RkAnnotationEntityList& entities, RkMarkupList& markups,
                        RkAnnotationEntityList* items, const RkMarkupList* held = nullptr);

// Unique append of a held markup; null is ignored.
void HoldMarkup(RkMarkupList& held, const RkgCountedPtr<RkMarkup>& markup);

// Removes the entity from the list or, recursively with pruning, from a set
// of it; with pruneEmptySets a top-level set emptied by the removal leaves
// the list too.
bool RemoveAnnotationEntity(RkAnnotationEntityList& entities, const RkAnnotationEntity* entity,
                            bool pruneEmptySets);

// Appends the entity's index path below the list.
bool FindAnnotationEntityPath(const RkAnnotationEntityList& entities, const RkAnnotationEntity* entity,
                              RkgArray<std::uint32_t>& path);

// The entity at the path, or null for a path that leads nowhere.
void GetAnnotationEntityByPath(const RkAnnotationEntityList& entities, RkgCountedPtr<RkAnnotationEntity>& out,
                               const RkgArray<std::uint32_t>& path);

// Empties the list front first, with pruning, as unloading does.
void RemoveAllAnnotationEntities(RkAnnotationEntityList& entities);

}  // namespace palvex::detail
