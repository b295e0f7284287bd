// Own-format bodies of the text markups: the plain note, the coordinate, the
// rich-text note and the note with graphics and extra texts.

#include <cstdint>
#include <new>

#include "base/RkStringWithFont.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/kinds/RkMarkupTextPosition.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/MarkupBodyStreaming.h"
#include "serialization/markup/SharedMarkupPartReference.h"

namespace {

// The note gained its frame type, then its text position and properties as
// records, the properties by table index, the alternative texts, the frame
// type after them, the width and the alignment mode.
constexpr std::uint32_t kFrameTypeVersion = 3279;
// Lower than kFrameTypeVersion although it concerns later fields, so the two tests are
// independent: a 3200 stream has the placement records but no leading frame type.
constexpr std::uint32_t kPlacementRecordsVersion = 3101;
constexpr std::uint32_t kPropertiesByIndexVersion = 4028;
constexpr std::uint32_t kAlternativeTextsVersion = 4071;
// From this version the frame type is in the stream twice, before the lines and again after the
// alternative texts. Both places have to be written and read, or the fields behind them shift.
constexpr std::uint32_t kSecondFrameTypeVersion = 5094;
constexpr std::uint32_t kWidthVersion = 5350;
constexpr std::uint32_t kAlignmentVersion = 6185;
// The rich-text note's wrapping width, and the note's extra texts with
// their font names.
constexpr std::uint32_t kWrappingWidthVersion = 6073;
constexpr std::uint32_t kExtraTextFontVersion = 6262;

using TextPropertiesTable = MarkupGlobalsTables::TextPropertiesList;

// The result points into the tables of the stream's write context and is not the caller's to
// delete. It is null when the stream has no context, and callers pass that null on.
const TextPropertiesTable* WrittenTextProperties(const RkSerialization& stream) {
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    return context != nullptr ? &context->MarkupGlobals().TextPropertiesTable : nullptr;
}

// The reading counterpart of WrittenTextProperties, with the same null result when the stream has
// no read context.
const TextPropertiesTable* ReadTextProperties(const RkDeserialization& stream) {
    RkDeserializationContext* const context = stream.GetReadContext();
    return context != nullptr ? &context->MarkupGlobals().TextPropertiesTable : nullptr;
}

// Only the 3D kind carries a record: any other text position travels as
// absent, since its reader takes nothing but the 3D kind.
const RkMarkupTextPosition3d* WrittenPosition(const RkgOwnedPtr<RkMarkupTextPosition>& position) {
    const RkMarkupTextPosition* const held = position.Get();
    // The Is3d test has to come before the cast, since static_cast checks nothing at run time, and
    // the null test has to come before Is3d.
    return held != nullptr && held->Is3d() ? static_cast<const RkMarkupTextPosition3d*>(held) : nullptr;
}

// The oldest placement: first direction, second direction, origin; the
// default placement without a 3D position.
void WriteOldPlacement(RkSerialization& stream, const RkgOwnedPtr<RkMarkupTextPosition>& position) {
    // Lives until the end of the function because placement may refer to it. The old layout has no
    // presence flag, so three points have to go out even when no 3D position is held.
    const RkMarkupTextPosition3d defaults;
    const RkMarkupTextPosition3d* const written = WrittenPosition(position);
    const RkMarkupTextPosition3d& placement = written != nullptr ? *written : defaults;
    // The origin goes last here, whereas the record written by RkMarkupTextPosition3d::Serialize
    // puts it before the directions. The two layouts can't share one routine.
    placement.GetFirstDirection().Serialize(stream);
    placement.GetSecondDirection().Serialize(stream);
    placement.GetOrigin().Serialize(stream);
}

// The oldest placement read into a new 3D position: 1, or 0 with the
// input's status set (2 when the position cannot be made).
std::uint32_t ReadOldPlacement(RkDeserialization& stream, RkgOwnedPtr<RkMarkupTextPosition>& position) {
    // The points are read into locals first, so a cut stream leaves the caller's position as it
    // was.
    Point3 first;
    Point3 second;
    Point3 origin;
    if (first.Deserialize(stream) == 0 || second.Deserialize(stream) == 0 || origin.Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The constructor takes the origin first although the stream delivers it last, so the
    // arguments are not in reading order.
    auto* const created = new RkMarkupTextPosition3d(origin, first, second);
    if (created == nullptr) {
        stream.Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    }
    position = created;
    return 1;
}

// The position record behind its presence flag.
void WritePositionRecord(RkSerialization& stream, const RkgOwnedPtr<RkMarkupTextPosition>& position) {
    const RkMarkupTextPosition3d* const written = WrittenPosition(position);
    // A held position that is not 3D gives flag 0, just as a null one does; after reading, the two
    // cases can't be told apart.
    stream.WriteBoolean(written != nullptr ? 1 : 0);
    if (written != nullptr) {
        written->Serialize(stream);
    }
}

// Reads the presence flag and, when it is set, a record that opens with its own kind flag. A
// stored position is thus presence flag, kind flag, origin, first direction, second direction.
// With presence 0 the caller's position is left alone.
std::uint32_t ReadPositionRecord(RkDeserialization& stream, RkgOwnedPtr<RkMarkupTextPosition>& position) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (present != 0 && ReadMarkupTextPosition(stream, position) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// Properties equal to an entry of the read table become that entry.
void ShareReadProperties(const RkDeserialization& stream, RkgCountedPtr<RkMarkupTextProperties>& properties) {
    // Without a table there is nothing to share with, and the properties just read stay as a
    // separate object.
    const TextPropertiesTable* const table = ReadTextProperties(stream);
    if (table == nullptr || properties.GetPointer() == nullptr) {
        return;
    }
    // A negative result means no equal entry. Index 0 is a valid hit, hence the test for >= 0. On
    // a hit GetAt points the caller's counted pointer at the table's entry in place of the object
    // just read.
    const std::int32_t equal = table->FindEqual(*properties.Get());
    if (equal >= 0) {
        table->GetAt(properties, equal);
    }
}

// A text with its font name from 6262, below it the text alone.
void WriteExtraText(RkSerialization& stream, const RkStringWithFont& text) {
    if (stream.GetVersion() >= kExtraTextFontVersion) {
        text.Serialize(stream);
    } else {
        stream.WriteString(static_cast<const RkString&>(text));
    }
}

// Mirrors WriteExtraText. Below 6262 the text is read into a plain string and assigned to the
// RkString part, so a failed read does not touch the caller's text.
std::uint32_t ReadExtraText(RkDeserialization& stream, RkStringWithFont& text) {
    if (stream.GetVersion() >= kExtraTextFontVersion) {
        return text.Deserialize(stream) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
    }
    RkString read;
    if (stream.ReadString(read) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    static_cast<RkString&>(text) = read;
    return 1;
}

// RTF bytes read for a count already checked against the stream, grown as
// they arrive and closed by a zero byte when the stream's last one is not
// zero. 1 with the buffer (new[], the caller's) and its length, or 0 with
// the input's status set.
std::uint32_t ReadRtfBytes(RkDeserialization& stream, std::uint32_t count, char*& data, std::int32_t& length) {
    // Collects the bytes in a growing array rather than reserving the full count at once, so
    // memory use follows the data that really arrives.
    RkgArray<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t byte = 0;
        if (stream.ReadCharacter(byte) == 0) {
            palvex::detail::ListElementFailed(stream);
            return PALVEX_READ_DAMAGED(stream);
        }
        // Growing and appending run inside the guard, and a false result from it ends the read.
        // The capacity test comes before Append so that the new byte has room.
        const bool stored = palvex::detail::GuardAllocation(stream, [&] {
            if (bytes.size == bytes.capacity) {
                bytes.Reserve(palvex::detail::NextListCapacity(bytes.capacity, count, 1));
            }
            bytes.Append(byte);
            return true;
        });
        if (!stored) {
            return PALVEX_TRACE_READ();
        }
    }
    // Needs a count of at least 1: with 0 the unsigned index would wrap round to 0xFFFFFFFF.
    // RkMarkupRichText::Deserialize calls this only for a length above zero.
    const bool closed = bytes.data[count - 1] == 0;
    // One more byte for the closing zero would bring 2147483647 to 2147483648, which the signed
    // length can't hold. The same count passes this test when its last byte is already zero.
    if (!closed && count >= static_cast<std::uint32_t>(INT32_MAX)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The length handed back includes the closing zero. The two bytes 7B 7D give a buffer of 3
    // with a zero added; the three bytes 7B 7D 00 also give 3, with nothing added.
    const std::uint32_t size = closed ? count : count + 1;
    // The nothrow form returns null on failure, which the test below turns into the input's memory
    // status instead of an exception.
    char* const buffer = new (std::nothrow) char[size];
    if (buffer == nullptr) {
        stream.Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        buffer[i] = static_cast<char>(bytes.data[i]);
    }
    if (!closed) {
        buffer[count] = 0;
    }
    // The outputs are set only after the last step that can fail, so on a 0 result the caller has
    // nothing to free.
    data = buffer;
    length = static_cast<std::int32_t>(size);
    return 1;
}

}  // namespace

// The plain note.

void RkMarkupText::Serialize(RkSerialization& stream) {
    // The type id belongs to this method and the body to SerializeTextData. The coordinate writes
    // its own id and calls only the body, so a stream never gets a second id in the middle of a
    // markup.
    stream.WriteTypeId(kRkMarkupTextType);
    SerializeTextData(stream);
}

// The note's body, also used as the first part of the coordinate's. Any change to its fields or
// thresholds has to be made in Deserialize too, since nothing in the stream marks where a field
// starts.
std::uint32_t RkMarkupText::SerializeTextData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (version >= kFrameTypeVersion) {
        stream.WriteUnsignedInteger(frameType);
    }
    palvex::detail::WriteMarkupStrings(stream, lines);
    const RkMarkupTextProperties* const properties = textProperties.GetPointer();
    // Below 3101 the properties have no presence flag: font name, placement and five loose values
    // are written in any case. A note without properties sends an empty name and the values of a
    // default object, and comes back from reading with a properties object.
    if (version < kPlacementRecordsVersion) {
        stream.WriteString(properties != nullptr ? properties->FontName : RkString(u""));
        WriteOldPlacement(stream, textPosition);
        const RkMarkupTextProperties defaults;
        const RkMarkupTextProperties& written = properties != nullptr ? *properties : defaults;
        stream.WriteDouble(written.SlantAngle);
        stream.WriteBool(written.SlantFlag);
        stream.WriteCharacter(written.Weight);
        stream.WriteCharacter(written.HeightCode);
        stream.WriteBool(written.FlagB);
    } else {
        WritePositionRecord(stream, textPosition);
        stream.WriteBoolean(properties != nullptr ? 1 : 0);
        if (properties != nullptr) {
            // From 3101 to 4027 the properties follow as a full record. From 4028 the shared part
            // reference takes over, working with the write context's table, which may be null.
            if (version < kPropertiesByIndexVersion) {
                properties->Serialize(stream);
            } else {
                palvex::detail::WriteSharedPartReference(stream, WrittenTextProperties(stream), *properties);
            }
        }
    }
    if (version < kAlternativeTextsVersion) {
        return 1;
    }
    palvex::detail::WriteMarkupStrings(stream, alternativeTexts);
    // These thresholds rise (5094, 5350, 6185), so the fields present are a leading part of the
    // list. Version 6000 gets the second frame type and the width but no alignment mode, matching
    // the early returns in Deserialize.
    if (version >= kSecondFrameTypeVersion) {
        stream.WriteUnsignedInteger(frameType);
    }
    if (version >= kWidthVersion) {
        stream.WriteDouble(width);
    }
    if (version >= kAlignmentVersion) {
        stream.WriteUnsignedInteger(alignmentMode);
    }
    return 1;
}

std::uint32_t RkMarkupText::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    // Streams from 3101 to 3278 skip this field and end before the second one, so frameType then
    // keeps the value it had.
    if (version >= kFrameTypeVersion && stream.ReadUnsignedInteger(frameType) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (!palvex::detail::ReadMarkupStrings(stream, lines)) {
        return PALVEX_TRACE_READ();
    }
    if (version < kPlacementRecordsVersion) {
        RkString fontName;
        if (stream.ReadString(fontName) == 0 || ReadOldPlacement(stream, textPosition) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // Held by a counted pointer from the start, so that the early returns below release the
        // object. The note's own pointer is set only after the five values have been read.
        RkgCountedPtr<RkMarkupTextProperties> properties(new RkMarkupTextProperties);
        if (properties.GetPointer() == nullptr) {
            stream.Fail(kRkgInputMemory);
            return PALVEX_TRACE_READ();
        }
        properties->SetFontName(fontName);
        if (stream.ReadDouble(properties->SlantAngle) == 0 || stream.ReadBool(properties->SlantFlag) == 0 ||
            stream.ReadCharacter(properties->Weight) == 0 || stream.ReadCharacter(properties->HeightCode) == 0 ||
            stream.ReadBool(properties->FlagB) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // Sharing has to wait until the font name and the five values are in place, because
        // FindEqual compares the object as it stands.
        ShareReadProperties(stream, properties);
        textProperties = properties;
    } else {
        // Returns a bare 0, as ReadPositionRecord has already reported the damage.
        if (ReadPositionRecord(stream, textPosition) == 0) {
            return 0;
        }
        std::uint32_t present = 0;
        if (stream.ReadBoolean(present) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (present != 0) {
            // A full record is read first and then swapped for an equal table entry. From 4028 the
            // reference reader gets the table and the record reader itself, so no sharing step
            // follows it.
            if (version < kPropertiesByIndexVersion) {
                if (ReadMarkupTextProperties(stream, textProperties) == 0) {
                    return PALVEX_READ_DAMAGED(stream);
                }
                ShareReadProperties(stream, textProperties);
            } else if (palvex::detail::ReadSharedPartReference(stream, ReadTextProperties(stream), textProperties,
                                                               &ReadMarkupTextProperties) == 0) {
                return 0;
            }
        }
    }
    if (version < kAlternativeTextsVersion) {
        return 1;
    }
    if (!palvex::detail::ReadMarkupStrings(stream, alternativeTexts)) {
        return PALVEX_TRACE_READ();
    }
    if (version < kSecondFrameTypeVersion) {
        return 1;
    }
    // Overwrites the frame type read near the start of the body, so from 5094 the later value is
    // the one that counts.
    if (stream.ReadUnsignedInteger(frameType) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kWidthVersion) {
        return 1;
    }
    if (stream.ReadDouble(width) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kAlignmentVersion) {
        return 1;
    }
    return stream.ReadUnsignedInteger(alignmentMode) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
}

// Passes the context to the parts that may register something with it before writing. Either
// pointer may be null, as a note can exist without position or properties.
void RkMarkupText::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    if (textPosition.Get() != nullptr) {
        textPosition->PrepareSerialize(context);
    }
    if (textProperties.GetPointer() != nullptr) {
        textProperties->PrepareSerialize(context);
    }
}

// The coordinate.

void RkMarkupCoordinate::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupCoordinateType);
    SerializeCoordinateData(stream);
}

std::uint32_t RkMarkupCoordinate::SerializeCoordinateData(RkSerialization& stream) {
    if (SerializeTextData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    stream.WriteDouble(x);
    stream.WriteDouble(y);
    // The flag goes out before z and decides whether z follows: with hasZ 0 the coordinate adds x,
    // y and the flag, with hasZ 1 it adds z as a fourth field.
    stream.WriteBool(hasZ);
    if (hasZ != 0) {
        stream.WriteDouble(z);
    }
    return 1;
}

std::uint32_t RkMarkupCoordinate::Deserialize(RkDeserialization& stream) {
    if (RkMarkupText::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (stream.ReadDouble(x) == 0 || stream.ReadDouble(y) == 0 || stream.ReadBool(hasZ) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (hasZ == 0) {
        // Clears z so that a value held before the read does not remain beside a flag that says
        // there is none.
        z = 0.0;
        return 1;
    }
    return stream.ReadDouble(z) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
}

// The rich-text note.

void RkMarkupRichText::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupRichTextType);
    SerializeRichTextData(stream);
}

// Builds on the common markup body, not on the plain note's. It therefore writes no text
// properties, and its frame type goes out once and in all versions.
std::uint32_t RkMarkupRichText::SerializeRichTextData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    stream.WriteUnsignedInteger(frameType);
    // A missing buffer or a length of zero or less goes out as count 0, with no bytes behind it.
    // The count includes a closing zero that an earlier read added: 2 bytes read become 3 held and
    // 3 written, and a further read leaves them at 3.
    const std::int32_t length = rtfData != nullptr && rtfLength > 0 ? rtfLength : 0;
    stream.WriteInteger(length);
    for (std::int32_t i = 0; i < length; ++i) {
        stream.WriteCharacter(static_cast<std::uint8_t>(rtfData[i]));
    }
    if (version < kPlacementRecordsVersion) {
        WriteOldPlacement(stream, textPosition);
    } else {
        WritePositionRecord(stream, textPosition);
    }
    if (version < kAlternativeTextsVersion) {
        return 1;
    }
    palvex::detail::WriteMarkupStrings(stream, alternativeTexts);
    if (version >= kWrappingWidthVersion) {
        stream.WriteDouble(wrappingWidth);
    }
    if (version >= kAlignmentVersion) {
        stream.WriteUnsignedInteger(alignmentMode);
    }
    return 1;
}

// Follows SerializeRichTextData field by field. The count is signed in the stream, so a negative
// one is refused before the cast to unsigned could turn it into a huge number.
std::uint32_t RkMarkupRichText::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    std::int32_t length = 0;
    if (stream.ReadUnsignedInteger(frameType) == 0 || stream.ReadInteger(length) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Each byte is a character of eight bits: a count the stream cannot
    // hold is damage, found before anything is allocated for it.
    if (length < 0 || (length > 0 && (stream.GetInput() == nullptr ||
                                      !palvex::detail::CountFits(*stream.GetInput(),
                                                                 static_cast<std::uint32_t>(length), 8)))) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (length > 0) {
        char* data = nullptr;
        std::int32_t size = 0;
        if (ReadRtfBytes(stream, static_cast<std::uint32_t>(length), data, size) == 0) {
            return 0;
        }
        // The old buffer goes only after the new one is complete, so a failed read leaves the note
        // with its former bytes. The array form of delete matches the new[] in ReadRtfBytes.
        delete[] rtfData;
        rtfData = data;
        rtfLength = size;
    }
    // Both readers report their own damage, so their 0 is passed on as it is.
    if (version < kPlacementRecordsVersion) {
        if (ReadOldPlacement(stream, textPosition) == 0) {
            return 0;
        }
    } else if (ReadPositionRecord(stream, textPosition) == 0) {
        return 0;
    }
    if (version < kAlternativeTextsVersion) {
        return 1;
    }
    if (!palvex::detail::ReadMarkupStrings(stream, alternativeTexts)) {
        return PALVEX_TRACE_READ();
    }
    if (version < kWrappingWidthVersion) {
        return 1;
    }
    if (stream.ReadDouble(wrappingWidth) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kAlignmentVersion) {
        return 1;
    }
    return stream.ReadUnsignedInteger(alignmentMode) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
}

// Only the position is visited besides the base, as this body writes no text properties.
void RkMarkupRichText::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    if (textPosition.Get() != nullptr) {
        textPosition->PrepareSerialize(context);
    }
}

// The note with graphics and extra texts.

void RkMarkupNoa::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupNoaType);
    SerializeNoaData(stream);
}

