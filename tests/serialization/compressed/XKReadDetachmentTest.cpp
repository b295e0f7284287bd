// A compressed body read leaves no compressed object on any face or edge of
// its body, however it ends: whole, or failed at any point of the stream.
// The rebuild takes each face's object off as it goes, and the reader's end
// skips its walk over the body when nothing can be left; these cases meet
// that walk on both sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/attributes/RkAttributeAccess.h"
#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

const char* const kPinnedFiles[] = {
    "grid_6x6_plane.bin", "grid_3x3_patches.bin", "cube_uv_curves.bin", "cube.bin", "closed_cylinder.bin",
    "sphere.bin", "fine_grid_6x6_plane.bin", "fine_grid_3x3_patches.bin", "fine_cube_uv_curves.bin",
    "fine_cube.bin", "fine_closed_cylinder.bin", "fine_sphere.bin",
};

std::vector<std::uint8_t> Pinned(const std::string& file) {
    std::ifstream in(std::string(PALVEX_TEST_FIXTURES) + "/prc/xk_pinned/" + file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The faces and edges of the body that still hold a compressed object.
std::uint32_t AttachedItems(const RkBrepData& body) {
    RkgArray<RkFace*> faces;
    (void)body.GetFaces(faces, nullptr);
    std::uint32_t attached = 0;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        attached += GetXKAttachment(faces.data[f]) != nullptr ? 1 : 0;
        for (std::uint32_t l = 0; l < faces.data[f]->Loops().size; ++l) {
            const RkLoop& loop = *faces.data[f]->Loops().data[l];
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                const RkCoEdge* coedge = loop.CoEdges().data[c].GetPointer();
                if (coedge != nullptr && coedge->Edge()) {
                    attached += GetXKAttachment(coedge->Edge().GetPointer()) != nullptr ? 1 : 0;
                }
            }
        }
    }
    return attached;
}

struct Outcome {
    std::uint32_t answer = 0;
    std::uint32_t attached = 0;
    // Whether the loop readers gave an edge a compressed curve to rebuild.
    bool edgeCurves = false;
};

// The entity read into `body` (a new one when null).
Outcome ReadInto(const std::vector<std::uint8_t>& bytes, RkgCountedPtr<RkBrepData> body = {}) {
    xktest::BodyRead read(bytes);
    if (body) {
        read.body = body;
    }
    Outcome out;
    std::uint32_t code = 0;
    if (read.stream.ReadUnsignedInteger(code) != 1 || code != 156) {
        return out;
    }
    const std::uint64_t before = XKEdgeAttachmentCount();
    out.answer = read.Read();
    out.edgeCurves = XKEdgeAttachmentCount() != before;
    out.attached = AttachedItems(*read.body);
    read.body->SetTopoContext(RkgCountedPtr<RkTopoContext>());
    return out;
}

}  // namespace

// Every pinned body whole, cut after each of its bytes, and each bit of the
// plane grid flipped: reads that end at every stage, with and without
// pending edge curves.
TEST(XKReadDetachment, NoReadLeavesAnObjectOnAFaceOrAnEdge) {
    std::uint32_t whole = 0;
    std::uint32_t failed = 0;
    std::uint32_t withEdgeCurves = 0;
    const auto check = [&](const std::vector<std::uint8_t>& bytes, const std::string& what) {
        const Outcome out = ReadInto(bytes);
        EXPECT_EQ(out.attached, 0u) << what;
        (out.answer == 1 ? whole : failed) += 1;
        withEdgeCurves += out.edgeCurves ? 1 : 0;
    };
    for (const char* file : kPinnedFiles) {
        const std::vector<std::uint8_t> bytes = Pinned(file);
        ASSERT_FALSE(bytes.empty()) << file;
        for (std::size_t cut = 1; cut <= bytes.size(); ++cut) {
            check(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)),
                  std::string(file) + " cut at " + std::to_string(cut));
        }
    }
    const std::vector<std::uint8_t> grid = Pinned("grid_6x6_plane.bin");
    for (std::size_t bit = 8; bit < grid.size() * 8; ++bit) {
        std::vector<std::uint8_t> flipped = grid;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        check(flipped, "grid bit " + std::to_string(bit));
    }
    // Both sides of the reader's end were met.
    EXPECT_GE(whole, 12u);
    EXPECT_GT(failed, 0u);
    EXPECT_GT(withEdgeCurves, 0u) << "no read attached a pending curve to an edge";
}

// A body that already had faces when the read began: their edges' objects,
// which the read did not make, go too. The rebuild runs over the old faces
// with the new; the shell order check after it then fails on the shell the
// stream did not give.
TEST(XKReadDetachment, FacesTheBodyHadLoseTheirObjectsToo) {
    palvex::test::SolidFixture cube = palvex::test::UnitCube(false);
    cube.data->BuildVertices();
    ASSERT_FALSE(cube.edges.empty());
    for (const auto& edge : cube.edges) {
        SetXKAttachment(edge.GetPointer(), new RkXKLine());
    }
    ASSERT_GT(AttachedItems(*cube.data), 0u);
    const Outcome out = ReadInto(Pinned("grid_6x6_plane.bin"), cube.data);
    EXPECT_EQ(out.answer, 0u);
    EXPECT_EQ(out.attached, 0u);
}
