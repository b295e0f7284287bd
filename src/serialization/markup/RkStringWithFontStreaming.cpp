// The own-format record of a text with its font: the font name by its index
// in the markup tables' font names, inline when the table does not hold it.

#include "base/RkStringWithFont.h"
#include "streaming/RkDeserialization.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// Stands in the place of a table index and tells the reader that the font name itself follows.
constexpr std::int32_t kInlineFont = -1;

}  // namespace

std::uint32_t RkStringWithFont::Serialize(RkSerialization& stream) const {
    stream.WriteString(static_cast<const RkString&>(*this));
    // The flag says that there is no font: 1 ends the record, 0 announces an index.
    if (fontName.IsEmpty()) {
        stream.WriteBoolean(1);
        return 1;
    }
    stream.WriteBoolean(0);
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    // The table is asked only when there is a write context and the stream's version has font
    // names. Otherwise the record is text, 0, -1, font name.
    const std::int32_t index = context != nullptr && MarkupGlobalsTables::HasFontNames(stream.GetVersion())
                                   ? context->MarkupGlobals().FindFontName(fontName)
                                   : kInlineFont;
    stream.WriteInteger(index);
    if (index == kInlineFont) {
        stream.WriteString(fontName);
    }
    return 1;
}

std::uint32_t RkStringWithFont::Deserialize(RkDeserialization& stream) {
    RkString text;
    if (stream.ReadString(text) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Assigning through the base replaces the text alone. The font is cleared separately, so that
    // a reused object does not keep its old one when the record has none.
    static_cast<RkString&>(*this) = text;
    fontName = RkString();
    std::uint32_t noFont = 0;
    if (stream.ReadBoolean(noFont) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (noFont != 0) {
        return 1;
    }
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (index == kInlineFont) {
        return stream.ReadString(fontName) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
    }
    // Without a read context the index has still been consumed, so the stream stays in step and
    // the font name stays empty.
    if (RkDeserializationContext* const context = stream.GetReadContext(); context != nullptr) {
        context->MarkupGlobals().GetFontName(fontName, index);
    }
    return 1;
}

// Has to run before Serialize, which looks the name up in the same tables and writes it inline
// when the lookup gives -1.
void RkStringWithFont::PrepareSerialize(RkSerializationWriteContext& context) const {
    if (!fontName.IsEmpty()) {
        context.MarkupGlobals().AddFontName(fontName);
    }
}
