#pragma once
// List reads the native tessellation readers share. A count comes from the
// file, so nothing is sized by it: a count the bits left cannot hold fails
// first, then the list grows as its elements arrive (a bounded first block,
// then doubling).

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"

namespace palvex::detail {

// `count` elements, each read by `readOne` (stream, element) -> bool, into
// `out`, which receives them only when all arrived. False with the input's
// status set: 1 for a count past the data or a missing element, 2 when
// memory ran out.
template <class T, class ReadOne>
bool ReadGrowingList(RkgDeserialization& stream, std::uint32_t count, RkgArray<T>& out, ReadOne readOne) {
    if (stream.GetInput() == nullptr) {
        return false;
    }
    if (!CountFits(*stream.GetInput(), count, 1)) {
        stream.GetInput()->Fail(kRkgInputDamaged);
        return false;
    }
    RkgArray<T> items;
    const auto grow = [&] {
        items.Reserve(NextListCapacity(items.capacity, count, sizeof(T)));
        return true;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        T value{};
        if (!readOne(stream, value)) {
            ListElementFailed(stream);
            stream.GetInput()->Fail(kRkgInputDamaged);
            return false;
        }
        if (items.size == items.capacity && !GuardAllocation(stream, grow)) {
            return false;
        }
        items.Append(value);  // into reserved room: nothing is allocated
    }
    TakeArray(out, items);
    return true;
}

// One Double rounded to the nearest float.
inline bool ReadFloatAsDouble(RkgDeserialization& stream, float& out) {
    double value = 0.0;
    if (stream.ReadDouble(value) == 0) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

inline bool ReadFloatsAsDoubles(RkgDeserialization& stream, std::uint32_t count, RkgArray<float>& out) {
    return ReadGrowingList(stream, count, out, ReadFloatAsDouble);
}

// One element of an index list: unsigned, or signed and kept as its bits
// (the older forms that wrote indices as Integers).
inline bool ReadUnsignedValue(RkgDeserialization& stream, std::uint32_t& out) {
    return stream.ReadUnsignedInteger(out) != 0;
}

inline bool ReadSignedValue(RkgDeserialization& stream, std::uint32_t& out) {
    std::int32_t value = 0;
    if (stream.ReadInteger(value) == 0) {
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace palvex::detail
