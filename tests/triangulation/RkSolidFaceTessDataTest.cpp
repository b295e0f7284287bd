// Face tessellation data: construction, deep copies of both classes, the
// loop continuity walk, the hand-off to the face triangulation and the
// index lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "FaceBuilder.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

using facetest::LoopFace;
using facetest::Rectangle;

UVFloatPair UV(float u, float v) {
    UVFloatPair pair;
    pair.u = u;
    pair.v = v;
    return pair;
}

// The two lists are filled independently and may differ in length; the tests rely on this to make
// inconsistent stripes such as Stripe({3}, {}). The boundary UV lists stay empty.
RkgCountedPtr<RkStripe> Stripe(const std::vector<std::uint32_t>& indices, const std::vector<UVFloatPair>& uvs) {
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    for (const std::uint32_t index : indices) {
        stripe->pointIndices.Append(index);
    }
    for (const UVFloatPair& uv : uvs) {
        stripe->uvs.Append(uv);
    }
    return stripe;
}

// Appends the counted pointers as they are, so a null pointer becomes an entry of the loop. The
// tests for null stripes depend on that.
RkArrayOfStripes Loop(const std::vector<RkgCountedPtr<RkStripe>>& stripes) {
    RkArrayOfStripes loop;
    for (const RkgCountedPtr<RkStripe>& stripe : stripes) {
        loop.stripes.Append(stripe);
    }
    return loop;
}

std::vector<std::uint32_t> Values(const RkgArray<std::uint32_t>& list) {
    return {list.data, list.data + list.size};
}

// A pool of three points at float indices 0, 3 and 6.
RkgCountedPtr<RkPoolOfPoints> ThreePoints(bool normalized) {
    // The kind of pool decides whether normal indices can be had: GetTriangleNormalIndices returns
    // 0 on the normalized pool and -1 on the plain one.
    RkgCountedPtr<RkPoolOfPoints> pool(normalized ? new RkNormalizedPoolOfPoints : new RkPoolOfPoints);
    pool->AddPoint(0, 0, 0);
    pool->AddPoint(1, 0, 0);
    pool->AddPoint(1, 1, 0);
    return pool;
}

}  // namespace

TEST(RkSolidFaceTessData, ConstructionValuesAndKinds) {
    RkgCountedPtr<RkPoolOfPoints> pool = ThreePoints(false);
    const RkSolidFaceTessData plain;
    const RkSolidFaceTessData given(pool.GetPointer(), 0, 3, 7);
    const RkSolidFaceTessDataLClosed closed;
    const RkSolidFaceTessDataLClosed closedGiven(pool.GetPointer(), 2, 4, 9);
    // Both classes are held by a pointer to the base, so the type queries below have to reach the
    // derived class through virtual calls. 0xFFFF stands for an index that is not set.
    const struct {
        const RkSolidFaceTessData* face;
        const RkPoolOfPoints* pool;
        std::uint8_t orientation;
        std::uint16_t outer, style;
        std::uint32_t type;
    } cases[] = {
        {&plain, nullptr, 1, 0xFFFF, 0xFFFF, 1000082},
        {&given, pool.GetPointer(), 0, 3, 7, 1000082},
        {&closed, nullptr, 1, 0xFFFF, 0xFFFF, 1000083},
        {&closedGiven, pool.GetPointer(), 2, 4, 9, 1000083},
    };
    for (const auto& c : cases) {
        const RkSolidFaceTessData& f = *c.face;
        SCOPED_TRACE(c.type);
        EXPECT_EQ(f.pool.GetPointer(), c.pool);
        EXPECT_EQ(f.orientation, c.orientation);
        EXPECT_EQ(f.outerLoopIndex, c.outer);
        EXPECT_EQ(f.styleIndex, c.style);
        EXPECT_EQ(f.behaviour, 0);
        // The OR of the three is 0 only if each one is 0.
        EXPECT_EQ(f.identifiers[0] | f.identifiers[1] | f.identifiers[2], 0u);
        EXPECT_EQ(f.outputKind, 2);
        EXPECT_EQ(f.gridCountU, 0);
        EXPECT_EQ(f.gridCountV, 0);
        EXPECT_EQ(f.reservedValues[0], -1.0);
        EXPECT_EQ(f.reservedValues[1], -1.0);
        EXPECT_EQ(f.uvShift.x, 0.0);
        EXPECT_EQ(f.uvShift.y, 0.0);
        EXPECT_EQ(f.tolerance, 0.0);
        EXPECT_EQ(f.vertexTolerance, 0.0);
        EXPECT_EQ(f.hasOrientedLoop, 0);
        EXPECT_EQ(f.boundingSphere.radius, -1.0);
        EXPECT_EQ(f.loopStripes.size + f.loopStripesAlt.size + f.loopFlags.size + f.fillStripes.size +
                      f.auxStripes1.size + f.auxStripes2.size + f.triangles.size + f.triangleStrips.size,
                  0u);
        EXPECT_EQ(f.GetType(), c.type);
        const bool isClosed = c.type == 1000083;
        // The closed variant also answers to the plain face's type 1000082, but a plain face does
        // not answer to 1000083. The ancestors 1000081 and 1000040 hold for both, and the
        // neighbouring numbers and 0 for neither.
        const struct {
            std::uint32_t type;
            bool expected;
        } kinds[] = {{1000083, isClosed}, {1000082, true}, {1000081, true}, {1000040, true},
                     {1000085, false}, {1000084, false}, {0, false}};
        for (const auto& k : kinds) {
            EXPECT_EQ(f.IsOfType(k.type), k.expected) << k.type;
        }
    }
    EXPECT_EQ(closed.closedLoopStripes.size + closed.outerPolygonIndices.size, 0u);
}

