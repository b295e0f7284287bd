// Own-format bodies of the roughness markup and of its value set.

#include <cstdint>

#include "base/RkStringWithFont.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/MarkupTextFieldsStreaming.h"

namespace {

// The text properties came with 4071, code 1, extra text A and the point
// with 4324 (the point first from 4343, then the first flag and the value
// set), extra text A's font name with 4349, the fonts of text fields 1-6
// with 5094 together with fields 7, 8 and extra text B (whose fonts came
// with 5319), the second flag with 6014.
constexpr std::uint32_t kTextPropertiesVersion = 4071;
constexpr std::uint32_t kPointVersion = 4324;
constexpr std::uint32_t kPointFirstVersion = 4343;
// Passed to WriteTextWithFont and ReadTextWithFont as the version from which extra text A carries
// its font name; streams from 4343 to 4348 hold that text in the same place without one.
constexpr std::uint32_t kExtraTextFontVersion = 4349;
constexpr std::uint32_t kFirstFieldsFontVersion = 5094;
// Equal to kFirstFieldsFontVersion but used for another decision: this one says whether fields 7,
// 8 and extra text B are in the stream at all, the other only whether fields 1-6 bring a font
// name.
constexpr std::uint32_t kLastTextsVersion = 5094;
constexpr std::uint32_t kLastTextsFontVersion = 5319;
constexpr std::uint32_t kSecondFlagVersion = 6014;

}  // namespace

// Value set.

std::uint32_t RkRoughnessValues::Serialize(RkSerialization& stream) const { return SerializeValues(stream); }

std::uint32_t RkRoughnessValues::SerializeValues(RkSerialization& stream) const {
    // The unsigned code travels through a signed integer and is cast back on reading, so its bit
    // pattern survives: 0xFFFFFFFF goes out as -1 and returns as 0xFFFFFFFF.
    stream.WriteInteger(static_cast<std::int32_t>(unitCode));
    stream.WriteDouble(precision);
    // No count precedes the values. Writer and reader both loop over the whole member, so its
    // element count is part of the format, and changing it would shift the fields that follow.
    for (const double v : values) {
        stream.WriteDouble(v);
    }
    return 1;
}

// Reads straight into the members, so a read that stops halfway leaves the fields before the fault
// filled. The markup keeps such a partly read set and still reports the failure.
std::uint32_t RkRoughnessValues::Deserialize(RkDeserialization& stream) {
    std::int32_t unit = 0;
    if (stream.ReadInteger(unit) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    unitCode = static_cast<std::uint32_t>(unit);
    if (stream.ReadDouble(precision) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    for (double& v : values) {
        if (stream.ReadDouble(v) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    return 1;
}

void RkRoughnessValues::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}

// The new set is placed in out before it reads, which lets the caller hold on to it even when the
// result is 0.
std::uint32_t ReadRoughnessValues(RkDeserialization& stream, RkgCountedPtr<RkRoughnessValues>& out) {
    out = new RkRoughnessValues;
    if (out.GetPointer() == nullptr) {
        stream.Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    }
    return out->Deserialize(stream);
}

// Roughness markup.

void RkMarkupRoughness::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupRoughnessType);
    SerializeRoughnessData(stream);
}

// Writes the body without the type id. The version thresholds rise down the method, so a return
// for an older version cuts off everything newer: for 4200 the body ends after the text properties
// reference. Deserialize has to follow the same order and the same cuts.
std::uint32_t RkMarkupRoughness::SerializeRoughnessData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return 0;
    }
    const std::uint32_t version = stream.GetVersion();
    stream.WriteUnsignedInteger(code2);
    stream.WriteUnsignedInteger(code3);
    stream.WriteUnsignedInteger(code4);
    for (const RkStringWithFont& field : textFields1To6) {
        palvex::detail::WriteTextWithFont(stream, field, kFirstFieldsFontVersion);
    }
    if (version < kTextPropertiesVersion) {
        return 1;
    }
    palvex::detail::WriteTextPropertiesReference(stream, textProperties.GetPointer());
    if (version < kPointVersion) {
        return 1;
    }
    // Streams from 4324 to 4342 have an order of their own: 4330 gives code1, extra text A and the
    // point, then ends with neither flag nor value set.
    if (version < kPointFirstVersion) {
        stream.WriteUnsignedInteger(code1);
        stream.WriteString(static_cast<const RkString&>(extraTextA));
        point.Serialize(stream);
        return 1;
    }
    point.Serialize(stream);
    stream.WriteUnsignedInteger(code1);
    palvex::detail::WriteTextWithFont(stream, extraTextA, kExtraTextFontVersion);
    stream.WriteBool(firstFlag);
    const RkRoughnessValues* const set = values.GetPointer();
    // The flag tells the reader whether a value set follows, as the set's record has no marker of
    // its own.
    stream.WriteBoolean(set != nullptr ? 1 : 0);
    if (set != nullptr) {
        set->Serialize(stream);
    }
    if (version < kLastTextsVersion) {
        return 1;
    }
    for (const RkStringWithFont& field : textFields7To8) {
        palvex::detail::WriteTextWithFont(stream, field, kLastTextsFontVersion);
    }
    palvex::detail::WriteTextWithFont(stream, extraTextB, kLastTextsFontVersion);
    if (version >= kSecondFlagVersion) {
        stream.WriteBool(secondFlag);
    }
    return 1;
}

