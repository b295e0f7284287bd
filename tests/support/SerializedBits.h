#pragma once
// The plain bits a serialization writes, bound to a write context.

#include <cstdint>
#include <functional>
#include <vector>

#include "streaming/RkSerialization.h"

namespace palvex::test {

// What `write` puts through `stream` bound to `context` (after `prepare`,
// when given, set up its coding block), as one plain-bit section.
inline std::vector<std::uint8_t> SerializedBitsThrough(RkSerialization& stream, RkSerializationWriteContext& context,
                                                       const std::function<void(RkSerialization&)>& write,
                                                       const std::function<void(RkStringCodingBlock&)>& prepare = {}) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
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

// The same through a plain serialization.
inline std::vector<std::uint8_t> SerializedBits(RkSerializationWriteContext& context,
                                                const std::function<void(RkSerialization&)>& write,
                                                const std::function<void(RkStringCodingBlock&)>& prepare = {}) {
    RkSerialization stream;
    return SerializedBitsThrough(stream, context, write, prepare);
}

// The output status right after `write` ran through a plain serialization
// bound to `context`, before its section is ended.
inline std::uint32_t StatusAfterWrite(RkSerializationWriteContext& context,
                                      const std::function<void(RkSerialization&)>& write) {
    std::uint32_t status = 0;
    RkSerialization stream;
    SerializedBitsThrough(stream, context, [&](RkSerialization& s) {
        write(s);
        status = s.GetStatus();
    });
    return status;
}

}  // namespace palvex::test
