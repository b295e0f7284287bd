// Text forms shared by the welding, roughness and fastener bodies.

#include "serialization/native/markup/MarkupBodyTextForms.h"

#include "serialization/core/MarkupGlobalsTables.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkMarkupReaders.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/native/markup/MarkupTablesOfStream.h"
#include "serialization/native/markup/SharedMarkupPartReference.h"

namespace palvex::detail {

namespace {

using TextPropertiesTable = MarkupGlobalsTables::TextPropertiesList;

// Serves writing and reading alike. A null result makes WriteSharedPartReference put the
// properties inline, and makes ReadSharedPartReference fail for any index but -1.
template <class Stream>
const TextPropertiesTable* TextPropertiesOf(const Stream& stream) {
    const MarkupGlobalsTables* const tables = MarkupTablesOf(stream);
    return tables != nullptr ? &tables->TextPropertiesTable : nullptr;
}

}  // namespace

void WriteTextWithFontFrom(RkSerialization& stream, const RkStringWithFont& text, std::uint32_t fontVersion) {
    // Streams older than `fontVersion` get the bare string and the font is dropped.
    // ReadTextWithFontFrom makes the same comparison, so both sides must pass the same version for
    // a given field.
    if (stream.GetVersion() >= fontVersion) {
        text.Serialize(stream);
    } else {
        stream.WriteString(static_cast<const RkString&>(text));
    }
}

bool ReadTextWithFontFrom(RkDeserialization& stream, RkStringWithFont& text, std::uint32_t fontVersion) {
    if (stream.GetVersion() >= fontVersion) {
        if (text.Deserialize(stream) == 0) {
            PALVEX_READ_DAMAGED(stream);
            return false;
        }
        return true;
    }
    // The older form is read aside, so a failure leaves `text` unchanged. On success only the
    // string part is replaced and the font `text` came with stays.
    RkString read;
    if (stream.ReadString(read) == 0) {
        PALVEX_READ_DAMAGED(stream);
        return false;
    }
    static_cast<RkString&>(text) = read;
    return true;
}

void WriteTextWithFontList(RkSerialization& stream, const RkgArray<RkStringWithFont>& texts,
                           std::uint32_t fontVersion) {
    stream.WriteUnsignedInteger(texts.size);
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        WriteTextWithFontFrom(stream, texts.data[i], fontVersion);
    }
}

bool ReadTextWithFontList(RkDeserialization& stream, RkgArray<RkStringWithFont>& texts, std::uint32_t fontVersion,
                          bool keepEntries) {
    std::uint32_t count = 0;
    // A text takes at least the presence bit of its string.
    if (!ReadCount(stream, 1, count)) {
        PALVEX_READ_DAMAGED(stream);
        return false;
    }
    RkgArray<RkStringWithFont> read;
    bool complete = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        // With `keepEntries` an entry starts as a copy of the old one at its position, so its font
        // survives a stream that has only strings. With 2 old texts and a count of 3, the third
        // starts empty. From `fontVersion` on Deserialize resets the font anyway.
        RkStringWithFont text = keepEntries && i < texts.size ? texts.data[i] : RkStringWithFont();
        if (!ReadTextWithFontFrom(stream, text, fontVersion)) {
            ListElementFailed(stream);
            complete = false;
            break;
        }
        if (!AppendReadElement(stream, read, count, text)) {
            complete = false;
            break;
        }
    }
    // Done after a failure too: if the third of three texts fails, the two read before it are what
    // is handed over. It has to follow the loop, which still copies from the old entries.
    TakeArray(texts, read);
    if (!complete) {
        PALVEX_TRACE_READ();
    }
    return complete;
}

void PrepareTextWithFontList(RkSerializationWriteContext& context, const RkgArray<RkStringWithFont>& texts) {
    // Lets each text enter its font name in the markup tables. This must come before the list is
    // written, or the names may not be found there and go inline.
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        texts.data[i].PrepareSerialize(context);
    }
}

void WriteSharedTextProperties(RkSerialization& stream, const RkgCountedPtr<RkMarkupTextProperties>& properties) {
    const RkMarkupTextProperties* const held = properties.GetPointer();
    // The presence flag comes first because WriteSharedPartReference needs a real part and has no
    // form for null.
    stream.WriteBoolean(held != nullptr ? 1 : 0);
    if (held != nullptr) {
        WriteSharedPartReference(stream, TextPropertiesOf(stream), *held);
    }
}

bool ReadSharedTextProperties(RkDeserialization& stream, RkgCountedPtr<RkMarkupTextProperties>& properties) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        PALVEX_READ_DAMAGED(stream);
        return false;
    }
    // For absent properties the pointer is not reset: it keeps what the caller passed in.
    if (present == 0) {
        return true;
    }
    // ReadMarkupTextProperties is called only when the index is -1; other indices are resolved
    // through the table.
    return ReadSharedPartReference(stream, TextPropertiesOf(stream), properties, &ReadMarkupTextProperties) != 0;
}

}  // namespace palvex::detail
