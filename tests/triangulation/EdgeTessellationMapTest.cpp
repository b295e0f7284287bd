// The edge map of a request: indices in first-assignment order, records found
// by run, dropped or reset, and released with the map; stripe appends that add
// a sample's point once.

#include <cstdint>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgCountedPtr.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/stripes/RkEdgeTessellationRecord.h"
#include "triangulation/stripes/StripePoints.h"

namespace {

using palvex::test::Edge;
using palvex::test::EdgePtr;

// A record of three samples already in a pool, holding one stripe and a face
// data the test also holds, stamped with the given run.
RkEdgeTessellationRecord* Record(std::uint32_t generation, std::uint8_t hasUVCurve,
                                 const RkgCountedPtr<RkStripe>& stripe,
                                 const RkgCountedPtr<RkSolidFaceTessData>& face) {
    auto* record = new RkEdgeTessellationRecord;
    for (std::uint32_t i = 0; i < 3; ++i) {
        RkTessSamplePoint sample;
        sample.parameter = i;
        sample.point = Point3(i, 0, 0);
        // A pool index is the offset of a point's first coordinate, so successive points are three
        // apart: 0, 3, 6.
        sample.poolIndex = 3 * i;
        record->points.Append(sample);
    }
    record->hasUVCurve = hasUVCurve;
    // The record takes its own counted reference, so the stripe's count goes up by one for each
    // record. The tests read that count to see whether a record is still alive.
    record->stripes.Append(stripe);
    record->faceTessData = face;
    record->generation = generation;
    return record;
}

// Puts the record straight into the map under the edge's address, which lets a test choose its run
// freely. CreateMaps must have been called, as the map pointer is dereferenced unchecked. From
// here on the map owns the record and deletes it.
void Store(RkEdgeTessellationMap& map, const RkEdge* edge, RkEdgeTessellationRecord* record) {
    (*map.EdgeRecordMap)[reinterpret_cast<std::uintptr_t>(edge)] = palvex::detail::EdgeRecordValue(record);
}

class EdgeTessellationMapTest : public palvex::test::SessionTest {};

TEST_F(EdgeTessellationMapTest, EdgesAreIndexedInTheOrderOfTheirFirstAssignment) {
    RkEdgeTessellationMap map;
    const EdgePtr a = Edge(), b = Edge(), c = Edge();
    // -1 means that the edge has no index, both before the maps exist and while they are empty.
    EXPECT_EQ(map.GetIndex(a.Get()), -1) << "no key map yet";
    map.CreateMaps();
    EXPECT_EQ(map.GetIndex(a.Get()), -1);
    const RkEdge* order[] = {a.Get(), b.Get(), c.Get()};
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(map.AssignIndex(order[i]), i);
    }
    // Asks in reverse order, so the answers must come from the stored indices and not from the
    // order of the calls.
    for (std::int32_t i = 2; i >= 0; --i) {
        EXPECT_EQ(map.GetIndex(order[i]), i);
    }
    // DeleteMaps also nulls both pointers, which puts lookups back to the answer they gave before
    // CreateMaps.
    map.DeleteMaps();
    EXPECT_EQ(map.KeyMap, nullptr);
    EXPECT_EQ(map.EdgeRecordMap, nullptr);
    EXPECT_EQ(map.GetIndex(a.Get()), -1);
}

