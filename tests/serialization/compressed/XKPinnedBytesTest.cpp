// The compressed body writer's bytes, pinned: each body's 156 entity at 8227
// equals the one kept in the fixtures, so that a change meant to make the
// write faster cannot change what it writes. The grids share their edges
// between faces, with one plane or a patch per face. Each body is written at
// the requested tolerance 0.01 and at 1e-7 (files fine_*), fine enough that
// no shortcut taken at coarser tolerances applies.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "serialization/compressed/RkCompressedBodyWrites.h"
#include "serialization/compressed/XKBodyWrites.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"

namespace {

using palvex::test::SolidFixture;

struct PinnedBody {
    const char* file;
    SolidFixture (*make)();
};

const PinnedBody kPinned[] = {
    {"grid_6x6_plane.bin", [] { return palvex::test::SquareGrid(6); }},
    {"grid_3x3_patches.bin", [] { return palvex::test::SquareGrid(3, true); }},
    {"cube_uv_curves.bin", [] { return palvex::test::UnitCube(true); }},
    {"cube.bin", [] { return palvex::test::UnitCube(false); }},
    {"closed_cylinder.bin", [] { return palvex::test::ClosedCylinder(); }},
    {"sphere.bin", [] { return palvex::test::UnitSphere(); }},
};

std::vector<std::uint8_t> Written156(RkBrepData& body, std::uint32_t& written, double requested = 0.01) {
    xktest::MemoryWrite sink(8227);
    sink.xk().SetTolerance(requested);
    written = WriteCompressedBrep(sink.stream, body);
    return sink.Bytes();
}

std::vector<std::uint8_t> Fixture(const std::string& file) {
    std::ifstream in(std::string(PALVEX_TEST_FIXTURES) + "/prc/xk_pinned/" + file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(XKPinnedBytes, EachBodyWritesTheKeptBytesTwiceOver) {
    for (const double requested : {0.01, 1e-7}) {
        for (const PinnedBody& pinned : kPinned) {
            const std::string file = std::string(requested < 0.01 ? "fine_" : "") + pinned.file;
            SCOPED_TRACE(file);
            SolidFixture body = pinned.make();
            body.data->BuildVertices();
            const std::vector<std::uint8_t> kept = Fixture(file);
            ASSERT_FALSE(kept.empty());
            std::uint32_t first = 0;
            EXPECT_EQ(Written156(*body.data, first, requested), kept);
            // A second write of the same body: nothing the first left behind
            // (caches, attachments) changes it.
            std::uint32_t second = 0;
            EXPECT_EQ(Written156(*body.data, second, requested), kept);
            EXPECT_EQ(first, second);
        }
    }
}

// The grids are stored compressed, not refused into the plain form.
TEST(XKPinnedBytes, GridsAreStoredCompressed) {
    for (const bool patches : {false, true}) {
        SolidFixture grid = palvex::test::SquareGrid(3, patches);
        grid.data->BuildVertices();
        std::uint32_t written = 0;
        Written156(*grid.data, written);
        EXPECT_EQ(written, 1u) << patches;
    }
}

}  // namespace

// A kept body read back writes its kept bytes again: a read then a save is
// a fixed point from the first write on.
TEST(XKPinnedBytes, EachKeptBodyReadBackWritesItsBytesAgain) {
    for (const char* prefix : {"", "fine_"}) {
        for (const PinnedBody& pinned : kPinned) {
            const std::string file = std::string(prefix) + pinned.file;
            SCOPED_TRACE(file);
            const std::vector<std::uint8_t> kept = Fixture(file);
            ASSERT_FALSE(kept.empty());
            xktest::BodyRead read(kept);
            std::uint32_t code = 0;
            ASSERT_EQ(read.stream.ReadUnsignedInteger(code), 1u);
            ASSERT_EQ(code, 156u);
            ASSERT_EQ(read.Read(), 1u);
            std::uint32_t written = 0;
            EXPECT_EQ(Written156(*read.body, written), kept);
            EXPECT_EQ(written, 1u);
        }
    }
}
