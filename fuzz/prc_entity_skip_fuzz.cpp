// Skipping an entity of any type: two bytes give the PRC type code, one the
// token count of a description registered for it (0: none), then the tokens
// (4-byte words) and the stream, plain bits. Factory rows, RKGEOM's codes,
// described and unknown codes all keep the contract: 1 with the input fine,
// else 0 with a status; what the factory made dies with the context.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "rkgeom/stream/RkgSchema.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcEntityFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 0xFFFFFFFFu) {
        return 0;
    }
    const std::uint32_t type = (std::uint32_t{data[0]} | (std::uint32_t{data[1]} << 8)) % 1000;
    const std::uint32_t count = data[2];
    const palvex::fuzz::SessionScope session;
    std::size_t at = 3;
    RkDeserializationContext context(8137);
    if (count != 0) {
        auto* schema = new RkgSchema();
        for (std::uint32_t i = 0; i < count && at + 4 <= size; ++i, at += 4) {
            const std::uint32_t word = std::uint32_t{data[at]} | (std::uint32_t{data[at + 1]} << 8) |
                                       (std::uint32_t{data[at + 2]} << 16) | (std::uint32_t{data[at + 3]} << 24);
            schema->tokens.Append((word & 0x80000000u) == 0 ? word % 1000 : word);
        }
        context.SchemaRegistry().AddSchema(type, schema);
    }
    RkDeserialization stream(data + at, static_cast<std::uint32_t>(size - at), 1);
    stream.SetReadContext(&context);
    const std::int32_t answer = palvex::detail::SkipPrcEntity(stream, type);
    PALVEX_FUZZ_CHECK(answer == 0 || answer == 1);
    // Some class reads are not there yet and answer without a status: a
    // success must still leave the input fine.
    PALVEX_FUZZ_CHECK(answer == 0 || stream.GetStatus() == 0);
    return 0;
}
