// The stored wire forms: conversions to and from the PRC wire tessellation,
// closing bits, boxes and kinds.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"
#include "StoredFixtures.h"

using storedtest::Fill;
using storedtest::Values;

namespace {

// Flags share a word with a number: in the stored form the closed bit sits on a wire's start
// index, in the PRC form on its point count. Starts and counts have to be masked before they are
// used as numbers.
constexpr std::uint32_t kClosed = 0x10000000;
constexpr std::uint32_t kContinuous = 0x20000000;

// n points (i, 10 i, 100 i).
std::vector<float> Points(std::uint32_t n) {
    // Point i begins at float 3 * i, which is why the PRC runs expected below list offsets 0, 3, 6
    // where the stored starts count whole points. The three coordinates differ in scale, so a
    // swapped axis or a shifted point shows up in a comparison.
    std::vector<float> values;
    for (std::uint32_t i = 0; i < n; ++i) {
        values.push_back(float(i));
        values.push_back(float(10 * i));
        values.push_back(float(100 * i));
    }
    return values;
}

// `starts` holds the point index at which each stored wire begins, closed bit included. `runs` is
// the expected PRC layout: a count word, then that many float offsets, repeated per wire.
struct ToPrcCase {
    const char* name;
    std::vector<std::uint32_t> starts;
    std::uint32_t points;
    std::vector<std::uint32_t> runs;
};

}  // namespace

TEST(StoredWireForms, WireStartsBecomeCountWords) {
    // A wire reaches up to the next start or the end of the points. For "closed then open", starts
    // 0 and 2 over 5 points give a closed run of points 0 and 1 (offsets 0, 3) and an open run of
    // points 2 to 4 (offsets 6, 9, 12). A start equal to the point count leaves no points, so it
    // yields no run. Without starts there are no runs, yet the coordinates are still converted.
    const std::vector<ToPrcCase> cases = {
        {"one open wire", {0}, 3, {3, 0, 3, 6}},
        {"one closed wire", {0 | kClosed}, 3, {3 | kClosed, 0, 3, 6}},
        // Every wire keeps all of its points: no word claims a join.
        {"open then open", {0, 2}, 4, {2, 0, 3, 2, 6, 9}},
        {"closed then open", {0 | kClosed, 2}, 5, {2 | kClosed, 0, 3, 3, 6, 9, 12}},
        {"open then closed", {0, 2 | kClosed}, 4, {2, 0, 3, 2 | kClosed, 6, 9}},
        {"last start at the point count", {0, 3}, 3, {3, 0, 3, 6}},
        // The points before the first start are a wire of their own rather
        // than the head of the first one.
        {"leading run", {2}, 4, {2, 0, 3, 2, 6, 9}},
        {"no starts", {}, 2, {}},
    };
    for (const ToPrcCase& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkStoredWTessData> wires(new RkStoredWCalcTessData);
        Fill(wires->coordinates, Points(c.points));
        Fill(wires->wireIndices, c.starts);
        RkgCountedPtr<Rk3DWireTessData> out;
        ASSERT_EQ(wires->ConvertToWireTessData(out, 1), 0u);
        ASSERT_TRUE(out);
        EXPECT_EQ(Values(out->WireIndices()), c.runs);
        EXPECT_EQ(Values(out->Coordinates()), Points(c.points));
        EXPECT_EQ(Values(wires->wireIndices), c.starts) << "the source keeps its starts";
    }
}

TEST(StoredWireForms, BadStartsFailAndChangeNothing) {
    // With 4 points held, these are a start below its predecessor, a start beyond the point count,
    // and a decrease that follows a flagged start.
    const std::vector<std::vector<std::uint32_t>> bad = {{3, 1}, {0, 5}, {0 | kClosed, 2, 1}};
    for (const auto& starts : bad) {
        RkgCountedPtr<RkStoredWTessData> wires(new RkStoredWTessData);
        Fill(wires->coordinates, Points(4));
        Fill(wires->wireIndices, starts);
        // Comparing the address as well as the values shows that a refused conversion leaves the
        // block where it was, rather than moving it out and back.
        const float* const before = wires->coordinates.data;
        RkgCountedPtr<Rk3DWireTessData> out;
        EXPECT_EQ(wires->ConvertToWireTessData(out, 0), 0xFFFFFFFFu);
        EXPECT_FALSE(out) << "nothing made";
        EXPECT_EQ(wires->coordinates.data, before);
        EXPECT_EQ(Values(wires->coordinates), Points(4));
    }
}

