/*
 * Checks how tessellation data counts its triangles and entities, survives a copy, and hands its
 * poly faces to triangulation. Small builders make entities of n vertices whose indices are
 * coordinate offsets, multiples of three, into a ten-point pool. From these, one filler puts
 * together data holding all the kinds, and one comparer walks two such data side by side. The
 * triangulation tests read a running request counter before and after a call and judge the
 * difference, so neither depends on what ran earlier.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/RkPolyBrepModel.h"
#include "legacy/RkOldPolyBrep.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"

namespace {

// Copies the array into a vector so that gtest can compare contents and length with one EXPECT_EQ
// and print both sides on failure.
template <class T>
std::vector<T> ToVector(const RkgArray<T>& values) {
    return std::vector<T>(values.data, values.data + values.size);
}

// Flattens the pairs to point, normal, point, normal, so one vector comparison covers both
// members. Pairs (3,0) and (6,3) give 3, 0, 6, 3.
std::vector<std::uint32_t> Points(const RkgArray<PointNormalIndex>& indices) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < indices.size; ++i) {
        out.push_back(indices.data[i].point);
        out.push_back(indices.data[i].normal);
    }
    return out;
}

// Makes n pairs of coordinate offsets. Only the points are shifted by first, so point and normal
// differ when first is not 0 and a mix-up of the two would show: Pairs(3, 1) gives (3,0), (6,3),
// (9,6). With n of 0 the array stays empty.
RkgArray<PointNormalIndex> Pairs(std::uint32_t n, std::uint32_t first) {
    RkgArray<PointNormalIndex> out;
    for (std::uint32_t i = 0; i < n; ++i) {
        out.Append(PointNormalIndex{3 * (first + i), 3 * i});
    }
    return out;
}

// The same offsets without normals: Offsets(3, 2) gives 6, 9, 12. In FillEveryKind the largest
// offset is 15, well inside the 30 floats of ten points.
RkgArray<std::uint32_t> Offsets(std::uint32_t n, std::uint32_t first) {
    RkgArray<std::uint32_t> out;
    for (std::uint32_t i = 0; i < n; ++i) {
        out.Append(3 * (first + i));
    }
    return out;
}

// One entity of the given kind (bit of the used-entities byte) with n
// vertices, appended to the data.
void AddEntity(RkPolyBrepData& data, std::uint8_t kind, std::uint32_t n) {
    // Each kind starts at another first point (0, 1, 2, 3), so entities of different kinds hold
    // different indices and cannot pass for one another in a comparison.
    switch (kind) {
        case kPolyBrepFans: {
            RkTriangleFan fan;
            fan.Indices = Pairs(n, 0);
            data.Fans.Append(fan);
            break;
        }
        case kPolyBrepStrips: {
            RkTriangleStripe strip;
            strip.Indices = Pairs(n, 1);
            data.Strips.Append(strip);
            break;
        }
        case kPolyBrepFansOneNormal: {
            RkTriangleFanNoNormal fan;
            fan.PointIndices = Offsets(n, 2);
            // Three floats make up the single normal (0, 0, 1) that the whole fan shares. They are
            // there even when n is 0.
            fan.Normals.Append(0.0f);
            fan.Normals.Append(0.0f);
            fan.Normals.Append(1.0f);
            data.FansOneNormal.Append(fan);
            break;
        }
        case kPolyBrepStripsOneNormal: {
            RkTriangleStripeNoNormal strip;
            strip.PointIndices = Offsets(n, 3);
            data.StripsOneNormal.Append(strip);
            break;
        }
        default:
            // FAIL returns from the function without a value, so this helper has to stay void. It
            // ends this helper only; the calling test goes on.
            FAIL() << "not a fan or strip kind";
    }
}

// Asks the first entity of the kind itself, not the data's total, so the test can hold the two
// counts against each other. The data must already hold an entity of that kind, because element 0
// is read without a check. Any value not listed is taken as a one-normal strip.
std::uint32_t EntityTriangles(const RkPolyBrepData& data, std::uint8_t kind) {
    switch (kind) {
        case kPolyBrepFans:
            return data.Fans.data[0].GetNumberOfTriangles();
        case kPolyBrepStrips:
            return data.Strips.data[0].GetNumberOfTriangles();
        case kPolyBrepFansOneNormal:
            return data.FansOneNormal.data[0].GetNumberOfTriangles();
        default:
            return data.StripsOneNormal.data[0].GetNumberOfTriangles();
    }
}

// A face with a single loop. The component set here, Normal[2], is the one ExpectSameEntities
// compares for this kind; the one-normal face uses Normal[1].
RkPolyFace FaceOf(std::uint32_t n) {
    RkPolyFace face;
    face.Loops.Append(Pairs(n, 0));
    face.Normal[2] = 1.0f;
    return face;
}

RkPolyFaceNoNormal FaceNoNormalOf(std::uint32_t n) {
    RkPolyFaceNoNormal face;
    face.Loops.Append(Offsets(n, 0));
    face.Normal[1] = 1.0f;
    return face;
}

// Data of every kind over ten points: two triangles, a 5-vertex fan, a
// 4-vertex strip, one poly face, one one-normal poly face, a one-normal
// triangle, a one-normal fan of 4 and a one-normal strip of 3.
void FillEveryKind(RkPolyBrepData& data) {
    TriangleIndices triangle;
    triangle.SetPoints(0, 3, 6);
    triangle.SetNormals(0, 0, 0);
    data.Triangles.Append(triangle);
    triangle.SetPoints(3, 9, 6);
    data.Triangles.Append(triangle);
    AddEntity(data, kPolyBrepFans, 5);
    AddEntity(data, kPolyBrepStrips, 4);
    data.PolyFaces.Append(FaceOf(4));
    data.PolyFacesOneNormal.Append(FaceNoNormalOf(3));
    TriangleOneNormal one;
    one.SetPoints(0, 3, 6);
    one.SetNormal(0.0f, 0.0f, 1.0f);
    data.TrianglesOneNormal.Append(one);
    AddEntity(data, kPolyBrepFansOneNormal, 4);
    AddEntity(data, kPolyBrepStripsOneNormal, 3);
    // First, last and style index are three different numbers, so a copy that swapped two of them
    // would be noticed.
    PolyBrepStyleRange range;
    range.first = 1;
    range.last = 3;
    range.styleIndex = 7;
    data.StyleRanges.Append(range);
    // Has to come after the appends, since the flag is worked out from the kinds the data holds at
    // that moment.
    data.ComputeUsedEntitiesFlag();
}

// Every array of the two data equal entity by entity.
void ExpectSameEntities(const RkPolyBrepData& a, const RkPolyBrepData& b) {
    // The sizes are asserted before each loop because the loop runs to a's size and indexes b with
    // it. A failed ASSERT leaves this function only, not the test that called it.
    ASSERT_EQ(a.Triangles.size, b.Triangles.size);
    for (std::uint32_t i = 0; i < a.Triangles.size; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.Triangles.data[i].corners[k].point, b.Triangles.data[i].corners[k].point);
            EXPECT_EQ(a.Triangles.data[i].corners[k].normal, b.Triangles.data[i].corners[k].normal);
        }
    }
    ASSERT_EQ(a.Fans.size, b.Fans.size);
    for (std::uint32_t i = 0; i < a.Fans.size; ++i) {
        EXPECT_EQ(Points(a.Fans.data[i].Indices), Points(b.Fans.data[i].Indices));
        // Equal contents at different addresses show a deep copy. This needs fans with at least
        // one index, as two empty arrays could both hold a null pointer.
        EXPECT_NE(a.Fans.data[i].Indices.data, b.Fans.data[i].Indices.data) << "own storage";
    }
    ASSERT_EQ(a.Strips.size, b.Strips.size);
    for (std::uint32_t i = 0; i < a.Strips.size; ++i) {
        EXPECT_EQ(Points(a.Strips.data[i].Indices), Points(b.Strips.data[i].Indices));
    }
    ASSERT_EQ(a.PolyFaces.size, b.PolyFaces.size);
    for (std::uint32_t i = 0; i < a.PolyFaces.size; ++i) {
        // Loop 0 is the one compared, which covers the faces built here, as they have exactly one
        // loop.
        ASSERT_EQ(a.PolyFaces.data[i].Loops.size, b.PolyFaces.data[i].Loops.size);
        EXPECT_EQ(Points(a.PolyFaces.data[i].Loops.data[0]), Points(b.PolyFaces.data[i].Loops.data[0]));
        EXPECT_EQ(a.PolyFaces.data[i].Normal[2], b.PolyFaces.data[i].Normal[2]);
    }
    ASSERT_EQ(a.PolyFacesOneNormal.size, b.PolyFacesOneNormal.size);
    for (std::uint32_t i = 0; i < a.PolyFacesOneNormal.size; ++i) {
        EXPECT_EQ(ToVector(a.PolyFacesOneNormal.data[i].Loops.data[0]),
                  ToVector(b.PolyFacesOneNormal.data[i].Loops.data[0]));
        EXPECT_EQ(a.PolyFacesOneNormal.data[i].Normal[1], b.PolyFacesOneNormal.data[i].Normal[1]);
    }
    ASSERT_EQ(a.TrianglesOneNormal.size, b.TrianglesOneNormal.size);
    for (std::uint32_t i = 0; i < a.TrianglesOneNormal.size; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.TrianglesOneNormal.data[i].points[k], b.TrianglesOneNormal.data[i].points[k]);
            EXPECT_EQ(a.TrianglesOneNormal.data[i].normal[k], b.TrianglesOneNormal.data[i].normal[k]);
        }
    }
    ASSERT_EQ(a.FansOneNormal.size, b.FansOneNormal.size);
    for (std::uint32_t i = 0; i < a.FansOneNormal.size; ++i) {
        EXPECT_EQ(ToVector(a.FansOneNormal.data[i].PointIndices), ToVector(b.FansOneNormal.data[i].PointIndices));
        EXPECT_EQ(ToVector(a.FansOneNormal.data[i].Normals), ToVector(b.FansOneNormal.data[i].Normals));
    }
    ASSERT_EQ(a.StripsOneNormal.size, b.StripsOneNormal.size);
    for (std::uint32_t i = 0; i < a.StripsOneNormal.size; ++i) {
        EXPECT_EQ(ToVector(a.StripsOneNormal.data[i].PointIndices),
                  ToVector(b.StripsOneNormal.data[i].PointIndices));
    }
    ASSERT_EQ(a.StyleRanges.size, b.StyleRanges.size);
    for (std::uint32_t i = 0; i < a.StyleRanges.size; ++i) {
        EXPECT_EQ(a.StyleRanges.data[i].first, b.StyleRanges.data[i].first);
        EXPECT_EQ(a.StyleRanges.data[i].last, b.StyleRanges.data[i].last);
        EXPECT_EQ(a.StyleRanges.data[i].styleIndex, b.StyleRanges.data[i].styleIndex);
    }
    EXPECT_EQ(a.Tolerance, b.Tolerance);
    EXPECT_EQ(a.GetUsedEntitiesFlag(), b.GetUsedEntitiesFlag());
}

// Point i is (i, i mod 3, i / 2), so point 4 is (4, 1, 2). Points 0, 1 and 2 are (0, 0, 0), (1, 1,
// 0.5) and (2, 2, 1) and lie on one line; the model test relies on this for its three-vertex
// faces. No normals are added to the pool.
RkgCountedPtr<RkPoolOfPoints> TenPoints() {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (std::uint32_t i = 0; i < 10; ++i) {
        pool->AddPoint(static_cast<float>(i), static_cast<float>(i % 3), 0.5f * static_cast<float>(i));
    }
    return pool;
}

}  // namespace

TEST(RkTriangleBasedEntity, EveryFanAndStripKindCountsNoTriangleBelowThreeVertices) {
    // From three vertices on, the expected count is n - 2. Below that it must be 0, where a bare
    // unsigned subtraction would wrap: 1 - 2 gives 4294967295.
    const std::uint8_t kinds[] = {kPolyBrepFans, kPolyBrepStrips, kPolyBrepFansOneNormal, kPolyBrepStripsOneNormal};
    const struct {
        std::uint32_t vertices;
        std::uint32_t triangles;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {7, 5}};
    for (const std::uint8_t kind : kinds) {
        std::uint32_t allTriangles = 0;
        // Collects all six cases in one data, so that short entities are also summed beside full
        // ones: 0 + 0 + 0 + 1 + 2 + 5 = 8 triangles.
        RkPolyBrepData all;
        for (const auto& c : cases) {
            RkPolyBrepData data;
            AddEntity(data, kind, c.vertices);
            EXPECT_EQ(EntityTriangles(data, kind), c.triangles) << int(kind) << " of " << c.vertices;
            EXPECT_EQ(data.GetNumberOfTriangles(), c.triangles) << int(kind) << " of " << c.vertices;
            EXPECT_EQ(data.GetNumberOfEntities(), 1u) << "an entity without triangles is still one";
            data.ComputeUsedEntitiesFlag();
            // The kind's bit is expected even for an entity with no vertices, because presence
            // counts here and not the number of triangles.
            EXPECT_EQ(data.GetUsedEntitiesFlag(), kind);
            EXPECT_EQ(data.GetFirstEntityCount(0xFF), 1u);
            AddEntity(all, kind, c.vertices);
            allTriangles += c.triangles;
        }
        EXPECT_EQ(all.GetNumberOfTriangles(), allTriangles) << int(kind);
        EXPECT_EQ(all.GetNumberOfEntities(), 6u) << int(kind);
    }

    // Short entities of every kind beside triangles and faces add nothing.
    RkPolyBrepData mixed;
    FillEveryKind(mixed);
    const std::uint32_t before = mixed.GetNumberOfTriangles();
    // 2 triangles + 3 (fan of 5) + 2 (strip of 4) + 1 face + 1 face + 1 + 2 + 1.
    EXPECT_EQ(before, 13u);
    for (const std::uint8_t kind : kinds) {
        AddEntity(mixed, kind, 2);
        AddEntity(mixed, kind, 0);
    }
    EXPECT_EQ(mixed.GetNumberOfTriangles(), before);
    // The 9 are two triangles plus one entity of each of the other seven kinds; the 8 are two
    // short entities for each of four kinds.
    EXPECT_EQ(mixed.GetNumberOfEntities(), 9u + 8u);
}

TEST(RkOldPolyBrep, CopyHoldsADeepCopyOfThePolyData) {
    // Runs with and without a pool, because a copy must also cope with data whose pool pointer is
    // null.
    for (const bool withPool : {true, false}) {
        RkgCountedPtr<RkPolyBrepData> data(
            new RkPolyBrepData(withPool ? TenPoints() : RkgCountedPtr<RkPoolOfPoints>(), 0.25));
        FillEveryKind(*data);
        RkOldPolyBrep source(nullptr, data.GetPointer());
        const RkgCountedPtr<RkRepresentationItem> item(source.Clone());
        const RkPolyBrepData* copy = static_cast<const RkOldPolyBrep&>(*item).GetPolyData();
        ASSERT_NE(copy, nullptr) << withPool;
        EXPECT_NE(copy, data.GetPointer()) << withPool;
        // Compared before the source is changed below; afterwards the two are meant to differ.
        ExpectSameEntities(*copy, *data);
        if (withPool) {
            ASSERT_TRUE(copy->pool);
            EXPECT_NE(copy->pool.GetPointer(), data->pool.GetPointer()) << "its own pool";
            EXPECT_EQ(ToVector(copy->pool->Coordinates), ToVector(data->pool->Coordinates));
            EXPECT_NE(copy->pool->Coordinates.data, data->pool->Coordinates.data);
        } else {
            EXPECT_FALSE(copy->pool);
        }
        // The source's data outlives nothing of the copy: changing it leaves
        // the copy as it was.
        data->Fans.data[0].Indices.data[0].point = 99;
        // 99 is merely a value the copy does not hold. Nothing looks up a point with it after
        // this, so it need not be a valid offset.
        data->Triangles.data[0].corners[0].point = 99;
        EXPECT_EQ(copy->Fans.data[0].Indices.data[0].point, 0u);
        EXPECT_EQ(copy->Triangles.data[0].corners[0].point, 0u);
        if (withPool) {
            data->pool->Coordinates.data[0] = 42.0f;
            EXPECT_EQ(copy->pool->Coordinates.data[0], 0.0f);
        }
    }
}

TEST(RkPolyBrepModel, PolyDataCreationTriangulatesPolyFacesFirst) {
    // Bit 1 and bit 16 are the two poly-face kinds: each face of a kind
    // whose bit is set is handed to the triangulation once; other kinds not.
    const struct {
        std::uint8_t flag;
        std::uint32_t faces;
        std::uint32_t facesOneNormal;
        // Expected rise of the request counter. The face counts differ between the kinds, so the
        // sum tells which were reached: 2 for the first kind alone, 1 for the second, 2 + 3 = 5
        // for both. The last two rows expect 0, once for faces whose bits are clear and once for
        // set bits without faces.
        std::uint64_t triangulated;
    } cases[] = {
        {kPolyBrepPolyFaces, 2, 1, 2},
        {kPolyBrepPolyFacesOneNormal, 2, 1, 1},
        {kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal, 2, 3, 5},
        {kPolyBrepTriangles | kPolyBrepFans | kPolyBrepStrips | kPolyBrepFansOneNormal | kPolyBrepStripsOneNormal, 2,
         1, 0},
        {kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A new pool for each case, since creating the model empties it.
        RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(TenPoints(), 0.01));
        for (std::uint32_t i = 0; i < c.faces; ++i) {
            data->PolyFaces.Append(FaceOf(4));
        }
        for (std::uint32_t i = 0; i < c.facesOneNormal; ++i) {
            data->PolyFacesOneNormal.Append(FaceNoNormalOf(3));
        }
        // Set by hand and not computed, so that a kind can be present without its bit, or have its
        // bit set while empty.
        data->SetUsedEntitiesFlag(c.flag);
        const std::uint64_t before = palvex::detail::PolyFaceTriangulationRequests();
        RkPolyBrepModel* out = nullptr;
        // The model keeps the raw fill of whatever the data holds.
        EXPECT_EQ(RkPolyBrepModel::CreateFromPolyBrepData(data.GetPointer(), 1000029, out), 0u) << int(c.flag);
        ASSERT_NE(out, nullptr);
        const RkgCountedPtr<RkPolyBrepModel> model(out);
        EXPECT_TRUE(model->GetStoredTessellation());
        EXPECT_EQ(palvex::detail::PolyFaceTriangulationRequests() - before, c.triangulated) << int(c.flag);
        // Nothing is triangulated here: the per-vertex faces lie on a pool
        // without normals, the one-normal ones on collinear points. The data
        // is otherwise kept.
        for (std::uint32_t i = 0; i < data->PolyFaces.size; ++i) {
            // The request is counted even though it yields no triangulation, which is why the
            // counter is checked and not the result alone.
            EXPECT_FALSE(data->PolyFaces.data[i].Triangulation);
        }
        EXPECT_EQ(data->GetUsedEntitiesFlag(), c.flag);
        EXPECT_EQ(data->pool->Coordinates.size, 0u) << "the fill takes the pool's points";
    }
}

TEST(RkPolyBrepData, ConvertEntitiesReachesTheFacesOfTheFlaggedKindsOnly) {
    const struct {
        std::uint8_t flag;
        std::uint64_t triangulated;
    } cases[] = {{0, 0}, {kPolyBrepPolyFaces, 1}, {kPolyBrepPolyFacesOneNormal, 1}, {0xFF, 2}, {0xEE, 0}};
    for (const auto& c : cases) {
        RkPolyBrepData data(TenPoints(), 0.01);
        data.PolyFaces.Append(FaceOf(4));
        data.PolyFacesOneNormal.Append(FaceNoNormalOf(4));
        data.SetUsedEntitiesFlag(c.flag);
        const std::uint64_t before = palvex::detail::PolyFaceTriangulationRequests();
        EXPECT_EQ(data.ConvertEntities(), 0u);
        EXPECT_EQ(palvex::detail::PolyFaceTriangulationRequests() - before, c.triangulated) << int(c.flag);
    }
}
