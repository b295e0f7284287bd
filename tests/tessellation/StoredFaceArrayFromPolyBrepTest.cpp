// Poly B-rep data as face-organised stored tessellation: one record per
// entity with the style of its range, wires by mode, the closed test, and the
// deferred form that keeps one-entity pieces until its records are needed.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/RkMatrix.h"
#include "geometry/RkPolyBrepModel.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkTessDataTriangulated.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "topology/RkBrepData.h"
#include "StoredFixtures.h"
#include "StoredLayoutCheck.h"
#include "support/PolyBrepTestEntities.h"

namespace {

using storedtest::StoredLayoutHolds;
using storedtest::Values;
using Array = RkStoredArrayOfSolidFaceTessData;
using Deferred = RkStoredArrayOfSolidFaceTessDataPolyFace;
using DataPtr = RkgCountedPtr<RkPolyBrepData>;

// n points (k, k * k mod 7, k mod 3) with one normal each.
RkgCountedPtr<RkPoolOfPoints> Pool(std::uint32_t n) {
    // Coordinates are stored as three floats per point, so n points give 3 * n entries. Point k
    // and normal k share the same offset.
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    for (std::uint32_t k = 0; k < n; ++k) {
        pool->AddPoint(static_cast<float>(k), static_cast<float>((k * k) % 7), static_cast<float>(k % 3));
        pool->AddNormal(0.0f, 0.0f, 1.0f);
    }
    // A second counted pointer is made from the raw pointer of the first, which works only because
    // the count lives in the pool itself.
    return RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer());
}

TriangleIndices Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return palvex::test::PairTriangle(a, b, c);
}

// Takes point numbers and stores offsets into the flat float arrays, so point 4 becomes 12. The
// same offset serves for the normal, as the pools here hold one normal per point.
RkTriangleFan Fan(const std::vector<std::uint32_t>& points) {
    RkTriangleFan fan;
    for (const std::uint32_t p : points) {
        fan.Indices.Append(PointNormalIndex{3 * p, 3 * p});
    }
    return fan;
}

// With its triangulation (a, b, c) and (a, c, d) already made, as the
// conversion would find it.
RkPolyFace Square(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    RkPolyFace face;
    RkgArray<PointNormalIndex> loop;
    for (const std::uint32_t p : {a, b, c, d}) {
        loop.Append(PointNormalIndex{3 * p, 3 * p});
    }
    face.Loops.Append(loop);
    // The two triangles matter for the counts: a square counts as one triangle while it is a
    // deferred piece and as two once it is converted.
    face.Triangulation = new RkTessDataTriangulated;
    face.Triangulation->Triangles.Append(Triangle(a, b, c));
    face.Triangulation->Triangles.Append(Triangle(a, c, d));
    return face;
}

// Lays the triangles out as a band in which triangle i uses points i, i + 1 and i + 2. Three
// triangles therefore need five points, or 15 coordinates.
DataPtr Triangles(std::uint32_t count, const std::vector<PolyBrepStyleRange>& ranges = {}) {
    DataPtr data(new RkPolyBrepData(Pool(count + 2), 0.001));
    for (std::uint32_t i = 0; i < count; ++i) {
        data->Triangles.Append(Triangle(i, i + 1, i + 2));
    }
    for (const PolyBrepStyleRange& r : ranges) {
        data->StyleRanges.Append(r);
    }
    // Called after the last entity is appended, since the flag describes the entities present at
    // the time of the call.
    data->ComputeUsedEntitiesFlag();
    return data;
}

// The flat pool of the deferred tests: a unit grid of 3 x 3 points in z = 0.
DataPtr Flat() {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    // Point k lies at column k % 3 and row k / 3 by integer division, so point 4 is (1, 1) and
    // point 8 is (2, 2).
    for (int k = 0; k < 9; ++k) {
        pool->AddPoint(static_cast<float>(k % 3), static_cast<float>(k / 3), 0.0f);
        pool->AddNormal(0.0f, 0.0f, 1.0f);
    }
    return DataPtr(new RkPolyBrepData(RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer()), 0.001));
}

// Lists the first style of each record. 0xEEEE marks a record with no style entry at all, which
// keeps it apart from 0xFFFF, the value expected for an entity outside the ranges.
std::vector<std::uint16_t> RecordStyles(const RkStoredSCalcTessData& t) {
    std::vector<std::uint16_t> styles;
    for (std::uint32_t i = 0; i < t.faces.size; ++i) {
        const auto& a = t.faces.data[i].lineAttributes;
        styles.push_back(a.size == 0 ? 0xEEEE : a.data[0]);
    }
    return styles;
}

