// The two copies of the annotation tree: Clone points the copy at new
// markups and views, ShallowCopy shares them.

#include "model/RkAnnotationEntity.h"
#include "model/RkView.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// Counts the sets being cloned on this thread, so that a set containing
// itself raises instead of recursing through the virtual Clone forever.
class NestedCloneGuard {
public:
    NestedCloneGuard() {
        palvex::detail::CheckWalkDepth(depth);
        ++depth;
    }
    ~NestedCloneGuard() { --depth; }
    NestedCloneGuard(const NestedCloneGuard&) = delete;
    NestedCloneGuard& operator=(const NestedCloneGuard&) = delete;

private:
    static thread_local std::uint32_t depth;
};

thread_local std::uint32_t NestedCloneGuard::depth = 0;

// The entry of `newList` at the index of `old` in `oldList`, when both lists
// are given with the same length and `old` is found; else null.
template <typename T>
T* Counterpart(const T* old, const RkgArray<RkgCountedPtr<T>>* oldList, const RkgArray<RkgCountedPtr<T>>* newList) {
    if (oldList == nullptr || newList == nullptr || oldList->size != newList->size) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < oldList->size; ++i) {
        if (oldList->data[i].GetPointer() == old) {
            return newList->data[i].GetPointer();
        }
    }
    return nullptr;
}

// Hands a copy out without the holder's reference once it is complete (the
// references others took, such as a view's list, stay); a copy left half
// made by an exception goes with the holder.
template <typename T>
T* HandOut(RkgCountedPtr<T>& holder) {
    T* const copy = holder.GetPointer();
    copy->AddReference();
    holder = nullptr;
    copy->RemoveReference();
    return copy;
}

}  // namespace

RkAnnotationEntity* RkAnnotationEntity::Clone(const RkMarkupList* /*oldMarkups*/, const RkMarkupList* /*newMarkups*/,
                                              const RkViewList* /*oldViews*/, const RkViewList* /*newViews*/) const {
    return ShallowCopy();
}

RkAnnotationEntity* RkAnnotationEntity::ShallowCopy() const { return new RkAnnotationEntity(*this); }

RkAnnotationEntity* RkAnnotationItem::Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                                            const RkViewList* /*oldViews*/, const RkViewList* /*newViews*/) const {
    RkgCountedPtr<RkAnnotationItem> copy(new RkAnnotationItem(*this));
    if (markup) {
        RkMarkup* const mapped = Counterpart(markup.GetPointer(), oldMarkups, newMarkups);
        copy->markup = mapped != nullptr ? mapped : markup->Clone();
    }
    return HandOut(copy);
}

RkAnnotationEntity* RkAnnotationItem::ShallowCopy() const { return new RkAnnotationItem(*this); }

void RkAnnotationSet::CloneEntities(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                                    const RkViewList* oldViews, const RkViewList* newViews) {
    const NestedCloneGuard guard;
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        const RkAnnotationEntity* const entity = entities.data[i].GetPointer();
        if (entity == nullptr) {
            RaiseStrongAssert();
        }
        entities.data[i] = entity->Clone(oldMarkups, newMarkups, oldViews, newViews);
    }
}

RkAnnotationEntity* RkAnnotationSet::Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                                           const RkViewList* oldViews, const RkViewList* newViews) const {
    RkgCountedPtr<RkAnnotationSet> copy(new RkAnnotationSet(*this));
    copy->CloneEntities(oldMarkups, newMarkups, oldViews, newViews);
    return HandOut(copy);
}

RkAnnotationEntity* RkAnnotationSet::ShallowCopy() const { return new RkAnnotationSet(*this); }

std::uint32_t RkAnnotationSet::TakeContentFrom(RkAnnotationSet& other) {
    entities = other.entities;
    other.entities.SetCapacity(0);
    if (const RkSpecificBaseData* data = other.GetSpecificBaseData()) {
        SetSpecificBaseData(new RkSpecificBaseData(*data));
    }
    if (other.GetAdditionalDataList() != nullptr) {
        SetAdditionalDataList(other.CloneAdditionalDataList());
    }
    return 0;
}

RkAnnotationEntity* RkAnnotationViewSet::Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                                               const RkViewList* oldViews, const RkViewList* newViews) const {
    RkgCountedPtr<RkAnnotationViewSet> copy(new RkAnnotationViewSet(*this));
    copy->CloneEntities(oldMarkups, newMarkups, oldViews, newViews);
    if (view != nullptr) {
        RkView* const mapped = Counterpart(view, oldViews, newViews);
        // The copy carries the old pointer without being in its list:
        // leave it first, so that SetView joins the target's list even when
        // the target is the same view.
        copy->SetView(nullptr);
        copy->SetView(mapped != nullptr ? mapped : new RkView(*view));
    }
    return HandOut(copy);
}

RkAnnotationEntity* RkAnnotationViewSet::ShallowCopy() const { return new RkAnnotationViewSet(*this); }

RkAnnotationEntity* RkAnnotationTolSet::Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                                              const RkViewList* oldViews, const RkViewList* newViews) const {
    RkgCountedPtr<RkAnnotationTolSet> copy(new RkAnnotationTolSet(*this));
    copy->CloneEntities(oldMarkups, newMarkups, oldViews, newViews);
    return HandOut(copy);
}

RkAnnotationEntity* RkAnnotationTolSet::ShallowCopy() const {
    auto* copy = new RkAnnotationTolSet(*this);
    copy->strings.SetCapacity(0);
    return copy;
}

void RkAnnotationTreeElement::CopyLinkedItemsFrom(const RkAnnotationTreeElement& source) {
    for (std::uint32_t i = 0; i < source.linkedItems.size; ++i) {
        const RkMarkupLinkedItem* const item = source.linkedItems.data[i].GetPointer();
        if (item == nullptr) {
            RaiseStrongAssert();
        }
        linkedItems.Append(RkgCountedPtr<RkMarkupLinkedItem>(new RkMarkupLinkedItem(*item)));
    }
}

RkAnnotationEntity* RkAnnotationTreeElement::Clone(const RkMarkupList* /*oldMarkups*/,
                                                   const RkMarkupList* /*newMarkups*/,
                                                   const RkViewList* /*oldViews*/,
                                                   const RkViewList* /*newViews*/) const {
    RkgCountedPtr<RkAnnotationTreeElement> copy(new RkAnnotationTreeElement(*this));
    copy->CopyLinkedItemsFrom(*this);
    return HandOut(copy);
}

RkAnnotationEntity* RkAnnotationTreeElement::ShallowCopy() const { return new RkAnnotationTreeElement(*this); }

RkAnnotationEntity* RkReferenceFrame::Clone(const RkMarkupList* /*oldMarkups*/, const RkMarkupList* /*newMarkups*/,
                                            const RkViewList* /*oldViews*/, const RkViewList* /*newViews*/) const {
    RkgCountedPtr<RkReferenceFrame> copy(new RkReferenceFrame(*this));
    copy->CopyLinkedItemsFrom(*this);
    for (std::uint32_t i = 0; i < rows.size; ++i) {
        const RkRow* const row = rows.data[i].GetPointer();
        if (row == nullptr) {
            RaiseStrongAssert();
        }
        copy->rows.data[i] = row->Clone();
    }
    return HandOut(copy);
}

RkAnnotationEntity* RkReferenceFrame::ShallowCopy() const { return new RkReferenceFrame(*this); }