TEST(RkSolidFaceTessData, RootCloneSharesThePool) {
    RkgCountedPtr<RkPoolOfPoints> pool = ThreePoints(false);
    auto* root = new RkTessData(pool.GetPointer());
    // Gives up the test's own reference, so the count of 1 below belongs to the root alone. From
    // here on points is a bare pointer, valid only as long as root or its copy holds the pool.
    pool.Release();
    RkPoolOfPoints* const points = root->pool.GetPointer();
    EXPECT_EQ(points->GetReferenceCount(), 1u);
    RkTessData* copy = root->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), kRkTessDataType);
    EXPECT_EQ(copy->pool.GetPointer(), points);
    // One reference for each of the two objects: the pool is shared, not copied. Deleting the copy
    // must return exactly its own.
    EXPECT_EQ(points->GetReferenceCount(), 2u);
    delete copy;
    EXPECT_EQ(points->GetReferenceCount(), 1u);
    delete root;
}

TEST(RkSolidFaceTessData, CloneIsDeepOnTheSamePoolAndDropsTheDriversFields) {
    RkgCountedPtr<RkPoolOfPoints> pool = ThreePoints(true);
    RkgCountedPtr<RkSolidFaceTessData> source(new RkSolidFaceTessData(pool.GetPointer(), 0, 1, 0xFFFF));
    RkSolidFaceTessData& s = *source;
    // The constructor was given 0xFFFF, so finding 5 in the copy shows that the current field is
    // carried over and not the value from construction.
    s.styleIndex = 5;
    s.behaviour = 9;
    s.identifiers[0] = 11;
    s.identifiers[2] = 13;
    s.boundingSphere = RkBoundingSphere(1, 2, 3, 4);
    s.loopStripes.Append(Loop({Stripe({0, 3}, {UV(0, 0), UV(1, 0)}), Stripe({3, 0}, {UV(1, 0), UV(0, 0)})}));
    s.loopStripes.Append(Loop({Stripe({6}, {UV(1, 1)})}));
    s.loopFlags.Append(1);
    s.loopFlags.Append(0);
    s.fillStripes.Append(Loop({Stripe({3}, {UV(1, 0)})}));
    s.auxStripes1.Append(Loop({Stripe({6, 3}, {UV(1, 1), UV(1, 0)})}));
    // An empty loop in front of a filled one: the copy must keep it as an entry, or the loop at
    // index 1 would move to index 0.
    s.auxStripes2.Append(Loop({}));
    s.auxStripes2.Append(Loop({Stripe({0}, {UV(0, 0)})}));
    TriangleIndices triangle;
    triangle.SetPoints(0, 3, 6);
    s.triangles.Append(triangle);
    RkTriangleStripe strip;
    strip.Indices.Append(PointNormalIndex{6, 0});
    s.triangleStrips.Append(strip);
    // What the copy leaves at its construction values.
    s.loopStripesAlt.Append(Loop({Stripe({0}, {UV(0, 0)})}));
    // Each value differs from what construction gives, for example 4 against 0 for gridCountU and
    // 7 against 2 for outputKind, so a copy that took them along would be noticed below.
    s.gridCountU = 4;
    s.gridCountV = 5;
    s.uvShift = Point2(2, 3);
    s.tolerance = 0.1;
    s.vertexTolerance = 0.2;
    s.hasOrientedLoop = 1;
    s.outputKind = 7;
    s.reservedValues[0] = 8;

    // Read before the copy is made, since the local pointer and the source already hold
    // references; only the difference of one matters.
    const std::uint32_t poolCount = pool->GetReferenceCount();
    // Clone hands back a bare pointer, and the counted pointer takes it over and frees the copy at
    // the end of the test.
    RkgCountedPtr<RkSolidFaceTessData> copy(s.Clone());
    ASSERT_FALSE(copy.IsNull());
    const RkSolidFaceTessData& c = *copy;
    EXPECT_EQ(c.GetType(), kRkSolidFaceTessDataType);
    EXPECT_EQ(c.pool.GetPointer(), pool.GetPointer());
    EXPECT_EQ(pool->GetReferenceCount(), poolCount + 1);
    EXPECT_EQ(c.orientation, 0);
    EXPECT_EQ(c.outerLoopIndex, 1);
    EXPECT_EQ(c.styleIndex, 5);
    EXPECT_EQ(c.behaviour, 9);
    EXPECT_EQ(c.identifiers[0], 11u);
    EXPECT_EQ(c.identifiers[2], 13u);
    EXPECT_EQ(c.boundingSphere.center.y, 2.0);
    EXPECT_EQ(c.boundingSphere.radius, 4.0);
    ASSERT_EQ(c.loopStripes.size, 2u);
    ASSERT_EQ(c.loopStripes.data[0].stripes.size, 2u);
    EXPECT_EQ(Values(c.loopStripes.data[0].stripes.data[1]->pointIndices), (std::vector<std::uint32_t>{3, 0}));
    EXPECT_EQ(c.loopStripes.data[1].stripes.data[0]->uvs.data[0].v, 1.0f);
    ASSERT_EQ(c.loopFlags.size, 2u);
    EXPECT_EQ(c.loopFlags.data[0], 1);
    EXPECT_EQ(c.loopFlags.data[1], 0);
    ASSERT_EQ(c.fillStripes.size, 1u);
    ASSERT_EQ(c.auxStripes1.size, 1u);
    EXPECT_EQ(Values(c.auxStripes1.data[0].stripes.data[0]->pointIndices), (std::vector<std::uint32_t>{6, 3}));
    ASSERT_EQ(c.auxStripes2.size, 2u);
    // The empty loop is still entry 0, with the filled one behind it.
    EXPECT_EQ(c.auxStripes2.data[0].stripes.size, 0u);
    EXPECT_EQ(c.auxStripes2.data[1].stripes.size, 1u);
    ASSERT_EQ(c.triangles.size, 1u);
    EXPECT_EQ(c.triangles.data[0].corners[2].point, 6u);
    ASSERT_EQ(c.triangleStrips.size, 1u);
    EXPECT_EQ(c.triangleStrips.data[0].Indices.data[0].point, 6u);
    EXPECT_EQ(c.loopStripesAlt.size, 0u);
    EXPECT_EQ(c.gridCountU, 0);
    EXPECT_EQ(c.gridCountV, 0);
    EXPECT_EQ(c.uvShift.x, 0.0);
    EXPECT_EQ(c.tolerance, 0.0);
    EXPECT_EQ(c.vertexTolerance, 0.0);
    EXPECT_EQ(c.hasOrientedLoop, 0);
    EXPECT_EQ(c.outputKind, 2);
    EXPECT_EQ(c.reservedValues[0], -1.0);

    // Deep: the stripes are the copy's own.
    RkStripe& copied = *copy->loopStripes.data[0].stripes.data[0];
    EXPECT_NE(&copied, s.loopStripes.data[0].stripes.data[0].GetPointer());
    // 99 occurs nowhere in the source, so any storage shared between the two would show up as 99
    // in the checks that follow.
    copied.pointIndices.data[0] = 99;
    copied.uvs.data[0].u = 99;
    copy->triangles.data[0].corners[0].point = 99;
    copy->triangleStrips.data[0].Indices.data[0].point = 99;
    EXPECT_EQ(s.loopStripes.data[0].stripes.data[0]->pointIndices.data[0], 0u);
    EXPECT_EQ(s.loopStripes.data[0].stripes.data[0]->uvs.data[0].u, 0.0f);
    EXPECT_EQ(s.triangles.data[0].corners[0].point, 0u);
    EXPECT_EQ(s.triangleStrips.data[0].Indices.data[0].point, 6u);

    // Through the root's slot the copy keeps its class.
    const RkTessData& asRoot = s;
    // The call goes through a reference to the root class and must still produce a solid face,
    // which needs Clone to be virtual.
    RkgCountedPtr<RkTessData> viaRoot(asRoot.Clone());
    EXPECT_EQ(viaRoot->GetType(), kRkSolidFaceTessDataType);

    // A null entry in a loop makes Clone raise instead of returning a partial copy. This stays
    // last because the source cannot be cloned any more afterwards.
    s.loopStripes.data[1].stripes.Append(RkgCountedPtr<RkStripe>());
    EXPECT_THROW(s.Clone(), RkStrongAssertFailed);
}

