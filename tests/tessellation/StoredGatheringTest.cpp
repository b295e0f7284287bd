// A B-rep model's stored tessellation gathered from its face tessellations
// over one normalized pool, and its way back to the PRC form.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkTessellationIndexTable.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/StoredLayoutCheck.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

using storedtest::AddLoop;
using storedtest::Fill;
using storedtest::StoredLayoutHolds;
using storedtest::Values;

namespace {

// Point i of the pool is (i, i / 2, -i); normal j is (0, 0, 1) turned by j
// degrees about x, so every point and normal is told apart by its value.
RkgCountedPtr<RkNormalizedPoolOfPoints> Pool(std::uint32_t points, std::uint32_t normals) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    for (std::uint32_t i = 0; i < points; ++i) {
        // Point i begins at float index 3 * i. The z of point 0 is -0.0f, which still compares
        // equal to the 0 written in expected values.
        pool->AddPoint(static_cast<float>(i), 0.5f * static_cast<float>(i), -static_cast<float>(i));
    }
    for (std::uint32_t j = 0; j < normals; ++j) {
        // Normal j goes in as (0, j / 100, 1), for example (0, 0.03, 1) for j = 3. The tests read
        // the normals back from the pool and do not rely on these literals.
        pool->AddNormal(0.0f, static_cast<float>(j) / 100.0f, 1.0f);
    }
    return pool;
}

// Takes vertex numbers and stores float offsets, so vertex 2 becomes index 6. The edge number
// stays -1 for stripes to which the test assigns no edge.
RkgCountedPtr<RkStripe> Stripe(const std::vector<std::uint32_t>& vertices, std::int32_t edge = -1) {
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    for (const std::uint32_t v : vertices) {
        stripe->pointIndices.Append(3 * v);
    }
    stripe->edgeIndex = edge;
    return stripe;
}

// A face described by vertex numbers (point and normal alike).
struct FaceShape {
    // The members are filled by position, so a case reaches a later list by giving empty braces
    // for the earlier ones: {{}, {}, {}, {4, 2}} sets list2 alone.
    std::vector<std::vector<std::uint32_t>> triangles = {};
    std::vector<std::vector<std::uint32_t>> strips = {};
    std::vector<std::uint32_t> list1 = {};
    std::vector<std::uint32_t> list2 = {};
    std::vector<std::uint32_t> list5 = {};
};

RkgCountedPtr<RkSolidFaceTessData> MakeFace(const FaceShape& shape) {
    RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData);
    for (const auto& t : shape.triangles) {
        TriangleIndices triangle;
        for (int k = 0; k < 3; ++k) {
            // The point and the normal get the same offset, so a pool for these faces needs at
            // least as many normals as the highest vertex number requires.
            triangle.corners[k] = {3 * t[k], 3 * t[k]};
        }
        face->triangles.Append(triangle);
    }
    for (const auto& s : shape.strips) {
        RkTriangleStripe strip;
        for (const std::uint32_t v : s) {
            strip.Indices.Append({3 * v, 3 * v});
        }
        face->triangleStrips.Append(strip);
    }
    // An empty list adds no loop at all. The face then has a list of size 0, not a list with one
    // empty loop, and the case where list 2 replaces list 1 depends on that.
    if (!shape.list1.empty()) {
        AddLoop(face->loopStripesAlt, {Stripe(shape.list1, 1)});
    }
    if (!shape.list2.empty()) {
        AddLoop(face->loopStripes, {Stripe(shape.list2, 2)});
    }
    if (!shape.list5.empty()) {
        AddLoop(face->fillStripes, {Stripe(shape.list5)});
    }
    return face;
}

// Keeps the input and the object to be filled together, so that a test can inspect what the fill
// did to either side.
struct Gathered {
    RkgCountedPtr<RkArrayOfTessData> results{new RkArrayOfTessData};
    RkgCountedPtr<RkCalcArrayOfSolidFaceTessData> stored{new RkCalcArrayOfSolidFaceTessData};
};

// Builds the input of a gathering: the shared pool and one entry for each face. A missing shape
// becomes a null entry, which keeps the numbering of the faces behind it. The pool may be null for
// the failure cases.
Gathered Over(RkPoolOfPoints* pool, const std::vector<std::optional<FaceShape>>& faces) {
    Gathered g;
    g.results->SetPoolOfPoints(pool);
    for (const auto& face : faces) {
        // The temporary that MakeFace returns lives until the end of the full expression, so the
        // face is still held while the second counted pointer is made from its raw pointer.
        g.results->Items.Append(face ? RkgCountedPtr<RkTessData>(MakeFace(*face).GetPointer())
                                     : RkgCountedPtr<RkTessData>());
    }
    return g;
}

