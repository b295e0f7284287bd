#pragma once
// Native streams of the legacy solid model at a chosen version: below 6300
// written through the legacy output and read over the old-format input, as
// old files are; from 6300 as plain bits. Each stream has its write or read
// context and may be bound to a file structure.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"

namespace palvex::test {

constexpr std::uint32_t kCurrentFormatVersion = 6300;

// Where a write goes: its version, the context (the stream's own when
// null) and the object the stream is bound to (none when null).
struct LegacyCsgTarget {
    std::uint32_t version = 8227;
    RkSerializationWriteContext* context = nullptr;
    RkgCountedObjectWithType* bound = nullptr;
};

// What `write` lays down; `status` receives the output status right after it.
inline std::vector<std::uint8_t> LegacyCsgBits(const LegacyCsgTarget& target,
                                               const std::function<void(RkSerialization&)>& write,
                                               std::uint32_t* status = nullptr) {
    RkSerializationWriteContext own(target.version);
    RkSerializationWriteContext& context = target.context != nullptr ? *target.context : own;
    RkSerialization stream(target.bound);
    const auto body = [&](RkSerialization& s) {
        write(s);
        if (status != nullptr) {
            *status = s.GetStatus();
        }
    };
    if (target.version >= kCurrentFormatVersion) {
        return SerializedBitsThrough(stream, context, body);
    }
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    RkgLegacyOutput legacy(stream, &sink);
    stream.SetWriteContext(&context);
    body(stream);
    stream.EndSection();
    EXPECT_TRUE(legacy.Flush());
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

inline std::vector<std::uint8_t> LegacyCsgBits(std::uint32_t version, const std::function<void(RkSerialization&)>& write,
                                               std::uint32_t* status = nullptr) {
    return LegacyCsgBits(LegacyCsgTarget{version, nullptr, nullptr}, write, status);
}

// A reader over such bits at `version`, bound to `owner` when given.
struct LegacyCsgReader {
    LegacyCsgReader(std::vector<std::uint8_t> data, std::uint32_t version, RkPRCAllBase* owner = nullptr)
        : bytes(std::move(data)),
          context(version),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        stream.SetReadContext(&context);
        stream.SetOwner(owner);
    }
    std::uint32_t Status() const { return stream.GetStatus(); }
    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

}  // namespace palvex::test