TEST(RkSolidFaceTessData, ClosedCloneKeepsItsPolygonsOuterListAndPool) {
    RkgCountedPtr<RkPoolOfPoints> pool = ThreePoints(false);
    RkgCountedPtr<RkSolidFaceTessDataLClosed> source(new RkSolidFaceTessDataLClosed(pool.GetPointer(), 1, 0, 0xFFFF));
    source->loopStripes.Append(Loop({Stripe({0}, {UV(0, 0)})}));
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The pool index advances by three floats for each point, so the polygons use 0, 3 and 6,
        // and the last one is recognised in the copy by its 6.
        source->closedLoopStripes.Append(Loop({Stripe({3 * i}, {UV(static_cast<float>(i), 0)})}));
    }
    source->outerPolygonIndices.Append(2);
    // Cloned through the root, so that the result shows which class was really created.
    RkgCountedPtr<RkTessData> copy(static_cast<const RkTessData&>(*source).Clone());
    ASSERT_FALSE(copy.IsNull());
    ASSERT_EQ(copy->GetType(), kRkSolidFaceTessDataLClosedType);
    // The cast down is valid only because the type was asserted just above; a failed ASSERT ends
    // the test before it gets here.
    auto& c = static_cast<RkSolidFaceTessDataLClosed&>(*copy);
    EXPECT_EQ(c.pool.GetPointer(), pool.GetPointer());
    EXPECT_EQ(c.loopStripes.size, 1u);
    ASSERT_EQ(c.closedLoopStripes.size, 3u);
    EXPECT_EQ(c.closedLoopStripes.data[2].stripes.data[0]->pointIndices.data[0], 6u);
    EXPECT_NE(c.closedLoopStripes.data[2].stripes.data[0].GetPointer(),
              source->closedLoopStripes.data[2].stripes.data[0].GetPointer());
    EXPECT_EQ(Values(c.outerPolygonIndices), (std::vector<std::uint32_t>{2}));
    RkgArray<std::uint32_t> outer;
    // A stale entry: the getter must empty the list before it fills it, or 77 would stand in front
    // of the 2.
    outer.Append(77);
    c.GetOuterLoopIndices(outer);
    EXPECT_EQ(Values(outer), (std::vector<std::uint32_t>{2}));
    // Here the loops in use are the closed polygons; for the plain face the same call gives
    // loopStripes, as a later test checks.
    EXPECT_EQ(&c.GetLoopStripes(), &c.closedLoopStripes);
}