// A closed tetrahedron of points 0 .. 3, outward or not: each edge twice.
DataPtr Tetrahedron(bool withoutOne) {
    DataPtr data(new RkPolyBrepData(Pool(4), 0.001));
    data->Triangles.Append(Triangle(0, 1, 2));
    data->Triangles.Append(Triangle(0, 3, 1));
    data->Triangles.Append(Triangle(1, 3, 2));
    // Without this triangle the edges 0-2, 2-3 and 0-3 belong to one triangle each, so the surface
    // is open.
    if (!withoutOne) {
        data->Triangles.Append(Triangle(2, 3, 0));
    }
    data->ComputeUsedEntitiesFlag();
    return data;
}

bool Untouched(const RkStoredSCalcTessData& t) {
    return t.faces.size == 0 && t.coordinates.size == 0 && t.normals.size == 0 && t.triangulatedIndices.size == 0 &&
           t.wireIndices.size == 0;
}

}  // namespace

TEST(StoredFaceArrayFromPolyBrep, OneRecordPerEntityWithTheStyleOfItsRange) {
    struct Row {
        const char* name;
        std::uint32_t triangles;
        std::vector<PolyBrepStyleRange> ranges;
        std::vector<std::uint16_t> styles;
    };
    // A range runs from its first to its last entity inclusive: {2, 4, 9} gives style 9 to
    // entities 2, 3 and 4. A last below the first covers nothing, so style 5 of {1, 0, 5} reaches
    // no record.
    const Row rows[] = {
        {"no range", 3, {}, {0xFFFF, 0xFFFF, 0xFFFF}},
        {"two ranges", 5, {{0, 1, 7}, {2, 4, 9}}, {7, 7, 9, 9, 9}},
        {"a gap", 4, {{0, 0, 1}, {3, 3, 2}}, {1, 0xFFFF, 0xFFFF, 2}},
        {"an empty range between", 3, {{0, 0, 4}, {1, 0, 5}, {1, 2, 6}}, {4, 6, 6}},
    };
    for (const Row& row : rows) {
        const DataPtr data = Triangles(row.triangles, row.ranges);
        // The size is read before the fill, because afterwards the pool is empty and the
        // coordinates belong to the stored object.
        const std::uint32_t points = data->pool->Coordinates.size;
        const RkgCountedPtr<Array> stored(new Array);
        ASSERT_EQ(stored->SetFromPolyBrepData(data), 0u) << row.name;
        EXPECT_EQ(RecordStyles(*stored), row.styles) << row.name;
        for (std::uint32_t i = 0; i < stored->faces.size; ++i) {
            EXPECT_EQ(stored->faces.data[i].behaviour, 0) << row.name;
            EXPECT_EQ(stored->faces.data[i].usedEntities, kPolyBrepTriangles) << row.name;
            EXPECT_EQ(stored->faces.data[i].GetNumberOfTriangles(), 1u) << row.name;
        }
        EXPECT_EQ(stored->coordinates.size, points) << row.name;
        EXPECT_EQ(data->pool->Coordinates.size, 0u) << row.name << ": the pool's storage is taken";
        EXPECT_TRUE(StoredLayoutHolds(*stored)) << row.name;
    }
}

