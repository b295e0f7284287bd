// The PRC form of texture definitions: the picture by file index, the mapping,
// the blending and alpha-test settings, wrapping modes and the texture
// transformation.

#include <string>

#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "visual/materials/RkPictures.h"
#include "visual/materials/RkTextureDefinition.h"

namespace {

using palvex::detail::FailPrcRead;

// Also passed to ReadSchemaForType and to the dangling-index failure, so it has to match the code
// WritePRC puts in front.
constexpr std::uint32_t kTextureDefinitionCode = 712;
// ReadOptionalEntity is given this code for the nested record; it has to equal the one
// RkTextureTransformation::WritePRC writes first.
constexpr std::uint32_t kTextureTransformationCode = 713;
// The texture function value that brings a blend colour into the record. Writer and reader both
// test it, so a change on one side would shift the fields that follow.
constexpr std::uint32_t kBlendFunction = 3;
// Tested in applyingMode: 0x03 has the bit and is followed by an alpha-test function and
// reference, 0x01 is not.
constexpr std::uint8_t kAlphaTestBit = 0x02;
// Below it an attribute component 0x15 stands for 0x0F.
constexpr std::uint32_t kComponentVersion = 8030;
constexpr std::uint8_t kOldComponent = 0x15;
constexpr std::uint8_t kComponent = 0x0F;
// The least bits of a Double and of a Character, for the count checks.
constexpr std::uint32_t kDoubleBits = 2;
constexpr std::uint32_t kCharacterBits = 8;
// The last value of each published enumeration.
constexpr std::int32_t kLastFunction = 4;
// Shared by the four blend fields: 11 is kept, 12 reads as 0.
constexpr std::int32_t kLastBlend = 11;
constexpr std::int32_t kLastAlphaTest = 8;
constexpr std::int32_t kLastWrapping = 5;

// An Integer whose value outside 0 to `last` reads as 0.
bool ReadEnumerated(RkDeserialization& stream, std::int32_t last, std::uint32_t& out) {
    std::int32_t value = 0;
    if (stream.ReadInteger(value) == 0) {
        return false;
    }
    // Both ends are checked while the value is still signed; a -1 cast first would become
    // 4294967295. A value out of range is no failure: false is left for a read that fails, and
    // `out` is then untouched.
    out = value >= 0 && value <= last ? static_cast<std::uint32_t>(value) : 0;
    return true;
}

// Writes the signed Integer that ReadEnumerated expects. The range is not checked on this side.
void WriteEnumerated(RkSerialization& stream, std::uint32_t value) {
    stream.WriteInteger(static_cast<std::int32_t>(value));
}

}  // namespace

// Passes the preparation on to the two nested objects that WritePRC writes inside this record. The
// picture is not registered here but in PrepareWritePicture, which has to run as well before
// WritePRC can find a file index for it.
std::uint32_t RkTextureDefinition::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkPRCBase::PrepareWritePRC(context);
    if (mappingType) {
        mappingType->PrepareWritePRC(context);
    }
    if (transformation) {
        transformation->PrepareWritePRC(context);
    }
    return 1;
}

std::uint32_t RkTextureDefinition::PrepareWritePicture(RkSerializationWriteContext& context) {
    // An index outside the session's pictures is skipped and still answers 1; no picture is
    // registered for it.
    if (pictureIndex < palvex::detail::SessionPictures().Count()) {
        context.PrepareWritePicture(pictureIndex);
    }
    return 1;
}

// Several fields are present or absent depending on earlier ones: the texture function, the two
// blend sources, applyingMode and dimension. ReadPRC repeats the same tests in the same order, so
// a change to a condition or to the order has to be made in both.
void RkTextureDefinition::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kTextureDefinitionCode, "PRC_TYPE_GRAPH_TextureDefinition");
    WriteBaseContent(stream);
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    const std::int32_t picture =
        context != nullptr ? context->GetWritePictureIndex(static_cast<std::int32_t>(pictureIndex)) : -1;
    // File index 0 is written as 1, which leaves 0 for a picture the context does not hold or for
    // a missing context.
    stream.WriteUnsignedInteger(picture < 0 ? 0 : static_cast<std::uint32_t>(picture) + 1);
    stream.WriteCharacter(dimension);
    // Every reader reads a mapping type and the fields after it: a definition
    // without one writes the plain type 0.
    if (mappingType) {
        mappingType->WritePRC(stream);
    } else {
        stream.WriteInteger(0);
    }
    stream.WriteUnsignedInteger(mappingAttribute);
    // Each list is preceded by its count, which ReadCountedList takes first on the way back.
    stream.WriteUnsignedInteger(intensities.size);
    for (std::uint32_t i = 0; i < intensities.size; ++i) {
        stream.WriteDouble(intensities.data[i]);
    }
    stream.WriteUnsignedInteger(components.size);
    for (std::uint32_t i = 0; i < components.size; ++i) {
        stream.WriteCharacter(components.data[i]);
    }
    WriteEnumerated(stream, textureFunction);
    if (textureFunction == kBlendFunction) {
        for (const double value : blendColor) {
            stream.WriteDouble(value);
        }
    }
    WriteEnumerated(stream, blendSourceRgb);
    // A source of 0 stands alone: its destination is left out, and the reader then leaves its own
    // destination member unchanged. The alpha pair follows the same rule.
    if (blendSourceRgb != 0) {
        WriteEnumerated(stream, blendDestinationRgb);
    }
    WriteEnumerated(stream, blendSourceAlpha);
    if (blendSourceAlpha != 0) {
        WriteEnumerated(stream, blendDestinationAlpha);
    }
    stream.WriteCharacter(applyingMode);
    if ((applyingMode & kAlphaTestBit) != 0) {
        WriteEnumerated(stream, alphaTestFunction);
        stream.WriteDouble(alphaTestReference);
    }
    WriteEnumerated(stream, wrappingModeS);
    // The dimension written near the start decides how many wrapping modes follow: S for 1, S and
    // T for 2, S, T and R for 3.
    if (dimension > 1) {
        WriteEnumerated(stream, wrappingModeT);
    }
    if (dimension > 2) {
        WriteEnumerated(stream, wrappingModeR);
    }
    // The flag announces whether a transformation record follows; ReadOptionalEntity reads the two
    // together.
    stream.WriteBoolean(transformation ? 1 : 0);
    if (transformation) {
        transformation->WritePRC(stream);
    }
}