TEST(RkSolidFaceTessData, ContinuityNeedsEveryJointToMeetExactly) {
    // Points 0, 3 and 6 of the pool; point 9 is point 3 moved by 1e-6 in x.
    RkgCountedPtr<RkPoolOfPoints> pool = ThreePoints(false);
    // Floats just above 1 are about 1.2e-7 apart, so 1.000001f remains a different value from 1.
    pool->AddPoint(1.000001f, 0, 0);
    const float near = 1e-6f;
    // A joint is the last entry of a stripe against the first entry of the next, and the last
    // stripe is joined to the first, so a single stripe is checked against itself. In the row with
    // two good stripes, the first ends at point 3 with (1, 0), where the second starts, and the
    // second ends at point 0 with (0, 0), where the first starts: result 0. No loops at all also
    // gives 0, as there is no joint to fail.
    const struct {
        const char* what;
        std::vector<RkArrayOfStripes> loops;
        std::int32_t expected;
    } cases[] = {
        {"no loops", {}, 0},
        {"one stripe closing on itself", {Loop({Stripe({0, 3, 0}, {UV(0, 0), UV(1, 0), UV(0, 0)})})}, 0},
        {"one stripe, ends 1e-6 apart in u",
         {Loop({Stripe({0, 3, 0}, {UV(0, 0), UV(1, 0), UV(near, 0)})})}, -1},
        {"one stripe, ends 1e-6 apart in v",
         {Loop({Stripe({0, 3, 0}, {UV(0, 0), UV(1, 0), UV(0, near)})})}, -1},
        {"two stripes sharing their joints",
         {Loop({Stripe({0, 3}, {UV(0, 0), UV(1, 0)}), Stripe({3, 6, 0}, {UV(1, 0), UV(1, 1), UV(0, 0)})})}, 0},
        {"joint on a different pool point with equal UVs",
         {Loop({Stripe({0, 3}, {UV(0, 0), UV(1, 0)}), Stripe({9, 6, 0}, {UV(1, 0), UV(1, 1), UV(0, 0)})})}, -1},
        {"a good loop does not hide a bad one",
         {Loop({Stripe({0, 3, 0}, {UV(0, 0), UV(1, 0), UV(0, 0)})}),
          Loop({Stripe({0, 3, 0}, {UV(0, 0), UV(1, 0), UV(near, 0)})})},
         -1},
    };
    for (const auto& c : cases) {
        RkSolidFaceTessData face(pool.GetPointer(), 1, 0xFFFF, 0xFFFF);
        // The closed face gets the same loops as polygons, plus an open stripe from point 0 to
        // point 3 in loopStripes. That stripe does not close and would give -1 if it were walked,
        // so the rows expecting 0 prove that it is not.
        RkSolidFaceTessDataLClosed closed(pool.GetPointer(), 1, 0xFFFF, 0xFFFF);
        for (const RkArrayOfStripes& loop : c.loops) {
            face.loopStripes.Append(loop);
            closed.closedLoopStripes.Append(loop);
            // The closed variant walks its closed polygons only.
            closed.loopStripes.Append(Loop({Stripe({0, 3}, {UV(0, 0), UV(1, 0)})}));
        }
        EXPECT_EQ(face.CheckLoopContinuity(0, 0), c.expected) << c.what;
        // The arguments differ from those of the call above, and the result must not depend on
        // them.
        EXPECT_EQ(closed.CheckLoopContinuity(5, 1), c.expected) << c.what;
    }
}

