// Colours, line patterns, line styles and the line-style table in their PRC
// and native forms.

#include <memory>
#include <string>

#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSerialization.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "streaming/RkSerializationWriteContext.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/RkRgbColors.h"

namespace {

using palvex::detail::FailPrcRead;
using palvex::detail::ReadFlag;

using palvex::detail::BiasedIndex;
using palvex::detail::ReadFloatValue;
using palvex::detail::UnbiasedIndex;

constexpr std::uint32_t kLinePatternCode = 721;
constexpr std::uint32_t kLineStyleCode = 701;

// With the globals' tables read before the styles, a biased index (0: none)
// past its table names nothing: the read fails there.
bool IndicesNameEntries(RkDeserialization& stream, bool vpicture, std::uint32_t pattern, bool material,
                        std::uint32_t color) {
    const RkDeserializationContext* const context = stream.GetReadContext();
    // Without a read context there are no table sizes to compare with, so the indices are accepted
    // as they stand.
    if (context == nullptr) {
        return true;
    }
    const ReadGraphicsRemap& remap = context->GraphicsRemap();
    // Reports the index in its biased form, as it stood in the stream, and returns false so that
    // each check below can return its result directly.
    const auto fail = [&](const char* what, std::uint32_t index, std::uint64_t count, const char* table) {
        palvex::detail::FailDanglingIndex(stream, kLineStyleCode,
                                          std::string("the line style's ") + what + " index (biased " +
                                              std::to_string(index) + ") names none of the " +
                                              std::to_string(count) + " " + table);
        return false;
    };
    // A picture pattern names a fill pattern, read after the styles. The
    // first pattern stands for the solid line where the file has none, as
    // styles are written.
    if (!vpicture && pattern > 1 && remap.HasRead(ReadGraphicsRemap::kLinePatternsRead) &&
        pattern - 1 >= remap.LinePatternCount) {
        // With 4 patterns read, biased 4 is index 3, the last one, and passes; biased 5 gives 4 >=
        // 4 and ends here. Biased 1 passes even when the table is empty.
        return fail("pattern", pattern, remap.LinePatternCount, "line patterns");
    }
    // This has to come before the subtractions below: for 0, color - 1 wraps to the largest
    // unsigned value and would look like an index past the end.
    if (color == 0) {
        return true;
    }
    // The size counts only once the table has been read. Without the HasRead test, a stream whose
    // materials were not read would have its indices compared with a table that was never filled.
    if (material && remap.HasRead(ReadGraphicsRemap::kMaterialsRead) && color - 1 >= remap.Materials.size) {
        return fail("material", color, remap.Materials.size, "materials");
    }
    // Colour indices count floats: each colour's first names it.
    if (!material && remap.HasRead(ReadGraphicsRemap::kColoursRead) &&
        (color - 1 >= remap.Colors.size || remap.Colors.data[color - 1] == ReadGraphicsRemap::kNone)) {
        // The map has three entries per colour, so the message divides by 3. With 2 colours its
        // size is 6: biased 4 looks at entry 3, the first of the second colour, while biased 7
        // gives 6 >= 6 and fails.
        return fail("colour", color, remap.Colors.size / 3, "colours");
    }
    return true;
}

// Below it the native colour carries its standard code, a style its dashes
// and colour numbers in place of indices, and no transparency.
constexpr std::uint32_t kIndexedPatternVersion = 5286;
// From it the native style says whether it holds a material.
constexpr std::uint32_t kMaterialFlagVersion = 5073;
// From it the PRC style carries its three additional bytes.
constexpr std::uint32_t kAdditionalBytesVersion = 7031;
// The least a coded value takes: lists are checked against it before any
// storage is taken.
constexpr std::uint32_t kValueBits = 1;

// The lengths are floats in memory but doubles in the stream; ReadDashes brings them back through
// ReadFloatValue.
void WriteDashes(RkSerialization& stream, const RkgArray<float>& lengths) {
    stream.WriteUnsignedInteger(lengths.size, "NumberOfDashes");
    for (std::uint32_t i = 0; i < lengths.size; ++i) {
        stream.WriteDouble(lengths[static_cast<std::int32_t>(i)]);
    }
}

// A checked count, then that many lengths; `lengths` changes only on success.
bool ReadDashes(RkDeserialization& stream, RkgArray<float>& lengths) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kValueBits, count)) {
        return false;
    }
    RkgArray<float> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        float value = 0.0f;
        if (!ReadFloatValue(stream, value)) {
            palvex::detail::ListElementFailed(stream);
            return false;
        }
        // Storage grows only after a length has been read, so a count with no data behind it fails
        // before anything is reserved. Both Reserve and Append stay inside the guard because
        // either may need memory.
        if (!palvex::detail::GuardAllocation(stream, [&] {
                if (read.size == read.capacity) {
                    read.Reserve(palvex::detail::NextListCapacity(read.capacity, count, sizeof(float)));
                }
                read.Append(value);
                return true;
            })) {
            return false;
        }
    }
    palvex::detail::TakeArray(lengths, read);
    return true;
}

