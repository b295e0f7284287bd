/*
 * Handles what markup representations share: placement, colour choice, text scale and the drawing
 * of a leader's end symbol. ComputeMarkupPlacement takes a plane from a position or, through an
 * installed hook, from the view, and stores a frame on it in the representation. CreateTexts
 * resets scale and colour, after which TakeRtfTextColor and ComputeDefaultTextScale fill only what
 * is still unset. Colours from parameters and texts travel as packed integers, lowest byte red,
 * with -1 for unset, and are split into bytes just before they are written.
 */
#include "markup/representation/RkKRiMarkup.h"

#include <cmath>

#include "base/hooks/RkInstalledHook.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/MarkupViewPlane.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/richtext/RtfReader.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace palvex::detail {

// Replaces the whole set of entries. Users test planePlacement before calling it, since the entry
// may be null.
void InstallMarkupViewAccess(const MarkupViewAccess& access) noexcept { InstalledHook<MarkupViewAccess>() = access; }

const MarkupViewAccess& MarkupViews() noexcept { return InstalledHook<MarkupViewAccess>(); }

}  // namespace palvex::detail

namespace {

// Lies outside the range of a three-byte colour, so it cannot be taken for one.
constexpr std::uint32_t kNoRtfColor = 0xFFFFFFFFu;

RkgCountedPtr<RkKRiPlacement> CopyOf(const RkgCountedPtr<RkKRiPlacement>& placement) {
    if (placement.IsNull()) {
        return RkgCountedPtr<RkKRiPlacement>();
    }
    return RkgCountedPtr<RkKRiPlacement>(new RkKRiPlacement(*placement.GetPointer()));
}

// A scale without magnitude counts as 1.0: the rules divide by it.
double UsableScale(double scale) { return std::fabs(scale) < 1e-12 ? 1.0 : scale; }

double ScaleFactor(const RkMarkupTessParam& parameters) {
    return parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
}

}  // namespace

RkKRiMarkup::RkKRiMarkup() noexcept = default;

// The two placements and the colour bytes are duplicated, so each object can change and free its
// own. textsDue is set to 1 whatever the source has.
RkKRiMarkup::RkKRiMarkup(const RkKRiMarkup& other)
    : RkKRi(other),
      SecondText(other.SecondText),
      Option(other.Option),
      SharedReferenceA(other.SharedReferenceA),
      SharedReferenceB(other.SharedReferenceB),
      Value3d(other.Value3d),
      Value2d(other.Value2d),
      SpacingUnit(other.SpacingUnit),
      frameFlag(other.frameFlag),
      colorIndex(other.colorIndex),
      frameType(other.frameType),
      textScale(other.textScale),
      textsDue(1),
      mainPlacement(CopyOf(other.mainPlacement)),
      placed(other.placed),
      sourceMarkup(other.sourceMarkup),
      secondPlacement(CopyOf(other.secondPlacement)) {
    if (other.ownColor != nullptr) {
        ownColor = new std::uint8_t[3]{other.ownColor[0], other.ownColor[1], other.ownColor[2]};
    }
}

// Narrower than the copy constructor: the target keeps its own placements, colour bytes,
// colorIndex and textScale.
RkKRiMarkup& RkKRiMarkup::operator=(const RkKRiMarkup& other) {
    if (&other == this) {
        return *this;
    }
    RkKRi::operator=(other);
    frameFlag = other.frameFlag;
    frameType = other.frameType;
    Option = other.Option;
    placed = other.placed;
    SecondText = other.SecondText;
    SharedReferenceA = other.SharedReferenceA;
    SharedReferenceB = other.SharedReferenceB;
    sourceMarkup = other.sourceMarkup;
    return *this;
}

RkKRiMarkup::~RkKRiMarkup() { delete[] ownColor; }

PALVEX_DEFINE_KRI_KIND(RkKRiMarkup, kKindMarkup)

RKG_DEFINE_CLONE(RkKRiMarkup, RkKRi)

const std::uint8_t* RkKRiMarkup::Color(const RkMarkupTessParam& parameters) const {
    return ownColor != nullptr ? ownColor : RkKRi::Color(parameters);
}

// The first value other than -1 wins: the forced colour, then colorIndex, then the default;
// failing all three, the base class decides. colorIndex holds a packed colour: with nothing
// forced, a value of 255 gives the bytes 255, 0, 0.
void RkKRiMarkup::ApplyColor(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                             std::uint8_t force) {
    std::int32_t c = parameters.ForcedTextColor;
    if (c == -1) {
        c = colorIndex;
    }
    if (c == -1) {
        c = parameters.DefaultTextColor;
    }
    if (c == -1) {
        RkKRi::ApplyColor(buffer, parameters, state, force);
        return;
    }
    const std::uint32_t value = static_cast<std::uint32_t>(c);
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8 & 0xFF),
                                 static_cast<std::uint8_t>(value >> 16 & 0xFF)};
    WriteColor(buffer, state, rgb, force);
}

