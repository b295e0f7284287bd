/*
 * Builds and draws datum, datum target and balloon symbols with their leaders. BuildFromMarkup
 * gathers texts, leader points and attachment codes. CreateTexts then measures the texts and fixes
 * centre, anchor and the last leader point, saving all three. GenerateGraphics starts from the
 * saved positions, because drawing itself moves the working ones. In the framed forms the radius
 * is not passed along but is the distance between centre and anchor, so those two have to move
 * together. The helpers in palvex::detail also serve the balloon representation.
 */
#include "markup/representation/symbols/references/RkKRiReference.h"

#include <cmath>
#include <cstdio>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/SymbolFontName.h"
#include "markup/kinds/MarkupNumberText.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "markup/representation/symbols/SymbolColor.h"
#include "markup/representation/symbols/gdt/RkKToleranceLine.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RkLinesRichText.h"
#include "markup/representation/symbols/references/SymbolAnchor.h"
#include "markup/representation/symbols/references/SymbolMarkupStart.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace {

constexpr std::uint32_t kBalloonMarkupType = 1000613;
constexpr std::uint32_t kDatumMarkupType = 1000614;

double ScaleFactor(const RkMarkupTessParam& parameters) {
    return parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
}

using palvex::detail::AddPlacedSymbolPoint;
using palvex::detail::PlacedSymbolPoint;
using palvex::detail::SymbolEntryMatrix;

}  // namespace

namespace palvex::detail {

// A stored symbol size that gives the radius: at least 1e-12 in magnitude
// and finite (an infinite or undefined size from a file leaves the radius
// to the texts, so no outline is built from undefined coordinates).
bool UsableSize(double size) noexcept { return std::isfinite(size) && std::fabs(size) >= 1e-12; }

}  // namespace palvex::detail

namespace {

using palvex::detail::UsableSize;

// Offset of the leader end on the plain square by the attachment code.
Point2 SquareAttachment(std::int32_t code, double s) {
    // The offsets count from the lower left corner. Codes 0 to 2 lie on the top edge, 10 to 12 at
    // half height and 20 to 22 on the bottom edge, each from left to right. With s = 10, code 2
    // gives (10, 10) and code 21 gives (5, 0). No code (-1) counts as the lower left corner and an
    // unlisted code as the middle.
    switch (code) {
    case 0: return Point2(0.0, s);
    case 1: return Point2(s / 2.0, s);
    case 2: return Point2(s, s);
    case 10: return Point2(0.0, s / 2.0);
    case 11: return Point2(s / 2.0, s / 2.0);
    case 12: return Point2(s, s / 2.0);
    case 20:
    case -1: return Point2(0.0, 0.0);
    case 21: return Point2(s / 2.0, 0.0);
    case 22: return Point2(s, 0.0);
    default: return Point2(s / 2.0, s / 2.0);
    }
}

}  // namespace

namespace palvex::detail {

Point2 PositionPlanePoint(RkMarkupPosition& position, const RkgPlane* plane) {
    // Coordinates the position already holds for its own plane are used as they are; the plane
    // argument matters only when it has none.
    const double* own = position.GetPlaneCoordinates();
    if (own != nullptr && position.GetPlane() != nullptr) {
        return Point2(own[0], own[1]);
    }
    Point3 p;
    (void)position.GetPoint3d(p);
    const RkgAxis2Placement* axes = plane != nullptr ? plane->GetPlacement() : nullptr;
    // Without axes to project on, x and y of the point in space are taken directly.
    if (axes == nullptr) {
        return Point2(p.x, p.y);
    }
    const Point3& o = axes->GetOrigin();
    const Point3& x = axes->GetXDirection();
    const Point3& y = axes->GetYDirection();
    const Point3 d(p.x - o.x, p.y - o.y, p.z - o.z);
    // Two dot products project the point on the plane axes, and the distance from the plane is
    // dropped. With origin (1, 0, 0) and axes along x and y, the point (4, 2, 7) gives (3, 2).
    return Point2(d.x * x.x + d.y * x.y + d.z * x.z, d.x * y.x + d.y * y.y + d.z * y.z);
}

RkString DatumTargetText(double value, double precision, const RkMarkupTessParam& parameters) {
    const std::int32_t decimals = RkKRiLink::GetDecimalCount(precision);
    // A factor of 0 counts as 1, which keeps the division below defined.
    const double unit = parameters.ModelUnitFactor == 0.0 ? 1.0 : parameters.ModelUnitFactor;
    // For example, a value of 10 with a divisor of 2 and a unit factor of 4 prints as 5.
    const double printed = value * (parameters.TextSizeDivisor / unit);
    // Finite and of bounded length whatever the stored values are.
    char text[64];
    // Below 1e15 the fixed form needs at most a sign, 15 digits, a point, 15 decimals and the
    // space, 33 characters in all. A value such as 1e300 would need over 300, hence the %g form.
    if (!std::isfinite(printed) || std::fabs(printed) >= 1e15) {
        std::snprintf(text, sizeof text, "%g ", printed);
    } else {
        std::snprintf(text, sizeof text, "%.*f ", decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals), printed);
    }
    return RkString(text);
}

}  // namespace palvex::detail

