/*
 * Turns a balloon markup into a drawable symbol and draws it. BuildFromMarkup reads the texts,
 * shape, size and leader points, CreateTexts lays out and measures the texts, and ComputeRadius
 * sizes the outline from a stored radius or from those measurements. GenerateGraphics ties these
 * together and emits leader line, outline and texts. It overwrites symbolPoint and anchor from
 * Value3d and Value2d, which ApplyPositionPoint fills, and it calls CreateTexts only while the
 * texts are marked due.
 */
#include "markup/representation/symbols/references/RkKRiBalloon.h"

#include <cmath>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "markup/representation/symbols/SymbolColor.h"
#include "markup/representation/symbols/references/RkKRiReference.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RkLinesRichText.h"
#include "markup/representation/symbols/references/SymbolAnchor.h"
#include "markup/representation/symbols/references/SymbolMarkupStart.h"

namespace {

constexpr std::uint32_t kBalloonMarkupType = 1000613;

using palvex::detail::AddPlacedSymbolPoint;
using palvex::detail::PlacedSymbolPoint;
using palvex::detail::SymbolEntryMatrix;

}  // namespace

RkKRiBalloon::RkKRiBalloon() { SetFlags(GetFlags() | kFlagNote); }

// The terminators are counted pointers, so source and copy refer to the same arrow objects. The
// rich text pointers are left out and start null.
RkKRiBalloon::RkKRiBalloon(const RkKRiBalloon& other)
    : RkKRiLink(other),
      leaderPoint(other.leaderPoint),
      symbolPoint(other.symbolPoint),
      leaderDirection(other.leaderDirection),
      symbolPrefix(other.symbolPrefix),
      leaderPoints(other.leaderPoints),
      chainedPoints(other.chainedPoints),
      startTerminator(other.startTerminator),
      chainedTerminator(other.chainedTerminator),
      split(other.split),
      firstText(other.firstText),
      secondText(other.secondText),
      radius(other.radius),
      anchor(other.anchor),
      firstWidth(other.firstWidth),
      secondWidth(other.secondWidth),
      anchorCode(other.anchorCode),
      leaderAttachmentHighBits(other.leaderAttachmentHighBits),
      leaderAttachmentCode(other.leaderAttachmentCode),
      shape(other.shape) {
    // A copy has no rich texts, so unless they are marked due, GenerateGraphics could skip
    // CreateTexts and draw an outline with nothing in it.
    SetTextsDue(1);
}

RkKRiBalloon& RkKRiBalloon::operator=(const RkKRiBalloon& other) {
    if (this == &other) {
        return *this;
    }
    RkKRiLink::operator=(other);
    leaderPoint = other.leaderPoint;
    symbolPoint = other.symbolPoint;
    leaderDirection = other.leaderDirection;
    symbolPrefix = other.symbolPrefix;
    leaderPoints = other.leaderPoints;
    chainedPoints = other.chainedPoints;
    startTerminator = other.startTerminator;
    chainedTerminator = other.chainedTerminator;
    split = other.split;
    firstText = other.firstText;
    secondText = other.secondText;
    radius = other.radius;
    anchor = other.anchor;
    firstWidth = other.firstWidth;
    secondWidth = other.secondWidth;
    // CreateTexts builds a rich text only for a string that is not empty. An old second text kept
    // here would still be drawn after assigning from a balloon that has none.
    firstRichText = nullptr;
    secondRichText = nullptr;
    anchorCode = other.anchorCode;
    leaderAttachmentHighBits = other.leaderAttachmentHighBits;
    leaderAttachmentCode = other.leaderAttachmentCode;
    shape = other.shape;
    SetTextsDue(1);
    return *this;
}

RkKRiBalloon::~RkKRiBalloon() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiBalloon, kKindBalloon)

RkKRi* RkKRiBalloon::Clone() const { return new RkKRiBalloon(*this); }

bool RkKRiBalloon::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    out = palvex::detail::SymbolAnchor3d(GetMainPlacement().GetPointer(), anchor, symbolPoint, parameters);
    return true;
}

bool RkKRiBalloon::GetAnchor2d(double& x, double& y) const {
    x = anchor.x;
    y = anchor.y;
    return true;
}

void RkKRiBalloon::SetText(const RkString& text) { firstText = RkStringWithFont(text); }

void RkKRiBalloon::SetAnchor2d(const Point2& point) { anchor = point; }

