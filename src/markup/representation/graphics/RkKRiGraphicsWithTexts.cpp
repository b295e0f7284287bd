/*
 * Turns a markup with positioned texts into stored texts, positions, an anchor code and leaders,
 * then draws from that stored state. BuildFromMarkup comes first, because it sets the placement
 * that GetAnchor3d and GenerateGraphics refuse to work without. GenerateGraphics takes the anchor
 * from GetAnchor3d, turns the drawing state into the text plane, writes the texts and hands the
 * same anchor to the leaders. TessellateGraphics is a separate path that reads the drawing block
 * straight from the markup into graphicsTess, which copying and assignment leave out.
 */
#include "markup/representation/graphics/RkKRiGraphicsWithTexts.h"

#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/graphics/RkKRiGraphics.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RichTextFromRtf.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"

namespace {

constexpr std::uint32_t kGraphicsWithTextsType = 1000627;

}  // namespace

RkKRiGraphicsWithTexts::RkKRiGraphicsWithTexts(const RkKRiGraphicsWithTexts& other)
    : RkKRiLink(other), texts(other.texts), textPositions(other.textPositions), anchorCode(other.anchorCode) {}

RkKRiGraphicsWithTexts& RkKRiGraphicsWithTexts::operator=(const RkKRiGraphicsWithTexts& other) {
    if (&other != this) {
        RkKRiLink::operator=(other);
        texts = other.texts;
        textPositions = other.textPositions;
        anchorCode = other.anchorCode;
    }
    return *this;
}

RkKRiGraphicsWithTexts::~RkKRiGraphicsWithTexts() = default;

RKG_DEFINE_CLONE(RkKRiGraphicsWithTexts, RkKRi)

void RkKRiGraphicsWithTexts::SetTexts(const RkgArray<RkStringWithFont>& values) { texts = values; }

void RkKRiGraphicsWithTexts::SetTextPositions(const RkgArray<Point2>& values) {
    // GetTextPositions hands out this very array, and the Clear below would empty it before it
    // could be copied.
    if (&values == &textPositions) {
        return;
    }
    textPositions.Clear();
    textPositions.Reserve(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        textPositions.Append(values.data[i]);
    }
}

bool RkKRiGraphicsWithTexts::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    if (GetMainPlacement().IsNull()) {
        return false;
    }
    const Point3 origin = GetMainPlacement()->Axes.GetOrigin();
    out = origin;
    // Unlike the note's and the graphics' anchors, the parameter's ignore
    // flag is not consulted here.
    std::int32_t index = -1;
    const RkMarkupTessLeaderEntry* entry = parameters.GetUsableLeaderEntry(0, index);
    if (entry != nullptr && entry->ApplyMatrix != 0) {
        Matrix4TransformPoint(entry->Matrix, origin, out, true);
    }
    return true;
}

std::int32_t RkKRiGraphicsWithTexts::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                                     RkMarkupTessParam& parameters) {
    const RkMarkup* markup = markupPointer.GetPointer();
    if (markup == nullptr) {
        return -1;
    }
    // A markup without a position leaves the placement as it was; if that is null,
    // GenerateGraphics later draws nothing.
    if (const RkMarkupPosition* position = markup->GetPosition(); position != nullptr) {
        (void)ComputeMarkupPlacement(*this, *markup, position, parameters, nullptr);
    }
    // The cast below relies on this test. The placement step has already run by the time a wrong
    // kind raises.
    if (!markup->IsOfType(kGraphicsWithTextsType)) {
        RaiseStrongAssert();
    }
    const RkMarkupGraphicsWithTexts& graphics = static_cast<const RkMarkupGraphicsWithTexts&>(*markup);
    SetTexts(graphics.Texts());
    SetTextPositions(graphics.TextPositions());
    anchorCode = static_cast<std::int32_t>(markup->frameAttachCode);
    (void)BuildLeadersFromMarkup(markupPointer, parameters);
    // The placement and leader results are dropped, so 0 says no more than that the markup was
    // there and of the right kind.
    return 0;
}

void RkKRiGraphicsWithTexts::TessellateGraphics(RkgCountedPtr<RkMarkup> markup, RkMarkupTessParam& parameters) {
    if (markup.IsNull()) {
        RaiseStrongAssert();
    }
    // Another kind of markup is passed over quietly here, where BuildFromMarkup raises.
    if (markup->IsOfType(kGraphicsWithTextsType)) {
        const RkMarkupGraphicsWithTexts& graphics = static_cast<const RkMarkupGraphicsWithTexts&>(*markup);
        DrawGraphicsEntityBlock(graphics.GetGraphics(), graphicsTess, parameters, GetMainPlacement());
    }
}

void RkKRiGraphicsWithTexts::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                              RkKGraphicState& state) {
    if (texts.size != textPositions.size || GetMainPlacement().IsNull()) {
        return;
    }
    Point3 anchor;
    if (!GetAnchor3d(anchor, parameters, state)) {
        return;
    }
    RkMatrix m;
    GetMainPlacement()->GetMatrix(m, parameters);
    const double angle = GetMainPlacement()->Angle;
    state.PushMatrix();
    state.Translate(anchor.x, anchor.y, anchor.z);
    // The anchor has already moved the origin, so the matrix is to give its turn alone; its own
    // translation would otherwise come on top.
    m.SetTranslation(0.0, 0.0, 0.0);
    state.MultMatrix(m);
    state.RotateZ(angle);
    WriteColor(buffer, state, GetColor(), 0);
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        RkgCountedPtr<RkLinesRichText> tree = BuildRichTextFromRtf(texts.data[i], parameters, true);
        TakeRtfTextColor();
        if (tree.IsNull()) {
            continue;
        }
        // The push and pop around one text keep positions from adding up: with x values of 10 and
        // 20 the second text would otherwise stand at 30.
        state.PushMatrix();
        state.Translate(textPositions.data[i].x, textPositions.data[i].y, 0.0);
        DrawRichText(*tree, buffer, parameters, state, true, false, 0);
        (void)state.PopMatrix();
    }
    (void)state.PopMatrix();
    // The pops above have restored the caller's matrix, so the leaders are not turned with the
    // text plane.
    DrawGraphicsLeaders(*this, buffer, parameters, state, anchor);
}