RkKRiReference::RkKRiReference() {
    SetFlags(GetFlags() | kFlagNote);
    // The default form; BuildFromMarkup changes it for a balloon.
    Option = kFormDatum;
    LinkEndFlag = 1;
}

RkKRiReference::RkKRiReference(const RkKRiReference& other)
    : RkKRiLink(other),
      leaderPoint(other.leaderPoint),
      symbolPoint(other.symbolPoint),
      leaderDirection(other.leaderDirection),
      diameterPrefix(other.diameterPrefix),
      points(other.points),
      centre(other.centre),
      sharedExtra(other.sharedExtra),
      split(other.split),
      firstText(other.firstText),
      secondText(other.secondText),
      sideText(other.sideText),
      radius(other.radius),
      merged(other.merged),
      anchor(other.anchor),
      savedLastPoint(other.savedLastPoint),
      textPoint(other.textPoint),
      hasTextPoint(other.hasTextPoint),
      firstWidth(other.firstWidth),
      secondWidth(other.secondWidth),
      anchorCode(other.anchorCode),
      leaderAttachmentCode(other.leaderAttachmentCode),
      balloonShape(other.balloonShape),
      balloon(other.balloon) {
    // The rich texts are not among the copied members, so the first draw of the copy has to build
    // them.
    SetTextsDue(1);
}

RkKRiReference::~RkKRiReference() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiReference, kKindReference)

RkKRi* RkKRiReference::Clone() const { return new RkKRiReference(*this); }

bool RkKRiReference::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    out = palvex::detail::SymbolAnchor3d(GetMainPlacement().GetPointer(), anchor, symbolPoint, parameters);
    return true;
}

bool RkKRiReference::GetAnchor2d(double& x, double& y) const {
    x = anchor.x;
    y = anchor.y;
    return true;
}

void RkKRiReference::SetText(const RkString& text) { firstText = RkStringWithFont(text); }

void RkKRiReference::SetAnchor2d(const Point2& point) { anchor = point; }

// Saves the working positions under the names GenerateGraphics restores them from. All of them
// belong together: saving only some would let outline and leader end drift apart.
void RkKRiReference::ApplyPositionPoint() {
    Value3d = symbolPoint;
    Value2d = anchor;
    savedCentre = centre;
    // The list may be empty, and then there is no last point to save.
    if (points.Size() >= 1) {
        savedLastPoint = points[points.Size() - 1];
    }
}

void RkKRiReference::SetLeaderAxis(const Point3& leader, const Point3& symbol) {
    leaderPoint = leader;
    symbolPoint = symbol;
    leaderDirection = palvex::detail::SymbolLeaderDirection(leader, symbol);
}

// Appends the positions in reverse, so the list runs from the last stored one to the first. The
// first one visited goes to last, and each later one overwrites first: P0, P1, P2 give last = P2
// and first = P0. With a single usable position, first is left untouched, and the caller has to
// fill it.
std::int32_t RkKRiReference::CollectLeaderPoints(const RkgArray<RkgCountedPtr<RkMarkupPosition>>& positions,
                                                 const RkgPlane* plane, Point2& last, Point2& first,
                                                 std::uint32_t& count) {
    if (positions.size == 0) {
        return -1;
    }
    for (std::uint32_t k = positions.size; k-- > 0;) {
        RkMarkupPosition* position = positions.data[k].GetPointer();
        if (position == nullptr) {
            continue;
        }
        const Point2 p = palvex::detail::PositionPlanePoint(*position, plane);
        points.Append(p);
        (count == 0 ? last : first) = p;
        ++count;
    }
    return 0;
}

