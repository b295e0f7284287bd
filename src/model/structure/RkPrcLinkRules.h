#pragma once
// Rules a PRC write needs of the links held in a product tree: every entity
// reference, markup link, leader anchor, view link, topology reference and
// animation link must point at something reachable from where it is held.
// Each rule answers 0 when it passes, else the type id of the kind of holder
// or link at fault.

#include <cstdint>

#include "model/RkAnnotationEntity.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkAnimationLibrary;
class RkMarkupLinkedItem;
class RkPartDefinition;
class RkPRCAllBase;
class RkProductOccurence;
class RkReferenceOnTopoItem;
class RkRepresentationItem;
class RkView;

// The entity references of the occurrence: each must carry base data or a
// coordinate system, and its target must be reachable from the occurrence.
PALVEX_API std::uint32_t CheckEntityReferences(RkProductOccurence& occurrence);

// 0 when the entity is in the list or, searched in order, in one of its
// sets; -1 otherwise. A null set member raises RkStrongAssertFailed.
PALVEX_API std::int32_t FindItemInSets(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                                       const RkPRCAllBase* entity);

// The linked items and leaders of each markup. Exactly one of the
// occurrence and the part definition is given: the holder of the markups.
// A null markup raises RkStrongAssertFailed.
PALVEX_API std::uint32_t CheckMarkups(const RkMarkupList& markups, RkProductOccurence* occurrence,
                                      RkPartDefinition* part);

// The annotation sets of the view must be the holder's own; its linked
// items must reach their targets.
PALVEX_API std::uint32_t CheckView(RkView& view, RkProductOccurence* occurrence, RkPartDefinition* part);

// One linked item of `owner` (a markup, a view or an animation channel).
PALVEX_API std::uint32_t CheckLinkedItem(RkMarkupLinkedItem& item, RkPRCAllBase* owner,
                                         RkProductOccurence* occurrence, RkPartDefinition* part);

// Whether `target` is the occurrence or lies below it through own sons and
// external data; prototypes are not followed.
PALVEX_API bool IsInOccurrenceSubtree(RkProductOccurence& occurrence, const RkPRCAllBase* target);

PALVEX_API std::uint32_t CheckTargetInOccurrence(RkProductOccurence& occurrence, RkPRCAllBase* target);
PALVEX_API std::uint32_t CheckTargetInPartDefinition(RkPartDefinition& part, RkPRCAllBase* target);

// A face reference with one index that names an existing face or
// tessellated face of its holder.
PALVEX_API std::uint32_t CheckTopologyReference(RkReferenceOnTopoItem& reference);

// The channels' links gathered by the library, each checked against the
// occurrence that holds the library.
PALVEX_API std::uint32_t CheckAnimationLibrary(RkAnimationLibrary& library, RkProductOccurence& occurrence);

// The own views when there are some or when there is no prototype, else the
// prototype's effective views.
PALVEX_API const RkViewList& GetEffectiveViews(const RkProductOccurence& occurrence);
