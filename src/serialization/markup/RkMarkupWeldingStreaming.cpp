// Own-format bodies of the welding markups: the spot welding and the line
// welding with its two sides, option word and optional line styles.

#include <cstdint>
#include <new>

#include "base/RkStringWithFont.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/MarkupTextFieldsStreaming.h"

namespace {

// Texts carry their font names from 4349. The line welding's option word
// travels whole from 5048 (bits 8-10 alone before); the finishes and the
// sides' further texts came with 5054, the line styles with 5325.
constexpr std::uint32_t kTextFontVersion = 4349;
constexpr std::uint32_t kWholeOptionWordVersion = 5048;
constexpr std::uint32_t kFinishVersion = 5054;
constexpr std::uint32_t kLineStylesVersion = 5325;

// The order of the entries is the order of the flags in the stream, for the writer and the reader
// alike.
constexpr std::uint32_t kOldOptionBits[] = {0x100, 0x200, 0x400};

// Sets the damage status itself and returns a bool, so that the callers can chain reads with ||
// and stop at the first failure.
bool ReadString(RkDeserialization& stream, RkString& out) {
    if (stream.ReadString(out) == 0) {
        PALVEX_READ_DAMAGED(stream);
        return false;
    }
    return true;
}

// The same wrapper for a point, used in the spot welding's chain of reads.
bool ReadPoint(RkDeserialization& stream, Point3& out) {
    if (out.Deserialize(stream) == 0) {
        PALVEX_READ_DAMAGED(stream);
        return false;
    }
    return true;
}

// Writes only the part of a side that all versions have. The side's finish and further texts come
// later in the stream, behind the 5054 test in SerializeLineWeldingData.
void WriteSideValues(RkSerialization& stream, const RkWeldSide& side) {
    stream.WriteUnsignedInteger(side.weldKind);
    stream.WriteUnsignedInteger(side.contour);
    palvex::detail::WriteTextWithFont(stream, side.firstValueText, kTextFontVersion);
    palvex::detail::WriteTextWithFont(stream, side.secondValueText, kTextFontVersion);
    palvex::detail::WriteTextWithFont(stream, side.thirdValueText, kTextFontVersion);
}

// Reads what WriteSideValues wrote. The && chain fixes the order of the three texts and leaves the
// later ones unread after a failure.
bool ReadSideValues(RkDeserialization& stream, RkWeldSide& side) {
    if (stream.ReadUnsignedInteger(side.weldKind) == 0 || stream.ReadUnsignedInteger(side.contour) == 0) {
        PALVEX_READ_DAMAGED(stream);
        return false;
    }
    return palvex::detail::ReadTextWithFont(stream, side.firstValueText, kTextFontVersion) &&
           palvex::detail::ReadTextWithFont(stream, side.secondValueText, kTextFontVersion) &&
           palvex::detail::ReadTextWithFont(stream, side.thirdValueText, kTextFontVersion);
}

// Covers the three value texts only; the line welding visits the sides' further texts in a loop of
// its own.
void PrepareSideTexts(RkSerializationWriteContext& context, const RkWeldSide& side) {
    side.firstValueText.PrepareSerialize(context);
    side.secondValueText.PrepareSerialize(context);
    side.thirdValueText.PrepareSerialize(context);
}

}  // namespace

// Spot welding.

void RkMarkupSpotWelding::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupSpotWeldingType);
    SerializeSpotWeldingData(stream);
}

// Has no version test of its own: the fields are the same for all versions, and the version
// matters only inside the helpers for the texts and the text properties.
std::uint32_t RkMarkupSpotWelding::SerializeSpotWeldingData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return 0;
    }
    stream.WriteUnsignedInteger(unsignedValue);
    stream.WriteUnsignedInteger(spotKind);
    stream.WriteUnsignedInteger(stackCount);
    stream.WriteBool(spotFlag);
    stream.WriteDouble(value);
    // These three are plain strings without fonts, which is why PrepareSerialize does not visit
    // them.
    stream.WriteString(firstText);
    stream.WriteString(secondText);
    stream.WriteString(thirdText);
    palvex::detail::WriteTextsWithFont(stream, texts, kTextFontVersion);
    firstPoint.Serialize(stream);
    secondPoint.Serialize(stream);
    thirdPoint.Serialize(stream);
    palvex::detail::WriteTextPropertiesReference(stream, textProperties.GetPointer());
    return 1;
}

