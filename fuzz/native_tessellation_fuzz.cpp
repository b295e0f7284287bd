// The native forms of the tessellation containers over arbitrary bytes: a
// point pool through the pool factory, an array of stripes or one stripe, in
// a plain stream or in part 0 or 1 of a tessellation stream. The first two
// bytes pick the stream version (2000 to 8227, so that the stripe kind's
// gate at 2331 is met), the third the reader; the rest is the plain-bit
// stream. A read answers 1 with the input fine, or 0 with a status; what a
// plain stream read whole writes again to bytes that read back to the same
// bytes. With bit 0x40 of the third byte the reader is one of the data read
// after their type id: plain, wire and poly B-rep data, face data of both
// classes (also in both parts of a tessellation stream) and the legacy
// faceted item with its conversion; poly B-rep data read whole on a pool
// write again as the containers do. With bit 0x80 instead, a stored
// tessellation by its type id (every stored class, a tessellation pointer
// for id 1000222), written back from 6284 to bytes that read back the same.
// With both bits 0x40 and 0x80 the stream is one tessellation through the
// native factory (type id, then its record; bit 0x08: create only): a
// success hands out an object of the id read, a failure none.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkTypeIds.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/TessellationStreaming.h"
#include "support/SerializedBits.h"
#include "FuzzSession.h"
#include "legacy/RkOldPolyBrep.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/containers/RkTessData.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkAnyTessDataPointer.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"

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

constexpr std::uint8_t kDataReaders = 0x40;
constexpr std::uint8_t kStoredReaders = 0x80;
constexpr std::uint8_t kFactoryReaders = kDataReaders | kStoredReaders;
constexpr std::uint8_t kFactoryCreateOnly = 0x08;
// Below this the poly B-rep writer puts ranges its reader does not take.
constexpr std::uint32_t kPolyRangesReadVersion = 2172;

// The data readers: each read after its type id, as its factory reads it.
struct DataRead {
    RkTessData plain;
    RkWireframeTessData wire;
    RkPolyBrepData poly;
    RkSolidFaceTessData face;
    RkSolidFaceTessDataLClosed closed;
    RkOldPolyBrep item;
};

std::uint32_t ReadData(std::uint8_t reader, RkDeserialization& stream, DataRead& out) {
    switch ((reader & 0x0F) % 6) {
        case 0: return out.plain.Deserialize(stream);
        case 1: return out.wire.Deserialize(stream);
        case 2: return out.poly.Deserialize(stream);
        case 3: return out.face.Deserialize(stream);
        case 4: return out.closed.Deserialize(stream);
        default: return out.item.Deserialize(stream);
    }
}

std::vector<std::uint8_t> WritePoly(std::uint32_t version, RkPolyBrepData& poly) {
    RkSerializationWriteContext context(version);
    return palvex::test::SerializedBits(context, [&](RkSerialization& s) { poly.SerializeContent(s, true); });
}

int ReadDataInput(std::uint8_t reader, std::uint32_t version, const std::uint8_t* bytes, std::uint32_t count) {
    palvex::fuzz::SessionScope session;
    // A face read from 5159 sets the process-wide loop count.
    const std::uint16_t loops = TessMaxLoopCount;
    RkDeserializationContext context(version);
    if ((reader & 0x30) != 0) {
        const std::uint32_t part = (reader & 0x20) != 0 ? 1 : 0;
        TessStreamDeserialization stream(bytes, count, part);
        stream.SetReadContext(&context);
        DataRead read;
        palvex::fuzz::CheckAnswer(stream, ReadData(reader, stream, read));
        TessMaxLoopCount = loops;
        return 0;
    }
    RkDeserialization stream(bytes, count, 1);
    stream.SetReadContext(&context);
    DataRead read;
    const std::uint32_t answer = ReadData(reader, stream, read);
    palvex::fuzz::CheckAnswer(stream, answer);
    TessMaxLoopCount = loops;
    if (answer == 0 || (reader & 0x0F) % 6 != 2 || !read.poly.pool || version < kPolyRangesReadVersion) {
        return 0;
    }
    const std::vector<std::uint8_t> written = WritePoly(version, read.poly);
    RkDeserialization again(written.data(), static_cast<std::uint32_t>(written.size()), 1);
    again.SetReadContext(&context);
    RkPolyBrepData reread;
    PALVEX_FUZZ_CHECK(reread.DeserializeContent(again, true) == 1);
    PALVEX_FUZZ_CHECK(WritePoly(version, reread) == written);
    return 0;
}

