#pragma once
// The representation of a dimension markup (or of a datum markup that
// carries dimension data): the container that the reading and the variant
// layouts fill with plane geometry (dimension line, value leader, extension
// lines, arrows, arc centre), two value blocks and the placement settings of
// the value text, and that then draws itself into the markup tessellation.
// The nine variants in RkKRiCADDimensionVariants.h differ only in their
// layout.

#include <cstdint>

#include "base/AlignedPoint2Array.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/representation/dimensions/RkKRiDimensionWire.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

struct DimensionLayoutData;
class RkDimExtentionLine;
class RkDimLine;
class RkKRiFrame;
class RkKGraphicState;
class RkKRiDimValue;
class RkMarkup;
class RkMarkupDimension;
class RkMarkupTessData;
class RkMarkupTessParam;

class PALVEX_API RkKRiCADDimension : public RkKRiLink {
public:
    // Dimension types with the arc form of extension lines.
    static constexpr std::uint32_t kTypeAngle = 4;
    static constexpr std::uint32_t kTypeRadius = 5;
    static constexpr std::uint32_t kTypeDiameter = 9;
    static constexpr std::uint32_t kTypeOrdinate = 16;

    // Bit value 128 of the flag word set; every field at its default.
    RkKRiCADDimension() noexcept;
    RkKRiCADDimension(std::uint32_t type, std::uint8_t builtFromDatum) noexcept;
    // The scalars of the source, its arrows and extension lines shared and
    // its dimension colour copied; point lists empty, anchor and arc centre
    // zero, no value blocks.
    RkKRiCADDimension(const RkKRiCADDimension& other);
    // The link assignment and the same members as the copy, except that the
    // point lists, anchor, arc centre and value blocks stay as they were.
    RkKRiCADDimension& operator=(const RkKRiCADDimension& other);
    ~RkKRiCADDimension() override;

    // Kind 4, in every variant; the kind test accepts 4, 13, 1 and 1000040.
    PALVEX_KRI_KIND();
    // Lays out the value blocks and records their widths.
    void CreateTexts(const RkMarkupTessParam& parameters) override;
    void SetAnchor2d(const Point2& point) override { anchor2d = point; }
    // Slot 48: extension lines, dimension line or arc with arrows, value
    // texts and leader.
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    using RkKRiLink::BuildFromMarkup;

