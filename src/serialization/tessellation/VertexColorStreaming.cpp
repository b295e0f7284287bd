/*
 * Checks a vertex colour block's size against the remaining input before allocating, then hands
 * over a zeroed array with its flag byte set.
 */
#include "serialization/tessellation/VertexColorStreaming.h"

#include <cstring>

#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace palvex::detail {

bool SizeVertexColors(RkDeserialization& stream, std::uint8_t flag, std::uint32_t count, std::uint32_t c,
                      RkgArray<std::uint8_t>& colours) {
    // The first colour takes 8c bits, every further one at least its Boolean.
    const std::uint64_t bytes = 1 + std::uint64_t{count} * c;
    // Ten RGB colours need at least 24 + 9 = 33 bits, which is count + 8c - 1; the 64-bit sums
    // cannot wrap.
    if (count == 0 || bytes > 0xFFFFFFFFu || stream.GetInput() == nullptr ||
        !CountFits(*stream.GetInput(), std::uint64_t{count} + 8 * c - 1, 1)) {
        stream.Fail(kRkgInputDamaged);
        return false;
    }
    // Filled aside, so a failed allocation leaves the caller's array untouched.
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

}  // namespace palvex::detail