// The stored classes by their type id; null for any other id.
RkAnyTessData* NewStored(std::uint32_t type) {
    switch (type) {
        case 1000213: return new RkCalcArrayOfSolidFaceTessData();
        case 1000216: return new RkStoredArrayOfSolidFaceTessData();
        case 1000217: return new RkStoredSRawTessData();
        case 1000218: return new RkStoredSCalcTessData();
        case 1000220: return new RkStoredWCalcTessData();
        case 1000221: return new RkStoredWRawTessData();
        case 1000223: return new RkStoredSRawTessDataPolyFace();
        case 1000224: return new RkStoredArrayOfSolidFaceTessDataPolyFace();
        case 1000225: return new RkStoredW2DTessData();
        default: return nullptr;
    }
}

struct StoredRead {
    RkgCountedPtr<RkAnyTessData> tessellation;
    RkAnyTessDataPointer pointer;
    bool isPointer = false;
};

std::uint32_t ReadStored(RkDeserialization& stream, StoredRead& out) {
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return 0;
    }
    if (type == 1000222) {
        out.isPointer = true;
        return out.pointer.Deserialize(stream);
    }
    out.tessellation = NewStored(type);
    if (!out.tessellation) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    return out.tessellation->Deserialize(stream);
}

std::vector<std::uint8_t> WriteStored(std::uint32_t version, StoredRead& read) {
    RkSerializationWriteContext context(version);
    return palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        if (read.isPointer) {
            s.WriteTypeId(1000222);
            read.pointer.Serialize(s);
        } else {
            read.tessellation->Serialize(s);
        }
    });
}

// Below 6284 the face record's used-entities flags, and below 6158 the
// legacy kind, are not read back in the form they are written.
constexpr std::uint32_t kStoredRewriteVersion = 6284;

void FuzzStored(std::uint32_t version, const std::uint8_t* bytes, std::uint32_t count) {
    RkDeserializationContext context(version);
    RkDeserialization stream(bytes, count, 1);
    stream.SetReadContext(&context);
    StoredRead read;
    const std::uint32_t answer = ReadStored(stream, read);
    palvex::fuzz::CheckAnswer(stream, answer);
    if (answer == 0 || version < kStoredRewriteVersion) {
        return;
    }
    const std::vector<std::uint8_t> written = WriteStored(version, read);
    RkDeserializationContext again(version);
    RkDeserialization second(written.data(), static_cast<std::uint32_t>(written.size()), 1);
    second.SetReadContext(&again);
    StoredRead reread;
    PALVEX_FUZZ_CHECK(ReadStored(second, reread) == 1);
    PALVEX_FUZZ_CHECK(WriteStored(version, reread) == written);
}

// One tessellation through the native factory.
void ThroughTheFactory(std::uint8_t reader, std::uint32_t version, const std::uint8_t* bytes, std::uint32_t count) {
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(version);
    RkDeserialization stream(bytes, count, 1);
    stream.SetReadContext(&context);
    const std::uint8_t createOnly = (reader & kFactoryCreateOnly) != 0 ? 1 : 0;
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
    if ((reader & kFactoryReaders) == kFactoryReaders) {
        ThroughTheFactory(reader, version, bytes, count);
        return 0;
    }
    if ((reader & kStoredReaders) != 0) {
        FuzzStored(version, bytes, count);
        return 0;
    }
    if ((reader & kDataReaders) != 0) {
        return ReadDataInput(reader, version, bytes, count);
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