    // Slot 53: stores the unit factor; answers this object.
    virtual RkKRiCADDimension* Unit(double factor);
    // Slot 54: reads a dimension markup and runs the variant's layout; the
    // text angle (degrees) in and out. 0, or -1.
    virtual std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters,
                                         double& textAngle);
    // Slot 55: reads a datum markup as a dimension of the given type; 0, -1,
    // or 1 for a markup that is no datum.
    virtual std::int32_t BuildLayoutFromDatum(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters,
                                              std::uint32_t type);
    // Slot 56: the variant's layout; the base does nothing and answers 0.
    virtual std::int32_t BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                                     double& textAngle);

    // Filling operations of the layouts. `which` 0 addresses the start or
    // first object, 1 the end or second; -1 when it does not exist.

    // Appends to the dimension line; a kind 0..19 creates that end's arrow
    // when it has none yet.
    std::int32_t AddLinePoint(const Point2& point, std::int32_t arrowKind, std::uint32_t which);
    // Appends to the value leader; a kind 0..19 creates its arrow when absent.
    using RkKRiLink::AddLeaderPoint;
    std::int32_t AddLeaderPoint(const Point2& point, std::int32_t arrowKind);
    // Creates the extension line when absent (the arc form for types 5 and
    // 9) and hands it the point; 1.
    std::int32_t AddExtensionLinePoint(const Point2& point, std::uint32_t which);
    std::int32_t AddExtensionArcPoint(const Point2& point, std::uint32_t which);
    // Switches the connector of an existing extension line on.
    void SetExtensionLineAttachPoint(const Point3& point, std::uint32_t which);
    // Size and opening angle (degrees), each only when |value| >= 1e-12; 1,
    // or -1 without that arrow.
    std::int32_t SetArrowShape(double size, double angleDegrees, std::uint32_t which);
    // which 1 the end arrow, anything else the start arrow.
    std::int32_t SetArrowReversed(std::uint8_t reversed, std::uint32_t which);
    // Packed RGB (red bits 0-7); which 0 start, 1 end, 2 leader.
    std::int32_t SetArrowColor(std::uint32_t packedRgb, std::uint32_t which);
    void SetTextOffsets(float across, float along) noexcept {
        textOffsetAcross = across;
        textOffsetAlong = along;
    }
    // which 1 the second line, anything else the first.
    std::int32_t ApplyExtensionLineGap(float length, std::uint32_t which);
    std::int32_t ApplyExtensionLineOvershoot(float length, std::uint32_t which);
    std::int32_t SetExtensionLineVisible(std::uint8_t visible, std::uint32_t which);
    // The value block's main text becomes the plain text.
    std::int32_t SetMainValueText(const RkString& text);
    std::int32_t SetSecondValueText(const RkString& text);
    // Arrow reversal from the direction code, the stored gaps, overshoots and
    // shown flags of both lines (exchanged when swapped), and the line
    // style's colour as the own colour; 0.
    std::int32_t ApplyExtensionLineSettings(const RkgCountedPtr<RkDimExtentionLine>& part,
                                            std::uint16_t arrowDirectionCode, const RkMarkupTessParam& parameters,
                                            std::uint8_t swapped);
    // Packed RGB (red bits 0-7) as the colour of the line work.
    void SetDimensionColor(std::uint32_t packedRgb);
    const std::uint8_t* GetDimensionColor() const noexcept { return dimensionColor; }
    // A new value block (main or second), replacing the previous one.
    void SetValue(double toleranceScale, const RkStringWithFont& valueText, std::uint8_t frameMode,
                  std::uint8_t lineMode, double value, double upperDeviation, double lowerDeviation,
                  std::uint16_t openingChar, std::uint16_t closingChar, const RkStringWithFont& upperText,
                  const RkStringWithFont& lowerText, const RkStringWithFont& prefix, const RkStringWithFont& suffix,
                  const RkStringWithFont& above, const RkStringWithFont& below, std::uint8_t main);

    // Drawing aids. The length of the dimension line (or of the arc chord,
    // or of the radius line) and whether the anchor lies within its box.
    void ComputeValueSpan(float& length, std::uint8_t& textInside) const;
    // Draws the arrow at the start (0) or end (1) of the line, reversing it
    // by the placement rules; answers its setback.
    double DrawLineEndArrow(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                            float length, std::uint8_t textInside, std::uint32_t which);
    // secondValueMode 3 or 5, or valuesOnOneLine.
    bool IsOneLine() const noexcept { return secondValueMode == 3 || secondValueMode == 5 || valuesOnOneLine != 0; }

    // Shared layout steps (the record is the layout's own); 0 or -1.
    std::int32_t ReadExtensionLinePoints(const RkMarkupDimension& markup, const RkMarkupTessParam& parameters,
                                         DimensionLayoutData& data);
    std::int32_t OrientExtensionLines(DimensionLayoutData& data);
    std::int32_t ReadDimensionLine(const RkMarkupDimension& markup, const RkMarkupTessParam& parameters,
                                   DimensionLayoutData& data);
    std::int32_t AddExtensionLinesAndArrows(DimensionLayoutData& data);
    std::int32_t ApplyExtensionLineFunnel(const RkgCountedPtr<RkDimExtentionLine>& part, DimensionLayoutData& data);
    std::int32_t ComputeTextAngle(const RkMarkupTessParam& parameters, DimensionLayoutData& data);
    std::int32_t PlaceValueLeader(const RkMarkupDimension& markup, const RkMarkupTessParam& parameters,
                                  DimensionLayoutData& data, const Point2& valuePosition);
    std::int32_t FollowLeaderDirection(DimensionLayoutData& data);
    std::int32_t FinishLayout(const RkMarkupDimension& markup, const RkMarkupTessParam& parameters,
                              DimensionLayoutData& data, double& textAngle);
    std::int32_t AlignTextWithExtensionLines(DimensionLayoutData& data, double& textAngle);

    double unitFactor = 1.0;
    double displayValue = 0.0;
    AlignedPoint2Array linePoints;
    AlignedPoint2Array leaderPoints;
    // Radians.
    float textAngle = -1.0f;
    std::uint8_t hasTextAngle = 0;
    Point2 anchor2d;
    Point2 arcCenter;
    float textOffsetAcross = 0.0f;
    float textOffsetAlong = 0.0f;
    float valueTextWidth = 0.0f;
    float firstValueTextWidth = 0.0f;
    Point2 arcExtensionPoint;
    std::uint8_t extendArc = 0;
    RkgCountedPtr<RkKRiArrow> startArrow;
    RkgCountedPtr<RkKRiArrow> endArrow;
    RkgCountedPtr<RkKRiArrow> leaderArrow;
    RkgCountedPtr<RkKRiDimensionWire> firstExtensionLine;
    RkgCountedPtr<RkKRiDimensionWire> secondExtensionLine;

