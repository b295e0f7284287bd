/*
 * Stacks lines of rich text into a block and draws them, along with a vertical separator element.
 * Each line is an element chain held by its first element, and its ascent, descent and height sit
 * at the same index in three parallel arrays. Layout fills these arrays and the block's totals,
 * and may add lines when one overflows; until it has run, the size queries answer zero. Draw then
 * walks the lines from the bottom up, using the stored metrics. The block also refers to a frame,
 * which it deletes only while frameOwned is set.
 */
#include "markup/richtext/RkLinesRichText.h"

#include <cmath>

#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RichTextFrames.h"
#include "markup/richtext/RkRichText.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// Tolerance under which an addend counts as 0 and a factor as 1.
constexpr double kZero = 1e-12;

float Larger(float first, float second) {
    return static_cast<double>(first) > static_cast<double>(second) ? first : second;
}

template <class T>
T& At(std::vector<T>& values, std::size_t i) {
    // An index past the end raises an assert instead of reading outside the vector; the arrays and
    // the line list are expected to stay the same length.
    if (i >= values.size()) {
        RaiseStrongAssert();
    }
    return values[i];
}

template <class T>
const T& At(const std::vector<T>& values, std::size_t i) {
    if (i >= values.size()) {
        RaiseStrongAssert();
    }
    return values[i];
}

// The first element of a line; a missing one raises.
RkBaseRichText& FirstOf(const std::vector<RkgCountedPtr<RkBaseRichText>>& lines, std::size_t i) {
    return *At(lines, i).Get();
}

}  // namespace

RkLinesRichText::RkLinesRichText(bool, float, std::uint32_t colorWord) : RkBaseRichText(colorWord, 0.0f) {}

RkLinesRichText::~RkLinesRichText() {
    // A frame handed in through SetFrame is borrowed and stays with its owner; only the copy made
    // by assignment is deleted here.
    if (frameOwned != 0) {
        palvex::detail::DeleteRichTextFrame(frame);
    }
}

void RkLinesRichText::SetFrame(RkKRiFrame* value) noexcept {
    // Setting the frame already held keeps its ownership, since deleting it first would leave a
    // dangling pointer. Any other value is held as borrowed.
    if (frameOwned != 0 && frame != value) {
        palvex::detail::DeleteRichTextFrame(frame);
        frameOwned = 0;
    }
    frame = value;
}

RkLinesRichText& RkLinesRichText::operator=(const RkLinesRichText& other) {
    if (&other == this) {
        return *this;
    }
    RkBaseRichText::operator=(other);
    frameFlag = other.frameFlag;
    laidOut = other.laidOut;
    ascents = other.ascents;
    descents = other.descents;
    heights = other.heights;
    // Copies the pointers, not the elements, so both blocks share the chains and a change to an
    // element shows in both.
    lines = other.lines;
    width = other.width;
    height = other.height;
    lastDescent = other.lastDescent;
    ruleFullWidth = other.ruleFullWidth;
    linesFontKey = other.linesFontKey;
    spacingAddend = other.spacingAddend;
    spacingFactor = other.spacingFactor;
    frameOffset = other.frameOffset;
    frameLineWidth = other.frameLineWidth;
    rulePlacement = other.rulePlacement;
    fixedWidth = other.fixedWidth;
    fixedHeight = other.fixedHeight;
    useFixedWidth = other.useFixedWidth;
    useFixedHeight = other.useFixedHeight;
    alignmentMode = other.alignmentMode;
    frameType = other.frameType;
    // The copy is taken before the old frame is deleted, so the source is still intact even if
    // both blocks point to the same frame.
    RkKRiFrame* copy = palvex::detail::CopyRichTextFrame(other.frame);
    if (frameOwned != 0) {
        palvex::detail::DeleteRichTextFrame(frame);
    }
    frame = copy;
    // From here on this block deletes the frame, whether or not the other block owned its own.
    frameOwned = 1;
    return *this;
}

bool RkLinesRichText::GetSize(float& outWidth, float& outHeight) const {
    if (laidOut == 0) {
        outWidth = 0.0f;
        outHeight = 0.0f;
        return false;
    }
    // A note's minimum or markup box size stands in for the laid-out size.
    outWidth = useFixedWidth != 0 ? fixedWidth : width;
    outHeight = useFixedHeight != 0 ? fixedHeight : height;
    return true;
}

