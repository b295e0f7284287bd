// Stored face records filled from the tessellators' per-face results.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/StoredLayoutCheck.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

// ---------------------------------------------------------------------------
// From a B-rep face's tessellation (RkSolidFaceTessData)
// ---------------------------------------------------------------------------

namespace {
namespace solidface {

using storedtest::Fill;
using storedtest::Values;

RkgCountedPtr<RkStripe> Stripe(const std::vector<std::uint32_t>& points, std::uint8_t kind = 1,
                               std::int32_t edge = -1) {
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    Fill(stripe->pointIndices, points);
    stripe->kind = kind;
    stripe->edgeIndex = edge;
    return stripe;
}

// Appends one loop of the given stripes to the list.
void AddLoop(RkgArray<RkArrayOfStripes>& list, const std::vector<RkgCountedPtr<RkStripe>>& stripes) {
    RkArrayOfStripes loop;
    for (const RkgCountedPtr<RkStripe>& stripe : stripes) {
        loop.stripes.Append(stripe);
    }
    list.Append(loop);
}

// Point and normal float indices of the three corners.
void AddTriangle(RkSolidFaceTessData& face, std::uint32_t p0, std::uint32_t n0, std::uint32_t p1, std::uint32_t n1,
                 std::uint32_t p2, std::uint32_t n2) {
    TriangleIndices triangle;
    triangle.corners[0] = {p0, n0};
    triangle.corners[1] = {p1, n1};
    triangle.corners[2] = {p2, n2};
    face.triangles.Append(triangle);
}

void AddStrip(RkSolidFaceTessData& face, const std::vector<PointNormalIndex>& pairs) {
    RkTriangleStripe strip;
    for (const PointNormalIndex& pair : pairs) {
        strip.Indices.Append(pair);
    }
    face.triangleStrips.Append(strip);
}

// A target whose arrays hold `points` points and `normals` normals.
void SizeTarget(RkStoredSCalcTessData& target, std::uint32_t points, std::uint32_t normals) {
    Fill(target.coordinates, std::vector<float>(3 * points, 0.0f));
    Fill(target.normals, std::vector<float>(3 * normals, 0.0f));
}

// Fills one new record of the target from the face.
RkAnySolidFaceTessData& Record(RkStoredSCalcTessData& target, RkSolidFaceTessData& face, std::uint32_t pointBase,
                               std::uint32_t normalBase, const RkgArray<std::uint32_t>& map = {}) {
    target.faces.Append(RkAnySolidFaceTessData());
    RkAnySolidFaceTessData& record = target.faces.data[target.faces.size - 1];
    EXPECT_EQ(record.SetFromSolidFaceTessData(target, face, pointBase, normalBase, map), 0);
    return record;
}

std::vector<std::uint32_t> Slice(const RkgArray<std::uint32_t>& array, std::uint32_t start, std::uint32_t count) {
    std::vector<std::uint32_t> values = Values(array);
    return std::vector<std::uint32_t>(values.begin() + start, values.begin() + start + count);
}

}  // namespace solidface
}  // namespace

