/*
 * Writes and reads text fields in matching pairs, so a change to the order or condition on one
 * side needs the same change on the other. The list functions put a count in front and call the
 * single-text functions per entry, passing on the font version that selects the layout. Text
 * properties go through the shared-part reference functions, with the table looked up in the
 * stream's own context.
 */
#include "serialization/markup/MarkupTextFieldsStreaming.h"

#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/MarkupTablesOfStream.h"
#include "serialization/markup/SharedMarkupPartReference.h"

namespace palvex::detail {

void WriteTextWithFont(RkSerialization& stream, const RkStringWithFont& text, std::uint32_t fontVersion) {
    if (stream.GetVersion() >= fontVersion) {
        text.Serialize(stream);
    } else {
        // The cast picks the plain string part, so the font name is not stored in this layout.
        stream.WriteString(static_cast<const RkString&>(text));
    }
}

std::uint32_t ReadTextWithFont(RkDeserialization& stream, RkStringWithFont& text, std::uint32_t fontVersion) {
    if (stream.GetVersion() >= fontVersion) {
        return text.Deserialize(stream) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
    }
    // Reading into a local string keeps `text` unchanged when the read fails. The assignment
    // through the base reference then replaces the characters only.
    RkString read;
    if (stream.ReadString(read) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    static_cast<RkString&>(text) = read;
    return 1;
}

void WriteTextsWithFont(RkSerialization& stream, const RkgArray<RkStringWithFont>& texts, std::uint32_t fontVersion) {
    stream.WriteUnsignedInteger(texts.size);
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        WriteTextWithFont(stream, texts.data[i], fontVersion);
    }
}

bool ReadTextsWithFont(RkDeserialization& stream, RkgArray<RkStringWithFont>& texts, std::uint32_t fontVersion,
                       bool keepEntries) {
    std::uint32_t count = 0;
    // A text takes at least its presence bit.
    if (!ReadCount(stream, 1, count)) {
        stream.Fail(kRkgInputDamaged);
        PALVEX_TRACE_READ();
        return false;
    }
    RkgArray<RkStringWithFont> read;
    bool complete = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        // `texts` stays untouched until the loop is over, so its old entries can still be copied
        // here. With two old entries and a count of 3, entries 0 and 1 start from the old ones and
        // entry 2 from an empty text, which the size test ensures.
        RkStringWithFont text = keepEntries && i < texts.size ? texts.data[i] : RkStringWithFont();
        if (ReadTextWithFont(stream, text, fontVersion) == 0) {
            // No status is set here because the single-text reader has already done so on each of
            // its failures.
            ListElementFailed(stream);
            complete = false;
            break;
        }
        const bool stored = GuardAllocation(stream, [&] {
            if (read.size == read.capacity) {
                read.Reserve(NextListCapacity(read.capacity, count, sizeof(RkStringWithFont)));
            }
            read.Append(text);
            return true;
        });
        if (!stored) {
            complete = false;
            break;
        }
    }
    // Also reached after a break, so the old list is gone even when false is returned; only a
    // refused count leaves it alone.
    TakeArray(texts, read);
    if (!complete) {
        PALVEX_TRACE_READ();
    }
    return complete;
}

void PrepareTextsWithFont(RkSerializationWriteContext& context, const RkgArray<RkStringWithFont>& texts) {
    // Takes no font version: the names are registered even if the texts are later written in the
    // layout without fonts.
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        texts.data[i].PrepareSerialize(context);
    }
}

void WriteTextPropertiesReference(RkSerialization& stream, const RkMarkupTextProperties* properties) {
    stream.WriteBoolean(properties != nullptr ? 1 : 0);
    if (properties != nullptr) {
        const MarkupGlobalsTables* const tables = MarkupTablesOf(stream);
        // A stream without a context has no tables, so a null table is passed on.
        WriteSharedPartReference(stream, tables != nullptr ? &tables->TextPropertiesTable : nullptr, *properties);
    }
}

std::uint32_t ReadTextPropertiesReference(RkDeserialization& stream,
                                          RkgCountedPtr<RkMarkupTextProperties>& properties) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (present == 0) {
        return 1;
    }
    const MarkupGlobalsTables* const tables = MarkupTablesOf(stream);
    // The record reader is handed over for the case where the properties stand inline.
    return ReadSharedPartReference(stream, tables != nullptr ? &tables->TextPropertiesTable : nullptr, properties,
                                   &ReadMarkupTextProperties);
}

std::uint32_t ReadU16(RkDeserialization& stream, std::uint16_t& out) {
    std::uint32_t value = 0;
    if (stream.ReadUnsignedInteger(value) == 0) {
        return 0;
    }
    // Higher bits are dropped without an error: a stored 65541 gives 5. On a failed read `out`
    // keeps its value.
    out = static_cast<std::uint16_t>(value);
    return 1;
}

}  // namespace palvex::detail
