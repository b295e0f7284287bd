/*
 * Turns a roughness markup into the field texts, codes, leader points and arrows that the symbol
 * is later drawn from. BuildFromMarkup is the main path: it copies the codes, collects eleven
 * texts, fills empty ones from the numeric values, passes them through SetField, then places the
 * symbol and reads its leaders. Its outcome depends on order, since the codes and fields are
 * already replaced when a missing position or a bad first leader makes it return -1. Anchor and
 * leader points share one list, whose first point carries the arrow and whose last point is where
 * the symbol sits.
 */
#include "markup/representation/symbols/roughness/RkKRiRoughness.h"

#include <cmath>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/representation/MarkupViewPlane.h"
#include "markup/representation/RkRepresentationCreation.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/symbols/SymbolDrawing.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgProjectPointTo2D.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace {

// 60 degrees in radians, the opening the arrow constructor is handed.
constexpr float kArrowOpening = 1.0471976f;

// A null text pointer and an empty string both count as blank. Only the plain space does so among
// characters, so a single tab makes the text non-blank.
bool IsBlankOnly(const RkString& text) {
    const RkWChar* units = text.GetText();
    if (units == nullptr) {
        return true;
    }
    for (; *units != 0; ++units) {
        if (*units != u' ') {
            return false;
        }
    }
    return true;
}

}  // namespace

RkKRiRoughness::RkKRiRoughness() noexcept { SetFlags(GetFlags() | kFlagNote); }

RkKRiRoughness::RkKRiRoughness(std::uint32_t extension, std::uint32_t symbol, std::uint32_t lay) noexcept
    : RkKRiRoughness() {
    SetCodes(extension, symbol, lay);
}

// Positions and both kinds of rich text are left out of the list on purpose and start at their
// defaults. The arrow is shared through its counted pointer, which works because AddLeaderPoint
// only ever creates an arrow and never changes one.
RkKRiRoughness::RkKRiRoughness(const RkKRiRoughness& other)
    : RkKRiLink(other),
      extensionWidth(other.extensionWidth),
      layWidth(other.layWidth),
      optionFlags(other.optionFlags),
      anchor(other.anchor),
      leaderPoints(other.leaderPoints),
      leaderArrow(other.leaderArrow),
      symbolKind(other.symbolKind),
      layCode(other.layCode),
      // Kept, unlike the rich texts: a copy without it would draw another
      // lay symbol than its source.
      layText(other.layText),
      extensionKind(other.extensionKind),
      anchorCode(other.anchorCode),
      inverted(other.inverted) {
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        fields[i] = other.fields[i];
        widths[i] = other.widths[i];
    }
    // This constructor does not run the default one, so the flag has to be set here as well.
    SetFlags(GetFlags() | kFlagNote);
}

RkKRiRoughness& RkKRiRoughness::operator=(const RkKRiRoughness& other) {
    if (&other == this) {
        return *this;
    }
    RkKRiLink::operator=(other);
    extensionWidth = other.extensionWidth;
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        fields[i] = other.fields[i];
        widths[i] = other.widths[i];
    }
    layWidth = other.layWidth;
    optionFlags = other.optionFlags;
    anchor = other.anchor;
    leaderPoints = other.leaderPoints;
    leaderArrow = other.leaderArrow;
    symbolKind = other.symbolKind;
    layCode = other.layCode;
    extensionKind = other.extensionKind;
    anchorCode = other.anchorCode;
    inverted = other.inverted;
    return *this;
}

RkKRiRoughness::~RkKRiRoughness() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiRoughness, kKindRoughness)

RKG_DEFINE_CLONE(RkKRiRoughness, RkKRi)

bool RkKRiRoughness::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    return palvex::detail::PlacedAnchor(*this, anchor, parameters, out);
}

// Before a draw this is the anchor as it was set; GenerateGraphics then overwrites it with the one
// shifted by the anchor code, so the answer can differ afterwards.
bool RkKRiRoughness::GetAnchor2d(double& x, double& y) const {
    x = anchor.x;
    y = anchor.y;
    return true;
}

// The kind -1 appends the point without creating an arrow. Each call adds another point, so the
// anchor has to be set after the other leader points to end up last.
void RkKRiRoughness::SetAnchor2d(const Point2& point) {
    anchor = point;
    (void)AddLeaderPoint(point, -1);
}

