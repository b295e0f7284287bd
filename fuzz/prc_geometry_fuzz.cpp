// Curve and surface reads over arbitrary bytes. The leading byte picks the
// family (curve or surface) and the form (pointer or entity); the rest is a
// plain bit stream. Every read keeps its contract (1 with the input fine and
// an object or none, else 0 with a status and no object), and whatever was
// read writes itself in the same form to bytes that read back and write
// again to the same bytes. Inputs in the older layouts a reader still takes
// (a 2D rotation with its X axis alone, a helix with one data block) write
// in the current one, which then holds. A transform surface under the
// identity reads as the parameter-mapped kind, which writes that entity.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

using palvex::fuzz::CheckAnswer;
using palvex::fuzz::MemoryWriter;

struct Choice {
    bool surface;
    bool entity;
};

std::uint32_t Read(RkgDeserialization& d, Choice c, RkgCountedPtr<RkgGeometry>& out) {
    std::uint32_t answer = 0;
    if (c.surface) {
        RkgCountedPtr<RkgSurface> read;
        answer = c.entity ? RkgDeserialization::DeserializeSurface(d, read, 0)
                          : RkgDeserialization::DeserializeSurface(d, read);
        out = read;
    } else {
        RkgCountedPtr<RkgCurve> read;
        answer = c.entity ? RkgDeserialization::DeserializeGeometryWithFlags(d, read, 0)
                          : RkgDeserialization::DeserializeCurve(d, read);
        out = read;
    }
    CheckAnswer(d, answer);
    PALVEX_FUZZ_CHECK(answer == 1 || !out);
    return answer;
}

std::vector<std::uint8_t> Write(const RkgGeometry& geometry, Choice c) {
    MemoryWriter w(0);
    const std::uint32_t written = c.entity ? geometry.SerializePRC(w) : geometry.Serialize(w);
    PALVEX_FUZZ_CHECK(written == 1);
    return w.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 0xFFFFFFFFu) {
        return 0;
    }
    const Choice c{(data[0] & 1) != 0, (data[0] & 2) != 0};
    RkgDeserialization d(data + 1, static_cast<std::uint32_t>(size - 1), 1);
    RkgCountedPtr<RkgGeometry> read;
    if (Read(d, c, read) == 0 || !read) {
        return 0;
    }
    // Some kinds' data have no written form (fillets beyond three points per
    // section); a read never makes them.
    const std::vector<std::uint8_t> first = Write(*read.GetPointer(), c);
    RkgDeserialization again(first.data(), static_cast<std::uint32_t>(first.size()), 1);
    RkgCountedPtr<RkgGeometry> back;
    PALVEX_FUZZ_CHECK(Read(again, c, back) == 1 && back);
    PALVEX_FUZZ_CHECK(back->GetType() == read->GetType());
    PALVEX_FUZZ_CHECK(Write(*back.GetPointer(), c) == first);
    return 0;
}
