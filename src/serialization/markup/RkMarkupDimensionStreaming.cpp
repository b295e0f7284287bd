// Own-format body of the dimension markup: the markup base, the shared text
// properties and lines by table reference, its fields, and its two values
// inline. The PRC semantic block of the markup carries the same body.

#include <cstdint>

#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "serialization/markup/DimensionPartReaders.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/DimensionPartReferences.h"
#include "serialization/markup/MarkupBodyStreaming.h"
#include "serialization/markup/MarkupTablesOfStream.h"
#include "serialization/markup/MarkupTextFieldsStreaming.h"
#include "serialization/markup/SharedMarkupPartReference.h"

using palvex::detail::ReadU16;

namespace {

// The dimension record starts at 4071; it gained the second symbol and the
// end setting A override, the offset's first coordinate, and the flag bits
// uncoded.
constexpr std::uint32_t kDimensionVersion = 4071;
// Streams from 4071 up to 4323 end after the second value: the writer stops there, and the reader
// leaves secondSymbol and endSettingAOverride as they were.
constexpr std::uint32_t kSecondSymbolVersion = 4324;
// Below 5349 the stream holds one double for the offset, its y. An offset of (3, 7) written to
// such a stream comes back as (0, 7).
constexpr std::uint32_t kOffsetPointVersion = 5349;
// The writer and the reader test this same bound. If only one side moved, codes would be taken for
// plain bits or the other way round.
constexpr std::uint32_t kPlainFlagBitsVersion = 6185;

// Flag bits 5 to 6 as streams before 6185 code them.
std::uint32_t CodedFlagBits(std::uint32_t bits) { return bits == 1 ? 3 : bits == 2 ? 4 : 0; }
// Undoes CodedFlagBits for the two values that have a code: 1 travels as 3 and returns as 1, 2
// travels as 4 and returns as 2. Bits of 3 have no code, so they are written as 0 and come back as
// 0, and a code other than 3 or 4 also reads as 0.
std::uint32_t DecodedFlagBits(std::uint32_t coded) { return coded == 3 ? 1 : coded == 4 ? 2 : 0; }

// The fields go out without a version test, in the order ReadEndSetting takes them. A new field
// here would shift everything after it in older streams.
void WriteEndSetting(RkSerialization& stream, const RkDimEndSetting& setting) {
    stream.WriteUnsignedInteger(setting.enabled);
    stream.WriteUnsignedInteger(setting.value);
    stream.WriteUnsignedInteger(setting.ends);
}

// Stops at the first field that fails and returns a bare 0. It does not report damage itself:
// Deserialize does that for both settings in one place.
std::uint32_t ReadEndSetting(RkDeserialization& stream, RkDimEndSetting& setting) {
    return stream.ReadUnsignedInteger(setting.enabled) != 0 && ReadU16(stream, setting.value) != 0 &&
                   ReadU16(stream, setting.ends) != 0
               ? 1
               : 0;
}

// A null value costs one Boolean and nothing more, so a dimension with no second value still has a
// readable place for it.
void WriteValue(RkSerialization& stream, const RkDimValue* value) {
    stream.WriteBoolean(value != nullptr ? 1 : 0);
    if (value != nullptr) {
        value->Serialize(stream);
    }
}

// When the flag is false, `value` stays as the caller passed it and the result is still 1: absence
// is not an error.
std::uint32_t ReadValue(RkDeserialization& stream, RkgOwnedPtr<RkDimValue>& value) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (present != 0 && ReadDimValue(stream, value) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

}  // namespace

void RkMarkupDimension::Serialize(RkSerialization& stream) {
    if (stream.GetVersion() < kDimensionVersion) {
        // A version below 4071 has no dimension record, so the id 0 takes its place and no body
        // follows.
        stream.WriteTypeId(0);
        return;
    }
    stream.WriteTypeId(kRkMarkupDimensionType);
    SerializeDimensionData(stream);
}

// The field order here is the format. Deserialize repeats it step by step with the same version
// tests, so both must change together.
std::uint32_t RkMarkupDimension::SerializeDimensionData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    palvex::detail::WriteTextPropertiesReference(stream, textProperties.GetPointer());
    // The table comes from the stream and may differ per stream, so the line pointer is passed
    // along with it. Extension line first, then dimension line: the reader fills the two members
    // in that order.
    palvex::detail::WriteDimensionPartReference(stream, palvex::detail::WrittenExtentionLines(stream),
                                                extentionLine.GetPointer());
    palvex::detail::WriteDimensionPartReference(stream, palvex::detail::WrittenDimLines(stream),
                                                dimensionLine.GetPointer());
    stream.WriteUnsignedInteger(dimensionKind);
    stream.WriteDouble(measuredValue);
    stream.WriteUnsignedInteger(valueSymbol);
    stream.WriteString(firstText);
    stream.WriteString(prefixText);
    stream.WriteUnsignedInteger(dualDisplay);
    stream.WriteUnsignedInteger(placementCode);
    if (version < kOffsetPointVersion) {
        // One double in place of a whole point; x is dropped.
        stream.WriteDouble(placementOffset.y);
    } else {
        placementOffset.Serialize(stream);
    }
    WriteEndSetting(stream, endSettingA);
    WriteEndSetting(stream, endSettingB);
    stream.WriteUnsignedInteger(lineOption);
    const std::uint32_t flagBits = GetFlagBits5To6();
    // With bits of 2, version 6184 writes 4 and version 6185 writes 2.
    stream.WriteUnsignedInteger(version < kPlainFlagBitsVersion ? CodedFlagBits(flagBits) : flagBits);
    stream.WriteUnsignedInteger(optionWord);
    WriteValue(stream, value.Get());
    WriteValue(stream, secondValue.Get());
    // Fields that came later stand at the very end of the body, so an older version can simply
    // stop here.
    if (version < kSecondSymbolVersion) {
        return 1;
    }
    stream.WriteUnsignedInteger(secondSymbol);
    stream.WriteUnsignedInteger(endSettingAOverride);
    return 1;
}