// GenerateGraphics begins by copying Value2d back into the anchor, so an anchor that was set but
// not handed over here is lost at the draw.
void RkKRiRoughness::ApplyPositionPoint() { Value2d = anchor; }

void RkKRiRoughness::SetCodes(std::uint32_t extension, std::uint32_t symbol, std::uint32_t lay) noexcept {
    extensionKind = extension;
    symbolKind = symbol;
    layCode = lay;
}

bool RkKRiRoughness::SetField(std::uint32_t index, const RkStringWithFont& text) {
    if (index >= kFieldCount) {
        return false;
    }
    if (IsBlankOnly(text)) {
        fields[index] = RkStringWithFont(RkString(u""));
        fields[index].SetFont(RkString(u""));
    } else {
        fields[index] = text;
    }
    // The stored field is tested, not the argument: a blanks-only text has just become empty and
    // so does not raise the flag.
    if ((index == 7 || index == 8) && !fields[index].IsEmpty()) {
        optionFlags = static_cast<std::uint8_t>(optionFlags | kToleranceFields);
    }
    return true;
}

// The point is appended before the kind is looked at, so a false answer still leaves it in the
// list. Once an arrow exists, later kinds are ignored and the answer is true.
bool RkKRiRoughness::AddLeaderPoint(const Point2& point, std::int32_t arrowKind) {
    (void)leaderPoints.Append(point);
    if (arrowKind < 0 || !leaderArrow.IsNull()) {
        return true;
    }
    // Only the low byte decides: 256 becomes 0 and is accepted, while 276 becomes 20 and is
    // refused.
    const std::uint8_t kind = static_cast<std::uint8_t>(arrowKind & 0xFF);
    if (kind >= 20) {
        return false;
    }
    leaderArrow = new RkKRiArrow(kind, 1.0f, kArrowOpening);
    return true;
}

// Two points are the least that form a leader segment; a lone point is no more than the anchor
// that SetAnchor2d appended.
bool RkKRiRoughness::HasBaseLine() const noexcept {
    return (optionFlags & kBaseLineNeedsLeader) == 0 || leaderPoints.Size() >= 2;
}

// The lower bound is open and the upper one closed: 90 stays upright, 270 is turned.
// GenerateGraphics repeats this test itself, so both must change together.
bool RkKRiRoughness::IsUpsideDown() const noexcept {
    const float angle = GetAngle();
    return angle > 90.0f && angle <= 270.0f;
}

// The answer is the index in the table, so the order of the entries is part of the contract:
// BuildFromMarkup takes 0 to 3 as inch based. The tolerance is absolute and far below the gaps
// between entries, so at most one can match; 304.8 gives 1, and 2.0 gives kUnknownUnit.
std::int32_t RkKRiRoughness::ClassifyUnitSize(double millimetres) noexcept {
    static constexpr double kSizes[] = {25.4, 304.8, 914.4, 1609344.0, 0.001, 1.0, 10.0, 1000.0, 1000000.0};
    for (std::int32_t code = 0; code < 9; ++code) {
        if (std::fabs(millimetres - kSizes[code]) < 1e-6) {
            return code;
        }
    }
    return kUnknownUnit;
}

namespace {

// The value printed with the number format, or empty below 1e-12 when tested.
RkString PrintValue(const RkString& format, double value, bool testZero) {
    // An empty result means "no value" to the callers. The zero test sees the value after scaling,
    // not the raw one.
    RkString out;
    if (testZero && std::fabs(value) < 1e-12) {
        return out;
    }
    out.Format(format.GetText(), value);
    return out;
}

// The plane 3D points of the attached leader are projected onto: the view's
// annotation plane, else the position's plane.
const RkgAxis2Placement* ProjectionAxes(const RkMarkup& markup, RkMarkupPosition& position) {
    // A view without a usable plane falls through to the position's plane. The result can still be
    // null, and the caller then skips points that have no plane coordinates.
    if (markup.GetView() != nullptr) {
        const palvex::detail::MarkupViewAccess& views = palvex::detail::MarkupViews();
        if (views.planePlacement != nullptr) {
            const RkgAxis2Placement* axes = views.planePlacement(*markup.GetView());
            if (axes != nullptr) {
                return axes;
            }
        }
    }
    const RkgPlane* plane = position.GetPlane();
    return plane != nullptr ? plane->GetPlacement() : nullptr;
}

}  // namespace