TEST(StoredFaceArrayFromPolyBrep, EveryKindAndItsNormalsLandInTheArrays) {
    DataPtr data(new RkPolyBrepData(Pool(8), 0.001));
    data->Triangles.Append(Triangle(0, 1, 2));
    data->Fans.Append(Fan({0, 1, 2, 3}));
    RkTriangleStripe strip;
    strip.Indices = Fan({4, 5, 6, 7}).Indices;
    data->Strips.Append(strip);
    TriangleOneNormal one;
    // These entities are filled directly rather than through the helpers, so the numbers are
    // already offsets: 0, 3 and 6 are points 0, 1 and 2.
    one.SetPoints(0, 3, 6);
    one.SetNormal(0.0f, 1.0f, 0.0f);
    data->TrianglesOneNormal.Append(one);
    RkTriangleFanNoNormal plainFan;
    for (std::uint32_t p : {0u, 3u, 6u, 9u}) {
        plainFan.PointIndices.Append(p);
    }
    // The fan has a single normal of three floats for all its points, while the strip below
    // appends one normal per point, nine floats for its three points.
    for (float f : {1.0f, 0.0f, 0.0f}) {
        plainFan.Normals.Append(f);
    }
    data->FansOneNormal.Append(plainFan);
    RkTriangleStripeNoNormal plainStrip;
    for (std::uint32_t p : {12u, 15u, 18u}) {
        plainStrip.PointIndices.Append(p);
        for (float f : {0.0f, 0.0f, -1.0f}) {
            plainStrip.Normals.Append(f);
        }
    }
    data->StripsOneNormal.Append(plainStrip);
    data->ComputeUsedEntitiesFlag();

    std::uint32_t indices = 0, normals = 0;
    // Each pair holds indices, then normal floats of the entity's own. A triangle has three
    // corners with a point and a normal index each, so 6; the fan and strip of four points have 8.
    // With one normal, the triangle has 3 + 1 and the fan 4 + 1 indices, with 3 floats each. The
    // last strip has 3 + 3 indices and 9 floats. The sums are 37 and 15.
    const std::uint32_t expected[6][2] = {{6, 0}, {8, 0}, {8, 0}, {4, 3}, {5, 3}, {6, 9}};
    std::uint32_t sumIndices = 0, sumNormals = 0;
    for (int k = 0; k < 6; ++k) {
        sumIndices += expected[k][0];
        sumNormals += expected[k][1];
    }
    Array::CountPieceIndices(*data, indices, normals);
    EXPECT_EQ(indices, sumIndices);
    EXPECT_EQ(normals, sumNormals);

    const RkgCountedPtr<Array> stored(new Array);
    ASSERT_EQ(stored->SetFromPolyBrepData(data), 0u);
    ASSERT_EQ(stored->faces.size, 6u);
    EXPECT_EQ(stored->triangulatedIndices.size, sumIndices);
    EXPECT_EQ(stored->normals.size, 8u * 3 + sumNormals) << "the pool's normals, then the entities' own";
    // The kinds follow the order in which the records are laid out: triangles, fans, strips, then
    // the same three with normals of their own.
    const std::uint16_t kinds[6] = {2, 4, 8, 32, 64, 128};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(stored->faces.data[k].usedEntities, kinds[k]) << k;
    }
    EXPECT_TRUE(StoredLayoutHolds(*stored));
}

TEST(StoredFaceArrayFromPolyBrep, RefusedSourcesLeaveTheObjectAndTheSourceAsTheyWere) {
    struct Row {
        const char* name;
        DataPtr data;
    };
    DataPtr faces = Triangles(2);
    faces->PolyFaces.Append(Square(0, 1, 2, 3));
    // Triangles() has already set the flag for its triangles, so it must be computed again to take
    // in the added square.
    faces->ComputeUsedEntitiesFlag();
    DataPtr empty(new RkPolyBrepData(Pool(3), 0.001));
    // The overlapping ranges share entity 2. The range {0, 4, 1} goes one too far, since four
    // triangles end at index 3.
    const Row rows[] = {
        {"poly faces", faces},
        {"no entity", empty},
        {"ranges out of order", Triangles(4, {{2, 3, 1}, {0, 1, 2}})},
        {"overlapping ranges", Triangles(4, {{0, 2, 1}, {2, 3, 2}})},
        {"a range past the entities", Triangles(4, {{0, 4, 1}})},
        {"a negative range", Triangles(4, {{-1, 0, 1}})},
    };
    for (const Row& row : rows) {
        // An unchanged pool size after the refusal shows that the source was checked before its
        // storage was taken.
        const std::uint32_t points = row.data->pool->Coordinates.size;
        const RkgCountedPtr<Array> stored(new Array);
        EXPECT_EQ(stored->SetFromPolyBrepData(row.data), 0xFFFFFFFFu) << row.name;
        EXPECT_TRUE(Untouched(*stored)) << row.name;
        EXPECT_EQ(row.data->pool->Coordinates.size, points) << row.name;
    }

    const RkgCountedPtr<Array> filled(new Array);
    ASSERT_EQ(filled->SetFromPolyBrepData(Triangles(2)), 0u);
    const std::vector<float> kept = Values(filled->coordinates);
    // A valid source, so the refusal can only come from the object being filled already. Its five
    // points keep their 15 coordinates.
    const DataPtr second = Triangles(3);
    EXPECT_EQ(filled->SetFromPolyBrepData(second), 0xFFFFFFFFu) << "one fill per object";
    EXPECT_EQ(filled->faces.size, 2u);
    EXPECT_EQ(Values(filled->coordinates), kept);
    EXPECT_EQ(second->pool->Coordinates.size, 15u);
    RkgArray<DataPtr> pieces;
    pieces.Append(Triangles(1));
    EXPECT_EQ(filled->SetFromPieces(nullptr, nullptr, nullptr, pieces, false), 0xFFFFFFFFu);
    EXPECT_EQ(filled->faces.size, 2u);
}

