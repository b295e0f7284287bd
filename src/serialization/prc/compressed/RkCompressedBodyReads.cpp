#include "serialization/prc/compressed/RkCompressedBodyReads.h"

#include "serialization/core/RkDeserialization.h"

namespace {
constexpr std::uint32_t kPrcSingleWireBodyCompressed = 155;
}  // namespace

// The compressed wire bodies are well-formed entities without a reader yet:
// the read says so instead of calling the file damaged.
std::uint32_t ReadCompressedWireBody(RkDeserialization& stream, RkSingleWireBody& /*body*/) {
    return stream.FailNotReadYet(kPrcSingleWireBodyCompressed);
}

std::uint32_t ReadCompressedCurve(RkDeserialization& stream, RkCurve& /*curve*/) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}