// Fills LinkPoints in the same reverse order, but here first takes only the second point visited:
// P0, P1, P2 give last = P2 and first = P1.
std::int32_t RkKRiReference::CollectContinuationPoints(
    const RkgArray<RkgCountedPtr<RkMarkupPosition>>& positions, const RkgPlane* plane, Point2& last, Point2& first,
    std::uint32_t& count) {
    if (positions.size == 0) {
        return -1;
    }
    for (std::uint32_t k = positions.size; k-- > 0;) {
        RkMarkupPosition* position = positions.data[k].GetPointer();
        if (position == nullptr) {
            continue;
        }
        const Point2 p = palvex::detail::PositionPlanePoint(*position, plane);
        LinkPoints.Append(p);
        if (count == 0) {
            last = p;
        } else if (count == 1) {
            first = p;
        }
        ++count;
    }
    return 0;
}

// Reads either a balloon or a datum, as balloonFlag says, then the leader data common to both.
// Returns 0 when done, 1 for a markup of the wrong type and -1 for no markup or a plain datum
// without text; otherwise it passes on what StartSymbolMarkup returned.
std::int32_t RkKRiReference::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                             RkMarkupTessParam& parameters, bool balloonFlag) {
    if (markupPointer.IsNull()) {
        return -1;
    }
    const RkMarkup& markup = *markupPointer;
    anchorCode = static_cast<std::int32_t>(markup.frameAttachCode);
    if (balloonFlag) {
        if (!markup.IsOfType(kBalloonMarkupType)) {
            return 1;
        }
        const auto& stored = static_cast<const RkMarkupBalloon&>(markup);
        const std::uint32_t shape = stored.kind;
        firstText = stored.firstText;
        // Only these shapes carry a second text, and they are the ones treated as split.
        if (shape == 2 || shape == 3 || shape == 4 || shape == 9) {
            secondText = stored.secondText;
            split = 1;
        }
        Option = kFormBalloon;
        balloonShape = static_cast<std::int32_t>(shape);
        balloon = 1;
        if (UsableSize(stored.diameter)) {
            radius = stored.diameter / 2.0;
        }
        LinkPart().DefaultCentre = 1;
    } else {
        if (!markup.IsOfType(kDatumMarkupType)) {
            return 1;
        }
        const auto& datum = static_cast<const RkMarkupDatum&>(markup);
        if (datum.target != 0) {
            // A size together with code -1 is printed as the text, and a size of 0 falls back to
            // the stored first text. With a size and any other code, the first text is not set
            // here.
            if (datum.targetSize != 0.0 && datum.targetCode == -1) {
                firstText =
                    RkStringWithFont(palvex::detail::DatumTargetText(datum.targetSize, datum.precision, parameters));
            } else if (datum.targetSize == 0.0) {
                firstText = RkStringWithFont(datum.firstText);
            }
            secondText = RkStringWithFont(datum.secondText);
            split = 1;
            // Makes CreateTexts put symbol 25 in front of a first text that is not RTF.
            diameterPrefix = datum.targetFlag;
            if (UsableSize(datum.frameDiameter)) {
                radius = datum.frameDiameter / 2.0;
            }
        } else {
            // A plain datum consists of its letter, so without text it ends here, before the
            // leaders are read. A datum target may have an empty first text.
            if (datum.firstText.IsEmpty()) {
                return -1;
            }
            firstText = RkStringWithFont(datum.firstText);
        }
        if (datum.individually != 0) {
            sideText = RkString(u"INDIVIDUALLY");
        }
    }
    palvex::detail::SymbolMarkupStart start;
    // Only 1 lets the build go on. The texts and sizes set above remain even when it stops here.
    if (const std::int32_t started = palvex::detail::StartSymbolMarkup(*this, markupPointer, parameters, start);
        started != 1) {
        return started;
    }
    RkMarkupPosition* const position = start.position;
    const RkgPlane* const plane = start.plane;
    const RkMarkupLeader* const leader = start.leader;
    const RkMatrix& m = start.matrix;
    const RkgCountedPtr<RkMarkupLeader>& chained = leader->GetNextLeader();
    if (!chained.IsNull()) {
        // The call needs these three, but only the points it adds to LinkPoints are used.
        Point2 last;
        Point2 first;
        std::uint32_t count = 0;
        (void)CollectContinuationPoints(chained->Positions(), plane, last, first, count);
        const RkLeaderSymbol* symbol = chained->GetEndSymbol().GetPointer();
        if (symbol != nullptr) {
            const std::int32_t kind = ConvertLeaderSymbolToArrowKind(static_cast<std::int32_t>(symbol->Kind()));
            LinkArrow = new RkKRiArrow(static_cast<std::uint8_t>(kind));
        }
        // The flag is 1 when the bits above the low five are all 0: selector 11 gives 1 and
        // selector 43 gives 0.
        LinkEndFlag = (chained->GetStubSelector() >> 5) == 0 ? 1 : 0;
    }
    Point2 a;
    Point2 b;
    std::uint32_t count = 0;
    (void)CollectLeaderPoints(leader->Positions(), plane, a, b, count);
    const Point2 t = palvex::detail::PositionPlanePoint(*position, plane);
    // The text point always ends the list. CreateTexts and GenerateGraphics count on finding the
    // end at the symbol in points[n - 1] and the leader's bend before it in points[n - 2].
    points.Append(t);
    textPoint = t;
    hasTextPoint = 1;
    // A single position gives no second point for the axis, so the text point takes its place.
    if (leader->Positions().size == 1) {
        b = t;
    }
    SetLeaderAxis(PlacedSymbolPoint(m, a.x, a.y), PlacedSymbolPoint(m, b.x, b.y));
    // The low five bits are the attachment code. 31 stands for none and becomes -1, which
    // SquareAttachment treats like 20.
    const std::uint32_t code = leader->GetStubSelector() & 31u;
    leaderAttachmentCode = code == 31 ? -1 : static_cast<std::int32_t>(code);
    return 0;
}