// Appends the graphics entity, the flag word and two texts to the complete rich-text body. That
// body ends at a version-dependent place, but these four fields follow it in all versions.
std::uint32_t RkMarkupNoa::SerializeNoaData(RkSerialization& stream) {
    if (SerializeRichTextData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    palvex::detail::WriteMarkupEntity(stream, graphics.GetPointer());
    stream.WriteUnsignedInteger(ownFlagWord);
    WriteExtraText(stream, firstExtraText);
    WriteExtraText(stream, secondExtraText);
    return 1;
}

std::uint32_t RkMarkupNoa::Deserialize(RkDeserialization& stream) {
    if (RkMarkupRichText::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (!palvex::detail::ReadMarkupEntity(stream, graphics)) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t flags = 0;
    if (stream.ReadUnsignedInteger(flags) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The word takes 32 bits' worth of value in the stream but only the low 16 are kept: 0x12345
    // becomes 0x2345.
    ownFlagWord = static_cast<std::uint16_t>(flags & 0xFFFFu);
    if (ReadExtraText(stream, firstExtraText) == 0 || ReadExtraText(stream, secondExtraText) == 0) {
        return 0;
    }
    return 1;
}

// Extends the rich-text pass with the graphics, which may be absent, and the two extra texts,
// whose font names are written from 6262.
void RkMarkupNoa::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkupRichText::PrepareSerialize(context);
    if (graphics.GetPointer() != nullptr) {
        graphics->PrepareSerialize(context);
    }
    firstExtraText.PrepareSerialize(context);
    secondExtraText.PrepareSerialize(context);
}