TEST(StoredFaceArrayFromPolyBrep, PiecesAreCheckedBeforeAnythingMoves) {
    const RkgCountedPtr<Array> stored(new Array);
    // An empty list is no error: the call answers 0 and makes no record.
    RkgArray<DataPtr> none;
    EXPECT_EQ(stored->SetFromPieces(nullptr, nullptr, nullptr, none, false), 0u);
    EXPECT_TRUE(Untouched(*stored));

    RkgArray<DataPtr> bare;
    DataPtr noPool(new RkPolyBrepData);
    noPool->Triangles.Append(Triangle(0, 1, 2));
    noPool->ComputeUsedEntitiesFlag();
    bare.Append(noPool);
    EXPECT_EQ(stored->SetFromPieces(nullptr, nullptr, nullptr, bare, false), 0xFFFFFFFFu);

    RkgArray<DataPtr> two;
    two.Append(Triangles(1));
    two.Append(Triangles(1));
    // One style for two pieces: a style array that is given must cover the pieces, whereas a null
    // one is accepted.
    RkgArray<std::uint16_t> oneStyle;
    oneStyle.Append(3);
    EXPECT_EQ(stored->SetFromPieces(&oneStyle, nullptr, nullptr, two, false), 0xFFFFFFFFu) << "a short array";
    EXPECT_TRUE(Untouched(*stored));

    RkgArray<DataPtr> outside;
    DataPtr far = Triangles(1);
    // The pool of one triangle has three points, so valid offsets end before 9. An index outside
    // it raises an assertion instead of an error code, and it does so before any storage moves.
    far->Triangles.data[0].corners[2].point = 300;
    outside.Append(far);
    EXPECT_THROW((void)stored->SetFromPieces(nullptr, nullptr, nullptr, outside, false), RkStrongAssertFailed);
    EXPECT_TRUE(Untouched(*stored));
    EXPECT_EQ(far->pool->Coordinates.size, 9u);
}

TEST(StoredFaceArrayFromPolyBrep, WiresFollowTheModeAndTheClosedTestCountsEdges) {
    const RkgCountedPtr<Array> feature(new Array);
    ASSERT_EQ(feature->SetFromPolyBrepData(Triangles(3)), 0u);
    EXPECT_NE(feature->wireIndices.size, 0u) << "a new object makes feature wires";
    EXPECT_TRUE(StoredLayoutHolds(*feature));

    const RkgCountedPtr<Array> bare(new Array);
    (void)bare->SetFlags(0x10);
    ASSERT_EQ(bare->SetFromPolyBrepData(Triangles(3)), 0u);
    EXPECT_EQ(bare->wireIndices.size, 0u);

    for (const bool withoutOne : {false, true}) {
        const RkgCountedPtr<Array> solid(new Array);
        ASSERT_EQ(solid->SetFromPolyBrepData(Tetrahedron(withoutOne)), 0u);
        EXPECT_EQ(solid->IsClosed(), !withoutOne);
        for (const std::uint16_t mode : {std::uint16_t{0x20}, std::uint16_t{0x40}}) {
            (void)solid->SetFlags(mode);
            // Starts as the opposite of the expected answer, so a call that failed to write the
            // result would be noticed.
            bool closed = withoutOne;
            ASSERT_EQ(solid->CreateWireEdges(true, &closed, true), 0u);
            EXPECT_EQ(closed, !withoutOne) << "mode " << mode;
            EXPECT_TRUE(StoredLayoutHolds(*solid)) << "mode " << mode;
        }
        (void)solid->SetFlags(0x80);
        // For the closed solid this starts false and has to stay false, which shows that the loop
        // mode does not write the output even where the solid is closed.
        bool untouched = withoutOne;
        ASSERT_EQ(solid->CreateWireEdges(true, &untouched, true), 0u);
        EXPECT_EQ(untouched, withoutOne) << "loop wires make no closed test";
        EXPECT_TRUE(StoredLayoutHolds(*solid));
    }
    // An object without records has no open edge, yet it does not count as closed.
    const RkgCountedPtr<Array> nothing(new Array);
    EXPECT_FALSE(nothing->IsClosed());
}