// A record of the current run is found with its pool indices intact. One from an earlier run is
// kept only if it has no UV curve, and then its pool indices are reset and found is 0. With a UV
// curve it is deleted and the answer is null.
TEST_F(EdgeTessellationMapTest, FindEdgeAnswersByRun) {
    const RkgCountedPtr<RkStripe> stripe(new RkStripe);
    const RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData);
    const struct {
        const char* name;
        std::uint32_t recordRun;
        std::uint8_t hasUVCurve;
        std::uint8_t found;
        bool kept;
        // 3 stands for indices left as Record wrote them, and kNoPoolIndex for indices that were
        // reset. The 0 in the last row is not read, because that record is gone.
        std::uint32_t poolIndex;
    } cases[] = {
        {"same run", 4, 0, 1, true, 3},
        {"same run with a UV curve", 4, 1, 1, true, 3},
        {"earlier run", 3, 0, 0, true, RkTessSamplePoint::kNoPoolIndex},
        {"earlier run with a UV curve", 3, 1, 0, false, 0},
    };
    for (const auto& c : cases) {
        RkEdgeTessellationMap map;
        map.CreateMaps();
        // The current run is 4, so records stamped 4 match and those stamped 3 are stale.
        map.UseCount = 4;
        const EdgePtr edge = Edge();
        RkEdgeTessellationRecord* const record = Record(c.recordRun, c.hasUVCurve, stripe, face);
        Store(map, edge.Get(), record);
        // 7 and 9 are values the lookup does not answer with, so an output it failed to write
        // would show up.
        std::uint8_t found = 7;
        std::uint8_t hasUV = 9;
        RkgArray<RkgCountedPtr<RkStripe>>* stripes = nullptr;
        // Starts as a non-null pointer that is only compared, to prove that the lookup writes null
        // for a record without a surface.
        const RkgSurface* surface = reinterpret_cast<const RkgSurface*>(&map);
        RkSolidFaceTessData* faceData = nullptr;
        RkEdgeTessellationRecord* const answer = map.FindEdge(edge.Get(), found, &stripes, &surface, &hasUV, &faceData);
        EXPECT_EQ(found, c.found) << c.name;
        // The flag is reported even when the lookup deletes the record, so it has to be read
        // before the deletion.
        EXPECT_EQ(hasUV, c.hasUVCurve) << c.name;
        EXPECT_EQ(surface, nullptr) << c.name;
        if (c.kept) {
            ASSERT_EQ(answer, record) << c.name;
            EXPECT_EQ(stripes, &record->stripes) << c.name;
            EXPECT_EQ(faceData, face.Get()) << c.name;
            for (std::uint32_t i = 0; i < record->points.size; ++i) {
                const std::uint32_t expected = c.poolIndex == 3 ? 3 * i : c.poolIndex;
                EXPECT_EQ(record->points.data[i].poolIndex, expected) << c.name << " sample " << i;
            }
            // One reference belongs to the test and one to the record.
            EXPECT_EQ(stripe->GetReferenceCount(), 2u) << c.name;
        } else {
            EXPECT_EQ(answer, nullptr) << c.name;
            // The outputs named the deleted record: they must not dangle.
            EXPECT_EQ(stripes, nullptr) << c.name;
            EXPECT_EQ(faceData, nullptr) << c.name;
            EXPECT_EQ(map.EdgeRecordMap->GetCount(), 0u) << c.name;
            EXPECT_EQ(stripe->GetReferenceCount(), 1u) << c.name << ": the record released its stripe";
            // The first lookup set found to 0 as it dropped the stale record. Now there is no
            // record at all, so found is not written and keeps its 5.
            std::uint8_t again = 5;
            EXPECT_EQ(map.FindEdge(edge.Get(), again), nullptr) << c.name;
            EXPECT_EQ(again, 5) << c.name;
        }
    }
    // Every kept record went with its map.
    EXPECT_EQ(stripe->GetReferenceCount(), 1u);
    // The map is local to the loop body, so its destructor has run for each case by now.
    EXPECT_EQ(face->GetReferenceCount(), 1u);
}

// Records hold a clone of the recording face's data only when that face
// kept one: without it the face data answered is null, not a raise.
TEST_F(EdgeTessellationMapTest, ARecordWithoutFaceDataAnswersNullFaceData) {
    const RkgCountedPtr<RkStripe> stripe(new RkStripe);
    // Run 4 is the current one and run 3 a stale one without a UV curve. Both keep the record and
    // differ only in found.
    for (const std::uint32_t run : {4u, 3u}) {
        RkEdgeTessellationMap map;
        map.CreateMaps();
        map.UseCount = 4;
        const EdgePtr edge = Edge();
        RkEdgeTessellationRecord* const record = Record(run, 0, stripe, RkgCountedPtr<RkSolidFaceTessData>());
        Store(map, edge.Get(), record);
        std::uint8_t found = 7;
        RkSolidFaceTessData* faceData = reinterpret_cast<RkSolidFaceTessData*>(&map);
        // The outputs for stripes, surface and UV flag are optional, and null skips them.
        EXPECT_EQ(map.FindEdge(edge.Get(), found, nullptr, nullptr, nullptr, &faceData), record) << run;
        EXPECT_EQ(found, run == 4 ? 1 : 0) << run;
        EXPECT_EQ(faceData, nullptr) << run;
    }
}

// A miss does not write found, whether the maps are absent or just empty. A caller therefore has
// to test the returned pointer, or set found beforehand.
TEST_F(EdgeTessellationMapTest, WithoutMapsNothingIsFoundAndFoundIsLeftAlone) {
    RkEdgeTessellationMap map;
    const EdgePtr edge = Edge();
    std::uint8_t found = 3;
    EXPECT_EQ(map.FindEdge(edge.Get(), found), nullptr);
    EXPECT_EQ(found, 3);
    // Removing an edge while there is no record map has to be a harmless no-op.
    map.RemoveEdge(edge.Get());
    map.CreateMaps();
    EXPECT_EQ(map.FindEdge(edge.Get(), found), nullptr);
    EXPECT_EQ(found, 3);
}

