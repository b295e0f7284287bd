/*
 * Makes named sheet sizes and turns them by swapping the two sides, so the orientation follows
 * from the size and is not stored.
 */
#include "visual/drawing/RkDrawingSheetFormat.h"

#include <utility>

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;

}  // namespace

RkDrawingSheetFormat::~RkDrawingSheetFormat() = default;

RKG_DEFINE_KIND(RkDrawingSheetFormat, kRkDrawingSheetFormatType)

std::uint32_t RkDrawingSheetFormat::Create(const RkString& name, bool portrait, const Point2& size,
                                           RkDrawingSheetFormat*& out) {
    out = nullptr;
    if (!(size.x > 0.0 && size.y > 0.0)) {
        return kBadArgument;
    }
    RkDrawingSheetFormat* const format = new RkDrawingSheetFormat();
    if (format == nullptr) {
        return kMissing;
    }
    format->name = name;
    format->size = size;
    // Without the flag the sides stay as given; a tall size is not turned.
    if (portrait) {
        format->SetPortrait(true);
    }
    out = format;
    return 0;
}

void RkDrawingSheetFormat::SetPortrait(bool portrait) noexcept {
    // 297 by 210 asked as portrait becomes 210 by 297; a square meets neither strict test and
    // stays.
    if (portrait ? size.x > size.y : size.y > size.x) {
        std::swap(size.x, size.y);
    }
}
