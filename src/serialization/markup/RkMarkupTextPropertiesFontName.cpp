// The font name of markup text properties in the own format, by its index in
// the markup tables' font names (inline when the table does not hold it).

#include "markup/RkMarkupTextProperties.h"
#include "streaming/RkDeserialization.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// Stands in the index field to say that the name itself follows as a string.
constexpr std::int32_t kInlineName = -1;

// A null text pointer and a text that starts with the terminator both count as empty.
bool IsEmptyName(const RkString& name) {
    const RkWChar* const text = name.GetText();
    return text == nullptr || text[0] == 0;
}

}  // namespace

// Has to run on the same context before WriteFontName, which only looks names up. Empty names are
// not added because they are written as a flag alone.
void RkMarkupTextProperties::PrepareFontName(RkSerializationWriteContext& context) const {
    if (!IsEmptyName(FontName)) {
        context.MarkupGlobals().AddFontName(FontName);
    }
}

// Gives one of three forms: flag 1 alone for an empty name, flag 0 and a table index, or flag 0,
// index -1 and the string.
std::uint32_t RkMarkupTextProperties::WriteFontName(RkSerialization& stream) const {
    if (IsEmptyName(FontName)) {
        return stream.WriteBoolean(1);
    }
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    // Without a context, or in a version without font names in the tables, the name is written
    // inline.
    const std::int32_t index = context != nullptr && MarkupGlobalsTables::HasFontNames(stream.GetVersion())
                                   ? context->MarkupGlobals().FindFontName(FontName)
                                   : kInlineName;
    if (stream.WriteBoolean(0) == 0 || stream.WriteInteger(index) == 0) {
        return 0;
    }
    return index == kInlineName ? stream.WriteString(FontName) : 1;
}

std::uint32_t RkMarkupTextProperties::ReadFontName(RkDeserialization& stream) {
    std::uint32_t empty = 0;
    if (stream.ReadBoolean(empty) == 0) {
        return palvex::detail::FailPrcRead(stream);
    }
    if (empty != 0) {
        return 1;
    }
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return palvex::detail::FailPrcRead(stream);
    }
    if (index == kInlineName) {
        return stream.ReadString(FontName) != 0 ? 1 : palvex::detail::FailPrcRead(stream);
    }
    // Outside the read table (negative indices included) the name is empty.
    RkDeserializationContext* const context = stream.GetReadContext();
    // An index can't be resolved without a context; the read still succeeds, with an empty name.
    if (context == nullptr) {
        FontName = RkString(u"");
        return 1;
    }
    context->MarkupGlobals().GetFontName(FontName, index);
    return 1;
}