float RkLinesRichText::Height() const { return laidOut != 0 ? height : 0.0f; }
float RkLinesRichText::Descent() const { return laidOut != 0 ? lastDescent : 0.0f; }
float RkLinesRichText::TextAngle() const { return laidOut != 0 ? largestAngle : 0.0f; }
float RkLinesRichText::Width() const { return laidOut != 0 ? width : 0.0f; }

float RkLinesRichText::FirstLineAscent() const {
    return laidOut != 0 && !ascents.empty() ? ascents.front() : 0.0f;
}

float RkLinesRichText::LastLineDescent() const {
    return laidOut != 0 && !descents.empty() ? descents.back() : 0.0f;
}

float RkLinesRichText::LineSpacing() const { return laidOut != 0 ? trailingDescent : 0.0f; }

void RkLinesRichText::Prepare() {}

float RkLinesRichText::LastLineAscent() const {
    return laidOut != 0 && !ascents.empty() ? ascents.back() : 0.0f;
}

float RkLinesRichText::FirstElementWidth(std::uint32_t line) const {
    if (laidOut == 0 || line >= lines.size() || !lines[line]) {
        return 0.0f;
    }
    return lines[line]->ElementWidth();
}

void RkLinesRichText::SetAlignment(std::uint32_t value) {
    // Goes to the first element of each line, the one Draw asks for the line's alignment. The base
    // version is not virtual, so a call through a base reference sets the block's own field
    // instead.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FirstOf(lines, i).SetAlignment(value);
    }
}

bool RkLinesRichText::GetLineSpacing(float& addend, float& factor) const {
    // False means plain spacing and leaves both outputs untouched, so callers set them to 0 and 1
    // beforehand.
    if (std::fabs(static_cast<double>(spacingAddend)) < kZero &&
        std::fabs(static_cast<double>(spacingFactor) - 1.0) < kZero) {
        return false;
    }
    addend = spacingAddend;
    factor = spacingFactor;
    return true;
}

void RkLinesRichText::SetLineSpacing(float addend, float factor) {
    spacingAddend = addend;
    spacingFactor = factor;
}

void RkLinesRichText::AddToLastLineHeight(float value) {
    if (heights.empty()) {
        RaiseStrongAssert();
    }
    // Changes the entry of the last line only; the block's total height is left as it is.
    heights.back() += value;
}

void RkLinesRichText::AddLine(const RkgCountedPtr<RkBaseRichText>& first) {
    lines.push_back(first);
    // Before a layout the arrays may be empty, as Layout sizes them itself. Afterwards they must
    // grow with the list; the new line counts as zero high until the next Layout.
    if (laidOut != 0) {
        ascents.push_back(0.0f);
        descents.push_back(0.0f);
        heights.push_back(0.0f);
    }
}

const RkgCountedPtr<RkBaseRichText>& RkLinesRichText::Line(std::uint32_t i) const { return At(lines, i); }
float RkLinesRichText::LineAscentAt(std::uint32_t i) const { return At(ascents, i); }
float RkLinesRichText::LineDescentAt(std::uint32_t i) const { return At(descents, i); }
float RkLinesRichText::LineHeightAt(std::uint32_t i) const { return At(heights, i); }