void RkKRiReference::CreateTexts(const RkMarkupTessParam& constParameters) {
    // The builders may mark the parameter (the "(fnx)" option); the engine's
    // parameter is writable.
    RkMarkupTessParam& parameters = const_cast<RkMarkupTessParam&>(constParameters);
    RkKRiMarkup::CreateTexts(parameters);
    // Cleared before measuring, so that a text without a rich text adds nothing to the radius
    // below.
    firstWidth = 0.0f;
    secondWidth = 0.0f;
    RkStringWithFont first;
    // RTF goes through untouched: its header has to come first, so no symbol escape is put before
    // it.
    if (firstText.IsRtf()) {
        first = firstText;
    } else {
        RkString text(u"");
        if (diameterPrefix != 0) {
            text = SymbolEscape(25);
        }
        if (!firstText.IsEmpty()) {
            text.Append(firstText.GetLength(), firstText.GetText());
        }
        first = RkStringWithFont(text);
    }
    if (!first.IsEmpty()) {
        firstRichText = CreateRichText(first, parameters, 1.0f, 0.0f);
        TakeRtfTextColor();
        if (firstRichText) {
            firstWidth = firstRichText->Width();
        }
    }
    if (!secondText.IsEmpty()) {
        // In a split balloon the second text becomes further lines of the first rich text. The
        // merged flag tells GenerateGraphics to centre that whole block vertically.
        if (balloon != 0 && split != 0 && firstRichText) {
            firstRichText->AppendLines(secondText, parameters, 1.0f);
            merged = 1;
        } else {
            secondRichText = CreateRichText(secondText, parameters, 1.0f, 0.0f);
        }
        TakeRtfTextColor();
        if (secondRichText) {
            secondWidth = secondRichText->Width();
        }
    }
    if (!sideText.IsEmpty()) {
        sideRichText = CreateRichText(RkStringWithFont(sideText), parameters, 1.0f, 0.0f);
        TakeRtfTextColor();
    }
    // The first text present, in the order first, second, side, sets the scale. It is used in the
    // radius below and for the size of the square and the text positions in GenerateGraphics.
    const RkLinesRichText* scaleSource =
        firstRichText ? firstRichText.GetPointer()
                      : (secondRichText ? secondRichText.GetPointer() : sideRichText.GetPointer());
    if (scaleSource != nullptr) {
        SetTextScale(IsBaselineAnchored(parameters) ? scaleSource->GetScale() : scaleSource->Height());
    }
    const std::uint32_t n = points.Size();
    // Text building always starts from the text point as read, so building
    // again (a copy's first draw) does not move the symbol a second time.
    if (n >= 1 && hasTextPoint != 0) {
        points[n - 1] = textPoint;
    }
    // The direction used when there are fewer than two points or the last two coincide.
    Point2 u(1.0, 0.0);
    if (n >= 2) {
        // Direction of the last leader segment, pointing towards the symbol.
        const Point2 d(points[n - 1].x - points[n - 2].x, points[n - 1].y - points[n - 2].y);
        const double length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length > 1e-12) {
            u = Point2(d.x / length, d.y / length);
        }
    }
    double r = radius;
    // Without a stored radius the circle goes round the corners of the text block. A width of 8
    // and a scale of 3 give sqrt(16 + 9) = 5 when split and sqrt(16 + 2.25), about 4.27, when not.
    if (std::fabs(radius) < 1e-12) {
        const double w = (firstWidth > secondWidth ? firstWidth : secondWidth) / 2.0;
        const double h = GetTextScale();
        r = split != 0 ? std::sqrt(w * w + h * h) : std::sqrt(w * w + h * h / 4.0);
    }
    if (n < 2) {
        // With no leader segment, the centre is the symbol point and the anchor lies on the rim to
        // its right. A plain datum square keeps the anchor it was given.
        if (Option != kFormDatum || split != 0) {
            centre = Point2(symbolPoint.x, symbolPoint.y);
            anchor = Point2(centre.x + r * u.x, centre.y + r * u.y);
        }
    } else {
        // The first step treats the last point as the rim and puts the centre one radius further
        // along the leader.
        anchor = points[n - 1];
        centre = Point2(anchor.x + r * u.x, anchor.y + r * u.y);
    }
    // For the framed forms the text point is the centre, so everything moves back by one radius.
    // With points (0, 0) and (10, 0) and r = 5, the step above gave anchor (10, 0) and centre (15,
    // 0); now the centre is (10, 0), and the anchor and the leader end are (5, 0), on the rim.
    if ((split != 0 || Option == kFormCircle || Option == kFormBalloon) && n >= 2) {
        const Point2 d(anchor.x - centre.x, anchor.y - centre.y);
        centre = anchor;
        anchor = Point2(anchor.x + d.x, anchor.y + d.y);
        points[n - 1] = Point2(points[n - 1].x + d.x, points[n - 1].y + d.y);
    }
    // From here on the saved values are what each later draw starts from.
    Value2d = anchor;
    savedCentre = centre;
    if (n >= 1) {
        savedLastPoint = points[n - 1];
    }
    ComputeDefaultTextScale(parameters);
}

