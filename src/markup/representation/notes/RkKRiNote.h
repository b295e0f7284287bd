#pragma once
// The representation of a text note (plain and rich-text markups), and the
// base of the graphics text, the rich-text note and the table. It keeps its
// text as the label (plain or RTF), builds a rich-text tree from it, places
// the tree by its anchor code at the markup's position, frames it and has
// the link part draw its leaders.

#include <cstdint>

#include "base/RkString.h"
#include "markup/representation/RkKRiLink.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkLinesRichText;

class PALVEX_API RkKRiNote : public RkKRiLink {
public:
    // Bit value 128 of the flag word set.
    RkKRiNote() noexcept;
    // The link part, the position point, anchor code and flags; no rich
    // text, zero layout and reference points, no minimum size.
    RkKRiNote(const RkKRiNote& other);
    // The link assignment, the position point, anchor code, flags and
    // minimum size; the own rich text is dropped (a tree is never shared).
    RkKRiNote& operator=(const RkKRiNote& other);
    ~RkKRiNote() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    void GetLabel2(RkString& out) const override { RkKRi::GetLabel2(out); }
    // The position point (slot 17) and the reference point (slot 18) through
    // the first usable entry's matrix when it applies; always true.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    bool ComputeReferencePoint(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // The bit here and on every leader list.
    void SetFlagBit2(std::uint8_t on) override;
    // Builds the rich text from the label.
    void CreateTexts(const RkMarkupTessParam& parameters) override;
    void SetPositionPoint(const Point3& point, std::uint8_t flag) override;
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    void ApplyPositionPoint() override { layoutPoint = positionPoint; }
    void GetPositionPoint(Point3& out) const override { out = layoutPoint; }
    // -1 without a markup, 2 for a markup that is no text, 1 for a plain
    // text without lines (nothing read), else 0.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;

    // Slot 53: frames the text and draws the leaders; whether a leader was
    // taken up.
    virtual bool EditLayout(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state,
                            const Point3& offset);
    // Slots 54 to 56.
    virtual bool SetLeaderHideFlag1(std::uint32_t i, std::uint8_t on);
    virtual bool SetLeaderHideFlag2(std::uint32_t i, std::uint8_t on);
    virtual bool IsLeaderHideFlag1(std::uint32_t i) const;

    // Places and draws the text after the leaders.
    void DrawText(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state,
                  std::uint8_t leaderDrawn, const Point2& shift, std::uint8_t freeSize);

    // The label becomes RTF code.
    void SetRtfText(const RkString& text);
    // Placed, with a second placement, and a leader list 0 that is not
    // anchor-only.
    bool UsesSecondPlacement() const;

    // 0xFFFFFFFF: every list until one refuses (true without lists).
    bool SetLeaderFlagBit2(std::uint32_t i, std::uint8_t on);
    bool IsLeaderFlagBit2(std::uint32_t i) const;
    bool IsLeaderHideFlag2(std::uint32_t i) const;
    void GetPositionPointRaw(Point3& out) const { out = positionPoint; }
    // The points of list i and the position point (through the inverse of
    // entry i's matrix when the entry matrices apply).
    bool GetLeaderPointsWithPosition(std::int32_t i, RkgArray<Point3>& out, const RkMarkupTessParam& parameters) const;

    // The pivot of the text's own angle for an anchor code: the named box
    // point measured from the text origin (the negated anchor offset).
    static Point2 AnchorPivot(std::int32_t code, double width, double height) noexcept;

    const Point3& GetLayoutPoint() const noexcept { return layoutPoint; }
    const Point3& GetReferencePointRaw() const noexcept { return referencePoint; }
    void SetReferencePointRaw(const Point3& point) noexcept { referencePoint = point; }
    std::int32_t GetAnchorCode() const noexcept { return anchorCode; }
    void SetAnchorCode(std::int32_t code) noexcept { anchorCode = code; }
    std::uint8_t GetLeadersPresent() const noexcept { return leadersPresent; }
    void SetLeadersPresent(std::uint8_t value) noexcept { leadersPresent = value; }
    std::uint8_t GetPositionFlag() const noexcept { return positionFlag; }
    std::uint8_t IsRtfText() const noexcept { return isRtf; }
    RkLinesRichText* GetRichText() const noexcept { return richText.GetPointer(); }
    const Box2& GetTextBox() const noexcept { return textBox; }
    float GetFirstLineAscent() const noexcept { return firstLineAscent; }
    void SetMinimumSize(float width, float height) noexcept {
        minWidth = width;
        minHeight = height;
    }
    float GetMinWidth() const noexcept { return minWidth; }
    float GetMinHeight() const noexcept { return minHeight; }

private:
    // The point through the first usable entry's matrix when it applies.
    Point3 ThroughEntry(const Point3& point, const RkMarkupTessParam& parameters) const;

    Point3 positionPoint;
    Point3 layoutPoint;
    Point3 referencePoint;
    std::int32_t anchorCode = 0;
    std::uint8_t leadersPresent = 0;
    std::uint8_t positionFlag = 0;
    std::uint8_t isRtf = 0;
    RkgCountedPtr<RkLinesRichText> richText;
    Box2 textBox;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    // The tree's first-line ascent when the texts were built.
    float firstLineAscent = 0.0f;
};
