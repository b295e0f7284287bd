#pragma once
// The plain bits a serialization writes, bound to a write context.

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/RkSerialization.h"

namespace palvex::test {

// What `write` puts through a serialization bound to `context` (after
// `prepare`, when given, set up its coding block), as one plain-bit section.
inline std::vector<std::uint8_t> SerializedBits(RkSerializationWriteContext& context,
                                                const std::function<void(RkSerialization&)>& write,
                                                const std::function<void(RkStringCodingBlock&)>& prepare = {}) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    if (prepare) {
        prepare(stream.CodingBlock());
    }
    write(stream);
    stream.EndSection();
    stream.SetOutput(nullptr);
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

}  // namespace palvex::test