TEST(StoredWireForms, SharedConversionLendsAndPlainConversionMoves) {
    RkgCountedPtr<RkStoredWTessData> wires(new RkStoredWTessData);
    Fill(wires->coordinates, Points(3));
    Fill(wires->wireIndices, {0u | kClosed});
    // The block's address tells lending, moving and copying apart, since a copy would hold equal
    // values at another address.
    const float* const storage = wires->coordinates.data;
    {
        RkGraphicsRequest keep;
        // This flag selects lending: the result points into the source's block and carries the
        // borrowed bit, so the source must outlive it. The inner scope makes the result die first.
        keep.KeepStoredTessellation = 1;
        RkgCountedPtr<RkBaseTessData> made;
        ASSERT_EQ(wires->MakeTessData(keep, made), 0);
        ASSERT_TRUE(made);
        // The kind is asserted before the static_cast below, which does no check of its own.
        ASSERT_TRUE(made->IsOfType(1000229));
        EXPECT_EQ(made->Coordinates().data, storage) << "lent";
        EXPECT_EQ(wires->coordinates.data, storage);
        EXPECT_NE(made->GetBorrowed() & RkBaseTessData::kBorrowedStorage, 0);
        // Converting into the borrowing target again lets go of the lent
        // block unfreed and replaces the earlier runs.
        RkgCountedPtr<Rk3DWireTessData> again(static_cast<Rk3DWireTessData*>(made.GetPointer()));
        Fill(wires->wireIndices, {0u, 1u});
        ASSERT_EQ(wires->ConvertToWireTessData(again, 1), 0u);
        // Starts 0 and 1 over 3 points give a run of one point and a run of two. Anything left of
        // the earlier closed run of three would appear as extra words.
        EXPECT_EQ(Values(again->WireIndices()), (std::vector<std::uint32_t>{1, 0, 2, 3, 6}));
    }  // the target dies: the source's storage must survive (ASan)
    EXPECT_EQ(Values(wires->coordinates), Points(3));

    // A default request takes the moving path. The result gets the same block without the borrowed
    // bit, so it is now the owner.
    RkGraphicsRequest move;
    RkgCountedPtr<RkBaseTessData> made;
    ASSERT_EQ(wires->MakeTessData(move, made), 0);
    EXPECT_EQ(made->Coordinates().data, storage) << "moved";
    EXPECT_EQ(made->GetBorrowed() & RkBaseTessData::kBorrowedStorage, 0);
    // The source has to forget the block completely, size and capacity included, or two objects
    // would claim the same storage.
    EXPECT_EQ(wires->coordinates.data, nullptr);
    EXPECT_EQ(wires->coordinates.size, 0u);
    EXPECT_EQ(wires->coordinates.capacity, 0u);
}