TEST(RkSolidFaceTessData, SeamJointsPassOnlyWithMatchingBoundaryUVs) {
    RkgCountedPtr<RkPoolOfPoints> pool = ThreePoints(false);
    // The stripe ends on the seam at u = 1, where the next stripe's own first
    // UV reads u = 0.
    const struct {
        std::vector<UVFloatPair> endUVs, startUVs;
        std::int32_t expected;
    } cases[] = {
        {{UV(1, 0.5f)}, {UV(1, 0.5f)}, 0},
        {{UV(1, 0.5f)}, {}, -1},
        {{}, {UV(1, 0.5f)}, -1},
        {{UV(1, 0.5f)}, {UV(1, 0.25f)}, -1},
        // Only the last end UV and the first start UV count.
        {{UV(7, 7), UV(1, 0.5f)}, {UV(1, 0.5f), UV(7, 7)}, 0},
        {{}, {}, 0},
    };
    for (const auto& c : cases) {
        // The ordinary entries agree at both joints, (0, 0.5) at point 3 and (0.5, 0) at point 0.
        // So the row without boundary UVs passes, and each -1 in the table comes from the boundary
        // lists alone.
        RkgCountedPtr<RkStripe> first = Stripe({0, 3}, {UV(0.5f, 0), UV(0, 0.5f)});
        RkgCountedPtr<RkStripe> second = Stripe({3, 0}, {UV(0, 0.5f), UV(0.5f, 0)});
        for (const UVFloatPair& uv : c.endUVs) {
            // A flag of 0 adds the pair to the end of the stripe, a non-zero flag to its start.
            first->AppendBoundaryUV(uv, 0);
        }
        for (const UVFloatPair& uv : c.startUVs) {
            second->AppendBoundaryUV(uv, 1);
        }
        RkSolidFaceTessData face(pool.GetPointer(), 1, 0xFFFF, 0xFFFF);
        face.loopStripes.Append(Loop({first, second}));
        EXPECT_EQ(face.CheckLoopContinuity(0, 0), c.expected) << c.endUVs.size() << "/" << c.startUVs.size();
    }
}

