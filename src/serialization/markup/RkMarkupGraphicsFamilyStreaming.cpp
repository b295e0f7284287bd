// Own-format bodies of the graphics markups (plain, with texts, rich text
// with graphics), the symbol and the arrow, and the table markup.

#include <cstdint>

#include "base/RkStringWithFont.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "markup/kinds/RkMarkupTable.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTypes.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgPoint.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/MarkupBodyStreaming.h"
#include "serialization/markup/SharedMarkupPartReference.h"

namespace {

// From 6300 the PRC type pair travels as it is; below, the legacy pair,
// whose type code joined it at 5343.
constexpr std::uint32_t kTypePairVersion = 6300;
// From 5343 to 6299 a third integer, the legacy type code, follows the flag and the subtype. Below
// 5343 the flag alone tells a dimension from the rest.
constexpr std::uint32_t kLegacyTypeCodeVersion = 5343;
// Compared with prcType when writing, and used as the legacy type code when an older stream gives
// only the dimension flag.
constexpr std::uint32_t kDimensionType = 2;
// Texts of graphics markups gained their font names.
constexpr std::uint32_t kTextFontVersion = 4349;
// The arrow gained its second end symbol and its two flags.
constexpr std::uint32_t kSecondSymbolVersion = 6002;

// The legacy pair of a PRC pair: the markup kind and, for a dimension, the
// dimension kind (0 for any other type).
void ToLegacyMarkupType(std::uint32_t type, std::uint32_t subType, std::uint32_t& legacyType,
                        std::uint32_t& legacySubType) {
    // Both results start at 0, whatever the caller's variables held before.
    legacyType = 0;
    legacySubType = 0;
    PRCTypeToMarkupKind(type, subType, legacyType, legacySubType);
    // The conversion may set a subtype for other types as well, but the legacy pair has one only
    // for type 2. A type of 5 therefore goes out with subtype 0.
    if (type != kDimensionType) {
        legacySubType = 0;
    }
}

// The results go straight into the caller's variables, which for Deserialize are the markup's own
// prcType and prcSubType.
void FromLegacyMarkupType(std::uint32_t legacyType, std::uint32_t legacySubType, std::uint32_t& type,
                          std::uint32_t& subType) {
    MarkupKindToPRCType(legacyType, legacySubType, type, subType);
}

using LeaderSymbolTable = MarkupGlobalsTables::LeaderSymbols;

// None where the stream carries no symbol table: the symbol goes inline.
const LeaderSymbolTable* WrittenSymbols(const RkSerialization& stream) {
    // Both conditions are needed: a stream without a write context has no tables to point to, and
    // a version without leader symbols has nowhere to store them.
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    return context != nullptr && MarkupGlobalsTables::HasLeaderSymbols(stream.GetVersion())
               ? &context->MarkupGlobals().LeaderSymbolTable
               : nullptr;
}

const LeaderSymbolTable* ReadSymbols(const RkDeserialization& stream) {
    RkDeserializationContext* const context = stream.GetReadContext();
    return context != nullptr ? &context->MarkupGlobals().LeaderSymbolTable : nullptr;
}

// An end symbol in the leaders' shared form: Boolean present, Boolean
// true, then its table index and after -1 the symbol inline.
void WriteEndSymbol(RkSerialization& stream, const RkLeaderSymbol* symbol) {
    // A null symbol is a single false; the second Boolean is written only for a symbol that
    // exists.
    stream.WriteBoolean(symbol != nullptr ? 1 : 0);
    if (symbol != nullptr) {
        stream.WriteBoolean(1);
        palvex::detail::WriteSharedPartReference(stream, WrittenSymbols(stream), *symbol);
    }
}

std::uint32_t ReadEndSymbol(RkDeserialization& stream, RkgCountedPtr<RkLeaderSymbol>& symbol) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // An absent symbol is a normal case: the read succeeds and `symbol` keeps what it had.
    if (present == 0) {
        return 1;
    }
    std::uint32_t indexed = 0;
    if (stream.ReadBoolean(indexed) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // WriteEndSymbol writes true here in each case. A false is accepted as the end of the entry,
    // with no symbol read.
    if (indexed == 0) {
        return 1;
    }
    return palvex::detail::ReadSharedPartReference(stream, ReadSymbols(stream), symbol, &ReadLeaderSymbol);
}

}  // namespace

// Plain graphics.

void RkMarkupGraphics::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupGraphicsType);
    SerializeGraphicsData(stream);
}