// ---- The deferred form ----

TEST(StoredFaceArrayPolyFace, PiecesAnswerUntilTheRecordsAreMade) {
    DataPtr data = Flat();
    data->PolyFaces.Append(Square(0, 1, 4, 3));
    data->Triangles.Append(Triangle(1, 2, 5));
    data->Fans.Append(Fan({4, 5, 8, 7, 6}));
    data->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<Deferred> deferred(new Deferred);
    // The same kind of source is refused by the plain array; only the deferred form accepts poly
    // faces here.
    ASSERT_EQ(deferred->SetFromPolyBrepData(data), 0u) << "poly faces are taken";
    EXPECT_FALSE(deferred->IsConverted());
    EXPECT_EQ(deferred->pieces.size, 3u);
    EXPECT_EQ(deferred->GetNumberOfTriangulatedEntries(), 3u);
    // Before conversion the square counts as one, the triangle as one and the fan of five points
    // as 5 - 2 = 3.
    EXPECT_EQ(deferred->GetNumberOfTriangles(), 1u + 1u + 3u);
    // Both start at 9, a value neither should end with, so each output is seen to be written.
    std::uint32_t faces = 9, plain = 9;
    deferred->CountPolyFaces(&faces, &plain);
    EXPECT_EQ(faces, 1u);
    EXPECT_EQ(plain, 0u);

    RkMatrix shift;
    shift.SetTranslation(10.0, 0.0, 0.0);
    Box3 before;
    // The matrix applies to the result: the grid spans 0 to 2 in x and the box 10 to 12. The same
    // call after conversion must agree, so the stored points are not moved by it.
    ASSERT_EQ(deferred->EvaluateBox(&before, &shift), 0u);
    EXPECT_NEAR(before.min.x, 10.0, 1e-6);
    EXPECT_NEAR(before.max.x, 12.0, 1e-6);

    ASSERT_EQ(deferred->MakePolyFaces(), 0u);
    EXPECT_TRUE(deferred->IsConverted());
    EXPECT_EQ(deferred->pieces.size, 0u);
    EXPECT_EQ(deferred->faces.size, 3u);
    EXPECT_EQ(deferred->GetNumberOfTriangles(), 2u + 1u + 3u) << "the square by its triangulation";
    EXPECT_TRUE(StoredLayoutHolds(*deferred));
    Box3 after;
    ASSERT_EQ(deferred->EvaluateBox(&after, &shift), 0u);
    EXPECT_NEAR(after.min.x, before.min.x, 1e-6);
    EXPECT_NEAR(after.max.x, before.max.x, 1e-6);
    EXPECT_NEAR(after.max.y, before.max.y, 1e-6);
    // A repeated conversion answers 0 and does nothing, but a converted object takes no further
    // data, as the next call shows.
    EXPECT_EQ(deferred->MakePolyFaces(), 0u) << "once converted, for good";
    EXPECT_EQ(deferred->SetFromPolyBrepData(Flat()), 0xFFFFFFFFu);
}

