// Product standards in the own format: a standard (nested standards, typed
// attributes, null entries), a norm or one attribute through its creating
// reader, or a globals standards list merged into the session. The first
// byte picks the reader, the rest is the plain-bit stream. A refused type id
// answers 0 without a status (the table's reader sets it); every other
// failure sets one. What was read whole writes back to bytes that read
// again and write the same.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/standards/RkStandard.h"
#include "base/standards/RkStandardAttrib.h"
#include "model/standards/RkNorme.h"
#include "model/standards/RkStandardsMap.h"
#include "session/RkStepSession.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/RkStandardStreaming.h"
#include "support/SerializedBits.h"

namespace {

constexpr std::uint32_t kVersion = 6005;

// The read contract of a creating reader: a refused id leaves no status but
// a trace.
void CheckCreated(RkgDeserialization& stream, std::uint32_t answer, std::uint64_t tracesBefore) {
    PALVEX_FUZZ_CHECK(answer == 0 || answer == 1);
    if (answer == 1) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
    } else {
        PALVEX_FUZZ_CHECK(stream.GetStatus() != 0 || palvex::detail::LastReadError().count > tracesBefore);
    }
}

template <class T, class Read>
std::uint32_t ReadOne(const std::uint8_t* data, std::size_t size, Read read, RkgCountedPtr<T>& out) {
    RkDeserializationContext context(kVersion);
    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
    stream.SetReadContext(&context);
    const std::uint64_t traces = palvex::detail::LastReadError().count;
    const std::uint32_t answer = read(stream, out);
    CheckCreated(stream, answer, traces);
    return answer;
}

template <class T>
std::vector<std::uint8_t> Written(const RkgCountedPtr<T>& object) {
    RkSerializationWriteContext context(kVersion);
    return palvex::test::SerializedBits(context, [&](RkSerialization& s) { object->Serialize(s); });
}

// A whole read writes back to bytes that read again and write the same (a
// NaN value is never equal, so the records are compared, not the objects).
template <class T, class Read>
void CheckRewrite(const RkgCountedPtr<T>& read, Read again) {
    if (!read) {
        return;
    }
    const std::vector<std::uint8_t> bytes = Written(read);
    RkgCountedPtr<T> second;
    PALVEX_FUZZ_CHECK(ReadOne(bytes.data(), bytes.size(), again, second) == 1);
    PALVEX_FUZZ_CHECK(second && Written(second) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint8_t choice = data[0] % 4;
    ++data;
    --size;
    if (choice == 0) {
        RkgCountedPtr<RkStandard> standard;
        if (ReadOne(data, size, CreateStandardEntryFromTypeId, standard) == 1) {
            CheckRewrite(standard, CreateStandardEntryFromTypeId);
        }
    } else if (choice == 1) {
        RkgCountedPtr<RkStandardAttrib> attribute;
        if (ReadOne(data, size, CreateStandardAttribFromTypeId, attribute) == 1) {
            CheckRewrite(attribute, CreateStandardAttribFromTypeId);
        }
    } else if (choice == 2) {
        RkgCountedPtr<RkNorme> norm;
        if (ReadOne(data, size, CreateStandardFromTypeId, norm) == 1 && norm) {
            // Outside a table every slot reads as no standard.
            for (std::uint32_t i = 0; i < norm->Slots().size; ++i) {
                PALVEX_FUZZ_CHECK(norm->Slots().data[i] == RkNorme::kNoStandard);
            }
        }
    } else {
        RkDeserializationContext context(kVersion);
        RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
        stream.SetReadContext(&context);
        RkgArray<std::uint32_t> positions;
        const bool read = palvex::detail::ReadStandardsTable(stream, positions);
        palvex::fuzz::CheckAnswer(stream, read ? 1 : 0);
        for (std::uint32_t i = 0; read && i < positions.size; ++i) {
            PALVEX_FUZZ_CHECK(positions.data[i] == 0xFFFFFFFFu ||
                              positions.data[i] < palvex::detail::CurrentSession()->Standards().GetCount());
        }
    }
    return 0;
}