// Also the first part of the body of graphics with texts, so a field added at its end would land
// before the texts there. It writes no type id, which leaves each class to write its own.
std::uint32_t RkMarkupGraphics::SerializeGraphicsData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    palvex::detail::WriteMarkupEntity(stream, graphics.GetPointer());
    const std::uint32_t version = stream.GetVersion();
    // The pair is cast to signed integers and cast back by the reader, so the bits survive the
    // trip. This branch returns early because the legacy fields do not exist from 6300 on.
    if (version >= kTypePairVersion) {
        stream.WriteInteger(static_cast<std::int32_t>(prcType));
        stream.WriteInteger(static_cast<std::int32_t>(prcSubType));
        return 1;
    }
    std::uint32_t legacyType = 0;
    std::uint32_t legacySubType = 0;
    ToLegacyMarkupType(prcType, prcSubType, legacyType, legacySubType);
    // Written in each version below 6300, even from 5343 where the type code follows, because the
    // reader expects the flag first in all of them. It is tested against prcType, not the
    // converted legacy type.
    stream.WriteBool(prcType == kDimensionType ? 1 : 0);
    stream.WriteInteger(static_cast<std::int32_t>(legacySubType));
    // At 5342 the body ends with the subtype; at 5343 the type code is added after it, so the
    // earlier fields keep their places.
    if (version >= kLegacyTypeCodeVersion) {
        stream.WriteInteger(static_cast<std::int32_t>(legacyType));
    }
    return 1;
}

std::uint32_t RkMarkupGraphics::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The entity comes before the type fields, so a failure here leaves prcType and prcSubType
    // unchanged.
    if (!palvex::detail::ReadMarkupEntity(stream, graphics)) {
        return PALVEX_TRACE_READ();
    }
    const std::uint32_t version = stream.GetVersion();
    if (version >= kTypePairVersion) {
        // Locals hold the pair until both integers have been read, so the markup never gets a new
        // type with an old subtype.
        std::int32_t type = 0;
        std::int32_t subType = 0;
        if (stream.ReadInteger(type) == 0 || stream.ReadInteger(subType) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        prcType = static_cast<std::uint32_t>(type);
        prcSubType = static_cast<std::uint32_t>(subType);
        return 1;
    }
    std::uint8_t dimension = 0;
    std::int32_t legacySubType = 0;
    if (stream.ReadBool(dimension) == 0 || stream.ReadInteger(legacySubType) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The flag supplies the default: true gives 2, false gives 0. From 5343 the integer read next
    // overwrites it; below that the default is what gets converted.
    std::int32_t legacyType = dimension != 0 ? static_cast<std::int32_t>(kDimensionType) : 0;
    if (version >= kLegacyTypeCodeVersion && stream.ReadInteger(legacyType) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    FromLegacyMarkupType(static_cast<std::uint32_t>(legacyType), static_cast<std::uint32_t>(legacySubType), prcType,
                         prcSubType);
    return 1;
}

// The base comes first, then the graphics entity if there is one. The type pair is made of plain
// numbers and needs no preparation.
void RkMarkupGraphics::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    if (graphics.GetPointer() != nullptr) {
        graphics->PrepareSerialize(context);
    }
}

// Graphics with texts.

void RkMarkupGraphicsWithTexts::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupGraphicsWithTextsType);
    SerializeGraphicsWithTextsData(stream);
}

// Each text is followed at once by its point, not all texts and then all points. The reader relies
// on this interleaving.
std::uint32_t RkMarkupGraphicsWithTexts::SerializeGraphicsWithTextsData(RkSerialization& stream) {
    if (SerializeGraphicsData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    const bool withFonts = stream.GetVersion() >= kTextFontVersion;
    stream.WriteUnsignedInteger(texts.size);
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        if (withFonts) {
            texts.data[i].Serialize(stream);
        } else {
            // The cast picks the plain string part, so older streams get the text without its
            // font.
            stream.WriteString(static_cast<const RkString&>(texts.data[i]));
        }
        // One point per text; a missing one raises RkStrongAssertFailed.
        textPositions[static_cast<std::int32_t>(i)].Serialize(stream);
    }
    return 1;
}

std::uint32_t RkMarkupGraphicsWithTexts::Deserialize(RkDeserialization& stream) {
    if (RkMarkupGraphics::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const bool withFonts = stream.GetVersion() >= kTextFontVersion;
    std::uint32_t count = 0;
    // A text and its point take a string's presence bit, a Boolean and two
    // doubles at least.
    if (!palvex::detail::ReadCount(stream, 4, count)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Texts and points are gathered in local arrays and handed over together after the loop, so
    // old entries are not mixed with new ones.
    RkgArray<RkStringWithFont> readTexts;
    RkgArray<Point2> readPositions;
    std::uint32_t result = 1;
    for (std::uint32_t i = 0; i < count && result != 0; ++i) {
        RkStringWithFont text;
        Point2 point;
        if (withFonts) {
            result = text.Deserialize(stream);
        } else {
            RkString plain;
            result = stream.ReadString(plain);
            // Only the string part is assigned; the rest of `text` stays as its constructor left
            // it. After a failed read this does no harm, since the next test leaves the loop.
            static_cast<RkString&>(text) = plain;
        }
        // The point is not read after a failed text. A pair that is cut in the middle is dropped
        // whole, so no text is kept without its position.
        if (result == 0 || point.Deserialize(stream) == 0) {
            palvex::detail::ListElementFailed(stream);
            result = PALVEX_READ_DAMAGED(stream);
            break;
        }
        // The growth and the copies run inside the guard, which reports through `stored` whether
        // the pair went in.
        const bool stored = palvex::detail::GuardAllocation(stream, [&] {
            // One test serves both arrays because they grow to the same capacity and gain one
            // element each per round. NextListCapacity also gets the count from the stream and the
            // element size, so growth does not depend on the old capacity alone.
            if (readTexts.size == readTexts.capacity) {
                const std::uint32_t capacity = palvex::detail::NextListCapacity(readTexts.capacity, count,
                                                                                sizeof(RkStringWithFont));
                readTexts.Reserve(capacity);
                readPositions.Reserve(capacity);
            }
            readTexts.Append(text);
            readPositions.Append(point);
            return true;
        });
        if (!stored) {
            // Setting the result to 0 ends the loop through its condition, and the arrays are
            // still handed over below.
            result = PALVEX_TRACE_READ();
        }
    }
    // Reached on failure as well: if the fifth pair of eight is damaged, the markup holds the
    // first four and the result is 0.
    palvex::detail::TakeArray(texts, readTexts);
    palvex::detail::TakeArray(textPositions, readPositions);
    return result;
}

// Only the texts are visited after the base; positions are bare coordinates.
void RkMarkupGraphicsWithTexts::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkupGraphics::PrepareSerialize(context);
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        texts.data[i].PrepareSerialize(context);
    }
}