TEST(RkSolidFaceTessData, ContinuityRaisesOnEmptyOrNullStripesAndAMissingPool) {
    RkgCountedPtr<RkPoolOfPoints> pool = ThreePoints(false);
    // Broken data raises, unlike a mere gap, which returns -1. The three points fill floats 0 to
    // 8, so index 9 is the first one past the pool. In the null row a usable stripe comes first,
    // so the walk meets the null pointer at a joint.
    const struct {
        const char* what;
        RkArrayOfStripes loop;
        bool withPool;
    } cases[] = {
        {"empty stripe", Loop({Stripe({}, {})}), true},
        {"null stripe", Loop({Stripe({0}, {UV(0, 0)}), RkgCountedPtr<RkStripe>()}), true},
        {"index past the pool", Loop({Stripe({9}, {UV(0, 0)})}), true},
        {"fewer UVs than indices", Loop({Stripe({0, 3}, {UV(0, 0)})}), true},
        {"no pool", Loop({Stripe({0}, {UV(0, 0)})}), false},
    };
    for (const auto& c : cases) {
        RkSolidFaceTessData face(c.withPool ? pool.GetPointer() : nullptr, 1, 0xFFFF, 0xFFFF);
        face.loopStripes.Append(c.loop);
        EXPECT_THROW(face.CheckLoopContinuity(0, 0), RkStrongAssertFailed) << c.what;
    }
}

