/*
 * Keeps a view's links to annotation sets, linked items and its plane consistent in both
 * directions. Sets are held by counted pointers in one list, while a second, uncounted list
 * records those that point back, so the two sides do not keep each other alive. The destructor
 * uses that second list and the linked items to undo both kinds of back link.
 */
#include "model/RkView.h"

#include "base/util/RkCountedArrayRemoval.h"
#include "base/RkTypeIds.h"
#include "model/annotations/RkMarkupCollection.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

RkView::~RkView() {
    // These sets may outlive the view, and their plain pointers would otherwise dangle.
    for (std::uint32_t i = 0; i < referringSets.size; ++i) {
        referringSets.data[i]->view = nullptr;
    }
    referringSets.Clear();
    plane.reset();
    // No raise from here: a null entry is skipped instead.
    for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
        if (RkMarkupLinkedItem* item = linkedItems.data[i].GetPointer()) {
            // Undoes the registration made in AddLinkedItem, with the same arguments.
            item->RemoveReferenceFather(this, true);
        }
    }
}

RKG_DEFINE_KIND(RkView, kRkViewType)

std::uint32_t RkView::GetPRCType() const { return 501; }

RkgCountedPtr<RkMarkupLinkedItem>* RkView::GetLinkedItems(std::uint32_t& count) {
    count = linkedItems.size;
    return linkedItems.data;
}

void RkView::AddLinkedItem(const RkgCountedPtr<RkMarkupLinkedItem>& item) {
    if (!item) {
        return;
    }
    // The search also keeps the father registration below to one per listed item.
    for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
        if (linkedItems.data[i] == item) {
            return;
        }
    }
    linkedItems.Append(item);
    item->AddReferenceFather(this, true);
}

void RkView::AddAnnotationSet(RkAnnotationViewSet* set) {
    for (std::uint32_t i = 0; i < annotationSets.size; ++i) {
        if (annotationSets.data[i].GetPointer() == set) {
            return;
        }
    }
    annotationSets.Append(RkgCountedPtr<RkAnnotationViewSet>(set));
}

void RkView::RemoveAnnotationSet(RkAnnotationViewSet* set) {
    for (std::uint32_t i = 0; i < annotationSets.size; ++i) {
        if (annotationSets.data[i].GetPointer() == set) {
            palvex::detail::RemoveCountedPtrAt(annotationSets, i);
            return;
        }
    }
}

void RkView::NoteReferringSet(RkAnnotationViewSet* set) { referringSets.AppendUnique(set); }

// Stopping at the first match is enough, as NoteReferringSet enters a set only once.
void RkView::ForgetReferringSet(RkAnnotationViewSet* set) noexcept {
    for (std::uint32_t i = 0; i < referringSets.size; ++i) {
        if (referringSets.data[i] == set) {
            referringSets.RemoveAt(i);
            return;
        }
    }
}

std::uint32_t RkView::SetPlaneFromPlacement(const RkgAxis2Placement& placement) {
    // Dropped before the attempt, so both failure returns leave the pointer empty.
    plane.reset();
    try {
        RkgSurface* made = nullptr;
        if (MakePlane(placement, made) != 0 || made == nullptr) {
            return 200;
        }
        // The view owns the new surface from here on.
        plane.reset(made);
    } catch (...) {
        return 301;
    }
    return 0;
}

std::uint32_t RkView::CollectMarkups(RkMarkupList& markups) {
    palvex::detail::MarkupCollection collection(markups, nullptr);
    for (std::uint32_t i = 0; i < annotationSets.size; ++i) {
        // Get() raises on a null set, unlike the GetPointer() used in the searches above.
        collection.Add(*annotationSets.data[i].Get());
    }
    return 0;
}