// Reads in the order SerializeRoughnessData writes. On an early return for an older version, the
// members missing from that stream keep the values they had before the call.
std::uint32_t RkMarkupRoughness::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (stream.ReadUnsignedInteger(code2) == 0 || stream.ReadUnsignedInteger(code3) == 0 ||
        stream.ReadUnsignedInteger(code4) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    for (RkStringWithFont& field : textFields1To6) {
        if (!palvex::detail::ReadTextWithFont(stream, field, kFirstFieldsFontVersion)) {
            return PALVEX_TRACE_READ();
        }
    }
    if (version < kTextPropertiesVersion) {
        return 1;
    }
    if (!palvex::detail::ReadTextPropertiesReference(stream, textProperties)) {
        return PALVEX_TRACE_READ();
    }
    if (version < kPointVersion) {
        return 1;
    }
    if (version < kPointFirstVersion) {
        RkString text;
        if (stream.ReadUnsignedInteger(code1) == 0 || stream.ReadString(text) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // The assignment goes to the RkString part alone, as these versions lie below 4349 and
        // bring no font name.
        static_cast<RkString&>(extraTextA) = text;
        return point.Deserialize(stream) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
    }
    if (point.Deserialize(stream) == 0 || stream.ReadUnsignedInteger(code1) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (!palvex::detail::ReadTextWithFont(stream, extraTextA, kExtraTextFontVersion)) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t hasValues = 0;
    if (stream.ReadBool(firstFlag) == 0 || stream.ReadBoolean(hasValues) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (hasValues != 0) {
        RkgCountedPtr<RkRoughnessValues> read;
        const std::uint32_t result = ReadRoughnessValues(stream, read);
        // What was read stays with the markup, also when the read failed.
        if (read.GetPointer() != nullptr) {
            values = read;
        }
        if (result == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    if (version < kLastTextsVersion) {
        return 1;
    }
    for (RkStringWithFont& field : textFields7To8) {
        if (!palvex::detail::ReadTextWithFont(stream, field, kLastTextsFontVersion)) {
            return PALVEX_TRACE_READ();
        }
    }
    if (!palvex::detail::ReadTextWithFont(stream, extraTextB, kLastTextsFontVersion)) {
        return PALVEX_TRACE_READ();
    }
    if (version < kSecondFlagVersion) {
        return 1;
    }
    return stream.ReadBool(secondFlag) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
}

// Visits the parts that hold fonts or text properties, with no version test here. The value set is
// left out; its own PrepareSerialize does nothing.
void RkMarkupRoughness::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    if (textProperties.GetPointer() != nullptr) {
        textProperties->PrepareSerialize(context);
    }
    extraTextA.PrepareSerialize(context);
    for (const RkStringWithFont& field : textFields1To6) {
        field.PrepareSerialize(context);
    }
    for (const RkStringWithFont& field : textFields7To8) {
        field.PrepareSerialize(context);
    }
    extraTextB.PrepareSerialize(context);
}
