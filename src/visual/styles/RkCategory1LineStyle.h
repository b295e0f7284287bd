#pragma once
// A line style: width, colour or material, line pattern or vector picture,
// transparency.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "base/RkUuid.h"

class RkDeserialization;
class RkLinePattern;
class RkMaterial;
class RkRgbColor;
class RkSerialization;
class RkSerializationWriteContext;
template <class T>
class RkgCountedPtr;

// Entries of the session's line-style table, by value. The colour field holds a
// colour index (bit 31 clear), a material index (bit 31 set) or 0xFFFFFFFF for
// neither; the pattern field a line-pattern index (bit 30 clear) or a
// vector-picture index (bit 30 set), and in bit 31 whether the transparency is
// defined. The serialization slots join with the serializers.
class PALVEX_API RkCategory1LineStyle : public RkPRCBase {
public:
    static constexpr std::uint32_t kNoColor = 0xFFFFFFFF;
    static constexpr std::uint32_t kMaterialBit = 0x80000000;
    static constexpr std::uint32_t kTransparencyDefinedBit = 0x80000000;
    static constexpr std::uint32_t kVPictureBit = 0x40000000;

    // Width 0.1, solid pattern 0, no colour, transparency 255 not defined.
    RkCategory1LineStyle() noexcept = default;
    // Stores a pattern of `lengths` (phase 0, relative lengths) in the session's
    // line-pattern table and keeps its index. Raises RkStrongAssertFailed
    // outside a session.
    RkCategory1LineStyle(std::uint32_t colorOrMaterialIndex, bool isMaterial, const RkgArray<float>& lengths,
                         float width, std::uint8_t transparency, bool transparencyDefined);
    // The same, storing `pattern`.
    RkCategory1LineStyle(std::uint32_t colorOrMaterialIndex, bool isMaterial, const RkLinePattern& pattern,
                         float width, std::uint8_t transparency, bool transparencyDefined);
    RkCategory1LineStyle(const RkCategory1LineStyle& other) = default;
    // Nothing for self-assignment; else the PRC base part and every field.
    RkCategory1LineStyle& operator=(const RkCategory1LineStyle& other);
    ~RkCategory1LineStyle() override;

    // 1001601; also 1000044, 1000040.
    RKG_KIND(RkPRCBase);
    // 701.
    std::uint32_t GetPRCType() const override;

    // PRC form 701; the fields hold file-structure indices when writing.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // After the type code; 1, or 0 with the stream marked damaged.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Nothing to register.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Native form of the stream's version (no PRC base data, no additional
    // bytes); below 5286 the dashes travel in place of the pattern index.
    virtual void Serialize(RkSerialization& stream) const;
    virtual std::uint32_t Deserialize(RkDeserialization& stream);

    // Same object, or equal width, fields, transparency and additional bytes.
    // Inline: the table's linear scan calls it for every stored style.
    bool HasSameData(const RkCategory1LineStyle& other) const noexcept {
        return this == &other ||
               (width == other.width && patternField == other.patternField && colorField == other.colorField &&
                transparency == other.transparency && additional[0] == other.additional[0] &&
                additional[1] == other.additional[1] && additional[2] == other.additional[2]);
    }
    // Same object, or equal PRC base parts and the same data.
    bool operator==(const RkCategory1LineStyle& other) const noexcept;
    bool operator!=(const RkCategory1LineStyle& other) const noexcept { return !(*this == other); }

