#pragma once
// The parts a dimension markup is assembled from: the displayed value with
// its texts and formats, the extension lines with an optional funnel, and
// the dimension line with up to three line symbols. Extension lines,
// dimension lines and line symbols are shared between owners, and stored
// once per file: they define value equality so that a part read in place
// finds its equal in the read tables.
// Members on other floors (see docs/layout.md): RkDimExtentionLine in serialization/markup; RkDimLine in
//   serialization/markup; RkDimLineSymbol in serialization/markup, visual/drawing; RkDimValue in
//   serialization/markup.

#include <cstdint>
#include <memory>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkDeserialization;
class RkRgbColor;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkDimFunnel : public RkMemoryManageableObject {
public:
    RkDimFunnel() noexcept = default;
    RkDimFunnel(std::uint16_t mode, bool flag, double first, double second, double third) noexcept
        : funnelMode(mode), funnelFlag(flag ? 1 : 0), firstValue(first), secondValue(second), thirdValue(third) {}
    RkDimFunnel(const RkDimFunnel& other) = default;
    RkDimFunnel& operator=(const RkDimFunnel&) = delete;
    ~RkDimFunnel() override;

    // 1000633, then 1000040.
    RKG_KIND(RkMemoryManageableObject);

    // All five fields equal.
    bool operator==(const RkDimFunnel& other) const noexcept;

    std::uint16_t funnelMode = 2;
    std::uint8_t funnelFlag = 0;
    double firstValue = 45.0;
    double secondValue = 10.0;
    double thirdValue = 5.0;
};

// How one extension line of a dimension is drawn: whether it is drawn, the
// gap at its start (the second length) and the overshoot past its end (the
// first length). Files carry the fields in this order, while the
// constructor, the setters and the getters take (shown, first length,
// second length).
class PALVEX_API DimExtentionLineSetting {
public:
    // Shown, 2.0, 2.0.
    DimExtentionLineSetting() noexcept = default;
    DimExtentionLineSetting(std::uint8_t drawn, double first, double second) noexcept
        : shown(drawn), secondLength(second), firstLength(first) {}

    // Exact: shown, then first length, then second length; a NaN makes the
    // settings unequal.
    bool operator==(const DimExtentionLineSetting& other) const noexcept;
    bool operator!=(const DimExtentionLineSetting& other) const noexcept { return !(*this == other); }

    std::uint8_t shown = 1;
    // The start gap.
    double secondLength = 2.0;
    // The end overshoot.
    double firstLength = 2.0;
};

class PALVEX_API RkDimExtentionLine : public RkMemoryManageableObject {
public:
    RkDimExtentionLine() noexcept = default;
    // The funnel a new copy of the source's, or none; every other field copied.
    RkDimExtentionLine(const RkDimExtentionLine& other);
    RkDimExtentionLine& operator=(const RkDimExtentionLine&) = delete;
    ~RkDimExtentionLine() override;

    // 1000634, then 1000040.
    RKG_KIND(RkMemoryManageableObject);

    // Own format: line value, factor, line style, both settings (shown,
    // second length, first length), then the funnel behind its flag; 1.
    std::uint32_t Serialize(RkSerialization& stream) const;
    // The same fields; a funnel of the line's own. 1, or 0 with the input's
    // status set (2 when the funnel cannot be made).
    std::uint32_t Deserialize(RkDeserialization& stream);
    // Registers the line style, then the line in the extension-line table.
    void PrepareSerialize(RkSerializationWriteContext& context) const;
    // A new copy (count 0); null when the allocation fails.
    virtual RkDimExtentionLine* Clone() const;

    // Funnels both absent or both present and equal; both settings, line
    // value, line style and line factor equal.
    bool operator==(const RkDimExtentionLine& other) const noexcept;

