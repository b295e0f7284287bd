// Value lists and the vertex colour block of the PRC tessellation entities.

#include "serialization/tessellation/PrcTessellationValues.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"

namespace palvex::detail {

std::uint32_t FailTessellationRead(RkDeserialization& stream, const char* file, std::uint32_t line) {
    ListElementFailed(stream);
    return FailPrcRead(stream, file, line);
}

float NarrowToFloat(double value) noexcept {
    constexpr double kLargest = std::numeric_limits<float>::max();
    // The largest float is 2^128 - 2^104 and the floats below it lie 2^104 apart, so half a step
    // is 2^103. A value under 2^128 - 2^103 is nearer to the largest float than to the next step;
    // the exact midpoint already rounds to infinity, hence the strict comparison below.
    if (std::isfinite(value) && std::fabs(value) > kLargest) {
        // Values just above the largest float still round to it.
        const double halfStep = std::ldexp(1.0, 103);
        if (std::fabs(value) < kLargest + halfStep) {
            return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
        }
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    // NaN and the infinities skip the branch above and come here too; the cast keeps them as they
    // are.
    return static_cast<float>(value);
}

namespace {

// Reads a checked count of values, each with `read`, into a list that grows
// as they arrive.
template <class T, class Read>
bool ReadGrowingList(RkgDeserialization& stream, RkgArray<T>& out, Read read) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, 1, count)) {
        return false;
    }
    // Elements gather in a local list and reach the caller only through TakeArray at the end, so a
    // failure part-way leaves the caller's array untouched.
    RkgArray<T> items;
    const auto grow = [&] {
        items.Reserve(NextListCapacity(items.capacity, count, sizeof(T)));
        return true;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        T value{};
        if (!read(value)) {
            ListElementFailed(stream);
            return false;
        }
        // Room is made only when the list is full, and under GuardAllocation, so exhausted memory
        // ends the read with false. The Append after it then has its room already.
        if (items.size == items.capacity && !GuardAllocation(stream, grow)) {
            return false;
        }
        items.Append(value);
    }
    TakeArray(out, items);
    return true;
}

}  // namespace

bool ReadFloatsFromDoubles(RkgDeserialization& stream, RkgArray<float>& out) {
    return ReadGrowingList(stream, out, [&](float& value) {
        double read = 0.0;
        if (stream.ReadDouble(read) == 0) {
            return false;
        }
        value = NarrowToFloat(read);
        return true;
    });
}

void WriteFloatsAsDoubles(RkgSerialization& stream, const RkgArray<float>& values) {
    stream.WriteUnsignedInteger(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        stream.WriteDouble(static_cast<double>(values.data[i]));
    }
}

bool ReadUnsignedList(RkgDeserialization& stream, RkgArray<std::uint32_t>& out) {
    return ReadGrowingList(stream, out,
                           [&](std::uint32_t& value) { return stream.ReadUnsignedInteger(value) == 1; });
}

}  // namespace palvex::detail

std::uint32_t WriteVertexColors(RkgSerialization& stream, std::uint32_t components,
                                const RkgArray<std::uint8_t>& colors) {
    // This test must precede the division: it turns away zero components as well as an array with
    // only byte 0 or part of a colour.
    if (components == 0 || colors.size < 1 + components) {
        return 0;
    }
    // Byte 0 is not counted and the division drops a partial colour: 8 bytes with 3 components
    // give (8 - 1) / 3 = 2 colours, and the last byte is ignored.
    const std::uint32_t count = (colors.size - 1) / components;
    const std::uint8_t* colour = colors.data + 1;
    for (std::uint32_t j = 0; j < components; ++j) {
        stream.WriteCharacter(colour[j]);
    }
    // Starts at 1 because the first colour has no predecessor and gets no Boolean. With 3
    // components, the colours A, A, B, B travel as A's 3 Characters, true, false, B's 3
    // Characters, true.
    for (std::uint32_t k = 1; k < count; ++k) {
        const std::uint8_t* previous = colour;
        colour += components;
        const bool same = std::memcmp(colour, previous, components) == 0;
        stream.WriteBool(same ? 1 : 0);
        if (!same) {
            for (std::uint32_t j = 0; j < components; ++j) {
                stream.WriteCharacter(colour[j]);
            }
        }
    }
    return 1;
}

std::uint32_t ReadVertexColors(RkgDeserialization& stream, std::uint32_t components, RkgArray<std::uint8_t>& colors) {
    const auto damaged = [&] {
        if (stream.GetInput() != nullptr) {
            stream.GetInput()->Fail(kRkgInputDamaged);
        }
        return 0u;
    };
    if (components == 0 || colors.size < 1 + components) {
        return damaged();
    }
    // The block carries no count of its own: the number of colours comes from the array's size, so
    // the caller must size it for as many colours as were written, or the reads after this block
    // start at the wrong place.
    const std::uint32_t count = (colors.size - 1) / components;
    std::uint8_t* colour = colors.data + 1;
    for (std::uint32_t j = 0; j < components; ++j) {
        if (stream.ReadCharacter(colour[j]) != 1) {
            return damaged();
        }
    }
    for (std::uint32_t k = 1; k < count; ++k) {
        std::uint8_t* const previous = colour;
        colour += components;
        std::uint8_t same = 0;
        if (stream.ReadBool(same) != 1) {
            return damaged();
        }
        if (same != 0) {
            // The previous colour is already decoded, even if it was itself a repeat, so copying
            // its neighbour is enough. The two ranges touch but never overlap, as memcpy requires.
            std::memcpy(colour, previous, components);
            continue;
        }
        // Values go straight into the caller's array, so a failure here leaves the colours decoded
        // so far in place.
        for (std::uint32_t j = 0; j < components; ++j) {
            if (stream.ReadCharacter(colour[j]) != 1) {
                return damaged();
            }
        }
    }
    return 1;
}