// The defined flag, then the byte only when defined.
void WriteTransparency(RkSerialization& stream, const RkCategory1LineStyle& style) {
    const bool defined = style.TransparencyDefined();
    stream.WriteBool(defined ? 1 : 0);
    if (defined) {
        stream.WriteCharacter(style.Transparency());
    }
}

bool ReadTransparency(RkDeserialization& stream, RkCategory1LineStyle& style) {
    bool defined = false;
    if (!ReadFlag(stream, defined)) {
        return false;
    }
    // The flag is set in both cases, so a style that is read into again loses an earlier defined
    // state. When it is clear, SetTransparency is not called.
    style.SetTransparencyDefined(defined);
    std::uint8_t value = 0;
    if (defined) {
        if (stream.ReadCharacter(value) == 0) {
            return false;
        }
        style.SetTransparency(value);
    }
    return true;
}

}  // namespace

// Colour.

void RkRgbColor::Serialize(RkSerialization& stream) const {
    stream.WriteDouble(red);
    stream.WriteDouble(green);
    stream.WriteDouble(blue);
    // A stream of version 5285 has an integer after the three channels, one of 5286 does not.
    // Deserialize has to make the same test, or the next value would be read from the wrong place.
    if (stream.GetVersion() < kIndexedPatternVersion) {
        stream.WriteInteger(static_cast<std::int32_t>(StandardColorCode()));
    }
}

std::uint32_t RkRgbColor::Deserialize(RkDeserialization& stream) {
    // The channels are collected here and copied at the end, so a failure at any point, the code
    // included, leaves the colour as it was.
    double channels[3] = {0.0, 0.0, 0.0};
    for (double& channel : channels) {
        if (stream.ReadDouble(channel) == 0) {
            return FailPrcRead(stream);
        }
    }
    if (stream.GetVersion() < kIndexedPatternVersion) {
        // The code is read only to move past it; the three channels alone determine the colour.
        std::int32_t code = 0;
        if (stream.ReadInteger(code) == 0) {
            return FailPrcRead(stream);
        }
    }
    red = channels[0];
    green = channels[1];
    blue = channels[2];
    return 1;
}

void RkRgbColor::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}

// Line pattern.

void RkLinePattern::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kLinePatternCode, "PRC_TYPE_GRAPH_LinePattern");
    WriteBaseContent(stream);
    // The dashes, the phase and the real-length flag follow the base content in the order in which
    // ReadPRC takes them.
    WriteDashes(stream, lengths);
    stream.WriteDouble(phase);
    stream.WriteBool(realLength != 0 ? 1 : 0);
}

std::uint32_t RkLinePattern::PrepareWritePRC(RkSerializationWriteContext& context) {
    return RkPRCBase::PrepareWritePRC(context);
}

// Starts after the type code, which WritePRC writes but this does not read: the caller must have
// consumed it already.
std::uint32_t RkLinePattern::ReadPRC(RkDeserialization& stream) {
    if (RkPRCBase::ReadPRC(stream) == 0 || !ReadDashes(stream, lengths)) {
        return PALVEX_TRACE_READ();
    }
    bool flag = false;
    if (!ReadFloatValue(stream, phase) || !ReadFlag(stream, flag)) {
        return PALVEX_TRACE_READ();
    }
    SetRealLength(flag);
    if (stream.ReadSchemaForType(kLinePatternCode) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

// Line style.

void RkCategory1LineStyle::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kLineStyleCode, "PRC_TYPE_GRAPH_Style");
    WriteBaseContent(stream);
    stream.WriteDouble(width);
    const bool vpicture = IsVPicture();
    stream.WriteBool(vpicture ? 1 : 0);
    if (vpicture) {
        // A picture pattern goes out under its index in the write context's tables, not its
        // session index. Write index 7 is stored as 8; without a context, or with a negative
        // index, 0 is stored, which ReadPRC turns into line pattern 0.
        const RkSerializationWriteContext* context = stream.GetWriteContext();
        const std::int32_t index =
            context != nullptr ? context->GetWritePatternIndex(static_cast<std::int32_t>(VPicturePatternIndex())) : -1;
        stream.WriteUnsignedInteger(index < 0 ? 0 : static_cast<std::uint32_t>(index) + 1);
    } else {
        // Line patterns are not mapped through the context: index 0 is stored as 1, index 3 as 4.
        stream.WriteUnsignedInteger(GetLinePatternIndex() + 1);
    }
    const bool material = IsLineMaterial();
    stream.WriteBool(material ? 1 : 0);
    // One field serves both cases, and the flag written just before it tells the reader whether it
    // names a material or a colour.
    stream.WriteUnsignedInteger(BiasedIndex(material ? GetLineMaterialIndex() : colorField));
    WriteTransparency(stream, *this);
    if (stream.GetVersion() >= kAdditionalBytesVersion) {
        for (const std::uint8_t byte : additional) {
            // A zero byte costs only its clear flag. The flag has to be written for every byte,
            // because the reader goes through the same array and expects one for each.
            stream.WriteBool(byte != 0 ? 1 : 0);
            if (byte != 0) {
                stream.WriteCharacter(byte);
            }
        }
    }
}