    void SetExtentionLine1(bool shown, double firstLength, double secondLength) noexcept;
    void GetExtentionLine1(bool& shown, double& firstLength, double& secondLength) const noexcept;
    void SetExtentionLine2(bool shown, double firstLength, double secondLength) noexcept;
    void GetExtentionLine2(bool& shown, double& firstLength, double& secondLength) const noexcept;
    void SetLineParameters(double value, std::uint16_t style, float factor) noexcept;
    // The "line accessor" the representation engine reads.
    void GetLineParameters(double& value, std::uint16_t& style, float& factor) const noexcept;

    RkgOwnedPtr<RkDimFunnel> funnel;
    DimExtentionLineSetting extentionLine1;
    DimExtentionLineSetting extentionLine2;
    double lineValue = 0.0;
    // Session line style, 65535 none; its colour colours the extension lines.
    std::uint16_t lineStyle = 65535;
    float lineFactor = 0.0f;
};

class PALVEX_API RkDimLineSymbol : public RkMemoryManageableObject {
public:
    RkDimLineSymbol() noexcept = default;
    RkDimLineSymbol(std::uint32_t kind, std::int32_t color, float factor, float size, float angle) noexcept
        : symbolKind(kind), colorIndex(color), symbolFactor(factor), symbolSize(size), symbolAngle(angle) {}
    RkDimLineSymbol(const RkDimLineSymbol& other) = default;
    RkDimLineSymbol& operator=(const RkDimLineSymbol&) = delete;
    ~RkDimLineSymbol() override;

    // 1000635, then 1000040.
    RKG_KIND(RkMemoryManageableObject);

    // Own format: colour index, kind, factor, and from 5319 size and angle; 1.
    std::uint32_t Serialize(RkSerialization& stream) const;
    // The same; below 5319 size and angle keep their defaults. 1, or 0 with
    // the input's status set.
    std::uint32_t Deserialize(RkDeserialization& stream);
    // Registers the symbol in the line-symbol table.
    void PrepareSerialize(RkSerializationWriteContext& context) const;

    // All five fields equal.
    bool operator==(const RkDimLineSymbol& other) const noexcept;

    void SetSizeAndAngle(float size, float angle) noexcept;
    void GetSizeAndAngle(float& size, float& angle) const noexcept;
    // The session colour at the colour index when the index starts a colour
    // of the table (at least 0, a multiple of 3, below the float count);
    // white otherwise. Defined beside the session colours.
    RkRgbColor GetColor() const;

    // 0 none; the layout draws the kinds 1 to 14.
    std::uint32_t symbolKind = 0;
    // Float index into the session colour table, -1 none.
    std::int32_t colorIndex = -1;
    float symbolFactor = 1.0f;
    float symbolSize = 0.0f;
    float symbolAngle = 30.0f;
};

// The second-direction record of a dimension line (read in line modes 1 and 3).
struct PALVEX_API RkDimLineSecondDirection {
    std::uint32_t directionKind = 0;
    // Degrees.
    double directionAngle = 0.0;
    double directionValue = 0.0;
};

// The foreshortening record (the "extra record") of a dimension line: a
// value of magnitude 1e-12 or more makes a dimension foreshortened.
struct PALVEX_API RkDimLineForeshortening {
    std::uint8_t firstFlag = 0;
    std::uint8_t secondFlag = 0;
    double value = 0.0;
    float floatValue = 0.0f;
    std::uint16_t shortValue = 0;
};

class PALVEX_API RkDimLine : public RkMemoryManageableObject {
public:
    RkDimLine() noexcept = default;
    // The symbols and the extra reference shared; each present record a
    // record of the copy's own.
    RkDimLine(const RkDimLine& other);
    RkDimLine& operator=(const RkDimLine&) = delete;
    ~RkDimLine() override;

    // 1000636, then 1000040.
    RKG_KIND(RkMemoryManageableObject);

    // Own format: the line fields, both records behind their flags, then the
    // three symbols by table reference. The extra reference does not travel. 1.
    std::uint32_t Serialize(RkSerialization& stream) const;
    // The same; below 6055 the direction value reads 0.0. 1, or 0 with the
    // input's status set.
    std::uint32_t Deserialize(RkDeserialization& stream);
    // Prepares the symbols, registers the line style, then the line in the
    // dimension-line table.
    void PrepareSerialize(RkSerializationWriteContext& context) const;
    // A new copy (count 0); null when the allocation fails.
    virtual RkDimLine* Clone() const;

