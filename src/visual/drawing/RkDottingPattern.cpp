/*
 * Keeps a fill's pitch, option flag and colour index and answers what the pattern base asks of
 * them: comparison, splitting off a copy, and the exchange of colour indices. The colour is held
 * only as an index into the session's flat list of floats, so GetColor looks it up at each call
 * and follows a changed list.
 */
#include "visual/drawing/RkDottingPattern.h"

#include "base/util/RkNumericHelpers.h"
#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;

}  // namespace

RkDottingPattern::~RkDottingPattern() = default;

RKG_DEFINE_KIND(RkDottingPattern, kRkDottingPatternType)

std::uint32_t RkDottingPattern::GetPRCType() const { return 723; }

bool RkDottingPattern::IsSame(const RkPattern& other) const {
    if (other.GetType() != GetType()) {
        return false;
    }
    const auto& dotting = static_cast<const RkDottingPattern&>(other);
    return optionFlag == dotting.optionFlag && colorIndex == dotting.colorIndex &&
           AreDoublesEqual(pitch, dotting.pitch);
}

std::uint32_t RkDottingPattern::SplitPRCBase(const RkUuid* fileStructureId, RkPattern** copy,
                                             RkPRCBaseWithFileStructure& record) const {
    RkDottingPattern* bare = nullptr;
    if (copy != nullptr) {
        bare = new RkDottingPattern(pitch);
        bare->optionFlag = optionFlag;
        bare->colorIndex = colorIndex;
    }
    return SplitInto(bare, fileStructureId, copy, record);
}

std::uint32_t RkDottingPattern::GetColorIndices(RkgArray<std::uint32_t>& indices) const {
    indices.Clear();
    if (colorIndex != kNoColor) {
        indices.Append(colorIndex);
    }
    return 0;
}

std::uint32_t RkDottingPattern::UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                                   const RkgArray<std::uint32_t>& newIndices) {
    return palvex::detail::ReplaceColorIndex(colorIndex, oldIndices, newIndices);
}

RKG_DEFINE_CLONE(RkDottingPattern, RkPattern)

std::uint32_t RkDottingPattern::Create(double pitch, RkDottingPattern*& out) {
    out = nullptr;
    // Written as a negation so that a NaN pitch is refused as well.
    if (!(pitch > 0.0)) {
        return kBadArgument;
    }
    out = new RkDottingPattern(pitch);
    return out == nullptr ? kMissing : 0;
}

RkRgbColor RkDottingPattern::GetColor() const {
    const RkgArray<float>& floats = palvex::detail::SessionColors().Values();
    // The index names a float and not a colour, so with 9 floats the valid ones are 0, 3 and 6,
    // and 6 reads up to 8. The signed test comes first and drops kNoColor and other large values,
    // so that index + 2 cannot wrap.
    if (static_cast<std::int32_t>(colorIndex) < 0 || colorIndex >= floats.size || colorIndex % 3 != 0 ||
        colorIndex + 2 >= floats.size) {
        return RkRgbColor();
    }
    return RkRgbColor(floats.data[colorIndex], floats.data[colorIndex + 1], floats.data[colorIndex + 2]);
}