std::uint32_t RkCategory1LineStyle::PrepareWritePRC(RkSerializationWriteContext& context) {
    return RkPRCBase::PrepareWritePRC(context);
}

// As with the pattern, the type code must already be consumed; RkCategory1LineStyles::ReadPRC does
// so before it calls this.
std::uint32_t RkCategory1LineStyle::ReadPRC(RkDeserialization& stream) {
    if (RkPRCBase::ReadPRC(stream) == 0 || stream.ReadDouble(width) == 0) {
        return FailPrcRead(stream);
    }
    bool vpicture = false;
    std::uint32_t pattern = 0;
    if (!ReadFlag(stream, vpicture) || stream.ReadUnsignedInteger(pattern) == 0) {
        return FailPrcRead(stream);
    }
    // The stored index is biased: 0 names no pattern, which is the solid one.
    if (pattern != 0 && vpicture) {
        SetVPicturePatternIndex(pattern - 1);
    } else {
        SetLinePatternIndex(pattern != 0 ? pattern - 1 : 0);
    }
    bool material = false;
    std::uint32_t color = 0;
    if (!ReadFlag(stream, material) || stream.ReadUnsignedInteger(color) == 0) {
        return FailPrcRead(stream);
    }
    if (material) {
        SetLineMaterialIndex(UnbiasedIndex(color));
    } else {
        SetLineColorIndex(UnbiasedIndex(color));
    }
    // The check takes the biased values as read, not the ones stored above. The style already
    // holds its new indices when it fails, so after a 0 the caller should not use the style.
    if (!IndicesNameEntries(stream, vpicture, pattern, material, color)) {
        return 0;
    }
    if (!ReadTransparency(stream, *this)) {
        return FailPrcRead(stream);
    }
    if (stream.GetVersion() >= kAdditionalBytesVersion) {
        for (std::uint8_t& byte : additional) {
            bool present = false;
            // The byte is read only when its flag is set; otherwise the one in the style stays.
            // The table's ReadPRC starts each entry from a newly constructed style.
            if (!ReadFlag(stream, present) || (present && stream.ReadCharacter(byte) == 0)) {
                return FailPrcRead(stream);
            }
        }
    }
    if (stream.ReadSchemaForType(kLineStyleCode) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

void RkCategory1LineStyle::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

// The layout depends on the version. Below 5073 it is width, dashes and one integer; from 5073 to
// 5285 the material flag follows; from 5286 a pattern index replaces the dashes and the
// transparency comes last.
void RkCategory1LineStyle::Serialize(RkSerialization& stream) const {
    const std::uint32_t version = stream.GetVersion();
    stream.WriteDouble(width);
    if (version < kIndexedPatternVersion) {
        WriteDashes(stream, GetLinePattern().Lengths());
    } else {
        stream.WriteInteger(static_cast<std::int32_t>(GetLinePatternIndex()));
    }
    const bool material = IsLineMaterial();
    if (material) {
        stream.WriteInteger(static_cast<std::int32_t>(GetLineMaterialIndex()));
    } else if (version < kIndexedPatternVersion && colorField != kNoColor) {
        // Turns an index that counts floats into a colour number: 6 becomes 2, and Deserialize
        // multiplies it back to 6. The no-colour marker is kept out of the division, which would
        // make it look like an ordinary number.
        stream.WriteInteger(static_cast<std::int32_t>(colorField / 3));
    } else {
        stream.WriteInteger(static_cast<std::int32_t>(colorField));
    }
    if (version >= kMaterialFlagVersion) {
        stream.WriteBool(material ? 1 : 0);
    }
    if (version >= kIndexedPatternVersion) {
        WriteTransparency(stream, *this);
    }
}

std::uint32_t RkCategory1LineStyle::Deserialize(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (stream.ReadDouble(width) == 0) {
        return FailPrcRead(stream);
    }
    if (version < kIndexedPatternVersion) {
        RkLinePattern pattern;
        if (!ReadDashes(stream, pattern.Lengths())) {
            return FailPrcRead(stream);
        }
        // Older streams hold the dashes themselves, so the pattern is stored in the session's
        // table and the style refers to it by the index that comes back.
        SetLinePatternIndex(RkLinePattern::StorePattern(palvex::detail::SessionLinePatterns(), pattern, nullptr));
    } else {
        std::int32_t index = 0;
        if (stream.ReadInteger(index) == 0) {
            return FailPrcRead(stream);
        }
        SetLinePatternIndex(static_cast<std::uint32_t>(index));
    }
    // What this number means depends on the material flag, which comes after it in the stream, so
    // it is held here until the flag has been read.
    std::int32_t value = 0;
    if (stream.ReadInteger(value) == 0) {
        return FailPrcRead(stream);
    }
    const auto colorIndex = [&](std::int32_t number) {
        // Tested before the multiplication, since -1 stands for no colour in both layouts.
        // Otherwise 2 becomes index 6 below version 5286 and stays 2 from there on.
        if (number == -1) {
            return kNoColor;
        }
        return version < kIndexedPatternVersion ? static_cast<std::uint32_t>(number) * 3
                                                : static_cast<std::uint32_t>(number);
    };
    // Stays false for streams below 5073, so their number is taken as a colour.
    bool material = false;
    if (version >= kMaterialFlagVersion && !ReadFlag(stream, material)) {
        return FailPrcRead(stream);
    }
    if (material) {
        SetLineMaterialIndex(static_cast<std::uint32_t>(value));
    } else {
        SetLineColorIndex(colorIndex(value));
    }
    if (version >= kIndexedPatternVersion) {
        if (!ReadTransparency(stream, *this)) {
            return FailPrcRead(stream);
        }
    }
    return 1;
}

// Line-style table.

void RkCategory1LineStyles::Serialize(RkSerialization& stream) const {
    stream.WriteUnsignedInteger(styles.size);
    for (std::uint32_t i = 0; i < styles.size; ++i) {
        styles[static_cast<std::int32_t>(i)].Serialize(stream);
    }
}

std::uint32_t RkCategory1LineStyles::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kValueBits, count, kMaxStyles)) {
        return FailPrcRead(stream);
    }
    if (!palvex::detail::GuardAllocation(stream, [&] {
            // The table ends with exactly `count` entries: missing ones are appended, surplus ones
            // cut off by setting the size. Entries already there are kept and overwritten by the
            // reads below. Both arrays get the same size because an entry's base data is found
            // under the style's index.
            while (styles.size < count) {
                styles.Append(RkCategory1LineStyle());
                baseDataLists.Append(RkPRCBaseDataList());
            }
            styles.size = count;
            baseDataLists.size = count;
            return true;
        })) {
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (styles[static_cast<std::int32_t>(i)].Deserialize(stream) == 0) {
            // The table already has its full size here, so after a failure at entry i the later
            // entries are still as they were before their read.
            return FailPrcRead(stream);
        }
    }
    return 1;
}

