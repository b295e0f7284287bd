/*
 * Builds and copies drawing views and guards what is attached to them. The source is set once, as
 * an uncounted link or as a held object, and the first one stored blocks the other. Filter and
 * clip frame can be replaced, the frame being owned by the view alone. Setters that can refuse do
 * so before changing anything, so a failed call leaves the view as it was.
 */
#include "visual/drawing/RkDrawingView.h"

#include <numbers>

#include "base/RkTypeIds.h"
#include "visual/RkFilter.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

constexpr double kFullTurn = 2.0 * std::numbers::pi;
constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kRefused = 0xFFFFFFFF;

}  // namespace

RkDrawingView::RkDrawingView() noexcept = default;

RkDrawingView::RkDrawingView(const RkDrawingView& other)
    : RkStep(other),
      sourceLinkObject(other.sourceLinkObject),
      sourceObject(other.sourceObject),
      firstPlacementPoint(other.firstPlacementPoint),
      secondPlacementPoint(other.secondPlacementPoint),
      scale(other.scale),
      angle(other.angle),
      kind(other.kind) {}

RkDrawingView::~RkDrawingView() = default;

RKG_DEFINE_KIND(RkDrawingView, kRkDrawingViewType)

std::uint32_t RkDrawingView::Create(std::uint32_t kind, RkDrawingView*& view) {
    view = new RkDrawingView();
    if (view == nullptr) {
        return kMissing;
    }
    view->kind = kind;
    return 0;
}

RkDrawingView* RkDrawingView::Clone() const {
    auto* const copy = new RkDrawingView(*this);
    if (copy == nullptr) {
        RaiseStrongAssert();
    }
    // The copy constructor leaves the filter empty, so the copy gets a separate filter object here
    // and does not share this view's.
    if (filter) {
        auto* const ownFilter = new RkFilter(*filter);
        if (ownFilter == nullptr) {
            delete copy;
            RaiseStrongAssert();
        }
        copy->SetFilter(RkgCountedPtr<RkFilter>(ownFilter));
    }
    return copy;
}

std::uint32_t RkDrawingView::AddObject(const RkgCountedPtr<RkgCountedObjectWithType>& object) {
    if (object.IsNull()) {
        return kMissing;
    }
    objects.Append(object);
    return 0;
}

RkgCountedObjectWithType* RkDrawingView::GetObject(std::uint32_t index) const {
    return index < objects.size ? objects.data[index].GetPointer() : nullptr;
}

std::uint32_t RkDrawingView::SetSourceLink(void* const& handle, RkgCountedObjectWithType* object) {
    if (object == nullptr || handle == nullptr) {
        return kMissing;
    }
    // A copied view carries the link object but a null handle, so the object is tested too;
    // otherwise the copy could take a second link.
    if (sourceLinkHandle != nullptr || sourceLinkObject != nullptr || sourceObject) {
        return kRefused;
    }
    sourceLinkHandle = handle;
    sourceLinkObject = object;
    return 0;
}

std::uint32_t RkDrawingView::SetSourceObject(const RkgCountedPtr<RkgCountedObjectWithType>& object) {
    if (object.IsNull()) {
        return kMissing;
    }
    // SetSourceLink stores handle and object together, so testing the object is enough to notice a
    // link.
    if (sourceLinkObject != nullptr || sourceObject) {
        return kRefused;
    }
    sourceObject = object;
    return 0;
}

std::uint32_t RkDrawingView::SetFilter(const RkgCountedPtr<RkFilter>& newFilter) {
    if (newFilter.IsNull()) {
        return kMissing;
    }
    filter = newFilter;
    return 0;
}

std::uint32_t RkDrawingView::SetScale(double newScale) { return palvex::detail::StoreDrawingScale(newScale, scale); }

std::uint32_t RkDrawingView::SetAngle(double newAngle) {
    // The negated range refuses NaN as well. Angles are not wrapped: a full turn is stored as
    // given, and -0.1 is refused.
    if (!(newAngle >= 0.0 && newAngle <= kFullTurn)) {
        return kBadArgument;
    }
    angle = newAngle;
    return 0;
}

std::uint32_t RkDrawingView::SetClipFrame(RkDrwClipFrame* frame) {
    if (frame == nullptr) {
        return kMissing;
    }
    // Must come before the reset: resetting the pointer to the frame it already holds would delete
    // that frame and keep a dangling pointer.
    if (frame == clipFrame.get()) {
        return 0;
    }
    if (frame->GetKind() == RkDrwClipFrame::kNoKind) {
        return kBadArgument;
    }
    clipFrame.reset(frame);
    return 0;
}

std::uint32_t RkDrawingView::CheckClipFrame() const {
    // SetClipFrame tests the kind only on entry; this tests the frame as it is now.
    return clipFrame && clipFrame->GetKind() == RkDrwClipFrame::kNoKind ? kRefused : 0;
}

std::uint32_t RkDrawingView::SetKind(std::uint32_t newKind) noexcept {
    kind = newKind;
    return 0;
}

std::uint32_t RkDrawingView::AddString(const RkString& text) {
    // Adding A, B, A leaves two entries, in the order first added. Each call scans the whole list
    // when the text is new.
    if (FindString(strings, text) < 0) {
        strings.Append(text);
    }
    return 0;
}

std::int32_t RkDrawingView::FindString(const RkgArray<RkString>& list, const RkString& text) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i].Compare(text.GetText()) == 0) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}