TEST(StoredFaceArrayPolyFace, MergedPiecesCarryTheirStylesAsRanges) {
    struct Row {
        const char* name;
        bool fanSecond;
        std::uint16_t second;
        std::vector<PolyBrepStyleRange> ranges;
    };
    // The expected ranges of the triangle and fan read by kind, then by piece: triangles {0, 0}
    // and {1, 0}, then fans {1, 0} and {1, 1}. The two with last below first are empty, leaving
    // style 3 on entity 0 and 5 on entity 1. Equal styles need no range.
    const Row rows[] = {
        {"two triangles", false, 5, {{0, 0, 3}, {1, 1, 5}}},
        {"a triangle, then a fan", true, 5, {{0, 0, 3}, {1, 0, 5}, {1, 0, 3}, {1, 1, 5}}},
        {"equal styles", true, 3, {}},
    };
    for (const Row& row : rows) {
        DataPtr data = Flat();
        data->Triangles.Append(Triangle(0, 1, 4));
        if (row.fanSecond) {
            data->Fans.Append(Fan({4, 5, 8, 7}));
        } else {
            data->Triangles.Append(Triangle(4, 5, 8));
        }
        data->StyleRanges.Append(PolyBrepStyleRange{0, 0, 3});
        data->StyleRanges.Append(PolyBrepStyleRange{1, 1, row.second});
        data->ComputeUsedEntitiesFlag();
        const RkgCountedPtr<Deferred> deferred(new Deferred);
        ASSERT_EQ(deferred->SetFromPolyBrepData(data), 0u) << row.name;
        // Each entity became a piece of its own, and its style was taken from the range into an
        // array that runs parallel to the pieces.
        EXPECT_EQ(Values(deferred->styleIndices), (std::vector<std::uint16_t>{3, row.second})) << row.name;
        ASSERT_EQ(deferred->MergePieces(), 0u) << row.name;
        ASSERT_EQ(deferred->pieces.size, 1u) << row.name;
        const RkPolyBrepData& merged = *deferred->pieces.data[0];
        EXPECT_EQ(merged.GetNumberOfEntities(), 2u) << row.name;
        ASSERT_EQ(merged.StyleRanges.size, row.ranges.size()) << row.name;
        for (std::uint32_t i = 0; i < merged.StyleRanges.size; ++i) {
            EXPECT_EQ(merged.StyleRanges.data[i].first, row.ranges[i].first) << row.name << " " << i;
            EXPECT_EQ(merged.StyleRanges.data[i].last, row.ranges[i].last) << row.name << " " << i;
            EXPECT_EQ(merged.StyleRanges.data[i].styleIndex, row.ranges[i].styleIndex) << row.name << " " << i;
        }
        // Converting after the merge checks that the ranges, or their absence for equal styles,
        // lead back to one style per record.
        ASSERT_EQ(deferred->MakePolyFaces(), 0u) << row.name;
        EXPECT_EQ(RecordStyles(*deferred), (std::vector<std::uint16_t>{3, row.second}))
            << row.name << ": every entity keeps its style";
        EXPECT_TRUE(StoredLayoutHolds(*deferred)) << row.name;
    }
    const RkgCountedPtr<Deferred> empty(new Deferred);
    // With no piece there is nothing to merge, and this is reported as a failure rather than as an
    // empty success.
    EXPECT_EQ(empty->MergePieces(), 0xFFFFFFFFu);
}

TEST(StoredFaceArrayPolyFace, ConvertToConvertsOnceAndDuplicatesKeepTheirStyles) {
    DataPtr data = Flat();
    data->Triangles.Append(Triangle(0, 1, 4));
    data->Triangles.Append(Triangle(4, 5, 8));
    data->StyleRanges.Append(PolyBrepStyleRange{0, 0, 3});
    data->StyleRanges.Append(PolyBrepStyleRange{1, 1, 5});
    data->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<Deferred> deferred(new Deferred);
    ASSERT_EQ(deferred->SetFromPolyBrepData(data), 0u);

    RkgCountedPtr<RkAnyTessData> copy;
    ASSERT_EQ(deferred->Duplicate(copy), 0u);
    ASSERT_TRUE(copy);
    // The type is asserted before the cast below, which is unchecked. An unconverted object
    // duplicates as the deferred type.
    ASSERT_EQ(copy->GetType(), 1000224u);
    auto& twin = static_cast<Deferred&>(*copy);
    EXPECT_FALSE(twin.IsConverted());
    // The copy must not share the pool, since it is converted later, after the original has
    // already been through its own conversion.
    EXPECT_NE(twin.pieces.data[0]->pool.GetPointer(), data->pool.GetPointer()) << "a pool of its own";

    RkGraphicsRequest request;
    request.KeepStoredTessellation = 1;
    // The second pass writes to a fresh target from the records made by the first. Two records
    // after both passes show that nothing was converted or appended again.
    for (int pass = 0; pass < 2; ++pass) {
        const RkgCountedPtr<Rk3DTessData> prc(new Rk3DTessData);
        ASSERT_EQ(deferred->ConvertTo(request, *prc), 0u) << pass;
        EXPECT_TRUE(deferred->IsConverted());
        EXPECT_EQ(deferred->faces.size, 2u) << pass << ": converted once";
    }
    EXPECT_EQ(RecordStyles(*deferred), (std::vector<std::uint16_t>{3, 5}));
    EXPECT_EQ(twin.GetNumberOfTriangulatedEntries(), 2u) << "the copy did not convert with it";
    ASSERT_EQ(twin.MakePolyFaces(), 0u);
    EXPECT_EQ(RecordStyles(twin), (std::vector<std::uint16_t>{3, 5}));
    for (std::uint32_t i = 0; i < twin.faces.size; ++i) {
        EXPECT_EQ(twin.faces.data[i].behaviour, deferred->faces.data[i].behaviour) << i;
    }
    EXPECT_TRUE(StoredLayoutHolds(twin));

    RkgCountedPtr<RkAnyTessData> converted;
    ASSERT_EQ(deferred->Duplicate(converted), 0u);
    ASSERT_TRUE(converted);
    // Once converted, the object duplicates as the plain array type, because records are all that
    // is left to copy.
    EXPECT_EQ(converted->GetType(), 1000216u);
    EXPECT_EQ(static_cast<Array&>(*converted).faces.size, 2u);
}

