// Own-format records of the small markup parts that markups share: leader
// symbols, leader stubs and text properties, with their creating readers and
// the records the markup tables of the globals write and read.

#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/SharedMarkupPartStreaming.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// Text properties gain the line style, the first value and the metrics, then
// the second and third values, then the font name.
constexpr std::uint32_t kMetricsVersion = 4071;
// Each threshold is inclusive: a record at version 4191 carries the second and third values, one
// at 4190 ends after the metrics. Serialize and Deserialize test the same constants, so a change
// here moves both sides together but makes records already written at the versions in between
// unreadable.
constexpr std::uint32_t kExtraValuesVersion = 4191;
constexpr std::uint32_t kFontNameVersion = 6208;
// Below this second version the metrics were written with the width where
// the height now stands.
constexpr std::uint32_t kMetricsOrderSecondVersion = 7172;

// A new part of the class in `out` (null when memory runs out), then its
// read: the creating readers' shape.
template <class Part>
std::uint32_t CreateAndRead(RkDeserialization& stream, RkgCountedPtr<Part>& out) {
    // `out` takes the part before anything is read, so after a failed read it still holds a partly
    // filled part. Callers have to go by the return value, not by whether `out` is set.
    out = new Part;
    if (out.GetPointer() == nullptr) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    return out->Deserialize(stream);
}

}  // namespace

// Leader symbols.

std::uint32_t RkLeaderSymbol::Serialize(RkSerialization& stream) const {
    // No field carries a tag or a length, so this order is the format: kind, size, angle, exactly
    // as Deserialize takes them.
    stream.WriteUnsignedInteger(kind);
    stream.WriteDouble(size);
    stream.WriteDouble(angle);
    return 1;
}