    // The same symbol objects and extra reference; equal scalars; records
    // both absent or both present with equal fields (a NaN equals nothing).
    bool operator==(const RkDimLine& other) const noexcept;

    void SetLineParameters(std::uint16_t style, float factor, std::uint16_t option, std::uint32_t countValue,
                           std::uint32_t mode, double angle) noexcept;
    void GetLineParameters(std::uint16_t& style, float& factor, std::uint16_t& option, std::uint32_t& countValue,
                           std::uint32_t& mode, double& angle) const noexcept;
    // Replaces the record by a new one with the three values.
    void SetSecondDirection(std::uint32_t kind, double angle, double value);
    // The record's values, true, in line modes 1 and 3; else false with the
    // outputs untouched (also without a record).
    bool GetSecondDirection(std::uint32_t& kind, double& angle, double& value) const noexcept;
    // With a record already held: 1, the held one kept and the offered one
    // still the caller's. Else the line owns the offered record: 0.
    std::uint32_t SetForeshortening(RkDimLineForeshortening* record) noexcept;

    RkgCountedPtr<RkDimLineSymbol> firstSymbol;
    RkgCountedPtr<RkDimLineSymbol> secondSymbol;
    RkgCountedPtr<RkDimLineSymbol> thirdSymbol;
    std::uint32_t lineMode = 0;
    std::unique_ptr<RkDimLineSecondDirection> secondDirection;
    std::uint16_t lineStyle = 65535;
    float lineFactor = 1.0f;
    std::uint16_t lineOption = 0;
    std::unique_ptr<RkDimLineForeshortening> foreshortening;
    // Degrees.
    double lineAngle = 0.0;
    std::uint32_t lineCountValue = 0;
    // Shared, compared by identity, written by no layout.
    RkgCountedPtr<RkMemoryManageableObject> extraReference;
};

class PALVEX_API RkDimValue : public RkMemoryManageableObject {
public:
    // Value text "Fake" without a font.
    RkDimValue();
    // Strings and formats shared, a tolerance precision of the copy's own.
    RkDimValue(const RkDimValue& other);
    RkDimValue& operator=(const RkDimValue&) = delete;
    ~RkDimValue() override;

    // 1000632, then 1000040.
    RKG_KIND(RkMemoryManageableObject);

    // Own format: kind, precision, the texts (font names from 5319 for the
    // value text, from 4349 for the others), the counts and strings, both
    // formats by table reference, the tolerance precision from 5292 and the
    // flags from 5354; 1.
    std::uint32_t Serialize(RkSerialization& stream) const;
    // The same fields under the same gates. 1, or 0 with the input's status
    // set.
    std::uint32_t Deserialize(RkDeserialization& stream);
    // Registers the additional texts' font names, then prepares the formats.
    // The value itself is no shared part.
    void PrepareSerialize(RkSerializationWriteContext& context) const;
    // A new copy (count 0); null when the allocation fails.
    virtual RkDimValue* Clone() const;

    // Creates the tolerance precision when absent, then stores the value.
    void SetTolerancePrecision(double value);

    // 1 shows the number of the value text (ValueTextNumber), 2 the text
    // itself when not empty.
    std::int32_t valueKind = 0;
    std::uint8_t precisionGiven = 1;
    // The step of the shown value (PrecisionDecimals with ten decimals).
    double precision = 0.1;
    // Takes the place of the precision for the tolerance values.
    std::unique_ptr<double> tolerancePrecision;
    RkStringWithFont valueText;
    double firstValueParameter = 0.0;
    double secondValueParameter = 0.0;
    RkString firstValueString;
    RkString secondValueString;
    RkStringWithFont additionalTexts[4];
    std::uint16_t valueCount = 1;
    RkgCountedPtr<RkDimValueFormat> valueFormat;
    RkgCountedPtr<RkToleranceFormat> toleranceFormat;
    std::uint16_t valueFlags = 0;
};
