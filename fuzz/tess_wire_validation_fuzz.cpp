// Seeds: fuzz/corpus/tess_wire_validation
// A PRC wire tessellation as a reader leaves it (points, runs of any headers
// and indices, colours of any size), validated as after reading. Validation
// answers true; what it keeps names only whole points, its colours have the
// size the runs need, and a second validation changes nothing. The polylines
// then read inside the points, and the segment walk hands out exactly its
// segment count, every end a whole point and every colour inside the array.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/prc/RkWireSegmentIterator.h"

namespace {

using Bytes = palvex::fuzz::InputBytes;

// Mostly plausible headers (small counts, the two flags) and indices (small
// multiples of 3), now and then any word.
std::uint32_t Header(Bytes& in) {
    const std::uint8_t b = in.Byte();
    return b == 0xFF ? in.Long() : (std::uint32_t{b & 0x30u} << 24) | (b & 0x0Fu);
}

std::uint32_t Index(Bytes& in) {
    const std::uint8_t b = in.Byte();
    if (b == 0xFF) {
        return in.Long();
    }
    return (b & 0x80u) != 0 ? b & 0x7Fu : 3u * (b & 0x1Fu);
}

bool WholePoint(std::uint64_t index, std::uint64_t floats) { return index % 3 == 0 && index + 3 <= floats; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData);
    const std::uint32_t floats = in.Byte() % 64;
    for (std::uint32_t i = 0; i < floats; ++i) {
        wire->Coordinates().Append(static_cast<float>(i));
    }
    const std::uint32_t runs = in.Byte() % 8;
    for (std::uint32_t r = 0; r < runs; ++r) {
        const std::uint32_t header = Header(in);
        wire->WireIndices().Append(header);
        const std::uint32_t given = (header & WireTessCountMask) % 16 + in.Byte() % 2;
        for (std::uint32_t i = 0; i < given; ++i) {
            wire->WireIndices().Append(Index(in));
        }
    }
    const std::uint32_t colourBytes = in.Byte() % 80;
    for (std::uint32_t i = 0; i < colourBytes; ++i) {
        wire->WireColors().Append(i == 0 ? static_cast<std::uint8_t>(in.Byte() & 3u) : in.Byte());
    }

    PALVEX_FUZZ_CHECK(wire->Validate());
    const RkgArray<std::uint32_t>& indices = wire->WireIndices();
    const RkgArray<std::uint8_t>& colours = wire->WireColors();
    const std::vector<std::uint32_t> kept(indices.data, indices.data + indices.size);
    const std::vector<std::uint8_t> keptColours(colours.data, colours.data + colours.size);
    if (colours.size != 0) {
        const std::uint64_t width = (colours.data[0] & WireColorRgba) != 0 ? 4 : 3;
        PALVEX_FUZZ_CHECK(colours.size ==
                          1 + width * wire->ComputeColorCount((colours.data[0] & WireColorPerSegment) != 0));
    }
    PALVEX_FUZZ_CHECK(wire->Validate());
    PALVEX_FUZZ_CHECK(std::vector<std::uint32_t>(indices.data, indices.data + indices.size) == kept);
    PALVEX_FUZZ_CHECK(std::vector<std::uint8_t>(colours.data, colours.data + colours.size) == keptColours);

    RkgArray<float> points;
    RkgArray<std::uint32_t> counts;
    PALVEX_FUZZ_CHECK(wire->GetCoordinatesOfPolylines(points, counts) == indices.size);
    PALVEX_FUZZ_CHECK(points.size % 3 == 0);

    RkWireSegmentIterator walk(*wire);
    std::uint32_t segments = 0;
    std::uint32_t ends[2];
    const std::uint8_t* colourEnds[2] = {nullptr, nullptr};
    const std::uint32_t width = colours.size != 0 && (colours.data[0] & WireColorRgba) != 0 ? 4 : 3;
    while (walk.GetNextColoredSegment(ends, colourEnds) == 0) {
        PALVEX_FUZZ_CHECK(WholePoint(ends[0], floats) && WholePoint(ends[1], floats));
        for (const std::uint8_t* colour : colourEnds) {
            if (colour != nullptr) {
                PALVEX_FUZZ_CHECK(colour > colours.data && colour + width <= colours.data + colours.size);
            }
        }
        ++segments;
        PALVEX_FUZZ_CHECK(segments <= walk.GetSegmentCount());
    }
    PALVEX_FUZZ_CHECK(segments == walk.GetSegmentCount());
    return 0;
}