// Rich text with graphics.

void RkMarkupRichTextGraphics::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupRichTextGraphicsType);
    SerializeRichTextGraphicsData(stream);
}

// The graphics entity follows the complete rich text body, whose fields are written by the base
// class method.
std::uint32_t RkMarkupRichTextGraphics::SerializeRichTextGraphicsData(RkSerialization& stream) {
    if (SerializeRichTextData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    palvex::detail::WriteMarkupEntity(stream, graphics.GetPointer());
    return 1;
}

std::uint32_t RkMarkupRichTextGraphics::Deserialize(RkDeserialization& stream) {
    if (RkMarkupRichText::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // The entity is the last field, so its read decides the result.
    return palvex::detail::ReadMarkupEntity(stream, graphics) ? 1 : PALVEX_TRACE_READ();
}

void RkMarkupRichTextGraphics::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkupRichText::PrepareSerialize(context);
    if (graphics.GetPointer() != nullptr) {
        graphics->PrepareSerialize(context);
    }
}

// Symbol and arrow.

void RkMarkupSymbol::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupSymbolType);
    SerializeSymbolData(stream);
}

// A symbol adds no field of its own to the markup body. The arrow builds on this method, so a
// field added here would also move the arrow's fields.
std::uint32_t RkMarkupSymbol::SerializeSymbolData(RkSerialization& stream) {
    return SerializeMarkupData(stream) != 0 ? 1 : palvex::detail::FailMarkupBodyWrite(stream);
}

std::uint32_t RkMarkupSymbol::Deserialize(RkDeserialization& stream) {
    return RkMarkup::Deserialize(stream) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
}

void RkMarkupArrow::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupArrowType);
    SerializeArrowData(stream);
}

// The first end symbol is in each version; the second one and the two flags follow from 6002, all
// three together.
std::uint32_t RkMarkupArrow::SerializeArrowData(RkSerialization& stream) {
    if (SerializeSymbolData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    WriteEndSymbol(stream, firstSymbol.GetPointer());
    // At 6001 the record ends after the first symbol, and Deserialize stops at the same place.
    if (stream.GetVersion() < kSecondSymbolVersion) {
        return 1;
    }
    WriteEndSymbol(stream, secondSymbol.GetPointer());
    stream.WriteBool(firstFlag);
    stream.WriteBool(secondFlag);
    return 1;
}

std::uint32_t RkMarkupArrow::Deserialize(RkDeserialization& stream) {
    if (RkMarkupSymbol::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // ReadEndSymbol reports its own failures, so the 0 is passed on without a second report.
    if (ReadEndSymbol(stream, firstSymbol) == 0) {
        return 0;
    }
    if (stream.GetVersion() < kSecondSymbolVersion) {
        return 1;
    }
    if (ReadEndSymbol(stream, secondSymbol) == 0) {
        return 0;
    }
    // The flags are read with ReadBool to match WriteBool, unlike the presence marks of the
    // symbols, which use the Boolean pair of calls.
    if (stream.ReadBool(firstFlag) == 0 || stream.ReadBool(secondFlag) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

// Either end of an arrow may have no symbol, so each pointer is tested on its own.
void RkMarkupArrow::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkupSymbol::PrepareSerialize(context);
    if (firstSymbol.GetPointer() != nullptr) {
        firstSymbol->PrepareSerialize(context);
    }
    if (secondSymbol.GetPointer() != nullptr) {
        secondSymbol->PrepareSerialize(context);
    }
}

// Table.

void RkMarkupTable::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupTableType);
    SerializeTableData(stream);
}

// The table's content is the single `text` member, which writes itself after the markup body.
std::uint32_t RkMarkupTable::SerializeTableData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    text.Serialize(stream);
    return 1;
}

std::uint32_t RkMarkupTable::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Whatever the text's own reader returns, the caller sees 1 for success or a reported damage.
    return text.Deserialize(stream) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
}

// The text is a member, not a pointer, so it needs no null test.
void RkMarkupTable::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    text.PrepareSerialize(context);
}
