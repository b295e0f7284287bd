// The PRC wire tessellation: colour counts, checks after reading, the fill
// from a wireframe, polylines, and the face-wire and segment iterators.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "FaceRecordBuilder.h"
#include "geometry/RkPolyWire.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/prc/RkTessDataIteratorWire.h"
#include "tessellation/prc/RkWireSegmentIterator.h"

namespace {

using Words = std::vector<std::uint32_t>;
constexpr std::uint32_t kEnd = 0xFFFFFFFF;
// Flag bits of a run's header word: the low bits hold the point count, these flags sit above it,
// and that many coordinate indices follow.
constexpr std::uint32_t kClosing = WireTessClosing;
constexpr std::uint32_t kContinuous = WireTessContinuous;

// n points; point k is (k, 10 k, 100 k).
RkgCountedPtr<Rk3DWireTessData> MakeWire(std::uint32_t points, const Words& runs,
                                         const std::vector<std::uint8_t>& colours = {}) {
    RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData);
    for (std::uint32_t k = 0; k < points; ++k) {
        // x holds the point number, which lets PointNumbers recover it; the matching index in a
        // run is 3 k, the offset of x.
        wire->Coordinates().Append(static_cast<float>(k));
        wire->Coordinates().Append(static_cast<float>(10 * k));
        wire->Coordinates().Append(static_cast<float>(100 * k));
    }
    facetest::Fill(wire->WireIndices(), runs);
    facetest::Fill(wire->WireColors(), colours);
    return wire;
}

template <class T>
std::vector<T> Values(const RkgArray<T>& array) {
    return std::vector<T>(array.data, array.data + array.size);
}

// The point numbers of a flat float list (x holds the number).
Words PointNumbers(const RkgArray<float>& floats) {
    Words out;
    for (std::uint32_t i = 0; i + 2 < floats.size; i += 3) {
        out.push_back(static_cast<std::uint32_t>(floats.data[i]));
    }
    return out;
}

// A flag byte, then `count` RGB colours: colour i is (i, i, i).
std::vector<std::uint8_t> Colours(std::uint8_t flags, std::uint32_t count) {
    std::vector<std::uint8_t> bytes{flags};
    for (std::uint32_t i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            // Equal bytes within a colour let a pointer's target be checked against the colour
            // number it should have.
            bytes.push_back(static_cast<std::uint8_t>(i));
        }
    }
    return bytes;
}

}  // namespace

