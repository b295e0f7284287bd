/*
 * Guards what a sheet stores: each setter tests its argument first and answers a status, so a
 * refused call keeps the old value, while CheckDefinition tests the stored size on request.
 */
#include "visual/RkDrawingSheet.h"

#include <cmath>

#include "base/RkTypeIds.h"

namespace {

constexpr double kSmallestLength = 1e-12;
constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kRefused = 0xFFFFFFFF;

}  // namespace

RkDrawingSheet::~RkDrawingSheet() = default;

std::uint32_t RkDrawingSheet::GetType() const { return kRkDrawingSheetType; }

bool RkDrawingSheet::IsOfType(std::uint32_t type) const {
    return type == kRkDrawingSheetType || RkStep::IsOfType(type);
}

std::uint32_t RkDrawingSheet::Create(RkDrawingSheet*& sheet) {
    sheet = new RkDrawingSheet();
    return sheet == nullptr ? kMissing : 0;
}

std::uint32_t RkDrawingSheet::SetSize(const Point2& newSize) {
    // Written as a negated test so that a NaN component, which fails both comparisons, is refused
    // too.
    if (!(newSize.x > kSmallestLength && newSize.y > kSmallestLength)) {
        return kRefused;
    }
    size = newSize;
    return 0;
}

std::uint32_t RkDrawingSheet::SetScale(double newScale) {
    // Only the magnitude counts, so a negative scale such as -2 is stored.
    if (std::fabs(newScale) < kSmallestLength) {
        return kBadArgument;
    }
    scale = newScale;
    return 0;
}

std::uint32_t RkDrawingSheet::CheckDefinition() const {
    // The limit applies to a squared length, so the diagonal must reach about 1e-6: 1e-7 by 1e-7
    // sums to 2e-14 and answers 200.
    return size.x * size.x + size.y * size.y >= kSmallestLength ? 0 : kMissing;
}
