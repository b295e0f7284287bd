/*
 * Draws a rich-text note with a minimum size taken from the request, and separately its drawing
 * block. GenerateGraphics sets the size and the reader's note mode, then leaves the drawing to
 * RkKRiNote; DrawGraphicsBlock fills blockBuffer, which GenerateGraphics does not touch.
 */
#include "markup/representation/notes/RkKRiNoa.h"

#include "markup/RkMarkup.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/representation/graphics/RkKRiGraphics.h"
#include "markup/richtext/RtfReader.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"

namespace {

constexpr std::uint32_t kNoaMarkupType = 1000640;

// Note mode for the whole drawing, cleared on every exit so a throwing
// layout cannot leave it set for the next markup.
class NoteModeForDrawing {
public:
    NoteModeForDrawing() noexcept { RtfNoteMode = 1; }
    // Writes 0, not the earlier value, so an inner scope that ends also ends the mode for an outer
    // one.
    ~NoteModeForDrawing() { RtfNoteMode = 0; }
    NoteModeForDrawing(const NoteModeForDrawing&) = delete;
    NoteModeForDrawing& operator=(const NoteModeForDrawing&) = delete;
};

}  // namespace

RkKRiNoa& RkKRiNoa::operator=(const RkKRiNoa& other) {
    if (&other != this) {
        RkKRiNote::operator=(other);
    }
    return *this;
}

RkKRiNoa::~RkKRiNoa() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiNoa, kKindNoa)

RKG_DEFINE_CLONE(RkKRiNoa, RkKRi)

void RkKRiNoa::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) {
    if (GetMainPlacement().IsNull()) {
        return;
    }
    const RkMarkup* source = GetSourceMarkup().GetPointer();
    if (source != nullptr && source->IsOfType(kNoaMarkupType) &&
        (static_cast<const RkMarkupNoa*>(source)->ownFlagWord & 1u) == 0) {
        const Box2 box = parameters.MarkupBox;
        // A box from (2, 1) to (12, 5) gives 10 by 4; an inverted box leaves the earlier minimum
        // in place.
        if (box.max.x >= box.min.x && box.max.y >= box.min.y) {
            SetMinimumSize(static_cast<float>(box.max.x - box.min.x), static_cast<float>(box.max.y - box.min.y));
        }
    }
    // Has to be a named local: a temporary would clear the mode before the next line draws.
    const NoteModeForDrawing noteMode;
    RkKRiNote::GenerateGraphics(buffer, parameters, state);
}

std::int32_t RkKRiNoa::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) {
    // The note's 1 (text without lines) and 2 (another kind) both become -1.
    return RkKRiNote::BuildFromMarkup(markup, parameters) != 0 ? -1 : 0;
}

void RkKRiNoa::DrawGraphicsBlock(RkgCountedPtr<RkMarkup> markup, RkMarkupTessParam& parameters) {
    if (markup.IsNull()) {
        RaiseStrongAssert();
    }
    if (markup->IsOfType(kNoaMarkupType)) {
        const RkMarkupNoa& noa = static_cast<const RkMarkupNoa&>(*markup);
        DrawGraphicsEntityBlock(noa.graphics.GetPointer(), blockBuffer, parameters, GetMainPlacement());
    }
}
