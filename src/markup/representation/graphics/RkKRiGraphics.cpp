/*
 * Places a position point as the anchor for leaders, and separately draws a markup's block. The
 * two paths write to different places: GenerateGraphics fills the buffer it is handed, while
 * TessellateGraphics fills graphicsBuffer, a member of the object. SetPositionPoint supplies the
 * point that GetAnchor3d reads, and the main placement orients both the leaders and the block.
 */
#include "markup/representation/graphics/RkKRiGraphics.h"

#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"

namespace {

constexpr std::uint32_t kGraphicsMarkupType = 1000624;

}  // namespace

void DrawGraphicsLeaders(RkKRiLink& representation, RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                         RkKGraphicState& state, const Point3& anchor) {
    const std::uint8_t* color = representation.Color(parameters);
    Point3 normal;
    if (representation.HasContent()) {
        normal = representation.GetMainPlacement()->Axes.GetZDirection();
    }
    // TextScale counts only while UseTextScale is set: an ArrowSize of 2 with a TextScale of 3
    // gives 6, or 2 with the switch at 0.
    const double scale = parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
    const float size = static_cast<float>(parameters.ArrowSize * scale);
    (void)representation.LinkPart().DrawLeaders(buffer, parameters, state, anchor, representation.LineColor(parameters),
                                                 color, size, 1, normal, nullptr, nullptr, 1, nullptr);
}

RkKRiGraphics& RkKRiGraphics::operator=(const RkKRiGraphics& other) {
    if (&other != this) {
        RkKRiLink::operator=(other);
        positionPoint = other.positionPoint;
    }
    return *this;
}

RkKRiGraphics::~RkKRiGraphics() = default;

RKG_DEFINE_CLONE(RkKRiGraphics, RkKRi)

bool RkKRiGraphics::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    // Set first, so the raw position stands when no entry is usable or its matrix is not to be
    // applied.
    out = positionPoint;
    std::int32_t index = -1;
    const RkMarkupTessLeaderEntry* entry = parameters.GetUsableLeaderEntry(0, index);
    if (parameters.IgnoreEntryMatrix == 0 && entry != nullptr && entry->ApplyMatrix != 0) {
        Matrix4TransformPoint(entry->Matrix, positionPoint, out, true);
    }
    return true;
}

void RkKRiGraphics::SetPositionPoint(const Point3& point, std::uint8_t) { positionPoint = point; }

void RkKRiGraphics::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                     RkKGraphicState& state) {
    Point3 anchor;
    if (!GetAnchor3d(anchor, parameters, state)) {
        return;
    }
    DrawGraphicsLeaders(*this, buffer, parameters, state, anchor);
}

std::int32_t RkKRiGraphics::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) {
    if (markup.IsNull()) {
        return -1;
    }
    (void)BuildLeadersFromMarkup(markup, parameters);
    return 0;
}

// Nothing here empties graphicsBuffer, so a second call adds to what the first one drew.
void RkKRiGraphics::TessellateGraphics(RkgCountedPtr<RkMarkup> markup, RkMarkupTessParam& parameters) {
    if (markup.IsNull()) {
        RaiseStrongAssert();
    }
    if (markup->IsOfType(kGraphicsMarkupType)) {
        // The static_cast has no check of its own; it relies on the type test just above.
        const RkMarkupGraphics& graphics = static_cast<const RkMarkupGraphics&>(*markup);
        DrawGraphicsEntityBlock(graphics.GetGraphics(), graphicsBuffer, parameters, GetMainPlacement());
    }
}
