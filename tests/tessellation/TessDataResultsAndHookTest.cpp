#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/TessellateProductItemHook.h"
#include "support/TessellationPools.h"

namespace {

using palvex::test::PoolOf;

// A face tessellation of the triangle with the given corner offsets.
RkSolidFaceTessData* FaceOver(RkPoolOfPoints* pool, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    auto* face = new RkSolidFaceTessData(pool, 1, 0xFFFF, 0xFFFF);
    TriangleIndices triangle;
    triangle.SetPoints(a, b, c);
    face->triangles.Append(triangle);
    return face;
}

RkRepresentationItem* seenItem = nullptr;
RkGraphicParameters* seenParameters = nullptr;

std::uint32_t RecordingHook(RkRepresentationItem* item, RkGraphicParameters& parameters) {
    seenItem = item;
    seenParameters = &parameters;
    return 42;
}

}  // namespace

TEST(RkGraphicParameters, ScaleResultsScalesTheSharedPoolOnce) {
    RkGraphicParameters parameters;
    const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({1, 2, 3, -4, 0.5f, 8});
    RkArrayOfTessData& results = *parameters.Results;
    results.Items.Append(RkgCountedPtr<RkTessData>());
    results.Items.Append(RkgCountedPtr<RkTessData>(new RkTessData(pool.GetPointer())));
    results.Items.Append(RkgCountedPtr<RkTessData>(new RkTessData(pool.GetPointer())));
    parameters.ScaleResults(2.0);
    const std::vector<float> doubled = {2, 4, 6, -8, 1, 16};
    EXPECT_EQ(std::vector<float>(pool->Coordinates.data, pool->Coordinates.data + 6), doubled);

    parameters.Results.Release();
    EXPECT_THROW(parameters.ScaleResults(2.0), RkStrongAssertFailed);
}

TEST(RkEdgeTessellationMap, CreateMapsMakesBothMaps) {
    RkgCountedPtr<RkEdgeTessellationMap> map(new RkEdgeTessellationMap);
    map->CreateMaps();
    ASSERT_NE(map->KeyMap, nullptr);
    ASSERT_NE(map->EdgeRecordMap, nullptr);
    EXPECT_EQ(map->KeyMap->GetBlockSize(), 10u);
    EXPECT_EQ(map->EdgeRecordMap->GetBlockSize(), 10u);
    RkMapPtrToPtr* const keys = map->KeyMap;
    (*keys)[1] = 2;
    map->CreateMaps();
    EXPECT_EQ(map->KeyMap, keys) << "a second call keeps the maps and what they hold";
    EXPECT_EQ(keys->GetValue(1), 2u);
    map.Release();  // the destructor frees both (the leak check sees it)
}

TEST(TessellationHook, DefaultAnswersFailureAndHostHooksAnswerTheirOwn) {
    EXPECT_EQ(SetTessellateProductItemHook(nullptr), &DefaultTessellationHook);
    RkGraphicParameters parameters;
    EXPECT_EQ(TessellateProductItemHook(nullptr, parameters), 0xFFFFFFFFu);
    EXPECT_EQ(SetTessellateProductItemHook(&RecordingHook), &RecordingHook);
    auto* item = reinterpret_cast<RkRepresentationItem*>(&seenItem);  // only compared, never used
    EXPECT_EQ(TessellateProductItemHook(item, parameters), 42u);
    EXPECT_EQ(seenItem, item);
    EXPECT_EQ(seenParameters, &parameters);
    EXPECT_EQ(SetTessellateProductItemHook(nullptr), &DefaultTessellationHook);
    EXPECT_EQ(TessellateProductItemHook(item, parameters), 0xFFFFFFFFu);
}

TEST(RkArrayOfTessData, EvaluateBoxesKeepsEntriesIndexAligned) {
    const RkgCountedPtr<RkPoolOfPoints> shared = PoolOf({0, 0, 0, 1, 2, 3, 5, 5, 5, -1, 0, 0});
    RkArrayOfTessData array;
    array.Items.Append(RkgCountedPtr<RkTessData>(FaceOver(shared.GetPointer(), 0, 3, 0)));
    array.Items.Append(RkgCountedPtr<RkTessData>());
    array.Items.Append(RkgCountedPtr<RkTessData>(FaceOver(shared.GetPointer(), 6, 9, 6)));
    RkgArray<Box3> boxes;
    ASSERT_EQ(array.EvaluateBoxes(boxes, nullptr), 0u);
    ASSERT_EQ(boxes.size, 3u);
    EXPECT_EQ(boxes[0].max.z, 3.0) << "only the points its triangles use";
    EXPECT_EQ(boxes[0].min.x, 0.0);
    EXPECT_LT(boxes[1].max.x, boxes[1].min.x) << "a null entry keeps the empty box";
    EXPECT_EQ(boxes[2].min.x, -1.0);
    EXPECT_EQ(boxes[2].max.x, 5.0);
    RkMatrix shift;
    shift.SetTranslation(0.0, 0.0, 10.0);
    ASSERT_EQ(array.EvaluateBoxes(boxes, &shift), 0u);
    EXPECT_EQ(boxes[0].max.z, 13.0);

    // One entry counts as sharing: a poly B-rep entry raises there.
    RkArrayOfTessData single;
    single.Items.Append(RkgCountedPtr<RkTessData>(new RkPolyBrepData(shared, 0.1)));
    EXPECT_THROW(single.EvaluateBoxes(boxes, nullptr), RkStrongAssertFailed);
}

