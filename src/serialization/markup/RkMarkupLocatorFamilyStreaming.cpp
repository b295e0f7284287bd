// Own-format bodies of the locator and the measurement point markups; a PRC
// markup entity of these classes carries the same bodies in its semantic
// block.

#include <cstdint>

#include "base/RkTypeIds.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/MarkupTextFieldsStreaming.h"

namespace {

// Texts carry their font names from it.
constexpr std::uint32_t kFontNamesVersion = 4349;
// The locator's second unsigned value and coordinate precision.
constexpr std::uint32_t kLocatorPrecisionVersion = 4343;

// Both PrepareSerialize methods below pass their text lists through here; an empty list registers
// nothing.
void PrepareTexts(RkSerializationWriteContext& context, const RkgArray<RkStringWithFont>& texts) {
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        texts.data[i].PrepareSerialize(context);
    }
}

// Reads the points in the order both writers emit them. The first failure stops the rest and marks
// the stream damaged, and points read before it keep their new values.
std::uint32_t ReadPoints(RkDeserialization& stream, Point3& first, Point3& second, Point3& third, Point3& fourth) {
    if (first.Deserialize(stream) == 0 || second.Deserialize(stream) == 0 || third.Deserialize(stream) == 0 ||
        fourth.Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

}  // namespace

// The locator.

void RkMarkupLocator::Serialize(RkSerialization& stream) {
    // The id stays out of SerializeLocatorData, so the body can also be written without it.
    // Deserialize below has no read of its own for it.
    stream.WriteTypeId(kRkMarkupLocatorType);
    SerializeLocatorData(stream);
}

// The order of the writes is the format: Deserialize reads the same sequence, so a field moved or
// added here must change there too, behind a version test if older streams lack it. The result is
// 0 only when the base data fails; later writes are not checked here.
std::uint32_t RkMarkupLocator::SerializeLocatorData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return 0;
    }
    stream.WriteUnsignedInteger(locatorKind);
    stream.WriteUnsignedInteger(locatorSubKind);
    stream.WriteUnsignedInteger(frameKind);
    stream.WriteUnsignedInteger(axes);
    stream.WriteUnsignedInteger(unsignedValue);
    stream.WriteInteger(signedValue);
    stream.WriteCharacter(optionLetters);
    // The version goes to the helper because font names start later than the precision pair: a
    // 4345 stream has the pair at its end but no font names in its texts.
    palvex::detail::WriteTextWithFont(stream, firstText, kFontNamesVersion);
    palvex::detail::WriteTextWithFont(stream, secondText, kFontNamesVersion);
    palvex::detail::WriteTextsWithFont(stream, furtherTexts, kFontNamesVersion);
    position.Serialize(stream);
    secondPoint.Serialize(stream);
    thirdPoint.Serialize(stream);
    fourthPoint.Serialize(stream);
    palvex::detail::WriteTextPropertiesReference(stream, textProperties.GetPointer());
    // Version 4342 ends at the text properties reference, 4343 adds these two values. The reader
    // tests the same constant; if the two differed, everything after the locator would be read out
    // of place.
    if (stream.GetVersion() >= kLocatorPrecisionVersion) {
        // The value travels as a signed integer and is cast back on reading: 4294967295 is written
        // as -1 and returns as 4294967295.
        stream.WriteInteger(static_cast<std::int32_t>(secondUnsignedValue));
        stream.WriteDouble(coordinatePrecision);
    }
    return 1;
}

// Fields are read straight into the members, so a failed read leaves the locator partly filled.
std::uint32_t RkMarkupLocator::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The conditions run left to right and stop at the first failure, which keeps the reads in the
    // order of the writes.
    if (stream.ReadUnsignedInteger(locatorKind) == 0 || stream.ReadUnsignedInteger(locatorSubKind) == 0 ||
        stream.ReadUnsignedInteger(frameKind) == 0 || stream.ReadUnsignedInteger(axes) == 0 ||
        stream.ReadUnsignedInteger(unsignedValue) == 0 || stream.ReadInteger(signedValue) == 0 ||
        stream.ReadCharacter(optionLetters) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (palvex::detail::ReadTextWithFont(stream, firstText, kFontNamesVersion) == 0 ||
        palvex::detail::ReadTextWithFont(stream, secondText, kFontNamesVersion) == 0) {
        return 0;
    }
    if (!palvex::detail::ReadTextsWithFont(stream, furtherTexts, kFontNamesVersion, true)) {
        return 0;
    }
    if (ReadPoints(stream, position, secondPoint, thirdPoint, fourthPoint) == 0 ||
        palvex::detail::ReadTextPropertiesReference(stream, textProperties) == 0) {
        return 0;
    }
    // An older body ends here. Reading on would consume data that belongs to whatever follows, so
    // the last two members keep the values they already had.
    if (stream.GetVersion() < kLocatorPrecisionVersion) {
        return 1;
    }
    std::int32_t second = 0;
    if (stream.ReadInteger(second) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    secondUnsignedValue = static_cast<std::uint32_t>(second);
    return stream.ReadDouble(coordinatePrecision) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
}

// Must cover every text SerializeLocatorData writes: one missed here would have its font name
// written without having been registered.
void RkMarkupLocator::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    // The properties are optional. The writer hands a null pointer on to its helper, but here it
    // would be dereferenced.
    if (textProperties.GetPointer() != nullptr) {
        textProperties->PrepareSerialize(context);
    }
    // Whatever the version: below 4349 the names are registered but not
    // referred to.
    firstText.PrepareSerialize(context);
    secondText.PrepareSerialize(context);
    PrepareTexts(context, furtherTexts);
}

// The measurement point.

void RkMarkupMeasurementPoint::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupMeasurementPointType);
    SerializeMeasurementPointData(stream);
}

// The body has no version test of its own; only the texts vary with the version, through the
// constant passed to their helper.
std::uint32_t RkMarkupMeasurementPoint::SerializeMeasurementPointData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return 0;
    }
    stream.WriteUnsignedInteger(unsignedValue);
    stream.WriteString(number);
    palvex::detail::WriteTextsWithFont(stream, texts, kFontNamesVersion);
    firstPoint.Serialize(stream);
    secondPoint.Serialize(stream);
    thirdPoint.Serialize(stream);
    fourthPoint.Serialize(stream);
    palvex::detail::WriteTextPropertiesReference(stream, textProperties.GetPointer());
    return 1;
}

std::uint32_t RkMarkupMeasurementPoint::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // A number cut short is damage like any other field, with its status.
    if (stream.ReadUnsignedInteger(unsignedValue) == 0 || stream.ReadString(number) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (!palvex::detail::ReadTextsWithFont(stream, texts, kFontNamesVersion, true)) {
        return 0;
    }
    // ReadPoints has already marked the damage, so the failure is only passed on.
    if (ReadPoints(stream, firstPoint, secondPoint, thirdPoint, fourthPoint) == 0) {
        return 0;
    }
    // The reference is the last field, so its result decides the whole read.
    return palvex::detail::ReadTextPropertiesReference(stream, textProperties);
}

void RkMarkupMeasurementPoint::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    if (textProperties.GetPointer() != nullptr) {
        textProperties->PrepareSerialize(context);
    }
    PrepareTexts(context, texts);
}
