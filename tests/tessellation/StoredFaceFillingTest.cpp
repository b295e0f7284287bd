// Stored face records filled from the tessellators' per-face results and
// from poly data.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/StoredLayoutCheck.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/StoredFaceFilling.h"

// ---------------------------------------------------------------------------
// From a B-rep face's tessellation (RkSolidFaceTessData)
// ---------------------------------------------------------------------------

namespace {
namespace solidface {

using storedtest::AddLoop;
using storedtest::Fill;
using storedtest::Values;

// Points are given as float indices, three floats to a point, so point 4 is written 12. The
// defaults suit a case that doesn't care about flags: kind 1 sets no flag bit in the size word,
// and edge -1 is stored as 0xFFFFFFFF.
RkgCountedPtr<RkStripe> Stripe(const std::vector<std::uint32_t>& points, std::uint8_t kind = 1,
                               std::int32_t edge = -1) {
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    Fill(stripe->pointIndices, points);
    stripe->kind = kind;
    stripe->edgeIndex = edge;
    return stripe;
}

// Point and normal float indices of the three corners.
void AddTriangle(RkSolidFaceTessData& face, std::uint32_t p0, std::uint32_t n0, std::uint32_t p1, std::uint32_t n1,
                 std::uint32_t p2, std::uint32_t n2) {
    // A corner takes its point first and its normal second, while the stored entries come out as
    // normal, then point. The expected arrays in the tests are therefore swapped against these
    // arguments.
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
    // Zeros are enough because the tests using this target compare indices, sizes and flags, not
    // positions. What matters is the length, which has to cover the highest index plus its three
    // floats.
    Fill(target.coordinates, std::vector<float>(3 * points, 0.0f));
    Fill(target.normals, std::vector<float>(3 * normals, 0.0f));
}

// Fills one new record of the target from the face.
RkAnySolidFaceTessData& Record(RkStoredSCalcTessData& target, RkSolidFaceTessData& face, std::uint32_t pointBase,
                               std::uint32_t normalBase, const RkgArray<std::uint32_t>& map = {}) {
    // The record is filled in place, as an element of the same target whose index arrays it
    // extends. The returned reference points into target.faces, so it is taken after the append,
    // and callers read it without appending another face.
    target.faces.Append(RkAnySolidFaceTessData());
    RkAnySolidFaceTessData& record = target.faces.data[target.faces.size - 1];
    // A nonzero result marks the test as failed but doesn't stop it; the caller still gets the
    // record and its own checks run as well.
    EXPECT_EQ(record.SetFromSolidFaceTessData(target, face, pointBase, normalBase, map), 0);
    return record;
}

// There is no bounds check: start + count must not exceed the array's size, or the iterators run
// past the end.
std::vector<std::uint32_t> Slice(const RkgArray<std::uint32_t>& array, std::uint32_t start, std::uint32_t count) {
    std::vector<std::uint32_t> values = Values(array);
    return std::vector<std::uint32_t>(values.begin() + start, values.begin() + start + count);
}

}  // namespace solidface
}  // namespace