TEST(RkArrayOfTessData, EntriesOnDifferentPoolsBoxThemselvesWhateverComesFirst) {
    const RkgCountedPtr<RkPoolOfPoints> first = PoolOf({1, 1, 1, 2, 2, 2});
    const RkgCountedPtr<RkPoolOfPoints> second = PoolOf({-5, -5, -5});
    RkArrayOfTessData array;
    array.Items.Append(RkgCountedPtr<RkTessData>());
    array.Items.Append(RkgCountedPtr<RkTessData>(new RkPolyBrepData(first, 0.1)));
    array.Items.Append(RkgCountedPtr<RkTessData>(new RkPolyBrepData(second, 0.1)));
    RkgArray<Box3> boxes;
    ASSERT_EQ(array.EvaluateBoxes(boxes, nullptr), 0u);
    ASSERT_EQ(boxes.size, 3u);
    EXPECT_LT(boxes[0].max.x, boxes[0].min.x);
    EXPECT_EQ(boxes[1].min.x, 1.0);
    EXPECT_EQ(boxes[1].max.x, 2.0);
    EXPECT_EQ(boxes[2].min.x, -5.0);
    EXPECT_EQ(boxes[2].max.x, -5.0);
}

TEST(RkArrayOfTessData, SortBySizeIsStableAscending) {
    // Diagonals 3, 1, 3, 2, and 2 for the empty box of a null entry.
    const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({0, 0, 0, 3, 0, 0, 1, 0, 0, 2, 0, 0});
    RkArrayOfTessData array;
    array.Items.Append(RkgCountedPtr<RkTessData>(FaceOver(pool.GetPointer(), 0, 3, 0)));
    array.Items.Append(RkgCountedPtr<RkTessData>(FaceOver(pool.GetPointer(), 0, 6, 0)));
    array.Items.Append(RkgCountedPtr<RkTessData>(FaceOver(pool.GetPointer(), 0, 3, 3)));
    array.Items.Append(RkgCountedPtr<RkTessData>(FaceOver(pool.GetPointer(), 9, 0, 0)));
    std::uint32_t indices[4] = {0, 1, 2, 3};
    ASSERT_EQ(array.SortBySize(indices), 0u);
    EXPECT_EQ(std::vector<std::uint32_t>(indices, indices + 4), (std::vector<std::uint32_t>{1, 3, 0, 2}));

    array.Items.Append(RkgCountedPtr<RkTessData>());
    std::uint32_t labels[5] = {10, 11, 12, 13, 14};
    ASSERT_EQ(array.SortBySize(labels), 0u);
    EXPECT_EQ(std::vector<std::uint32_t>(labels, labels + 5), (std::vector<std::uint32_t>{11, 13, 14, 10, 12}));
}

TEST(RkTessData, DumpNeedsAPoolAndScaleDoesNotAndBoxesComeFromThePool) {
    RkTessData pointless;
    EXPECT_THROW(pointless.Dump(), RkStrongAssertFailed);
    pointless.Scale(2.0);
    Box3 box;
    EXPECT_EQ(pointless.ComputeBoundingBox(box, nullptr), 0xFFFFFFFFu);

    const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({1, 2, 3});
    RkTessData data(pool.GetPointer());
    data.Dump();
    data.Scale(3.0);
    EXPECT_EQ(pool->Coordinates.data[2], 9.0f);
    RkMatrix shift;
    shift.SetTranslation(1.0, 0.0, 0.0);
    ASSERT_EQ(data.ComputeBoundingBox(box, &shift), 0u);
    EXPECT_EQ(box.min.x, 4.0);

    RkPolyBrepData poly(pool, 0.1);
    poly.Dump();  // shows nothing, pool or not
    RkPolyBrepData empty;
    empty.Dump();
    const RkTessData& asBase = poly;
    ASSERT_EQ(asBase.ComputeBoundingBox(box, &shift), 0u);
    EXPECT_EQ(box.max.z, 9.0);
    EXPECT_EQ(static_cast<const RkTessData&>(empty).ComputeBoundingBox(box, nullptr), 0xFFFFFFFFu);
}
