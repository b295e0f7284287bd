/*
 * Exercises the base tessellation class, partly through its wire subclass: the kind numbers it
 * answers to, the box over its flat coordinate array, storage it does not own, and the holder
 * update made by OfferBaseTessData. Calls expected to fail get outputs preset to recognisable
 * values, so a write before the failure is noticed. The holder cases share two counted objects
 * across all rows, so each row has to give back the references it takes.
 */
#include "tessellation/prc/RkBaseTessData.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/RkMatrix.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/containers/RkAnyTessData.h"

namespace {

// Values are appended as they come, x, y, z per point, with no check that the length is a multiple
// of three; the box cases need that to build a partial last point.
RkgCountedPtr<RkBaseTessData> WithCoordinates(const std::vector<float>& values) {
    RkgCountedPtr<RkBaseTessData> tessellation(new Rk3DWireTessData);
    for (const float value : values) {
        tessellation->Coordinates().Append(value);
    }
    return tessellation;
}

}  // namespace

TEST(RkBaseTessData, KindTestsOfTheFamily) {
    const RkBaseTessData base;
    const Rk3DWireTessData wire;
    EXPECT_EQ(base.GetType(), 1000227u);
    EXPECT_EQ(wire.GetType(), 1000229u);
    EXPECT_TRUE(base.IsOfType(1000227));
    EXPECT_TRUE(base.IsOfType(1000040));
    EXPECT_FALSE(base.IsOfType(1000229));
    EXPECT_FALSE(base.IsOfType(1000211));
    // The kind test climbs from a class to its bases and never down: wire answers to its own
    // 1000229 and to the base's 1000227, while base refuses 1000229 above.
    for (const std::uint32_t kind : {1000229u, 1000227u, 1000040u}) {
        EXPECT_TRUE(wire.IsOfType(kind)) << kind;
    }
    EXPECT_EQ(base.GetFaceCount(), 0u);
    EXPECT_EQ(base.GetFlags(), 0u);
    EXPECT_EQ(base.GetBorrowed(), 0u);
}

TEST(RkBaseTessData, BoxSpansEveryPoint) {
    // Rows with status -1 expect the preset box back. In the three-point row the limits come from
    // different points: x 0 to 4, y -1 to 5, z -3 to 2. Seven floats make two points, so the stray
    // 9 must not become max.x.
    const struct {
        const char* name;
        std::vector<float> coordinates;
        std::int32_t status;
        Box3 box;
    } cases[] = {
        {"no coordinates", {}, -1, Box3(Point3(7, 7, 7), Point3(8, 8, 8))},
        {"partial point only", {1, 2}, -1, Box3(Point3(7, 7, 7), Point3(8, 8, 8))},
        {"one point", {1, -2, 3}, 0, Box3(Point3(1, -2, 3), Point3(1, -2, 3))},
        {"three points", {0, 5, 1, 4, -1, 2, 2, 2, -3}, 0, Box3(Point3(0, -1, -3), Point3(4, 5, 2))},
        {"trailing partial point ignored", {0, 0, 0, 1, 1, 1, 9}, 0, Box3(Point3(0, 0, 0), Point3(1, 1, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkBaseTessData> tessellation = WithCoordinates(c.coordinates);
        // A box the call must not touch on failure and must replace on success.
        Box3 box(Point3(7, 7, 7), Point3(8, 8, 8));
        EXPECT_EQ(tessellation->ComputeBoundingBox(box, 0), c.status);
        EXPECT_EQ(box.min.x, c.box.min.x);
        EXPECT_EQ(box.min.y, c.box.min.y);
        EXPECT_EQ(box.min.z, c.box.min.z);
        EXPECT_EQ(box.max.x, c.box.max.x);
        EXPECT_EQ(box.max.y, c.box.max.y);
        EXPECT_EQ(box.max.z, c.box.max.z);
    }
}

TEST(RkBaseTessData, BorrowedCoordinatesAreNotFreed) {
    float lent[6] = {1, 2, 3, 4, 5, 6};
    {
        RkgCountedPtr<RkBaseTessData> tessellation(new RkBaseTessData);
        RkgArray<float>& coordinates = tessellation->Coordinates();
        coordinates.data = lent;
        coordinates.size = 6;
        coordinates.capacity = 6;
        // The mark has to be set before the scope ends, because lent lies on the stack and must
        // never reach a deallocator.
        tessellation->SetBorrowed(RkBaseTessData::kBorrowedStorage);
    }
    // Freeing the lent block would have made AddressSanitizer fail the test.
    EXPECT_EQ(lent[5], 6.0f);
}

TEST(RkAnyTessData, RootHasNoBoxToGive) {
    RkAnyTessData tessellation;
    Box3 box(Point3(1, 1, 1), Point3(2, 2, 2));
    RkMatrix identity;
    EXPECT_EQ(tessellation.EvaluateBox(&box, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(tessellation.EvaluateBox(&box, &identity), 0xFFFFFFFFu);
    EXPECT_EQ(box.min.x, 1.0);
    EXPECT_EQ(box.max.z, 2.0);
}

TEST(OfferBaseTessData, RefusesOtherKindsAndKeepsTheSoleTessellation) {
    const RkgCountedPtr<RkBaseTessData> wire(new Rk3DWireTessData);
    const RkgCountedPtr<RkBaseTessData> plain(new RkBaseTessData);
    // mayGo matters only when null is offered while something is held: true empties the holder,
    // false answers 200 and keeps it. A refused kind answers 200 even with mayGo true.
    const struct {
        const char* name;
        bool heldBefore;
        RkBaseTessData* offered;
        bool mayGo;
        std::uint32_t status;
        RkBaseTessData* heldAfter;
    } cases[] = {
        {"accepted kind", false, wire.GetPointer(), false, 0, wire.GetPointer()},
        {"refused kind", false, plain.GetPointer(), true, 200, nullptr},
        {"refused kind keeps the held one", true, plain.GetPointer(), true, 200, wire.GetPointer()},
        {"null releases", true, nullptr, true, 0, nullptr},
        {"null keeps the sole one", true, nullptr, false, 200, wire.GetPointer()},
        {"null on nothing", false, nullptr, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkBaseTessData> held(c.heldBefore ? wire.GetPointer() : nullptr);
        EXPECT_EQ(palvex::detail::OfferBaseTessData(held, c.offered, 1000229, c.mayGo), c.status);
        EXPECT_EQ(held.GetPointer(), c.heldAfter);
    }
    // Every holder died with its row, so only wire's own reference is left; a leaked one would
    // show as 2 or more.
    EXPECT_EQ(wire->GetReferenceCount(), 1u);
}
