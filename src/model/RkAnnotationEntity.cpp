/*
 * Implements the tree of annotations: items that carry a markup, and sets that hold counted
 * members and may nest. Removal and path search walk nested sets recursively, relying on the
 * virtual kind tests to know which members can be cast to a set. Markups are gathered by handing
 * the item or set to a MarkupCollection. A view set also keeps a two-way link with its view, which
 * copying, destruction and SetView must keep in step.
 */
#include "model/RkAnnotationEntity.h"

#include "base/util/RkCountedArrayRemoval.h"
#include "base/RkTypeIds.h"
#include "model/annotations/RkMarkupCollection.h"
#include "model/RkView.h"
#include "base/util/RkWalkDepth.h"

// ---- RkAnnotationEntity

RkAnnotationEntity::~RkAnnotationEntity() = default;

RKG_DEFINE_KIND(RkAnnotationEntity, kRkAnnotationEntityType)

std::uint32_t RkAnnotationEntity::GetPRCType() const { return 0; }

// RemoveEntityAt and FindPathAt cast a member to RkAnnotationSet on the strength of this answer,
// so only classes derived from that set may return true.
bool RkAnnotationEntity::IsSet() const { return false; }

bool RkAnnotationEntity::IsViewSet() const { return false; }

bool RkAnnotationEntity::IsTolSet() const { return false; }

void RkAnnotationEntity::CollectMarkups(RkMarkupList& /*markups*/, RkAnnotationEntityList* /*entities*/) {}

// ---- RkAnnotationItem

RkAnnotationItem::~RkAnnotationItem() = default;

RKG_DEFINE_KIND(RkAnnotationItem, kRkAnnotationItemType)

std::uint32_t RkAnnotationItem::GetPRCType() const { return 504; }

void RkAnnotationItem::CollectMarkups(RkMarkupList& markups, RkAnnotationEntityList* entities) {
    palvex::detail::MarkupCollection(markups, entities).Add(*this);
}

// Hands out the member itself, so assigning through the result replaces the item's markup; the
// overload below fills the caller's pointer instead.
RkgCountedPtr<RkMarkup>& RkAnnotationItem::GetMarkup() { return markup; }

RkgCountedPtr<RkMarkup>& RkAnnotationItem::GetMarkup(RkgCountedPtr<RkMarkup>& out) {
    out = markup;
    return out;
}

// ---- RkAnnotationSet

RkAnnotationSet::~RkAnnotationSet() = default;

RKG_DEFINE_KIND(RkAnnotationSet, kRkAnnotationSetType)

std::uint32_t RkAnnotationSet::GetPRCType() const { return 505; }

bool RkAnnotationSet::IsSet() const { return true; }

void RkAnnotationSet::CollectMarkups(RkMarkupList& markups, RkAnnotationEntityList* list) {
    palvex::detail::MarkupCollection(markups, list).Add(*this);
}

// Only direct members are compared: an entity that already sits in a nested set can still be added
// here. A duplicate gives 0xFFFFFFFF and changes nothing.
std::uint32_t RkAnnotationSet::AddEntity(RkAnnotationEntity* entity) {
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (entities.data[i].GetPointer() == entity) {
            return 0xFFFFFFFF;
        }
    }
    return entities.Append(RkgCountedPtr<RkAnnotationEntity>(entity));
}

bool RkAnnotationSet::RemoveEntity(RkAnnotationEntity* entity, bool prune) { return RemoveEntityAt(entity, prune, 0); }