void RkCategory1LineStyles::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

void RkCategory1LineStyles::WritePRC(RkSerialization& stream) const {
    stream.WriteUnsignedInteger(styles.size);
    for (std::uint32_t i = 0; i < styles.size; ++i) {
        // The PRC form is not const: it shares its slot with the entities.
        const_cast<RkCategory1LineStyle&>(styles[static_cast<std::int32_t>(i)]).WritePRC(stream);
    }
}

// Unlike Deserialize, this appends to the styles already in the table and does not replace them.
std::uint32_t RkCategory1LineStyles::ReadPRC(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kValueBits, count, kMaxStyles)) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t code = 0;
        if (stream.ReadUnsignedInteger(code) == 0) {
            return PALVEX_TRACE_READ();
        }
        // `count` counts entities, not styles: with 3 entities of which one has another code, 2
        // styles are added. The foreign entity must be skipped in full so that the next type code
        // is found.
        if (code != kLineStyleCode) {
            if (palvex::detail::SkipPrcEntity(stream, code) == 0) {
                return PALVEX_TRACE_READ();
            }
            continue;
        }
        // Read into a local first, so a style that fails is never appended; those read before it
        // remain in the table.
        RkCategory1LineStyle style;
        if (style.ReadPRC(stream) == 0) {
            return FailPrcRead(stream);
        }
        if (!palvex::detail::GuardAllocation(stream, [&] {
                // Both arrays grow by one together, which keeps each style and its base data under
                // the same index.
                styles.Append(style);
                baseDataLists.Append(RkPRCBaseDataList());
                return true;
            })) {
            return 0;
        }
    }
    return 1;
}

std::uint32_t RkCategory1LineStyles::PrepareWritePRC(RkSerializationWriteContext& /*context*/) { return 1; }