std::uint32_t RkMarkupDimension::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    // The reference helpers' failures are passed on as a bare 0 here, while fields read directly
    // in this method go through PALVEX_READ_DAMAGED.
    if (palvex::detail::ReadTextPropertiesReference(stream, textProperties) == 0) {
        return 0;
    }
    // ReadDimExtentionLine and ReadDimLine are handed over as the functions that read each kind of
    // line; swapping them or the tables would break the match with the writer.
    if (palvex::detail::ReadDimensionPartReference(stream, palvex::detail::ReadExtentionLines(stream), extentionLine,
                                                   ReadDimExtentionLine) == 0 ||
        palvex::detail::ReadDimensionPartReference(stream, palvex::detail::ReadDimLines(stream), dimensionLine,
                                                   ReadDimLine) == 0) {
        return 0;
    }
    if (stream.ReadUnsignedInteger(dimensionKind) == 0 || stream.ReadDouble(measuredValue) == 0 ||
        stream.ReadUnsignedInteger(valueSymbol) == 0 || stream.ReadString(firstText) == 0 ||
        stream.ReadString(prefixText) == 0 || stream.ReadUnsignedInteger(dualDisplay) == 0 ||
        stream.ReadUnsignedInteger(placementCode) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kOffsetPointVersion) {
        double second = 0.0;
        if (stream.ReadDouble(second) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // x is set to 0 on purpose, so nothing is left over from an earlier value of the member.
        placementOffset = Point2(0.0, second);
    } else if (placementOffset.Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Read into a local first, because the number may be a code and must be decoded before it
    // reaches the markup's own flags.
    std::uint32_t flagBits = 0;
    if (ReadEndSetting(stream, endSettingA) == 0 || ReadEndSetting(stream, endSettingB) == 0 ||
        ReadU16(stream, lineOption) == 0 || stream.ReadUnsignedInteger(flagBits) == 0 ||
        stream.ReadUnsignedInteger(optionWord) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Runs only after the whole group was read, so a cut stream does not change these flag bits.
    SetFlagBits5To6(version < kPlainFlagBitsVersion ? DecodedFlagBits(flagBits) : flagBits);
    // ReadValue has already reported the damage, so 0 is returned as it is.
    if (ReadValue(stream, value) == 0 || ReadValue(stream, secondValue) == 0) {
        return 0;
    }
    if (version < kSecondSymbolVersion) {
        return 1;
    }
    if (stream.ReadUnsignedInteger(secondSymbol) == 0 || stream.ReadUnsignedInteger(endSettingAOverride) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// Visits the same five parts that SerializeDimensionData writes, after the base has had its turn.
// Each may be null, hence the tests. A part added to the body needs its call here too if it has
// anything to prepare.
void RkMarkupDimension::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    if (const RkMarkupTextProperties* const properties = textProperties.GetPointer(); properties != nullptr) {
        properties->PrepareSerialize(context);
    }
    if (const RkDimExtentionLine* const line = extentionLine.GetPointer(); line != nullptr) {
        line->PrepareSerialize(context);
    }
    if (const RkDimLine* const line = dimensionLine.GetPointer(); line != nullptr) {
        line->PrepareSerialize(context);
    }
    if (const RkDimValue* const shown = value.Get(); shown != nullptr) {
        shown->PrepareSerialize(context);
    }
    if (const RkDimValue* const shown = secondValue.Get(); shown != nullptr) {
        shown->PrepareSerialize(context);
    }
}