// Fills the members while reading, so a failure leaves a partly read object. Fields that the
// record leaves out, such as blendColor for another texture function, keep the value they had
// before.
std::uint32_t RkTextureDefinition::ReadPRC(RkDeserialization& stream) {
    if (RkPRCBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t picture = 0;
    if (stream.ReadUnsignedInteger(picture) == 0 || stream.ReadCharacter(dimension) == 0) {
        return FailPrcRead(stream);
    }
    RkDeserializationContext* context = stream.GetReadContext();
    // With the globals' pictures read, one past them names nothing.
    if (context != nullptr && picture != 0 && context->GraphicsRemap().HasRead(ReadGraphicsRemap::kPicturesRead) &&
        picture - 1 >= context->GraphicsRemap().Pictures.size) {
        // With 5 pictures read, a biased 5 means position 4 and passes, while a biased 6 means
        // position 5 and fails.
        return palvex::detail::FailDanglingIndex(stream, kTextureDefinitionCode,
                                                 "the texture definition's picture index (biased " +
                                                     std::to_string(picture) + ") names none of the " +
                                                     std::to_string(context->GraphicsRemap().Pictures.size) +
                                                     " pictures");
    }
    // A written 0 wraps on the subtraction and reaches the lookup as -1.
    pictureIndex = context != nullptr
                       ? context->GraphicsRemap().GetReadPictureIndex(static_cast<std::int32_t>(picture - 1))
                       : kNoPicture;
    // Read into a local pointer first, so mappingType keeps its former object when the mapping
    // fails to read.
    RkgCountedPtr<RkMappingType> mapping;
    if (ReadMappingType(stream, mapping) == 0) {
        return FailPrcRead(stream);
    }
    mappingType = mapping.Detach();
    // Drops entries from earlier content, so that after a good read the lists hold this record's
    // values alone.
    intensities.Clear();
    components.Clear();
    // The bit sizes are lower bounds for the count check: 1000 intensities need at least 2000 bits
    // of input, 1000 components at least 8000.
    if (stream.ReadUnsignedInteger(mappingAttribute) == 0 ||
        !palvex::detail::ReadCountedList(stream, kDoubleBits, &RkgDeserialization::ReadDouble, intensities) ||
        !palvex::detail::ReadCountedList(stream, kCharacterBits, &RkgDeserialization::ReadCharacter, components)) {
        return FailPrcRead(stream);
    }
    // Applies to streams below 8030; from that version on a 0x15 is kept as it stands.
    if (stream.GetVersion() < kComponentVersion) {
        for (std::uint32_t i = 0; i < components.size; ++i) {
            if (components.data[i] == kOldComponent) {
                components.data[i] = kComponent;
            }
        }
    }
    if (!ReadEnumerated(stream, kLastFunction, textureFunction)) {
        return FailPrcRead(stream);
    }
    if (textureFunction == kBlendFunction) {
        for (double& value : blendColor) {
            if (stream.ReadDouble(value) == 0) {
                return PALVEX_TRACE_READ();
            }
        }
    }
    // The chain of conditions is itself the reading order. Each destination is read after its
    // source has been found nonzero, so the operands cannot be rearranged without losing the
    // position in the stream.
    if (!ReadEnumerated(stream, kLastBlend, blendSourceRgb) ||
        (blendSourceRgb != 0 && !ReadEnumerated(stream, kLastBlend, blendDestinationRgb)) ||
        !ReadEnumerated(stream, kLastBlend, blendSourceAlpha) ||
        (blendSourceAlpha != 0 && !ReadEnumerated(stream, kLastBlend, blendDestinationAlpha)) ||
        stream.ReadCharacter(applyingMode) == 0) {
        return PALVEX_TRACE_READ();
    }
    // Depends on the applyingMode read just before; without the bit neither field is in the
    // stream.
    if ((applyingMode & kAlphaTestBit) != 0 && (!ReadEnumerated(stream, kLastAlphaTest, alphaTestFunction) ||
                                                stream.ReadDouble(alphaTestReference) == 0)) {
        return PALVEX_TRACE_READ();
    }
    // Uses the dimension read at the start of the record: 2 reads S and T and leaves wrappingModeR
    // alone.
    if (!ReadEnumerated(stream, kLastWrapping, wrappingModeS) ||
        (dimension > 1 && !ReadEnumerated(stream, kLastWrapping, wrappingModeT)) ||
        (dimension > 2 && !ReadEnumerated(stream, kLastWrapping, wrappingModeR))) {
        return PALVEX_TRACE_READ();
    }
    if (palvex::detail::ReadOptionalEntity(stream, kTextureTransformationCode, transformation) == 0) {
        return 0;
    }
    if (stream.ReadSchemaForType(kTextureDefinitionCode) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}
