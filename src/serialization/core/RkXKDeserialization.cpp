/*
 * Gives the compressed readers their values by forwarding to the bound deserialization, and
 * answers 0 when none is bound. Raw bits come straight from its input buffer, single values from
 * its own read methods, and signed or self-sized fields from the codec's shared routines. The
 * process-wide compressed-form version kept here is separate from GetVersion, which reports the
 * owner's PRC version.
 */
#include "serialization/core/RkXKDeserialization.h"

#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"

namespace {

// 0 until the first SetXKReadVersion. Each call replaces the value for all streams, so it has to
// be set for a stream before code that depends on it runs.
std::uint32_t xkReadVersion = 0;

}  // namespace

RkXKDeserialization::~RkXKDeserialization() = default;

std::uint32_t RkXKDeserialization::GetVersion() const {
    return deserialization != nullptr ? deserialization->GetVersion() : 0;
}

RkDeserializationContext* RkXKDeserialization::GetReadContext() const noexcept {
    return deserialization != nullptr ? deserialization->GetReadContext() : nullptr;
}

std::uint32_t RkXKDeserialization::ReadInputBits(std::uint32_t n, std::uint32_t* out) {
    RkgInputBuffer* input = deserialization != nullptr ? deserialization->GetInput() : nullptr;
    // An input that has already failed is not read again and keeps its status; a missing input or
    // target answers 0 without marking anything.
    if (input == nullptr || out == nullptr || input->HasFailed()) {
        return 0;
    }
    // The result has 32 bits, so a width of 33 or more is marked as damage before any bit is
    // consumed.
    if (n > 32) {
        input->Fail(kRkgInputDamaged);
        return 0;
    }
    // Read into a local first, so that `out` stays untouched when the bits run out.
    std::uint32_t value = 0;
    if (input->ReadBits(n, value) == 0) {
        input->Fail(kRkgInputDamaged);
        return 0;
    }
    *out = value;
    return 1;
}

std::uint32_t RkXKDeserialization::ReadBit(std::uint8_t* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadBool(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadCharacter(std::uint8_t* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadCharacter(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadUnsignedInteger(std::uint32_t* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadUnsignedInteger(*out, flag) : 0;
}

std::uint32_t RkXKDeserialization::ReadDouble(double* out, std::uint32_t flag) {
    return deserialization != nullptr && out != nullptr ? deserialization->ReadDouble(*out, flag) : 0;
}

// One bit per Boolean, most significant first, is what a raw read of n bits
// gives on this stream; the codec's Rkg-level routines hold the bodies of the
// signed and self-sized forms, since the codec reads them below this floor.
std::uint32_t ReadBits(RkXKDeserialization& stream, std::uint32_t n, std::uint32_t& out) {
    return stream.ReadInputBits(n, &out);
}

std::uint32_t ReadSignedBits(RkXKDeserialization& stream, std::uint32_t n, std::int32_t& out) {
    // Goes to the owner directly rather than through ReadInputBits, so the width rules applied are
    // those of the codec routine.
    RkDeserialization* owner = stream.GetBitStream();
    return owner != nullptr && palvex::detail::ReadSignedWithWidth(*owner, n, out) ? 1 : 0;
}

std::uint32_t ReadNumberOfBitsThenUnsignedInteger(RkXKDeserialization& stream, std::uint32_t& out) {
    RkDeserialization* owner = stream.GetBitStream();
    return owner != nullptr && palvex::detail::ReadSizedUnsigned(*owner, out) ? 1 : 0;
}

void SetXKReadVersion(std::uint32_t version) noexcept { xkReadVersion = version; }

std::uint32_t GetXKReadVersion() noexcept { return xkReadVersion; }
