#pragma once
// The surface texture symbol of a roughness markup: a check mark of a short
// and a long leg, optionally closed by a bar or holding a circle, an
// extension line and a circle on the long leg, eleven field texts around
// the mark, a lay symbol and an optional leader with an arrow at its far
// end. Field 0 to 10 positions live in the symbol frame, whose origin is the
// vertex of the check mark.

#include <cstdint>

#include "base/AlignedPoint2Array.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKRiRoughness : public RkKRiLink {
public:
    static constexpr std::uint32_t kFieldCount = 11;
    // Option flag values.
    static constexpr std::uint8_t kToleranceFields = 2;
    static constexpr std::uint8_t kBaseLineNeedsLeader = 16;
    // Unit codes of ClassifyUnitSize: 0-3 inch based, 4-8 metric, 18 none.
    static constexpr std::int32_t kUnknownUnit = 18;

    RkKRiRoughness() noexcept;
    RkKRiRoughness(std::uint32_t extensionKind, std::uint32_t symbolKind, std::uint32_t layCode) noexcept;
    // Texts shared, leader arrow shared, lay text kept; positions zero and
    // rich texts none, rebuilt at the copy's first draw.
    RkKRiRoughness(const RkKRiRoughness& other);
    // The same fields as the copy; the target keeps its positions and rich texts.
    RkKRiRoughness& operator=(const RkKRiRoughness& other);
    ~RkKRiRoughness() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // The anchor through the placement's matrix; false without placement.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    bool GetAnchor2d(double& x, double& y) const override;
    void CreateTexts(const RkMarkupTessParam& parameters) override;
    // The anchor, also appended as the last leader point.
    void SetAnchor2d(const Point2& point) override;
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // The anchor becomes the markup part's 2D value, which the draw starts from.
    void ApplyPositionPoint() override;
    // 0; -1 for a null markup, a markup without position or a first leader
    // without positions or plane. A markup of another class raises.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;

    using RkKRiLink::AddLeaderPoint;
    // Appends the point; a first non-negative kind below 20 creates the
    // arrow. False for a kind whose low byte is 20 or more.
    bool AddLeaderPoint(const Point2& point, std::int32_t arrowKind);
    // False for an index of 11 or more. A text of blanks only is stored
    // empty with no font; a non-empty field 7 or 8 sets the tolerance flag.
    bool SetField(std::uint32_t index, const RkStringWithFont& text);
    void SetCodes(std::uint32_t extensionKind, std::uint32_t symbolKind, std::uint32_t layCode) noexcept;
    void SetInverted(bool on) noexcept { inverted = on ? 1 : 0; }
    bool IsInverted() const noexcept { return inverted != 0; }

    // The lay symbol of codes 1 to 7; other codes leave `out` as it was.
    static void LaySymbolText(std::uint32_t code, RkString& out);
    // The unit code of a model unit size in millimetres.
    static std::int32_t ClassifyUnitSize(double millimetres) noexcept;

    // Index 0-10 the field's position, -1 the lay symbol's ((a, 0) upright,
    // (lay width + b, a) upside down); other indices write nothing.
    void GetFieldPosition(std::int32_t index, bool upsideDown, float a, float b, double& x, double& y) const;
    // Moves the anchor by the anchor code's share of the symbol box, turned
    // by the angle (degrees); the box out.
    void ComputeSymbolBox(Box2& box, Point3& anchor, double angle, bool upsideDown, float x, double h,
                          double s) const;
    // False only when the base line needs a leader and there is none.
    bool HasBaseLine() const noexcept;

    const RkStringWithFont& GetField(std::uint32_t index) const { return fields[index]; }
    const Point3& GetFieldPoint(std::uint32_t index) const { return positions[index]; }
    float GetFieldWidth(std::uint32_t index) const { return widths[index]; }
    RkLinesRichText* GetFieldRichText(std::uint32_t index) const { return richTexts[index].GetPointer(); }
    RkLinesRichText* GetLayRichText() const noexcept { return layRichText.GetPointer(); }
    float GetLayWidth() const noexcept { return layWidth; }
    float GetExtensionWidth() const noexcept { return extensionWidth; }
    std::uint8_t GetOptionFlags() const noexcept { return optionFlags; }
    const AlignedPoint2Array& GetLeaderPoints() const noexcept { return leaderPoints; }
    const RkKRiArrow* GetLeaderArrow() const noexcept { return leaderArrow.GetPointer(); }
    const Point2& GetAnchor() const noexcept { return anchor; }
    std::uint32_t GetSymbolKind() const noexcept { return symbolKind; }
    std::uint32_t GetLayCode() const noexcept { return layCode; }
    std::uint32_t GetExtensionKind() const noexcept { return extensionKind; }
    const RkStringWithFont& GetLayText() const noexcept { return layText; }
    void SetLayText(const RkStringWithFont& text) { layText = text; }
    std::int32_t GetAnchorCode() const noexcept { return static_cast<std::int32_t>(anchorCode); }
    void SetAnchorCode(std::int32_t code) noexcept { anchorCode = static_cast<std::uint32_t>(code); }
    void SetOptionFlags(std::uint8_t value) noexcept { optionFlags = value; }

private:
    // The placement angle lies in (90, 270].
    bool IsUpsideDown() const noexcept;

    float extensionWidth = 0.0f;
    RkStringWithFont fields[kFieldCount];
    Point3 positions[kFieldCount];
    float widths[kFieldCount] = {};
    RkgCountedPtr<RkLinesRichText> richTexts[kFieldCount];
    RkgCountedPtr<RkLinesRichText> layRichText;
    float layWidth = 0.0f;
    std::uint8_t optionFlags = 0;
    Point2 anchor;
    AlignedPoint2Array leaderPoints;
    RkgCountedPtr<RkKRiArrow> leaderArrow;
    std::uint32_t symbolKind = 1;
    std::uint32_t layCode = 0;
    RkStringWithFont layText;
    std::uint32_t extensionKind = 3;
    std::uint32_t anchorCode = 0;
    std::uint8_t inverted = 0;
};
