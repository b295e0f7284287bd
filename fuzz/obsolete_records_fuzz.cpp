// The obsolete fathers record of old native streams over arbitrary bytes. The
// first two bytes pick the version of the read context (2200 to 3200, so the
// versions without object list and those that refuse the record are reached
// too); the rest is the plain-bit stream. A read answers 1 with the input fine
// and a list made, or 0 with a status.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkObsoleteRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = 2200 + (std::uint32_t{data[0]} << 8 | data[1]) % 1001;
    RkDeserializationContext context(version);
    RkDeserialization stream(data + 2, static_cast<std::uint32_t>(size - 2), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkArrayOfCyclicReferenceFathers> fathers;
    RkgArray<RkgCountedPtr<RkgAdditionalData>> objects;
    const std::uint32_t result = ReadObsoleteFathersRecord(stream, fathers, &objects);
    if (result != 0) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() == 0 && fathers);
        for (std::uint32_t i = 0; i < objects.size; ++i) {
            PALVEX_FUZZ_CHECK(objects[i].GetPointer() != nullptr);
        }
    } else {
        PALVEX_FUZZ_CHECK(stream.GetStatus() != 0);
    }
    return 0;
}
