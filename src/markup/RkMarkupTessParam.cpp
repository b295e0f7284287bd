/*
 * Copies, queries and resets the settings object that accompanies a tessellation request, and
 * implements the small holder that owns one by value. Assignment does the real copying: the copy
 * constructor builds a default object and then assigns, and the holder copies through both. Leader
 * entries are shared by reference count, while frame definitions are plain borrowed pointers.
 * Lookups separate a bad index from an empty slot, and their handling of negative indices differs
 * between methods.
 */
#include "markup/RkMarkupTessParam.h"
#include "tessellation/RkGraphicsRequest.h"

#include "rkgeom/core/RkStrongAssertFailed.h"

RkMarkupTessLeaderEntry::~RkMarkupTessLeaderEntry() = default;

RkMarkupTessMatrix::RkMarkupTessMatrix(const RkMarkupTessMatrix& other) noexcept { *this = other; }

RkMarkupTessMatrix& RkMarkupTessMatrix::operator=(const RkMarkupTessMatrix& other) noexcept {
    if (&other != this) {
        value = other.value;
    }
    return *this;
}

namespace {

// Shares the source's entries: new references taken before the target's
// surplus ones go; an empty source frees the storage.
void AssignLeaderEntries(RkMarkupTessParam::LeaderEntryList& target,
                         const RkMarkupTessParam::LeaderEntryList& source) {
    if (source.size == 0) {
        target.Clear();
        return;
    }
    // Read before the assignment, which changes the size. With 5 old entries and 2 new ones, slots
    // 2, 3 and 4 are released; the capacity test stops the loop early if the new storage is
    // smaller.
    const std::uint32_t oldSize = target.size;
    target = source;
    // The array's own assignment leaves surplus slots holding their
    // references until the storage goes; release them now.
    for (std::uint32_t i = source.size; i < oldSize && i < target.capacity; ++i) {
        target.data[i].Release();
    }
}

}  // namespace

// The frame array is built for 255 slots up front because SetFrameDefinition writes only below the
// current size and Reset indexes 0 to 254.
RkMarkupTessParam::RkMarkupTessParam()
    : ModelUnitText("mm"), FrameDefinitions(kFrameDefinitionCount) {}

RkMarkupTessParam::RkMarkupTessParam(const RkMarkupTessParam& other) : RkMarkupTessParam() { *this = other; }

RkMarkupTessParam& RkMarkupTessParam::operator=(const RkMarkupTessParam& other) {
    if (&other == this) {
        return *this;
    }
    RkMemoryManageableObject::operator=(other);
    TextSizeDivisor = other.TextSizeDivisor;
    ArrowSize = other.ArrowSize;
    for (int i = 0; i < 3; ++i) {
        LineColor[i] = other.LineColor[i];
        BaseTextColor[i] = other.BaseTextColor[i];
    }
    AssignLeaderEntries(LeaderEntries, other.LeaderEntries);
    OffsetVector = other.OffsetVector;
    Offset2d = other.Offset2d;
    UseOffset = other.UseOffset;
    FirstIndexValue = other.FirstIndexValue;
    TextFontIndex = other.TextFontIndex;
    FontSizeOverride = other.FontSizeOverride;
    IndexedFontStyle = other.IndexedFontStyle;
    DefaultFontSize = other.DefaultFontSize;
    DefaultFontStyle = other.DefaultFontStyle;
    FrameOverride = other.FrameOverride;
    Options = other.Options;
    DefaultFieldWidth = other.DefaultFieldWidth;
    DefaultPrecision = other.DefaultPrecision;
    ModelUnitFactor = other.ModelUnitFactor;
    ModelUnitText = other.ModelUnitText;
    FixedTextHeight = other.FixedTextHeight;
    CharSpacing = other.CharSpacing;
    SlantAngle = other.SlantAngle;
    CharScaleX = other.CharScaleX;
    DefaultTextColor = other.DefaultTextColor;
    SourceFontStyle = other.SourceFontStyle;
    // SourceFontName is per markup and stays with the target.
    DefaultFontName = other.DefaultFontName;
    ForceDefaultFont = other.ForceDefaultFont;
    SecondColor = other.SecondColor;
    ForcedTextColor = other.ForcedTextColor;
    ReferenceAngle = other.ReferenceAngle;
    TextScale = other.TextScale;
    UseTextScale = other.UseTextScale;
    MarkupFlagB = other.MarkupFlagB;
    MaxTextWidth = other.MaxTextWidth;
    MirrorMode = other.MirrorMode;
    // IgnoreEntryMatrix stays with the target.
    FrameDefinitions = other.FrameDefinitions;
    // Only the pointer is copied, as with the definitions, so the standard must outlive both
    // parameters.
    FrameStandard = other.FrameStandard;
    Matrix = other.Matrix;
    CascadedAttributes = other.CascadedAttributes;
    ApplyMatrix = other.ApplyMatrix;
    MarkupBox = other.MarkupBox;
    SeparateBuffers = other.SeparateBuffers;
    // LeaderBuffers stay with the target: they are its own results.
    return *this;
}

