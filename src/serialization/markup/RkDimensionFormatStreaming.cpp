// Own-format records of the value and tolerance formats, their creating
// readers and their registration in the dimension-part tables.

#include <cstdint>

#include "markup/RkMarkupWideCopy.h"
#include "markup/SharedMarkupPartStreaming.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/markup/DimensionPartReaders.h"
#include "streaming/DimensionPartTables.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// Tolerance formats gained their type ids, name and kind, and the combined
// kind.
constexpr std::uint32_t kToleranceTypeIdVersion = 5357;
constexpr std::uint32_t kSimpleToleranceFormatId = 1000638;
constexpr std::uint32_t kCombinateToleranceFormatId = 1000639;

// Wraps an object known only as const, usually *this, for a table that holds counted pointers. The
// table then shares the object instead of copying it, so the object must be one that lives under
// counted ownership and not a local.
template <class Format>
RkgCountedPtr<Format> Counted(const Format& format) {
    return RkgCountedPtr<Format>(const_cast<Format*>(&format));
}

// A new object of the class in `out`, status 2 when memory runs out.
template <class Made, class Held>
bool Make(RkDeserialization& stream, RkgCountedPtr<Held>& out) {
    Made* const made = new Made;
    // The holder takes the object before any field is read, so a later read failure can simply
    // return without leaking it.
    out = made;
    if (made == nullptr) {
        stream.Fail(kRkgInputMemory);
        return false;
    }
    return true;
}

