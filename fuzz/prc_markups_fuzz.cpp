// The markups block of a part definition over arbitrary bytes, in both
// layouts. The first two bytes pick the version (3000 to 8227); bit 0 of the
// third clears the raw flag and gives the read context a linked context, so
// that the library's blocks of markups and leaders are parsed; the rest is
// the plain-bit stream. A read answers 1 with the input fine, or 0 with a
// status, and never leaves its helper current on the read context.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "model/RkPartDefinition.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/markup/RkProductMarkupSerializationHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::uint32_t span = 8227 - 3000 + 1;
    const std::uint32_t version = 3000 + (std::uint32_t{data[0]} << 8 | data[1]) % span;
    const bool interpreted = (data[2] & 1) != 0;
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(version);
    if (interpreted) {
        context.UserDataOpaque = 0;
        context.CreateLinkedContext();
    }
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    {
        RkPartDefinitionMarkupSerializationHelper helper(part.GetPointer());
        const int answer = helper.Read(stream);
        palvex::fuzz::CheckAnswer(stream, static_cast<std::uint32_t>(answer));
        PALVEX_FUZZ_CHECK(context.CurrentMarkupHelper == nullptr);
        PALVEX_FUZZ_CHECK(stream.GetReadContext() == &context);
    }
    return 0;
}
