#pragma once
// The parameter object of every markup tessellation request. Callers (reader
// plug-ins, writers, hosts) fill the public fields; the representation
// factory writes the per-markup fields while it builds each markup, and the
// layout reads them. Nothing is reset between requests.
// Members on other floors (see docs/layout.md): visual.

#include <cstdint>

#include "base/RkString.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkCascadedAttributes;
class RkStandard;

// The placement data of one leader's target, created and filled by the
// caller. The layout takes the first usable entry (not null, skip clear) as
// the placement of the whole markup and entry i for leader i.
class PALVEX_API RkMarkupTessLeaderEntry : public RkMemoryManageableObject {
public:
    RkMarkupTessLeaderEntry() noexcept = default;
    RkMarkupTessLeaderEntry(const RkMarkupTessLeaderEntry& other) = default;
    RkMarkupTessLeaderEntry& operator=(const RkMarkupTessLeaderEntry& other) = default;
    ~RkMarkupTessLeaderEntry() override;

    RkMatrix Matrix;
    std::uint8_t ApplyMatrix = 0;
    std::uint8_t Draw = 0;
    std::uint8_t Skip = 0;
};

// One matrix value, exported for plug-ins; no virtual operations.
class PALVEX_API RkMarkupTessMatrix {
public:
    RkMarkupTessMatrix() noexcept = default;
    RkMarkupTessMatrix(const RkMarkupTessMatrix& other) noexcept;
    RkMarkupTessMatrix& operator=(const RkMarkupTessMatrix& other) noexcept;
    ~RkMarkupTessMatrix() = default;

    void SetMatrix(const RkMatrix& matrix) noexcept { value = matrix; }
    const RkMatrix& GetMatrix() const noexcept { return value; }

private:
    RkMatrix value;
};

namespace palvex::detail {

// Holds the parameter's cascaded attributes by value semantics. The
// attributes are a visual-floor class, so the holder's operations are
// defined beside them; the parameter itself stays on the markup floor.
class PALVEX_API CascadedAttributesValue {
public:
    // The attributes' defaults.
    CascadedAttributesValue();
    CascadedAttributesValue(const CascadedAttributesValue& other);
    CascadedAttributesValue& operator=(const CascadedAttributesValue& other);
    ~CascadedAttributesValue();

    RkCascadedAttributes& operator*() const noexcept { return *value; }
    RkCascadedAttributes* operator->() const noexcept { return value; }
    RkCascadedAttributes* Get() const noexcept { return value; }

private:
    RkCascadedAttributes* value;
};

}  // namespace palvex::detail

class PALVEX_API RkMarkupTessParam : public RkMemoryManageableObject {
public:
    using LeaderEntryList = RkgArray<RkgCountedPtr<RkMarkupTessLeaderEntry>>;
    using LeaderBufferList = RkgArray<RkgCountedPtr<RkMarkupTessData>>;
    using FrameDefinitionList = RkgArray<RkStandard*>;

    static constexpr std::int32_t kNoColor = -1;
    static constexpr std::uint32_t kFrameDefinitionCount = 255;
    // Option bits (field Options), written by the factory per markup.
    static constexpr std::uint8_t kOptionHasContent = 1;
    static constexpr std::uint8_t kOptionFlag2 = 2;
    static constexpr std::uint8_t kOptionUseFrame = 4;
    static constexpr std::uint8_t kOptionPlaced = 8;
    static constexpr std::uint8_t kOptionFnxFont = 16;
    static constexpr std::uint8_t kOptionDimension = 32;
    static constexpr std::uint8_t kBoldBit = 2;
    static constexpr std::uint8_t kItalicBit = 4;

    RkMarkupTessParam();
    // Every member at its default, then the source assigned: the markup font
    // name, the ignore-entry-matrix byte and the leader buffers therefore
    // start from their defaults.
    RkMarkupTessParam(const RkMarkupTessParam& other);
    // Every field but SourceFontName, IgnoreEntryMatrix and LeaderBuffers,
    // which keep their values; leader entries shared.
    RkMarkupTessParam& operator=(const RkMarkupTessParam& other);
    ~RkMarkupTessParam() override;

    // Null when the index is not below the count; a negative index raises
    // RkStrongAssertFailed.
    RkMarkupTessLeaderEntry* GetLeaderEntry(std::int32_t index) const;
    // Slots of the list, null ones included.
    std::int32_t GetLeaderEntryCount() const noexcept { return static_cast<std::int32_t>(LeaderEntries.size); }
    // The n-th entry that is neither null nor skipped, with its list position;
    // null and -1 when there are fewer.
    RkMarkupTessLeaderEntry* GetUsableLeaderEntry(std::uint32_t n, std::int32_t& index) const noexcept;
    // The non-null entries, skipped ones included.
    std::int32_t CountLeaderEntries() const noexcept;

