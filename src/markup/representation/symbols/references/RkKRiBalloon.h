#pragma once
// The balloon representation that outside callers create for a balloon
// markup (the engine lays balloons out with RkKRiReference): one or two
// texts inside the outline of the balloon's shape, in the markup plane, or
// screen-aligned at a 3D point with its leader line and terminator.

#include <cstdint>

#include "base/AlignedPoint2Array.h"
#include "base/RkStringWithFont.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiLink.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkKGraphicState;
class RkLinesRichText;
class RkMarkup;
class RkMarkupTessData;
class RkMarkupTessParam;

class PALVEX_API RkKRiBalloon : public RkKRiLink {
public:
    RkKRiBalloon();
    // Every field, the first text included; the rich texts are built again
    // at the copy's first draw.
    RkKRiBalloon(const RkKRiBalloon& other);
    // The same fields; the target's rich texts are dropped.
    RkKRiBalloon& operator=(const RkKRiBalloon& other);
    ~RkKRiBalloon() override;

    // 16; the test accepts 16 and the link, markup and root codes.
    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // The anchor placed by the placement's matrix; without a placement the
    // symbol point through the first usable leader entry's matrix. True.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    bool GetAnchor2d(double& x, double& y) const override;
    void SetText(const RkString& text) override;
    void SetFrameFlag(std::uint8_t) override {}
    void CreateTexts(const RkMarkupTessParam& parameters) override;
    void SetAnchor2d(const Point2& point) override;
    // The symbol point; the flag has no use here.
    void SetPositionPoint(const Point3& point, std::uint8_t flag) override;
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    void ApplyPositionPoint() override;
    // 0; 1 for a markup that is no balloon; -1 for none, no position or a
    // first leader without positions.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;
    virtual bool IsReservedQuery1(std::int32_t) const { return false; }
    virtual bool IsReservedQuery2(std::int32_t, std::int32_t) const { return false; }

    void SetSplit(std::uint8_t on) noexcept { split = on; }
    void SetLeaderAxis(const Point3& leader, const Point3& symbol);
    // Appends to the leader points; the first point of a kind below 20
    // makes the start terminator.
    void AddPoint(const Point2& point, std::int32_t startKind);
    // The outline's radius: the stored one, else from the text widths.
    double ComputeRadius() const;

    Point3 leaderPoint;
    Point3 symbolPoint;
    Point3 leaderDirection;
    std::uint8_t symbolPrefix = 0;
    AlignedPoint2Array leaderPoints;
    AlignedPoint2Array chainedPoints;
    RkgCountedPtr<RkKRiArrow> startTerminator;
    RkgCountedPtr<RkKRiArrow> chainedTerminator;
    std::uint8_t split = 0;
    RkStringWithFont firstText;
    RkStringWithFont secondText;
    double radius = 0.0;
    Point2 anchor;
    float firstWidth = 0.0f;
    float secondWidth = 0.0f;
    RkgCountedPtr<RkLinesRichText> firstRichText;
    RkgCountedPtr<RkLinesRichText> secondRichText;
    std::int32_t anchorCode = -1;
    std::int32_t leaderAttachmentHighBits = 0;
    std::int32_t leaderAttachmentCode = 11;
    std::uint32_t shape = 0;
};