TEST(Rk3DWireTessData, ColourCountsAndPolylinesFollowTheRuns) {
    const struct {
        const char* what;
        std::uint32_t points;
        Words runs;
        // The number of colours the runs call for. A closing run adds its repeated first point, so
        // 4 + 1 and a plain 3 need 8; a continuous run adds the joining point, 3 + (1 + 2) = 6.
        // Per segment the same rows give 4 + 2 = 6 and 2 + 2 = 4. Counting stops at an empty run,
        // and without runs both answers are the point count.
        std::uint32_t perPoint, perSegment;
        // A closing run writes its first point again, but its count stays 4 for five points
        // written. A continuous run adds to the polyline before it, so 3 and 2 become one of 5,
        // and an empty run still gets a count of 0.
        Words polylinePoints, counts;
    } cases[] = {
        {"no runs", 4, {}, 4, 4, {0, 1, 2, 3}, {4}},
        {"closing 4, plain 3", 7, {4 | kClosing, 0, 3, 6, 9, 3, 12, 15, 18}, 8, 6, {0, 1, 2, 3, 0, 4, 5, 6}, {4, 3}},
        {"plain 3, continuous 2", 5, {3, 0, 3, 6, 2 | kContinuous, 9, 12}, 6, 4, {0, 1, 2, 3, 4}, {5}},
        {"empty run first", 3, {0, 3, 0, 3, 6}, 0, 0, {0, 1, 2}, {0, 3}},
        {"flag bits 30-31 ignored", 3, {3 | 0xC0000000u, 0, 3, 6}, 3, 2, {0, 1, 2}, {3}},
        // An empty closing run has no first point to repeat.
        {"empty closing run", 3, {0 | kClosing, 3, 0, 3, 6}, 1, 0, {0, 1, 2}, {0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RkgCountedPtr<Rk3DWireTessData> wire = MakeWire(c.points, c.runs);
        EXPECT_EQ(wire->ComputeColorCount(false), c.perPoint);
        EXPECT_EQ(wire->ComputeColorCount(true), c.perSegment);
        RkgArray<float> points;
        RkgArray<std::uint32_t> counts;
        // Leftovers that must be gone afterwards: the outputs are replaced, not appended to.
        points.Append(99.0f);
        counts.Append(99u);
        // The answer is the number of index words walked, headers included, and 0 when there are
        // no runs.
        EXPECT_EQ(wire->GetCoordinatesOfPolylines(points, counts), static_cast<std::uint32_t>(c.runs.size()));
        EXPECT_EQ(PointNumbers(points), c.polylinePoints);
        EXPECT_EQ(points.data[1], 10.0f * points.data[0]) << "whole points";
        EXPECT_EQ(Values(counts), c.counts);
    }
}

TEST(Rk3DWireTessData, HeaderFlagsAreReadOnlyAtRunPositions) {
    // The headers are at words 0 and 3, because the first run takes its header and two indices.
    // Position 5 is one past the end and raises, as does -1.
    const RkgCountedPtr<Rk3DWireTessData> wire = MakeWire(3, {2 | kClosing, 0, 3, 1 | kContinuous, 6});
    EXPECT_TRUE(wire->IsClosing(0));
    EXPECT_FALSE(wire->IsContinuous(0));
    EXPECT_TRUE(wire->IsContinuous(3));
    EXPECT_FALSE(wire->IsClosing(3));
    EXPECT_THROW(wire->IsClosing(5), RkStrongAssertFailed);
    EXPECT_THROW(wire->IsContinuous(-1), RkStrongAssertFailed);
    std::uint8_t rgba = 7;
    EXPECT_FALSE(wire->GetColorMode(rgba));
    EXPECT_EQ(rgba, 7u) << "untouched without colours";
    // Colours are now a flag byte and one more byte, enough for the mode to be read although no
    // whole colour is there.
    facetest::Fill(wire->WireColors(), {std::uint8_t{0x03}, std::uint8_t{1}});
    EXPECT_TRUE(wire->GetColorMode(rgba));
    EXPECT_EQ(rgba, 1u);
}

TEST(Rk3DWireTessData, ValidateEmptiesWhatIsInvalidAndAnswersTrue) {
    const Words good = {3, 0, 3, 6};
    const struct {
        const char* what;
        std::uint32_t points;
        // Three points are nine floats, which makes 6 the last usable index. Per-point RGB for
        // them takes 1 + 3 * 3 = 10 bytes, and RGBA for two segments 1 + 2 * 4 = 9.
        Words runs;
        std::vector<std::uint8_t> colours;
        // Bad runs take the colours with them, since the colour count depends on the runs; colours
        // of a wrong size, 7 bytes instead of 10, go alone. A flag byte with no colour behind it
        // empties both.
        bool keepsRuns, keepsColours;
    } cases[] = {
        {"valid, per-point colours", 3, good, Colours(0, 3), true, true},
        {"valid, per-segment RGBA", 3, good, {0x03, 1, 2, 3, 4, 5, 6, 7, 8}, true, true},
        {"index 7", 3, {3, 0, 7, 6}, Colours(0, 3), false, false},
        {"index = float count", 3, {3, 0, 3, 9}, Colours(0, 3), false, false},
        {"count past the end", 3, {4, 0, 3, 6}, {}, false, false},
        {"colours of one byte", 3, good, {0x00}, false, false},
        {"colours of a wrong size", 3, good, Colours(0, 2), true, false},
        {"no colours", 3, good, {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RkgCountedPtr<Rk3DWireTessData> wire = MakeWire(c.points, c.runs, c.colours);
        // The return value does not tell whether anything was removed; a caller has to look at the
        // arrays.
        EXPECT_TRUE(wire->Validate());
        EXPECT_EQ(Values(wire->WireIndices()), c.keepsRuns ? c.runs : Words{});
        EXPECT_EQ(Values(wire->WireColors()), c.keepsColours ? c.colours : std::vector<std::uint8_t>{});
        if (!c.keepsRuns) {
            EXPECT_EQ(wire->WireIndices().data, nullptr) << "storage freed";
        }
        EXPECT_EQ(wire->Coordinates().size, 3 * c.points) << "the points stay";
    }
}

TEST(Rk3DWireTessData, ValidateLeavesNoIndexNamingAPartialPoint) {
    // Seven floats: index 6 names a point whose y and z are missing.
    const RkgCountedPtr<Rk3DWireTessData> wire = MakeWire(2, {3, 0, 3, 6});
    // Makes index 6 less than the float count of 7, so a check of the index alone would accept it,
    // while y and z need floats 7 and 8.
    wire->Coordinates().Append(5.0f);
    EXPECT_TRUE(wire->Validate());
    EXPECT_EQ(wire->WireIndices().size, 0u);
    RkgArray<float> points;
    RkgArray<std::uint32_t> counts;
    EXPECT_EQ(wire->GetCoordinatesOfPolylines(points, counts), 0u);
    // With the runs gone the two whole points form the polyline, and the lone float is left out.
    EXPECT_EQ(PointNumbers(points), (Words{0, 1}));
}

TEST(Rk3DWireTessData, PolylinesOfRunsValidateWouldRemoveRaise) {
    // The first claims 4 indices where 3 follow; the second names float 30 of 9. Without a call to
    // Validate the walk raises instead of going past the arrays.
    for (const Words& runs : {Words{4, 0, 3, 6}, Words{2, 0, 30}}) {
        const RkgCountedPtr<Rk3DWireTessData> wire = MakeWire(3, runs);
        RkgArray<float> points;
        RkgArray<std::uint32_t> counts;
        EXPECT_THROW(wire->GetCoordinatesOfPolylines(points, counts), RkStrongAssertFailed);
    }
}

TEST(Rk3DWireTessData, SetFromWireframeMakesOneRunPerPolyline) {
    const struct {
        const char* what;
        Words starts;
        // Starts 0 and 2 over six points give runs of 2 and 4 points, with indices three times the
        // point number. The runs after the first carry the continuous flag. A repeated start, or
        // one equal to the point count, gives a run of 0.
        Words runs;
    } accepted[] = {
        {"starts (0, 2)", {0, 2}, {2, 0, 3, 4 | kContinuous, 6, 9, 12, 15}},
        {"no starts", {}, {}},
        {"one start", {0}, {6, 0, 3, 6, 9, 12, 15}},
        {"a repeated start", {0, 2, 2}, {2, 0, 3, 0 | kContinuous, 4 | kContinuous, 6, 9, 12, 15}},
        {"a start at the point count", {0, 6}, {6, 0, 3, 6, 9, 12, 15, 0 | kContinuous}},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.what);
        RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
        for (std::uint32_t k = 0; k < 6; ++k) {
            pool->AddPoint(static_cast<float>(k), 0.0f, 0.0f);
        }
        RkWireframeTessData source(pool.GetPointer());
        facetest::Fill(source.startIndices, c.starts);
        Rk3DWireTessData wire;
        EXPECT_EQ(wire.SetFromWireframe(source), 0);
        EXPECT_EQ(wire.Coordinates().size, 18u);
        EXPECT_EQ(PointNumbers(wire.Coordinates()), (Words{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(Values(wire.WireIndices()), c.runs);
        EXPECT_EQ(pool->Coordinates.size, 18u) << "the source keeps its points";
        EXPECT_TRUE(wire.Validate());
        EXPECT_EQ(Values(wire.WireIndices()), c.runs) << "a valid fill";
    }
}

// The input is checked before anything is written: after -1 the target keeps its size, and no run
// storage was even reserved. Starts may repeat but not decrease, and 7 is past six points where 6
// is still accepted.
TEST(Rk3DWireTessData, SetFromWireframeRefusesWithoutChangingAnything) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (std::uint32_t k = 0; k < 6; ++k) {
        pool->AddPoint(static_cast<float>(k), 0.0f, 0.0f);
    }
    const struct {
        const char* what;
        bool withPool, targetHasPoints;
        Words starts;
    } refused[] = {
        {"target with points", true, true, {0, 2}},
        {"source without pool", false, false, {0, 2}},
        {"decreasing starts", true, false, {0, 4, 2}},
        {"a start past the points", true, false, {0, 7}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        RkWireframeTessData source(c.withPool ? pool.GetPointer() : nullptr);
        facetest::Fill(source.startIndices, c.starts);
        Rk3DWireTessData wire;
        if (c.targetHasPoints) {
            wire.Coordinates().Append(1.0f);
        }
        EXPECT_EQ(wire.SetFromWireframe(source), -1);
        EXPECT_EQ(wire.Coordinates().size, c.targetHasPoints ? 1u : 0u);
        EXPECT_EQ(wire.WireIndices().size, 0u);
        EXPECT_EQ(wire.WireIndices().capacity, 0u);
    }
}

TEST(RkWireframeTessData, ACloneSharesThePoolAndCopiesTheStarts) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    pool->AddPoint(1.0f, 2.0f, 3.0f);
    RkgCountedPtr<RkWireframeTessData> wireframe(new RkWireframeTessData(pool.GetPointer()));
    wireframe->startIndices.Append(0u);
    EXPECT_TRUE(wireframe->IsOfType(1000088));
    EXPECT_TRUE(wireframe->IsOfType(1000081));
    EXPECT_TRUE(wireframe->IsOfType(1000040));
    EXPECT_EQ(wireframe->GetNumberOfPoints(), 1u);
    // Taken as a baseline, because the test and the wireframe both hold the pool already.
    const std::uint32_t references = pool->GetReferenceCount();
    RkgCountedPtr<RkWireframeTessData> clone(wireframe->Clone());
    EXPECT_EQ(clone->pool.GetPointer(), pool.GetPointer());
    EXPECT_EQ(pool->GetReferenceCount(), references + 1);
    clone->startIndices.Append(4u);
    EXPECT_EQ(wireframe->startIndices.size, 1u);
    clone.Release();
    EXPECT_EQ(pool->GetReferenceCount(), references) << "one reference released";
}

TEST(RkWireSegmentIterator, HandsOutEachRunsJoiningInnerAndClosingSegments) {
    using Segment = std::pair<std::uint32_t, std::uint32_t>;
    using Segments = std::vector<Segment>;
    // Colour numbers of a segment's two ends; -1 for a null pointer.
    using ColourPairs = std::vector<std::pair<int, int>>;
    const struct {
        const char* what;
        std::uint32_t points;
        Words runs;
        std::vector<std::uint8_t> colours;
        Segments segments;
        // A continuous run has a colour for the repeated joining point. With 5 colours, C0 and C1
        // belong to the first run, C2 to point 1 seen again, and C3 and C4 to the second run, so
        // the joining segment uses C2 and C3. Per segment, both ends point at the one colour.
        ColourPairs colourPairs;
    } cases[] = {
        {"one run", 3, {3, 0, 3, 6}, {}, {{0, 3}, {3, 6}}, {}},
        {"closing run", 3, {3 | kClosing, 0, 3, 6}, {}, {{0, 3}, {3, 6}, {6, 0}}, {}},
        {"2, then continuous 2, per point", 4, {2, 0, 3, 2 | kContinuous, 6, 9}, Colours(0, 5),
         {{0, 3}, {3, 6}, {6, 9}}, {{0, 1}, {2, 3}, {3, 4}}},
        {"2, then continuous 2, per segment", 4, {2, 0, 3, 2 | kContinuous, 6, 9}, Colours(WireColorPerSegment, 3),
         {{0, 3}, {3, 6}, {6, 9}}, {{0, 0}, {1, 1}, {2, 2}}},
        {"closing 3, per point", 3, {3 | kClosing, 0, 3, 6}, Colours(0, 4), {{0, 3}, {3, 6}, {6, 0}},
         {{0, 1}, {1, 2}, {2, 3}}},
        // Empty runs neither join nor hide the next run's segment.
        {"0, 0, continuous 2", 2, {0, 0, 2 | kContinuous, 0, 3}, {}, {{0, 3}}, {}},
        {"2, 0, continuous 2", 4, {2, 0, 3, 0, 2 | kContinuous, 6, 9}, {}, {{0, 3}, {3, 6}, {6, 9}}, {}},
        // Colours sized by the count that stops after the empty run: two
        // colours for the first run, none for the rest.
        {"short colours after an empty run", 4, {2, 0, 3, 0, 2 | kContinuous, 6, 9}, Colours(0, 2),
         {{0, 3}, {3, 6}, {6, 9}}, {{0, 1}, {-1, -1}, {-1, -1}}},
        // Closing and continuous: joined, not closed in the walk; the colour
        // of its repeated first point (C5) is passed over.
        {"closing and continuous, then a run", 6, {2, 0, 3, 2 | kContinuous | kClosing, 6, 9, 2, 12, 15},
         Colours(0, 8), {{0, 3}, {3, 6}, {6, 9}, {12, 15}}, {{0, 1}, {2, 3}, {3, 4}, {6, 7}}},
        {"no runs, per point", 3, {}, Colours(0, 3), {{0, 3}, {3, 6}}, {{0, 1}, {1, 2}}},
        {"single-point runs join", 2, {1, 0, 1 | kContinuous, 3}, {}, {{0, 3}}, {}},
        {"one point only", 1, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RkgCountedPtr<Rk3DWireTessData> wire = MakeWire(c.points, c.runs, c.colours);
        // Every row is data that passes the validation after reading.
        EXPECT_TRUE(wire->Validate());
        // Unchanged runs and colours show that the row was accepted, as Validate answers true even
        // when it empties them.
        EXPECT_EQ(Values(wire->WireIndices()), c.runs);
        EXPECT_EQ(Values(wire->WireColors()), c.colours);
        {
            RkWireSegmentIterator it(*wire);
            // Known before the walk starts, and equal to what the walk then hands out.
            EXPECT_EQ(it.GetSegmentCount(), c.segments.size());
            Segments got;
            std::uint32_t out[2];
            while (it.GetNextSegment(out) == 0) {
                got.emplace_back(out[0], out[1]);
            }
            EXPECT_EQ(got, c.segments);
            EXPECT_EQ(it.GetNextSegment(out), kEnd) << "one walk";
        }
        // A fresh iterator, because the first has reached its end and does not start over.
        RkWireSegmentIterator it(*wire);
        Segments got;
        ColourPairs colours;
        std::uint32_t out[2];
        const std::uint8_t* ends[2] = {nullptr, nullptr};
        const std::uint8_t* first = wire->WireColors().data + 1;
        // Turns a pointer into a colour number: past the flag byte a colour takes 3 bytes, so byte
        // offset 6 is colour 2. Null, given where the colours have run out, becomes -1.
        const auto number = [&](const std::uint8_t* p) { return p == nullptr ? -1 : static_cast<int>(p - first) / 3; };
        while (it.GetNextColoredSegment(out, ends) == 0) {
            got.emplace_back(out[0], out[1]);
            if (!c.colours.empty()) {
                colours.emplace_back(number(ends[0]), number(ends[1]));
                if (ends[0] != nullptr) {
                    EXPECT_EQ(*ends[0], number(ends[0])) << "points at the colour's bytes";
                }
            }
        }
        EXPECT_EQ(got, c.segments) << "the coloured walk gives the same segments";
        EXPECT_EQ(colours, c.colourPairs);
    }
}

TEST(RkWireSegmentIterator, WithoutColoursTheFirstPointerIsNullAndTheSecondLeft) {
    const RkgCountedPtr<Rk3DWireTessData> wire = MakeWire(3, {3, 0, 3, 6});
    RkWireSegmentIterator it(*wire);
    // Both pointers start at a known byte, which tells a null that was written from a pointer left
    // alone.
    const std::uint8_t marker = 5;
    const std::uint8_t* ends[2] = {&marker, &marker};
    std::uint32_t out[2];
    ASSERT_EQ(it.GetNextColoredSegment(out, ends), 0u);
    EXPECT_EQ(ends[0], nullptr);
    EXPECT_EQ(ends[1], &marker);
}

TEST(RkTessDataIteratorWire, DescribesEveryWireOfTheFace) {
    Rk3DTessData tess;
    facetest::FaceRow row;
    row.wires = {3, 0x8004, 0x4002};
    row.startWire = 10;
    facetest::AddFace(tess, row);
    facetest::AddFace(tess, facetest::FaceRow{});
    using Five = std::vector<std::uint32_t>;
    RkTessDataIteratorWire it(tess.faceRecords.data[0], tess);
    std::vector<Five> got;
    std::uint32_t out[5];
    while (it.GetNext(out) == 0) {
        got.emplace_back(out, out + 5);
    }
    // Five numbers per wire: its number, its start, the count without flags, then the 0x8000 flag
    // and the 0x4000 flag. The starts add up from the face's own: 10 + 3 = 13, 13 + 4 = 17.
    EXPECT_EQ(got, (std::vector<Five>{{0, 10, 3, 0, 0}, {1, 13, 4, 1, 0}, {2, 17, 2, 0, 1}}));
    out[0] = 77;
    EXPECT_EQ(it.GetNext(out), kEnd);
    EXPECT_EQ(out[0], 77u) << "unchanged at the end";

    RkTessDataIteratorWire again(tess.faceRecords.data[0], tess);
    // Reinit does not rewind this iterator: it leaves even an unused one at its end, so another
    // walk takes a new object.
    again.Reinit(RkTessDataIterator::kNoStyle, 0);
    EXPECT_EQ(again.GetNext(out), kEnd) << "bound by construction only";

    // A face without wires is at its end from the first call.
    RkTessDataIteratorWire none(tess.faceRecords.data[1], tess);
    EXPECT_EQ(none.GetNext(out), kEnd);
}

TEST(Rk3DWireTessData, APolyWireFromPointsStillAnswersItsCoordinates) {
    RkgArray<Point3> points;
    points.Append(Point3(1, 2, 3));
    points.Append(Point3(4, 5, 6));
    points.Append(Point3(7, 8, 9));
    RkgCountedPtr<RkPolyWire> polyWire;
    ASSERT_EQ(RkPolyWire::CreateFromPoints(points, polyWire), 0u);
    const auto* wire = static_cast<const Rk3DWireTessData*>(polyWire->BaseTessData());
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(Values(wire->Coordinates()), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Points alone are a complete wire: with no runs they count as one polyline of three, and the
    // walk covers 0 index words.
    EXPECT_EQ(wire->WireIndices().size, 0u);
    RkgArray<float> flat;
    RkgArray<std::uint32_t> counts;
    EXPECT_EQ(wire->GetCoordinatesOfPolylines(flat, counts), 0u);
    EXPECT_EQ(Values(counts), (Words{3}));
}
