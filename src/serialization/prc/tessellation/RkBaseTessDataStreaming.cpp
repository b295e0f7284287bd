// The PRC form of the tessellation root: the common part every PRC
// tessellation entity begins with. The root itself has no entity: its write
// writes nothing, its read fails.

#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/prc/tessellation/VertexColorStreaming.h"
#include "tessellation/prc/RkBaseTessData.h"

namespace {

constexpr std::uint32_t kCommonPartType = 171;

// A checked count, then that many Doubles, each narrowed into `out`, which
// grows as they arrive (a false count costs at most twice what arrived).
bool ReadNarrowedDoubles(RkDeserialization& stream, RkgArray<float>& out) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return false;
    }
    RkgArray<float> values;
    for (std::uint32_t i = 0; i < count; ++i) {
        double value = 0.0;
        if (stream.ReadDouble(value) == 0) {
            palvex::detail::ListElementFailed(stream);
            return false;
        }
        if (values.size == values.capacity && !palvex::detail::GuardAllocation(stream, [&] {
                values.Reserve(palvex::detail::NextListCapacity(values.capacity, count, sizeof(float)));
                return true;
            })) {
            return false;
        }
        values.Append(static_cast<float>(value));
    }
    palvex::detail::TakeArray(out, values);
    return true;
}

}  // namespace

std::uint32_t RkBaseTessData::WritePRC(RkSerialization& /*stream*/) { return 0; }

// The forms without a reader of their own yet: the entity is well formed as
// far as anyone knows, so the read says "not read yet", not damage.
std::uint32_t RkBaseTessData::ReadPRC(RkDeserialization& stream) {
    return stream.FailNotReadYet(stream.ReadPlace().EntityType);
}

std::uint32_t RkBaseTessData::PrepareWritePRC(RkSerializationWriteContext& /*context*/) { return 1; }

std::uint32_t RkBaseTessData::WriteBaseContent(RkSerialization& stream) const {
    stream.WriteBool((flags & kCalculated) != 0 ? 1 : 0);
    stream.WriteUnsignedInteger(coordinates.size);
    for (std::uint32_t i = 0; i < coordinates.size; ++i) {
        // Widened exactly: the read narrows back to the same float.
        stream.WriteDouble(static_cast<double>(coordinates.data[i]));
    }
    return 1;
}

std::uint32_t RkBaseTessData::ReadBaseContent(RkDeserialization& stream) {
    std::uint8_t calculated = 0;
    if (stream.ReadBool(calculated) == 0) {
        return palvex::detail::FailTessRead(stream);
    }
    RkgArray<float> read;
    if (!ReadNarrowedDoubles(stream, read)) {
        return palvex::detail::FailTessRead(stream);
    }
    // Lent storage belongs to a stored tessellation: a read never replaces it
    // (the borrowed bit covers arrays this level does not know).
    if ((borrowed & kBorrowedStorage) != 0) {
        return palvex::detail::FailTessRead(stream);
    }
    palvex::detail::TakeArray(coordinates, read);
    SetCalculated(calculated != 0);
    if (stream.ReadSchemaForType(kCommonPartType) == 0) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}
