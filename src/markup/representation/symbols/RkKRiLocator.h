#pragma once
// The locator symbol: a circle, waves, a diamond or a square starting at the
// anchor, a base line to its right, six field texts on and around it (the
// symbol text, axis letters, option letters, upper and lower texts and the
// printed coordinates) and a leader with an arrow at its far end.

#include <cstdint>

#include "base/AlignedPoint2Array.h"
#include "base/RkStringWithFont.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKRiLocator : public RkKRiLink {
public:
    static constexpr std::uint32_t kFieldCount = 6;

    RkKRiLocator() noexcept;
    // Fields, widths, anchor and leader shared or copied; no rich texts.
    RkKRiLocator(const RkKRiLocator& other);
    // The same fields; the target's rich texts are dropped.
    RkKRiLocator& operator=(const RkKRiLocator& other);
    ~RkKRiLocator() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // The anchor through the placement; false without one.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    bool GetAnchor2d(double& x, double& y) const override;
    void CreateTexts(const RkMarkupTessParam& parameters) override;
    // The anchor, also appended as the last leader point.
    void SetAnchor2d(const Point2& point) override;
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    void ApplyPositionPoint() override { Value2d = anchor; }
    // 0; -1 for a null markup, a first leader without positions or plane,
    // or neither leader nor position. Another class raises.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;

    // False for an index of 6 or more; a text of blanks only becomes empty
    // (its font name kept).
    bool SetField(std::uint32_t index, const RkStringWithFont& text);
    using RkKRiLink::AddLeaderPoint;
    // Appends the point; a first kind 0-19 creates the arrow, 20 or more
    // answers false.
    bool AddLeaderPoint(const Point2& point, std::int32_t arrowKind);
    // Drops the rich texts.
    void ResetRichTexts();
    // The larger of the widths of fields 1 and 2, plus h.
    float BaseLineLength(float h) const noexcept;
    // The lower left corner of field 0-5 relative to the anchor.
    void GetFieldPosition(std::uint32_t index, float h, double& x, double& y) const;

    // The letters of an axis code ("X" ... "XYZ"), empty for others.
    static const char16_t* AxisLetters(std::uint32_t code) noexcept;

    const RkStringWithFont& GetField(std::uint32_t index) const { return fields[index]; }
    float GetFieldWidth(std::uint32_t index) const { return widths[index]; }
    RkLinesRichText* GetFieldRichText(std::uint32_t index) const { return richTexts[index].GetPointer(); }
    const AlignedPoint2Array& GetLeaderPoints() const noexcept { return leaderPoints; }
    const RkKRiArrow* GetLeaderArrow() const noexcept { return leaderArrow.GetPointer(); }
    const Point2& GetAnchor() const noexcept { return anchor; }

    std::int32_t locatorKind = -1;

private:
    RkStringWithFont fields[kFieldCount];
    RkgCountedPtr<RkLinesRichText> richTexts[kFieldCount];
    float widths[kFieldCount] = {};
    Point2 anchor;
    AlignedPoint2Array leaderPoints;
    RkgCountedPtr<RkKRiArrow> leaderArrow;
};