TEST(RkSolidFaceTessData, IndexListsPutTrianglesFirstAndNeedNormalsForNormalIndices) {
    for (const bool normalized : {false, true}) {
        RkgCountedPtr<RkPoolOfPoints> pool = ThreePoints(normalized);
        RkSolidFaceTessData face(pool.GetPointer(), 1, 0xFFFF, 0xFFFF);
        for (std::uint32_t t = 0; t < 2; ++t) {
            TriangleIndices triangle;
            // For t = 1 the points are 10, 11, 12 and the normals 101, 201, 301. These numbers lie
            // beyond the nine floats of the pool, which is fine here because the getters copy
            // indices without looking them up.
            triangle.SetPoints(10 * t, 10 * t + 1, 10 * t + 2);
            triangle.SetNormals(100 + t, 200 + t, 300 + t);
            face.triangles.Append(triangle);
        }
        RkTriangleStripe strip;
        // A strip goes into the list as its entries and is not split into triangles: two triangles
        // and five entries make 2 x 3 + 5 = 11 values.
        for (std::uint32_t k = 0; k < 5; ++k) {
            strip.Indices.Append(PointNormalIndex{50 + k, 500 + k});
        }
        face.triangleStrips.Append(strip);
        RkgArray<std::uint32_t> list;
        // Left in the list on purpose; the getter must replace the contents, not add to them.
        list.Append(4242);
        EXPECT_EQ(face.GetTrianglePointIndices(list), 0);
        EXPECT_EQ(Values(list), (std::vector<std::uint32_t>{0, 1, 2, 10, 11, 12, 50, 51, 52, 53, 54}));
        // Added again so that the next call is tested for clearing too, both when it fails and
        // when it succeeds.
        list.Append(4242);
        if (!normalized) {
            EXPECT_EQ(face.GetTriangleNormalIndices(list), -1);
            // Even a refused call leaves the list empty, so a caller that ignores the status sees
            // no old indices.
            EXPECT_EQ(list.size, 0u);
            continue;
        }
        EXPECT_EQ(face.GetTriangleNormalIndices(list), 0);
        EXPECT_EQ(Values(list),
                  (std::vector<std::uint32_t>{100, 200, 300, 101, 201, 301, 500, 501, 502, 503, 504}));
    }
    // A face without a pool has no normals either and gives -1, while the point list needs no pool
    // and is simply empty.
    const RkSolidFaceTessData poolless;
    RkgArray<std::uint32_t> list;
    EXPECT_EQ(poolless.GetTriangleNormalIndices(list), -1);
    EXPECT_EQ(poolless.GetTrianglePointIndices(list), 0);
    EXPECT_EQ(list.size, 0u);
}

TEST(RkSolidFaceTessData, OuterLoopListsFlagsAndShift) {
    RkSolidFaceTessData face;
    RkgArray<std::uint32_t> outer;
    // Must vanish although there is nothing to report: with outerLoopIndex at 0xFFFF the result is
    // an empty list.
    outer.Append(8);
    face.GetOuterLoopIndices(outer);
    EXPECT_EQ(outer.size, 0u);
    // The face has no loops, yet 3 is returned: the list is built from the field alone, without a
    // check against loopStripes.
    face.outerLoopIndex = 3;
    face.GetOuterLoopIndices(outer);
    EXPECT_EQ(Values(outer), (std::vector<std::uint32_t>{3}));
    // Without loop stripes there is nothing to choose from.
    EXPECT_EQ(face.ComputeOuterLoop(), -1);
    EXPECT_EQ(face.outerLoopIndex, 0xFFFF);
    // Set again so that the reset made by ComputeOuterPolygons is seen by itself. Both functions
    // write 0xFFFF when they fail, so an old choice does not survive.
    face.outerLoopIndex = 2;
    EXPECT_EQ(face.ComputeOuterPolygons(), -1);
    EXPECT_EQ(face.outerLoopIndex, 0xFFFF);

    face.loopFlags.Append(1);
    face.loopFlags.Append(0);
    // Any non-zero flag reads as true, not just 1.
    face.loopFlags.Append(2);
    EXPECT_TRUE(face.GetLoopFlag(0));
    EXPECT_FALSE(face.GetLoopFlag(1));
    EXPECT_TRUE(face.GetLoopFlag(2));
    EXPECT_THROW(face.GetLoopFlag(3), RkStrongAssertFailed);
    // As a signed 32-bit number this index would be negative; it has to raise just like 3, the
    // first index past the end.
    EXPECT_THROW(face.GetLoopFlag(0x80000000u), RkStrongAssertFailed);
    const RkSolidFaceTessDataLClosed closed;
    EXPECT_TRUE(closed.GetLoopFlag(0));
    // The closed variant holds no flags here and still answers true, whatever the index.
    EXPECT_TRUE(closed.GetLoopFlag(12345));
    EXPECT_EQ(&face.GetLoopStripes(), &face.loopStripes);

    // The shift is stored as given: 360 is not wrapped and the negative value keeps its sign.
    EXPECT_EQ(face.SetUVShift(360.0, -2.5), 0);
    EXPECT_EQ(face.uvShift.x, 360.0);
    EXPECT_EQ(face.uvShift.y, -2.5);
}

