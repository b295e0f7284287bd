#pragma once
// The seed check of a whole-file target: a real file handed to the target as
// its seeds must get past the header, else the run spends its time on the
// header refusal alone. A target with such seeds defines
// PalvexFuzzSeedPassesHeader, reading its input the way its entry does, and
// the replay program runs it with --seeds-pass-header.

#include <cstddef>
#include <cstdint>

#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"

extern "C" int PalvexFuzzSeedPassesHeader(const std::uint8_t* data, std::size_t size);

namespace palvex::fuzz {

// Whether a current-form PRC file image reads its header section whole.
inline bool PassesPrcHeader(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu) {
        return false;
    }
    RkDeserializationContext context;
    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 0);
    stream.SetReadContext(&context);
    return stream.ReadPrcHeader() == 1 && stream.GetStatus() == 0;
}

}  // namespace palvex::fuzz