void RkKRiBalloon::SetPositionPoint(const Point3& point, std::uint8_t) { symbolPoint = point; }

// GenerateGraphics starts by reading both values back, so a position set on symbolPoint or anchor
// alone is lost at the next draw.
void RkKRiBalloon::ApplyPositionPoint() {
    Value3d = symbolPoint;
    Value2d = anchor;
}

// Use this to set both points together, because leaderDirection is derived from them here.
void RkKRiBalloon::SetLeaderAxis(const Point3& leader, const Point3& symbol) {
    leaderPoint = leader;
    symbolPoint = symbol;
    leaderDirection = palvex::detail::SymbolLeaderDirection(leader, symbol);
}

void RkKRiBalloon::AddPoint(const Point2& point, std::int32_t startKind) {
    leaderPoints.Append(point);
    // The point is appended in any case. Kind 3 followed by kind 5 leaves a terminator of kind 3,
    // and -1 or 20 makes none.
    if (startTerminator.IsNull() && startKind >= 0 && startKind < 20) {
        startTerminator = new RkKRiArrow(static_cast<std::uint8_t>(startKind));
    }
}

std::int32_t RkKRiBalloon::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                           RkMarkupTessParam& parameters) {
    if (markupPointer.IsNull()) {
        return -1;
    }
    const RkMarkup& markup = *markupPointer;
    // Stored before the type test, so a markup of another type that is turned away with 1 still
    // leaves its code here.
    anchorCode = static_cast<std::int32_t>(markup.frameAttachCode);
    // This test is what makes the static_cast below valid.
    if (!markup.IsOfType(kBalloonMarkupType)) {
        return 1;
    }
    const auto& stored = static_cast<const RkMarkupBalloon&>(markup);
    firstText = stored.firstText;
    // Only these shapes take the second text; for the others the stored second text is ignored and
    // the balloon is not split.
    if (stored.kind == 2 || stored.kind == 3 || stored.kind == 4 || stored.kind == 9) {
        secondText = stored.secondText;
        split = 1;
    }
    shape = stored.kind;
    // A diameter of 12 gives a radius of 6. An unusable one leaves the radius as it is, and a
    // radius of 0 makes ComputeRadius work from the texts.
    if (palvex::detail::UsableSize(stored.diameter)) {
        radius = stored.diameter / 2.0;
    }
    LinkPart().DefaultCentre = 1;
    palvex::detail::SymbolMarkupStart start;
    // A result of 1 means go on; any other value becomes the result of this method. Texts, shape
    // and radius have already been set by then.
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
        // Counts down, so the points are appended from the last stored position to the first.
        // Testing before the decrement keeps the unsigned index from wrapping, also for an empty
        // list.
        for (std::uint32_t k = chained->Positions().size; k-- > 0;) {
            RkMarkupPosition* at = chained->Positions().data[k].GetPointer();
            if (at != nullptr) {
                chainedPoints.Append(palvex::detail::PositionPlanePoint(*at, plane));
            }
        }
        const RkLeaderSymbol* symbol = chained->GetEndSymbol().GetPointer();
        if (symbol != nullptr) {
            const std::int32_t kind = ConvertLeaderSymbolToArrowKind(static_cast<std::int32_t>(symbol->Kind()));
            chainedTerminator = new RkKRiArrow(static_cast<std::uint8_t>(kind));
        }
    }
    Point2 a;
    Point2 b;
    std::uint32_t visited = 0;
    // For stored positions P0, P1, P2 the list becomes P2, P1, P0, with a = P2 and b = P1. Null
    // entries are skipped and not counted in visited.
    for (std::uint32_t k = leader->Positions().size; k-- > 0;) {
        RkMarkupPosition* at = leader->Positions().data[k].GetPointer();
        if (at == nullptr) {
            continue;
        }
        const Point2 q = palvex::detail::PositionPlanePoint(*at, plane);
        leaderPoints.Append(q);
        if (visited == 0) {
            a = q;
        } else if (visited == 1) {
            b = q;
        }
        ++visited;
    }
    const Point2 q = palvex::detail::PositionPlanePoint(*position, plane);
    // Without exactly one leader that has an arrow, the kind stays 0. That still lies in the range
    // AddPoint accepts, so a terminator is made if none exists.
    std::int32_t startKind = 0;
    if (LinkPart().GetLeaderCount() == 1) {
        RkgArray<Point3> listed;
        RkgCountedPtr<RkKRiArrow> arrow;
        if (LinkPart().GetLeaderPoints(0, listed, arrow) && !arrow.IsNull()) {
            startKind = arrow->kind;
        }
    }
    // The text position goes in last, after the leader's own points; GenerateGraphics relies on
    // this when it moves the last point with the anchor.
    AddPoint(q, startKind);
    // A single position leaves b unset by the loop, so the axis runs to the text position instead.
    if (leader->Positions().size == 1) {
        b = q;
    }
    SetLeaderAxis(PlacedSymbolPoint(m, a.x, a.y), PlacedSymbolPoint(m, b.x, b.y));
    const std::uint32_t word = leader->GetStubSelector();
    // The low five bits hold the attachment code and the rest the high part: 43 gives 1 and 11. A
    // code of 31 stands for none and is stored as -1.
    leaderAttachmentHighBits = static_cast<std::int32_t>(word >> 5);
    leaderAttachmentCode = (word & 31u) == 31u ? -1 : static_cast<std::int32_t>(word & 31u);
    return 0;
}

