// Own-format bodies of the balloon and the datum markups; a PRC markup
// entity of these classes carries the same bodies in its semantic block.

#include <cstdint>

#include "base/RkTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/DatumLeaderUpdate.h"
#include "serialization/markup/MarkupBodyStreaming.h"
#include "serialization/markup/MarkupTextFieldsStreaming.h"

namespace {

// The balloon's first text gained its font name, then the text properties
// and the diameter, the additional texts, and the second text's font name.
constexpr std::uint32_t kBalloonFirstFontVersion = 4349;
constexpr std::uint32_t kBalloonPropertiesVersion = 4191;
constexpr std::uint32_t kBalloonAdditionalTextsVersion = 4324;
constexpr std::uint32_t kBalloonSecondFontVersion = 5270;

// The datum gained its text properties, then the target's values, then the
// frame diameter.
constexpr std::uint32_t kDatumPropertiesVersion = 4071;
constexpr std::uint32_t kDatumTargetValuesVersion = 4343;
constexpr std::uint32_t kDatumFrameDiameterVersion = 6300;
// Up to it a datum identifier's leaders did not end in the datum triangle.
constexpr std::uint32_t kLastOldDatumSymbolsVersion = 6278;
// Below it the key-10202 data of a datum's leaders is not a translate mark.
constexpr std::uint32_t kLeaderMarksVersion = 6300;

constexpr std::uint32_t kDatumTriangleSymbol = 25;

}  // namespace

// The balloon.

void RkMarkupBalloon::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupBalloonType);
    SerializeBalloonData(stream);
}

std::uint32_t RkMarkupBalloon::SerializeBalloonData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    stream.WriteUnsignedInteger(kind);
    palvex::detail::WriteTextWithFont(stream, firstText, kBalloonFirstFontVersion);
    palvex::detail::WriteTextWithFont(stream, secondText, kBalloonSecondFontVersion);
    if (version < kBalloonPropertiesVersion) {
        return 1;
    }
    palvex::detail::WriteTextPropertiesReference(stream, textProperties.GetPointer());
    stream.WriteDouble(diameter);
    if (version >= kBalloonAdditionalTextsVersion) {
        palvex::detail::WriteMarkupStrings(stream, additionalTexts);
    }
    return 1;
}

std::uint32_t RkMarkupBalloon::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (stream.ReadUnsignedInteger(kind) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (palvex::detail::ReadTextWithFont(stream, firstText, kBalloonFirstFontVersion) == 0 ||
        palvex::detail::ReadTextWithFont(stream, secondText, kBalloonSecondFontVersion) == 0) {
        return 0;
    }
    if (version < kBalloonPropertiesVersion) {
        return 1;
    }
    if (palvex::detail::ReadTextPropertiesReference(stream, textProperties) == 0) {
        return 0;
    }
    if (stream.ReadDouble(diameter) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kBalloonAdditionalTextsVersion) {
        return 1;
    }
    return palvex::detail::ReadMarkupStrings(stream, additionalTexts) ? 1 : PALVEX_TRACE_READ();
}

void RkMarkupBalloon::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    // Whatever the version: below the font names' versions the names are
    // registered but not referred to.
    firstText.PrepareSerialize(context);
    secondText.PrepareSerialize(context);
    if (textProperties.GetPointer() != nullptr) {
        textProperties->PrepareSerialize(context);
    }
}

// The datum.

void RkMarkupDatum::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupDatumType);
    SerializeDatumData(stream);
}

std::uint32_t RkMarkupDatum::SerializeDatumData(RkSerialization& stream) {
    // Unlike the balloon's, this body leaves the output status to the base.
    if (SerializeMarkupData(stream) == 0) {
        return 0;
    }
    const std::uint32_t version = stream.GetVersion();
    stream.WriteString(firstText);
    stream.WriteString(secondText);
    stream.WriteBool(target);
    stream.WriteBool(targetFlag);
    stream.WriteBool(individually);
    if (version < kDatumPropertiesVersion) {
        return 1;
    }
    palvex::detail::WriteTextPropertiesReference(stream, textProperties.GetPointer());
    if (version < kDatumTargetValuesVersion) {
        return 1;
    }
    // Not the order of the members.
    stream.WriteInteger(targetCode);
    stream.WriteDouble(precision);
    stream.WriteDouble(targetSize);
    if (version >= kDatumFrameDiameterVersion) {
        stream.WriteDouble(frameDiameter);
    }
    return 1;
}

std::uint32_t RkMarkupDatum::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (stream.ReadString(firstText) == 0 || stream.ReadString(secondText) == 0 || stream.ReadBool(target) == 0 ||
        stream.ReadBool(targetFlag) == 0 || stream.ReadBool(individually) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kDatumPropertiesVersion) {
        return 1;
    }
    if (palvex::detail::UpdateOldDatumLeaders(stream, *this) == 0) {
        return 0;
    }
    if (palvex::detail::ReadTextPropertiesReference(stream, textProperties) == 0) {
        return 0;
    }
    if (version < kDatumTargetValuesVersion) {
        return 1;
    }
    if (stream.ReadInteger(targetCode) == 0 || stream.ReadDouble(precision) == 0 ||
        stream.ReadDouble(targetSize) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kDatumFrameDiameterVersion) {
        return 1;
    }
    return stream.ReadDouble(frameDiameter) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
}

void RkMarkupDatum::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    if (textProperties.GetPointer() != nullptr) {
        textProperties->PrepareSerialize(context);
    }
}

namespace palvex::detail {

std::uint32_t UpdateOldDatumLeaders(RkDeserialization& stream, RkMarkupDatum& datum) {
    const std::uint32_t version = stream.GetVersion();
    if (version < kDatumPropertiesVersion || version >= kLeaderMarksVersion) {
        return 1;
    }
    const auto& leaders = datum.Leaders();
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        RkMarkupLeader* const leader = leaders.data[i].GetPointer();
        if (leader == nullptr) {
            continue;
        }
        leader->RemoveAdditionalData(kRkLeaderTranslateMarkKey);
        if (datum.target != 0 || version > kLastOldDatumSymbolsVersion) {
            continue;
        }
        const RkLeaderSymbol* const old = leader->GetEndSymbol().GetPointer();
        if (old != nullptr && old->Kind() == kDatumTriangleSymbol) {
            continue;
        }
        // A symbol of the leader's own: the old one may be a shared part that
        // other markups' leaders end in too.
        RkLeaderSymbol* const triangle = old != nullptr
                                             ? new RkLeaderSymbol(kDatumTriangleSymbol, old->Size(), old->Angle())
                                             : new RkLeaderSymbol(kDatumTriangleSymbol, 0.0, 30.0);
        if (triangle == nullptr) {
            stream.Fail(kRkgInputMemory);
            return PALVEX_TRACE_READ();
        }
        leader->SetEndSymbol(triangle);
    }
    return 1;
}

}  // namespace palvex::detail
