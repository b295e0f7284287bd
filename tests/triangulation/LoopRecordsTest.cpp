// The loop code's small records and the array rules they rely on.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/operations/RkgListOfIntersect.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/loops/CompareDoubleKeys.h"
#include "triangulation/loops/LoopSamplingContext.h"

namespace {

// Runs a table of named checks on the arrays, records and settings used by the loop code, all from
// one test. The builders derive each field of a record from one number, so a check on a single
// field shows whether the whole record moved or was copied. The checks compare data pointers as
// well as contents, because when storage is kept, regrown or freed is part of the rules. Some rows
// change settings that live outside the row, and they set them again at their end so that later
// rows do not see the changed values.
struct KeyedRecord {
    double key;
    int arrival;
};

// Parameter 3 gives point (3, 6, 0), pool index 9 and UV (3, -3). Parameters must not be negative,
// since the pool index is converted to an unsigned integer.
RkTessSamplePoint Sample(double parameter) {
    RkTessSamplePoint s;
    s.parameter = parameter;
    s.point = Point3(parameter, 2 * parameter, 0);
    s.poolIndex = static_cast<std::uint32_t>(3 * parameter);
    s.uv = Point2(parameter, -parameter);
    return s;
}

RkgArray<RkTessSamplePoint> Samples(std::initializer_list<double> parameters) {
    RkgArray<RkTessSamplePoint> out;
    for (double t : parameters) {
        out.Append(Sample(t));
    }
    return out;
}

// Reduces the samples to their parameters, which is enough to compare order and length; other
// fields are checked separately where a row needs them.
std::vector<double> Parameters(const RkgArray<RkTessSamplePoint>& samples) {
    std::vector<double> out;
    for (std::uint32_t i = 0; i < samples.size; ++i) {
        out.push_back(samples.data[i].parameter);
    }
    return out;
}

// Each stripe carries one UV pair: u is the loop's tag and v the stripe's position, so a stripe
// can be recognised after its array has moved.
RkArrayOfStripes LoopOf(std::uint32_t stripeCount, float tag) {
    RkArrayOfStripes loop;
    for (std::uint32_t i = 0; i < stripeCount; ++i) {
        auto* stripe = new RkStripe();
        stripe->uvs.Append(UVFloatPair{tag, static_cast<float>(i)});
        loop.stripes.Append(RkgCountedPtr<RkStripe>(stripe));
    }
    return loop;
}

// Numbers run from first upwards and value is half the number, so SegmentsNumbered(2, 50) holds 50
// and 51 with values 25 and 25.5. Halves are exact in a double, which allows the exact comparison
// in ExpectNumbers.
RkgArray<CSegment> SegmentsNumbered(std::uint32_t count, std::uint32_t first) {
    RkgArray<CSegment> out;
    for (std::uint32_t i = 0; i < count; ++i) {
        CSegment s(first + i, Point2(i, 0), Point2(i + 1, 0));
        s.value = 0.5 * (first + i);
        out.Append(s);
    }
    return out;
}

void ExpectNumbers(const RkgArray<CSegment>& segments, const std::vector<std::uint32_t>& numbers) {
    // A wrong size leaves only this helper, before the loop could read past the array; the calling
    // row goes on.
    ASSERT_EQ(segments.size, numbers.size());
    for (std::uint32_t i = 0; i < segments.size; ++i) {
        EXPECT_EQ(segments.data[i].index, numbers[i]) << i;
        EXPECT_EQ(segments.data[i].value, 0.5 * numbers[i]) << "the trailing value travels with the record";
    }
}

struct Row {
    const char* name;
    // A failed ASSERT inside the function returns from this row only, so the rows after it still
    // run.
    std::function<void()> check;
};

const Row kRows[] = {
    {"equal double keys compare as 1 in either order; a stable sort keeps their arrival",
     [] {
         const KeyedRecord a{2.0, 0};
         const KeyedRecord b{2.0, 1};
         // The comparison never reports two keys as equal, so its answer alone does not settle
         // their order; the arrival numbers below check that the sort does.
         EXPECT_EQ(CompareDoubleKeys(&a, &b), 1);
         EXPECT_EQ(CompareDoubleKeys(&b, &a), 1);
         const KeyedRecord low{-1.0, 2};
         EXPECT_EQ(CompareDoubleKeys(&low, &a), -1);
         EXPECT_EQ(CompareDoubleKeys(&a, &low), 1);
         RkgArray<KeyedRecord> records;
         for (const KeyedRecord& r : {KeyedRecord{2, 0}, KeyedRecord{1, 1}, KeyedRecord{2, 2}, KeyedRecord{1, 3}}) {
             records.Append(r);
         }
         palvex::detail::SortByDoubleKey(records);
         // Keys 2, 1, 2, 1 arrive as 0 to 3. The two records with key 1 come first, as 1 and 3,
         // then those with key 2, as 0 and 2.
         const int expected[] = {1, 3, 0, 2};
         for (std::uint32_t i = 0; i < 4; ++i) {
             EXPECT_EQ(records.data[i].arrival, expected[i]) << i;
         }
     }},
    {"SetIsoLineCounts takes the count in v first",
     [] {
         // Different counts are needed here, since equal ones would hide swapped arguments.
         SetIsoLineCounts(2, 5);
         std::uint32_t v = 0;
         std::uint32_t u = 0;
         palvex::detail::GetIsoLineCounts(v, u);
         EXPECT_EQ(v, 2u);
         EXPECT_EQ(u, 5u);
         // The counts outlive this row, so they are set to 0 again.
         SetIsoLineCounts(0, 0);
     }},
    {"Reverse of samples over [0, size) swaps from both ends; last beyond size changes nothing",
     [] {
         RkgArray<RkTessSamplePoint> s = Samples({0, 1, 2, 3});
         // The second argument is one past the last element, so 4 covers all four samples.
         s.Reverse(0, 4);
         EXPECT_EQ(Parameters(s), (std::vector<double>{3, 2, 1, 0}));
         EXPECT_EQ(s.data[0].poolIndex, 9u);
         EXPECT_EQ(s.data[0].uv.y, -3.0);
         // A range that ends past the size is ignored as a whole. Cutting it down to size 4 would
         // reverse the samples back to 0, 1, 2, 3. The empty range that follows is also harmless.
         s.Reverse(0, 5);
         s.Reverse(4, 4);
         EXPECT_EQ(Parameters(s), (std::vector<double>{3, 2, 1, 0}));
     }},
    {"SetCapacity of stripe arrays keeps the first arrays, equal does nothing, 0 frees",
     [] {
         RkgArray<RkArrayOfStripes> loops;
         for (std::uint32_t i = 0; i < 4; ++i) {
             // Loop i gets i + 1 stripes, so the stripe count alone identifies a loop after the
             // shrink.
             loops.Append(LoopOf(i + 1, static_cast<float>(i)));
         }
         // Holds the stripe's address across the shrink, to show that the kept loop still refers
         // to the same stripe object and not to a clone.
         const RkStripe* secondsFirstStripe = loops.data[1].stripes.data[0].Get();
         // Going below the current size cuts off the last two loops, so size falls from 4 to 2
         // together with the capacity.
         loops.SetCapacity(2);
         ASSERT_EQ(loops.size, 2u);
         EXPECT_EQ(loops.capacity, 2u);
         EXPECT_EQ(loops.data[0].stripes.size, 1u);
         ASSERT_EQ(loops.data[1].stripes.size, 2u);
         EXPECT_EQ(loops.data[1].stripes.data[0].Get(), secondsFirstStripe) << "the stripe lists are assigned over";
         EXPECT_EQ(loops.data[1].stripes.data[1]->uvs.data[0].v, 1.0f);
         const RkArrayOfStripes* kept = loops.data;
         loops.SetCapacity(2);
         EXPECT_EQ(loops.data, kept);
         loops.SetCapacity(0);
         EXPECT_EQ(loops.data, nullptr);
         EXPECT_EQ(loops.size, 0u);
         EXPECT_EQ(loops.capacity, 0u);
     }},
    {"RemoveAt of bytes and samples moves the later ones down and ignores an index at or past the size",
     [] {
         RkgArray<std::uint8_t> bytes;
         for (std::uint8_t b : {10, 11, 12}) {
             bytes.Append(b);
         }
         // Index 3 equals the size, so it is the first index that must be ignored.
         bytes.RemoveAt(3);
         EXPECT_EQ(bytes.size, 3u);
         bytes.RemoveAt(0);
         ASSERT_EQ(bytes.size, 2u);
         EXPECT_EQ(bytes.data[0], 11);
         EXPECT_EQ(bytes.data[1], 12);
         RkgArray<RkTessSamplePoint> s = Samples({0, 1, 2});
         s.RemoveAt(7);
         s.RemoveAt(1);
         EXPECT_EQ(Parameters(s), (std::vector<double>{0, 2}));
         // Pool index 6 belongs to parameter 2, so the complete record moved down, not just its
         // parameter.
         EXPECT_EQ(s.data[1].poolIndex, 6u);
     }},
    {"Append of a segment copies the number, both ends and the trailing value, answering its index",
     [] {
         RkgArray<CSegment> segments = SegmentsNumbered(2, 7);
         CSegment s(40, Point2(1, 2), Point2(3, 4));
         EXPECT_EQ(s.value, 0.0) << "a new segment's trailing value starts at 0";
         s.value = 20.0;
         // Append answers the position in the array, 2, which is unrelated to the segment's own
         // number 40; that number is stored unchanged.
         EXPECT_EQ(segments.Append(s), 2u);
         EXPECT_EQ(segments.data[2].index, 40u);
         EXPECT_EQ(segments.data[2].start.y, 2.0);
         EXPECT_EQ(segments.data[2].end.x, 3.0);
         EXPECT_EQ(segments.data[2].value, 20.0);
     }},
    {"assignment of sample arrays: self does nothing, regrows only when too small, empty frees",
     [] {
         RkgArray<RkTessSamplePoint> target = Samples({0, 1, 2, 3, 4});
         const RkTessSamplePoint* kept = target.data;
         const RkgArray<RkTessSamplePoint>& self = target;
         // Self-assignment must not release or refill the storage, because source and target are
         // the same elements.
         target = self;
         EXPECT_EQ(target.data, kept);
         EXPECT_EQ(target.size, 5u);
         // Two samples fit into the storage for five, so they are copied into it and the
         // temporary's own storage is not taken over.
         target = Samples({7, 8});
         EXPECT_EQ(target.data, kept) << "storage large enough is kept";
         EXPECT_EQ(Parameters(target), (std::vector<double>{7, 8}));
         RkgArray<RkTessSamplePoint> small;
         small = Samples({1, 2, 3});
         EXPECT_EQ(small.capacity, 3u) << "grown to exactly the source size";
         // Assigning an empty array gives the storage back, in contrast to
         // RkgListOfIntersect::Assign below, which keeps it.
         target = RkgArray<RkTessSamplePoint>();
         EXPECT_EQ(target.data, nullptr);
         EXPECT_EQ(target.size, 0u);
         EXPECT_EQ(target.capacity, 0u);
     }},
    {"Assign replaces the records of both arrays; an empty source keeps the storage",
     [] {
         RkgListOfIntersect list;
         list.segments = SegmentsNumbered(4, 0);
         list.intersections = SegmentsNumbered(3, 100);
         // Both arrays start larger than their later sources, 4 against 2 and 3 against 1, so
         // neither has a reason to reallocate.
         const CSegment* segmentStorage = list.segments.data;
         const CSegment* intersectionStorage = list.intersections.data;
         RkgListOfIntersect other;
         other.segments = SegmentsNumbered(2, 50);
         other.intersections = SegmentsNumbered(1, 60);
         list.Assign(other);
         ExpectNumbers(list.segments, {50, 51});
         ExpectNumbers(list.intersections, {60});
         EXPECT_EQ(list.segments.data, segmentStorage);
         EXPECT_EQ(list.intersections.data, intersectionStorage);
         const RkgListOfIntersect empty;
         // An empty source only sets the sizes to 0; a list that is filled again can go on using
         // the same storage.
         list.Assign(empty);
         EXPECT_EQ(list.segments.size, 0u);
         EXPECT_EQ(list.intersections.size, 0u);
         EXPECT_EQ(list.segments.data, segmentStorage);
         EXPECT_EQ(list.intersections.data, intersectionStorage);
         RkgListOfIntersect fresh;
         fresh.Assign(other);
         EXPECT_EQ(fresh.segments.capacity, 2u) << "an empty list grows to exactly the source's size";
         EXPECT_EQ(fresh.intersections.capacity, 1u);
     }},
    {"ReserveCSegments: n up to the capacity changes nothing, beyond it exactly n, the limit raises",
     [] {
         RkgArray<CSegment> segments = SegmentsNumbered(3, 0);
         ReserveCSegments(segments, 10);
         EXPECT_EQ(segments.capacity, 10u);
         ExpectNumbers(segments, {0, 1, 2});
         const CSegment* kept = segments.data;
         // 4 lies between the size and the capacity, and 10 equals the capacity. Neither may
         // shrink or move the storage.
         ReserveCSegments(segments, 4);
         ReserveCSegments(segments, 10);
         EXPECT_EQ(segments.data, kept);
         EXPECT_EQ(segments.capacity, 10u);
         EXPECT_THROW(ReserveCSegments(segments, 0x4000000), RkStrongAssertFailed);
         EXPECT_EQ(segments.data, kept) << "a refused reserve leaves the array as it was";
         ExpectNumbers(segments, {0, 1, 2});
         // The array still works after the refused request, and it grows to 15 exactly rather than
         // by a growth factor.
         ReserveCSegments(segments, 15);
         EXPECT_EQ(segments.capacity, 15u);
     }},
    {"AppendCSegments puts the source behind the target, also onto itself",
     [] {
         RkgArray<CSegment> target = SegmentsNumbered(2, 0);
         AppendCSegments(target, SegmentsNumbered(3, 5));
         ExpectNumbers(target, {0, 1, 5, 6, 7});
         // The target held 2 and the source 3, so the capacity is their exact sum.
         EXPECT_EQ(target.capacity, 5u);
         // The target is full at 5, so this append has to replace the very storage it is reading
         // from. The source count must also be fixed beforehand, since the size grows while the
         // records are added.
         AppendCSegments(target, target);
         ExpectNumbers(target, {0, 1, 5, 6, 7, 0, 1, 5, 6, 7});
         EXPECT_EQ(target.capacity, 10u);
     }},
    {"a new CoEdgeSamples has flags 0, 0, 1, 0 and copies keep all four",
     [] {
         const CoEdgeSamples fresh;
         EXPECT_EQ(fresh.recordInEdgeMap, 0);
         EXPECT_EQ(fresh.againstEdge, 0);
         EXPECT_EQ(fresh.computedHere, 1);
         EXPECT_EQ(fresh.uvKnown, 0);
         EXPECT_EQ(fresh.samples.size, 0u);
         CoEdgeSamples set;
         set.samples = Samples({1, 2});
         // The four flags are set to the opposite of their defaults, so a flag that a copy missed
         // would show up with its default value.
         set.recordInEdgeMap = 1;
         set.againstEdge = 1;
         set.computedHere = 0;
         set.uvKnown = 1;
         // Assignment and copy construction are separate paths, so both are checked against the
         // same source.
         CoEdgeSamples copy;
         copy = set;
         const CoEdgeSamples constructed(set);
         for (const CoEdgeSamples* c : {static_cast<const CoEdgeSamples*>(&copy), &constructed}) {
             EXPECT_EQ(c->recordInEdgeMap, 1);
             EXPECT_EQ(c->againstEdge, 1);
             EXPECT_EQ(c->computedHere, 0);
             EXPECT_EQ(c->uvKnown, 1);
             EXPECT_EQ(Parameters(c->samples), (std::vector<double>{1, 2}));
             EXPECT_NE(c->samples.data, set.samples.data) << "the samples are copied, not shared";
         }
     }},
    {"coedge sample arrays: count 0 has no storage, clearing it changes nothing; reserve is exact",
     [] {
         RkgArray<CoEdgeSamples> none(0);
         EXPECT_EQ(none.data, nullptr);
         none.Clear();
         EXPECT_EQ(none.data, nullptr);
         EXPECT_EQ(none.size, 0u);
         EXPECT_EQ(none.capacity, 0u);
         // A count given to the constructor makes that many real elements, so size is 2 at once
         // and the elements can be used without an append.
         RkgArray<CoEdgeSamples> list(2);
         EXPECT_EQ(list.data[1].computedHere, 1) << "constructed elements";
         list.data[0].samples = Samples({4});
         list.data[0].againstEdge = 1;
         list.data[1].computedHere = 0;
         list.Reserve(5);
         EXPECT_EQ(list.capacity, 5u);
         EXPECT_EQ(list.size, 2u) << "a reserve never changes the size";
         EXPECT_EQ(Parameters(list.data[0].samples), (std::vector<double>{4}));
         EXPECT_EQ(list.data[0].againstEdge, 1);
         EXPECT_EQ(list.data[1].computedHere, 0);
         // The slots between size and capacity are constructed too, with default flags and no
         // samples, which is why reading them past the size is valid here.
         for (std::uint32_t i = 2; i < 5; ++i) {
             EXPECT_EQ(list.data[i].computedHere, 1) << i;
             EXPECT_EQ(list.data[i].samples.size, 0u) << i;
         }
         const CoEdgeSamples* kept = list.data;
         // A smaller request neither shrinks the storage nor moves it.
         list.Reserve(3);
         EXPECT_EQ(list.data, kept);
     }},
    {"a new LoopSamplingContext: nothing tried, no start, empty arrays, tolerance by the context flag",
     [] {
         const Box2 box(Point2(0, 1), Point2(2, 3));
         const RkLoop::CoEdgeList coedges;
         SetTessSmallestThickness(0.025);
         for (std::uint8_t flag : {std::uint8_t{0}, std::uint8_t{1}}) {
             // The flag has to be set before the context is constructed, because the constructor
             // picks the projection tolerance from it.
             SetTessContextFlag(flag);
             const LoopSamplingContext context(nullptr, 17, 1, 0, box, &coedges, nullptr, nullptr, 1, 0.004);
             EXPECT_EQ(context.faceIndex, 17u);
             EXPECT_EQ(context.uvBox.max.y, 3.0);
             EXPECT_EQ(context.closedU, 1);
             EXPECT_EQ(context.closedV, 0);
             // The context refers to the caller's coedge list instead of copying it, so the list
             // has to outlive the context.
             EXPECT_EQ(context.coEdges, &coedges);
             EXPECT_EQ(context.curveSamplerFlag, 1);
             EXPECT_EQ(context.uvCurvePathFailed, 0);
             EXPECT_EQ(context.startCoEdge, -1);
             EXPECT_EQ(context.startResolved, 0);
             EXPECT_EQ(context.coEdgeSamples.size, 0u);
             EXPECT_EQ(context.coEdgeSamples.data, nullptr);
             EXPECT_EQ(context.hasCurve3d.data, nullptr);
             EXPECT_EQ(context.contextTolerance, 0.004);
             // With flag 0 the smallest thickness 0.025 is used; with flag 1 it is the 0.004
             // passed to the constructor. The two values differ so that the source can be told
             // apart.
             EXPECT_EQ(context.projectionTolerance, flag != 0 ? 0.004 : 0.025) << int(flag);
         }
         // Both settings outlive the row, so they are set again to 0 and 0.1 for whatever runs
         // next.
         SetTessContextFlag(0);
         SetTessSmallestThickness(0.1);
     }},
};

}  // namespace

TEST(LoopRecords, EveryRowOfTheSmallRecordsHolds) {
    for (const Row& row : kRows) {
        // The checks are plain functions that do not know their names, so the trace adds the row's
        // sentence to each failure message.
        SCOPED_TRACE(row.name);
        row.check();
    }
}
