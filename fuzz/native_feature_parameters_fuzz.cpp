// Seeds: fuzz/corpus/native_feature_parameters
// Feature parameters in the native format, read as an entity reads its own:
// a count, then each parameter through the parameter factory inside a
// feature table, taken over at once. The first byte picks the version among
// the gates (3050, 3100, 3278, 3279, 4014, 4015, 5076, 5077, 6299, 6300,
// 8227); the rest is the stream. A read answers 1 with the input fine or 0
// with a status; what was read is written back at that version with the
// parameters' headers and read again to a form that writes the same bytes.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "geometry/features/RkFeatureParameter.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/native/legacy/RkCsgStreaming.h"
#include "serialization/native/legacy/RkLegacySolidStreaming.h"
#include "support/SerializedBits.h"

namespace {

constexpr std::uint32_t kVersions[] = {3050, 3100, 3278, 3279, 4014, 4015, 5076, 5077, 6299, 6300, 8227};

using Parameters = RkgArray<RkgOwnedPtr<RkFeatureParameter>>;

std::uint32_t Read(const std::uint8_t* data, std::size_t size, std::uint32_t version, Parameters& out) {
    RkDeserializationContext context(version);
    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
    stream.SetReadContext(&context);
    RkFeatureTable table(nullptr);
    const FeatureReadTableScope scope(stream, &table);
    std::uint32_t count = 0;
    std::uint32_t answer = palvex::detail::ReadCount(stream, 8, count) ? 1 : 0;
    for (std::uint32_t i = 0; i < count && answer == 1; ++i) {
        RkFeatureParameter* read = nullptr;
        answer = ReadFeatureParameter(stream, read);
        PALVEX_FUZZ_CHECK((read != nullptr) == (answer == 1));
        const std::uint32_t slot = out.Append(RkgOwnedPtr<RkFeatureParameter>());
        out.data[slot] = read;
    }
    palvex::fuzz::CheckAnswer(stream, answer);
    return answer;
}

// What the parameters write at `version`; false when the write says some
// part has no form (a feature's).
bool Written(const Parameters& parameters, std::uint32_t version, std::vector<std::uint8_t>& bytes) {
    RkSerializationWriteContext context(version);
    RkSerialization stream;
    bool fine = true;
    bytes = palvex::test::SerializedBitsThrough(stream, context, [&](RkSerialization& s) {
        RkFeatureTable table(nullptr);
        SetFeatureWriteTable(s, &table);
        s.WriteUnsignedInteger(parameters.size);
        for (std::uint32_t i = 0; i < parameters.size; ++i) {
            parameters.data[i]->SerializeForm(s, true);
        }
        SetFeatureWriteTable(s, nullptr);
        fine = s.GetStatus() == 0;
    });
    return fine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = kVersions[data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))];
    Parameters first;
    if (Read(data + 1, size - 1, version, first) == 0) {
        return 0;
    }
    // Old streams are written in the current coding here, which the reader
    // takes whatever the version: the round trip checks the layout.
    std::vector<std::uint8_t> bytes;
    if (!Written(first, version, bytes)) {
        return 0;
    }
    Parameters second;
    PALVEX_FUZZ_CHECK(Read(bytes.data(), bytes.size(), version, second) == 1);
    PALVEX_FUZZ_CHECK(second.size == first.size);
    std::vector<std::uint8_t> again;
    PALVEX_FUZZ_CHECK(Written(second, version, again));
    PALVEX_FUZZ_CHECK(again == bytes);
    return 0;
}
