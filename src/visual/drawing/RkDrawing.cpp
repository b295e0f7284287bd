/*
 * Builds a drawing as an ordered list of counted sheets and an active index. AddSheet turns away
 * null and SetActiveSheet takes only the index of a sheet already added, so sheets go in first.
 * The counts are summed anew from the sheets at each call; nothing is cached.
 */
#include "visual/drawing/RkDrawing.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;

}  // namespace

RkDrawing::~RkDrawing() = default;

RKG_DEFINE_KIND(RkDrawing, kRkDrawingType)

std::uint32_t RkDrawing::Create(RkDrawing*& drawing) {
    drawing = new RkDrawing();
    return drawing == nullptr ? kMissing : 0;
}

std::uint32_t RkDrawing::AddSheet(const RkgCountedPtr<RkDrawingSheet>& sheet) {
    if (!sheet) {
        return kMissing;
    }
    sheets.Append(sheet);
    return 0;
}

std::uint32_t RkDrawing::SetActiveSheet(std::uint32_t index) {
    if (index >= sheets.size) {
        return kBadArgument;
    }
    activeSheet = index;
    return 0;
}

std::uint32_t RkDrawing::EntityCount() const { return TessellatedEntityCount() + sheets.size; }

std::uint32_t RkDrawing::TessellatedEntityCount() const {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < sheets.size; ++i) {
        count += sheets.data[i].Get()->TessellatedEntityCount();
    }
    return count;
}