// The chain stops at the first read that fails. Fields before that one have already been
// overwritten, so a symbol whose read failed is a mix of new and former values.
std::uint32_t RkLeaderSymbol::Deserialize(RkDeserialization& stream) {
    if (stream.ReadUnsignedInteger(kind) == 0 || stream.ReadDouble(size) == 0 || stream.ReadDouble(angle) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// The table entry is a counted pointer to a non-const symbol, hence the cast. The symbol must
// itself be held by counted pointers, since the temporary made here takes and drops a reference.
void RkLeaderSymbol::PrepareSerialize(RkSerializationWriteContext& context) const {
    context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(RkgCountedPtr<RkLeaderSymbol>(const_cast<RkLeaderSymbol*>(this)));
}

// Leader stubs.

std::uint32_t RkMarkupLeaderStub::Serialize(RkSerialization& stream) const {
    // Two counted lists follow each other, and an empty list is just its count of 0. Codes are
    // unsigned in memory but travel as signed integers: 4294967295 is written as -1, and the cast
    // in Deserialize turns it back into 4294967295.
    stream.WriteUnsignedInteger(codes.size);
    for (std::uint32_t i = 0; i < codes.size; ++i) {
        stream.WriteInteger(static_cast<std::int32_t>(codes.data[i]));
    }
    stream.WriteUnsignedInteger(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        stream.WriteDouble(values.data[i]);
    }
    return 1;
}

// Codes pass through a signed temporary because the list reader fills an array of the type its
// read method yields. `codes` stays untouched until the whole list has been read, whereas `values`
// is filled directly.
std::uint32_t RkMarkupLeaderStub::Deserialize(RkDeserialization& stream) {
    // Every integer and every double takes at least one bit.
    RkgArray<std::int32_t> readCodes;
    if (!palvex::detail::ReadCountedList(stream, 1, &RkgDeserialization::ReadInteger, readCodes)) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    // Growing the array can run out of memory, so the copy runs inside the allocation guard and
    // reports through `stored`. Clearing first keeps codes from an earlier read out of the result.
    const bool stored = palvex::detail::GuardAllocation(stream, [&] {
        codes.Clear();
        codes.Reserve(readCodes.size);
        for (std::uint32_t i = 0; i < readCodes.size; ++i) {
            codes.Append(static_cast<std::uint32_t>(readCodes.data[i]));
        }
        return true;
    });
    if (!stored) {
        return PALVEX_TRACE_READ();
    }
    // Needs no temporary, since the stored type is already double. If this list fails, the stub is
    // left with its new codes but without a complete set of values.
    values.Clear();
    if (!palvex::detail::ReadCountedList(stream, 1, &RkgDeserialization::ReadDouble, values)) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    return 1;
}

void RkMarkupLeaderStub::PrepareSerialize(RkSerializationWriteContext& context) const {
    context.MarkupGlobals().LeaderStubTable.FindOrAdd(
        RkgCountedPtr<RkMarkupLeaderStub>(const_cast<RkMarkupLeaderStub*>(this)));
}

// Text properties.

std::uint32_t RkMarkupTextProperties::Serialize(RkSerialization& stream) const {
    // The record grows by version and each early return ends it at a stage. At version 5000, for
    // example, it holds the basic fields, the metrics and the two extra values, and stops before
    // the font name.
    const std::uint32_t version = stream.GetVersion();
    stream.WriteDouble(SlantAngle);
    stream.WriteBool(SlantFlag);
    stream.WriteCharacter(Weight);
    stream.WriteCharacter(HeightCode);
    stream.WriteBool(FlagB);
    if (version < kMetricsVersion) {
        return 1;
    }
    // Only an index stands in the record for the line style, which is why PrepareSerialize
    // prepares the style beforehand.
    WriteGraphicsIndex(stream, LineStyle);
    stream.WriteUnsignedInteger(FirstValue);
    stream.WriteDouble(CharacterHeight);
    stream.WriteDouble(SecondMetric);
    stream.WriteDouble(CharacterWidth);
    // Written signed although the member is unsigned; Deserialize reads it into a signed local and
    // casts back, so the bits survive the round trip.
    stream.WriteInteger(static_cast<std::int32_t>(MetricValue));
    if (version < kExtraValuesVersion) {
        return 1;
    }
    stream.WriteUnsignedInteger(SecondValue);
    stream.WriteUnsignedInteger(ThirdValue);
    if (version < kFontNameVersion) {
        return 1;
    }
    WriteFontName(stream);
    return 1;
}

// Follows the stages of Serialize. Members belonging to a stage the version lacks are not touched,
// so they keep the values they had before the call.
std::uint32_t RkMarkupTextProperties::Deserialize(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (stream.ReadDouble(SlantAngle) == 0 || stream.ReadBool(SlantFlag) == 0 || stream.ReadCharacter(Weight) == 0 ||
        stream.ReadCharacter(HeightCode) == 0 || stream.ReadBool(FlagB) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kMetricsVersion) {
        return 1;
    }
    std::int32_t metricValue = 0;
    if (ReadGraphicsIndex(stream, &LineStyle) == 0 || stream.ReadUnsignedInteger(FirstValue) == 0 ||
        stream.ReadDouble(CharacterHeight) == 0 || stream.ReadDouble(SecondMetric) == 0 ||
        stream.ReadDouble(CharacterWidth) == 0 || stream.ReadInteger(metricValue) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    MetricValue = static_cast<std::uint32_t>(metricValue);
    // In these records the width comes first, so it has just landed in CharacterHeight. It is
    // copied to CharacterWidth and the second metric is cleared: values read as 2.5, 0.4 and 7.0
    // end as height 2.5, second metric 0 and width 2.5. All three must still be read beforehand to
    // keep the stream aligned.
    if (stream.GetThirdVersion() < kMetricsOrderSecondVersion) {
        CharacterWidth = CharacterHeight;
        SecondMetric = 0.0;
    }
    if (version < kExtraValuesVersion) {
        return 1;
    }
    if (stream.ReadUnsignedInteger(SecondValue) == 0 || stream.ReadUnsignedInteger(ThirdValue) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kFontNameVersion) {
        return 1;
    }
    // The font name closes the record, so the outcome of its read is the outcome of the whole.
    return ReadFontName(stream);
}

// Besides the properties themselves, the line style and the font name are prepared, because
// Serialize refers to the one by index and hands the other to WriteFontName.
void RkMarkupTextProperties::PrepareSerialize(RkSerializationWriteContext& context) const {
    context.PrepareWriteLineStyle(LineStyle);
    context.MarkupGlobals().TextPropertiesTable.FindOrAdd(
        RkgCountedPtr<RkMarkupTextProperties>(const_cast<RkMarkupTextProperties*>(this)));
    PrepareFontName(context);
}

// Creating readers.

std::uint32_t ReadLeaderSymbol(RkDeserialization& stream, RkgCountedPtr<RkLeaderSymbol>& out) {
    // The part type is deduced from `out`; the three creating readers differ in nothing else.
    return CreateAndRead(stream, out);
}

std::uint32_t ReadLeaderStub(RkDeserialization& stream, RkgCountedPtr<RkMarkupLeaderStub>& out) {
    return CreateAndRead(stream, out);
}

std::uint32_t ReadMarkupTextProperties(RkDeserialization& stream, RkgCountedPtr<RkMarkupTextProperties>& out) {
    return CreateAndRead(stream, out);
}

// The records of the markup tables.

namespace palvex::detail {

// These specializations tie the generic table code to each part class. Writing goes to the part's
// own Serialize, so a table entry has the same layout as the record Deserialize reads.
template <>
std::uint32_t WriteSharedMarkupPart<RkLeaderSymbol>(RkSerialization& stream, const RkLeaderSymbol& part) {
    return part.Serialize(stream);
}
template <>
std::uint32_t WriteSharedMarkupPart<RkMarkupLeaderStub>(RkSerialization& stream, const RkMarkupLeaderStub& part) {
    return part.Serialize(stream);
}
template <>
std::uint32_t WriteSharedMarkupPart<RkMarkupTextProperties>(RkSerialization& stream,
                                                            const RkMarkupTextProperties& part) {
    return part.Serialize(stream);
}
// Reading goes through the creating readers, so each table entry read becomes a newly allocated
// part, returned in `out`.
template <>
std::uint32_t ReadSharedMarkupPart<RkLeaderSymbol>(RkDeserialization& stream, RkgCountedPtr<RkLeaderSymbol>& out) {
    return ReadLeaderSymbol(stream, out);
}
template <>
std::uint32_t ReadSharedMarkupPart<RkMarkupLeaderStub>(RkDeserialization& stream,
                                                       RkgCountedPtr<RkMarkupLeaderStub>& out) {
    return ReadLeaderStub(stream, out);
}
template <>
std::uint32_t ReadSharedMarkupPart<RkMarkupTextProperties>(RkDeserialization& stream,
                                                           RkgCountedPtr<RkMarkupTextProperties>& out) {
    return ReadMarkupTextProperties(stream, out);
}

}  // namespace palvex::detail
