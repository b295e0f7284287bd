#pragma once
// The line welding symbol: a leader with an arrow ending at a horizontal
// reference line, a weld figure and texts on each side of the line, and an
// optional tail with further texts. The reference line starts at the anchor
// and runs along +x of the markup plane.

#include <cstdint>

#include "base/AlignedPoint2Array.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/representation/symbols/welding/RkKRiWeldingValue.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKRiLineWelding : public RkKRiLink {
public:
    // Drawing flags.
    static constexpr std::uint8_t kIdentificationLine = 0x01;
    static constexpr std::uint8_t kIdentificationAbove = 0x02;
    static constexpr std::uint8_t kAllAround = 0x04;
    static constexpr std::uint8_t kFieldWeld = 0x08;
    static constexpr std::uint8_t kZigzag = 0x20;
    static constexpr std::uint8_t kTailFrame = 0x40;
    static constexpr std::uint8_t kTail = 0x80;

    RkKRiLineWelding() noexcept;
    // Values and arrow shared, tail texts shared by count; no tail rich text.
    RkKRiLineWelding(const RkKRiLineWelding& other);
    RkKRiLineWelding& operator=(const RkKRiLineWelding&) = delete;
    ~RkKRiLineWelding() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    bool GetAnchor2d(double& x, double& y) const override;
    void CreateTexts(const RkMarkupTessParam& parameters) override;
    void SetAnchor2d(const Point2& point) override;
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    void ApplyPositionPoint() override;
    // 0; -1 for a null markup, neither leader nor position, or a first
    // leader without positions or plane. Another class raises.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;

    // One side, above or below the reference line.
    void CreateValue(std::uint32_t kind, std::uint32_t contour, std::uint32_t finish, const RkStringWithFont& text0,
                     const RkStringWithFont& text1, const RkStringWithFont& text2, const RkString& extraText,
                     bool above);
    using RkKRiLink::AddLeaderPoint;
    // Appends the point; a first kind 0-19 creates the arrow, 20 or more
    // answers false.
    bool AddLeaderPoint(const Point2& point, std::int32_t arrowKind);
    // The reference line's length for text height s.
    void ComputeReferenceLength(float s);
    // x along the reference line of slots 0-2, y the level of a side.
    void GetTextSlotPosition(std::int32_t slot, float s, bool above, double& x, double& y) const;

    const RkgCountedPtr<RkKRiWeldingValue>& GetValueAbove() const noexcept { return valueAbove; }
    const RkgCountedPtr<RkKRiWeldingValue>& GetValueBelow() const noexcept { return valueBelow; }
    const RkgArray<RkStringWithFont>& GetTailTexts() const noexcept { return tailTexts; }
    RkLinesRichText* GetTailRichText() const noexcept { return tailRichText.GetPointer(); }
    float GetTailTextWidth() const noexcept { return tailTextWidth; }
    float GetBoxWidth() const noexcept { return boxWidth; }
    std::uint8_t GetDrawFlags() const noexcept { return drawFlags; }
    void SetDrawFlags(std::uint8_t value) noexcept { drawFlags = value; }
    const float* GetSlotWidths() const noexcept { return slotWidths; }
    const Point2& GetAnchor() const noexcept { return anchor; }
    const AlignedPoint2Array& GetLeaderPoints() const noexcept { return leaderPoints; }
    const RkKRiArrow* GetArrow() const noexcept { return arrow.GetPointer(); }
    float GetReferenceLength() const noexcept { return referenceLength; }

private:
    RkgCountedPtr<RkKRiWeldingValue> valueAbove;
    RkgCountedPtr<RkKRiWeldingValue> valueBelow;
    RkgArray<RkStringWithFont> tailTexts;
    RkgCountedPtr<RkLinesRichText> tailRichText;
    float tailTextWidth = 0.0f;
    float boxWidth = 0.0f;
    std::uint8_t drawFlags = 0;
    float slotWidths[RkKRiWeldingValue::kTextCount] = {};
    Point2 anchor;
    AlignedPoint2Array leaderPoints;
    RkgCountedPtr<RkKRiArrow> arrow;
    float referenceLength = 0.0f;
};
