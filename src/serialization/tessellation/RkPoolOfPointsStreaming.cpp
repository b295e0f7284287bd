// The own format of the point pools and the pool factory. Coordinates are
// floats in memory and Doubles in the stream: widened exactly on writing,
// rounded to the nearest float on reading.

#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "serialization/tessellation/NativeTessReads.h"
#include "tessellation/containers/RkPoolOfPoints.h"

namespace {

using palvex::detail::ReadFloatsAsDoubles;

std::uint32_t Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// An own copy of lent storage, so that a read never writes into a block the
// pool does not own (a swap file's read-only mapping, a caller's buffer).
void OwnLentStorage(RkPoolOfPoints& pool) {
    if (pool.BorrowedStorage == 0) {
        return;
    }
    const auto own = [](RkgArray<float>& values) {
        RkgArray<float> copy;
        copy.SetCapacity(values.size);
        for (std::uint32_t i = 0; i < values.size; ++i) {
            copy.data[i] = values.data[i];
        }
        copy.size = values.size;
        (void)values.Detach();
        palvex::detail::TakeArray(values, copy);
    };
    own(pool.Coordinates);
    if (pool.IsOfType(kRkNormalizedPoolOfPointsType)) {
        own(static_cast<RkNormalizedPoolOfPoints&>(pool).NormalCoordinates);
    }
    pool.BorrowedStorage = 0;
    pool.Owner.Release();
}

void WritePoolContent(const RkPoolOfPoints& pool, RkSerialization& stream) {
    stream.WriteUnsignedInteger(pool.FirstPartCount);
    const std::uint32_t n = pool.CountOverride != 0 ? pool.CountOverride : pool.Coordinates.size;
    stream.WriteUnsignedInteger(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Checked access: an override past the list is the writer's fault.
        stream.WriteDouble(static_cast<double>(pool.Coordinates[static_cast<std::int32_t>(i)]));
    }
}

// The coordinates of a tessellation stream's part: part 0 holds the first
// FirstPartCount of the n coordinates, part 1 the others, read onto the
// part-0 coordinates the pool holds already.
std::uint32_t ReadTessellationPart(RkPoolOfPoints& pool, RkDeserialization& stream, std::uint32_t n) {
    const std::uint32_t first = pool.FirstPartCount;
    if (n == 0) {
        pool.Coordinates.size = 0;
        return 1;
    }
    // A first-part count past the n coordinates (the default 0xFFFFFFFF
    // among them) splits nothing.
    if (first > n) {
        return Failed(stream);
    }
    RkgArray<float> values;
    if (stream.TessellationPart != 1) {
        if (!ReadFloatsAsDoubles(stream, first, values)) {
            return 0;
        }
        palvex::detail::TakeArray(pool.Coordinates, values);
        return 1;
    }
    if (pool.Coordinates.size < first) {
        // A part 1 without the coordinates of part 0.
        return Failed(stream);
    }
    if (!ReadFloatsAsDoubles(stream, n - first, values)) {
        return 0;
    }
    return palvex::detail::GuardAllocation(stream, [&] {
               pool.Coordinates.size = first;
               pool.Coordinates.AppendArray(values);
               return true;
           })
               ? 1
               : 0;
}

}  // namespace

std::uint32_t RkPoolOfPoints::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkPoolOfPointsType);
    WritePoolContent(*this, stream);
    return 1;
}

std::uint32_t RkPoolOfPoints::PrepareSerialize(RkSerializationWriteContext& /*context*/) { return 0; }

std::uint32_t RkPoolOfPoints::Deserialize(RkDeserialization& stream) {
    const bool tessellation = stream.IsTessDeserialization();
    if (tessellation && stream.TessellationPart == 1) {
        // A part 1 reads into the pool part 0 made; its type id is known.
        std::uint32_t ignored = 0;
        if (stream.ReadTypeId(ignored) == 0) {
            return Failed(stream);
        }
    }
    std::uint32_t first = 0;
    if (stream.ReadUnsignedInteger(first) == 0) {
        return Failed(stream);
    }
    OwnLentStorage(*this);
    FirstPartCount = first;
    if (tessellation) {
        // A part 0 carries only some of the n coordinates: n bounds nothing.
        std::uint32_t n = 0;
        if (stream.ReadUnsignedInteger(n) == 0) {
            return Failed(stream);
        }
        return ReadTessellationPart(*this, stream, n);
    }
    std::uint32_t n = 0;
    if (!palvex::detail::ReadCount(stream, 1, n)) {
        return PALVEX_TRACE_READ();
    }
    RkgArray<float> values;
    if (!ReadFloatsAsDoubles(stream, n, values)) {
        return 0;
    }
    palvex::detail::TakeArray(Coordinates, values);
    return 1;
}

std::uint32_t RkNormalizedPoolOfPoints::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkNormalizedPoolOfPointsType);
    WritePoolContent(*this, stream);
    stream.WriteUnsignedInteger(NormalCoordinates.size);
    for (std::uint32_t i = 0; i < NormalCoordinates.size; ++i) {
        stream.WriteDouble(static_cast<double>(NormalCoordinates.data[i]));
    }
    return 1;
}

std::uint32_t RkNormalizedPoolOfPoints::PrepareSerialize(RkSerializationWriteContext& /*context*/) { return 0; }

std::uint32_t RkNormalizedPoolOfPoints::Deserialize(RkDeserialization& stream) {
    if (RkPoolOfPoints::Deserialize(stream) == 0) {
        return Failed(stream);
    }
    std::uint32_t m = 0;
    if (!palvex::detail::ReadCount(stream, 1, m)) {
        return PALVEX_TRACE_READ();
    }
    RkgArray<float> values;
    if (!ReadFloatsAsDoubles(stream, m, values)) {
        return 0;
    }
    palvex::detail::TakeArray(NormalCoordinates, values);
    return 1;
}

std::uint32_t DeserializePoolOfPoints(RkDeserialization& stream, RkgCountedPtr<RkPoolOfPoints>& out) {
    out = nullptr;
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return Failed(stream);
    }
    RkPoolOfPoints* pool = nullptr;
    switch (type) {
        case 0: return 1;
        case kRkPoolOfPointsType: pool = new RkPoolOfPoints(); break;
        case kRkNormalizedPoolOfPointsType: pool = new RkNormalizedPoolOfPoints(); break;
        default: return Failed(stream);
    }
    if (pool == nullptr) {
        palvex::detail::AllocationFailed(stream);
        return PALVEX_TRACE_READ();
    }
    const RkgCountedPtr<RkPoolOfPoints> held(pool);
    if (pool->Deserialize(stream) == 0) {
        return 0;
    }
    out = held;
    return 1;
}
