#pragma once
// The representation of datum feature symbols, datum target symbols and
// balloons: it reads the markup's texts, sizes and leader axis, builds the
// texts (a diameter prefix, split balloon texts merged into one), and draws
// a square with the anchor grid, a split circle or a balloon frame with the
// leaders, in the markup plane or screen-aligned at a 3D point.

#include <cstdint>

#include "base/AlignedPoint2Array.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/representation/RkKRiLink.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgPlane;
class RkKGraphicState;
class RkLinesRichText;
class RkMarkup;
class RkMarkupPosition;
class RkMarkupTessData;
class RkMarkupTessParam;

class PALVEX_API RkKRiReference : public RkKRiLink {
public:
    // Symbol forms (the markup part's option byte).
    static constexpr std::uint8_t kFormDatum = 1;
    static constexpr std::uint8_t kFormCircle = 2;
    static constexpr std::uint8_t kFormBalloon = 3;

    RkKRiReference();
    // Every field taken over, the first text included; the saved centre
    // starts at (0, 0) and the rich texts are built again at the first draw.
    RkKRiReference(const RkKRiReference& other);
    RkKRiReference& operator=(const RkKRiReference&) = delete;
    ~RkKRiReference() override;

    // 6; the test accepts 6 and the link, markup and root codes.
    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // The anchor placed by the placement's matrix; without a placement the
    // symbol point through the first usable leader entry's matrix. True.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    bool GetAnchor2d(double& x, double& y) const override;
    // The first text, with an empty font name.
    void SetText(const RkString& text) override;
    // The byte has no use here.
    void SetFrameFlag(std::uint8_t) override {}
    // Rich texts, text scale, radius, centre and anchor.
    void CreateTexts(const RkMarkupTessParam& parameters) override;
    void SetAnchor2d(const Point2& point) override;
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // Keeps the symbol point, the anchor and the centre that every drawing
    // starts from.
    void ApplyPositionPoint() override;

    using RkKRiLink::BuildFromMarkup;
    // A datum (balloon clear) or balloon markup: 0; 1 for a markup of the
    // other class; -1 for none, a datum feature without label, no position
    // or a first leader without positions.
    virtual std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters,
                                         bool balloonFlag);

    void SetSplit(std::uint8_t on) noexcept { split = on; }
    void SetLeaderAxis(const Point3& leader, const Point3& symbol);
    void AddPoint(const Point2& point) { points.Append(point); }
    // The positions from the last to the first as plane points appended to
    // the point list: `last` the first visited, `first` the last visited.
    // -1 for an empty list.
    std::int32_t CollectLeaderPoints(const RkgArray<RkgCountedPtr<RkMarkupPosition>>& positions,
                                     const RkgPlane* plane, Point2& last, Point2& first, std::uint32_t& count);
    // The same walk into the link point list; only the first two visited
    // points are reported.
    std::int32_t CollectContinuationPoints(const RkgArray<RkgCountedPtr<RkMarkupPosition>>& positions,
                                           const RkgPlane* plane, Point2& last, Point2& first,
                                           std::uint32_t& count);
    // Q moved by the anchor code: to the square's lower-left corner (plain)
    // or as the framed symbol's centre; the box of the symbol.
    void ComputeSymbolBox(Box2& box, Point2& q, float size, const Point2& centreOfSymbol, bool framed) const;
    // Plain, circle or balloon form.
    bool IsFramed() const noexcept;

    Point3 leaderPoint;
    Point3 symbolPoint;
    Point3 leaderDirection;
    std::uint8_t diameterPrefix = 0;
    AlignedPoint2Array points;
    Point2 centre;
    Point2 savedCentre;
    RkgCountedPtr<RkMemoryManageableObject> sharedExtra;
    std::uint8_t split = 0;
    RkStringWithFont firstText;
    RkStringWithFont secondText;
    RkString sideText;
    double radius = 0.0;
    std::uint8_t merged = 0;
    Point2 anchor;
    // The last list point as text building left it; every drawing starts
    // from it, so drawing twice gives the same output.
    Point2 savedLastPoint;
    // The text point as read (the last list point before text building).
    Point2 textPoint;
    std::uint8_t hasTextPoint = 0;
    float firstWidth = 0.0f;
    float secondWidth = 0.0f;
    RkgCountedPtr<RkLinesRichText> firstRichText;
    RkgCountedPtr<RkLinesRichText> secondRichText;
    RkgCountedPtr<RkLinesRichText> sideRichText;
    std::int32_t anchorCode = -1;
    std::int32_t leaderAttachmentCode = 11;
    std::int32_t balloonShape = 0;
    std::uint8_t balloon = 0;
};

namespace palvex::detail {
// The plane coordinates of a position: its own when it is a plane position,
// else its 3D point projected on the plane (the point's x and y without one).
PALVEX_API Point2 PositionPlanePoint(RkMarkupPosition& position, const RkgPlane* plane);
// A stored symbol size that gives the radius: finite, at least 1e-12 in magnitude.
PALVEX_API bool UsableSize(double size) noexcept;
// The target size printed with the decimals of the precision ("%.nf ").
PALVEX_API RkString DatumTargetText(double value, double precision, const RkMarkupTessParam& parameters);
}  // namespace palvex::detail
