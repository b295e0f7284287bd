/*
 * Checks the RkPolyBrepData container, its triangle, fan, strip and face entities and the bounding
 * sphere by building tiny meshes by hand and reading back counts, copies, spheres and normals. The
 * helpers below make the entities, and most geometric cases share a pool of four unit-square
 * corners. Entities refer to a point by the offset of its x in the pool's flat float array, so
 * point k is written 3 * k. The used-entities flag is stored state that appending does not update,
 * and the copy tests depend on it: it must be computed or set after the arrays are filled and
 * before the copy. Success is a return of 0, while failure shows as a non-zero code or, in several
 * calls without a pool, as RkStrongAssertFailed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPolyBrepDataConversionParameter.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "support/TessellationPools.h"

namespace {

using palvex::test::PoolOf;

// Copies the elements out, so EXPECT_EQ can compare and print whole arrays, and a snapshot taken
// before an operation stays as it was when the array itself changes. An array of size 0 gives an
// empty vector.
template <class T>
std::vector<T> ToVector(const RkgArray<T>& values) {
    return std::vector<T>(values.data, values.data + values.size);
}

// Appends to what the array already holds and does not clear it first. T is deduced from both
// arguments, so the literals must have exactly the element type: 0u for an index array, 1.0f for a
// normal array. A plain 0 or 1.0 would not compile.
template <class T>
void Fill(RkgArray<T>& array, std::initializer_list<T> values) {
    for (const T& v : values) {
        array.Append(v);
    }
}

// Vertex i uses offset 3 * i for both point and normal, so FanOf(4) gives 0, 3, 6, 9 and fits the
// four-corner pool. A fan of 5 reaches offset 12, past that pool's 12 floats, and serves only
// where no point is read.
RkTriangleFan FanOf(std::uint32_t vertices) {
    RkTriangleFan fan;
    for (std::uint32_t i = 0; i < vertices; ++i) {
        fan.Indices.Append(PointNormalIndex{3 * i, 3 * i});
    }
    return fan;
}

// Numbers its vertices the same way as FanOf; only the entity type differs, so the same vertex
// count can be compared between fans and strips.
RkTriangleStripe StripOf(std::uint32_t vertices) {
    RkTriangleStripe strip;
    for (std::uint32_t i = 0; i < vertices; ++i) {
        strip.Indices.Append(PointNormalIndex{3 * i, 3 * i});
    }
    return strip;
}

// One loop over offsets 0, 3, 6, 9, with every corner at normal offset 0. The face normal is set
// to unit +z, which later tests read back as length 1 and as Normal[2] after a copy. No
// triangulation is attached, so tests that need one add it themselves.
RkPolyFace SquareFace() {
    RkPolyFace face;
    RkgArray<PointNormalIndex> loop;
    for (std::uint32_t i = 0; i < 4; ++i) {
        loop.Append(PointNormalIndex{3 * i, 0});
    }
    face.Loops.Append(loop);
    face.Normal[2] = 1.0f;
    return face;
}

// The corners (0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0) at offsets 0, 3, 6, 9.
RkgCountedPtr<RkPoolOfPoints> UnitSquarePool() { return PoolOf({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}); }

// Compares with a tolerance because the normals are normalized floats. The label is printed on
// failure, since the reported line would be this helper's and not the caller's.
void ExpectNormal(const float* n, float x, float y, float z, const char* what) {
    EXPECT_NEAR(n[0], x, 1e-6) << what;
    EXPECT_NEAR(n[1], y, 1e-6) << what;
    EXPECT_NEAR(n[2], z, 1e-6) << what;
}

}  // namespace

TEST(RkPolyBrepData, CountsEntitiesTrianglesAndTheUsedFlag) {
    // Counting works on the entity arrays alone, so the null pool does not matter here.
    RkPolyBrepData data(RkgCountedPtr<RkPoolOfPoints>(), 0.01);
    data.Triangles.Append(TriangleIndices());
    data.Triangles.Append(TriangleIndices());
    data.Fans.Append(FanOf(5));
    data.PolyFaces.Append(SquareFace());
    EXPECT_EQ(data.GetUsedEntitiesFlag(), 0u) << "not computed until asked";
    data.ComputeUsedEntitiesFlag();
    EXPECT_EQ(data.GetUsedEntitiesFlag(), 7u);
    EXPECT_EQ(data.GetNumberOfEntities(), 4u);
    // The 2 single triangles and the 5 - 2 = 3 of the fan make 5; the square face without a
    // triangulation accounts for the sixth.
    EXPECT_EQ(data.GetNumberOfTriangles(), 6u);

    data.Strips.Append(StripOf(4));
    EXPECT_EQ(data.GetUsedEntitiesFlag(), 7u) << "filling strips leaves the stored flag";
    data.ComputeUsedEntitiesFlag();
    EXPECT_EQ(data.GetUsedEntitiesFlag(), 15u);
}

TEST(RkPolyBrepData, FirstEntityCountFollowsTheBitOrderUnderTheMask) {
    RkPolyBrepData data;
    data.Fans.Append(FanOf(3));
    data.Fans.Append(FanOf(4));
    data.Strips.Append(StripOf(3));
    data.Triangles.Append(TriangleIndices());  // its bit stays clear
    // Bits 4 and 8 stand for fans and strips. The flag is set by hand so that it disagrees with
    // the arrays: a triangle is present but must be skipped because its bit is clear.
    data.SetUsedEntitiesFlag(4 + 8);
    const struct {
        std::uint8_t mask;
        // Expected size of the array behind the lowest bit set in both flag and mask. With flag
        // 12, mask 0xFF meets the fans first and gives 2, mask 8 leaves the strips and gives 1,
        // and masks 16, 2 and 0 share no bit with the flag and give 0.
        std::uint32_t count;
    } cases[] = {{0xFF, 2}, {8, 1}, {16, 0}, {2, 0}, {4 + 8, 2}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(data.GetFirstEntityCount(c.mask), c.count) << int(c.mask);
    }
}

// A fan or strip of n vertices has n - 2 triangles. In unsigned arithmetic 1 - 2 would be
// 4294967295, so the counts 0, 1 and 2 have to be caught and give 0.
TEST(RkTriangleBasedEntity, TriangleCountsNeverWrapBelowThreeVertices) {
    const struct {
        std::uint32_t vertices;
        std::uint32_t triangles;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {6, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(StripOf(c.vertices).GetNumberOfTriangles(), c.triangles) << c.vertices;
        EXPECT_EQ(FanOf(c.vertices).GetNumberOfTriangles(), c.triangles) << c.vertices;
        RkPolyBrepData data;
        data.Fans.Append(FanOf(c.vertices));
        RkTriangleStripeNoNormal strip;
        for (std::uint32_t i = 0; i < c.vertices; ++i) {
            // Only the number of indices matters for the count, so each one may be the same
            // offset.
            strip.PointIndices.Append(0);
        }
        data.StripsOneNormal.Append(strip);
        // The container holds one fan and one strip of the same vertex count, hence twice the
        // single count. A wrapped value in either one would show up in the sum.
        EXPECT_EQ(data.GetNumberOfTriangles(), 2 * c.triangles) << c.vertices;
    }
}

TEST(RkTriangleBasedEntity, EntityArraysGrowByTheLibraryRule) {
    const struct {
        // The capacity is filled exactly, so the next append has to reallocate and reveals the
        // growth step: 4 grows by 1, 5 by 5 and 60 by 6. Neither plain doubling nor a fixed step
        // would meet the three rows.
        std::uint32_t full;
        std::uint32_t grown;
    } cases[] = {{4, 5}, {5, 10}, {60, 66}};
    for (const auto& c : cases) {
        RkgArray<RkTriangleFanNoNormal> fans;
        fans.SetCapacity(c.full);
        for (std::uint32_t i = 0; i < c.full; ++i) {
            fans.Append(RkTriangleFanNoNormal());
        }
        ASSERT_EQ(fans.capacity, c.full);
        fans.Append(RkTriangleFanNoNormal());
        EXPECT_EQ(fans.capacity, c.grown) << c.full;
        RkgArray<TriangleOneNormal> triangles;
        triangles.SetCapacity(c.full);
        // The bound is inclusive: full + 1 appends, the last of which forces the growth.
        for (std::uint32_t i = 0; i <= c.full; ++i) {
            triangles.Append(TriangleOneNormal());
        }
        EXPECT_EQ(triangles.capacity, c.grown) << c.full;
    }
    RkgArray<RkTriangleFan> fans;
    fans.Append(FanOf(4));
    fans.Append(FanOf(5));
    // Dropping the capacity to 0 also discards the elements and releases the storage, leaving a
    // null data pointer. The fans own index arrays themselves, so this covers elements that are
    // not plain data.
    fans.SetCapacity(0);
    EXPECT_EQ(fans.size, 0u);
    EXPECT_EQ(fans.data, nullptr);
}

TEST(RkTriangleBasedEntity, CopiesOwnTheirArraysAndShareTheTriangulation) {
    RkTriangleFanNoNormal* fan = new RkTriangleFanNoNormal;
    Fill(fan->PointIndices, {0u, 3u, 6u});
    Fill(fan->Normals, {0.0f, 0.0f, 1.0f});
    fan->BoundingSphere.radius = 2.0;
    const RkTriangleFanNoNormal copy(*fan);
    // The source is destroyed before the copy is read. If the copy shared the index or normal
    // storage, the checks below would read freed memory.
    delete fan;
    EXPECT_EQ(ToVector(copy.PointIndices), (std::vector<std::uint32_t>{0, 3, 6}));
    EXPECT_EQ(ToVector(copy.Normals), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(copy.BoundingSphere.radius, 2.0);

    RkPolyFace* face = new RkPolyFace(SquareFace());
    face->Triangulation = new RkTessDataTriangulated;
    RkTessDataTriangulated* shared = face->Triangulation.GetPointer();
    RkPolyFace faceCopy(*face);
    EXPECT_EQ(faceCopy.Triangulation.GetPointer(), shared);
    // Loops are copied, but the triangulation is shared by reference count: the face and its copy
    // hold one reference each. Deleting the first face must bring the count to 1 and leave the
    // object alive for the copy.
    EXPECT_EQ(shared->GetReferenceCount(), 2u);
    delete face;
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    ASSERT_EQ(faceCopy.Loops.size, 1u);
    EXPECT_EQ(faceCopy.Loops[0].size, 4u);
    EXPECT_EQ(GetNormalLength(faceCopy), 1.0);
    const RkPolyFace& self = faceCopy;
    // An assignment that cleared its own loops before copying from the source would end with none,
    // because source and target are the same object.
    faceCopy = self;
    EXPECT_EQ(faceCopy.Loops[0].size, 4u) << "a face assigned to itself is unchanged";

    RkTriangleStripe strip;
    strip.BoundingSphere.radius = 3.0;
    // The strip is handed the sphere read from its own getter, so setting must keep the value even
    // when source and target may be one object.
    strip.SetBoundingSphere(*strip.GetBoundingSphere());
    EXPECT_EQ(strip.GetBoundingSphereAddress()->radius, 3.0);
    RkBoundingSphere other;
    other.radius = 4.0;
    strip.SetBoundingSphere(other);
    EXPECT_EQ(strip.BoundingSphere.radius, 4.0);
}

TEST(RkTessDataTriangulated, AnswersWhatItHolds) {
    RkTessDataTriangulated with;
    RkTessDataTriangulatedNoNormal one;
    const RkBaseTessDataTriangulated base;
    EXPECT_FALSE(with.HasEntities());
    EXPECT_FALSE(one.HasEntities());
    // The base type says no to both normal questions, so a caller has to test for each kind and
    // cannot take "not per-vertex" to mean "one normal".
    EXPECT_FALSE(base.HasEntities() || base.IsWithNormals() || base.IsWithOneNormal());
    EXPECT_TRUE(with.IsWithNormals());
    EXPECT_FALSE(with.IsWithOneNormal());
    EXPECT_FALSE(one.IsWithNormals());
    EXPECT_TRUE(one.IsWithOneNormal());
    with.Fans.Append(FanOf(3));
    one.Triangles.Append(TriangleOneNormal());
    EXPECT_TRUE(with.HasEntities());
    EXPECT_TRUE(one.HasEntities());

    const RkPolyBrepDataConversionParameter none(0);
    EXPECT_EQ(none.EdgeTable.size, 0u);
    // The argument sizes the edge table exactly, with capacity equal to size, and each slot starts
    // as an empty list. Edge numbering starts at 0.
    const RkPolyBrepDataConversionParameter four(4);
    EXPECT_EQ(four.EdgeTable.size, 4u);
    EXPECT_EQ(four.EdgeTable.capacity, 4u);
    EXPECT_EQ(four.EdgeTable[3].size, 0u);
    EXPECT_EQ(four.NextEdgeId, 0u);
}

TEST(RkPolyBrepData, TriangulationKeepsWhatFacesHold) {
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(UnitSquarePool(), 0.001));
    data->PolyFaces.Append(SquareFace());
    data->PolyFaces.Append(SquareFace());
    RkPolyFaceNoNormal one;
    RkgArray<std::uint32_t> loop;
    Fill(loop, {0u, 3u, 9u});
    one.Loops.Append(loop);
    data->PolyFacesOneNormal.Append(one);
    RkgCountedPtr<RkTessDataTriangulated> kept(new RkTessDataTriangulated);
    TriangleIndices triangle;
    triangle.SetPoints(0, 3, 9);
    kept->Triangles.Append(triangle);
    // Face 0 gets a triangulation in advance and face 1 gets none, so the test can tell keeping an
    // existing result from making a new one.
    data->PolyFaces[0].Triangulation = kept;
    data->ComputeUsedEntitiesFlag();
    // The pool size is noted before triangulating; the check after the conversion shows that
    // triangulating these faces added no points.
    const std::uint32_t points = data->pool->Coordinates.size;

    EXPECT_EQ(data->TriangulatePolyFaces(data->pool), 0u);
    // Comparing pointers proves that the object itself was kept, not replaced by an equal one. Its
    // triangle count of 1 shows that nothing was appended to it either.
    EXPECT_EQ(data->PolyFaces[0].Triangulation.GetPointer(), kept.GetPointer());
    EXPECT_EQ(kept->Triangles.size, 1u);
    // Returns 0 although one face is refused, so a caller has to look at each face's Triangulation
    // to learn whether it got one.
    EXPECT_EQ(data->ConvertEntities(), 0u);
    // The one-normal triangle gets its triangulation; the per-vertex square
    // is refused, its pool keeping no normals for the driver to number.
    EXPECT_TRUE(data->PolyFaces[1].Triangulation.IsNull());
    ASSERT_TRUE(data->PolyFacesOneNormal[0].Triangulation);
    EXPECT_EQ(data->PolyFacesOneNormal[0].Triangulation->Triangles.size, 1u);
    EXPECT_EQ(data->pool->Coordinates.size, points);

    RkgArray<TriangleIndices> out;
    // Called directly, the same refusal is visible as -1, and the output array stays empty instead
    // of holding a partial result.
    EXPECT_EQ(Triangulate(data->PolyFaces[1], data->pool, 2, 1, out), -1);
    EXPECT_EQ(out.size, 0u);
    RkPolyBrepData pointless;
    pointless.PolyFaces.Append(SquareFace());
    pointless.SetUsedEntitiesFlag(0x11);
    EXPECT_EQ(pointless.ConvertEntities(), 0u) << "no pool is no failure of the data";
}

TEST(RkPolyBrepData, DeepCopyOwnsItsPoolAndNeedsOne) {
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(UnitSquarePool(), 0.25));
    data->Fans.Append(FanOf(4));
    data->Triangles.Append(TriangleIndices());  // bit clear: not copied
    data->SetUsedEntitiesFlag(kPolyBrepFans);
    RkPolyBrepData* raw = nullptr;
    ASSERT_EQ(data->DeepCopy(raw), 0u);
    // The result comes back as a raw pointer. Putting it in a counted pointer at once means it is
    // released even when a later ASSERT leaves the test early.
    const RkgCountedPtr<RkPolyBrepData> copy(raw);
    ASSERT_NE(copy->pool.GetPointer(), nullptr);
    // Different pool objects with equal coordinates: moving the points of one mesh must not move
    // the other's.
    EXPECT_NE(copy->pool.GetPointer(), data->pool.GetPointer());
    EXPECT_EQ(ToVector(copy->pool->Coordinates), ToVector(data->pool->Coordinates));
    EXPECT_EQ(copy->Tolerance, 0.25);
    ASSERT_EQ(copy->Fans.size, 1u);
    EXPECT_EQ(copy->Fans[0].Indices.size, 4u);
    EXPECT_EQ(copy->Triangles.size, 0u);

    const RkPolyBrepData pointless;
    RkPolyBrepData* none = nullptr;
    EXPECT_THROW(pointless.DeepCopy(none), RkStrongAssertFailed);
    // The output pointer is untouched when the call throws, so there is nothing for the caller to
    // release.
    EXPECT_EQ(none, nullptr);
}

TEST(RkPolyBrepData, CopyWithPoolCarriesTheSettingsAndEveryFlaggedEntity) {
    RkgCountedPtr<RkPoolOfPoints> pool = UnitSquarePool();
    RkPolyBrepData empty(pool, 0.5);
    empty.BoundingSphere.center = Point3(1, 2, 3);
    empty.BoundingSphere.radius = 4;
    empty.StyleRanges.Append(PolyBrepStyleRange{0, 3, 7});
    empty.Triangles.Append(TriangleIndices());  // flag 0: nothing is copied
    RkPolyBrepData* raw = nullptr;
    ASSERT_EQ(empty.CopyWithPool(raw, pool), 0u);
    RkgCountedPtr<RkPolyBrepData> copy(raw);
    // Unlike DeepCopy, the copy refers to the very pool passed in, so both meshes see the same
    // points.
    EXPECT_EQ(copy->pool.GetPointer(), pool.GetPointer());
    EXPECT_EQ(copy->Tolerance, 0.5);
    EXPECT_EQ(copy->BoundingSphere.center.y, 2.0);
    EXPECT_EQ(copy->BoundingSphere.radius, 4.0);
    ASSERT_EQ(copy->StyleRanges.size, 1u);
    EXPECT_EQ(copy->StyleRanges[0].last, 3);
    EXPECT_EQ(copy->StyleRanges[0].styleIndex, 7u);
    EXPECT_EQ(copy->GetNumberOfEntities(), 0u);

    RkPolyBrepData full(pool, 0.1);
    RkPolyFace bare = SquareFace();
    // A set radius on the source face makes the later check meaningful: the copy must come back
    // with the negative radius of an unset sphere, not with 9.
    bare.BoundingSphere.radius = 9;
    full.PolyFaces.Append(bare);
    RkPolyFace triangulated = SquareFace();
    triangulated.Triangulation = new RkTessDataTriangulated;
    TriangleIndices t;
    t.SetPoints(0, 3, 6);
    triangulated.Triangulation->Triangles.Append(t);
    triangulated.Triangulation->Strips.Append(StripOf(3));
    full.PolyFaces.Append(triangulated);
    RkPolyFaceNoNormal oneFace;
    RkgArray<std::uint32_t> loop;
    Fill(loop, {0u, 3u, 6u});
    oneFace.Loops.Append(loop);
    oneFace.Triangulation = new RkTessDataTriangulatedNoNormal;
    RkTriangleStripeNoNormal oneStrip;
    Fill(oneStrip.PointIndices, {0u, 3u, 6u});
    Fill(oneStrip.Normals, {0.0f, 0.0f, 1.0f});
    oneFace.Triangulation->Strips.Append(oneStrip);
    RkTriangleFanNoNormal oneFan;
    Fill(oneFan.PointIndices, {0u, 3u, 9u});
    Fill(oneFan.Normals, {0.0f, 0.0f, -1.0f});
    oneFace.Triangulation->Fans.Append(oneFan);
    full.PolyFacesOneNormal.Append(oneFace);
    TriangleOneNormal tri;
    tri.SetPoints(0, 3, 6);
    tri.SetNormal(0, 0, 1);
    full.TrianglesOneNormal.Append(tri);
    full.StripsOneNormal.Append(oneStrip);
    // Must follow the last append, since the copy goes by the stored flag; an array filled
    // afterwards would be left out.
    full.ComputeUsedEntitiesFlag();
    ASSERT_EQ(full.CopyWithPool(raw, pool), 0u);
    // Assigning the new raw pointer releases the first copy, so raw can serve for both calls.
    copy = raw;
    EXPECT_EQ(copy->GetUsedEntitiesFlag(), full.GetUsedEntitiesFlag());
    ASSERT_EQ(copy->PolyFaces.size, 2u);
    EXPECT_TRUE(copy->PolyFaces[0].Triangulation.IsNull());
    EXPECT_LT(copy->PolyFaces[0].BoundingSphere.radius, 0.0) << "entity spheres are not copied";
    EXPECT_EQ(copy->PolyFaces[0].Normal[2], 1.0f);
    const RkTessDataTriangulated* copied = copy->PolyFaces[1].Triangulation.GetPointer();
    ASSERT_NE(copied, nullptr);
    // The triangulation is duplicated here, whereas copying an RkPolyFace only shares it. Changing
    // the copied mesh's triangles therefore leaves the source alone.
    EXPECT_NE(copied, triangulated.Triangulation.GetPointer());
    ASSERT_EQ(copied->Triangles.size, 1u);
    EXPECT_EQ(copied->Triangles.data[0].corners[2].point, 6u);
    ASSERT_EQ(copied->Strips.size, 1u);
    EXPECT_EQ(copied->Strips.data[0].Indices.size, 3u);
    const RkTessDataTriangulatedNoNormal* oneCopied = copy->PolyFacesOneNormal[0].Triangulation.GetPointer();
    ASSERT_NE(oneCopied, nullptr);
    ASSERT_EQ(oneCopied->Strips.size, 1u);
    EXPECT_EQ(ToVector(oneCopied->Strips.data[0].Normals), (std::vector<float>{0, 0, 1}))
        << "one-normal strips keep their normals";
    ASSERT_EQ(oneCopied->Fans.size, 1u);
    EXPECT_EQ(ToVector(oneCopied->Fans.data[0].Normals), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ(ToVector(oneCopied->Fans.data[0].PointIndices), (std::vector<std::uint32_t>{0, 3, 9}));
    ASSERT_EQ(copy->TrianglesOneNormal.size, 1u);
    EXPECT_EQ(copy->TrianglesOneNormal[0].points[1], 3u);
    EXPECT_EQ(copy->TrianglesOneNormal[0].normal[2], 1.0f);
    ASSERT_EQ(copy->StripsOneNormal.size, 1u);
    EXPECT_EQ(ToVector(copy->StripsOneNormal[0].Normals), (std::vector<float>{0, 0, 1}));
}

TEST(RkPolyBrepData, LegacyCopyWithoutPoolCopiesTheArrays) {
    RkPolyBrepData data(RkgCountedPtr<RkPoolOfPoints>(), 0.3);
    data.Triangles.Append(TriangleIndices());
    data.PolyFaces.Append(SquareFace());
    data.PolyFaces[0].Triangulation = new RkTessDataTriangulated;
    // Set by hand to the two low bits, which cover the triangles and poly faces filled above.
    // CopyTopology must carry over both arrays and the flag value itself.
    data.SetUsedEntitiesFlag(3);
    RkgCountedPtr<RkPolyBrepData> out;
    ASSERT_EQ(data.CopyTopology(out), 0u);
    ASSERT_FALSE(out.IsNull());
    EXPECT_TRUE(out->pool.IsNull());
    EXPECT_EQ(out->Tolerance, 0.3);
    EXPECT_EQ(out->GetUsedEntitiesFlag(), 3u);
    EXPECT_EQ(out->Triangles.size, 1u);
    ASSERT_EQ(out->PolyFaces.size, 1u);
    // Even without a pool to copy, the face's triangulation is a new object and not a shared one.
    EXPECT_NE(out->PolyFaces[0].Triangulation.GetPointer(), data.PolyFaces[0].Triangulation.GetPointer());
}

TEST(RkPolyBrepData, BoundingSphereUsesAValidBoxAsItIs) {
    RkPolyBrepData data(PoolOf({0, 0, 0, 2, 2, 1}), 0.1);
    // A valid box that does not hold the points is still the one used.
    double given[6] = {10, 10, 10, 12, 10, 10};
    ASSERT_EQ(data.ComputeBoundingSphere(given), 0u);
    // The box runs from (10, 10, 10) to (12, 10, 10): its centre is x = 11 and half its diagonal
    // is 1. The box of the points would have given centre 1 and radius 1.5.
    EXPECT_EQ(data.BoundingSphere.center.x, 11.0);
    EXPECT_EQ(data.BoundingSphere.radius, 1.0);

    // Minimum x 1 lies above maximum x -1, which marks the box as empty and makes the call compute
    // it from the points.
    double empty[6] = {1, 0, 0, -1, 0, 0};
    ASSERT_EQ(data.ComputeBoundingSphere(empty), 0u);
    const double computed[6] = {0, 0, 0, 2, 2, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(empty[i], computed[i]) << "the box is computed into the caller's " << i;
    }
    EXPECT_EQ(data.BoundingSphere.center.x, 1.0);
    // Half the diagonal of a 2 by 2 by 1 box: sqrt(4 + 4 + 1) / 2 = 1.5.
    EXPECT_EQ(data.BoundingSphere.radius, 1.5);

    RkPolyBrepData pointless;
    double none[6] = {1, 0, 0, -1, 0, 0};
    // A missing pool has its own code, distinct from the 1 for an invalid box. In both cases the
    // sphere keeps its negative, unset radius.
    EXPECT_EQ(pointless.ComputeBoundingSphere(none), 0xFFFFFFFFu);
    EXPECT_LT(pointless.BoundingSphere.radius, 0.0);

    const float nan = std::nanf("");
    RkPolyBrepData broken(PoolOf({nan, nan, nan}), 0.1);
    double again[6] = {1, 0, 0, -1, 0, 0};
    EXPECT_EQ(broken.ComputeBoundingSphere(again), 1u) << "an invalid computed box";
    EXPECT_LT(broken.BoundingSphere.radius, 0.0);
}

TEST(RkBoundingSphere, SetsAndGrowsFromBoxes) {
    RkBoundingSphere sphere;
    // A default Box3 is empty. Setting from it or adding it is refused with 1, and the sphere
    // stays unset.
    EXPECT_EQ(sphere.SetFromBox(Box3()), 1u);
    EXPECT_LT(sphere.radius, 0.0);
    EXPECT_EQ(sphere.AddBox(Box3()), 1u);

    const Box3 box(Point3(0, 0, 0), Point3(2, 4, 4));
    RkBoundingSphere added;
    // Adding to an unset sphere acts like setting it: the result equals SetFromBox. The box is 2
    // by 4 by 4 with diagonal 6, hence radius 3.
    ASSERT_EQ(added.AddBox(box), 0u);
    ASSERT_EQ(sphere.SetFromBox(box), 0u);
    EXPECT_EQ(added.center.y, sphere.center.y);
    EXPECT_EQ(added.radius, sphere.radius);
    EXPECT_EQ(sphere.radius, 3.0);

    // A set sphere of radius sqrt 3 at the origin is the cube [-1, 1]^3; with
    // the box [0, 3]^3 the united box is [-1, 3]^3.
    RkBoundingSphere grown;
    grown.radius = std::sqrt(3.0);
    ASSERT_EQ(grown.AddBox(Box3(Point3(0, 0, 0), Point3(3, 3, 3))), 0u);
    EXPECT_NEAR(grown.center.x, 1.0, 1e-12);
    // The united cube has side 4, so half its diagonal is sqrt(48) / 2 = 2 * sqrt(3). The sphere
    // first becomes its inscribed cube, so the result encloses that cube and not necessarily the
    // whole old sphere.
    EXPECT_NEAR(grown.radius, 2 * std::sqrt(3.0), 1e-12);
    const RkBoundingSphere before = grown;
    // The y range runs from 0 down to -1, so one reversed axis is enough to make the box invalid.
    // The sphere must be left exactly as it was.
    EXPECT_EQ(grown.AddBox(Box3(Point3(0, 0, 0), Point3(1, -1, 1))), 1u);
    EXPECT_EQ(grown.radius, before.radius);
}

TEST(RkPolyBrepData, PlacementMovesPointsAndRecomputesOneNormalNormals) {
    const struct {
        Point3 origin;
        Point3 x;
        Point3 y;
        // The factor scales the point but not the origin: in the second row (1, 0, 0) becomes 2 *
        // (1, 0, 0) + (1, 2, 3) = (3, 2, 3). The third row sends the x axis to +y.
        double factor;
        Point3 image;  // of (1, 0, 0)
    } cases[] = {
        {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 1.0, Point3(1, 0, 0)},
        {Point3(1, 2, 3), Point3(1, 0, 0), Point3(0, 1, 0), 2.0, Point3(3, 2, 3)},
        {Point3(0, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), 1.0, Point3(0, 1, 0)},
    };
    for (const auto& c : cases) {
        RkPolyBrepData data(PoolOf({1, 0, 0}), 0.1);
        RkgAxis2Placement placement;
        ASSERT_EQ(placement.Initialize(c.origin, c.x, c.y, 0), 0);
        EXPECT_EQ(data.TransformByPlacement(placement, c.factor), 0u);
        const float* p = data.pool->Coordinates.data;
        EXPECT_NEAR(p[0], c.image.x, 1e-6);
        EXPECT_NEAR(p[1], c.image.y, 1e-6);
        EXPECT_NEAR(p[2], c.image.z, 1e-6);
    }

    // Rotated by 90 degrees about Z: the unit-square corners move, the
    // one-normal entities get the normals of the moved points.
    RkPolyBrepData data(UnitSquarePool(), 0.1);
    TriangleOneNormal triangle;
    triangle.SetPoints(0, 3, 6);
    // The stored normals are deliberately wrong, here and in the fans below, so a value that was
    // not recomputed cannot pass for a correct one.
    triangle.SetNormal(5, 5, 5);
    data.TrianglesOneNormal.Append(triangle);
    RkTriangleFanNoNormal fan;
    Fill(fan.PointIndices, {0u, 3u, 9u, 6u});
    for (int i = 0; i < 12; ++i) {
        fan.Normals.Append(7.0f);
    }
    data.FansOneNormal.Append(fan);
    RkTriangleFanNoNormal closed;
    Fill(closed.PointIndices, {0u, 3u, 9u, 3u});  // second point = last
    for (int i = 0; i < 12; ++i) {
        closed.Normals.Append(7.0f);
    }
    data.FansOneNormal.Append(closed);
    RkTriangleStripeNoNormal shortStrip;
    Fill(shortStrip.PointIndices, {0u, 3u});
    Fill(shortStrip.Normals, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    data.StripsOneNormal.Append(shortStrip);
    RkgAxis2Placement rotated;
    ASSERT_EQ(rotated.Initialize(Point3(0, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    ASSERT_EQ(data.TransformByPlacement(rotated, 1.0), 0u);
    ExpectNormal(data.TrianglesOneNormal[0].normal, 0, 0, 1, "triangle");
    const float* n = data.FansOneNormal[0].Normals.data;
    // A fan of 4 points has 2 triangles but 4 normal slots, so the last two vertices need a normal
    // too. In this flat, evenly wound fan each slot must be +z.
    for (int v = 0; v < 4; ++v) {
        ExpectNormal(n + 3 * v, 0, 0, 1, "fan vertex");
    }
    const float* c = data.FansOneNormal[1].Normals.data;
    ExpectNormal(c, 0, 0, 1, "closed fan triangle 0");
    // Triangle 1 of the closed fan, (P0, P9, P3), winds the other way.
    ExpectNormal(c + 3, 0, 0, -1, "closed fan triangle 1");
    ExpectNormal(c + 6, 0, 0, 1, "closed fan vertex 2 takes vertex 0's");
    ExpectNormal(c + 9, 0, 0, 1, "closed fan vertex 3 takes vertex 0's");
    EXPECT_EQ(ToVector(data.StripsOneNormal[0].Normals), (std::vector<float>{1, 2, 3, 4, 5, 6}))
        << "a strip of 2 points has no triangle and keeps its normals";
}

TEST(RkPolyBrepData, StripNormalsAreResizedAndWoundPerTriangle) {
    RkPolyBrepData data(UnitSquarePool(), 0.1);
    RkTriangleStripeNoNormal strip;
    Fill(strip.PointIndices, {0u, 3u, 6u, 9u});
    Fill(strip.Normals, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});  // neither 3 nor 3 n
    data.StripsOneNormal.Append(strip);
    RkTriangleStripeNoNormal single;
    Fill(single.PointIndices, {0u, 6u, 3u});
    // Three floats mean one normal for the whole strip, a valid layout that is kept. The 6 floats
    // for 4 points above fit neither layout, so that array is resized to 3 * 4 = 12.
    Fill(single.Normals, {9.0f, 9.0f, 9.0f});
    data.StripsOneNormal.Append(single);
    ASSERT_EQ(data.RecomputeOneNormalNormals(), 0u);
    const RkgArray<float>& n = data.StripsOneNormal[0].Normals;
    ASSERT_EQ(n.size, 12u);
    // (0,0,0) (1,0,0) (0,1,0) gives +z; the odd triangle reversed gives +z too.
    for (int v = 0; v < 4; ++v) {
        ExpectNormal(n.data + 3 * v, 0, 0, 1, "strip vertex");
    }
    // The order (0, 0, 0), (0, 1, 0), (1, 0, 0) is clockwise seen from +z, so the normal points
    // down.
    ExpectNormal(data.StripsOneNormal[1].Normals.data, 0, 0, -1, "one normal for the strip");
    RkPolyBrepData pointless;
    EXPECT_THROW(pointless.RecomputeOneNormalNormals(), RkStrongAssertFailed);
}

TEST(RkPolyBrepData, ScaleAndTransformMoveOnlyThePool) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    pool->AddPoint(1, 2, 3);
    pool->AddPoint(0, 1, 0);
    pool->AddPoint(0, 0, 1);
    pool->AddNormal(0, 0.6f, 0.8f);
    // Two counted pointers hold the same pool. This works because the count lives in the object,
    // and the typed pointer keeps access to the normals that the base type is not used for here.
    RkPolyBrepData data(RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer()), 0.1);
    TriangleOneNormal triangle;
    triangle.SetPoints(0, 3, 6);
    // Not the true normal of these points. It must survive Scale and Transform unchanged and be
    // replaced only by the placement further down.
    triangle.SetNormal(0, 1, 0);
    data.TrianglesOneNormal.Append(triangle);
    RkPolyFaceNoNormal face;
    face.Normal[0] = 1.0f;
    data.PolyFacesOneNormal.Append(face);

    const double twice[3] = {2, 2, 2};
    EXPECT_EQ(data.Scale(twice), 0u);
    EXPECT_EQ(ToVector(pool->Coordinates), (std::vector<float>{2, 4, 6, 0, 2, 0, 0, 0, 2}));
    // The ratio of y to z is compared, not the components, so the check holds whether or not
    // scaling changes the length of the normal.
    EXPECT_FLOAT_EQ(pool->NormalCoordinates.data[2] / pool->NormalCoordinates.data[1], 0.8f / 0.6f)
        << "the pool's normals keep their direction";
    RkMatrix shift;
    shift.SetTranslation(1.0, 0.0, 0.0);
    EXPECT_EQ(data.Transform(shift), 0u);
    EXPECT_EQ(pool->Coordinates.data[0], 3.0f);
    EXPECT_EQ(data.TrianglesOneNormal[0].normal[1], 1.0f) << "entity normals are left as they were";
    EXPECT_EQ(data.PolyFacesOneNormal[0].Normal[0], 1.0f);

    // Borrowed storage is not moved, but placing still recomputes the normals.
    pool->BorrowedStorage = 1;
    RkgAxis2Placement placement;
    ASSERT_EQ(placement.Initialize(Point3(5, 5, 5), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    const std::vector<float> before = ToVector(pool->Coordinates);
    EXPECT_EQ(data.Scale(twice), 0u);
    EXPECT_EQ(data.TransformByPlacement(placement, 1.0), 0u);
    EXPECT_EQ(ToVector(pool->Coordinates), before);
    // Corners (3, 4, 6), (1, 2, 0), (1, 0, 2).
    const float* n = data.TrianglesOneNormal[0].normal;
    // The edges from the first corner are (-2, -2, -6) and (-2, -4, -4); their cross product is (8
    // - 24, 12 - 8, 8 - 4) = (-16, 4, 4), of length sqrt(288).
    const double expected[3] = {-16, 4, 4};
    const double length = std::sqrt(256.0 + 16 + 16);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(n[i], expected[i] / length, 1e-6) << i;
    }
    pool->BorrowedStorage = 0;

    RkPolyBrepData pointless;
    // These calls cannot work without points and throw, while ConvertEntities returns 0 and
    // ComputeBoundingSphere returns an error code in the same situation.
    EXPECT_THROW(pointless.Scale(twice), RkStrongAssertFailed);
    EXPECT_THROW(pointless.Transform(shift), RkStrongAssertFailed);
    EXPECT_THROW(pointless.TransformByPlacement(placement, 1.0), RkStrongAssertFailed);
}

TEST(PolyBrepEntityNormals, OneNormalEntitiesComputeFromThePool) {
    const RkgCountedPtr<RkPoolOfPoints> pool = UnitSquarePool();
    TriangleOneNormal kept;
    kept.SetPoints(0, 3, 6);
    kept.SetNormal(0, 2, 0);
    // Any non-zero stored normal counts as done: (0, 2, 0) is neither of unit length nor
    // perpendicular to the triangle, and is still not recomputed.
    EXPECT_EQ(ComputeNormal(kept, pool), 0);
    EXPECT_EQ(kept.normal[1], 2.0f) << "a stored normal is kept";
    TriangleOneNormal flat;
    flat.SetPoints(0, 3, 3);
    // Two corners coincide, so the area is zero and no direction exists. The call reports -1 and
    // the normal keeps length 0.
    EXPECT_EQ(ComputeNormal(flat, pool), -1);
    EXPECT_EQ(GetNormalLength(flat), 0.0);
    TriangleOneNormal outside;
    outside.SetPoints(0, 3, 300);
    // Offset 300 lies beyond the pool's 12 floats. A bad index throws, in contrast to the -1 for
    // degenerate but readable points.
    EXPECT_THROW(ComputeNormal(outside, pool), RkStrongAssertFailed);

    // Newell over the square 0, 3, 9, 6 (counter-clockwise seen from +z).
    RkPolyFaceNoNormal face;
    RkgArray<std::uint32_t> loop;
    Fill(loop, {0u, 3u, 9u, 6u});
    face.Loops.Append(loop);
    EXPECT_EQ(ComputeNormal(face, pool), 0);
    ExpectNormal(face.Normal, 0, 0, 1, "square");
    RkPolyFaceNoNormal line;
    RkgArray<std::uint32_t> two;
    Fill(two, {0u, 3u});
    line.Loops.Append(two);
    line.Normal[0] = 4.0f;
    EXPECT_EQ(ComputeNormal(line, pool), -1);
    EXPECT_EQ(line.Normal[0], 4.0f) << "unchanged when no normal can be made";

    RkTriangleStripeNoNormal strip;
    Fill(strip.PointIndices, {0u, 3u, 6u});
    // Three zeros give the strip one shared normal slot that still needs computing. Slot 0 is
    // therefore the only valid one, although the strip has three vertices.
    Fill(strip.Normals, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(ComputeNormalAt(strip, pool, 1), -1) << "slot 1 does not exist";
    EXPECT_EQ(ComputeNormalAt(strip, pool, 0), 0);
    ExpectNormal(strip.Normals.data, 0, 0, 1, "strip");
}
