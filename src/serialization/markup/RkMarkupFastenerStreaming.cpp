// Own-format body of the fastener markup.

#include <cstdint>

#include "base/RkStringWithFont.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/RkMarkupTextProperties.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/MarkupTextFieldsStreaming.h"

namespace {

// The list texts carry their font names from 4349.
constexpr std::uint32_t kTextFontVersion = 4349;

}  // namespace

void RkMarkupFastener::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupFastenerType);
    SerializeFastenerData(stream);
}

// The body order is base, value pairs, names and integer, the two text lists, points, text
// properties. Deserialize follows it exactly.
std::uint32_t RkMarkupFastener::SerializeFastenerData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return 0;
    }
    // No count is written for the pairs, nor for the points below. The reader loops over its own
    // member, so the number of entries is part of the format.
    for (const auto& pair : valuePairs) {
        stream.WriteDouble(pair[0]);
        stream.WriteDouble(pair[1]);
    }
    stream.WriteString(typeName);
    stream.WriteString(secondName);
    stream.WriteString(thirdName);
    stream.WriteInteger(integerValue);
    stream.WriteString(normName);
    // List B goes before list A. Both receive the font version, so each list is laid out by the
    // same rule when written and when read.
    palvex::detail::WriteTextsWithFont(stream, textListB, kTextFontVersion);
    palvex::detail::WriteTextsWithFont(stream, textListA, kTextFontVersion);
    for (const Point3& point : points) {
        point.Serialize(stream);
    }
    palvex::detail::WriteTextPropertiesReference(stream, textProperties.GetPointer());
    return 1;
}

std::uint32_t RkMarkupFastener::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Doubles land directly in the member, so after a failure the pairs read so far keep their new
    // values.
    for (auto& pair : valuePairs) {
        if (stream.ReadDouble(pair[0]) == 0 || stream.ReadDouble(pair[1]) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    // A cut name or integer is damage like any other field: the status says
    // so.
    if (stream.ReadString(typeName) == 0 || stream.ReadString(secondName) == 0 ||
        stream.ReadString(thirdName) == 0 || stream.ReadInteger(integerValue) == 0 ||
        stream.ReadString(normName) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // List A is not attempted once list B has failed, because the stream position is then no
    // longer known to be at its start.
    if (!palvex::detail::ReadTextsWithFont(stream, textListB, kTextFontVersion, false) ||
        !palvex::detail::ReadTextsWithFont(stream, textListA, kTextFontVersion, false)) {
        return PALVEX_TRACE_READ();
    }
    for (Point3& point : points) {
        if (point.Deserialize(stream) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    // The reference is the last field, so its outcome decides the result of the whole read.
    return palvex::detail::ReadTextPropertiesReference(stream, textProperties) ? 1 : PALVEX_TRACE_READ();
}

// Passes the context to the base, to the text properties if there are any, and to both text lists,
// which are the parts of the body that may hold fonts or shared data.
void RkMarkupFastener::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    if (textProperties.GetPointer() != nullptr) {
        textProperties->PrepareSerialize(context);
    }
    palvex::detail::PrepareTextsWithFont(context, textListB);
    palvex::detail::PrepareTextsWithFont(context, textListA);
}