TEST(StoredFaceArrayPolyFace, RefusalsAndAFailedConversionLeaveThePieces) {
    DataPtr bad = Flat();
    bad->Triangles.Append(Triangle(0, 1, 4));
    // The data has one entity, at index 0, so a range that ends at 3 is refused and no piece is
    // kept.
    bad->StyleRanges.Append(PolyBrepStyleRange{0, 3, 1});
    bad->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<Deferred> deferred(new Deferred);
    EXPECT_EQ(deferred->SetFromPolyBrepData(bad), 0xFFFFFFFFu);
    EXPECT_EQ(deferred->pieces.size, 0u);
    EXPECT_EQ(deferred->MakePolyFaces(), 0xFFFFFFFFu) << "no piece";
    EXPECT_FALSE(deferred->IsConverted());

    DataPtr one = Flat();
    one->Triangles.Append(Triangle(0, 1, 4));
    one->ComputeUsedEntitiesFlag();
    // The earlier refusals leave the object usable, so valid data is still accepted.
    ASSERT_EQ(deferred->SetFromPolyBrepData(one), 0u);
    // All pieces of one object refer to the same pool. The tetrahedron brings its own and is
    // refused, while the piece already held stays.
    EXPECT_EQ(deferred->SetFromPolyBrepData(Tetrahedron(false)), 0xFFFFFFFFu) << "another pool";
    EXPECT_EQ(deferred->pieces.size, 1u);

    DataPtr noPool(new RkPolyBrepData);
    noPool->Triangles.Append(Triangle(0, 1, 2));
    noPool->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<Deferred> orphan(new Deferred);
    // A missing pool is not noticed when the piece is taken, only when it is converted. The
    // failure keeps the piece and leaves the object unconverted, and ConvertTo passes the error
    // on.
    ASSERT_EQ(orphan->SetFromPolyBrepData(noPool), 0u);
    EXPECT_EQ(orphan->ConvertSource(), 0xFFFFFFFFu);
    EXPECT_FALSE(orphan->IsConverted());
    EXPECT_EQ(orphan->pieces.size, 1u);
    RkGraphicsRequest request;
    const RkgCountedPtr<Rk3DTessData> prc(new Rk3DTessData);
    EXPECT_EQ(orphan->ConvertTo(request, *prc), 0xFFFFFFFFu);
}