// Takes the name and kind that follow the type id, or that open the record in versions without
// one. The simple and the combined reader share it, so a change here alters both layouts.
std::uint32_t ReadNameAndKind(RkDeserialization& stream, RkToleranceFormat& format) {
    if (stream.ReadString(format.name) == 0 || stream.ReadInteger(format.kind) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// A level symbol: the text read, copied into the format's own block (null
// for an absent text).
std::uint32_t ReadLevelSymbol(RkDeserialization& stream, RkWChar*& symbol) {
    RkString text;
    if (stream.ReadString(text) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The copy allocates, so it runs under the guard, which turns a lack of memory into a failed
    // read. The new block belongs to the format, which releases it with delete[].
    if (!palvex::detail::GuardAllocation(stream, [&] {
            symbol = palvex::detail::CopyMarkupWideText(text.GetText());
            return true;
        })) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}

// Declared ahead because the two readers call each other: a combined format reads its components
// through this function, and a component may again be a combined format.
std::uint32_t ReadToleranceFormatAt(RkDeserialization& stream, RkgCountedPtr<RkToleranceFormat>& out,
                                    std::uint32_t depth);

// The combined body after its type id; its components one level deeper.
std::uint32_t ReadCombinateBody(RkDeserialization& stream, RkCombinateToleranceFormat& format, std::uint32_t depth) {
    if (ReadNameAndKind(stream, format) == 0) {
        return 0;
    }
    // Each component is a presence flag followed, when the flag is set, by a full tolerance record
    // with its own type id. Both components come before the first of the value and code arrays, in
    // the order SerializeFormatData writes them.
    RkgCountedPtr<RkToleranceFormat>* const components[] = {&format.firstComponent, &format.secondComponent};
    for (RkgCountedPtr<RkToleranceFormat>* const component : components) {
        std::uint32_t present = 0;
        if (stream.ReadBoolean(present) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (present != 0 && ReadToleranceFormatAt(stream, *component, depth + 1) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    // The arrays carry no count in the stream. Their lengths are those of the members, so changing
    // a member's extent changes the record and moves every later field.
    for (double& value : format.firstValues) {
        if (stream.ReadDouble(value) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    for (std::int32_t& code : format.firstCodes) {
        if (stream.ReadInteger(code) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    for (double& value : format.secondValues) {
        if (stream.ReadDouble(value) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    for (std::int32_t& code : format.secondCodes) {
        if (stream.ReadInteger(code) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    return 1;
}

// Reads one tolerance record of either class. The depth is 0 for a record read on its own and
// grows by one for each combined format around it, which bounds the recursion that nested data can
// cause.
std::uint32_t ReadToleranceFormatAt(RkDeserialization& stream, RkgCountedPtr<RkToleranceFormat>& out,
                                    std::uint32_t depth) {
    // The limit itself is still accepted: with a limit of 4, depths 0 to 4 would be read and depth
    // 5 refused. The test comes before any read or allocation for that level.
    if (depth > palvex::detail::kMaxToleranceFormatNesting) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Simple is the starting value because records before 5357 have no id to read. At version 5356
    // the id read is skipped and the next field is the name; at 5357 the id comes first and
    // replaces this value.
    std::uint32_t type = kSimpleToleranceFormatId;
    if (stream.GetVersion() >= kToleranceTypeIdVersion && stream.ReadTypeId(type) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (type == kSimpleToleranceFormatId) {
        if (!Make<RkSimpleToleranceFormat>(stream, out)) {
            return PALVEX_TRACE_READ();
        }
        // The call goes through the base pointer and reaches the simple format's own Deserialize.
        // The type id is already consumed here, so that method begins at the name.
        return out->Deserialize(stream);
    }
    if (type == kCombinateToleranceFormatId) {
        if (!Make<RkCombinateToleranceFormat>(stream, out)) {
            return PALVEX_TRACE_READ();
        }
        // The body reader is called directly instead of Deserialize, which would start counting
        // the nesting at 0 again and so defeat the limit.
        return ReadCombinateBody(stream, static_cast<RkCombinateToleranceFormat&>(*out), depth);
    }
    // The abstract format (1000637) and any other id.
    return PALVEX_READ_DAMAGED(stream);
}

// The record a tolerance format with no record of its own leaves in its
// place: a simple format of that name and kind, default settings.
std::uint32_t WriteStandInFormat(RkSerialization& stream, const RkString& name, std::int32_t kind) {
    RkSimpleToleranceFormat standIn;
    standIn.name = name;
    standIn.kind = kind;
    return standIn.Serialize(stream);
}

}  // namespace

// Value formats.

std::uint32_t RkDimValueFormat::Serialize(RkSerialization& stream) const { return SerializeFormatData(stream); }

// The field order is the format, and Deserialize has to follow it exactly, since nothing in the
// record names or separates the fields. It does not depend on the version, so an added field would
// need a version test on both sides. The answer is 1 whatever the single writes returned.
std::uint32_t RkDimValueFormat::SerializeFormatData(RkSerialization& stream) const {
    stream.WriteString(name);
    stream.WriteInteger(valueKind);
    stream.WriteInteger(unitCode);
    stream.WriteDouble(valueFactor);
    stream.WriteInteger(zeroLevelMode);
    stream.WriteInteger(leadingZeroMode);
    stream.WriteInteger(digitGrouping);
    stream.WriteInteger(groupSeparator);
    for (const double factor : levelFactors) {
        stream.WriteDouble(factor);
    }
    for (const double factor : furtherFactors) {
        stream.WriteDouble(factor);
    }
    // Each symbol is written as a string of its own, one for every level, so that the reader can
    // take a fixed number of them without a count.
    for (const RkWChar* const symbol : levelSymbols) {
        stream.WriteWideString(symbol);
    }
    for (const double value : levelValuesA) {
        stream.WriteDouble(value);
    }
    for (const double value : levelValuesB) {
        stream.WriteDouble(value);
    }
    stream.WriteDouble(furtherValue);
    stream.WriteInteger(trailingZeroMode);
    stream.WriteInteger(decimalSeparator);
    stream.WriteInteger(fractionStyle);
    stream.WriteInteger(option28);
    stream.WriteDouble(option29);
    stream.WriteInteger(zeroValueDecimals);
    stream.WriteDouble(option31);
    stream.WriteInteger(levelCount);
    stream.WriteDouble(option33);
    return 1;
}

// Reads into the existing object field by field. On a failure the fields read so far keep their
// new values and the rest their old ones, so a format whose read failed is not to be used as a
// whole one.
std::uint32_t RkDimValueFormat::Deserialize(RkDeserialization& stream) {
    if (stream.ReadString(name) == 0 || stream.ReadInteger(valueKind) == 0 || stream.ReadInteger(unitCode) == 0 ||
        stream.ReadDouble(valueFactor) == 0 || stream.ReadInteger(zeroLevelMode) == 0 ||
        stream.ReadInteger(leadingZeroMode) == 0 || stream.ReadInteger(digitGrouping) == 0 ||
        stream.ReadInteger(groupSeparator) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // In this list the arrays become plain pointers and lose their extents, hence the explicit
    // kLevelCount. All of levelFactors is read before furtherFactors, as the writer's two loops
    // store them.
    for (double* const values : {levelFactors, furtherFactors}) {
        for (std::uint32_t i = 0; i < kLevelCount; ++i) {
            if (stream.ReadDouble(values[i]) == 0) {
                return PALVEX_READ_DAMAGED(stream);
            }
        }
    }
    for (RkWChar*& symbol : levelSymbols) {
        // A format fresh from the constructor holds no symbol; one read
        // again gives its old symbol back first.
        delete[] symbol;
        // The pointer is cleared before the next read because ReadLevelSymbol leaves it untouched
        // when the text cannot be read. Without this the format would keep the address of a freed
        // block and release it a second time.
        symbol = nullptr;
        if (ReadLevelSymbol(stream, symbol) == 0) {
            return 0;
        }
    }
    // These two arrays follow the symbols and do not join the factor arrays above, although all
    // four are doubles of the same count. Merging the loops would read text as numbers.
    for (double* const values : {levelValuesA, levelValuesB}) {
        for (std::uint32_t i = 0; i < kLevelCount; ++i) {
            if (stream.ReadDouble(values[i]) == 0) {
                return PALVEX_READ_DAMAGED(stream);
            }
        }
    }
    if (stream.ReadDouble(furtherValue) == 0 || stream.ReadInteger(trailingZeroMode) == 0 ||
        stream.ReadInteger(decimalSeparator) == 0 || stream.ReadInteger(fractionStyle) == 0 ||
        stream.ReadInteger(option28) == 0 || stream.ReadDouble(option29) == 0 ||
        stream.ReadInteger(zeroValueDecimals) == 0 || stream.ReadDouble(option31) == 0 ||
        stream.ReadInteger(levelCount) == 0 || stream.ReadDouble(option33) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// Enters the format itself in the value format table, which shares it through a counted pointer.
// RkDimValue calls this for the format it refers to.
void RkDimValueFormat::PrepareSerialize(RkSerializationWriteContext& context) const {
    context.DimensionParts().ValueFormatTable.FindOrAdd(Counted(*this));
}

// Tolerance formats.

std::uint32_t RkToleranceFormat::Serialize(RkSerialization& stream) const {
    return WriteStandInFormat(stream, name, kind);
}

// Covers only the part common to the tolerance records from 5357 on. For older versions it writes
// nothing and still returns 1, which is why the simple format writes the two fields itself in that
// case.
std::uint32_t RkToleranceFormat::SerializeFormatData(RkSerialization& stream) const {
    if (stream.GetVersion() >= kToleranceTypeIdVersion) {
        stream.WriteString(name);
        stream.WriteInteger(kind);
    }
    return 1;
}

// The base class has no record of its own to read, so a call that ends here is reported as damaged
// data. The classes that can be read override it.
std::uint32_t RkToleranceFormat::Deserialize(RkDeserialization& stream) { return PALVEX_READ_DAMAGED(stream); }

// Enters nothing in the tables; the simple and combined formats override it to register
// themselves.
void RkToleranceFormat::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}

// Writes the id, the name and kind, then the settings. At version 5357 the record opens with
// 1000638; at 5356 it opens with the name, which is what ReadToleranceFormatAt expects for each.
std::uint32_t RkSimpleToleranceFormat::Serialize(RkSerialization& stream) const {
    if (stream.GetVersion() >= kToleranceTypeIdVersion) {
        stream.WriteTypeId(kSimpleToleranceFormatId);
        // The class name is needed here: without it the call would pick this class's own
        // SerializeFormatData, and the settings would be written twice with no name or kind.
        RkToleranceFormat::SerializeFormatData(stream);
    } else {
        // The same name and kind, without the type id before them.
        stream.WriteString(name);
        stream.WriteInteger(kind);
    }
    return SerializeFormatData(stream);
}

// Writes the settings alone, without id, name or kind, so it does not make a readable record when
// called by itself. Serialize puts those fields in front.
std::uint32_t RkSimpleToleranceFormat::SerializeFormatData(RkSerialization& stream) const {
    stream.WriteInteger(openingCharacter);
    stream.WriteInteger(closingCharacter);
    stream.WriteDouble(toleranceFactor);
    stream.WriteInteger(firstPartOpening);
    stream.WriteInteger(partSeparator);
    stream.WriteInteger(secondPartClosing);
    stream.WriteInteger(valueMode);
    stream.WriteInteger(option8);
    stream.WriteInteger(option9);
    stream.WriteInteger(option10);
    for (const double value : toleranceValues) {
        stream.WriteDouble(value);
    }
    stream.WriteInteger(zeroSumMode);
    stream.WriteInteger(option16);
    stream.WriteDouble(sizeRatio);
    return 1;
}

// Expects the stream just after the type id, or at the start of the record in versions without
// one. It does not read the id itself, so a caller holding a full record goes through
// ReadToleranceFormat.
std::uint32_t RkSimpleToleranceFormat::Deserialize(RkDeserialization& stream) {
    if (ReadNameAndKind(stream, *this) == 0) {
        return 0;
    }
    if (stream.ReadInteger(openingCharacter) == 0 || stream.ReadInteger(closingCharacter) == 0 ||
        stream.ReadDouble(toleranceFactor) == 0 || stream.ReadInteger(firstPartOpening) == 0 ||
        stream.ReadInteger(partSeparator) == 0 || stream.ReadInteger(secondPartClosing) == 0 ||
        stream.ReadInteger(valueMode) == 0 || stream.ReadInteger(option8) == 0 || stream.ReadInteger(option9) == 0 ||
        stream.ReadInteger(option10) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    for (double& value : toleranceValues) {
        if (stream.ReadDouble(value) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    if (stream.ReadInteger(zeroSumMode) == 0 || stream.ReadInteger(option16) == 0 ||
        stream.ReadDouble(sizeRatio) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

void RkSimpleToleranceFormat::PrepareSerialize(RkSerializationWriteContext& context) const {
    // The base type is given explicitly because the table holds pointers to the base. Left to
    // deduction, the result would be a pointer to the simple format.
    context.DimensionParts().ToleranceFormatTable.FindOrAdd(Counted<RkToleranceFormat>(*this));
}

// Versions before 5357 have no combined kind, so one component takes its place: the first, else
// the second, else an empty simple format of kind 0. A component that is itself combined makes the
// same choice again, so the result is still a single simple record. The combined format's own
// name, values and codes are not written there.
std::uint32_t RkCombinateToleranceFormat::Serialize(RkSerialization& stream) const {
    if (stream.GetVersion() < kToleranceTypeIdVersion) {
        if (const RkToleranceFormat* const first = firstComponent.GetPointer(); first != nullptr) {
            return first->Serialize(stream);
        }
        if (const RkToleranceFormat* const second = secondComponent.GetPointer(); second != nullptr) {
            return second->Serialize(stream);
        }
        // Writing nothing would shift every record after it.
        return WriteStandInFormat(stream, RkString(), 0);
    }
    stream.WriteTypeId(kCombinateToleranceFormatId);
    RkToleranceFormat::SerializeFormatData(stream);
    return SerializeFormatData(stream);
}

std::uint32_t RkCombinateToleranceFormat::SerializeFormatData(RkSerialization& stream) const {
    // The components are written in full inside this record and not as table references. A null
    // one still writes its flag, 0, so the reader knows to go straight on to the next.
    for (const RkToleranceFormat* const component : {firstComponent.GetPointer(), secondComponent.GetPointer()}) {
        stream.WriteBoolean(component != nullptr ? 1 : 0);
        if (component != nullptr) {
            component->Serialize(stream);
        }
    }
    for (const double value : firstValues) {
        stream.WriteDouble(value);
    }
    for (const std::int32_t code : firstCodes) {
        stream.WriteInteger(code);
    }
    for (const double value : secondValues) {
        stream.WriteDouble(value);
    }
    for (const std::int32_t code : secondCodes) {
        stream.WriteInteger(code);
    }
    return 1;
}

// Like the simple reader, this starts after the type id. The nesting count begins at 0 here, and
// the components are read at depth 1.
std::uint32_t RkCombinateToleranceFormat::Deserialize(RkDeserialization& stream) {
    return ReadCombinateBody(stream, *this, 0);
}

// Enters the combined format first and then its two components, all in the same table. The
// components are handed over as the pointers this format already holds.
void RkCombinateToleranceFormat::PrepareSerialize(RkSerializationWriteContext& context) const {
    DimensionPartTables::ToleranceFormats& table = context.DimensionParts().ToleranceFormatTable;
    table.FindOrAdd(Counted<RkToleranceFormat>(*this));
    table.FindOrAdd(firstComponent);
    table.FindOrAdd(secondComponent);
}

// Creating readers.

std::uint32_t ReadDimValueFormat(RkDeserialization& stream, RkgCountedPtr<RkDimValueFormat>& out) {
    // The format is in the caller's pointer before its fields are read, so after a failed read the
    // pointer holds a partly filled object. The answer, not the pointer, tells whether the read
    // worked.
    if (!Make<RkDimValueFormat>(stream, out)) {
        return PALVEX_TRACE_READ();
    }
    return out->Deserialize(stream);
}

// Entry point for a record that is not nested in another, hence depth 0. It replaces the content
// of the pointer with an object of the class the type id names.
std::uint32_t ReadToleranceFormat(RkDeserialization& stream, RkgCountedPtr<RkToleranceFormat>& out) {
    return ReadToleranceFormatAt(stream, out, 0);
}

// The records of the dimension-part tables.

namespace palvex::detail {

// These specializations connect the shared part tables to the records above. The writer and reader
// of one type must stay a pair, as a table stores with the first what it later reads with the
// second.
template <>
std::uint32_t WriteSharedMarkupPart<RkDimValueFormat>(RkSerialization& stream, const RkDimValueFormat& part) {
    return part.Serialize(stream);
}
// One table serves both tolerance classes. The call on the base reference reaches the class of the
// object, and from 5357 on the type id it writes lets the reader make the same class again.
template <>
std::uint32_t WriteSharedMarkupPart<RkToleranceFormat>(RkSerialization& stream, const RkToleranceFormat& part) {
    return part.Serialize(stream);
}
template <>
std::uint32_t ReadSharedMarkupPart<RkDimValueFormat>(RkDeserialization& stream,
                                                     RkgCountedPtr<RkDimValueFormat>& out) {
    return ReadDimValueFormat(stream, out);
}
template <>
std::uint32_t ReadSharedMarkupPart<RkToleranceFormat>(RkDeserialization& stream,
                                                      RkgCountedPtr<RkToleranceFormat>& out) {
    return ReadToleranceFormat(stream, out);
}

}  // namespace palvex::detail