std::uint32_t RkMarkupSpotWelding::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The || chain runs from left to right and stops at the first failure, so its order has to
    // stay that of SerializeSpotWeldingData.
    if (stream.ReadUnsignedInteger(unsignedValue) == 0 || stream.ReadUnsignedInteger(spotKind) == 0 ||
        stream.ReadUnsignedInteger(stackCount) == 0 || stream.ReadBool(spotFlag) == 0 ||
        stream.ReadDouble(value) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // A cut text is damage like any other field: the status says so.
    if (!ReadString(stream, firstText) || !ReadString(stream, secondText) || !ReadString(stream, thirdText) ||
        !palvex::detail::ReadTextsWithFont(stream, texts, kTextFontVersion, true) ||
        !ReadPoint(stream, firstPoint) || !ReadPoint(stream, secondPoint) || !ReadPoint(stream, thirdPoint) ||
        !palvex::detail::ReadTextPropertiesReference(stream, textProperties)) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}

void RkMarkupSpotWelding::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    if (textProperties.GetPointer() != nullptr) {
        textProperties->PrepareSerialize(context);
    }
    palvex::detail::PrepareTextsWithFont(context, texts);
}

// Line welding.

void RkMarkupLineWelding::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupLineWeldingType);
    SerializeLineWeldingData(stream);
}

// Writes the base body, the option word, both sides, the texts and the properties, then the parts
// that came with 5054 and 5325. A 5100 stream ends after the sides' further texts, without line
// styles.
std::uint32_t RkMarkupLineWelding::SerializeLineWeldingData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return 0;
    }
    const std::uint32_t version = stream.GetVersion();
    stream.WriteUnsignedInteger(unsignedValue);
    // Old streams get three flags instead of the word. An option word of 0x501 goes out as 1, 0,
    // 1, and its bit 0 is not stored.
    if (version < kWholeOptionWordVersion) {
        for (const std::uint32_t bit : kOldOptionBits) {
            stream.WriteBool((optionWord & bit) != 0 ? 1 : 0);
        }
    } else {
        // Goes out signed and is cast back on reading, so the bit pattern is kept even with the
        // top bit set.
        stream.WriteInteger(static_cast<std::int32_t>(optionWord));
    }
    WriteSideValues(stream, sides[0]);
    WriteSideValues(stream, sides[1]);
    stream.WriteString(commonText);
    palvex::detail::WriteTextsWithFont(stream, tailTexts, kTextFontVersion);
    palvex::detail::WriteTextsWithFont(stream, furtherTexts, kTextFontVersion);
    palvex::detail::WriteTextPropertiesReference(stream, textProperties.GetPointer());
    if (version < kFinishVersion) {
        return 1;
    }
    // Both finishes come before any further text, then all texts of the first side, then those of
    // the second. The sides are not written as two closed blocks here.
    stream.WriteUnsignedInteger(sides[0].finish);
    stream.WriteUnsignedInteger(sides[1].finish);
    for (const RkWeldSide& side : sides) {
        for (const RkStringWithFont& text : side.furtherTexts) {
            // Needs no font threshold: this part starts at 5054, above the 4349 from which texts
            // carry their font names. The number of texts is not stored, so it is fixed by the
            // member's size.
            text.Serialize(stream);
        }
    }
    if (version < kLineStylesVersion) {
        return 1;
    }
    // Each slot has its own presence flag, so a style in a later slot keeps its place when an
    // earlier one is empty.
    for (const auto& style : lineStyles) {
        stream.WriteBoolean(style ? 1 : 0);
        if (style) {
            WriteGraphicsIndex(stream, *style);
        }
    }
    return 1;
}

