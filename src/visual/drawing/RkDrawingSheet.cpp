/*
 * Builds drawing sheets and guards the values put into them. Create attaches an optional format,
 * views are appended afterwards, and the setters test before they store, so a refused call leaves
 * the sheet as it was.
 */
#include "visual/drawing/RkDrawingSheet.h"

#include "base/RkTypeIds.h"

namespace {

constexpr double kSmallestLength = 1e-12;
constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kRefused = 0xFFFFFFFF;

}  // namespace

RkDrawingSheet::RkDrawingSheet(const RkDrawingSheet& other)
    : RkStep(other),
      views(other.views),
      format(other.format),
      size(other.size),
      referencePoint(other.referencePoint),
      scale(other.scale),
      flag(other.flag),
      firstGraphicsIndex(other.firstGraphicsIndex),
      secondGraphicsIndex(other.secondGraphicsIndex) {}

RkDrawingSheet::~RkDrawingSheet() = default;

RKG_DEFINE_KIND(RkDrawingSheet, kRkDrawingSheetType)

std::uint32_t RkDrawingSheet::Create(RkDrawingSheetFormat* format, RkDrawingSheet*& sheet) {
    sheet = new RkDrawingSheet();
    if (sheet == nullptr) {
        return kMissing;
    }
    sheet->format = format;
    return 0;
}

std::uint32_t RkDrawingSheet::AddView(const RkgCountedPtr<RkDrawingView>& view) {
    if (view.IsNull()) {
        return kMissing;
    }
    views.Append(view);
    return 0;
}

std::uint32_t RkDrawingSheet::TessellatedEntityCount() const noexcept {
    // Own entities, markups and blocks together count as one element: 3 views and two markups give
    // 4, 3 views alone give 3.
    return views.size + (content.HasContent() ? 1 : 0);
}

std::uint32_t RkDrawingSheet::SetSize(const Point2& newSize) {
    // The negated test also refuses a NaN side.
    if (!(newSize.x > kSmallestLength && newSize.y > kSmallestLength)) {
        return kRefused;
    }
    size = newSize;
    return 0;
}

std::uint32_t RkDrawingSheet::SetScale(double newScale) { return palvex::detail::StoreDrawingScale(newScale, scale); }

std::uint32_t RkDrawingSheet::CheckDefinition() const {
    // The format matters only when the size fails: 0.001 by 0 gives 1e-6 and passes without one.
    return size.x * size.x + size.y * size.y >= kSmallestLength || format ? 0 : kMissing;
}