TEST(StoredWireForms, PrcWiresBecomeStoredWires) {
    struct Case {
        const char* name;
        std::uint32_t points;
        std::vector<std::uint32_t> runs;
        std::vector<float> coordinates;
        std::vector<std::uint32_t> starts;
    };
    const std::vector<float> p = Points(3);
    // Builds expected coordinates from point indices, three floats a point; {0, 1, 1, 2} gives 12
    // floats with point 1 twice.
    const auto at = [&](std::vector<std::uint32_t> which) {
        std::vector<float> out;
        for (const std::uint32_t i : which) {
            out.insert(out.end(), p.begin() + 3 * i, p.begin() + 3 * i + 3);
        }
        return out;
    };
    // Stored wires are consecutive stretches of points with no index list, so a point used by two
    // wires has to be written twice and the second wire then starts at point 2. A continuous run
    // with count 1 becomes two points once its join is added; its closed bit moves to the start
    // word and its continuous bit is dropped. A count of 5 with two offsets left is cut to those
    // two points.
    const std::vector<Case> cases = {
        {"closed wire", 3, {3 | kClosed, 0, 3, 6}, at({0, 1, 2}), {0 | kClosed}},
        {"point reused by two wires", 3, {2, 0, 3, 2, 3, 6}, at({0, 1, 1, 2}), {0, 2}},
        // The join is the previous wire's last point, which the PRC run does
        // not repeat: the stored wire gets it back.
        {"continuous wire", 3, {2, 0, 3, 1 | kContinuous, 6}, at({0, 1, 1, 2}), {0, 2}},
        {"closed and continuous", 3, {2, 0, 3, 1 | kContinuous | kClosed, 6}, at({0, 1, 1, 2}), {0, 2 | kClosed}},
        {"count past the end", 3, {5, 0, 3}, at({0, 1}), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<Rk3DWireTessData> prc(new Rk3DWireTessData);
        Fill(prc->Coordinates(), Points(c.points));
        Fill(prc->WireIndices(), c.runs);
        RkgCountedPtr<RkStoredWTessData> wires(new RkStoredWRawTessData);
        // The target begins with unrelated points and starts, so a conversion that appended
        // instead of replacing would fail the comparisons.
        Fill(wires->coordinates, Points(7));
        Fill(wires->wireIndices, {0u, 4u});
        ASSERT_EQ(wires->SetFromWireTessData(*prc), 0);
        EXPECT_EQ(Values(wires->coordinates), c.coordinates);
        EXPECT_EQ(Values(wires->wireIndices), c.starts) << "earlier wires replaced";
    }
}

TEST(StoredWireForms, PrcWiresWithoutRunsGiveTheirStorage) {
    RkgCountedPtr<Rk3DWireTessData> prc(new Rk3DWireTessData);
    Fill(prc->Coordinates(), Points(2));
    const float* const storage = prc->Coordinates().data;
    RkgCountedPtr<RkStoredWTessData> wires(new RkStoredWTessData);
    // With no runs there is nothing to reorder or duplicate, so the coordinate block itself
    // changes hands and the PRC object is left without one.
    ASSERT_EQ(wires->SetFromWireTessData(*prc), 0);
    EXPECT_EQ(wires->coordinates.data, storage);
    EXPECT_EQ(prc->Coordinates().data, nullptr);
    // An object without starts reports null here, not an empty array, so callers have to test the
    // pointer.
    EXPECT_EQ(wires->GetWireIndices(), nullptr);

    // And back: coordinates without wire indices.
    RkgCountedPtr<Rk3DWireTessData> out;
    ASSERT_EQ(wires->ConvertToWireTessData(out, 0), 0u);
    EXPECT_EQ(out->WireIndices().size, 0u);
    EXPECT_EQ(Values(out->Coordinates()), Points(2));
}

TEST(StoredWireForms, BadPrcRunsAndMappedObjectsAreRefused) {
    // Three points make 9 floats. Offset 9 is one past the end, and 4 is not the beginning of a
    // point. 0xFFFFFFFD wraps to 0 when 3 is added in 32 bits, so a bound check written as offset
    // + 3 <= size would let it through.
    const std::vector<std::vector<std::uint32_t>> bad = {{2, 0, 9}, {2, 0, 4}, {1, 0xFFFFFFFD}};
    for (const auto& runs : bad) {
        RkgCountedPtr<Rk3DWireTessData> prc(new Rk3DWireTessData);
        Fill(prc->Coordinates(), Points(3));
        Fill(prc->WireIndices(), runs);
        RkgCountedPtr<RkStoredWTessData> wires(new RkStoredWTessData);
        // Existing contents must survive a refusal, so the runs have to be checked before the
        // target is altered.
        Fill(wires->coordinates, Points(1));
        Fill(wires->wireIndices, {0u | kClosed});
        EXPECT_EQ(wires->SetFromWireTessData(*prc), -1) << runs[2];
        EXPECT_EQ(Values(wires->coordinates), Points(1));
        EXPECT_EQ(Values(wires->wireIndices), (std::vector<std::uint32_t>{kClosed}));
    }
    RkgCountedPtr<Rk3DWireTessData> prc(new Rk3DWireTessData);
    Fill(prc->Coordinates(), Points(1));
    RkgCountedPtr<RkStoredWTessData> wires(new RkStoredWTessData);
    wires->SetFileFlags(RkAnyTessData::kMappedBit);
    EXPECT_EQ(wires->SetFromWireTessData(*prc), -1);
    wires->SetFileFlags(0);
    EXPECT_EQ(wires->coordinates.size, 0u);
    // The PRC object still has its one point, three floats: the mapped target was refused before
    // any storage was taken.
    EXPECT_EQ(prc->Coordinates().size, 3u);
}

TEST(StoredWireForms, RoundTripKeepsPointsAndStarts) {
    RkgCountedPtr<RkStoredWTessData> wires(new RkStoredWCalcTessData);
    Fill(wires->coordinates, Points(6));
    // Over 6 points these starts make wires of 3, 1 and 2 points. No point is shared between them,
    // so the way back duplicates nothing and the starts come out equal.
    Fill(wires->wireIndices, {0u | kClosed, 3u, 4u | kClosed});
    RkgCountedPtr<Rk3DWireTessData> prc;
    ASSERT_EQ(wires->ConvertToWireTessData(prc, 1), 0u);
    RkgCountedPtr<RkStoredWTessData> back(new RkStoredWRawTessData);
    ASSERT_EQ(back->SetFromWireTessData(*prc), 0);
    EXPECT_EQ(Values(back->coordinates), Points(6));
    EXPECT_EQ(Values(back->wireIndices), Values(wires->wireIndices));
}

TEST(StoredWireForms, ClosingBitsOfBothClasses) {
    struct Case {
        std::uint32_t word;
        bool closed;
    };
    // The low bits hold 5 throughout, so the answer can depend on the closed bit alone; the
    // continuous bit neither sets nor hides it.
    const std::vector<Case> cases = {{5 | kClosed, true}, {5 | kContinuous, false}, {5 | kClosed | kContinuous, true},
                                     {5, false}};
    RkStoredWTessData stored;
    RkgCountedPtr<Rk3DWireTessData> prc(new Rk3DWireTessData);
    for (const Case& c : cases) {
        stored.wireIndices.Append(c.word);
        prc->WireIndices().Append(c.word);
    }
    for (std::uint32_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(stored.IsWireClosed(static_cast<std::int32_t>(i)), cases[i].closed) << i;
        // The argument is the position of a word, not the number of a wire: with counts of 5, a
        // second run's count word would be at position 6, yet position 1 is the one read here.
        EXPECT_EQ(prc->IsWireClosed(static_cast<std::int32_t>(i)), cases[i].closed) << i;
    }
    const auto size = static_cast<std::int32_t>(cases.size());
    EXPECT_THROW((void)stored.IsWireClosed(size), RkStrongAssertFailed);
    EXPECT_THROW((void)prc->IsWireClosed(size), RkStrongAssertFailed);
    // The index is signed, so a negative value needs its own refusal besides the upper bound.
    EXPECT_THROW((void)stored.IsWireClosed(-1), RkStrongAssertFailed);
}

TEST(StoredWireForms, KindsBoxesAndOfferedSlots) {
    RkStoredWRawTessData raw;
    EXPECT_EQ(raw.GetType(), 1000221u);
    // The object answers to its own kind and to several more general ones, while the sibling kinds
    // tested below are refused.
    for (const std::uint32_t kind : {1000221u, 1000219u, 1000214u, 1000211u, 1000040u}) {
        EXPECT_TRUE(raw.IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(raw.IsOfType(1000220));
    EXPECT_FALSE(RkStoredWCalcTessData().IsOfType(1000221));
    EXPECT_EQ(raw.GetWireIndices(), nullptr);
    EXPECT_EQ(raw.GetFlags(), 0u);

    Box3 box;
    ASSERT_EQ(raw.EvaluateBox(&box, nullptr), 0u);
    // An empty box is marked by min greater than max, and evaluating it still returns success, so
    // callers must look at the box and not at the status.
    EXPECT_GT(box.min.x, box.max.x) << "no point: empty";
    Fill(raw.coordinates, {1, 2, 3, -1, 5, 0});
    Fill(raw.wireIndices, {0u});
    ASSERT_NE(raw.GetWireIndices(), nullptr);
    EXPECT_EQ(raw.GetWireIndices()->size, 1u);
    ASSERT_EQ(raw.EvaluateBox(&box, nullptr), 0u);
    EXPECT_EQ(box.min.x, -1.0);
    EXPECT_EQ(box.max.y, 5.0);
    EXPECT_EQ(box.max.z, 3.0);
    RkMatrix shift;
    // Column 3 carries the translation: x values -1 and 1 become 9 and 11.
    shift.SetColumn(3, Point3(10, 0, 0));
    ASSERT_EQ(raw.EvaluateBox(&box, &shift), 0u);
    EXPECT_EQ(box.min.x, 9.0);
    EXPECT_EQ(box.max.x, 11.0);

    OrientedBox3 extent;
    ASSERT_EQ(raw.EvaluateExtent(extent), 0u);
    EXPECT_EQ(extent.zRange.min, 0.0);
    EXPECT_EQ(extent.zRange.max, 3.0);
    // Six floats and one start word, 4 bytes each: 24 + 4.
    EXPECT_EQ(raw.DataSize(), 28u);
}

namespace {

// A curve's wireframe of n points (x = 100 + k) with the given starts.
RkgCountedPtr<RkWireframeTessData> Wireframe(std::uint32_t n, const std::vector<std::uint32_t>& starts) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (std::uint32_t k = 0; k < n; ++k) {
        pool->AddPoint(static_cast<float>(100 + k), 0.0f, 0.0f);
    }
    // The local pool pointer is released on return while tests go on reading source->pool, so the
    // wireframe has to hold the pool itself.
    RkgCountedPtr<RkWireframeTessData> wireframe(new RkWireframeTessData(pool.GetPointer()));
    Fill(wireframe->startIndices, starts);
    return wireframe;
}

// n points (x = k) with the given wire starts.
void HoldPoints(RkStoredWTessData& wires, std::uint32_t n, const std::vector<std::uint32_t>& starts) {
    for (std::uint32_t k = 0; k < n; ++k) {
        // These x values stay below 100 in the tests here, so held points cannot be mistaken for
        // those from Wireframe, which begin at 100.
        wires.coordinates.Append(static_cast<float>(k));
        wires.coordinates.Append(0.0f);
        wires.coordinates.Append(0.0f);
    }
    Fill(wires.wireIndices, starts);
}

}  // namespace

TEST(StoredWireForms, WireframesAppendTheirPointsAndShiftedStarts) {
    struct Case {
        const char* name;
        std::uint32_t heldPoints;
        std::vector<std::uint32_t> heldStarts;
        std::uint32_t sourcePoints;
        std::vector<std::uint32_t> sourceStarts;
        std::vector<std::uint32_t> starts;
    };
    // Appended starts are shifted by the points already held: 0 and 5 onto 10 points become 10 and
    // 15. A source without starts adds one start at the old point count, 6 in the third row, but
    // adds none when the target was empty.
    const Case cases[] = {
        {"starts (0, 5) onto 10 points", 10, {0}, 7, {0, 5}, {0, 10, 15}},
        {"no starts onto an empty object", 0, {}, 4, {}, {}},
        {"no starts onto P points", 6, {0}, 4, {}, {0, 6}},
        {"starts onto an empty object", 0, {}, 5, {0, 2}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkStoredWCalcTessData wires;
        HoldPoints(wires, c.heldPoints, c.heldStarts);
        const RkgCountedPtr<RkWireframeTessData> source = Wireframe(c.sourcePoints, c.sourceStarts);
        ASSERT_EQ(wires.SetFromWireframe(*source), 0u);
        EXPECT_EQ(Values(wires.wireIndices), c.starts);
        ASSERT_EQ(wires.coordinates.size, 3 * (c.heldPoints + c.sourcePoints));
        // The source's points follow the held ones in order.
        for (std::uint32_t k = 0; k < c.sourcePoints; ++k) {
            EXPECT_EQ(wires.coordinates.data[3 * (c.heldPoints + k)], static_cast<float>(100 + k));
        }
        EXPECT_EQ(source->pool->Coordinates.size, 3 * c.sourcePoints) << "the source keeps its points";
    }
}

TEST(StoredWireForms, WireframesWithoutPoolOrWithBadStartsChangeNothing) {
    RkStoredWCalcTessData wires;
    HoldPoints(wires, 3, {0});
    const RkWireframeTessData poolless;
    EXPECT_EQ(wires.SetFromWireframe(poolless), 0xFFFFFFFFu);
    // For a source of 4 points, start 5 lies beyond the end and {2, 1} decreases. Both are judged
    // against the source's own points, before any shift.
    for (const std::vector<std::uint32_t>& starts :
         {std::vector<std::uint32_t>{0, 5}, std::vector<std::uint32_t>{2, 1}}) {
        EXPECT_EQ(wires.SetFromWireframe(*Wireframe(4, starts)), 0xFFFFFFFFu);
    }
    // Still the 3 held points: neither the source without a pool nor the bad starts left a partial
    // append behind.
    EXPECT_EQ(wires.coordinates.size, 9u);
    EXPECT_EQ(Values(wires.wireIndices), (std::vector<std::uint32_t>{0}));
    // A plain tessellation over a pool has no starts: its points form one
    // new wire.
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    pool->AddPoint(1.0f, 2.0f, 3.0f);
    const RkTessData plain(pool.GetPointer());
    ASSERT_EQ(wires.SetFromWireframe(plain), 0u);
    // The new wire starts at 3, the count of points held before, and the coordinates grow from 9
    // floats to 12.
    EXPECT_EQ(Values(wires.wireIndices), (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(wires.coordinates.size, 12u);
}
