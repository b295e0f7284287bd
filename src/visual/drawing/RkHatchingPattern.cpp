/*
 * Holds families of parallel hatch lines and works out which lines of a family can meet a box. A
 * line enters a pattern through AddLine, which refuses an equal one, takes ownership and runs
 * Prepare. Prepare turns offset and angle into steps along the axes, and ComputeLineRange divides
 * the box by those steps, so it needs a prepared line. Line styles are held as indices and looked
 * up in the session table when needed.
 */
#include "visual/drawing/RkHatchingPattern.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "base/util/RkNumericHelpers.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"

namespace {

constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kRefused = 0xFFFFFFFF;
constexpr double kPi = 3.14159265358979323846;
constexpr double kSmallestStep = 1e-12;
constexpr double kSamePoint = 1e-12;

double SquaredDistance(const Point2& a, const Point2& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The style at the index, null past the session's table.
const RkCategory1LineStyle* StyleAt(std::uint16_t index) {
    const RkCategory1LineStyles* styles = palvex::detail::SessionLineStyles();
    if (styles == nullptr || index >= styles->Count()) {
        return nullptr;
    }
    return &styles->Styles().data[index];
}

// Toward zero in 64 bits, held at +-2^40 (NaN gives 0): far past the i32
// range the results end in, and four such terms still add without overflow.
std::int64_t TruncateSaturated(double value) {
    constexpr double kLimit = 1099511627776.0;
    if (!(value == value)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::clamp(value, -kLimit, kLimit));
}

// The low and high line numbers along one axis.
void AxisRange(double step, double low, double high, double origin, std::int64_t& from, std::int64_t& to) {
    from = to = 0;
    // A step of nearly zero means the family does not advance along this axis. The axis then adds
    // 0 to the line numbers, and the division is avoided.
    if (std::fabs(step) >= kSmallestStep) {
        const std::int64_t a = TruncateSaturated((low - origin) / step);
        const std::int64_t b = TruncateSaturated((high - origin) / step);
        // A negative step swaps the two quotients, so they are put in order here.
        from = std::min(a, b);
        to = std::max(a, b);
    }
}

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

RkHatchingPatternLine::~RkHatchingPatternLine() = default;

// The derived steps and dash period are left out, so a line can be compared before it has been
// prepared. The limit applies to the squared distance, so points up to 1e-6 apart count as equal.
bool RkHatchingPatternLine::IsSame(const RkHatchingPatternLine& other) const {
    const double a = angle;
    const double b = other.angle;
    return SquaredDistance(start, other.start) <= kSamePoint && SquaredDistance(offset, other.offset) <= kSamePoint &&
           AreDoublesEqual(a, b) && lineStyleIndex == other.lineStyleIndex;
}

// Each step is the distance along one axis between neighbouring lines of the family. With offset
// (0, 2) and an angle of 45 degrees the tangent is 1, so xStep is 0 - 2 / 1 = -2 and yStep is 2 -
// 0 = 2. The results are not refreshed by themselves: run this again after changing the angle,
// offset or line style.
void RkHatchingPatternLine::Prepare() {
    const double a = angle;
    const double magnitude = std::fabs(a);
    const double zero = 0.0;
    const double pi = kPi;
    const double halfPi = kPi / 2.0;
    const float t = std::tan(angle);
    const bool vertical = AreDoublesEqual(magnitude, halfPi);
    // Lines parallel to the x axis have no spacing along it, and their tangent is near 0 and must
    // not be divided by.
    if (AreDoublesEqual(a, zero) || AreDoublesEqual(magnitude, pi)) {
        xStep = 0.0f;
    } else {
        xStep = static_cast<float>(offset.x);
        if (!vertical) {
            xStep = xStep - static_cast<float>(offset.y / t);
        }
    }
    // The tangent grows without bound near the vertical, so vertical lines get 0 here and only
    // their x step counts.
    yStep = vertical ? 0.0f : static_cast<float>(offset.y - offset.x * t);
    dashPeriod = 0.0f;
    if (const RkCategory1LineStyle* style = StyleAt(lineStyleIndex)) {
        const RkgArray<float>& lengths = style->GetLinePattern().Lengths();
        for (std::uint32_t i = 0; i < lengths.size; ++i) {
            // Signs are dropped so that every element adds to the period: lengths 3 and -1 give 4.
            dashPeriod += std::fabs(lengths.data[i]);
        }
    }
}

bool RkHatchingPatternLine::IsRealLength() const {
    const RkCategory1LineStyle* style = StyleAt(lineStyleIndex);
    return style != nullptr && style->GetLinePattern().IsRealLength();
}

// A point lies on line number (x - start.x) / xStep + (y - start.y) / yStep, so the extremes of
// the two axes can simply be added. With steps -2 and 2, start (0, 0) and a box from (0, 0) to
// (10, 10), x gives -5 to 0 and y gives 0 to 5, which makes -6 to 6 with the margin.
void RkHatchingPatternLine::ComputeLineRange(const Box2& box, std::int32_t& first, std::int32_t& last) const {
    std::int64_t xLow = 0;
    std::int64_t xHigh = 0;
    std::int64_t yLow = 0;
    std::int64_t yHigh = 0;
    AxisRange(xStep, box.min.x, box.max.x, start.x, xLow, xHigh);
    AxisRange(yStep, box.min.y, box.max.y, start.y, yLow, yHigh);
    // Truncation can move each term inward by almost one line, and the margin makes up for it.
    first = ClampToInt32(xLow + yLow - 1);
    last = ClampToInt32(xHigh + yHigh + 1);
}

RkHatchingPattern::~RkHatchingPattern() {
    // The array holds plain pointers, so each line must belong to exactly one pattern. Copies
    // therefore clone the lines.
    for (std::uint32_t i = 0; i < lines.size; ++i) {
        delete lines.data[i];
    }
}

RKG_DEFINE_KIND(RkHatchingPattern, kRkHatchingPatternType)

std::uint32_t RkHatchingPattern::GetPRCType() const { return 724; }

bool RkHatchingPattern::IsSame(const RkPattern& other) const {
    // The type test must come before the cast below.
    if (other.GetType() != GetType()) {
        return false;
    }
    const auto& hatching = static_cast<const RkHatchingPattern&>(other);
    if (hatching.lines.size != lines.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < lines.size; ++i) {
        if (!lines.data[i]->IsSame(*hatching.lines.data[i])) {
            return false;
        }
    }
    return true;
}

void RkHatchingPattern::CopyLinesOf(const RkHatchingPattern& other) {
    for (std::uint32_t i = 0; i < other.lines.size; ++i) {
        std::unique_ptr<RkHatchingPatternLine> copy(other.lines.data[i]->Clone());
        // AddLine takes the line only when it answers 0. The unique_ptr lets go just then and
        // deletes the copy otherwise.
        if (AddLine(copy.get()) == 0) {
            copy.release();
        }
    }
}

std::uint32_t RkHatchingPattern::SplitPRCBase(const RkUuid* fileStructureId, RkPattern** copy,
                                              RkPRCBaseWithFileStructure& record) const {
    RkHatchingPattern* bare = nullptr;
    // The lines are cloned only when the caller asks for a copy; otherwise a null pattern is
    // passed on.
    if (copy != nullptr) {
        bare = new RkHatchingPattern();
        bare->CopyLinesOf(*this);
    }
    return SplitInto(bare, fileStructureId, copy, record);
}

RkPattern* RkHatchingPattern::Clone() const {
    // The copy constructor brings over the pattern part alone, so the lines have to be added
    // separately.
    auto* const copy = new RkHatchingPattern(*this);
    copy->CopyLinesOf(*this);
    return copy;
}

std::uint32_t RkHatchingPattern::Create(RkHatchingPattern*& out) {
    out = new RkHatchingPattern();
    return out == nullptr ? kMissing : 0;
}

std::uint32_t RkHatchingPattern::AddLine(RkHatchingPatternLine* line) {
    if (line == nullptr) {
        return kMissing;
    }
    for (std::uint32_t i = 0; i < lines.size; ++i) {
        if (lines.data[i]->IsSame(*line)) {
            return kRefused;
        }
    }
    // Ownership passes here, after both refusals. A refused line is neither prepared nor deleted.
    lines.Append(line);
    line->Prepare();
    return 0;
}

const RkHatchingPatternLine& RkHatchingPattern::GetLine(std::uint32_t index) const {
    if (index >= lines.size) {
        RaiseStrongAssert();
    }
    return *lines.data[index];
}