// Mirrors SerializeLineWeldingData. Fields are stored as they arrive, so after a failure the
// markup holds what came before the fault, and after an early return the newer members are
// unchanged.
std::uint32_t RkMarkupLineWelding::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (stream.ReadUnsignedInteger(unsignedValue) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kWholeOptionWordVersion) {
        // Only bits 8-10 travel; the others keep their values.
        for (const std::uint32_t bit : kOldOptionBits) {
            std::uint8_t set = 0;
            if (stream.ReadBool(set) == 0) {
                return PALVEX_READ_DAMAGED(stream);
            }
            // With the word at 0x301 and the flags 0, 1, 1 read, bit 0x100 is cleared, 0x200 stays
            // set and 0x400 is added, giving 0x601; bit 0 is untouched.
            optionWord = set != 0 ? (optionWord | bit) : (optionWord & ~bit);
        }
    } else {
        std::int32_t word = 0;
        if (stream.ReadInteger(word) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        optionWord = static_cast<std::uint32_t>(word);
    }
    // A cut common text is damage like any other field: the status says so.
    if (!ReadSideValues(stream, sides[0]) || !ReadSideValues(stream, sides[1]) || !ReadString(stream, commonText) ||
        !palvex::detail::ReadTextsWithFont(stream, tailTexts, kTextFontVersion, true) ||
        !palvex::detail::ReadTextsWithFont(stream, furtherTexts, kTextFontVersion, true) ||
        !palvex::detail::ReadTextPropertiesReference(stream, textProperties)) {
        return PALVEX_TRACE_READ();
    }
    if (version < kFinishVersion) {
        return 1;
    }
    if (stream.ReadUnsignedInteger(sides[0].finish) == 0 || stream.ReadUnsignedInteger(sides[1].finish) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The finishes have been read for both sides by now, so this loop takes the texts alone, side
    // by side in the writer's order.
    for (RkWeldSide& side : sides) {
        for (RkStringWithFont& text : side.furtherTexts) {
            if (text.Deserialize(stream) == 0) {
                return PALVEX_READ_DAMAGED(stream);
            }
        }
    }
    if (version < kLineStylesVersion) {
        return 1;
    }
    for (auto& style : lineStyles) {
        std::uint32_t present = 0;
        if (stream.ReadBoolean(present) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // An empty slot takes only its flag from the stream; the loop has to go on, because the
        // next slot's flag follows directly.
        if (present == 0) {
            continue;
        }
        // The index is read into a local and stored at the end of the loop body, so a failed read
        // does not change the slot.
        std::uint16_t index = 0xFFFF;
        if (ReadGraphicsIndex(stream, &index) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // A slot that already holds a style keeps its allocation and just gets the new index. The
        // nothrow form makes the null test below meaningful.
        if (!style) {
            style.reset(new (std::nothrow) std::uint16_t(0xFFFF));
            if (!style) {
                stream.Fail(kRkgInputMemory);
                return PALVEX_TRACE_READ();
            }
        }
        *style = index;
    }
    return 1;
}

// Visits the parts that can carry fonts, properties or styles. The common text is a plain string
// and is left out. No version is tested here, so the further texts and line styles are prepared
// whatever the stream will hold.
void RkMarkupLineWelding::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    if (textProperties.GetPointer() != nullptr) {
        textProperties->PrepareSerialize(context);
    }
    PrepareSideTexts(context, sides[0]);
    PrepareSideTexts(context, sides[1]);
    palvex::detail::PrepareTextsWithFont(context, tailTexts);
    palvex::detail::PrepareTextsWithFont(context, furtherTexts);
    for (const RkWeldSide& side : sides) {
        for (const RkStringWithFont& text : side.furtherTexts) {
            text.PrepareSerialize(context);
        }
    }
    for (const auto& style : lineStyles) {
        if (style) {
            // Only filled slots are announced, matching the writer, which sends an index for those
            // alone.
            context.PrepareWriteLineStyle(*style);
        }
    }
}