// Depth first in list order, stopping at the first occurrence: one inside an earlier nested set
// goes before a direct member further on. The depth grows by one per nested set and is checked
// before any member is visited.
bool RkAnnotationSet::RemoveEntityAt(RkAnnotationEntity* entity, bool prune, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        RkAnnotationEntity* const member = entities.data[i].Get();
        if (member == entity) {
            // The list shifts under the loop, so the walk returns at once.
            palvex::detail::RemoveCountedPtrAt(entities, i);
            return true;
        }
        if (!member->IsSet()) {
            continue;
        }
        auto* const inner = static_cast<RkAnnotationSet*>(member);
        if (!inner->RemoveEntityAt(entity, prune, depth + 1)) {
            continue;
        }
        // Runs at each level as the recursion returns, so emptied sets go in a chain. If A holds
        // B, B holds C and C holds only x, removing x drops C from B and B from A; A itself stays,
        // though empty.
        if (prune && inner->entities.size == 0) {
            palvex::detail::RemoveCountedPtrAt(entities, i);
        }
        return true;
    }
    return false;
}

bool RkAnnotationSet::FindPath(RkAnnotationEntity* entity, RkgArray<std::uint32_t>& path) {
    return FindPathAt(entity, path, 0);
}

bool RkAnnotationSet::FindPathAt(RkAnnotationEntity* entity, RkgArray<std::uint32_t>& path, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    // Direct members are all tried before any nested set, so a direct hit wins over a deeper one
    // earlier in the list.
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (entities.data[i].Get() == entity) {
            path.Append(i);
            return true;
        }
    }
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        RkAnnotationEntity* const member = entities.data[i].GetPointer();
        if (member->IsSet() && static_cast<RkAnnotationSet*>(member)->FindPathAt(entity, path, depth + 1)) {
            // The path is built from the inside out. For an entity at index 2 of the set at index
            // 1, the inner call appends 2 and this puts 1 in front: {1, 2}. The caller should pass
            // an empty path, as existing entries are kept; a failed search leaves it unchanged.
            path.InsertAt(0, i);
            return true;
        }
    }
    return false;
}

// ---- RkAnnotationViewSet, RkAnnotationTolSet

RkAnnotationViewSet::RkAnnotationViewSet(const RkAnnotationViewSet& other) : RkAnnotationSet(other), view(other.view) {
    // The copied pointer is a new referrer that the view must know of, matching the destructor's
    // ForgetReferringSet. Unlike SetView, copying does not add the set to the view's annotation
    // sets.
    if (view != nullptr) {
        view->NoteReferringSet(this);
    }
}

RkAnnotationViewSet::~RkAnnotationViewSet() {
    if (view != nullptr) {
        view->ForgetReferringSet(this);
    }
}

void RkAnnotationViewSet::SetView(RkView* newView) {
    // Setting the same view again must not take the set out of its list and append it anew.
    if (newView == view) {
        return;
    }
    // Leaving the old view's list may drop the last counted reference: a
    // plain increment holds the set without ever deleting it here.
    AddReference();
    if (view != nullptr) {
        view->RemoveAnnotationSet(this);
        view->ForgetReferringSet(this);
    }
    view = newView;
    if (view != nullptr) {
        view->AddAnnotationSet(this);
        view->NoteReferringSet(this);
    }
    // Balances the AddReference above, once the new view, if there is one, has been given the set.
    RemoveReference();
}

RKG_DEFINE_KIND(RkAnnotationViewSet, kRkAnnotationViewSetType)

bool RkAnnotationViewSet::IsViewSet() const { return true; }

RkAnnotationTolSet::~RkAnnotationTolSet() = default;

RKG_DEFINE_KIND(RkAnnotationTolSet, kRkAnnotationTolSetType)

bool RkAnnotationTolSet::IsTolSet() const { return true; }

// ---- RkAnnotationTreeElement, RkReferenceFrame

RkAnnotationTreeElement::~RkAnnotationTreeElement() = default;

RKG_DEFINE_KIND(RkAnnotationTreeElement, kRkAnnotationTreeElementType)

std::uint32_t RkAnnotationTreeElement::GetPRCType() const { return 506; }

// Lets code holding a tree element recognise a reference frame, which overrides this with true.
bool RkAnnotationTreeElement::IsReferenceFrame() const { return false; }

RkReferenceFrame::~RkReferenceFrame() = default;

RKG_DEFINE_KIND(RkReferenceFrame, kRkReferenceFrameType)

bool RkReferenceFrame::IsReferenceFrame() const { return true; }