TEST_F(EdgeTessellationMapTest, RemovedAndDestroyedRecordsReleaseWhatTheyHold) {
    const RkgCountedPtr<RkStripe> stripe(new RkStripe);
    const RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData);
    const EdgePtr a = Edge(), b = Edge(), c = Edge();
    {
        RkEdgeTessellationMap map;
        map.CreateMaps();
        Store(map, a.Get(), Record(0, 0, stripe, face));
        Store(map, b.Get(), Record(0, 1, stripe, face));
        Store(map, c.Get(), Record(0, 0, stripe, face));
        // One reference is the test's own and three belong to the records. Removing b takes the
        // count to 3, and the end of the map's scope takes it to 1.
        EXPECT_EQ(stripe->GetReferenceCount(), 4u);
        map.RemoveEdge(b.Get());
        EXPECT_EQ(stripe->GetReferenceCount(), 3u);
        EXPECT_EQ(face->GetReferenceCount(), 3u);
        std::uint8_t found = 0;
        EXPECT_EQ(map.FindEdge(b.Get(), found), nullptr);
        // A second removal finds nothing and must leave the other two records in place.
        map.RemoveEdge(b.Get());
        EXPECT_EQ(map.EdgeRecordMap->GetCount(), 2u);
    }
    // The destructor deleted the two records left (LeakSanitizer checks the
    // samples' storage).
    EXPECT_EQ(stripe->GetReferenceCount(), 1u);
    EXPECT_EQ(face->GetReferenceCount(), 1u);
}

TEST_F(EdgeTessellationMapTest, ASampleAddsItsPointOnceAndEveryUseAppendsItsIndex) {
    RkPoolOfPoints pool;
    // Takes offsets 0 to 2, so the sample's index becomes 3 and cannot be confused with a zero
    // left by default.
    pool.AddPoint(9, 9, 9);
    RkStripe first;
    RkStripe second;
    RkTessSamplePoint sample;
    sample.point = Point3(1, 2, 3);
    sample.uv = Point2(0.1, 1.0 / 3.0);
    // The first use adds the point and writes its index into the sample. Later uses see that index
    // and skip the pool, even for another stripe.
    const std::uint32_t index = AddSamplePointToStripe(sample, first, pool);
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(sample.poolIndex, 3u);
    // The stripe itself does not filter duplicates: the same index is appended again, together
    // with its UV.
    EXPECT_EQ(AddSamplePointToStripe(sample, first, pool), 3u);
    EXPECT_EQ(AddSamplePointToStripe(sample, second, pool), 3u);
    EXPECT_EQ(pool.Coordinates.size, 6u) << "one new point";
    EXPECT_EQ(pool.Coordinates.data[3], 1.0f);
    EXPECT_EQ(pool.Coordinates.data[5], 3.0f);
    ASSERT_EQ(first.pointIndices.size, 2u);
    ASSERT_EQ(first.uvs.size, 2u);
    EXPECT_EQ(first.pointIndices.data[0], 3u);
    EXPECT_EQ(first.pointIndices.data[1], 3u);
    EXPECT_EQ(first.uvs.data[1].u, 0.1f);
    // The sample's UV is in doubles and the stripe stores floats, so the expected value has to go
    // through the same rounding.
    EXPECT_EQ(first.uvs.data[1].v, static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(second.pointIndices.size, 1u);

    RkTessSamplePoint other;
    other.uv = Point2(2.5, -1.0);
    // The caller supplies the index here. It is written to the sample and the stripe without a
    // look at the pool, which has no point at 42 and does not grow.
    EXPECT_EQ(AddIndexedPointToStripe(other, second, 42), 42u);
    EXPECT_EQ(other.poolIndex, 42u);
    EXPECT_EQ(second.pointIndices.data[1], 42u);
    EXPECT_EQ(second.uvs.data[1].u, 2.5f);
    EXPECT_EQ(pool.Coordinates.size, 6u);

    const UVFloatPair uv{4.0f, 5.0f};
    // The new index is the old coordinate count, 6, and the pool grows to 9. This is the third
    // entry of the stripe, after 3 and 42, so its UV is at position 2.
    EXPECT_EQ(AddNewPointToStripe(second, Point3(7, 8, 9), uv, pool), 6u);
    EXPECT_EQ(second.uvs.data[2].v, 5.0f);
    EXPECT_EQ(pool.Coordinates.size, 9u);
}

}  // namespace
