// An additional-data entry read by its type id over arbitrary plain bits. A
// read answers 1 with the input fine (an entry made unless the id was 0), or
// 0 with a status and no entry.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "rkgeom/core/RkgAdditionalData.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(8227);
    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkgAdditionalData> entry;
    if (stream.ReadAdditionalData(entry) != 0) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
    } else {
        PALVEX_FUZZ_CHECK(stream.GetStatus() != 0 && entry.GetPointer() == nullptr);
    }
    return 0;
}
