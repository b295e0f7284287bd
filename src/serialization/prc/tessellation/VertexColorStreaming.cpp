/*
 * Codes vertex colours so that a colour equal to the one before it costs a single Boolean. Reading
 * takes two calls: SizeVertexColors checks the count against the remaining input and allocates the
 * array, then ReadVertexColors works out the number of colours again from the array's size and
 * fills it.
 */
#include "serialization/prc/tessellation/VertexColorStreaming.h"

#include <cstring>

#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

namespace palvex::detail {

std::uint32_t FailTessRead(RkDeserialization& stream, const char* file, std::uint32_t line) {
    ListElementFailed(stream);
    stream.Fail(kRkgInputDamaged);
    return TraceReadError(1, file, line);
}

std::uint32_t WriteVertexColors(RkSerialization& stream, std::uint32_t c, const RkgArray<std::uint8_t>& colours) {
    const std::uint32_t n = CountWholeColors(colours.size, c);
    for (std::uint32_t k = 0; k < n; ++k) {
        // The flag byte shifts every colour by one: with c = 3, colour 2 starts at byte 1 + 2 * 3
        // = 7.
        const std::uint8_t* colour = colours.data + 1 + std::size_t{k} * c;
        if (k > 0) {
            const bool same = std::memcmp(colour, colour - c, c) == 0;
            stream.WriteBool(same ? 1 : 0);
            if (same) {
                continue;
            }
        }
        for (std::uint32_t i = 0; i < c; ++i) {
            stream.WriteCharacter(colour[i]);
        }
    }
    return 1;
}

bool SizeVertexColors(RkDeserialization& stream, std::uint8_t flag, std::uint32_t count, std::uint32_t c,
                      RkgArray<std::uint8_t>& colours) {
    // The first colour takes 8c bits, every further one at least its Boolean.
    const std::uint64_t bytes = 1 + std::uint64_t{count} * c;
    // For 10 colours of 4 bytes the least is 32 bits plus 9 Booleans, 10 + 32 - 1 = 41. The limit
    // on bytes keeps the 32-bit casts below exact.
    if (count == 0 || bytes > 0xFFFFFFFFu || stream.GetInput() == nullptr ||
        !CountFits(*stream.GetInput(), std::uint64_t{count} + 8 * c - 1, 1)) {
        stream.Fail(kRkgInputDamaged);
        return false;
    }
    // Built apart and handed over last, so that a failed allocation leaves the caller's array as
    // it was.
    RkgArray<std::uint8_t> sized;
    if (!GuardAllocation(stream, [&] {
            sized.SetCapacity(static_cast<std::uint32_t>(bytes));
            return true;
        })) {
        return false;
    }
    sized.size = static_cast<std::uint32_t>(bytes);
    std::memset(sized.data, 0, sized.size);
    sized.data[0] = flag;
    TakeArray(colours, sized);
    return true;
}

std::uint32_t ReadVertexColors(RkDeserialization& stream, std::uint32_t c, RkgArray<std::uint8_t>& colours) {
    const std::uint32_t n = CountWholeColors(colours.size, c);
    if (n == 0) {
        return FailTessRead(stream);
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint8_t* colour = colours.data + 1 + std::size_t{k} * c;
        if (k > 0) {
            std::uint8_t same = 0;
            if (stream.ReadBool(same) == 0) {
                return FailTessRead(stream);
            }
            if (same != 0) {
                // The previous colour is already complete here, whether it was read or itself
                // copied, so runs of any length resolve.
                std::memcpy(colour, colour - c, c);
                continue;
            }
        }
        for (std::uint32_t i = 0; i < c; ++i) {
            if (stream.ReadCharacter(colour[i]) == 0) {
                return FailTessRead(stream);
            }
        }
    }
    return 1;
}

}  // namespace palvex::detail