// Decides between the two ways of drawing: an outline about centre whose radius is its distance to
// anchor, or a plain square with its lower left corner at anchor.
bool RkKRiReference::IsFramed() const noexcept { return Option == kFormBalloon || Option == kFormCircle || split != 0; }

// Moves q so that the point of the symbol named by anchorCode lands where q was. Framed, q is the
// centre and the size is the diameter measured from anchor; otherwise q is the lower left corner
// and the size is the side passed in.
void RkKRiReference::ComputeSymbolBox(Box2& box, Point2& q, float size, const Point2& centreOfSymbol,
                                      bool framed) const {
    double w = size;
    if (framed) {
        const double dx = anchor.x - centreOfSymbol.x;
        const double dy = anchor.y - centreOfSymbol.y;
        w = 2.0 * std::sqrt(dx * dx + dy * dy);
        box = Box2(Point2(q.x - w / 2.0, q.y - w / 2.0), Point2(q.x + w / 2.0, q.y + w / 2.0));
    } else {
        box = Box2(Point2(q.x, q.y), Point2(q.x + w, q.y + w));
    }
    const double h = w;
    if (!framed) {
        // For a side of 10 and q = (20, 20), code 1 gives the corner (15, 10), so the middle of
        // the top edge is at (20, 20). Code 20 needs no move, since the corner is the attachment
        // point already.
        switch (anchorCode) {
        case 0: q.y -= h; break;
        case 1: q.x -= w / 2.0; q.y -= h; break;
        case 2: q.x -= w; q.y -= h; break;
        case 10: q.y -= h / 2.0; break;
        case 11: q.x -= w / 2.0; q.y -= h / 2.0; break;
        case 12: q.x -= w; q.y -= h / 2.0; break;
        case 21: q.x -= w / 2.0; break;
        case 22: q.x -= w; break;
        default: break;
        }
        // The box of a plain square is given relative to its own corner.
        box = Box2(Point2(0.0, 0.0), Point2(w, w));
        return;
    }
    // Here the shifts start from the centre: for a diameter of 10 and q = (20, 20), code 0 gives
    // (25, 15), which puts the top left of the enclosing square at (20, 20). Code 11 leaves the
    // centre where it is.
    switch (anchorCode) {
    case 0: q.x += w / 2.0; q.y -= h / 2.0; break;
    case 1: q.y -= h / 2.0; break;
    case 2: q.x -= w / 2.0; q.y -= h / 2.0; break;
    case 10: q.x += w / 2.0; break;
    case 12: q.x -= w / 2.0; break;
    case 20: q.x += w / 2.0; q.y += h / 2.0; break;
    case 21: q.y += h / 2.0; break;
    case 22: q.x -= w / 2.0; q.y += h / 2.0; break;
    default: break;
    }
}

