// Filling stored face records from the tessellations they are made of.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/StoredFaceFilling.h"

#include "tessellation/StoredFixtures.h"
#include "tessellation/StoredLayoutCheck.h"

// ---- Poly data ----

namespace {

using storedtest::Values;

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
    RkStoredSRawTessData tessellation;
    std::uint32_t counter = 0;
};

void Fill(Filled& out, const RkPolyBrepData& source, std::uint32_t pointBase, std::uint32_t normalBase,
          std::uint8_t split) {
    const std::uint32_t ids[3] = {4, 5, 6};
    out.counter = out.tessellation.normals.size - normalBase;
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
    EXPECT_EQ(Values(oneNormal.tessellation.triangulatedIndices), (std::vector<std::uint32_t>{0, 0, 3, 6}));
    EXPECT_EQ(Values(oneNormal.tessellation.normals), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(oneNormal.counter, 3u);
}

TEST(StoredFaceFilling, OneNormalFansAndStripsByTheirNormalArrays) {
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
            EXPECT_EQ(f.tessellation.triangulatedIndices.data[1], 9u) << c.name << ": the plain triangle first";
        }
    }
    // One-normal poly face with a strip of 4: a single-normal strip with the
    // face's normal, appended once.
    RkPolyBrepData oneNormal;
    RkPolyFaceNoNormal face;
    face.Normal[2] = 1.0f;
    face.Triangulation = new RkTessDataTriangulatedNoNormal;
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
    face.Triangulation->Strips.Append(RkTriangleStripe());
    data.PolyFaces.Append(face);
    data.PolyFaces.Append(RkPolyFace());
    RkPolyFaceNoNormal other;
    other.Triangulation = new RkTessDataTriangulatedNoNormal;
    other.Triangulation->Fans.Append(RkTriangleFanNoNormal());
    other.Triangulation->Fans.Append(RkTriangleFanNoNormal());
    data.PolyFacesOneNormal.Append(other);
    std::uint32_t n[6] = {9, 9, 9, 9, 9, 9};
    data.SetUsedEntitiesFlag(kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal);
    CountPolyFaceEntities(data, n[0], n[1], n[2], n[3], n[4], n[5]);
    EXPECT_EQ(std::vector<std::uint32_t>(n, n + 6), (std::vector<std::uint32_t>{1, 0, 1, 0, 2, 0}));
    data.SetUsedEntitiesFlag(kPolyBrepPolyFaces);
    CountPolyFaceEntities(data, n[0], n[1], n[2], n[3], n[4], n[5]);
    EXPECT_EQ(std::vector<std::uint32_t>(n, n + 6), (std::vector<std::uint32_t>{1, 0, 1, 0, 0, 0}));
}

TEST(StoredFaceFilling, RawFillOfTwoTrianglesAndAOneNormalFan) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    storedtest::Fill(pool->Coordinates, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    storedtest::Fill(pool->NormalCoordinates, {0, 0, 1, 0, 0, -1});
    const float* const points = pool->Coordinates.data;
    const float* const normals = pool->NormalCoordinates.data;
    RkPolyBrepData data(RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer()), 0.01);
    data.Triangles.Append(TriangleOf(0, 3, 6, 0));
    data.Triangles.Append(TriangleOf(0, 6, 9, 3));
    RkTriangleFanNoNormal fan = OneNormalOf<RkTriangleFanNoNormal>(4, 0);
    fan.Normals.Append(0.0f);
    fan.Normals.Append(0.0f);
    fan.Normals.Append(1.0f);
    data.FansOneNormal.Append(fan);
    data.ComputeUsedEntitiesFlag();
    RkStoredSRawTessData raw;
    ASSERT_EQ(raw.SetFromPolyBrepData(0xFFFF, data, 1), 0u);
    EXPECT_EQ(raw.coordinates.data, points) << "the pool's storage is taken";
    EXPECT_EQ(raw.normals.data, normals);
    EXPECT_EQ(pool->Coordinates.size, 0u);
    EXPECT_EQ(raw.face.usedEntities, 0x0042);
    EXPECT_EQ(Values(raw.face.triangulatedSizes), (std::vector<std::uint32_t>{2, 1, 4u | 0x40000000u}));
    EXPECT_EQ(Values(raw.triangulatedIndices),
              (std::vector<std::uint32_t>{0, 0, 0, 3, 0, 6, 3, 0, 3, 6, 3, 9, 6, 0, 3, 6, 9}));
    EXPECT_EQ(raw.normals.size, 9u) << "the fan's normal behind the pool's two";
    EXPECT_EQ(Values(raw.face.lineAttributes), (std::vector<std::uint16_t>{0xFFFF}));
    EXPECT_EQ(raw.GetNumberOfTriangulatedEntries(), 3u);
    EXPECT_EQ(raw.GetNumberOfTriangles(), 4u);
    EXPECT_TRUE(storedtest::StoredLayoutHolds(raw));
}