// The caller's state is not used: the lines share a local one, and the block reports its size
// through its own members and the returned width.
float RkLinesRichText::Layout(const RkMarkupTessParam& param, RichTextLayoutState&) {
    laidOut = 1;
    std::size_t n = lines.size();
    ascents.assign(n, 0.0f);
    descents.assign(n, 0.0f);
    heights.assign(n, 0.0f);
    width = 0.0f;
    height = 0.0f;
    lastDescent = 0.0f;
    trailingDescent = 0.0f;
    RichTextLayoutState state;
    for (std::size_t i = 0; i < n; ++i) {
        At(ascents, i) = 0.0f;
        At(descents, i) = 0.0f;
        At(heights, i) = 0.0f;
        state.lastLine = i + 1 == n ? 1 : 0;
        state.firstLine = i == 0 ? 1 : 0;
        const float w = FirstOf(lines, i).Layout(param, state);
        if (state.overflowElement) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i + 1), state.overflowElement);
            // Appending zeros is enough to keep the lengths equal, because the entries after i
            // have not been computed yet.
            ascents.push_back(0.0f);
            descents.push_back(0.0f);
            heights.push_back(0.0f);
            ++n;
        }
        lastDescent = state.descent;
        ascents[i] = state.ascent;
        descents[i] = state.descent;
        heights[i] = state.height;
        height += state.height;
        width = Larger(width, w);
        // The first line with a non-zero scale sets the block's; later lines and later layouts
        // then leave it alone.
        if (GetScale() == 0.0f) {
            SetScale(state.scale);
        }
        // Without this the overflow element would be inserted again after the following line, and
        // the largest ascent and descent would carry over.
        state.Reset();
    }
    // With option 0x10 set and 0x20 clear, the last line loses its descent unless it is rich
    // content. A height of 15 with descent 4 becomes 11, and LineSpacing() then reports the 4.
    if ((param.Options & 0x10) != 0 && (param.Options & 0x20) == 0 && n > 0 &&
        !FirstOf(lines, n - 1).IsRichContent()) {
        heights[n - 1] -= descents[n - 1];
        height -= descents[n - 1];
        trailingDescent = descents[n - 1];
    }
    // Runs after the line loop, so it covers inserted lines as well. Starting from 0 means that
    // negative angles alone give 0.
    largestAngle = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        largestAngle = Larger(largestAngle, FirstOf(lines, i).TextAngle());
    }
    float addend = 0.0f;
    float factor = 1.0f;
    // The n >= 2 test also keeps n - 1 from wrapping around on an empty block.
    if (GetLineSpacing(addend, factor) && n >= 2) {
        // Starts at the line above the last one, since extra space goes between lines and not
        // below the block.
        for (std::size_t k = n - 1; k-- > 0;) {
            if (FirstOf(lines, k).IsRichContent()) {
                continue;
            }
            // An addend replaces the factor rather than combining with it. Without one, descent 4
            // and factor 1.5 add 4 x 0.5 = 2 to the line and to the block height.
            const float extra = std::fabs(static_cast<double>(addend)) < kZero ? descents[k] * (factor - 1.0f) : addend;
            heights[k] += extra;
            height += extra;
        }
    }
    return width;
}

void RkLinesRichText::AppendLines(const RkStringWithFont& text, RkMarkupTessParam& param, float textScale) {
    const RkgCountedPtr<RkLinesRichText> appended = CreateRichText(text, param, textScale, 0.0f);
    if (!appended) {
        return;
    }
    float w = 0.0f;
    float h = 0.0f;
    appended->GetSize(w, h);
    // Taken before any line is added, so m - 1 stays the index of the line just above the join.
    const std::size_t m = lines.size();
    // Appending extends the line below the last one: there must be one.
    if (m == 0) {
        RaiseStrongAssert();
    }
    // The value arrays follow the line list even before a layout.
    ascents.resize(m, 0.0f);
    descents.resize(m, 0.0f);
    heights.resize(m, 0.0f);
    for (std::uint32_t i = 0; i < appended->LineCount(); ++i) {
        lines.push_back(appended->Line(i));
        // These getters check their index, so the appended block must have its metrics filled or
        // this raises. The values are taken over without a new layout.
        ascents.push_back(appended->LineAscentAt(i));
        descents.push_back(appended->LineDescentAt(i));
        heights.push_back(appended->LineHeightAt(i));
    }
    if ((param.Options & 0x10) != 0) {
        // These defaults stand when GetLineSpacing returns false.
        float factor = 1.0f;
        float addend = 0.0f;
        GetLineSpacing(addend, factor);
        const float x = (descents.empty() ? 0.0f : descents.back()) * factor;
        height += x;
        heights[m - 1] += x;
    }
    width = Larger(width, w);
    height += h;
}

void RkLinesRichText::DrawRule(std::uint32_t line, RkMarkupTessData& data, const RkMarkupTessParam& param,
                               RkKGraphicState& graphics) const {
    const std::size_t n = lines.size();
    // Placement 1 puts the rule at the first line and 2 at the last; other values draw none. A
    // block of one line satisfies either.
    const bool placed = (rulePlacement == 1 && line == 0) || (rulePlacement == 2 && line + 1 == n);
    if (!placed || frame == nullptr || palvex::detail::RichTextFrameType(*frame) != 0) {
        return;
    }
    const float length = ruleFullWidth != 0 ? width : FirstOf(lines, line).Width();
    // Written in this form so that a length that is not a number is rejected along with zero and
    // negative ones.
    if (!(length > 0.0f)) {
        return;
    }
    float x = 0.0f;
    float y = 0.0f;
    // The rule starts at the frame's origin, not at the pen; the line affects only whether it is
    // drawn and how long it is.
    palvex::detail::RichTextFrameOrigin(*frame, x, y);
    RkMarkupTessData* target = &data;
    // With separate buffers the rule goes to the first leader buffer if there is one, otherwise to
    // the same data as the text.
    if (param.SeparateBuffers != 0 && param.LeaderBuffers.size != 0 && param.LeaderBuffers[0]) {
        target = param.LeaderBuffers[0].GetPointer();
    }
    target->BeginPolyLine();
    const double* start = graphics.TransformPoint(x, y, 0.0);
    target->AddPolyLinePoint(static_cast<float>(start[0]), static_cast<float>(start[1]), static_cast<float>(start[2]));
    const double* end = graphics.TransformPoint(static_cast<double>(x + length), y, 0.0);
    target->AddPolyLinePoint(static_cast<float>(end[0]), static_cast<float>(end[1]), static_cast<float>(end[2]));
    target->EndPolyLine();
}