TEST(StoredFaceArrayPolyFace, MovesAndBrepDataWorkOnThePieces) {
    DataPtr data = Flat();
    data->Triangles.Append(Triangle(0, 1, 4));
    data->Triangles.Append(Triangle(0, 4, 3));
    // Only entity 1 has a range, so entity 0 must come out with 0xFFFF at the end.
    data->StyleRanges.Append(PolyBrepStyleRange{1, 1, 6});
    data->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<Deferred> deferred(new Deferred);
    ASSERT_EQ(deferred->SetFromPolyBrepData(data), 0u);
    ASSERT_EQ(deferred->Scale(2.0, 3.0, 1.0), 0u);
    Box3 box;
    ASSERT_EQ(deferred->EvaluateBox(&box, nullptr), 0u);
    // The triangles reach only to x = 1 and y = 1, but the box covers the whole pool, up to 2 in
    // each direction. Scaled by 2 and 3 this gives 4 and 6.
    EXPECT_NEAR(box.max.x, 4.0, 1e-6);
    EXPECT_NEAR(box.max.y, 6.0, 1e-6);
    RkMatrix shift;
    shift.SetTranslation(0.0, 0.0, 5.0);
    ASSERT_EQ(deferred->Transform(shift), 0u);
    RkgAxis2Placement placement;
    // The placement has its origin at (1, 0, 0) and keeps the axes. With the factor 0.5, x from 0
    // to 4 becomes 1 to 3, y = 6 becomes 3 and z = 5 becomes 2.5.
    placement.Initialize(Point3(1, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    ASSERT_EQ(deferred->TransformByPlacement(placement, 0.5), 0u);
    ASSERT_EQ(deferred->EvaluateBox(&box, nullptr), 0u);
    EXPECT_NEAR(box.min.x, 1.0, 1e-6) << "the shared pool moved once, not once per piece";
    EXPECT_NEAR(box.max.x, 3.0, 1e-6);
    EXPECT_NEAR(box.max.y, 3.0, 1e-6);
    EXPECT_NEAR(box.max.z, 2.5, 1e-6);
    Box3 sphereBox;
    ASSERT_EQ(deferred->ComputeBoundingSphere(&sphereBox, false), 0u);
    EXPECT_GT(deferred->boundingSphere.radius, 0.0f);

    RkgCountedPtr<RkBrepData> brep;
    // The B-rep is made from the pieces, one face per triangle. The pieces may be merged on the
    // way, but the later conversion still has to find both styles.
    ASSERT_EQ(deferred->ConvertToBrepData(brep), 0u);
    ASSERT_TRUE(brep);
    RkBrepData::FaceList faces;
    brep->GetFaces(faces, nullptr);
    EXPECT_EQ(faces.size, 2u);
    EXPECT_FALSE(deferred->IsConverted()) << "merged, still unconverted";
    ASSERT_EQ(deferred->MakePolyFaces(), 0u);
    EXPECT_EQ(RecordStyles(*deferred), (std::vector<std::uint16_t>{0xFFFF, 6}));
}

TEST(StoredFaceArrayPolyFace, PolyBrepModelsAreMadeOverAnUnconvertedObject) {
    DataPtr data = Flat();
    data->PolyFaces.Append(Square(0, 1, 4, 3));
    data->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<Deferred> deferred(new Deferred);
    ASSERT_EQ(deferred->SetFromPolyBrepData(data), 0u);
    // The factory hands back a raw pointer, which goes straight into a counted pointer so that the
    // model is released at the end of the test.
    RkPolyBrepModel* made = nullptr;
    ASSERT_EQ(RkPolyBrepModel::CreateFromTessData(deferred.GetPointer(), 1000030, made), 0u);
    const RkgCountedPtr<RkPolyBrepModel> model(made);
    ASSERT_TRUE(model);
    // The model holds the same object, not a copy, so the conversion made for it shows on
    // `deferred` as well.
    EXPECT_EQ(model->GetStoredTessellation().GetPointer(), deferred.GetPointer());
    EXPECT_TRUE(deferred->IsConverted());
    EXPECT_EQ(deferred->GetNumberOfTriangles(), 2u);
    EXPECT_TRUE(StoredLayoutHolds(*deferred));
}

TEST(StoredFaceArrayPolyFace, DataAddedAfterAMergeKeepsEveryStyle) {
    DataPtr first = Flat();
    first->Triangles.Append(Triangle(0, 1, 4));
    first->Fans.Append(Fan({4, 5, 8, 7}));
    first->StyleRanges.Append(PolyBrepStyleRange{0, 0, 3});
    first->StyleRanges.Append(PolyBrepStyleRange{1, 1, 5});
    first->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<Deferred> deferred(new Deferred);
    ASSERT_EQ(deferred->SetFromPolyBrepData(first), 0u);
    ASSERT_EQ(deferred->MergePieces(), 0u);
    // Built over the pool of the first data, since data with another pool would be refused.
    DataPtr second(new RkPolyBrepData(first->pool, 0.001));
    second->Triangles.Append(Triangle(3, 4, 7));
    // The range counts within the second data, where the triangle is entity 0. In the whole object
    // it comes third, after the two merged entities, and style 8 must follow it there.
    second->StyleRanges.Append(PolyBrepStyleRange{0, 0, 8});
    second->ComputeUsedEntitiesFlag();
    ASSERT_EQ(deferred->SetFromPolyBrepData(second), 0u);
    // The entries are counted by entity, not by piece: two in the merged piece and one in the new
    // one.
    EXPECT_EQ(deferred->GetNumberOfTriangulatedEntries(), 3u);
    ASSERT_EQ(deferred->MakePolyFaces(), 0u);
    EXPECT_EQ(RecordStyles(*deferred), (std::vector<std::uint16_t>{3, 5, 8}));
    EXPECT_TRUE(StoredLayoutHolds(*deferred));
}