// There is no fallback here: -1 leaves the colour now in force untouched.
void RkKRiMarkup::ApplySecondColor(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                   RkKGraphicState& state, std::uint8_t force) {
    if (parameters.SecondColor == -1) {
        return;
    }
    const std::uint32_t value = static_cast<std::uint32_t>(parameters.SecondColor);
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8 & 0xFF),
                                 static_cast<std::uint8_t>(value >> 16 & 0xFF)};
    WriteColor(buffer, state, rgb, force);
}

// Looks only at the forced colour; unlike ApplyColor it does not go on to colorIndex or the
// default.
void RkKRiMarkup::ApplyParameterColor(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                      RkKGraphicState& state, std::uint8_t force) {
    if (parameters.ForcedTextColor == -1) {
        return;
    }
    const std::uint32_t value = static_cast<std::uint32_t>(parameters.ForcedTextColor);
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8 & 0xFF),
                                 static_cast<std::uint8_t>(value >> 16 & 0xFF)};
    WriteColor(buffer, state, rgb, force);
}

bool RkKRiMarkup::GetPlacementAxes(RkgAxis2Placement& out) const {
    if (mainPlacement.IsNull()) {
        return false;
    }
    const RkgAxis2Placement& axes = mainPlacement->Axes;
    out.SetFrame(axes.GetOrigin(), axes.GetXDirection(), axes.GetYDirection(), axes.GetZDirection());
    return true;
}

RkMemoryManageableObject* RkKRiMarkup::GetPlacementReference() const {
    return mainPlacement.IsNull() ? nullptr : mainPlacement->Shared.GetPointer();
}

// Needs a main placement to exist already; SetPlacement makes one.
void RkKRiMarkup::SetPlacementReference(const RkgCountedPtr<RkMemoryManageableObject>& reference) {
    mainPlacement.Get()->Shared = reference;
}

void RkKRiMarkup::SetSourceMarkup(RkgCountedPtr<RkMarkup> markup) { sourceMarkup = markup; }

// A source without a placement leaves this object's as it is. The angle is cleared on the copy, so
// the source keeps its own.
void RkKRiMarkup::CopyPlacementFrom(const RkKRiMarkup& other) {
    if (other.mainPlacement.IsNull()) {
        return;
    }
    mainPlacement = CopyOf(other.mainPlacement);
    mainPlacement->Angle = 0.0f;
}

// Clears what an earlier reading left behind; otherwise TakeRtfTextColor could pick up an old
// colour or skip a new one. A FixedTextHeight of 0 leaves the scale to ComputeDefaultTextScale.
void RkKRiMarkup::CreateTexts(const RkMarkupTessParam& parameters) {
    textScale = parameters.FixedTextHeight;
    colorIndex = -1;
    RtfLastTextColor = kNoRtfColor;
}

void RkKRiMarkup::SetPlacement(const RkgAxis2Placement& axes,
                               const RkgCountedPtr<RkMemoryManageableObject>& reference) {
    mainPlacement = new RkKRiPlacement(axes, reference);
}

void RkKRiMarkup::SetAngle(float degrees) noexcept {
    if (mainPlacement.IsNull()) {
        ownAngle = degrees;
    } else {
        mainPlacement.GetPointer()->Angle = degrees;
    }
}

float RkKRiMarkup::GetAngle() const noexcept {
    return mainPlacement.IsNull() ? 0.0f : mainPlacement.GetPointer()->Angle;
}

