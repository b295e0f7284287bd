// The font name of markup text properties read over arbitrary plain bits,
// with a read table of two names. A read answers 1 with the input fine and
// the name from the table, inline or unchanged, or 0 with a status set; what
// was read writes back and reads again to the same name.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "markup/RkMarkupTextProperties.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(8227);
    context.MarkupGlobals().AddFontName(RkString(u"Arial"));
    context.MarkupGlobals().AddFontName(RkString(u"Times"));
    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
    stream.SetReadContext(&context);
    RkMarkupTextProperties properties;
    properties.SetFontName(RkString(u"Before"));
    if (properties.ReadFontName(stream) == 0) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() != 0);
        return 0;
    }
    PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
    // Unprepared, so the name travels inline to a reader without a table.
    RkSerializationWriteContext writeContext(8227);
    const std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(
        writeContext, [&](RkSerialization& s) { PALVEX_FUZZ_CHECK(properties.WriteFontName(s) != 0); });
    RkDeserializationContext again(8227);
    RkDeserialization reread(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    reread.SetReadContext(&again);
    RkMarkupTextProperties back;
    PALVEX_FUZZ_CHECK(back.ReadFontName(reread) == 1);
    const RkWChar* const a = back.FontName.GetText();
    const RkWChar* const b = properties.FontName.GetText();
    const bool aEmpty = a == nullptr || a[0] == 0;
    const bool bEmpty = b == nullptr || b[0] == 0;
    // An empty name writes the empty mark, which leaves a read name as it was.
    PALVEX_FUZZ_CHECK(bEmpty || (!aEmpty && back.FontName.Compare(b) == 0));
    return 0;
}
