// The markups block of a part definition over arbitrary bytes, in both
// layouts. The first two bytes pick the version (3000 to 8227); the rest is
// the plain-bit stream. A read answers 1 with the input fine, or 0 with a
// status, and never leaves its helper current on the read context.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "model/RkPartDefinition.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/prc/markup/RkProductMarkupSerializationHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint32_t span = 8227 - 3000 + 1;
    const std::uint32_t version = 3000 + (std::uint32_t{data[0]} << 8 | data[1]) % span;
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(version);
    RkDeserialization stream(data + 2, static_cast<std::uint32_t>(size - 2), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    {
        RkPartDefinitionMarkupSerializationHelper helper(part.GetPointer());
        const int answer = helper.Read(stream);
        palvex::fuzz::CheckAnswer(stream, static_cast<std::uint32_t>(answer));
        PALVEX_FUZZ_CHECK(context.CurrentMarkupHelper == nullptr);
    }
    return 0;
}