// Reads three floats from the index on without a bounds check; the caller must know that index + 2
// lies inside the array.
std::vector<float> At(const float* values, std::uint32_t index) {
    return {values[index], values[index + 1], values[index + 2]};
}

// Every index of the records names the pool point (or normal) the face
// named: the gathered value equals the pool's value at the source index.
void ExpectSameGeometry(const RkStoredSTessData& stored, const std::vector<float>& poolPoints,
                        const std::vector<float>& poolNormals, const RkArrayOfTessData& results) {
    // Unused points may have been dropped, so indices cannot be compared directly. Each stored
    // index is resolved to its three floats and held against the floats the source index named
    // before the fill.
    std::uint32_t count = 0;
    const RkAnySolidFaceTessData* records = stored.GetFaceRecords(count);
    // A failed ASSERT leaves only this helper. The calling test goes on with its next statement.
    ASSERT_EQ(count, results.Items.size);
    for (std::uint32_t f = 0; f < count; ++f) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[f].GetPointer());
        // Null entries have no source indices to compare; the test itself checks that their
        // records are empty.
        if (face == nullptr) {
            continue;
        }
        // The cursor starts at the record's own offset and not at the end of the previous face, so
        // a wrong start shows up as wrong geometry.
        std::uint32_t at = records[f].startTriangulated;
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            for (const PointNormalIndex& corner : face->triangles.data[t].corners) {
                // The stored pair has the normal first, so it is read before the point. The cursor
                // runs on through the triangles and then the strips.
                const std::uint32_t n = stored.triangulatedIndices.data[at++];
                const std::uint32_t p = stored.triangulatedIndices.data[at++];
                EXPECT_EQ(At(stored.normals.data, n), At(poolNormals.data(), corner.normal)) << f;
                EXPECT_EQ(At(stored.coordinates.data, p), At(poolPoints.data(), corner.point)) << f;
            }
        }
        for (std::uint32_t s = 0; s < face->triangleStrips.size; ++s) {
            const RkgArray<PointNormalIndex>& strip = face->triangleStrips.data[s].Indices;
            for (std::uint32_t v = 0; v < strip.size; ++v) {
                // Steps over the strip vertex's normal index; for strips only the points are
                // compared here.
                at++;
                const std::uint32_t p = stored.triangulatedIndices.data[at++];
                EXPECT_EQ(At(stored.coordinates.data, p), At(poolPoints.data(), strip.data[v].point)) << f;
            }
        }
        std::uint32_t wire = records[f].startWire;
        // Wires lie in the shared array with list 1 before list 5. List 2 needs no visit of its
        // own: where it stood in for an empty list 1, the fill has already moved it there.
        for (const RkgArray<RkArrayOfStripes>* list : {&face->loopStripesAlt, &face->fillStripes}) {
            for (std::uint32_t l = 0; l < list->size; ++l) {
                for (std::uint32_t j = 0; j < list->data[l].stripes.size; ++j) {
                    const RkStripe& stripe = *list->data[l].stripes.data[j];
                    for (std::uint32_t k = 0; k < stripe.pointIndices.size; ++k) {
                        const std::uint32_t p = stored.wireIndices.data[wire++];
                        // Stops before an index that was never renumbered, such as 0xFFFFFFFD, is
                        // used to read far outside the coordinates.
                        ASSERT_LT(p, stored.coordinates.size) << f;
                        EXPECT_EQ(At(stored.coordinates.data, p), At(poolPoints.data(), stripe.pointIndices.data[k]));
                    }
                }
            }
        }
    }
}

}  // namespace