void RkKRiMarkup::SetOwnColor(std::uint32_t value) {
    if (ownColor == nullptr) {
        ownColor = new std::uint8_t[3];
    }
    ownColor[0] = static_cast<std::uint8_t>(value & 0xFF);
    ownColor[1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
    ownColor[2] = static_cast<std::uint8_t>(value >> 16 & 0xFF);
}

// The first colour taken stays: once colorIndex is set, later calls change nothing until it is
// reset to -1, as CreateTexts does.
void RkKRiMarkup::TakeRtfTextColor() noexcept {
    if (RtfLastTextColor != kNoRtfColor && colorIndex == -1) {
        colorIndex = static_cast<std::int32_t>(RtfLastTextColor);
    }
}

// A textScale of 0 means not yet set. A divisor of 4 and an active scale of 2 give 10 / 4 * 2 = 5;
// a divisor of 0 counts as 1.
void RkKRiMarkup::ComputeDefaultTextScale(const RkMarkupTessParam& parameters) noexcept {
    if (textScale != 0.0f) {
        return;
    }
    textScale = static_cast<float>(10.0 / UsableScale(parameters.TextSizeDivisor) * ScaleFactor(parameters));
}

// The same rule from a base of 2, returned instead of stored: divisor 4 and scale 2 give 1. A
// fixed height is returned unscaled.
float RkKRiMarkup::ComputeSymbolTextScale(const RkMarkupTessParam& parameters) const noexcept {
    if (parameters.FixedTextHeight != 0.0f) {
        return parameters.FixedTextHeight;
    }
    const float base = 2.0f / static_cast<float>(UsableScale(parameters.TextSizeDivisor));
    return static_cast<float>(base * ScaleFactor(parameters));
}

// Returns -1 with nothing changed when neither the position nor the view yields a plane, else 0.
std::int32_t ComputeMarkupPlacement(RkKRiMarkup& representation, const RkMarkup& markup,
                                    const RkMarkupPosition* position, const RkMarkupTessParam& /*parameters*/,
                                    RkMatrix* out) {
    const RkgAxis2Placement* plane = nullptr;
    if (position != nullptr) {
        const RkgPlane* positionPlane = position->GetPlane();
        if (positionPlane != nullptr) {
            plane = positionPlane->GetPlacement();
        }
    }
    // The view is asked only when the position gave no plane; a position's offset still applies to
    // the view's plane.
    if (plane == nullptr && markup.GetView() != nullptr) {
        const palvex::detail::MarkupViewAccess& views = palvex::detail::MarkupViews();
        if (views.planePlacement != nullptr) {
            plane = views.planePlacement(*markup.GetView());
        }
    }
    if (plane == nullptr) {
        return -1;
    }
    const double offset = position != nullptr ? position->GetNormalOffset() : 0.0;
    const Point3& origin = plane->GetOrigin();
    const Point3& z = plane->GetZDirection();
    // Moves the origin along the plane's normal: origin (1, 2, 0), z (0, 0, 1) and offset 3 give
    // (1, 2, 3).
    const Point3 moved(origin.x + z.x * offset, origin.y + z.y * offset, origin.z + z.z * offset);
    RkgAxis2Placement local;
    // Unusable plane directions keep the default frame.
    (void)local.Initialize(moved, plane->GetXDirection(), plane->GetYDirection(), 0);
    const RkKwAxis2Placement axes(local);
    if (out != nullptr) {
        palvex::detail::PlacementMatrix(axes, *out);
    }
    RkgCountedPtr<RkKRiPlacement> placement(new RkKRiPlacement(axes, RkgCountedPtr<RkMemoryManageableObject>()));
    // Flag bit 0 sends the frame to the second placement and leaves the main one alone; placed is
    // set either way.
    if (markup.GetFlagBit0()) {
        representation.SetSecondPlacement(placement);
    } else {
        representation.SetMainPlacement(placement);
    }
    representation.SetPlaced(1);
    return 0;
}

// The code picks one of three forms: from 1 up a symbol of that number, at 0 an empty fixed-size
// block, below 0 a solid turned along direction. The colour is not put back afterwards, so a
// caller must expect a changed one in both buffer and state.
void DrawLeaderEndSymbol(RkMarkupTessData& buffer, RkKGraphicState& state, const double point[3],
                         const double normal[3], const double direction[3], std::int32_t code,
                         const std::uint8_t* color) {
    // -5 is the one negative code kept as passed; the others, -4 included, become
    // kDefaultEndSymbol.
    if (code < 0 && code != -5) {
        code = RkKRiMarkup::kDefaultEndSymbol;
    }
    const double directionLength =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    // Without a direction there is nothing to orient the solid by, so symbol 3 is used instead.
    if (code == -4 && directionLength < 1e-12) {
        code = 3;
    }
    double p[3] = {point[0], point[1], point[2]};
    state.Transform(p);
    if (color != nullptr) {
        const std::uint8_t* current = state.GetCurrentColor();
        if (current == nullptr || current[0] != color[0] || current[1] != color[1] || current[2] != color[2]) {
            const std::uint8_t r = color[0];
            const std::uint8_t g = color[1];
            const std::uint8_t b = color[2];
            buffer.SetColor(r, g, b);
            state.SetColor(r, g, b);
        }
    }
    const float px = static_cast<float>(p[0]);
    const float py = static_cast<float>(p[1]);
    const float pz = static_cast<float>(p[2]);
    if (code >= 1) {
        buffer.SetSymbol(px, py, pz, static_cast<std::uint32_t>(code));
        return;
    }
    if (code == 0) {
        const double normalLength = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        if (normalLength >= 1e-12) {
            buffer.BeginFixedSizeMode(px, py, pz);
            buffer.EndFixedSizeMode();
        }
        return;
    }
    // The direction is carried into the state's frame as a vector, then reversed, so z of the new
    // frame runs against it.
    double u[3] = {direction[0], direction[1], direction[2]};
    state.TransformVector(u);
    Point3 w(u[0], u[1], u[2]);
    (void)Vector3Normalize(w);
    w = Point3(-w.x, -w.y, -w.z);
    // Starts from a fresh state because the point goes to BeginFixedSizeMode already transformed;
    // the matrix has only to place the solid relative to it.
    RkKGraphicState local;
    RkMatrix frame;
    (void)frame.SetRotationFromZ(w);
    buffer.BeginFixedSizeMode(px, py, pz);
    local.MultMatrix(frame);
    // With -4, local z = 1 is brought onto the point; otherwise a half turn about y keeps z = 0
    // there and makes z run with the direction.
    if (code == -4) {
        local.Translate(0.0, 0.0, -1.0);
    } else {
        local.RotateY(-180.0);
    }
    buffer.BeginMatrix(local.GetMatrix());
    buffer.AddCylinder(static_cast<float>(0.25881904510252074), 0.0f, 1.0f);
    buffer.EndMatrix();
    buffer.EndFixedSizeMode();
}