RkMarkupTessParam::~RkMarkupTessParam() = default;

RkMarkupTessLeaderEntry* RkMarkupTessParam::GetLeaderEntry(std::int32_t index) const {
    // Tested before the unsigned cast: -1 would become 4294967295 and pass for an index beyond the
    // end, giving null instead of raising.
    if (index < 0) {
        RaiseStrongAssert();
    }
    if (static_cast<std::uint32_t>(index) >= LeaderEntries.size) {
        return nullptr;
    }
    // The slot itself may be null, so a null result does not prove that the index was out of
    // range.
    return LeaderEntries.data[index].GetPointer();
}

RkMarkupTessLeaderEntry* RkMarkupTessParam::GetUsableLeaderEntry(std::uint32_t n, std::int32_t& index) const noexcept {
    std::uint32_t seen = 0;
    for (std::uint32_t i = 0; i < LeaderEntries.size; ++i) {
        RkMarkupTessLeaderEntry* const entry = LeaderEntries.data[i].GetPointer();
        if (entry == nullptr || entry->Skip != 0) {
            continue;
        }
        // Compared before counting, so n starts at zero. For the slots null, skipped, A, B, a call
        // with n = 1 returns B and sets index to 3.
        if (seen == n) {
            index = static_cast<std::int32_t>(i);
            return entry;
        }
        ++seen;
    }
    index = -1;
    return nullptr;
}

std::int32_t RkMarkupTessParam::CountLeaderEntries() const noexcept {
    std::int32_t count = 0;
    for (std::uint32_t i = 0; i < LeaderEntries.size; ++i) {
        if (!LeaderEntries.data[i].IsNull()) {
            ++count;
        }
    }
    return count;
}

void RkMarkupTessParam::SetFrameDefinition(std::int32_t index, RkStandard* definition) {
    if (index < 0) {
        RaiseStrongAssert();
    }
    if (static_cast<std::uint32_t>(index) < FrameDefinitions.size) {
        FrameDefinitions.data[index] = definition;
    }
}

RkStandard* RkMarkupTessParam::GetFrameDefinition(std::int32_t index) const noexcept {
    // The cast turns a negative index into a huge one, so it yields null here, where
    // SetFrameDefinition raises.
    if (static_cast<std::uint32_t>(index) >= FrameDefinitions.size) {
        return nullptr;
    }
    return FrameDefinitions.data[index];
}

// Copies the definitions alone; FrameStandard keeps its value. An empty source leaves no slots,
// after which SetFrameDefinition ignores every non-negative index.
void RkMarkupTessParam::CopyFrameDefinitions(const RkMarkupTessParam& other) {
    if (other.FrameDefinitions.size == 0) {
        FrameDefinitions.Clear();
        return;
    }
    FrameDefinitions = other.FrameDefinitions;
}

// Fields other than these two lists, FrameStandard and Matrix among them, survive a reset. The
// entries go first, so they are gone even if the frame loop raises.
void RkMarkupTessParam::Reset() {
    LeaderEntries.Clear();
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kFrameDefinitionCount); ++i) {
        FrameDefinitions[i] = nullptr;
    }
}

// False means leave alone: a style of 2 with italic requested becomes 6. For a plain font the
// caller has to zero SourceFontStyle first.
void RkMarkupTessParam::SetFontStyle(bool bold, bool italic) noexcept {
    if (bold) {
        SourceFontStyle |= kBoldBit;
    }
    if (italic) {
        SourceFontStyle |= kItalicBit;
    }
}

// Successive calls accumulate, whereas SetMatrix replaces. ApplyMatrix is not touched, and it
// decides whether the product is used.
void RkMarkupTessParam::MultMatrix(const double values[16]) noexcept {
    const RkMatrix right(values);
    Matrix4Multiply(Matrix, right);
}

namespace palvex::detail {

// Allocating here lets the copy operations dereference value without a null test.
MarkupTessParamValue::MarkupTessParamValue() : value(new RkMarkupTessParam()) {}

MarkupTessParamValue::MarkupTessParamValue(const MarkupTessParamValue& other)
    : value(new RkMarkupTessParam(*other.value)) {}

// Assigns into the existing object, so its address stays the same and the fields that parameter
// assignment leaves out keep this holder's values.
MarkupTessParamValue& MarkupTessParamValue::operator=(const MarkupTessParamValue& other) {
    if (&other != this) {
        *value = *other.value;
    }
    return *this;
}

MarkupTessParamValue::~MarkupTessParamValue() { delete value; }

}  // namespace palvex::detail