void RkKRiBalloon::CreateTexts(const RkMarkupTessParam& constParameters) {
    // The builders may mark the parameter (the "(fnx)" option).
    RkMarkupTessParam& parameters = const_cast<RkMarkupTessParam&>(constParameters);
    RkKRiMarkup::CreateTexts(parameters);
    // Reset first, so that a text which is missing or could not be built counts as width 0 in
    // ComputeRadius.
    firstWidth = 0.0f;
    secondWidth = 0.0f;
    RkStringWithFont first;
    // An RTF text is passed on unchanged, since an RTF document has to begin with its own header
    // and a prefix in front would spoil it.
    if (firstText.IsRtf()) {
        first = firstText;
    } else {
        RkString text(symbolPrefix != 0 ? u"<!n!>" : u"");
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
        secondRichText = CreateRichText(secondText, parameters, 1.0f, 0.0f);
        TakeRtfTextColor();
        if (secondRichText) {
            secondWidth = secondRichText->Width();
        }
    }
    // The first text decides the scale and the second only stands in for it. With neither, the
    // scale is left as it was.
    if (firstRichText) {
        SetTextScale(firstRichText->Height());
    } else if (secondRichText) {
        SetTextScale(secondRichText->Height());
    }
    Value2d = anchor;
    ComputeDefaultTextScale(parameters);
}

// The derived radius is half the diagonal of the text block, so the circle passes through its
// corners. The block is as wide as the wider text and one text height high, or two when split.
// Widths 6 and 4 with a height of 4 give sqrt(9 + 16) = 5 when split and sqrt(9 + 4), about 3.61,
// when not.
double RkKRiBalloon::ComputeRadius() const {
    if (std::fabs(radius) >= 1e-12) {
        return radius;
    }
    const double a = (firstWidth > secondWidth ? firstWidth : secondWidth) / 2.0;
    const float h = GetTextScale();
    const float h2 = split != 0 ? h * h : h * h / 4.0f;
    return std::sqrt(a * a + static_cast<double>(h2));
}

