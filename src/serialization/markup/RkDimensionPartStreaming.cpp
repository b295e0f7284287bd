// Own-format records of the dimension parts: line symbols, extension lines
// with their funnels, dimension lines and dimension values, their creating
// readers, their references to the dimension-part tables and their
// registration there.

#include <cstdint>
#include <memory>

#include "base/RkStringWithFont.h"
#include "markup/SharedMarkupPartStreaming.h"
#include "markup/dimension/RkDimensionParts.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/markup/DimensionPartReaders.h"
#include "streaming/DimensionPartTables.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/DimensionPartReferences.h"
#include "serialization/markup/MarkupTextFieldsStreaming.h"

using palvex::detail::ReadU16;

namespace {

// Line symbols gained size and angle; dimension lines the direction value,
// kept on reading from 6055; values the font names of their additional
// texts, then of the value text, the tolerance precision and the flags.
constexpr std::uint32_t kSymbolSizeVersion = 5319;
// The two direction versions split streams into three groups. At 4323 the value is absent; at 5000
// it is present but dropped after reading; at 6055 it is present and kept.
constexpr std::uint32_t kDirectionValueVersion = 4324;
constexpr std::uint32_t kDirectionValueKeptVersion = 6055;
constexpr std::uint32_t kAdditionalTextFontVersion = 4349;
constexpr std::uint32_t kValueTextFontVersion = 5319;
// Tested by both Serialize and Deserialize of the dimension value, as is the flags version. At
// 5300, for example, the tolerance precision is in the record (5292) but the flags are not (5354).
constexpr std::uint32_t kTolerancePrecisionVersion = 5292;
constexpr std::uint32_t kValueFlagsVersion = 5354;

// Gives a table a counted pointer to a part known only as const. The part is shared and not
// copied, so it has to be an object under counted ownership that outlives this call through its
// count.
template <class Part>
RkgCountedPtr<Part> Counted(const Part& part) {
    return RkgCountedPtr<Part>(const_cast<Part*>(&part));
}

// Shared by the readers of the three counted parts. The new object replaces what the pointer held
// before any field is read, so on failure the pointer may hold a partly read part and the answer
// has to be checked.
template <class Part>
std::uint32_t CreateAndRead(RkDeserialization& stream, RkgCountedPtr<Part>& out) {
    out = new Part;
    if (out.GetPointer() == nullptr) {
        stream.Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    }
    return out->Deserialize(stream);
}

// The stream stores doubles, while some members are floats. Such a member is widened on writing
// and narrowed here, so 0.1f comes back as the same float. On a failed read the target keeps its
// value.
std::uint32_t ReadFloat(RkDeserialization& stream, float& out) {
    double value = 0.0;
    if (stream.ReadDouble(value) == 0) {
        return 0;
    }
    out = static_cast<float>(value);
    return 1;
}

void WriteSetting(RkSerialization& stream, const DimExtentionLineSetting& setting) {
    // The second length is stored before the first. ReadSetting uses the same order, and swapping
    // either side alone would exchange the two lengths without any read failing.
    stream.WriteBool(setting.shown);
    stream.WriteDouble(setting.secondLength);
    stream.WriteDouble(setting.firstLength);
}

// Only reports the failure; the caller marks the stream as damaged. The chain stops at the first
// field that cannot be read, so later fields keep their old values.
std::uint32_t ReadSetting(RkDeserialization& stream, DimExtentionLineSetting& setting) {
    return stream.ReadBool(setting.shown) != 0 && stream.ReadDouble(setting.secondLength) != 0 &&
                   stream.ReadDouble(setting.firstLength) != 0
               ? 1
               : 0;
}

// Makes a record for `holder` (status 2 when memory runs out).
template <class Record>
bool MakeRecord(RkDeserialization& stream, std::unique_ptr<Record>& holder) {
    return palvex::detail::GuardAllocation(stream, [&] {
        holder = std::make_unique<Record>();
        return true;
    });
}

}  // namespace

// Line symbols.

std::uint32_t RkDimLineSymbol::Serialize(RkSerialization& stream) const {
    stream.WriteInteger(colorIndex);
    stream.WriteUnsignedInteger(symbolKind);
    stream.WriteDouble(symbolFactor);
    // Size and angle close the record, so older versions simply end after the factor. Their values
    // are lost when a symbol is written for a version below 5319.
    if (stream.GetVersion() >= kSymbolSizeVersion) {
        stream.WriteDouble(symbolSize);
        stream.WriteDouble(symbolAngle);
    }
    return 1;
}