void RkLinesRichText::Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                           RichTextDrawState& pen) {
    const float x0 = pen.penX;
    const float y0 = pen.penY;
    // A block never laid out has no line metrics (a table cell whose table
    // had no font): it draws no line.
    const std::size_t n = laidOut != 0 ? lines.size() : 0;
    if (pen.drawMode == 0 || pen.drawMode == 1) {
        // The pen starts at the bottom of the block, so the last line is drawn first. With heights
        // 10 and 12, ascents 7 and 8 and a start at 0, the lower baseline is at 4, the upper one
        // at 15 and the top at 22.
        for (std::size_t k = n; k-- > 0;) {
            RkBaseRichText& first = FirstOf(lines, k);
            pen.penX = x0;
            const float lineWidth = first.Width();
            const std::uint32_t lineAlignment = first.Alignment();
            if (lineAlignment == 1) {
                // In a block 20 wide, a line of 12 starts 4 to the right when centred and 8 when
                // right-aligned.
                pen.penX += (width - lineWidth) / 2.0f;
            } else if (lineAlignment == 2) {
                pen.penX += width - lineWidth;
            }
            // Moves from the line's bottom to its baseline; adding the ascent after drawing
            // completes the step of one line height.
            pen.penY = pen.penY + (At(heights, k) - At(ascents, k));
            pen.lineDescent = lastDescent;
            // Skipping elements still moves the pen, and rules and the box are still drawn.
            if (pen.skipElements == 0) {
                first.Draw(data, param, graphics, pen);
            }
            if (pen.drawMode == 0) {
                DrawRule(static_cast<std::uint32_t>(k), data, param, graphics);
            }
            pen.penY = pen.penY + At(ascents, k);
        }
        // The box encloses the laid-out width and height, not the fixed sizes that GetSize may
        // report. It is drawn in text-only mode too, and a line width of 0 is passed as 1.
        if (frameFlag != 0) {
            DrawRichTextFrame(color, data, param, graphics, x0, x0 + width, y0, height,
                              frameLineWidth == 0 ? 1u : frameLineWidth, GetScale(), frameOffset);
        }
    } else if (pen.drawMode == 2) {
        for (std::size_t k = n; k-- > 0;) {
            DrawRule(static_cast<std::uint32_t>(k), data, param, graphics);
        }
    }
    // Undoes the climb through the lines, so the base call starts from the block's original
    // height.
    pen.penY = y0;
    RkBaseRichText::Draw(data, param, graphics, pen);
}

RkSeparatorRichText::RkSeparatorRichText(std::uint32_t colorWord, float height) : RkBaseRichText(colorWord, height) {}

RkSeparatorRichText::~RkSeparatorRichText() = default;

void RkSeparatorRichText::Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                               RichTextDrawState& pen) {
    const bool colored = PushElementColor(data, graphics);
    data.BeginPolyLine();
    // The bar rises from the pen by textHeight and the pen is not advanced, so a separator takes
    // up no width of its own here.
    const double* bottom = graphics.TransformPoint(pen.penX, pen.penY, 0.0);
    data.AddPolyLinePoint(static_cast<float>(bottom[0]), static_cast<float>(bottom[1]), static_cast<float>(bottom[2]));
    const double* top = graphics.TransformPoint(pen.penX, static_cast<double>(pen.penY + textHeight), 0.0);
    data.AddPolyLinePoint(static_cast<float>(top[0]), static_cast<float>(top[1]), static_cast<float>(top[2]));
    data.EndPolyLine();
    // Popped only if something was pushed; an element without colour leaves the stack alone.
    if (colored) {
        PopElementColor(data, graphics);
    }
    RkBaseRichText::Draw(data, param, graphics, pen);
}

bool RkSeparatorRichText::IsSeparator() const { return true; }

void RkSeparatorRichText::Prepare() {}