// Fills a face behind an earlier one and checks the run it appends. Each corner becomes a (normal,
// point) pair with the bases added: with normal base 12 and point base 30, the corner with point 6
// and normal 3 is stored as 15, 36.
TEST(StoredFaceFromSolidFace, TrianglesAndStripsBecomeTheTwoTriangulatedKinds) {
    using namespace solidface;
    // In the size list, triangles take one word, their count, while strips take their count
    // followed by one vertex count per strip. Two triangles and a strip of 4 thus give {2, 1, 4},
    // and the kind bits combine as 0x0002 | 0x0008 = 0x000A.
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
            // Point and normal differ at each corner here, so an entry with the two swapped, or
            // with the wrong base added, would show up. The first triangle uses equal numbers and
            // shows only the bases.
            AddTriangle(face, 9, 9, 6, 3, 12, 0);
        }
        if (c.strip) {
            AddStrip(face, {{0, 0}, {3, 3}, {6, 6}, {9, 9}});
        }
        RkStoredSCalcTessData target;
        // Just large enough for this face: the highest point index is 30 + 12 = 42 and uses floats
        // 42 to 44 of 45, and the highest normal index is 12 + 9 = 21 and uses floats 21 to 23 of
        // 24.
        SizeTarget(target, 15, 8);
        // An earlier face's triangle: this face's run starts after it.
        Fill(target.triangulatedIndices, {12u, 30u, 15u, 33u, 18u, 36u});
        // The earlier record has to account for the six entries already in the index array: one
        // triangle is three corners of two entries each. The new face's start is then expected at
        // 6.
        target.faces.Append(RkAnySolidFaceTessData());
        target.faces.data[0].usedEntities = 0x0002;
        Fill(target.faces.data[0].triangulatedSizes, {1u});
        const RkAnySolidFaceTessData& record = Record(target, face, 30, 12);
        EXPECT_EQ(record.usedEntities, c.kinds);
        EXPECT_EQ(Values(record.triangulatedSizes), c.sizes);
        EXPECT_EQ(record.startTriangulated, 6u);
        // The slice runs to the end of the array, so surplus entries fail the comparison too, not
        // just wrong ones.
        EXPECT_EQ(Slice(target.triangulatedIndices, 6, target.triangulatedIndices.size - 6), c.entries);
        EXPECT_TRUE(storedtest::StoredLayoutHolds(target));
    }
}

TEST(StoredFaceFromSolidFace, StripesOfTheFirstListBecomeWiresWithEdgeNumbersAndFlags) {
    using namespace solidface;
    // The three stripes form one loop: each starts at the point where the one before ended, and
    // the last returns to 0. Shared points are stored once per wire, which gives 5 + 2 + 7 = 14
    // entries.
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
    // The low 14 bits of a word hold the point count. Kind 2 adds 0x4000, and the last wire of a
    // loop adds 0x8000, so the seven-point stripe that ends the loop becomes 0x8007.
    EXPECT_EQ(Values(record.wireSizes), (std::vector<std::uint16_t>{5, 0x4002, 0x8007}));
    EXPECT_EQ(Values(record.wireEdgeNumbers), (std::vector<std::uint32_t>{40, 41, 0xFFFFFFFF}));
    // List 2 stands in only for an empty list 1; list 3 is never read.
    EXPECT_EQ(target.wireIndices.size, 2u + 14u);
    EXPECT_EQ(Slice(target.wireIndices, 2, 14),
              (std::vector<std::uint32_t>{0, 3, 6, 9, 12, 12, 15, 15, 18, 21, 24, 27, 30, 0}));
    // The second run's start is set even though that run is empty: two entries from before plus 14
    // from the first run make 16.
    EXPECT_EQ(record.startExtraWire, 16u);
    EXPECT_EQ(record.extraWireSizes.size, 0u);
    // Wires set no bit in the used kinds, which here would report triangulated entities only.
    EXPECT_EQ(record.usedEntities, 0u);
    EXPECT_EQ(record.startTriangulated, 0u);
}

