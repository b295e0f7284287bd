/*
 * Builds filled areas and bounds them by their boundary curves. Create refuses unusable input
 * before allocating, and the setters leave the old value in place when they refuse a new one. The
 * box is gathered curve by curve through the helper shared with the other drawing entities.
 */
#include "visual/drawing/RkDrwFilledArea.h"

#include <cmath>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kRefused = 0xFFFFFFFF;
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr double kSmallestScale = 1e-12;

}  // namespace

RkDrwFilledArea::~RkDrwFilledArea() = default;

RKG_DEFINE_KIND(RkDrwFilledArea, kRkDrwFilledAreaType)

std::uint32_t RkDrwFilledArea::Create(const RkgArray<RkgCountedPtr<RkgCurve>>& curves, std::uint32_t areaMode,
                                      std::uint32_t patternIndex, RkDrwFilledArea*& out) {
    out = nullptr;
    // The pattern is tested first, so a call with neither pattern nor curves answers 20.
    if (patternIndex == kNoPattern) {
        return kBadArgument;
    }
    if (curves.size == 0) {
        return kRefused;
    }
    RkDrwFilledArea* const area = new RkDrwFilledArea();
    if (area == nullptr) {
        return kMissing;
    }
    area->curves = curves;
    area->areaMode = areaMode;
    area->patternIndex = patternIndex;
    out = area;
    return 0;
}

std::uint32_t RkDrwFilledArea::SetAngle(double newAngle) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(newAngle >= -kTwoPi && newAngle <= kTwoPi)) {
        return kBadArgument;
    }
    angle = newAngle;
    return 0;
}

std::uint32_t RkDrwFilledArea::SetScale(double newScale) {
    // The magnitude is tested, so -0.5 is accepted while 0 and NaN are refused.
    if (!(std::fabs(newScale) >= kSmallestScale)) {
        return kBadArgument;
    }
    scale = newScale;
    return 0;
}

std::uint32_t RkDrwFilledArea::ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const {
    Box3InitEmpty(box);
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        if (curves.data[i].IsNull()) {
            continue;
        }
        Box3 own;
        // On a failure the box keeps the union of the curves before this one.
        if (const std::int32_t status = palvex::detail::AddCurveBox(*curves.data[i], matrix, own); status != 0) {
            return static_cast<std::uint32_t>(status);
        }
        Box3Union(box, own);
    }
    return 0;
}
