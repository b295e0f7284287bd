// The PRC forms of the transformations over arbitrary bytes: the first byte
// picks the Cartesian (even) or the general (odd) form, the rest is the
// plain-bit stream after the type code. A transformation read whole writes
// back to a form that reads again: a general one to the same matrix, a
// Cartesian one with at most one scale bit.
#include <cmath>
#include <cstdint>

#include "FuzzSupport.h"
#include "geometry/RkTransformation3d.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"

namespace {

constexpr std::uint32_t kVersion = 8227;

RkTransformation3d* NewTransformation(bool general) {
    if (general) {
        return new RkGeneralTransformation3d();
    }
    return new RkCartesianTransformation3d();
}

// Equal by value: -0.0 and +0.0 are one coefficient (a writer may store
// either), and a NaN read is a NaN written.
bool SameMatrix(const RkTransformation3d& a, const RkTransformation3d& b) {
    RkMatrix ma;
    RkMatrix mb;
    a.GetMatrix(ma);
    b.GetMatrix(mb);
    const double* x = static_cast<const double*>(ma);
    const double* y = static_cast<const double*>(mb);
    for (int i = 0; i < 16; ++i) {
        if (!(x[i] == y[i]) && !(std::isnan(x[i]) && std::isnan(y[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool general = (data[0] & 1) != 0;
    RkDeserializationContext context(kVersion);
    RkDeserialization stream(data + 1, static_cast<std::uint32_t>(size - 1), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkTransformation3d> read(NewTransformation(general));
    const std::uint32_t answer = read->ReadPRC(stream);
    palvex::fuzz::CheckAnswer(stream, answer);
    if (answer == 0) {
        return 0;
    }
    RkSerializationWriteContext writeContext(kVersion);
    const std::vector<std::uint8_t> bytes =
        palvex::test::SerializedBits(writeContext, [&](RkSerialization& s) { read->WritePRC(s); });
    RkDeserialization again(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    again.SetReadContext(&context);
    std::uint32_t code = 0;
    PALVEX_FUZZ_CHECK(again.ReadUnsignedInteger(code) == 1 && code == read->GetPRCType());
    RkgCountedPtr<RkTransformation3d> copy(NewTransformation(general));
    PALVEX_FUZZ_CHECK(copy->ReadPRC(again) == 1);
    if (general) {
        PALVEX_FUZZ_CHECK(SameMatrix(*read, *copy));
    } else {
        const std::uint8_t bits = static_cast<const RkCartesianTransformation3d&>(*copy).Behaviour();
        PALVEX_FUZZ_CHECK((bits & 24) != 24);
    }
    return 0;
}