void RkKRiReference::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                      RkKGraphicState& state) {
    const std::uint32_t n = points.Size();
    // Undoes what the previous draw did to the working positions. Without this, the attachment
    // shifts below would add up from one draw to the next.
    symbolPoint = Value3d;
    anchor = Value2d;
    centre = savedCentre;
    // When the texts are due, CreateTexts works out the last point and saves it anew, so the saved
    // one is not wanted yet.
    if (n >= 1 && GetTextsDue() == 0) {
        points[n - 1] = savedLastPoint;
    }
    const RkKRiPlacement* placement = GetMainPlacement().GetPointer();
    if (parameters.UseOffset != 0) {
        if (placement == nullptr) {
            symbolPoint.x += parameters.OffsetVector.x;
            symbolPoint.y += parameters.OffsetVector.y;
            symbolPoint.z += parameters.OffsetVector.z;
        } else {
            anchor = Point2(anchor.x + parameters.Offset2d.x, anchor.y + parameters.Offset2d.y);
            centre = Point2(centre.x + parameters.Offset2d.x, centre.y + parameters.Offset2d.y);
            if (n > 1) {
                points[n - 1] = anchor;
            }
        }
    }
    // Comes before the scale and width are read, as both are results of building the texts.
    if (GetTextsDue() != 0) {
        CreateTexts(parameters);
    }
    const float h = GetTextScale();
    float m = 0.0f;
    float s = 0.0f;
    // Picks margin m and side s of the square. On the baseline the side is twice the text scale,
    // so 3 gives 6. Otherwise a margin of a tenth of the height surrounds the larger of width and
    // height: height 4 gives 6.8 for a width of 6 and 4.8 for a width of 2.
    if (firstRichText && IsBaselineAnchored(parameters)) {
        m = h;
        s = 2.0f * m;
    } else {
        m = 0.1f * h;
        s = firstWidth > h ? firstWidth + 2.0f * m : h + 2.0f * m;
    }
    // Hands the side of the square on through the shared object.
    if (SharedReferenceA) {
        SharedReferenceA->First = s;
        SharedReferenceA->Second = s;
    }
    RkMatrix matrix;
    if (placement != nullptr) {
        placement->GetMatrix(matrix, parameters);
    }
    const bool framed = IsFramed();
    // Anchor and centre as the drawing steps below use them. Without a placement they stay at the
    // origin, because the frame-draw mode is opened at the symbol point itself.
    Point2 a(0.0, 0.0);
    Point2 c(0.0, 0.0);
    if (placement == nullptr) {
        Point3 from = leaderPoint;
        Point3 to = symbolPoint;
        const RkMatrix* entry = SymbolEntryMatrix(parameters);
        if (entry != nullptr) {
            Matrix4TransformPoint(*entry, leaderPoint, from, true);
            Matrix4TransformPoint(*entry, symbolPoint, to, true);
        }
        palvex::detail::ApplySymbolColor(*this, buffer, parameters, state, 0);
        buffer.BeginPolyLine();
        AddPlacedSymbolPoint(buffer, state, from.x, from.y, from.z);
        AddPlacedSymbolPoint(buffer, state, to.x, to.y, to.z);
        buffer.EndPolyLine();
        // Only the framed forms get a terminator here, and only if the leader has a length to give
        // it a direction.
        if (framed) {
            const double d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
            if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) >= 1e-12) {
                const double at[3] = {from.x, from.y, from.z};
                const double zero[3] = {0.0, 0.0, 0.0};
                DrawLeaderEndSymbol(buffer, state, at, zero, d, RkKRiMarkup::kDefaultEndSymbol,
                                    LineColor(parameters));
            }
        }
        palvex::detail::ApplySymbolColor(*this, buffer, parameters, state, 0);
        buffer.BeginFrameDrawMode(static_cast<float>(to.x), static_cast<float>(to.y), static_cast<float>(to.z));
        // The placed branch makes its own push as well, so the single pop near the end serves
        // both.
        state.PushMatrix();
    } else {
        double e = 0.0;
        if (framed) {
            const double dx = anchor.x - centre.x;
            const double dy = anchor.y - centre.y;
            // Measured before the shift, so that the leader end can be put back on a rim of the
            // same radius.
            e = std::sqrt(dx * dx + dy * dy);
            Point2 q = centre;
            Box2 box;
            ComputeSymbolBox(box, q, s, centre, true);
            // The anchor moves by the same amount as the centre, which keeps the radius unchanged.
            anchor = Point2(anchor.x + q.x - centre.x, anchor.y + q.y - centre.y);
            centre = q;
            if (n >= 2) {
                const Point2 d(points[n - 2].x - centre.x, points[n - 2].y - centre.y);
                const double length = std::sqrt(d.x * d.x + d.y * d.y);
                const Point2 u = length > 1e-12 ? Point2(d.x / length, d.y / length) : Point2(0.0, 0.0);
                // Puts the leader end on the rim on the side facing the bend. Centre (10, 0), bend
                // (0, 0) and radius 5 give (5, 0). If bend and centre coincide, the end stays at
                // the centre.
                points[n - 1] = Point2(centre.x + e * u.x, centre.y + e * u.y);
            }
        } else {
            // The plain square is drawn from a copy of the last list point,
            // so every drawing starts from the point the texts left.
            Point2 q = anchor;
            Box2 box;
            ComputeSymbolBox(box, q, s, centre, false);
            if (n >= 2) {
                Point2 last = points[n - 1];
                // The leader end first follows the square's shift and then goes to its own
                // attachment point: code 10 on a side of 6.8 adds (0, 3.4), the middle of the left
                // edge.
                last = Point2(last.x + q.x - anchor.x, last.y + q.y - anchor.y);
                const Point2 offset = SquareAttachment(leaderAttachmentCode, s);
                points[n - 1] = Point2(last.x + offset.x, last.y + offset.y);
            }
            anchor = q;
        }
        state.PushMatrix();
        state.MultMatrix(matrix);
        palvex::detail::ApplySymbolColor(*this, buffer, parameters, state, 0);
        // Keeps the combined matrix and then restores the caller's, because the attach point
        // passed to DrawLeaders has already been through the placement matrix and would otherwise
        // be placed twice.
        const RkMatrix placed(state.GetMatrix());
        state.PopMatrix();
        const Point3 z = placement->Axes.GetZDirection();
        const std::uint8_t* colour = Color(parameters);
        // This frame lives on in the link part between draws, so both branches set the kind of
        // outline as well as its size.
        RkKRiFrame& frame = LinkPart().Frame;
        Point2 p = anchor;
        if (framed) {
            frame.Centre = Point2(0.0, 0.0);
            frame.Radius = static_cast<float>(e);
            frame.Circular = true;
            frame.SetTypeFromShape(balloonShape);
            p = centre;
        } else {
            frame.BoxX = 0.0f;
            frame.BoxY = 0.0f;
            frame.BoxWidth = s;
            frame.BoxHeight = s;
            frame.Circular = false;
            frame.SetType(2);
        }
        // The leaders attach at the centre of a framed symbol and at the lower left corner of a
        // plain square.
        const Point3 attach = PlacedSymbolPoint(matrix, p.x, p.y);
        frame.Placement = GetMainPlacement();
        frame.Position = attach;
        const float width = static_cast<float>(parameters.ArrowSize * ScaleFactor(parameters));
        (void)LinkPart().DrawLeaders(buffer, parameters, state, attach, parameters.LineColor, colour, width, 0, z,
                                     nullptr, nullptr, 1, nullptr);
        state.PushMatrix();
        // The kept matrix already contains the caller's, so it is loaded on top of the identity
        // and not multiplied in a second time.
        state.LoadIdentity();
        state.MultMatrix(placed);
        a = anchor;
        c = centre;
    }
    ApplyParameterColor(buffer, parameters, state, 0);
    Point2 p1;
    Point2 p2;
    double r = 0.0;
    if (framed) {
        const double dx = centre.x - anchor.x;
        const double dy = centre.y - anchor.y;
        // Recomputed from the final positions, since the shifts above keep this distance.
        r = std::sqrt(dx * dx + dy * dy);
        if (Option == kFormBalloon) {
            RkKRiFrame outline;
            outline.Centre = c;
            outline.Radius = static_cast<float>(r);
            outline.Circular = true;
            outline.SetTypeFromShape(balloonShape);
            if (balloonShape == 5 && firstRichText) {
                outline.HalfHeight = firstRichText->GetScale();
            }
            outline.Draw(buffer, state, parameters);
        } else {
            if (placement != nullptr) {
                // The arc starts and ends at the same rim point a, which closes the circle.
                DrawArc2d(buffer, state, centre, a, a, true, false, 10.0);
            } else {
                // Raises the drawing by one radius. The shift stays in force until the final pop,
                // so the dividing line and the texts, placed relative to c, move with the circle.
                state.Translate(0.0, r, 0.0);
                DrawCircle30(buffer, state, r, true);
            }
            if (split != 0) {
                buffer.BeginPolyLine();
                AddPlacedSymbolPoint(buffer, state, c.x - r, c.y, 0.0);
                AddPlacedSymbolPoint(buffer, state, c.x + r, c.y, 0.0);
                buffer.EndPolyLine();
            }
        }
        // A split symbol stands its first text on the dividing line and sets the middle of a
        // second text of height h half a radius below it. Without a split the first text is
        // centred on c.
        p1 = Point2(c.x - firstWidth / 2.0, split != 0 ? c.y : c.y - h / 2.0);
        p2 = Point2(c.x - secondWidth / 2.0, c.y - h / 2.0 - r / 2.0);
    } else {
        state.PushMatrix();
        state.Translate(a.x, a.y, 0.0);
        buffer.BeginPolyLine();
        AddPlacedSymbolPoint(buffer, state, 0.0, 0.0, 0.0);
        AddPlacedSymbolPoint(buffer, state, s, 0.0, 0.0);
        AddPlacedSymbolPoint(buffer, state, s, s, 0.0);
        AddPlacedSymbolPoint(buffer, state, 0.0, s, 0.0);
        // The first corner is repeated to close the outline.
        AddPlacedSymbolPoint(buffer, state, 0.0, 0.0, 0.0);
        buffer.EndPolyLine();
        state.PopMatrix();
        // Centres the first text in the square: side 6.8, width 6 and height 4 give an offset of
        // (0.4, 1.4). The second text starts at the margin.
        p1 = Point2(a.x + (s - firstWidth) / 2.0, a.y + (s - h) / 2.0);
        p2 = Point2(a.x + m, a.y + m);
    }
    const std::uint8_t* own = GetOwnColor();
    if (own != nullptr) {
        const std::uint8_t* current = state.GetCurrentColor();
        // Emits the symbol's own colour only if the current one differs, and records it in the
        // state so that the two agree.
        if (current == nullptr || current[0] != own[0] || current[1] != own[1] || current[2] != own[2]) {
            buffer.SetColor(own[0], own[1], own[2]);
            state.SetColor(own);
        }
    }
    const auto drawText = [&](RkLinesRichText& text, double x, double y) {
        state.PushMatrix();
        state.Translate(x, y, 0.0);
        DrawRichText(text, buffer, parameters, state, true, false, 0);
        state.PopMatrix();
    };
    if (firstRichText) {
        buffer.SetSecondAnchor(p1);
        // In a merged block p1.y is the centre line, so lowering it by half the block height
        // centres all lines: a block 8 high starts 4 below the centre.
        drawText(*firstRichText, p1.x, merged != 0 ? p1.y - firstRichText->Height() / 2.0 : p1.y);
    }
    if (secondRichText) {
        buffer.SetSecondAnchor(p2);
        drawText(*secondRichText, p2.x, p2.y);
    }
    if (sideRichText) {
        drawText(*sideRichText, p1.x + 1.1 * (split != 0 ? r : s), p1.y);
    }
    state.PopMatrix();
    if (placement == nullptr) {
        buffer.EndFrameDrawMode();
    }
    // Later draws now restore the saved positions instead of building the texts and computing the
    // positions again.
    SetTextsDue(0);
}
