#include "serialization/prc/compressed/RkCompressedBodyReads.h"

#include "serialization/core/RkDeserialization.h"

std::uint32_t ReadCompressedBrep(RkDeserialization& stream, RkBrepData& /*body*/) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

std::uint32_t ReadCompressedWireBody(RkDeserialization& stream, RkSingleWireBody& /*body*/) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

std::uint32_t ReadCompressedCurve(RkDeserialization& stream, RkCurve& /*curve*/) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}