TEST(StoredFaceFromSolidFace, TrianglesAndStripsBecomeTheTwoTriangulatedKinds) {
    using namespace solidface;
    const struct {
        const char* name;
        bool triangles;
        bool strip;
        std::uint16_t kinds;
        std::vector<std::uint32_t> sizes;
        std::vector<std::uint32_t> entries;
    } cases[] = {
        {"two triangles", true, false, 0x0002, {2},
         {12 + 0, 30 + 0, 12 + 3, 30 + 3, 12 + 6, 30 + 6, 12 + 9, 30 + 9, 12 + 3, 30 + 6, 12 + 0, 30 + 12}},
        {"one strip of 4", false, true, 0x0008, {1, 4},
         {12 + 0, 30 + 0, 12 + 3, 30 + 3, 12 + 6, 30 + 6, 12 + 9, 30 + 9}},
        {"both", true, true, 0x000A, {2, 1, 4},
         {12 + 0, 30 + 0, 12 + 3, 30 + 3, 12 + 6, 30 + 6, 12 + 9, 30 + 9, 12 + 3, 30 + 6, 12 + 0, 30 + 12,
          12 + 0, 30 + 0, 12 + 3, 30 + 3, 12 + 6, 30 + 6, 12 + 9, 30 + 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkSolidFaceTessData face;
        if (c.triangles) {
            AddTriangle(face, 0, 0, 3, 3, 6, 6);
            AddTriangle(face, 9, 9, 6, 3, 12, 0);
        }
        if (c.strip) {
            AddStrip(face, {{0, 0}, {3, 3}, {6, 6}, {9, 9}});
        }
        RkStoredSCalcTessData target;
        SizeTarget(target, 15, 8);
        // An earlier face's triangle: this face's run starts after it.
        Fill(target.triangulatedIndices, {12u, 30u, 15u, 33u, 18u, 36u});
        target.faces.Append(RkAnySolidFaceTessData());
        target.faces.data[0].usedEntities = 0x0002;
        Fill(target.faces.data[0].triangulatedSizes, {1u});
        const RkAnySolidFaceTessData& record = Record(target, face, 30, 12);
        EXPECT_EQ(record.usedEntities, c.kinds);
        EXPECT_EQ(Values(record.triangulatedSizes), c.sizes);
        EXPECT_EQ(record.startTriangulated, 6u);
        EXPECT_EQ(Slice(target.triangulatedIndices, 6, target.triangulatedIndices.size - 6), c.entries);
        EXPECT_TRUE(storedtest::StoredLayoutHolds(target));
    }
}

TEST(StoredFaceFromSolidFace, StripesOfTheFirstListBecomeWiresWithEdgeNumbersAndFlags) {
    using namespace solidface;
    RkSolidFaceTessData face;
    AddLoop(face.loopStripesAlt, {Stripe({0, 3, 6, 9, 12}, 1, 40), Stripe({12, 15}, 2, 41),
                                  Stripe({15, 18, 21, 24, 27, 30, 0}, 1, -1)});
    AddLoop(face.loopStripes, {Stripe({33, 36})});
    AddLoop(face.auxStripes1, {Stripe({39, 42, 45})});
    RkStoredSCalcTessData target;
    SizeTarget(target, 20, 1);
    Fill(target.wireIndices, {0u, 3u});
    const RkAnySolidFaceTessData& record = Record(target, face, 0, 0);
    EXPECT_EQ(record.startWire, 2u);
    EXPECT_EQ(Values(record.wireSizes), (std::vector<std::uint16_t>{5, 0x4002, 0x8007}));
    EXPECT_EQ(Values(record.wireEdgeNumbers), (std::vector<std::uint32_t>{40, 41, 0xFFFFFFFF}));
    // List 2 stands in only for an empty list 1; list 3 is never read.
    EXPECT_EQ(target.wireIndices.size, 2u + 14u);
    EXPECT_EQ(Slice(target.wireIndices, 2, 14),
              (std::vector<std::uint32_t>{0, 3, 6, 9, 12, 12, 15, 15, 18, 21, 24, 27, 30, 0}));
    EXPECT_EQ(record.startExtraWire, 16u);
    EXPECT_EQ(record.extraWireSizes.size, 0u);
    EXPECT_EQ(record.usedEntities, 0u);
    EXPECT_EQ(record.startTriangulated, 0u);
}

TEST(StoredFaceFromSolidFace, AnEmptyFirstListTakesTheSecondAndTheSecondRunFollowsTheFirst) {
    using namespace solidface;
    RkSolidFaceTessData face;
    AddLoop(face.loopStripes, {Stripe({0, 3}, 1, 7), Stripe({3, 6, 0}, 1, 8)});
    AddLoop(face.auxStripes2, {Stripe({9, 12, 15})});
    AddLoop(face.fillStripes, {Stripe({18, 21, 24}, 2, 9)});
    RkStoredSCalcTessData target;
    SizeTarget(target, 9, 1);
    const RkAnySolidFaceTessData& record = Record(target, face, 0, 0);
    ASSERT_EQ(face.loopStripesAlt.size, 1u);
    EXPECT_EQ(face.loopStripesAlt.data[0].stripes.size, 2u);
    EXPECT_EQ(face.loopStripesAlt.data[0].stripes.data[1].GetPointer(),
              face.loopStripes.data[0].stripes.data[1].GetPointer());
    EXPECT_EQ(Values(record.wireSizes), (std::vector<std::uint16_t>{2, 0x8003}));
    EXPECT_EQ(Values(record.wireEdgeNumbers), (std::vector<std::uint32_t>{7, 8}));
    // No flags and no edge numbers in the second run, whatever the kind.
    EXPECT_EQ(Values(record.extraWireSizes), (std::vector<std::uint16_t>{3, 3}));
    EXPECT_EQ(record.startExtraWire, record.startWire + 5);
    EXPECT_EQ(Slice(target.wireIndices, 5, 6), (std::vector<std::uint32_t>{9, 12, 15, 18, 21, 24}));
    EXPECT_TRUE(storedtest::StoredLayoutHolds(target));
}

TEST(StoredFaceFromSolidFace, StripesLongerThanASizeWordBecomeConsecutiveWires) {
    using namespace solidface;
    const struct {
        const char* name;
        bool firstRun;
        std::uint8_t kind;
        std::uint32_t points;
        std::vector<std::uint16_t> sizes;
    } cases[] = {
        {"0x3FFF points: one word", true, 1, 0x3FFF, {0x3FFF | 0x8000}},
        {"0x4000 points: two wires, only the last closing", true, 1, 0x4000, {0x3FFF, 2 | 0x8000}},
        {"kind 2: each wire not drawn", true, 2, 0x4000, {0x3FFF | 0x4000, 2 | 0x4000 | 0x8000}},
        {"three wires", true, 1, 2 * 0x3FFE + 2, {0x3FFF, 0x3FFF, 2 | 0x8000}},
        // Face removal reads second-run words through the same mask.
        {"second run 0x3FFF points: one word", false, 1, 0x3FFF, {0x3FFF}},
        {"second run 0x4000 points: two wires", false, 1, 0x4000, {0x3FFF, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> points;
        for (std::uint32_t k = 0; k < c.points; ++k) {
            points.push_back(3 * (k % 100));
        }
        RkSolidFaceTessData face;
        // The stripe is its own loop (so its last wire closes it); in the
        // first run a second loop follows.
        AddLoop(c.firstRun ? face.loopStripesAlt : face.auxStripes2, {Stripe(points, c.kind, 5)});
        if (c.firstRun) {
            AddLoop(face.loopStripesAlt, {Stripe({0, 3}, 1, 6), Stripe({3, 0}, 1, 6)});
        }
        RkStoredSCalcTessData target;
        SizeTarget(target, 100, 1);
        const RkAnySolidFaceTessData& record = Record(target, face, 0, 0);
        const RkgArray<std::uint16_t>& words = c.firstRun ? record.wireSizes : record.extraWireSizes;
        std::vector<std::uint16_t> own = Values(words);
        if (c.firstRun) {
            own.resize(own.size() - 2);
            EXPECT_EQ(Values(record.wireEdgeNumbers).size(), own.size() + 2);
            for (std::size_t w = 0; w < own.size(); ++w) {
                EXPECT_EQ(record.wireEdgeNumbers.data[w], 5u);
            }
        }
        EXPECT_EQ(own, c.sizes);
        // Each wire starts at the previous one's last point: the stripe's
        // points come back in order with the joints dropped.
        std::vector<std::uint32_t> walked;
        std::uint32_t at = c.firstRun ? record.startWire : record.startExtraWire;
        for (std::size_t w = 0; w < own.size(); ++w) {
            const std::uint32_t count = own[w] & 0x3FFFu;
            for (std::uint32_t k = (w == 0 ? 0 : 1); k < count; ++k) {
                walked.push_back(target.wireIndices.data[at + k]);
            }
            at += count;
        }
        EXPECT_EQ(walked, points);
        EXPECT_TRUE(storedtest::StoredLayoutHolds(target));
    }
}

TEST(StoredFaceFromSolidFace, APointMapRenumbersPointsButNeverNormals) {
    using namespace solidface;
    RkSolidFaceTessData face;
    AddTriangle(face, 12, 3, 0, 6, 6, 0);
    AddLoop(face.loopStripesAlt, {Stripe({12, 0})});
    RkgArray<std::uint32_t> map;
    Fill(map, {0u, 0xFFFFFFFFu, 2u, 0xFFFFFFFFu, 1u});
    RkStoredSCalcTessData target;
    SizeTarget(target, 3, 3);
    // The point base goes with no map only.
    const RkAnySolidFaceTessData& record = Record(target, face, 0, 0, map);
    EXPECT_EQ(Values(target.triangulatedIndices), (std::vector<std::uint32_t>{3, 3, 6, 0, 0, 6}));
    EXPECT_EQ(Values(target.wireIndices), (std::vector<std::uint32_t>{3, 0}));
    EXPECT_EQ(record.triangulatedSizes.data[0], 1u);
    EXPECT_TRUE(storedtest::StoredLayoutHolds(target));
}

TEST(StoredFaceFromSolidFace, AnEmptySourceStillSetsTheFaceFields) {
    using namespace solidface;
    RkSolidFaceTessData face;
    face.styleIndex = 17;
    face.behaviour = 0x0005;
    face.identifiers[0] = 1;
    face.identifiers[1] = 2;
    face.identifiers[2] = 0xFFFFFFFF;
    face.boundingSphere.center = Point3(1, 2, 3);
    face.boundingSphere.radius = 4.5;
    RkStoredSCalcTessData target;
    SizeTarget(target, 4, 1);
    Fill(target.wireIndices, {0u, 3u, 6u});
    Fill(target.triangulatedIndices, {0u, 0u, 0u, 3u, 0u, 6u});
    RkAnySolidFaceTessData record;
    Fill(record.lineAttributes, {std::uint16_t{3}, std::uint16_t{4}});
    Fill(record.vertexColors, {std::uint8_t{3}});
    record.textureIndexCount = 2;
    EXPECT_EQ(record.SetFromSolidFaceTessData(target, face, 0, 0, {}), 0);
    EXPECT_EQ(record.usedEntities, 0u);
    EXPECT_EQ(record.triangulatedSizes.size, 0u);
    EXPECT_EQ(record.wireSizes.size, 0u);
    EXPECT_EQ(record.extraWireSizes.size, 0u);
    EXPECT_EQ(record.startWire, 3u);
    EXPECT_EQ(record.startExtraWire, 3u);
    EXPECT_EQ(record.startTriangulated, 6u);
    EXPECT_EQ(Values(record.lineAttributes), (std::vector<std::uint16_t>{17}));
    EXPECT_EQ(record.behaviour, 0x0005);
    EXPECT_EQ(record.carriedWords[0], 1u);
    EXPECT_EQ(record.carriedWords[1], 2u);
    EXPECT_EQ(record.carriedWords[2], 0xFFFFFFFFu);
    EXPECT_EQ(record.boundingSphere.center.y, 2.0);
    EXPECT_EQ(record.boundingSphere.radius, 4.5);
    // Colours and T are the record's own.
    EXPECT_EQ(Values(record.vertexColors), (std::vector<std::uint8_t>{3}));
    EXPECT_EQ(record.textureIndexCount, 2u);
    EXPECT_EQ(target.wireIndices.size, 3u);
    EXPECT_EQ(target.triangulatedIndices.size, 6u);
}

TEST(StoredFaceFromSolidFace, BadStripesAndMapsRaise) {
    using namespace solidface;
    const struct {
        const char* name;
        std::vector<std::uint32_t> map;
        bool nullStripe;
    } cases[] = {
        {"a null stripe", {}, true},
        {"a point past the map", {0u, 1u}, false},
        // Mapped to nothing, the point would become 0xFFFFFFFD.
        {"a point the map dropped", {0u, 1u, 0xFFFFFFFFu}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkSolidFaceTessData face;
        if (c.nullStripe) {
            AddLoop(face.auxStripes2, {RkgCountedPtr<RkStripe>()});
        } else {
            AddTriangle(face, 0, 0, 3, 0, 6, 0);
        }
        RkgArray<std::uint32_t> map;
        Fill(map, c.map);
        RkStoredSCalcTessData target;
        SizeTarget(target, 3, 1);
        RkAnySolidFaceTessData record;
        EXPECT_THROW(record.SetFromSolidFaceTessData(target, face, 0, 0, map), RkStrongAssertFailed);
    }
}