    // Stores the reference below the array's count, ignores larger indices; a
    // negative index raises RkStrongAssertFailed. The parameter never owns it.
    void SetFrameDefinition(std::int32_t index, RkStandard* definition);
    // Null when the index, taken unsigned, is not below the count.
    RkStandard* GetFrameDefinition(std::int32_t index) const noexcept;
    void CopyFrameDefinitions(const RkMarkupTessParam& other);
    // Empties the leader entries and nulls the 255 frame definitions; an
    // array holding fewer raises RkStrongAssertFailed.
    void Reset();

    // Adds the bold and italic bits; never clears one.
    void SetFontStyle(bool bold, bool italic) noexcept;
    bool IsBold() const noexcept { return (SourceFontStyle & kBoldBit) != 0; }
    bool IsItalic() const noexcept { return (SourceFontStyle & kItalicBit) != 0; }

    void SetMatrix(const RkMatrix& matrix) noexcept { Matrix = matrix; }
    // Matrix = Matrix x the given column-major values.
    void MultMatrix(const double values[16]) noexcept;

    // 1 scale of the drawing; the default text scale is 10.0 / scale.
    double TextSizeDivisor = 1.0;
    // 2 base size of leader-end arrows.
    float ArrowSize = 1.0f;
    // 3 leader line colour, 4 colour of a representation without its own.
    std::uint8_t LineColor[3] = {0, 0, 0};
    std::uint8_t BaseTextColor[3] = {0, 0, 0};
    // 5 per-leader placement entries, indexed like the markup's leaders.
    LeaderEntryList LeaderEntries;
    // 6-8 offset of the anchor points, a 2D offset, the offset switch.
    Point3 OffsetVector;
    Point2 Offset2d;
    std::uint8_t UseOffset = 0;
    // 9 kept and copied for callers.
    std::int32_t FirstIndexValue = -1;
    // 10-14 fonts: forced font index and size, forced and default attributes.
    std::int32_t TextFontIndex = -1;
    std::uint16_t FontSizeOverride = 0;
    std::uint8_t IndexedFontStyle = 1;
    std::uint16_t DefaultFontSize = 10;
    std::uint8_t DefaultFontStyle = 1;
    // 15 note frames: 1 always, -1 by the representation's frame flag, else never.
    std::int8_t FrameOverride = -1;
    // 16 per-markup option bits (kOption...).
    std::uint8_t Options = 0;
    // 17-20 number formatting: field width, precision, unit factor (0 as 1.0), unit text.
    std::int32_t DefaultFieldWidth = 4;
    std::int32_t DefaultPrecision = 2;
    double ModelUnitFactor = 0.0;
    RkString ModelUnitText;
    // 21-24 per-markup text height, spacing, slant (degrees) and width ratio.
    float FixedTextHeight = 0.0f;
    float CharSpacing = 0.0f;
    float SlantAngle = 0.0f;
    float CharScaleX = 1.0f;
    // 25 per-markup text colour (0x00BBGGRR, -1 none).
    std::int32_t DefaultTextColor = kNoColor;
    // 26 bold and italic bits; 27 the markup's font name with its prefix.
    std::uint8_t SourceFontStyle = 0;
    RkString SourceFontName;
    // 28-29 default font name and the switch that forces it.
    RkString DefaultFontName;
    std::uint8_t ForceDefaultFont = 0;
    // 30-31 second colour and override colour.
    std::int32_t SecondColor = kNoColor;
    std::int32_t ForcedTextColor = kNoColor;
    // 32 dimension text angle, degrees.
    double ReferenceAngle = 0.0;
    // 33-34 scale factor of text heights, widths, arrows and line widths, and its switch.
    double TextScale = 1.0;
    std::uint8_t UseTextScale = 1;
    // 35 per-markup flag copied into the buffer's flags.
    std::uint8_t MarkupFlagB = 0;
    // 36 fixed width of a note's text when positive.
    float MaxTextWidth = 0.0f;
    // 37 per-markup field value 0 to 7.
    std::int32_t MirrorMode = 0;
    // 38 anchor queries ignore the first usable entry's matrix.
    std::uint8_t IgnoreEntryMatrix = 0;
    // 39-40 frame definitions by index and the standard that filled them (not owned).
    FrameDefinitionList FrameDefinitions;
    RkStandard* FrameStandard = nullptr;
    // 41 placement of the whole drawing; 42 attributes of unstyled graphics.
    RkMatrix Matrix;
    palvex::detail::CascadedAttributesValue CascadedAttributes;
    // 43 applies the matrix (and embedded markups, buffer sharing).
    std::uint8_t ApplyMatrix = 1;
    // 44 2D box of the markup laid out last.
    Box2 MarkupBox;
    // 45-46 one buffer per leader, and those buffers.
    std::uint8_t SeparateBuffers = 0;
    LeaderBufferList LeaderBuffers;
};

