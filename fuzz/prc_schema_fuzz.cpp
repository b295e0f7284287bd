// A schema program and the stream it reads: the first byte gives the number
// of tokens (each a 4-byte word, small values more likely), the rest of the
// input is the stream, plain or zlib by the second byte. Every run ends with
// its contract kept: 1 with the input fine, else 0 with a status.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"

namespace {

using palvex::fuzz::CheckAnswer;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 0xFFFFFFFFu) {
        return 0;
    }
    // A skipped entity may be a globals section, which merges into the
    // session's tables.
    const palvex::fuzz::SessionScope session;
    const std::uint32_t count = data[0];
    const std::uint8_t legacy = data[1] & 1;
    std::size_t at = 2;
    RkgArray<std::uint32_t> tokens;
    for (std::uint32_t i = 0; i < count && at + 4 <= size; ++i, at += 4) {
        std::uint32_t word = std::uint32_t{data[at]} | (std::uint32_t{data[at + 1]} << 8) |
                             (std::uint32_t{data[at + 2]} << 16) | (std::uint32_t{data[at + 3]} << 24);
        // Mostly tokens and small operands, sometimes any word.
        if ((word & 0x80000000u) == 0) {
            word %= 48;
        }
        tokens.Append(word);
    }
    RkDeserializationContext context(8137);
    RkDeserialization stream(data + at, static_cast<std::uint32_t>(size - at), legacy);
    stream.SetReadContext(&context);
    const std::uint32_t answer = stream.ExecuteSchema(tokens);
    CheckAnswer(stream, answer);
    PALVEX_FUZZ_CHECK(stream.SchemaBounds.Depth == 0 && stream.SchemaBounds.Runs == 0);
    return 0;
}
