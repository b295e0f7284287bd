// The own format of stripes and of the stripe arrays of a face's loops,
// written inside face data without type ids.

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "serialization/tessellation/NativeTessReads.h"
#include "tessellation/containers/RkStripe.h"

namespace {

// The first version whose stripes carry their kind.
constexpr std::uint32_t kStripeKindVersion = 2331;

std::uint32_t Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

void WritePair(RkSerialization& stream, const UVFloatPair& pair) {
    stream.WriteDouble(static_cast<double>(pair.u));
    stream.WriteDouble(static_cast<double>(pair.v));
}

void WritePairList(RkSerialization& stream, const RkgArray<UVFloatPair>& pairs) {
    stream.WriteUnsignedInteger(pairs.size);
    for (std::uint32_t i = 0; i < pairs.size; ++i) {
        WritePair(stream, pairs.data[i]);
    }
}

bool ReadPair(RkgDeserialization& stream, UVFloatPair& out) {
    return palvex::detail::ReadFloatAsDouble(stream, out.u) && palvex::detail::ReadFloatAsDouble(stream, out.v);
}

bool ReadIndex(RkgDeserialization& stream, std::uint32_t& out) { return stream.ReadUnsignedInteger(out) != 0; }

// A count, then that many pairs.
bool ReadPairList(RkDeserialization& stream, RkgArray<UVFloatPair>& out) {
    std::uint32_t count = 0;
    return palvex::detail::ReadCount(stream, 1, count) && palvex::detail::ReadGrowingList(stream, count, out, ReadPair);
}

}  // namespace

std::uint32_t RkStripe::Serialize(RkSerialization& stream) const {
    // The reader takes one UV pair per point index: fewer would not read
    // back, and pairs beyond them are not part of the stripe.
    if (uvs.size < pointIndices.size) {
        RaiseStrongAssert();
    }
    if (stream.GetVersion() >= kStripeKindVersion) {
        stream.WriteCharacter(kind);
    }
    stream.WriteUnsignedInteger(pointIndices.size);
    for (std::uint32_t i = 0; i < pointIndices.size; ++i) {
        stream.WriteUnsignedInteger(pointIndices.data[i]);
    }
    for (std::uint32_t i = 0; i < pointIndices.size; ++i) {
        WritePair(stream, uvs.data[i]);
    }
    WritePairList(stream, startUVs);
    WritePairList(stream, endUVs);
    return 1;
}

std::uint32_t RkStripe::Deserialize(RkDeserialization& stream) {
    if (stream.GetVersion() >= kStripeKindVersion) {
        std::uint8_t readKind = 0;
        if (stream.ReadCharacter(readKind) == 0) {
            return Failed(stream);
        }
        kind = readKind;
    }
    std::uint32_t n = 0;
    if (!palvex::detail::ReadCount(stream, 1, n) ||
        !palvex::detail::ReadGrowingList(stream, n, pointIndices, ReadIndex) ||
        !palvex::detail::ReadGrowingList(stream, n, uvs, ReadPair) || !ReadPairList(stream, startUVs) ||
        !ReadPairList(stream, endUVs)) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}

void RkStripe::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}

std::uint32_t RkArrayOfStripes::Serialize(RkSerialization& stream) const {
    stream.WriteUnsignedInteger(stripes.size);
    for (std::uint32_t i = 0; i < stripes.size; ++i) {
        stripes.data[i].Get()->Serialize(stream);
    }
    return 1;
}

std::uint32_t RkArrayOfStripes::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return PALVEX_TRACE_READ();
    }
    const auto readStripe = [](RkgDeserialization& in, RkgCountedPtr<RkStripe>& out) {
        auto& d = static_cast<RkDeserialization&>(in);
        RkStripe* stripe = new RkStripe();
        if (stripe == nullptr) {
            // A stripe that cannot be made is no null entry: the read stops.
            palvex::detail::AllocationFailed(in);
            return false;
        }
        out = stripe;
        return stripe->Deserialize(d) != 0;
    };
    if (!palvex::detail::ReadGrowingList(stream, count, stripes, readStripe)) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}

void RkArrayOfStripes::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}