    // The data into `dataOnly` (default PRC base part); this PRC base part with
    // the id (zero UUID for null) into `record`. Answers 0.
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkCategory1LineStyle& dataOnly,
                               RkPRCBaseWithFileStructure& record) const;

    // Colour field = index.
    void SetLineColorIndex(std::uint32_t index) noexcept { colorField = index; }
    // Colour field = index with bit 31 set, unless index is 0xFFFFFFFF.
    void SetLineMaterialIndex(std::uint32_t index) noexcept;
    bool IsLineMaterial() const noexcept;
    // Bits 0-30 for a material, else 0xFFFFFFFF.
    std::uint32_t GetLineMaterialIndex() const noexcept;
    // The raw colour field (colour index, material index with bit 31, or none).
    std::uint32_t ColorField() const noexcept { return colorField; }
    // The colour index as stored; for a material, the material's colour index
    // when the session's material table holds it, else 0xFFFFFFFF.
    std::uint32_t GetLineColorIndex() const;
    // The session colour at GetLineColorIndex; black when it names none.
    void GetRgbColor(RkRgbColor& color) const;
    // 0 without a colour, else the standard code of GetRgbColor.
    std::uint32_t GetStandardColorCode() const;
    // The session's material, or null for a material index past its table. A
    // style holding no material raises RkStrongAssertFailed.
    void GetLineMaterial(RkgCountedPtr<RkMaterial>& material) const;
    // The same as a copy dressed in the id's record (RkMaterials::GetMaterialCopy).
    void GetLineMaterial(RkgCountedPtr<RkMaterial>& material, const RkUuid* fileStructureId) const;

    // Keep bit 31; bit 30 cleared or set.
    void SetLinePatternIndex(std::uint32_t index) noexcept;
    void SetVPictureIndex(std::uint32_t index) noexcept;
    void SetVPicturePatternIndex(std::uint32_t index) noexcept { SetVPictureIndex(index); }
    bool IsVPicture() const noexcept { return (patternField & kVPictureBit) != 0; }
    // 0 for a vector picture, else bits 0-30.
    std::uint32_t GetLinePatternIndex() const noexcept;
    // Bits 0-29 for a vector picture, else 0.
    std::uint32_t GetVPictureIndex() const noexcept;
    std::uint32_t VPicturePatternIndex() const noexcept { return GetVPictureIndex(); }
    // The line-pattern index capped at 10 (not one of the standard entries).
    std::uint32_t GetStandardPatternIndex() const noexcept;
    // The raw pattern field.
    std::uint32_t PatternField() const noexcept { return patternField; }
    // The session's line pattern at GetLinePatternIndex (the solid entry for a
    // vector picture); RkStrongAssertFailed past the table.
    const RkLinePattern& GetLinePattern() const;
    // A copy of that entry dressed in the id's record.
    void GetLinePattern(RkLinePattern& pattern, const RkUuid* fileStructureId) const;
    // The style's pattern as a standard dash: 1 solid, 5 dotted, 2 long dash,
    // 4 dash-dot, 3 dash-dot-dot, 0 anything else.
    std::uint32_t ClassifyDashPattern() const;

    bool TransparencyDefined() const noexcept { return (patternField & kTransparencyDefinedBit) != 0; }
    void SetTransparencyDefined(bool defined) noexcept;
    std::uint8_t Transparency() const noexcept { return transparency; }
    // Below 255 also marks the transparency defined; 255 leaves the mark.
    void SetTransparency(std::uint8_t value) noexcept;

    float Width() const noexcept { return static_cast<float>(width); }
    void SetWidth(float value) noexcept { width = value; }
    // The width as a PRC file stores it, a double.
    double ExactWidth() const noexcept { return width; }
    void SetExactWidth(double value) noexcept { width = value; }
    // The three bytes carried with the transparency.
    std::uint8_t AdditionalByte(std::uint32_t which) const noexcept { return additional[which % 3]; }
    void SetAdditionalByte(std::uint32_t which, std::uint8_t value) noexcept { additional[which % 3] = value; }

    // The standard dash array of a line kind: 1 solid, 2 short dash, 3 dash,
    // 4 dash-dot, 5 and 9 dash-dot-dot, 6 dotted, 7 long dash, 8 long dash-dot;
    // any other kind the undefined (0, 0) array.
    static const RkgArray<float>& GetDashPatternByKind(std::int32_t kind);

private:
    void StorePatternOf(const RkLinePattern& pattern);
    void SetColorOrMaterial(std::uint32_t index, bool isMaterial) noexcept;

    // A double, so that a width read from a file is written back unchanged.
    double width = 0.1f;
    std::uint32_t patternField = 0;
    std::uint32_t colorField = kNoColor;
    std::uint8_t transparency = 255;
    std::uint8_t additional[3] = {0, 0, 0};
};