void RkKRiBalloon::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                    RkKGraphicState& state) {
    symbolPoint = Value3d;
    anchor = Value2d;
    const RkKRiPlacement* placement = GetMainPlacement().GetPointer();
    // A screen-aligned balloon is moved in space, a placed one within its plane.
    if (parameters.UseOffset != 0) {
        if (placement == nullptr) {
            symbolPoint.x += parameters.OffsetVector.x;
            symbolPoint.y += parameters.OffsetVector.y;
            symbolPoint.z += parameters.OffsetVector.z;
        } else {
            anchor = Point2(anchor.x + parameters.Offset2d.x, anchor.y + parameters.Offset2d.y);
            // The last leader point is the end at the balloon and has to follow the anchor.
            if (leaderPoints.Size() > 1) {
                leaderPoints[leaderPoints.Size() - 1] = anchor;
            }
        }
    }
    // Has to precede the two reads below, because CreateTexts sets the text scale and the widths
    // that ComputeRadius uses.
    if (GetTextsDue() != 0) {
        CreateTexts(parameters);
    }
    const float h = GetTextScale();
    const double r = ComputeRadius();
    RkKRiFrame frame;
    frame.Radius = static_cast<float>(r);
    frame.Circular = true;
    frame.Centre = anchor;
    frame.SetTypeFromShape(static_cast<std::int32_t>(shape));
    if (shape == 5 && firstRichText) {
        frame.HalfHeight = firstRichText->GetScale();
    }
    RkMatrix m;
    if (placement != nullptr) {
        placement->GetMatrix(m, parameters);
    }
    if (placement == nullptr) {
        // The leader line, its terminator and their colour go to the split
        // buffer when output is split for one link; the frame-draw block
        // opens and closes in the given buffer, so both stay balanced.
        RkMarkupTessData* leaderBuffer = &buffer;
        if (parameters.SeparateBuffers != 0 && LinkPart().GetLeaderCount() == 1) {
            palvex::detail::ApplySymbolColor(*this, buffer, parameters, state, 0);
            parameters.LeaderBuffers.Clear();
            // Hides the member split inside this block only; the text positions further down read
            // the member. The list in parameters holds a reference, so leaderBuffer stays valid
            // after this local pointer is gone.
            RkgCountedPtr<RkMarkupTessData> split(new RkMarkupTessData());
            parameters.LeaderBuffers.Append(split);
            leaderBuffer = split.GetPointer();
        }
        Point3 from = leaderPoint;
        Point3 to = symbolPoint;
        const RkMatrix* entry = SymbolEntryMatrix(parameters);
        if (entry != nullptr) {
            Matrix4TransformPoint(*entry, leaderPoint, from, true);
            Matrix4TransformPoint(*entry, symbolPoint, to, true);
        }
        palvex::detail::ApplySymbolColor(*this, *leaderBuffer, parameters, state, leaderBuffer != &buffer ? 1 : 0);
        leaderBuffer->BeginPolyLine();
        AddPlacedSymbolPoint(*leaderBuffer, state, from.x, from.y, from.z);
        AddPlacedSymbolPoint(*leaderBuffer, state, to.x, to.y, to.z);
        leaderBuffer->EndPolyLine();
        const double d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
        // A leader of no length has no direction to turn the terminator to, so only the line is
        // emitted.
        if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) >= 1e-12) {
            const double at[3] = {from.x, from.y, from.z};
            const double zero[3] = {0.0, 0.0, 0.0};
            DrawLeaderEndSymbol(*leaderBuffer, state, at, zero, d, RkKRiMarkup::kDefaultEndSymbol,
                                LineColor(parameters));
        }
        palvex::detail::ApplySymbolColor(*this, buffer, parameters, state, leaderBuffer != &buffer ? 1 : 0);
        buffer.BeginFrameDrawMode(static_cast<float>(to.x), static_cast<float>(to.y), static_cast<float>(to.z));
    }
    state.PushMatrix();
    state.MultMatrix(m);
    frame.Draw(buffer, state, parameters);
    const std::uint8_t* own = GetOwnColor();
    if (own != nullptr) {
        const std::uint8_t* current = state.GetCurrentColor();
        // The colour is emitted only when it differs from the current one. The state is updated
        // with it, so that later comparisons see what the buffer was last given.
        if (current == nullptr || current[0] != own[0] || current[1] != own[1] || current[2] != own[2]) {
            buffer.SetColor(own[0], own[1], own[2]);
            state.SetColor(own);
        }
    }
    // Centres the first text, or stands it on the middle line when split. For an anchor at (10,
    // 10), a width of 6 and a height of 4 it starts at (7, 8), or at (7, 10) when split.
    const Point2 p1(anchor.x - firstWidth / 2.0f, split != 0 ? anchor.y : anchor.y - h / 2.0f);
    // Puts the middle of a text of height h half a radius below the centre: with the same anchor
    // and height and r = 5, it starts at y = 5.5.
    const Point2 p2(anchor.x - secondWidth / 2.0f, anchor.y - h / 2.0f - r / 2.0);
    const auto drawText = [&](RkLinesRichText& text, const Point2& at) {
        state.PushMatrix();
        state.Translate(at.x, at.y, 0.0);
        buffer.SetSecondAnchor(at);
        DrawRichText(text, buffer, parameters, state, true, false, 0);
        state.PopMatrix();
    };
    if (firstRichText) {
        drawText(*firstRichText, p1);
    }
    if (secondRichText) {
        drawText(*secondRichText, p2);
    }
    state.PopMatrix();
    if (placement == nullptr) {
        buffer.EndFrameDrawMode();
    }
    // Cleared only after drawing, so the next draw reuses the rich texts until something marks
    // them due again.
    SetTextsDue(0);
}