TEST(RkSolidFaceTessData, ValidLoopStripesDecideWhetherTheFaceIsTriangulated) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    // One bad loop is enough to reject the face, even behind a good one. Here an empty list of
    // loops counts as not valid, although CheckLoopContinuity accepts it.
    const struct {
        const char* what;
        std::vector<RkArrayOfStripes> loops;
        bool valid;
    } cases[] = {
        {"no loops", {}, false},
        {"a loop without stripes", {Loop({Stripe({0}, {UV(0, 0)})}), Loop({})}, false},
        {"an inconsistent stripe", {Loop({Stripe({0, 3}, {UV(0, 0), UV(1, 0)}), Stripe({3}, {})})}, false},
        {"two good loops", {Loop({Stripe({0}, {UV(0, 0)})}), Loop({Stripe({3}, {UV(1, 0)})})}, true},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkPoolOfPoints> pool = ThreePoints(true);
        RkSolidFaceTessData face(pool.GetPointer(), 1, 0xFFFF, 0xFFFF);
        for (const RkArrayOfStripes& loop : c.loops) {
            face.loopStripes.Append(loop);
        }
        EXPECT_EQ(face.HasValidLoopStripes(), c.valid) << c.what;
        if (!c.valid) {
            // Unusable loops give 0 and leave the face untouched: no triangles, and the pool keeps
            // its 3 x 3 = 9 floats.
            EXPECT_EQ(face.Triangulate(plane.GetPointer(), 0), 0u) << c.what;
            // The loops are looked at before the surface, so a null surface is no error as long as
            // the loops are unusable.
            EXPECT_EQ(face.Triangulate(nullptr, 0), 0u) << c.what;
            EXPECT_EQ(face.triangles.size, 0u) << c.what;
            EXPECT_EQ(pool->Coordinates.size, 9u) << c.what;
        } else {
            // With valid loops the null surface does count, and the result has all 64 bits set.
            EXPECT_EQ(face.Triangulate(nullptr, 0), ~std::uint64_t{0}) << c.what;
        }
    }
    RkSolidFaceTessData nullStripe;
    nullStripe.loopStripes.Append(Loop({RkgCountedPtr<RkStripe>()}));
    // A null stripe raises here instead of making the answer false.
    EXPECT_THROW(nullStripe.HasValidLoopStripes(), RkStrongAssertFailed);
}

TEST(RkSolidFaceTessData, TriangulateHandsTheFaceToTheTriangulationAndWidensItsStatus) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace good;
    good.AddLoop(Rectangle(0, 0, 1, 1), 1);
    EXPECT_EQ(good.face->Triangulate(plane.GetPointer(), 0), 0u);
    // Four corners in a plane need no inner points, so the square is cut into two triangles.
    EXPECT_EQ(good.face->triangles.size, 2u);

    LoopFace bad;
    // The not-a-number corner must make the triangulation itself fail. The status -1 arrives
    // widened with its sign, as 64 set bits; widened without the sign it would be 0xFFFFFFFF and
    // the comparison would fail.
    bad.AddLoop({{0, 0}, {1, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}, {0, 1}}, 1);
    EXPECT_EQ(bad.face->Triangulate(plane.GetPointer(), 0), ~std::uint64_t{0});
}

TEST(RkSolidFaceTessData, TheClosedVariantTriangulatesWithoutLoopFlags) {
    // The closed polygon is the square; its loops are valid but carry no
    // flags, which the closed variant does not read.
    LoopFace source;
    source.AddLoop(Rectangle(0, 0, 2, 1), 1);
    // Uses the pool of the source face, because the stripes appended below hold indices into that
    // pool.
    RkgCountedPtr<RkSolidFaceTessDataLClosed> closed(
        new RkSolidFaceTessDataLClosed(source.pool.GetPointer(), 1, 0xFFFF, 0xFFFF));
    closed->loopStripes.Append(source.face->loopStripes.data[0]);
    closed->closedLoopStripes.Append(source.face->loopStripes.data[0]);
    // Names the only closed polygon, at index 0, as the outer one.
    closed->outerPolygonIndices.Append(0);
    ASSERT_EQ(closed->loopFlags.size, 0u);
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    EXPECT_EQ(closed->Triangulate(plane.GetPointer(), 0), 0u);
    EXPECT_EQ(closed->triangles.size, 2u);
}