std::uint32_t RkDimLineSymbol::Deserialize(RkDeserialization& stream) {
    if (stream.ReadInteger(colorIndex) == 0 || stream.ReadUnsignedInteger(symbolKind) == 0 ||
        ReadFloat(stream, symbolFactor) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // For an older record neither field is touched, so both keep what the object held before,
    // which for a symbol made by ReadDimLineSymbol is what its constructor set.
    if (stream.GetVersion() >= kSymbolSizeVersion &&
        (ReadFloat(stream, symbolSize) == 0 || ReadFloat(stream, symbolAngle) == 0)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// Enters the symbol in the table that the dimension lines refer to. RkDimLine calls this for each
// symbol it holds.
void RkDimLineSymbol::PrepareSerialize(RkSerializationWriteContext& context) const {
    context.DimensionParts().LineSymbolTable.FindOrAdd(Counted(*this));
}

// Extension lines.

std::uint32_t RkDimExtentionLine::Serialize(RkSerialization& stream) const {
    stream.WriteDouble(lineValue);
    stream.WriteDouble(lineFactor);
    WriteGraphicsIndex(stream, lineStyle);
    WriteSetting(stream, extentionLine1);
    WriteSetting(stream, extentionLine2);
    // The funnel belongs to this record and has no table: a presence flag is written first, and
    // the five fields follow only for a funnel that exists.
    const RkDimFunnel* const held = funnel.Get();
    stream.WriteBoolean(held != nullptr ? 1 : 0);
    if (held != nullptr) {
        stream.WriteUnsignedInteger(held->funnelMode);
        stream.WriteBool(held->funnelFlag);
        stream.WriteDouble(held->firstValue);
        stream.WriteDouble(held->secondValue);
        stream.WriteDouble(held->thirdValue);
    }
    return 1;
}

// Reads the fixed part in one chain up to and including the funnel flag. The order of the
// conditions is the order of the stream, so they cannot be rearranged like independent tests.
std::uint32_t RkDimExtentionLine::Deserialize(RkDeserialization& stream) {
    std::uint32_t hasFunnel = 0;
    if (stream.ReadDouble(lineValue) == 0 || ReadFloat(stream, lineFactor) == 0 ||
        ReadGraphicsIndex(stream, &lineStyle) == 0 || ReadSetting(stream, extentionLine1) == 0 ||
        ReadSetting(stream, extentionLine2) == 0 || stream.ReadBoolean(hasFunnel) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (hasFunnel == 0) {
        // An object that is read again may still hold a funnel from before, so a record without
        // one has to clear it.
        funnel = nullptr;
        return 1;
    }
    // The fields are collected in locals first, because the funnel takes them through its
    // constructor. A record that breaks off here therefore creates no funnel.
    std::uint16_t mode = 0;
    std::uint8_t flag = 0;
    double values[3] = {};
    if (ReadU16(stream, mode) == 0 || stream.ReadBool(flag) == 0 || stream.ReadDouble(values[0]) == 0 ||
        stream.ReadDouble(values[1]) == 0 || stream.ReadDouble(values[2]) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    auto* const made = new RkDimFunnel(mode, flag != 0, values[0], values[1], values[2]);
    if (made == nullptr) {
        // Dropping it would read the line back as one without a funnel.
        funnel = nullptr;
        stream.Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    }
    funnel = made;
    return 1;
}

// The line style is prepared as well as the line, because Serialize stores the style as a graphics
// index and not in full.
void RkDimExtentionLine::PrepareSerialize(RkSerializationWriteContext& context) const {
    context.PrepareWriteLineStyle(lineStyle);
    context.DimensionParts().ExtentionLineTable.FindOrAdd(Counted(*this));
}

// Dimension lines.

std::uint32_t RkDimLine::Serialize(RkSerialization& stream) const {
    WriteGraphicsIndex(stream, lineStyle);
    stream.WriteDouble(lineFactor);
    stream.WriteUnsignedInteger(lineOption);
    stream.WriteUnsignedInteger(lineCountValue);
    stream.WriteDouble(lineAngle);
    stream.WriteUnsignedInteger(lineMode);
    // The two optional records are each a flag with the fields behind it. The flags are written
    // even when both are absent, so a line with neither still has two booleans between lineMode
    // and the symbol references.
    const RkDimLineForeshortening* const shortening = foreshortening.get();
    stream.WriteBoolean(shortening != nullptr ? 1 : 0);
    if (shortening != nullptr) {
        stream.WriteBool(shortening->firstFlag);
        stream.WriteBool(shortening->secondFlag);
        stream.WriteDouble(shortening->value);
        stream.WriteDouble(shortening->floatValue);
        stream.WriteUnsignedInteger(shortening->shortValue);
    }
    const RkDimLineSecondDirection* const direction = secondDirection.get();
    stream.WriteBoolean(direction != nullptr ? 1 : 0);
    if (direction != nullptr) {
        stream.WriteUnsignedInteger(direction->directionKind);
        stream.WriteDouble(direction->directionAngle);
        // The test sits inside the block: the value exists only for a line that has a second
        // direction and a version of at least 4324. Deserialize nests its test in the same way.
        if (stream.GetVersion() >= kDirectionValueVersion) {
            stream.WriteDouble(direction->directionValue);
        }
    }
    // The symbols are written as references, looked up in the line symbol table of this write. The
    // table is fetched once and serves all three slots; an empty slot is passed as null, so the
    // number of references stays the same.
    const DimensionPartTables::LineSymbols* const symbols = palvex::detail::WrittenLineSymbols(stream);
    for (const RkgCountedPtr<RkDimLineSymbol>* const symbol : {&firstSymbol, &secondSymbol, &thirdSymbol}) {
        palvex::detail::WriteDimensionPartReference(stream, symbols, symbol->GetPointer());
    }
    return 1;
}

// Reads the fixed part, the two optional records and then the three symbol references. A failure
// at any point returns at once and leaves the members read so far in place.
std::uint32_t RkDimLine::Deserialize(RkDeserialization& stream) {
    std::uint32_t hasShortening = 0;
    if (ReadGraphicsIndex(stream, &lineStyle) == 0 || ReadFloat(stream, lineFactor) == 0 ||
        ReadU16(stream, lineOption) == 0 || stream.ReadUnsignedInteger(lineCountValue) == 0 ||
        stream.ReadDouble(lineAngle) == 0 || stream.ReadUnsignedInteger(lineMode) == 0 ||
        stream.ReadBoolean(hasShortening) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (hasShortening != 0) {
        // The fields go into a local, and the member is replaced only after the last of them was
        // read. Data that breaks off in the middle leaves the member as it was.
        RkDimLineForeshortening read;
        if (stream.ReadBool(read.firstFlag) == 0 || stream.ReadBool(read.secondFlag) == 0 ||
            stream.ReadDouble(read.value) == 0 || ReadFloat(stream, read.floatValue) == 0 ||
            ReadU16(stream, read.shortValue) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (!MakeRecord(stream, foreshortening)) {
            return PALVEX_TRACE_READ();
        }
        *foreshortening = read;
    }
    std::uint32_t hasDirection = 0;
    if (stream.ReadBoolean(hasDirection) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (hasDirection != 0) {
        RkDimLineSecondDirection read;
        if (stream.ReadUnsignedInteger(read.directionKind) == 0 || stream.ReadDouble(read.directionAngle) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        const std::uint32_t version = stream.GetVersion();
        // The value is read even in versions where it is not kept. Skipping the read would leave
        // its double in the stream, and the first symbol reference would be read from it.
        if (version >= kDirectionValueVersion && stream.ReadDouble(read.directionValue) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // From 4324 to 6054 this discards the value just read: a 1.5 stored at version 5000
        // becomes 0.0, while at 6055 it stays 1.5. Below 4324 nothing was read and the result is
        // 0.0 too.
        if (version < kDirectionValueKeptVersion) {
            read.directionValue = 0.0;
        }
        if (!MakeRecord(stream, secondDirection)) {
            return PALVEX_TRACE_READ();
        }
        *secondDirection = read;
    }
    const DimensionPartTables::LineSymbols* const symbols = palvex::detail::ReadLineSymbols(stream);
    for (RkgCountedPtr<RkDimLineSymbol>* const symbol : {&firstSymbol, &secondSymbol, &thirdSymbol}) {
        // The reader for a single symbol is passed along with the table, so the reference code can
        // create a symbol itself. A failure is returned as it stands, without marking the stream a
        // second time.
        if (palvex::detail::ReadDimensionPartReference(stream, symbols, *symbol, ReadDimLineSymbol) == 0) {
            return 0;
        }
    }
    return 1;
}

// The symbols go in before the line, since the line's record refers to them. A symbol that is not
// registered here would be missing from the table when Serialize looks it up.
void RkDimLine::PrepareSerialize(RkSerializationWriteContext& context) const {
    for (const RkDimLineSymbol* const symbol :
         {firstSymbol.GetPointer(), secondSymbol.GetPointer(), thirdSymbol.GetPointer()}) {
        if (symbol != nullptr) {
            symbol->PrepareSerialize(context);
        }
    }
    context.PrepareWriteLineStyle(lineStyle);
    context.DimensionParts().DimLineTable.FindOrAdd(Counted(*this));
}

// Dimension values.

std::uint32_t RkDimValue::Serialize(RkSerialization& stream) const {
    const std::uint32_t version = stream.GetVersion();
    stream.WriteInteger(valueKind);
    stream.WriteBool(precisionGiven);
    stream.WriteDouble(precision);
    palvex::detail::WriteTextWithFont(stream, valueText, kValueTextFontVersion);
    stream.WriteUnsignedInteger(valueCount);
    stream.WriteDouble(firstValueParameter);
    stream.WriteDouble(secondValueParameter);
    stream.WriteString(firstValueString);
    stream.WriteString(secondValueString);
    // The number of additional texts is not stored. It is the extent of the member, which the
    // reader's loop uses as well.
    for (const RkStringWithFont& text : additionalTexts) {
        palvex::detail::WriteTextWithFont(stream, text, kAdditionalTextFontVersion);
    }
    // The value format comes before the tolerance format, each with the table of its own kind. A
    // format that is not set is passed as null, so its place in the record is still filled.
    palvex::detail::WriteDimensionPartReference(stream, palvex::detail::WrittenValueFormats(stream),
                                                valueFormat.GetPointer());
    palvex::detail::WriteDimensionPartReference(stream, palvex::detail::WrittenToleranceFormats(stream),
                                                toleranceFormat.GetPointer());
    // Three cases arise here: nothing at all before 5292, a lone 0 for a value without a tolerance
    // precision, and a 1 followed by the precision. The flag keeps a precision of 0.0 apart from
    // none.
    if (version >= kTolerancePrecisionVersion) {
        stream.WriteBoolean(tolerancePrecision ? 1 : 0);
        if (tolerancePrecision) {
            stream.WriteDouble(*tolerancePrecision);
        }
    }
    if (version >= kValueFlagsVersion) {
        stream.WriteUnsignedInteger(valueFlags);
    }
    return 1;
}

std::uint32_t RkDimValue::Deserialize(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (stream.ReadInteger(valueKind) == 0 || stream.ReadBool(precisionGiven) == 0 ||
        stream.ReadDouble(precision) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The text and reference readers return 0 by themselves, and that answer is passed on
    // unchanged. Only failures of the plain field reads are marked as damage in this function.
    if (palvex::detail::ReadTextWithFont(stream, valueText, kValueTextFontVersion) == 0) {
        return 0;
    }
    if (ReadU16(stream, valueCount) == 0 || stream.ReadDouble(firstValueParameter) == 0 ||
        stream.ReadDouble(secondValueParameter) == 0 || stream.ReadString(firstValueString) == 0 ||
        stream.ReadString(secondValueString) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    for (RkStringWithFont& text : additionalTexts) {
        if (palvex::detail::ReadTextWithFont(stream, text, kAdditionalTextFontVersion) == 0) {
            return 0;
        }
    }
    // The two references are joined by a short-circuit, so the tolerance format is not read once
    // the value format has failed. The order matches Serialize.
    if (palvex::detail::ReadDimensionPartReference(stream, palvex::detail::ReadValueFormats(stream), valueFormat,
                                                   ReadDimValueFormat) == 0 ||
        palvex::detail::ReadDimensionPartReference(stream, palvex::detail::ReadToleranceFormats(stream),
                                                   toleranceFormat, ReadToleranceFormat) == 0) {
        return 0;
    }
    if (version >= kTolerancePrecisionVersion) {
        std::uint32_t hasPrecision = 0;
        double value = 0.0;
        // The second half runs only when the flag is set, so a record without a precision consumes
        // just the flag.
        if (stream.ReadBoolean(hasPrecision) == 0 || (hasPrecision != 0 && stream.ReadDouble(value) == 0)) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (hasPrecision != 0) {
            // SetTolerancePrecision runs under the guard because storing the precision may need
            // memory. Running out then fails the read instead of leaving the value without a
            // precision that the stream did have.
            if (!palvex::detail::GuardAllocation(stream, [&] {
                    SetTolerancePrecision(value);
                    return true;
                })) {
                return PALVEX_TRACE_READ();
            }
        }
    }
    if (version >= kValueFlagsVersion && ReadU16(stream, valueFlags) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// The value enters no table itself; it registers what its record refers to. This has to run before
// Serialize, which looks both formats up in the tables filled here.
void RkDimValue::PrepareSerialize(RkSerializationWriteContext& context) const {
    for (const RkStringWithFont& text : additionalTexts) {
        text.PrepareSerialize(context);
    }
    if (const RkDimValueFormat* const format = valueFormat.GetPointer(); format != nullptr) {
        format->PrepareSerialize(context);
    }
    // The call reaches the class of the format, so a combined one also enters its components,
    // while a plain base format enters nothing.
    if (const RkToleranceFormat* const format = toleranceFormat.GetPointer(); format != nullptr) {
        format->PrepareSerialize(context);
    }
}

// Creating readers.

std::uint32_t ReadDimLineSymbol(RkDeserialization& stream, RkgCountedPtr<RkDimLineSymbol>& out) {
    return CreateAndRead(stream, out);
}

std::uint32_t ReadDimExtentionLine(RkDeserialization& stream, RkgCountedPtr<RkDimExtentionLine>& out) {
    return CreateAndRead(stream, out);
}

std::uint32_t ReadDimLine(RkDeserialization& stream, RkgCountedPtr<RkDimLine>& out) {
    return CreateAndRead(stream, out);
}

// A dimension value has a single owner, unlike the counted parts, so it does not use
// CreateAndRead. It is also not among the table records below.
std::uint32_t ReadDimValue(RkDeserialization& stream, RkgOwnedPtr<RkDimValue>& out) {
    RkDimValue* made = nullptr;
    if (!palvex::detail::GuardAllocation(stream, [&] {
            made = new RkDimValue;
            return made != nullptr;
        })) {
        return PALVEX_TRACE_READ();
    }
    // Ownership passes to the caller before the fields are read. A failed read thus leaks nothing,
    // but leaves a partly read value in the pointer.
    out = made;
    return out->Deserialize(stream);
}

// The records of the dimension-part tables.

namespace palvex::detail {

// Table records for the three parts that lines and dimensions can share. Each forwards to the
// part's own Serialize, so a part has one layout wherever it is written.
template <>
std::uint32_t WriteSharedMarkupPart<RkDimLineSymbol>(RkSerialization& stream, const RkDimLineSymbol& part) {
    return part.Serialize(stream);
}
template <>
std::uint32_t WriteSharedMarkupPart<RkDimLine>(RkSerialization& stream, const RkDimLine& part) {
    return part.Serialize(stream);
}
template <>
std::uint32_t WriteSharedMarkupPart<RkDimExtentionLine>(RkSerialization& stream, const RkDimExtentionLine& part) {
    return part.Serialize(stream);
}
// The readers mirror the writers above. Each creates a new part in the pointer it is given, so the
// table entry does not reuse an object from an earlier read.
template <>
std::uint32_t ReadSharedMarkupPart<RkDimLineSymbol>(RkDeserialization& stream,
                                                    RkgCountedPtr<RkDimLineSymbol>& out) {
    return ReadDimLineSymbol(stream, out);
}
template <>
std::uint32_t ReadSharedMarkupPart<RkDimLine>(RkDeserialization& stream, RkgCountedPtr<RkDimLine>& out) {
    return ReadDimLine(stream, out);
}
template <>
std::uint32_t ReadSharedMarkupPart<RkDimExtentionLine>(RkDeserialization& stream,
                                                       RkgCountedPtr<RkDimExtentionLine>& out) {
    return ReadDimExtentionLine(stream, out);
}

}  // namespace palvex::detail
