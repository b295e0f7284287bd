#pragma once
// The representation of a GD&T markup: a feature control frame drawn as a
// stack of rows (RkKToleranceLine), the four texts around it and the
// markup's leaders. Rows of one characteristic that follow each other in a
// frame form a group that shares one symbol cell. The rich-text frame
// element owns one in rich-text mode and builds its rows from rich cells.

#include <cstdint>

#include "base/RkStringWithFont.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/representation/symbols/gdt/RkKToleranceLine.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkBaseRichText;
class RkLinesRichText;
class RkFeatureFrameControl;
class RkKGraphicState;
class RkMarkup;
class RkMarkupTessData;
class RkMarkupTessParam;

// Row indices at which a group of rows begins; a list read from a markup
// starts with 0 and ends with the row count. 32-bit, so frames of any row
// count keep their breaks apart from "none".
using GroupBreakList = RkgArray<std::uint32_t>;

class PALVEX_API RkKRiTolerance : public RkKRiLink {
public:
    static constexpr std::uint32_t kAroundLeft = 0;
    static constexpr std::uint32_t kAroundRight = 1;
    static constexpr std::uint32_t kAroundAbove = 2;
    static constexpr std::uint32_t kAroundBelow = 3;
    static constexpr std::uint32_t kAroundCount = 4;

    RkKRiTolerance();
    // Rows shared, breaks, around-texts, anchors, mode, descent and row
    // height copied; no around rich texts and a zero extent, so the copy is
    // laid out before it draws. The attachment code is not copied.
    RkKRiTolerance(const RkKRiTolerance& other);
    // The same members; the target's rich texts and extent stay.
    RkKRiTolerance& operator=(const RkKRiTolerance& other);
    ~RkKRiTolerance() override;

    // 3; the test accepts 3 and the link, markup and root codes.
    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // The second label, then " (" datum letters by row, "|" between cells,
    // "/" between rows, ")".
    void GetLabel2(RkString& out) const override;
    // The anchor, through the first usable leader entry's matrix unless the
    // parameter bypasses it; always true.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // The flag word's bit 2 and bit 2 of every leader.
    void SetFlagBit2(std::uint8_t on) override;
    // The anchor; the flag has no use here.
    void SetPositionPoint(const Point3& point, std::uint8_t flag) override;
    // Lays out when due, draws frame, texts and leaders, writes the extent
    // back into the markup.
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // Keeps the anchor that every drawing starts from.
    void ApplyPositionPoint() override;
    // 0; 1 for a markup of another kind; -1 for none or a first leader
    // without positions.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;

    using RkKRiMarkup::CreateTexts;
    // Lays out every row (h above 0 fixes the row height), the frame's
    // extent and the around rich texts.
    virtual void CreateTexts(RkMarkupTessParam& parameters, float rowHeight);

    // Building interface.
    void SetRichTextMode(std::uint8_t on) noexcept { richTextMode = on; }
    std::uint8_t IsRichTextMode() const noexcept { return richTextMode; }
    // The new row's index, -1 when none was made.
    std::int32_t AddRow(std::uint32_t characteristic);
    // A row of characteristic 0 whose symbol cell is the rich text.
    std::int32_t AddRichRow(const RkgCountedPtr<RkBaseRichText>& symbol);
    // False without effect for a row at or past the count; a negative row raises.
    bool AddTextCell(std::int32_t row, const RkString& text, bool datum, bool rtf);
    bool AddRichCell(std::int32_t row, const RkgCountedPtr<RkBaseRichText>& text);
    // Appends the current row count.
    void AddGroupBreak();
    // Around-text `index` (0 to 3) grows by the text; others do nothing.
    void AppendText(std::uint32_t index, std::int32_t unused, const RkString& text);
    // Around-text `index` (0 to 3) becomes the text, read as RTF.
    void SetRtfText(std::uint32_t index, const RkStringWithFont& text);
    // 0.0 without rows.
    float GetRowHeight() const noexcept;
    std::int32_t RowCount() const noexcept { return static_cast<std::int32_t>(rows.size); }
    std::uint32_t GroupBreakCount() const noexcept { return groupBreaks.size; }

    // Reading.
    void AddFeatureControlFrame(const RkgCountedPtr<RkFeatureFrameControl>& frame);
    // The symbol escape of a modifier code 1 to 7; empty for any other.
    static RkString ModifierSymbolText(std::uint32_t modifier);

    // Layout: the around-text origin beside the frame, and the anchor moved
    // so that the frame point of the attachment code lies on it.
    void ComputeTextOffset(std::uint32_t index, float rowHeight, double& x, double& y) const;
    void ComputeAttachmentOffset(Point3& point) const;

    // Drawing.
    void DrawFrameAndTexts(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state,
                           const Point3& anchor);
    void DrawRowTexts(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state) const;
    // Without boxes for the rich-text element.
    void DrawRowFrames(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                       RkKQuadRows* boxes) const;
    // A leader leaving sideways starts from the text above or beside the
    // frame: true when its box was replaced.
    bool AttachLeaderToText();

    Point3 anchor3d;
    Point3 savedAnchor3d;
    std::int32_t attachmentCode = -1;
    RkgArray<RkgCountedPtr<RkKToleranceLine>> rows;
    GroupBreakList groupBreaks;
    RkStringWithFont aroundTexts[kAroundCount];
    RkgCountedPtr<RkLinesRichText> aroundRichTexts[kAroundCount];
    double frameWidth = 0.0;
    double frameHeight = 0.0;
    float descent = 0.0f;
    float rowHeight = 0.0f;

private:
    std::uint8_t richTextMode = 0;
};