TEST(StoredGathering, FacesOverOnePoolBecomeOneStoredTessellation) {
    const struct {
        const char* name;
        std::uint32_t points;
        std::vector<std::optional<FaceShape>> faces;
        // The number of different points named by triangles, strips or wires. With the triangle 0,
        // 1, 2 and the wire 2, 5, 0 these are 0, 1, 2 and 5, so 4.
        std::uint32_t used;
        // The face indices come out as they went in.
        bool sameIndices;
        // The coordinates are the pool's own storage.
        bool poolStorage;
    } cases[] = {
        {"every point used in order", 5, {FaceShape{{{0, 1, 2}}, {{1, 2, 3, 4}}}}, 5, true, false},
        {"unused points between used ones", 7, {FaceShape{{{0, 2, 4}}}, FaceShape{{}, {{4, 6, 2}}}}, 4, false, false},
        {"no face uses a point", 4, {FaceShape{}, std::nullopt}, 0, true, true},
        {"a null entry keeps its place", 4, {std::nullopt, FaceShape{{{3, 1, 2}}}, std::nullopt}, 3, false, false},
        // Points only a wire of list 1, or of list 5, uses are kept
        // (they would have become 0xFFFFFFFD).
        {"a point of list 1 only", 6, {FaceShape{{{0, 1, 2}}, {}, {2, 5, 0}}}, 4, false, false},
        {"a point of list 5 only", 6, {FaceShape{{{0, 1, 2}}, {}, {}, {}, {4, 1}}}, 4, false, false},
        {"list 2 in place of an empty list 1", 5, {FaceShape{{}, {}, {}, {4, 2}}}, 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = Pool(c.points, c.points);
        // Values and addresses are recorded before the fill, because it empties the pool's normals
        // and, in one case, its coordinates too.
        const std::vector<float> poolPoints = Values(pool->Coordinates);
        const std::vector<float> poolNormals = Values(pool->NormalCoordinates);
        const float* const coordinateStorage = pool->Coordinates.data;
        const float* const normalStorage = pool->NormalCoordinates.data;
        Gathered g = Over(pool.GetPointer(), c.faces);
        g.results->BoundingSphere.center = Point3(1, 2, 3);
        g.results->BoundingSphere.radius = 9.5;
        ASSERT_EQ(g.stored->SetFromArrayOfTessData(*g.results), 0u);
        const RkCalcArrayOfSolidFaceTessData& s = *g.stored;
        EXPECT_EQ(s.faces.size, c.faces.size());
        EXPECT_TRUE(StoredLayoutHolds(s));
        ExpectSameGeometry(s, poolPoints, poolNormals, *g.results);
        // The normals always move; the coordinates only when no point is used.
        EXPECT_EQ(s.normals.data, normalStorage);
        EXPECT_EQ(Values(s.normals), poolNormals);
        EXPECT_EQ(pool->NormalCoordinates.size, 0u);
        EXPECT_EQ(s.coordinates.data == coordinateStorage, c.poolStorage);
        // With 7 points of which 4 are used, the pool keeps its 21 floats and the stored form gets
        // a new array of 12. If no point is used, the whole array moves: the pool is left with 0
        // floats and the stored form has them all.
        EXPECT_EQ(pool->Coordinates.size, c.poolStorage ? 0u : 3 * c.points);
        EXPECT_EQ(s.coordinates.size, c.poolStorage ? 3 * c.points : 3 * c.used);
        // Equal coordinates are expected in two situations: all points are used, so packing drops
        // none, or none is used, so the array moves as it is.
        if (c.sameIndices) {
            EXPECT_EQ(Values(s.coordinates), poolPoints);
        }
        for (std::uint32_t f = 0; f < c.faces.size(); ++f) {
            if (!c.faces[f]) {
                // A null entry still gets a record, so face numbers stay valid, but the record
                // holds no entities, wires or attributes.
                const RkAnySolidFaceTessData& empty = s.faces.data[f];
                EXPECT_EQ(empty.usedEntities, 0u);
                EXPECT_EQ(empty.lineAttributes.size, 0u);
                EXPECT_EQ(empty.wireSizes.size, 0u);
                EXPECT_EQ(empty.triangulatedSizes.size, 0u);
            }
        }
        // The array's own sphere, set as given.
        EXPECT_EQ(s.boundingSphere.radius, 9.5);
        EXPECT_EQ(s.boundingSphere.center.z, 3.0);
    }
}

TEST(StoredGathering, UnusedPointsArePackedAndIndicesRenumbered) {
    // Points 0, 2, 4 and 6 of seven: new numbers 0, 1, 2, 3.
    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = Pool(7, 7);
    // The strip names its points out of order, as 4, 6, 2. The new numbers must follow the order
    // of the points in the pool, not the order of their first use.
    Gathered g = Over(pool.GetPointer(), {FaceShape{{{0, 2, 4}}}, FaceShape{{}, {{4, 6, 2}}}});
    ASSERT_EQ(g.stored->SetFromArrayOfTessData(*g.results), 0u);
    // Point 2 is (2, 1, -2) and moves from float index 6 to 3, point 4 from 12 to 6, and point 6
    // from 18 to 9.
    EXPECT_EQ(Values(g.stored->coordinates),
              (std::vector<float>{0, 0, 0, 2, 1, -2, 4, 2, -4, 6, 3, -6}));
    // Normals keep their numbers: (normal, point) pairs.
    EXPECT_EQ(Values(g.stored->triangulatedIndices),
              (std::vector<std::uint32_t>{0, 0, 6, 3, 12, 6, 12, 6, 18, 9, 6, 3}));
}

TEST(StoredGathering, PoolsThatCannotBeGatheredAndFilledObjectsAnswerFailure) {
    // Makes a pool of the base class, which has a point but is not the normalized kind that the
    // gathering takes.
    const auto plain = [] {
        RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
        pool->AddPoint(0, 0, 0);
        return pool;
    };
    // In these cases the fill answers 0xFFFFFFFF, which is to be told apart from the out-of-range
    // indices of the next test, where it throws.
    const struct {
        const char* name;
        RkgCountedPtr<RkPoolOfPoints> pool;
        bool filled;
        bool foreignEntry;
    } cases[] = {
        {"no pool", RkgCountedPtr<RkPoolOfPoints>(), false, false},
        {"a pool without points", RkgCountedPtr<RkPoolOfPoints>(Pool(0, 0).GetPointer()), false, false},
        {"a plain pool of points", plain(), false, false},
        // A second fill would rebuild the records over the first.
        {"an object that holds data", RkgCountedPtr<RkPoolOfPoints>(Pool(3, 3).GetPointer()), true, false},
        {"an entry that is no face tessellation", RkgCountedPtr<RkPoolOfPoints>(Pool(3, 3).GetPointer()), false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gathered g = Over(c.pool.GetPointer(), {FaceShape{{{0, 1, 2}}}});
        // The foreign entry comes after a good face, so the good face must not leave a record
        // behind when the whole gathering is refused.
        if (c.foreignEntry) {
            g.results->Items.Append(RkgCountedPtr<RkTessData>(new RkTessData));
        }
        if (c.filled) {
            // Coordinates alone are enough for the object to count as filled. The three fives must
            // survive the refusal.
            Fill(g.stored->coordinates, {5.0f, 5.0f, 5.0f});
        }
        // The pool is null in the first case, so its values are read only where there is one.
        const std::vector<float> before = c.pool ? Values(c.pool->Coordinates) : std::vector<float>();
        EXPECT_EQ(g.stored->SetFromArrayOfTessData(*g.results), 0xFFFFFFFFu);
        EXPECT_EQ(g.stored->faces.size, 0u);
        EXPECT_EQ(g.stored->normals.size, 0u);
        EXPECT_EQ(Values(g.stored->coordinates), (c.filled ? std::vector<float>{5, 5, 5} : std::vector<float>()));
        EXPECT_EQ(g.stored->triangulatedIndices.size, 0u);
        if (c.pool) {
            EXPECT_EQ(Values(c.pool->Coordinates), before);
        }
        // No sphere was set for these inputs, and after the refusal the radius is still negative,
        // so the failed call has not put one in.
        EXPECT_LT(g.results->BoundingSphere.radius, 0.0);
    }
}

TEST(StoredGathering, IndicesOutsideThePoolRaiseBeforeAnythingMoves) {
    const struct {
        const char* name;
        std::uint32_t point;
        // The pool has 3 points and 3 normals of 9 floats each, so the last valid offset is 6.
        // Offset 7 lies inside the array, but its third float would be number 9, one past the end.
        // Testing the offset against the size alone would let it through.
        std::uint32_t normal;
    } cases[] = {
        {"a point past the pool", 9, 0},
        {"a normal past the pool", 0, 9},
        {"a normal with fewer than three floats left", 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = Pool(3, 3);
        RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData);
        TriangleIndices triangle;
        triangle.corners[0] = {0, 0};
        triangle.corners[1] = {3, 3};
        // The bad corner comes last, after two good ones, so the fill meets it when part of the
        // face has already been looked at.
        triangle.corners[2] = {c.point, c.normal};
        face->triangles.Append(triangle);
        Gathered g;
        g.results->SetPoolOfPoints(pool.GetPointer());
        g.results->Items.Append(RkgCountedPtr<RkTessData>(face.GetPointer()));
        EXPECT_THROW(g.stored->SetFromArrayOfTessData(*g.results), RkStrongAssertFailed);
        // The exception must come before any array moves: the pool still has its 9 floats of each
        // kind and the stored object is empty, so the caller can go on using the pool.
        EXPECT_EQ(pool->Coordinates.size, 9u);
        EXPECT_EQ(pool->NormalCoordinates.size, 9u);
        EXPECT_EQ(g.stored->coordinates.size, 0u);
        EXPECT_EQ(g.stored->normals.size, 0u);
    }
}

TEST(StoredGathering, ABorrowingPoolKeepsItsStorage) {
    // The pool's arrays belong to another owner: they are copied, not taken.
    std::vector<float> points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    pool->Coordinates.Adopt(points.data(), 9, 9);
    pool->NormalCoordinates.Adopt(normals.data(), 9, 9);
    // Tells the fill that the arrays are not the pool's own. Without it the normals would be moved
    // out, and memory owned by the two vectors above would pass to the stored object.
    pool->BorrowedStorage = 1;
    // The case without used points matters because an owning pool would give its coordinate array
    // away there. One pool serves both passes, which works because the first leaves it unchanged.
    for (const bool used : {true, false}) {
        SCOPED_TRACE(used);
        Gathered g = Over(pool.GetPointer(), {used ? FaceShape{{{0, 1, 2}}} : FaceShape{}});
        ASSERT_EQ(g.stored->SetFromArrayOfTessData(*g.results), 0u);
        EXPECT_EQ(pool->Coordinates.data, points.data());
        EXPECT_EQ(pool->NormalCoordinates.data, normals.data());
        EXPECT_NE(g.stored->coordinates.data, points.data());
        EXPECT_NE(g.stored->normals.data, normals.data());
        // All three points are used in the first pass and the array is copied whole in the second,
        // so the coordinates equal the source in both.
        EXPECT_EQ(Values(g.stored->coordinates), points);
        EXPECT_EQ(Values(g.stored->normals), normals);
    }
}

// Two faces as a B-rep tessellator hands them over: edge numbers and the
// second wire run per record, one pair of index arrays for both.
TEST(StoredGathering, TwoSolidFacesShareTheIndexArraysExactly) {
    // Eight points but only two normals, at offsets 0 and 3, so point and normal offsets differ
    // and a swapped pair would show.
    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = Pool(8, 2);
    RkgCountedPtr<RkSolidFaceTessData> first(new RkSolidFaceTessData);
    first->styleIndex = 4;
    // Three stripes in one loop become three wires, with the closing bit on the third: 2, 2,
    // 0x8002. Their edge numbers 10, 11 and 12 are carried along in the same order.
    AddLoop(first->loopStripesAlt, {Stripe({0, 1}, 10), Stripe({1, 2}, 11), Stripe({2, 0}, 12)});
    // This stripe goes to the extra wires, which have sizes and a start of their own but share the
    // wire index array. Its size is a plain 3, without the closing bit.
    AddLoop(first->auxStripes2, {Stripe({3, 1, 2})});
    TriangleIndices t0;
    t0.corners[0] = {0, 0};
    // Corners are written with the point first and the normal second, the reverse of the pairs in
    // the stored index array.
    t0.corners[1] = {3, 0};
    t0.corners[2] = {6, 0};
    TriangleIndices t1;
    t1.corners[0] = {3, 3};
    t1.corners[1] = {9, 3};
    t1.corners[2] = {6, 3};
    first->triangles.Append(t0);
    first->triangles.Append(t1);
    RkgCountedPtr<RkSolidFaceTessData> second(new RkSolidFaceTessData);
    second->styleIndex = 5;
    RkTriangleStripe strip;
    for (const std::uint32_t v : {4u, 5u, 6u, 7u}) {
        strip.Indices.Append({3 * v, 3});
    }
    second->triangleStrips.Append(strip);
    AddLoop(second->loopStripes, {Stripe({4, 5, 7, 6, 4}, 20)});
    Gathered g;
    g.results->SetPoolOfPoints(pool.GetPointer());
    g.results->Items.Append(RkgCountedPtr<RkTessData>(first.GetPointer()));
    g.results->Items.Append(RkgCountedPtr<RkTessData>(second.GetPointer()));
    ASSERT_EQ(g.stored->SetFromArrayOfTessData(*g.results), 0u);
    const RkCalcArrayOfSolidFaceTessData& s = *g.stored;
    ASSERT_EQ(s.faces.size, 2u);
    EXPECT_TRUE(StoredLayoutHolds(s));
    const RkAnySolidFaceTessData& a = s.faces.data[0];
    const RkAnySolidFaceTessData& b = s.faces.data[1];
    EXPECT_EQ(a.usedEntities, 0x0002);
    EXPECT_EQ(Values(a.triangulatedSizes), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(Values(a.wireSizes), (std::vector<std::uint16_t>{2, 2, 0x8002}));
    EXPECT_EQ(Values(a.wireEdgeNumbers), (std::vector<std::uint32_t>{10, 11, 12}));
    EXPECT_EQ(Values(a.extraWireSizes), (std::vector<std::uint16_t>{3}));
    EXPECT_EQ(a.startWire, 0u);
    // The extra wires of a face follow its ordinary ones: 3 * 2 = 6 indices come before them.
    EXPECT_EQ(a.startExtraWire, 6u);
    EXPECT_EQ(Values(a.lineAttributes), (std::vector<std::uint16_t>{4}));
    EXPECT_EQ(b.usedEntities, 0x0008);
    // Loose triangles need one size, the count 2 of the first face. Strips are listed as their
    // number followed by the vertex count of each, here 1 and 4.
    EXPECT_EQ(Values(b.triangulatedSizes), (std::vector<std::uint32_t>{1, 4}));
    EXPECT_EQ(Values(b.wireSizes), (std::vector<std::uint16_t>{0x8005}));
    EXPECT_EQ(Values(b.wireEdgeNumbers), (std::vector<std::uint32_t>{20}));
    // The second face starts behind both wire runs of the first, at 6 + 3 = 9, and its 5 points
    // bring the total to 14.
    EXPECT_EQ(b.startWire, 9u);
    // Two triangles take 2 * 3 * 2 = 12 indices; the strip adds 4 * 2 = 8, which gives the 20
    // checked below.
    EXPECT_EQ(b.startTriangulated, 12u);
    EXPECT_EQ(s.wireIndices.size, 14u);
    EXPECT_EQ(s.triangulatedIndices.size, 20u);
    // The second face's list 2 became its list 1.
    EXPECT_EQ(second->loopStripesAlt.size, 1u);
}

// The gathered form goes to the PRC form marked calculated, and a PRC form
// with has-faces and that bit comes back as the gathered class.
TEST(StoredGathering, ThePrcFormIsMarkedCalculatedAndComesBackAsTheGatheredClass) {
    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = Pool(4, 4);
    Gathered g = Over(pool.GetPointer(), {FaceShape{{{0, 1, 2}}, {}, {0, 1, 2, 0}}, FaceShape{{{1, 3, 2}}}});
    ASSERT_EQ(g.stored->SetFromArrayOfTessData(*g.results), 0u);
    // A copy of the values, so that both the object read back and the source can be checked after
    // the two conversions.
    const std::vector<float> points = Values(g.stored->coordinates);
    RkGraphicsRequest request;
    // Asks the conversion to leave the stored object intact, which the last checks of this test
    // rely on.
    request.KeepStoredTessellation = 1;
    request.Flag = 0;
    RkgCountedPtr<RkBaseTessData> made;
    ASSERT_EQ(g.stored->MakeTessData(request, made), 0);
    ASSERT_TRUE(made);
    EXPECT_NE(made->GetFlags() & RkBaseTessData::kCalculated, 0);
    EXPECT_NE(made->GetFlags() & RkBaseTessData::kHasFaces, 0);
    RkgCountedPtr<RkAnyTessData> back;
    // The conversion chooses the class by the two flags checked above. Losing either of them on
    // the way would bring back a different stored class.
    ASSERT_EQ(ConvertToStoredTessellation(made.GetPointer(), back), 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetType(), kRkCalcArrayOfSolidFaceTessDataType);
    const auto& again = static_cast<const RkCalcArrayOfSolidFaceTessData&>(*back);
    EXPECT_EQ(again.faces.size, 2u);
    EXPECT_EQ(Values(again.coordinates), points);
    EXPECT_TRUE(StoredLayoutHolds(again));
    // Shared: the gathered object kept everything.
    EXPECT_EQ(g.stored->faces.size, 2u);
    EXPECT_EQ(Values(g.stored->coordinates), points);
}

// A read PRC mesh of one face (tess_tetra.prc's values) becomes a stored
// tessellation of one record through the reader's conversion.
TEST(StoredGathering, AReadTetrahedronBecomesAStoredTessellationOfOneRecord) {
    for (const bool hasFaces : {true, false}) {
        SCOPED_TRACE(hasFaces);
        // A new mesh for each pass, because the conversion takes the arrays out of the PRC record.
        RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData);
        Fill(mesh->Coordinates(), {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
        Fill(mesh->normals, {0, 0, -1, 0, -1, 0, -1, 0, 0, 0.57735f, 0.57735f, 0.57735f});
        // Four triangles with three (normal, point) pairs each, so 24 indices; all corners of one
        // triangle share a normal.
        Fill(mesh->triangulatedIndices, {0u, 0u, 0u, 6u, 0u, 3u, 3u, 0u, 3u, 3u, 3u, 9u,
                                         6u, 0u, 6u, 9u, 6u, 6u, 9u, 3u, 9u, 6u, 9u, 9u});
        Fill(mesh->wireIndices, {0u, 3u, 6u, 0u, 9u});
        mesh->SetFlags(hasFaces ? RkBaseTessData::kHasFaces : 0);
        RkFaceTessData face;
        face.usedEntities = 0x0002;
        Fill(face.triangulatedSizes, {4u});
        Fill(face.lineAttributes, {std::uint16_t{0}});
        // The two sizes cover the five wire indices: a closed loop 0, 3, 6, 0 with the closing
        // bit, then a wire of the single point 9.
        Fill(face.wireSizes, {std::uint16_t{4 | 0x8000}, std::uint16_t{1}});
        face.behaviour = 1;
        mesh->faceRecords.Append(face);
        RkgCountedPtr<RkAnyTessData> stored;
        ASSERT_EQ(ConvertToStoredTessellation(mesh.GetPointer(), stored), 0);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->GetType(), hasFaces ? 1000216u : 1000217u);
        // The raw form holds its one record in place of a record array.
        const RkAnySolidFaceTessData* records = stored->GetFace(0);
        ASSERT_NE(records, nullptr);
        // The array of records and the cast below belong to the surface form. The raw form, chosen
        // for a single face without the flag, is read through GetFace alone.
        if (hasFaces) {
            std::uint32_t count = 0;
            EXPECT_EQ(stored->GetFaceRecords(count), records);
            EXPECT_EQ(count, 1u);
            EXPECT_TRUE(StoredLayoutHolds(static_cast<const RkStoredSTessData&>(*stored)));
        }
        EXPECT_EQ(records[0].usedEntities, 0x0002);
        EXPECT_EQ(Values(records[0].triangulatedSizes), (std::vector<std::uint32_t>{4}));
        EXPECT_EQ(Values(records[0].lineAttributes), (std::vector<std::uint16_t>{0}));
        EXPECT_EQ(records[0].behaviour, 1);
        // The PRC record came without edge numbers, so the stored one gets the value for none,
        // once for each of its two wires.
        EXPECT_EQ(Values(records[0].wireEdgeNumbers), (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}));
        // The PRC record gave its arrays away.
        const RkFaceTessData& left = mesh->faceRecords.data[0];
        // Null data, and not just size 0, shows that the arrays changed hands. A later reader of
        // this PRC record finds no wires or triangles in it.
        EXPECT_EQ(left.lineAttributes.data, nullptr);
        EXPECT_EQ(left.vertexColors.data, nullptr);
        EXPECT_EQ(left.wireSizes.data, nullptr);
        EXPECT_EQ(left.triangulatedSizes.data, nullptr);
        EXPECT_EQ(left.triangulatedSizes.size + left.wireSizes.size + left.lineAttributes.size, 0u);
    }
}

// The reader's conversion picks the stored class as a poly B-rep model does.
TEST(StoredGathering, TheReaderConversionChoosesTheStoredClassByTheMeshFlags) {
    // The rules behind the table: both flags give the gathered class, a single face without
    // has-faces gives the raw one, and the other combinations give the surface form. The
    // calculated bit has no effect without has-faces.
    const struct {
        const char* name;
        std::uint8_t flags;
        std::uint32_t faces;
        std::uint32_t type;
    } cases[] = {
        {"one face without has-faces: raw", 0x00, 1, 1000217},
        {"has-faces, calculated: gathered", 0x03, 2, 1000213},
        {"has-faces, read", 0x01, 1, 1000216},
        {"several faces without has-faces", 0x00, 2, 1000216},
        {"calculated without has-faces", 0x02, 2, 1000216},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData);
        Fill(mesh->Coordinates(), {0, 0, 0, 1, 0, 0, 0, 1, 0});
        Fill(mesh->normals, {0, 0, 1});
        Fill(mesh->triangulatedIndices, {0u, 0u, 0u, 3u, 0u, 6u});
        for (std::uint32_t f = 0; f < c.faces; ++f) {
            RkFaceTessData face;
            // One record describes the single triangle; any further record stays empty and serves
            // only to raise the number of faces.
            if (f == 0) {
                face.usedEntities = 2;
                Fill(face.triangulatedSizes, {1u});
            }
            mesh->faceRecords.Append(face);
        }
        mesh->SetFlags(c.flags);
        RkgCountedPtr<RkAnyTessData> stored;
        ASSERT_EQ(ConvertToStoredTessellation(mesh.GetPointer(), stored), 0);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->GetType(), c.type);
        EXPECT_EQ(stored->GetNumberOfCoordinates(), 9u);
    }
    // The result pointer is filled beforehand to show that a null mesh clears it, so a caller
    // cannot go on with an old tessellation after the -1.
    RkgCountedPtr<RkAnyTessData> none(new RkStoredSTessData);
    EXPECT_EQ(ConvertToStoredTessellation(nullptr, none), -1);
    EXPECT_FALSE(none);
}