std::int32_t RkKRiRoughness::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                             RkMarkupTessParam& parameters) {
    if (markupPointer.IsNull()) {
        return -1;
    }
    // The static_cast below is valid only for a roughness markup, so the class is checked first.
    if (!markupPointer->IsRoughnessMarkup()) {
        RaiseStrongAssert();
    }
    const RkMarkupRoughness& markup = static_cast<const RkMarkupRoughness&>(*markupPointer);
    extensionKind = markup.code4;
    symbolKind = markup.code2 & 0x0F;
    layText = markup.extraTextA;
    layCode = markup.code3;

    // Markup fields 1 to 6 go to slots 0 to 5, and fields 7 and 8 to slots 9 and 10. Slots 7 and 8
    // stay empty here, because the signed tolerance values are their only source.
    RkStringWithFont texts[kFieldCount];
    for (std::uint32_t i = 0; i < 6; ++i) {
        texts[i] = markup.GetField(i + 1);
    }
    texts[6] = markup.extraTextB;
    texts[9] = markup.GetField(7);
    texts[10] = markup.GetField(8);

    const RkRoughnessValues* values = markup.values.GetPointer();
    if (values != nullptr) {
        double lengthFactor = 1.0;
        double valueFactor = 1000.0;
        const std::int32_t unitMode = static_cast<std::int32_t>(values->unitCode);
        // Only in this mode do the model unit and the drawing scale count. With a divisor of 1, an
        // inch based unit prints a length of 12.7 as 0.5 and a roughness value of 0.0016 as about
        // 63; otherwise the latter prints as 1.6.
        if (unitMode == -1) {
            const std::int32_t code = ClassifyUnitSize(parameters.ModelUnitFactor);
            if (code >= 0 && code <= 3) {
                lengthFactor = 1.0 / 25.4;
                valueFactor = 1000.0 / 25.4 * 1000.0;
            }
            // Unknown sizes follow the drawing scale too, so every value
            // does.
            lengthFactor *= parameters.TextSizeDivisor;
            valueFactor *= parameters.TextSizeDivisor;
        } else if (unitMode == 2) {
            lengthFactor = 25.4;
        }
        RkString format;
        // The doubled percent sign survives this first formatting: a decimal count of 2 gives
        // "%.2f", which PrintValue then applies.
        format.Format(u"%%.%df", GetDecimalCount(values->precision));
        const double* v = values->values;
        struct Source {
            std::uint32_t field;
            double value;
            double factor;
        };
        const Source sources[] = {{0, v[3], valueFactor},
                                  {1, v[4], valueFactor},
                                  {2, v[0], lengthFactor},
                                  {4, v[6], lengthFactor},
                                  {5, v[5], lengthFactor}};
        // A text given in the markup wins over the number; only empty slots are filled, and a zero
        // value leaves them empty.
        for (const Source& source : sources) {
            if (texts[source.field].IsEmpty()) {
                const RkString printed = PrintValue(format, source.value * source.factor, true);
                if (!printed.IsEmpty()) {
                    texts[source.field] = RkStringWithFont(printed);
                }
            }
        }
        // A limit of zero counts as absent. With one decimal and a factor of 1, limits 0.8 and 2.5
        // give "0.8 - 2.5", 0.8 alone gives "0.8", and 2.5 alone gives "- 2.5".
        if (texts[3].IsEmpty()) {
            const RkString low = PrintValue(format, v[7] * lengthFactor, true);
            const RkString high = PrintValue(format, v[8] * lengthFactor, true);
            RkString range;
            if (!low.IsEmpty() && !high.IsEmpty()) {
                range.Format(u"%s - %s", low.GetText(), high.GetText());
            } else if (!low.IsEmpty()) {
                range = low;
            } else if (!high.IsEmpty()) {
                range.Format(u"- %s", high.GetText());
            }
            if (!range.IsEmpty()) {
                texts[3] = RkStringWithFont(range);
            }
        }
        if (markup.code1 != 0) {
            for (std::uint32_t k = 0; k < 2; ++k) {
                // A negative zero prints as "+0", not "+-0".
                const double product = v[1 + k] * lengthFactor;
                const double value = product == 0.0 ? 0.0 : product;
                // Zero is printed here, unlike in the other fields, since a tolerance of zero is a
                // real statement. With two decimals, 0.05 gives "+0.05", 0 gives "+0.00", and
                // -0.02 keeps its own sign.
                const RkString printed = PrintValue(format, value, false);
                RkString signedText;
                if (value >= 0.0) {
                    signedText.Format(u"+%s", printed.GetText());
                } else {
                    signedText = printed;
                }
                texts[7 + k] = RkStringWithFont(signedText);
            }
        }
    }
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        (void)SetField(i, texts[i]);
    }
    anchorCode = markup.frameAttachCode;
    inverted = markup.secondFlag;
    // The same code holds the symbol kind in its low four bits and this switch in the next. The
    // flag is set or cleared explicitly so that a rebuild does not keep the former state, while
    // the other option bits stay.
    if ((markup.code2 & 0x10) != 0) {
        optionFlags = static_cast<std::uint8_t>(optionFlags | kBaseLineNeedsLeader);
    } else {
        optionFlags = static_cast<std::uint8_t>(optionFlags & ~kBaseLineNeedsLeader);
    }

    RkMarkupPosition* position = markup.GetPosition();
    if (position == nullptr) {
        return -1;
    }
    const RkgArray<RkgCountedPtr<RkMarkupLeader>>& leaders = markup.Leaders();
    if (leaders.size == 0) {
        (void)ComputeMarkupPlacement(*this, markup, position, parameters, nullptr);
        return 0;
    }
    const RkMarkupLeader& leader = *leaders[0].Get();
    const RkgArray<RkgCountedPtr<RkMarkupPosition>>& points = leader.Positions();
    if (points.size == 0 || points[0].Get()->GetPlane() == nullptr) {
        return -1;
    }
    (void)ComputeMarkupPlacement(*this, markup, points[0].GetPointer(), parameters, nullptr);
    // The order is reversed because the arrow is drawn at the first stored point and the draw
    // replaces the last one with the anchor: positions p0, p1, p2 are stored as p2, p1, p0. Kind 0
    // is passed each time, but only the first call creates the arrow.
    for (std::uint32_t k = points.size; k-- > 0;) {
        const double* uv = points[static_cast<std::int32_t>(k)].Get()->GetPlaneCoordinates();
        if (uv != nullptr) {
            (void)AddLeaderPoint(Point2(uv[0], uv[1]), 0);
        }
    }
    const RkgCountedPtr<RkMarkupLeader>& attached = leader.GetNextLeader();
    if (!attached.IsNull()) {
        const RkgAxis2Placement* axes = ProjectionAxes(markup, *position);
        const RkgArray<RkgCountedPtr<RkMarkupPosition>>& more = attached->Positions();
        // Reversed like the main leader, as LinkArrow is also drawn at the start of its points.
        // Points lacking plane coordinates are projected from 3D instead of being dropped,
        // provided there are axes.
        for (std::uint32_t k = more.size; k-- > 0;) {
            RkMarkupPosition& at = *more[static_cast<std::int32_t>(k)].Get();
            const double* uv = at.GetPlaneCoordinates();
            if (uv != nullptr) {
                (void)LinkPoints.Append(Point2(uv[0], uv[1]));
            } else if (axes != nullptr) {
                Point3 p;
                (void)at.GetPoint3d(p);
                (void)LinkPoints.Append(RkgProjectPointTo2D(*axes, p));
            }
        }
        const RkLeaderSymbol* symbol = attached->GetEndSymbol().GetPointer();
        if (symbol != nullptr) {
            const std::int32_t kind = ConvertLeaderSymbolToArrowKind(static_cast<std::int32_t>(symbol->Kind()));
            LinkArrow = new RkKRiArrow(static_cast<std::uint8_t>(kind & 0xFF), 1.0f, kArrowOpening);
        }
        // The flag is 1 only while no bit from the sixth up is set: a selector of 31 gives 1, and
        // 32 gives 0.
        LinkEndFlag = (static_cast<std::int32_t>(attached->GetStubSelector()) >> 5) == 0 ? 1 : 0;
    }
    return 0;
}

namespace palvex::detail {

// The object is returned as a bare pointer, so the caller takes over its ownership.
RkKRiLink* NewRkKRiRoughness() { return new RkKRiRoughness(); }

}  // namespace palvex::detail