TEST(StoredFaceFromSolidFace, AnEmptyFirstListTakesTheSecondAndTheSecondRunFollowsTheFirst) {
    using namespace solidface;
    // The first list is left empty so that the fill has to fall back on loopStripes. The fill
    // writes that choice back into the source face, which is why the helper takes the face by
    // non-const reference.
    RkSolidFaceTessData face;
    AddLoop(face.loopStripes, {Stripe({0, 3}, 1, 7), Stripe({3, 6, 0}, 1, 8)});
    AddLoop(face.auxStripes2, {Stripe({9, 12, 15})});
    AddLoop(face.fillStripes, {Stripe({18, 21, 24}, 2, 9)});
    RkStoredSCalcTessData target;
    SizeTarget(target, 9, 1);
    const RkAnySolidFaceTessData& record = Record(target, face, 0, 0);
    // A fatal check, because the lines below index element 0 and would read outside an empty
    // array.
    ASSERT_EQ(face.loopStripesAlt.size, 1u);
    EXPECT_EQ(face.loopStripesAlt.data[0].stripes.size, 2u);
    // Comparing addresses shows that both lists refer to the same stripe objects, so a later
    // change to a stripe would be seen through either list.
    EXPECT_EQ(face.loopStripesAlt.data[0].stripes.data[1].GetPointer(),
              face.loopStripes.data[0].stripes.data[1].GetPointer());
    EXPECT_EQ(Values(record.wireSizes), (std::vector<std::uint16_t>{2, 0x8003}));
    EXPECT_EQ(Values(record.wireEdgeNumbers), (std::vector<std::uint32_t>{7, 8}));
    // No flags and no edge numbers in the second run, whatever the kind.
    EXPECT_EQ(Values(record.extraWireSizes), (std::vector<std::uint16_t>{3, 3}));
    // The two runs share one index array without a gap: wires of 2 and 3 points put the second run
    // 5 entries after the first. Inside it, the stripe from auxStripes2 comes before the one from
    // fillStripes.
    EXPECT_EQ(record.startExtraWire, record.startWire + 5);
    EXPECT_EQ(Slice(target.wireIndices, 5, 6), (std::vector<std::uint32_t>{9, 12, 15, 18, 21, 24}));
    EXPECT_TRUE(storedtest::StoredLayoutHolds(target));
}

TEST(StoredFaceFromSolidFace, StripesLongerThanASizeWordBecomeConsecutiveWires) {
    using namespace solidface;
    // The two top bits of a size word are flags, so a wire holds at most 0x3FFF points. A split
    // repeats the joint point: of 0x4000 points, the first wire takes 0 to 0x3FFE and the second
    // takes 0x3FFE and 0x3FFF, two points. Each full wire thus advances by 0x3FFE, and 2 * 0x3FFE
    // + 2 points need three wires.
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
            // Cycling through 100 points keeps the highest index at 297, inside the 300 floats of
            // the target. Neighbouring values still differ, so a lost or doubled joint changes the
            // sequence compared at the end.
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
            // Drops the two words of the second loop, whose stripes are too short to be split, and
            // leaves just those of the long stripe.
            own.resize(own.size() - 2);
            // Edge numbers run parallel to the size words, one per wire and not one per stripe, so
            // the pieces of a split stripe each repeat its number, 5.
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
            // The flag bits must be masked off first; with 0x8000 left in, a closing wire of 2
            // points would be read as 32770 points.
            const std::uint32_t count = own[w] & 0x3FFFu;
            for (std::uint32_t k = (w == 0 ? 0 : 1); k < count; ++k) {
                walked.push_back(target.wireIndices.data[at + k]);
            }
            // Moves on by the full count, joint included: the repeated point is skipped in the
            // comparison but does occupy an entry.
            at += count;
        }
        EXPECT_EQ(walked, points);
        EXPECT_TRUE(storedtest::StoredLayoutHolds(target));
    }
}