// Computed are the classes that keep the parameters they were computed with;
// a PRC form read back into the gathered class is filled through the
// readers' name of the fill and keeps every record and triangle.
TEST(StoredGathering, OnlyTheCalculatedClassesAreComputedAndTheReadersFillKeepsTheRecords) {
    const struct {
        const char* name;
        RkgCountedPtr<RkAnyTessData> tessellation;
        bool computed;
    } classes[] = {
        {"root", RkgCountedPtr<RkAnyTessData>(new RkAnyTessData), false},
        {"surface form", RkgCountedPtr<RkAnyTessData>(new RkStoredSTessData), false},
        {"face records", RkgCountedPtr<RkAnyTessData>(new RkStoredSCalcTessData), false},
        {"calculated", RkgCountedPtr<RkAnyTessData>(new RkSCalcTessData), true},
        {"gathered", RkgCountedPtr<RkAnyTessData>(new RkCalcArrayOfSolidFaceTessData), true},
        {"from poly data", RkgCountedPtr<RkAnyTessData>(new RkStoredArrayOfSolidFaceTessData), false},
        {"raw", RkgCountedPtr<RkAnyTessData>(new RkStoredSRawTessData), false},
    };
    for (const auto& c : classes) {
        EXPECT_EQ(c.tessellation->IsComputed(), c.computed) << c.name;
    }

    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = Pool(5, 5);
    Gathered g = Over(pool.GetPointer(), {FaceShape{{{0, 1, 2}, {2, 1, 3}}, {}, {0, 1, 3, 2, 0}},
                                          std::nullopt, FaceShape{{}, {{1, 3, 4, 2}}}});
    ASSERT_EQ(g.stored->SetFromArrayOfTessData(*g.results), 0u);
    const std::uint32_t triangles = g.stored->GetNumberOfTriangles();
    // Two loose triangles and a strip of four vertices, which holds 4 - 2 = 2 more.
    EXPECT_EQ(triangles, 4u);
    // The arrays are copied out before the conversion, so the comparison at the end does not
    // depend on what it leaves in the stored object.
    const std::vector<float> points = Values(g.stored->coordinates);
    const std::vector<std::uint32_t> triangulated = Values(g.stored->triangulatedIndices);
    const std::vector<std::uint32_t> wires = Values(g.stored->wireIndices);
    RkGraphicsRequest request;
    request.KeepStoredTessellation = 0;
    request.Flag = 0;
    RkgCountedPtr<RkBaseTessData> made;
    ASSERT_EQ(g.stored->MakeTessData(request, made), 0);
    // The type is checked before the cast to Rk3DTessData below, since a static_cast would accept
    // another class unnoticed.
    ASSERT_TRUE(made && made->IsOfType(kRk3DTessDataType));
    RkgCountedPtr<RkCalcArrayOfSolidFaceTessData> back(new RkCalcArrayOfSolidFaceTessData);
    ASSERT_EQ(back->SetFromTessData(static_cast<Rk3DTessData&>(*made)), 0u);
    // The null entry in the middle survives both conversions as an empty record, so the third face
    // is still number 2.
    EXPECT_EQ(back->faces.size, 3u);
    EXPECT_EQ(back->GetNumberOfTriangles(), triangles);
    EXPECT_EQ(Values(back->coordinates), points);
    EXPECT_EQ(Values(back->triangulatedIndices), triangulated);
    EXPECT_EQ(Values(back->wireIndices), wires);
    EXPECT_TRUE(StoredLayoutHolds(*back));
    // The PRC form gave its arrays away.
    EXPECT_EQ(static_cast<Rk3DTessData&>(*made).Coordinates().size, 0u);
    EXPECT_EQ(static_cast<Rk3DTessData&>(*made).triangulatedIndices.size, 0u);
    // A class without a fill of its own refuses.
    RkgCountedPtr<Rk3DTessData> other(new Rk3DTessData);
    // The root class answers 0xFFFFFFFF, the same failure value the gathering uses for input it
    // cannot take.
    EXPECT_EQ(classes[0].tessellation->SetFromTessData(*other), 0xFFFFFFFFu);
}
