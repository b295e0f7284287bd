// The native forms of the tessellation containers over arbitrary bytes: a
// point pool through the pool factory, an array of stripes or one stripe, in
// a plain stream or in part 0 or 1 of a tessellation stream. The first two
// bytes pick the stream version (2000 to 8227, so that the stripe kind's
// gate at 2331 is met), the third the reader; the rest is the plain-bit
// stream. A read answers 1 with the input fine, or 0 with a status; what a
// plain stream read whole writes again to bytes that read back to the same
// bytes. With bit 0x40 of the reader byte the stream is one tessellation
// through the native factory (type id, then its record; bit 0x80: create
// only): a success hands out an object of the id read, a failure none.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkTypeIds.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/core/TessellationStreaming.h"
#include "support/SerializedBits.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"

namespace {

class TessStreamDeserialization final : public RkDeserialization {
public:
    TessStreamDeserialization(const std::uint8_t* data, std::uint32_t size, std::uint32_t part)
        : RkDeserialization(data, size, 1) {
        TessellationPart = part;
    }
    bool IsTessDeserialization() const override { return true; }
};

std::uint32_t PickVersion(const std::uint8_t* data) {
    constexpr std::uint32_t span = 8227 - 2000 + 1;
    return 2000 + (std::uint32_t{data[0]} << 8 | data[1]) % span;
}

// What one reader read, and the write of it.
struct Read {
    RkgCountedPtr<RkPoolOfPoints> pool;
    RkArrayOfStripes stripes;
    RkStripe stripe;
};

std::uint32_t ReadWith(std::uint8_t reader, RkDeserialization& stream, Read& out) {
    switch (reader % 3) {
        case 0: return DeserializePoolOfPoints(stream, out.pool);
        case 1: return out.stripes.Deserialize(stream);
        default: return out.stripe.Deserialize(stream);
    }
}

std::vector<std::uint8_t> Write(std::uint8_t reader, std::uint32_t version, Read& read) {
    RkSerializationWriteContext context(version);
    return palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        switch (reader % 3) {
            case 0:
                if (read.pool) {
                    read.pool->Serialize(s);
                } else {
                    s.WriteTypeId(0);
                }
                break;
            case 1: read.stripes.Serialize(s); break;
            default: read.stripe.Serialize(s); break;
        }
    });
}

std::vector<std::uint8_t> ReadAndWrite(std::uint8_t reader, std::uint32_t version, const std::vector<std::uint8_t>& in) {
    RkDeserializationContext context(version);
    RkDeserialization stream(in.data(), static_cast<std::uint32_t>(in.size()), 1);
    stream.SetReadContext(&context);
    Read read;
    PALVEX_FUZZ_CHECK(ReadWith(reader, stream, read) == 1);
    return Write(reader, version, read);
}

// One tessellation through the native factory.
void ThroughTheFactory(std::uint8_t reader, std::uint32_t version, const std::uint8_t* bytes, std::uint32_t count) {
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(version);
    RkDeserialization stream(bytes, count, 1);
    stream.SetReadContext(&context);
    const std::uint8_t createOnly = (reader & 0x80) != 0 ? 1 : 0;
    RkMemoryManageableObject* made = nullptr;
    const std::uint32_t answer = CreateTessellationByTypeId(stream, createOnly, made);
    const RkgCountedPtr<RkMemoryManageableObject> held(made);
    palvex::fuzz::CheckAnswer(stream, answer);
    PALVEX_FUZZ_CHECK(answer == 1 || made == nullptr);
    if (made == nullptr) {
        return;
    }
    // The object is of the id the stream named, which is a stored class or
    // a PRC class, never an abstract one or a pointer.
    RkDeserialization again(bytes, count, 1);
    again.SetReadContext(&context);
    std::uint32_t type = 0;
    PALVEX_FUZZ_CHECK(again.ReadTypeId(type) == 1 && type == made->GetType());
    PALVEX_FUZZ_CHECK(type != kRkAnyTessDataType && type != 1000219 && type != 1000222);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::uint32_t version = PickVersion(data);
    const std::uint8_t reader = data[2];
    const std::uint8_t* bytes = data + 3;
    const auto count = static_cast<std::uint32_t>(size - 3);
    if ((reader & 0x40) != 0) {
        ThroughTheFactory(reader, version, bytes, count);
        return 0;
    }
    RkDeserializationContext context(version);
    if ((reader & 0x30) != 0) {
        // A tessellation stream: part 0, or part 1 read onto the pool part 0
        // read from the same bytes.
        const std::uint32_t part = (reader & 0x20) != 0 ? 1 : 0;
        TessStreamDeserialization first(bytes, count, 0);
        first.SetReadContext(&context);
        Read read;
        const std::uint32_t answer = ReadWith(reader, first, read);
        palvex::fuzz::CheckAnswer(first, answer);
        if (part == 1 && answer == 1 && read.pool) {
            TessStreamDeserialization second(bytes, count, 1);
            second.SetReadContext(&context);
            palvex::fuzz::CheckAnswer(second, read.pool->Deserialize(second));
            PALVEX_FUZZ_CHECK(read.pool->Coordinates.size <= 3 * std::uint64_t{count} * 8 + 3);
        }
        return 0;
    }
    RkDeserialization stream(bytes, count, 1);
    stream.SetReadContext(&context);
    Read read;
    const std::uint32_t answer = ReadWith(reader, stream, read);
    palvex::fuzz::CheckAnswer(stream, answer);
    if (answer == 0) {
        return 0;
    }
    // A stripe read whole has as many UV pairs as point indices, so it writes.
    const std::vector<std::uint8_t> written = Write(reader, version, read);
    PALVEX_FUZZ_CHECK(ReadAndWrite(reader, version, written) == written);
    return 0;
}