private:
    // Owned; null until a colour is set.
    std::uint8_t* dimensionColor = nullptr;

public:
    RkgCountedPtr<RkKRiDimValue> mainValue;
    RkgCountedPtr<RkKRiDimValue> secondValue;
    std::uint16_t valueSymbolChar = 32;
    std::uint8_t valueSymbolFlag = 0;
    std::uint32_t secondValueMode = 0;
    std::uint8_t valuesOnOneLine = 0;
    std::uint32_t dimensionType = 0;
    std::uint8_t fromDatum = 0;
    // 0 the text starts at the anchor, 1 centred on it, 2 ends at it.
    std::uint8_t textPlacement = 1;
    // 2 suppresses the value texts, 1 is handed to the value drawing.
    std::uint16_t textDisplayMode = 0;
    // 0 automatic, 1 inside, 2 outside.
    std::uint16_t arrowPlacement = 1;
    // 2 reverses both arrows, 3 the end, 4 the start; 0 and 5 decided when
    // drawn.
    std::uint16_t arrowDirectionMode = 1;
    std::uint32_t lineKind = 0;

    // The arrow size: the parameter's arrow size times its text scale in
    // force, in f32.
    static float ArrowSize(const RkMarkupTessParam& parameters);

private:
    // Arc steps of the dimension arc and the leader arc, in degrees.
    static constexpr double kArcStepDegrees = 5.0;

    // The dimension line with its ends pulled back by the setbacks, split
    // around the united value frame; the frame's extent goes to the markup.
    void DrawStraightLine(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                          double s0, double s1, RkKRiFrame& firstFrame, const RkKRiFrame& secondFrame,
                          const Point2& anchor, double rotationDegrees, double textDegrees, const RkDimLine* stored);
    // The stored curve of a curvilinear dimension line, tessellated with the
    // default request; nothing when it gives no polyline.
    static void DrawCurveLine(RkMarkupTessData& buffer, const RkDimLine& stored);
    // The dimension arc of an angle dimension and its extension arc.
    void DrawAngleArcs(RkMarkupTessData& buffer, RkKGraphicState& state) const;
    // The supporting lines of the two extension lines (through their first
    // two points) are parallel within 1e-12.
    bool ExtensionLinesParallel() const;
    RkgCountedPtr<RkKRiDimensionWire>& ExtensionLine(std::uint32_t which) {
        return which == 1 ? secondExtensionLine : firstExtensionLine;
    }
    RkgCountedPtr<RkKRiDimensionWire> NewExtensionLine() const;
};