TEST(StoredFaceFromSolidFace, APointMapRenumbersPointsButNeverNormals) {
    using namespace solidface;
    // The map is looked up by point number, the float index divided by three, and the result is
    // multiplied back. Point index 12 is point 4, which maps to 1 and is stored as 3; index 6 is
    // point 2, which stays 6. The normals 3, 6 and 0 come out unchanged.
    RkSolidFaceTessData face;
    AddTriangle(face, 12, 3, 0, 6, 6, 0);
    AddLoop(face.loopStripesAlt, {Stripe({12, 0})});
    RkgArray<std::uint32_t> map;
    // 0xFFFFFFFF marks a dropped point. Points 1 and 3 are dropped here, and neither the triangle
    // nor the stripe refers to them. Normal index 3 would hit such a slot if normals went through
    // the map.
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
    // Entries already present in the target make the starts visible: with nothing to add, they are
    // still set to the current array sizes, 3 and 6, and the arrays don't grow.
    Fill(target.wireIndices, {0u, 3u, 6u});
    Fill(target.triangulatedIndices, {0u, 0u, 0u, 3u, 0u, 6u});
    RkAnySolidFaceTessData record;
    // Stale values are put in beforehand to tell replaced fields from kept ones: the two line
    // attributes must give way to the single style index 17, while the colours and the texture
    // index count must survive.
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
    // An empty map means no renumbering, so the first case can raise only because of its stripe.
    // In the second, point index 6 is point 2, one past a map of two slots.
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

// ---- Poly data ----

namespace {

using storedtest::Values;

// All three corners share the normal n, so a test can tell from the normal entries which triangle
// they came from.
TriangleIndices TriangleOf(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t n) {
    TriangleIndices t;
    t.SetPoints(a, b, c);
    t.SetNormals(n, n, n);
    return t;
}

RkTriangleFan FanOf(std::uint32_t vertices) {
    RkTriangleFan fan;
    for (std::uint32_t k = 0; k < vertices; ++k) {
        fan.Indices.Append(PointNormalIndex{3 * k, 0});
    }
    return fan;
}

// Builds a fan or strip over points 0, 3, 6 and so on. With no normal floats the entity carries
// none, for cases where a face supplies the normal or the test appends its own; otherwise the
// values count up from 0 and can be told apart.
template <class Entity>
Entity OneNormalOf(std::uint32_t vertices, std::uint32_t normalFloats) {
    Entity entity;
    for (std::uint32_t k = 0; k < vertices; ++k) {
        entity.PointIndices.Append(3 * k);
    }
    for (std::uint32_t f = 0; f < normalFloats; ++f) {
        entity.Normals.Append(static_cast<float>(f));
    }
    return entity;
}

// A record filled over an empty surface tessellation whose normal array
// holds `normals` floats, the counter equal to them.
struct Filled {
    // Keeps the tessellation and its normal counter together, since the fill takes both and
    // advances the counter by three for each normal it appends.
    RkStoredSRawTessData tessellation;
    std::uint32_t counter = 0;
};

void Fill(Filled& out, const RkPolyBrepData& source, std::uint32_t pointBase, std::uint32_t normalBase,
          std::uint8_t split) {
    const std::uint32_t ids[3] = {4, 5, 6};
    out.counter = out.tessellation.normals.size - normalBase;
    // The fatal assertion requires a function returning void, hence the out parameter. The
    // constants are found again in the record: 9 as the line attribute, 3 as the behaviour and the
    // three ids as the carried words.
    ASSERT_EQ(out.tessellation.face.SetFromPolyBrepData(out.tessellation, source, 9, 3, ids, pointBase, normalBase,
                                                        out.counter, split),
              0);
}

}  // namespace

TEST(StoredFaceFilling, PolyDataEntitiesInTheTriangulatedLayout) {
    // Two triangles over bases 9 and 6: every corner (6 + n, 9 + p).
    RkPolyBrepData triangles;
    triangles.Triangles.Append(TriangleOf(0, 3, 6, 0));
    triangles.Triangles.Append(TriangleOf(3, 6, 9, 3));
    // Comes after the lists are filled, since the flag is computed from what they hold; an entity
    // appended later would not be reflected in it.
    triangles.ComputeUsedEntitiesFlag();
    Filled two;
    Fill(two, triangles, 9, 6, 1);
    const RkAnySolidFaceTessData& r = two.tessellation.face;
    EXPECT_EQ(r.usedEntities, 0x0002);
    EXPECT_EQ(Values(r.triangulatedSizes), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(Values(two.tessellation.triangulatedIndices),
              (std::vector<std::uint32_t>{6, 9, 6, 12, 6, 15, 9, 12, 9, 15, 9, 18}));
    EXPECT_EQ(Values(r.lineAttributes), (std::vector<std::uint16_t>{9}));
    EXPECT_EQ(r.behaviour, 3);
    EXPECT_EQ(r.carriedWords[2], 6u);

    // One-normal triangle (0, 0, 1): its normal first, then its points.
    RkPolyBrepData one;
    TriangleOneNormal t;
    t.SetPoints(0, 3, 6);
    t.SetNormal(0.0f, 0.0f, 1.0f);
    one.TrianglesOneNormal.Append(t);
    one.ComputeUsedEntitiesFlag();
    Filled oneNormal;
    Fill(oneNormal, one, 0, 0, 1);
    // A one-normal triangle takes four entries instead of six: the index where its normal was
    // appended, here 0, and then three points.
    EXPECT_EQ(Values(oneNormal.tessellation.triangulatedIndices), (std::vector<std::uint32_t>{0, 0, 3, 6}));
    EXPECT_EQ(Values(oneNormal.tessellation.normals), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(oneNormal.counter, 3u);
}

TEST(StoredFaceFilling, OneNormalFansAndStripsByTheirNormalArrays) {
    // The length of the normal array decides the form of a four-vertex fan. Three floats are one
    // shared normal: the size word gets 0x40000000 and the run is 1 + 4 = 5 entries. Twelve floats
    // are a normal per vertex: no flag, and 4 * 2 = 8 entries.
    const struct {
        std::uint32_t normalFloats;
        std::uint32_t sizeWord;
        std::uint32_t entries;
        std::uint32_t counter;
    } cases[] = {{3, 4u | 0x40000000u, 5, 3}, {12, 4, 8, 12}};
    for (const auto& c : cases) {
        RkPolyBrepData fans;
        fans.FansOneNormal.Append(OneNormalOf<RkTriangleFanNoNormal>(4, c.normalFloats));
        fans.ComputeUsedEntitiesFlag();
        Filled f;
        Fill(f, fans, 0, 0, 1);
        EXPECT_EQ(Values(f.tessellation.face.triangulatedSizes), (std::vector<std::uint32_t>{1, c.sizeWord}));
        EXPECT_EQ(f.tessellation.triangulatedIndices.size, c.entries);
        EXPECT_EQ(f.counter, c.counter);
        EXPECT_EQ(f.tessellation.normals.size, c.counter) << "every normal appended behind its index";
        // The fan uses points 0, 3, 6 and 9, so twelve coordinate floats are put in place before
        // the layout is checked.
        f.tessellation.coordinates = RkgArray<float>(12);
        EXPECT_TRUE(storedtest::StoredLayoutHolds(f.tessellation));
    }
    // A 7-float normal array is neither form: raised before anything changes.
    RkPolyBrepData bad;
    bad.StripsOneNormal.Append(OneNormalOf<RkTriangleStripeNoNormal>(4, 7));
    bad.ComputeUsedEntitiesFlag();
    RkStoredSRawTessData target;
    std::uint32_t counter = 0;
    const std::uint32_t ids[3] = {0, 0, 0};
    // Called directly, because the helper asserts a zero result. The line attributes, still empty
    // afterwards, show that the raise comes before the face fields are set as well as before the
    // arrays grow.
    EXPECT_THROW(target.face.SetFromPolyBrepData(target, bad, 0, 1, ids, 0, 0, counter, 1), RkStrongAssertFailed);
    EXPECT_EQ(target.triangulatedIndices.size, 0u);
    EXPECT_EQ(target.normals.size, 0u);
    EXPECT_EQ(target.face.lineAttributes.size, 0u);
}

TEST(StoredFaceFilling, PolyFacesSplitOrLeftOut) {
    const auto triangulated = [](std::uint32_t triangles, std::uint32_t fanVertices) {
        RkPolyFace face;
        face.Triangulation = new RkTessDataTriangulated;
        for (std::uint32_t i = 0; i < triangles; ++i) {
            face.Triangulation->Triangles.Append(TriangleOf(0, 3, 6, 0));
        }
        if (fanVertices != 0) {
            face.Triangulation->Fans.Append(FanOf(fanVertices));
        }
        return face;
    };
    struct Case {
        const char* name;
        bool plainTriangle;
        std::uint32_t faceTriangles;
        std::uint32_t faceFan;
        std::uint8_t split;
        std::uint16_t kinds;
        std::vector<std::uint32_t> words;
        std::uint32_t entries;
    };
    // Split, the entities of the poly faces join the ordinary lists: 3 triangles and a fan of 5
    // take 3 * 6 + 5 * 2 = 28 entries. Unsplit, the poly faces leave only bit 0x0001 and add no
    // words or entries. A plain triangle is counted with the split ones, 1 + 2 = 3.
    const Case cases[] = {
        {"poly faces only, split", false, 3, 5, 1, 0x0006, {3, 1, 5}, 28},
        {"poly faces only, unsplit", false, 3, 5, 0, 0x0001, {}, 0},
        {"triangle and a poly face, split", true, 2, 0, 1, 0x0002, {3}, 18},
        {"triangle and a poly face, unsplit", true, 2, 0, 0, 0x0003, {1}, 6},
    };
    for (const Case& c : cases) {
        RkPolyBrepData data;
        if (c.plainTriangle) {
            data.Triangles.Append(TriangleOf(9, 12, 15, 3));
        }
        data.PolyFaces.Append(triangulated(c.faceTriangles, c.faceFan));
        data.PolyFaces.Append(RkPolyFace());  // no triangulation: adds nothing
        data.ComputeUsedEntitiesFlag();
        Filled f;
        Fill(f, data, 0, 0, c.split);
        EXPECT_EQ(f.tessellation.face.usedEntities, c.kinds) << c.name;
        EXPECT_EQ(Values(f.tessellation.face.triangulatedSizes), c.words) << c.name;
        EXPECT_EQ(f.tessellation.triangulatedIndices.size, c.entries) << c.name;
        if (c.plainTriangle && c.entries != 0) {
            // Slot 1 is the point of the first corner. The plain triangle starts at point 9 and
            // the poly face's triangles at point 0, so this value tells which was written first.
            EXPECT_EQ(f.tessellation.triangulatedIndices.data[1], 9u) << c.name << ": the plain triangle first";
        }
    }
    // One-normal poly face with a strip of 4: a single-normal strip with the
    // face's normal, appended once.
    RkPolyBrepData oneNormal;
    RkPolyFaceNoNormal face;
    face.Normal[2] = 1.0f;
    face.Triangulation = new RkTessDataTriangulatedNoNormal;
    // The strip has no normals of its own, so the normal of its face is used. It is written in the
    // flagged single-normal form, with normal index 0 ahead of the four points.
    face.Triangulation->Strips.Append(OneNormalOf<RkTriangleStripeNoNormal>(4, 0));
    oneNormal.PolyFacesOneNormal.Append(face);
    oneNormal.ComputeUsedEntitiesFlag();
    Filled s;
    Fill(s, oneNormal, 0, 0, 1);
    EXPECT_EQ(s.tessellation.face.usedEntities, 0x0080);
    EXPECT_EQ(Values(s.tessellation.face.triangulatedSizes), (std::vector<std::uint32_t>{1, 4u | 0x40000000u}));
    EXPECT_EQ(Values(s.tessellation.triangulatedIndices), (std::vector<std::uint32_t>{0, 0, 3, 6, 9}));
    EXPECT_EQ(Values(s.tessellation.normals), (std::vector<float>{0, 0, 1}));
}

TEST(StoredFaceFilling, PolyFaceEntitiesCountedByKind) {
    RkPolyBrepData data;
    RkPolyFace face;
    face.Triangulation = new RkTessDataTriangulated;
    face.Triangulation->Triangles.Append(TriangleOf(0, 3, 6, 0));
    // An empty strip, like the empty fans below, still counts as one: entities are counted, not
    // their vertices. The face without a triangulation adds nothing.
    face.Triangulation->Strips.Append(RkTriangleStripe());
    data.PolyFaces.Append(face);
    data.PolyFaces.Append(RkPolyFace());
    RkPolyFaceNoNormal other;
    other.Triangulation = new RkTessDataTriangulatedNoNormal;
    other.Triangulation->Fans.Append(RkTriangleFanNoNormal());
    other.Triangulation->Fans.Append(RkTriangleFanNoNormal());
    data.PolyFacesOneNormal.Append(other);
    // Starting from 9 shows that the counts are overwritten, not added to. The order is triangles,
    // fans, strips for poly faces, then the same three for one-normal poly faces.
    std::uint32_t n[6] = {9, 9, 9, 9, 9, 9};
    data.SetUsedEntitiesFlag(kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal);
    CountPolyFaceEntities(data, n[0], n[1], n[2], n[3], n[4], n[5]);
    EXPECT_EQ(std::vector<std::uint32_t>(n, n + 6), (std::vector<std::uint32_t>{1, 0, 1, 0, 2, 0}));
    // The flag decides which faces are visited. The one-normal faces are still in the data, but
    // without their bit the two fans counted before drop to 0.
    data.SetUsedEntitiesFlag(kPolyBrepPolyFaces);
    CountPolyFaceEntities(data, n[0], n[1], n[2], n[3], n[4], n[5]);
    EXPECT_EQ(std::vector<std::uint32_t>(n, n + 6), (std::vector<std::uint32_t>{1, 0, 1, 0, 0, 0}));
}

TEST(StoredFaceFilling, RawFillOfTwoTrianglesAndAOneNormalFan) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    storedtest::Fill(pool->Coordinates, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    storedtest::Fill(pool->NormalCoordinates, {0, 0, 1, 0, 0, -1});
    // The addresses are saved before the fill, because afterwards the pool has given up its arrays
    // and they could no longer be read from it.
    const float* const points = pool->Coordinates.data;
    const float* const normals = pool->NormalCoordinates.data;
    RkPolyBrepData data(RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer()), 0.01);
    data.Triangles.Append(TriangleOf(0, 3, 6, 0));
    data.Triangles.Append(TriangleOf(0, 6, 9, 3));
    // The helper would write 0, 1, 2 as the normal, so the fan is made without one and a unit
    // normal is appended by hand.
    RkTriangleFanNoNormal fan = OneNormalOf<RkTriangleFanNoNormal>(4, 0);
    fan.Normals.Append(0.0f);
    fan.Normals.Append(0.0f);
    fan.Normals.Append(1.0f);
    data.FansOneNormal.Append(fan);
    data.ComputeUsedEntitiesFlag();
    RkStoredSRawTessData raw;
    ASSERT_EQ(raw.SetFromPolyBrepData(0xFFFF, data, 1), 0u);
    EXPECT_EQ(raw.coordinates.data, points) << "the pool's storage is taken";
    // Compared after the fan's normal has gone in, so this also expects the append from 6 to 9
    // floats to have left the array where it was.
    EXPECT_EQ(raw.normals.data, normals);
    EXPECT_EQ(pool->Coordinates.size, 0u);
    EXPECT_EQ(raw.face.usedEntities, 0x0042);
    EXPECT_EQ(Values(raw.face.triangulatedSizes), (std::vector<std::uint32_t>{2, 1, 4u | 0x40000000u}));
    // Two triangles give twelve entries, with normals 0 and 3 from the pool. The fan then adds its
    // normal index 6, the first position behind the pool's six normal floats, and its four points.
    EXPECT_EQ(Values(raw.triangulatedIndices),
              (std::vector<std::uint32_t>{0, 0, 0, 3, 0, 6, 3, 0, 3, 6, 3, 9, 6, 0, 3, 6, 9}));
    EXPECT_EQ(raw.normals.size, 9u) << "the fan's normal behind the pool's two";
    EXPECT_EQ(Values(raw.face.lineAttributes), (std::vector<std::uint16_t>{0xFFFF}));
    EXPECT_EQ(raw.GetNumberOfTriangulatedEntries(), 3u);
    // A fan of 4 vertices makes 4 - 2 = 2 triangles, which with the two plain ones gives 4.
    EXPECT_EQ(raw.GetNumberOfTriangles(), 4u);
    EXPECT_TRUE(storedtest::StoredLayoutHolds(raw));
}
