// Drawing blocks and clip frames into stored 2D tessellations: the records
// and coordinates each entity kind writes, the sampler's parameters, the
// picture links of a tessellation read back, the blocks' and frames' poly
// items and the walk over a drawing's sheets and views.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "support/SessionTest.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkAnyTessIndexArray.h"
#include "meshgeometry/RkDrawingTessContext.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "visual/drawing/DrawingTessellation.h"
#include "visual/drawing/RkDrawing.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrawingSheet.h"
#include "visual/drawing/RkDrawingView.h"
#include "visual/drawing/RkDrwClipFrame.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkDrwFilledArea.h"
#include "visual/drawing/RkDrwPicture.h"
#include "visual/drawing/RkDrwVertices.h"

namespace {

using Block = RkgCountedPtr<RkDrawingBlock>;
using Entity = RkgCountedPtr<RkDrwEntity>;
using CurvePtr = RkgCountedPtr<RkgCurve>;
// The two constants share a value but not a meaning: kFailed is a returned status, kMain is the
// record number that selects the main index array instead of a nested one.
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;
constexpr std::uint32_t kMain = 0xFFFFFFFFu;

// The helpers that return a value check with EXPECT, because GoogleTest's ASSERT macros return
// without a value and compile only in void functions.
Block NewBlock() {
    RkDrawingBlock* raw = nullptr;
    EXPECT_EQ(RkDrawingBlock::Create(raw), 0u);
    return Block(raw);
}

// The points carry a z of 0, but the curve is made with dimension 2, which is what clip frames and
// drawing curves are given here.
CurvePtr Polyline2D(std::initializer_list<Point3> list) {
    RkgArray<Point3> points;
    for (const Point3& p : list) {
        points.Append(p);
    }
    CurvePtr out;
    EXPECT_EQ(MakePolyline(points, 2, out), 0);
    return out;
}

Entity DrawingCurve(const CurvePtr& curve) {
    RkDrwCurve* raw = nullptr;
    EXPECT_EQ(RkDrwCurve::Create(curve.GetPointer(), raw), 0u);
    return Entity(raw);
}

// Points are added through the raw pointer before it is handed over as a plain entity, whose type
// no longer shows AddPoint.
Entity Vertices(std::initializer_list<Point2> points) {
    RkDrwVertices* raw = nullptr;
    EXPECT_EQ(RkDrwVertices::Create(raw), 0u);
    for (const Point2& p : points) {
        raw->AddPoint(p);
    }
    return Entity(raw);
}

// The bytes 1 to 8 are mere filler: the tests compare pictures by address and by their number in
// the object list, not by content.
Entity Picture() {
    RkgArray<std::uint8_t> bytes;
    for (std::uint8_t i = 1; i <= 8; ++i) {
        bytes.Append(i);
    }
    RkDrwPicture* raw = nullptr;
    EXPECT_EQ(RkDrwPicture::Create(2, bytes, Point2(10, 5), raw), 0u);
    return Entity(raw);
}

// The unit-by-two square as one closed polyline of 5 points.
Entity SquareArea() {
    // The fifth point closes the loop and is stored like the others, so the area counts 5 points
    // rather than 4. The 5 and 3 passed to Create are expected again at the head of the area's
    // record.
    RkgArray<RkgCountedPtr<RkgCurve>> loops;
    loops.Append(Polyline2D({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
    RkDrwFilledArea* raw = nullptr;
    EXPECT_EQ(RkDrwFilledArea::Create(loops, 5, 3, raw), 0u);
    raw->SetFlag(1);
    return Entity(raw);
}

// The axes stay x and y and the scale is 1, so the system only moves points by the origin.
RkgCountedPtr<RkCoordinateSystem> Translation(const Point3& origin) {
    RkgAxis2Placement placement;
    placement.Initialize(origin, Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return RkgCountedPtr<RkCoordinateSystem>(
        new RkCoordinateSystem(new RkCartesianTransformation3d(placement, false, 1.0)));
}

// Gives null both when the block holds no tessellation and when it holds one of another type; the
// type check is what makes the cast valid. The result is a plain pointer into what the block
// holds, so it is good only while that tessellation is kept alive.
RkStoredW2DTessData* StoredOf(const RkDrawingBlock& block) {
    RkAnyTessData* held = block.GetStoredTessellation().GetPointer();
    if (held == nullptr || !held->IsOfType(1000225)) {
        return nullptr;
    }
    return static_cast<RkStoredW2DTessData*>(held);
}

// Copies the entries into a vector so that whole records can be compared at once. A nested record
// goes by its number, the main array by kMain.
std::vector<std::uint32_t> EntriesOf(const RkStoredW2DTessData& stored, std::uint32_t record) {
    const RkgArray<std::uint32_t>& entries = stored.GetIndexArray(record)->Entries();
    return std::vector<std::uint32_t>(entries.data, entries.data + entries.size);
}

std::vector<float> CoordinatesOf(const RkStoredW2DTessData& stored) {
    return std::vector<float>(stored.coordinates.data, stored.coordinates.data + stored.coordinates.size);
}

// A chord height above zero spares the tessellation from deriving one from the block's box, so
// tests that use this do not depend on the size to chord ratio.
RkGraphicParameters Chord(double chord) {
    RkGraphicParameters p;
    p.ChordHeight = chord;
    return p;
}

// A session for the picture table and the model values the sampler's
// tolerances come from; the process-wide tolerances restored after each test.
class DrawingTessellation : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        // The base class comes first here and last in TearDown, so the tolerances are read and put
        // back while the session is up.
        SessionTest::SetUp();
        granularity = *GetTessGranularity();
        thickness = *GetTessSmallestThickness();
    }
    void TearDown() override {
        SetTessGranularity(granularity);
        SetTessSmallestThickness(thickness);
        SessionTest::TearDown();
    }
    double granularity = 0.0;
    double thickness = 0.0;
};

TEST_F(DrawingTessellation, EachBlockShapeWritesItsRecordsAndCoordinates) {
    struct Row {
        // The main entries are those of the top block, records lists the nested arrays by number,
        // and coordinates is the one float list that all of them share.
        const char* name;
        Block block;
        std::vector<std::uint32_t> main;
        std::vector<std::vector<std::uint32_t>> records;
        std::vector<float> coordinates;
    };
    std::vector<Row> rows;
    rows.push_back({"empty block", NewBlock(), {}, {}, {}});
    {
        Block root = NewBlock();
        root->AddBlock(NewBlock());
        root->AddBlock(NewBlock());
        // A nested entry is 0x10000000 plus the record number, so the two distinct blocks get
        // records 0 and 1 although both are empty.
        rows.push_back({"two empty sub-blocks", root, {0x10000000, 0x10000001}, {{}, {}}, {}});
    }
    {
        Block root = NewBlock();
        const Block shared = NewBlock();
        shared->AddEntity(Vertices({{1, 2}}));
        root->AddBlock(shared);
        root->AddBlock(shared);
        // The first meeting writes record 0 and the entry 0x10000000. The second writes
        // 0x10200000, a reference to the same record 0, so the point (1, 2) is stored once.
        rows.push_back({"sub-block met twice", root, {0x10000000, 0x10200000}, {{0x00100001}}, {1, 2}});
    }
    {
        Block root = NewBlock();
        root->AddEntity(Picture());
        // The low bits number the picture in the tessellation's object list, here 0. A picture
        // adds an object but no coordinates.
        rows.push_back({"picture", root, {0x04200000}, {}, {}});
    }
    {
        Block root = NewBlock();
        root->AddEntity(Vertices({{1, 2}, {3, 4}, {5, 6}}));
        // Loose points are marked by 0x00100000 with their number in the low bits, so three points
        // give 0x00100003 and six floats.
        rows.push_back({"three vertices", root, {0x00100003}, {}, {1, 2, 3, 4, 5, 6}});
    }
    {
        Block root = NewBlock();
        root->AddEntity(DrawingCurve(Polyline2D({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}})));
        // A curve's entry is its bare point count. The three points take two floats each, as z is
        // not stored.
        rows.push_back({"polyline curve", root, {3}, {}, {0, 0, 4, 0, 4, 3}});
    }
    for (Row& row : rows) {
        // Made anew for each row, since GetTessellation takes the parameters by reference and can
        // write results such as the model box into them.
        RkGraphicParameters parameters = Chord(0.01);
        ASSERT_EQ(row.block->GetTessellation(parameters), 0u) << row.name;
        const RkStoredW2DTessData* stored = StoredOf(*row.block);
        ASSERT_NE(stored, nullptr) << row.name;
        EXPECT_EQ(EntriesOf(*stored, kMain), row.main) << row.name;
        // Has to stop the test on a mismatch, because the loop below reads the nested arrays by
        // number.
        ASSERT_EQ(stored->GetNumberOfIndexArrays(), row.records.size()) << row.name;
        for (std::uint32_t r = 0; r < row.records.size(); ++r) {
            EXPECT_EQ(EntriesOf(*stored, r), row.records[r]) << row.name << " record " << r;
        }
        EXPECT_EQ(CoordinatesOf(*stored), row.coordinates) << row.name;
        // The std::string makes this a comparison of text; two plain literals would be compared by
        // address.
        EXPECT_EQ(stored->GetNumberOfObjects(), row.name == std::string("picture") ? 1u : 0u) << row.name;
    }
}

TEST_F(DrawingTessellation, CompositesWriteTheirMembersInTurnAgainstTheirSensesAndMovedByTheirPlacement) {
    RkgArray<RkgCountedPtr<RkgCurve>> members;
    members.Append(Polyline2D({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    // This member runs from (2, 1) to (2, 0), and its sense of 0 has it written backwards, so it
    // carries on from the end of the first member.
    members.Append(Polyline2D({{2, 1, 0}, {2, 0, 0}}));
    RkgArray<std::uint8_t> senses;
    senses.Append(1);
    senses.Append(0);
    CurvePtr composite;
    ASSERT_EQ(MakeCompositeCurve(members, false, &senses, 2, composite), 0);
    Block plain = NewBlock();
    plain->AddEntity(DrawingCurve(composite));
    RkGraphicParameters parameters = Chord(0.01);
    ASSERT_EQ(plain->GetTessellation(parameters), 0u);
    const RkStoredW2DTessData* stored = StoredOf(*plain);
    ASSERT_NE(stored, nullptr);
    // One run of 3 + 2 points: the joint (2, 0) ends the first member and starts the second, and
    // both copies are kept.
    EXPECT_EQ(EntriesOf(*stored, kMain), std::vector<std::uint32_t>{5});
    EXPECT_EQ(CoordinatesOf(*stored), (std::vector<float>{0, 0, 1, 0, 2, 0, 2, 0, 2, 1}));

    RkgAxis2Placement moved;
    ASSERT_EQ(moved.Initialize(Point3(10, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    // The placement sits on the composite itself, not on its members or the block, and shifts each
    // x by 10. A new block is used because the first one already holds its tessellation.
    ASSERT_EQ(composite->SetPlacement(&moved), 0);
    Block placed = NewBlock();
    placed->AddEntity(DrawingCurve(composite));
    ASSERT_EQ(placed->GetTessellation(parameters), 0u);
    ASSERT_NE(StoredOf(*placed), nullptr);
    EXPECT_EQ(CoordinatesOf(*StoredOf(*placed)), (std::vector<float>{10, 0, 11, 0, 12, 0, 12, 0, 12, 1}));
}

TEST_F(DrawingTessellation, ASubBlocksCoordinateSystemIsItsRecordsFirstEntryAndPlacesItsRuns) {
    const auto system = Translation(Point3(10, 20, 0));
    Block root = NewBlock();
    Block placed = NewBlock();
    placed->SetCoordinateSystem(system.GetPointer());
    placed->AddEntity(DrawingCurve(Polyline2D({{0, 0, 0}, {1, 0, 0}})));
    root->AddBlock(placed);
    RkGraphicParameters parameters = Chord(0.01);
    ASSERT_EQ(root->GetTessellation(parameters), 0u);
    const RkStoredW2DTessData* stored = StoredOf(*root);
    ASSERT_NE(stored, nullptr);
    // The low bits of 0x08000020 are 32, the number of float slots the matrix takes. The 2 after
    // it is the point count of the curve.
    EXPECT_EQ(EntriesOf(*stored, 0), (std::vector<std::uint32_t>{0x08000020, 2}));
    // 32 slots for the matrix and 2 points of 2 floats. The curve's own coordinates therefore
    // start at slot 32, and a reader that ignored the matrix entry would take matrix bytes for
    // points.
    ASSERT_EQ(stored->coordinates.size, 36u);
    RkMatrix matrix;
    ASSERT_EQ(system->GetMatrix(matrix), 0u);
    EXPECT_EQ(std::memcmp(stored->coordinates.data, static_cast<const double*>(matrix), 128), 0)
        << "the 32 slots are the 16 doubles byte for byte";
    RkgArray<float> points;
    RkgArray<std::uint32_t> sizes;
    ASSERT_EQ(const_cast<RkStoredW2DTessData*>(stored)->mainIndexArray.CollectPolylines(*stored, nullptr, points,
                                                                                          &sizes),
              0u);
    // Collecting applies the matrix and gives three floats a point: (0, 0) comes out as (10, 20,
    // 0) and (1, 0) as (11, 20, 0). The stored coordinates themselves stay in the sub-block's own
    // system.
    EXPECT_EQ(std::vector<float>(points.data, points.data + points.size),
              (std::vector<float>{10, 20, 0, 11, 20, 0}));
}

TEST_F(DrawingTessellation, AFilledAreaWritesItsRecordBoxAndPointsAndTheRunsAfterItStayInPlace) {
    Block root = NewBlock();
    root->AddEntity(SquareArea());
    root->AddEntity(DrawingCurve(Polyline2D({{7, 8, 0}, {9, 8, 0}})));
    // The counter keeps running across tests, so only its growth from this value is compared.
    const std::uint64_t requests = palvex::detail::PolyFaceTriangulationRequests();
    RkGraphicParameters parameters = Chord(0.01);
    ASSERT_EQ(root->GetTessellation(parameters), 0u);
    EXPECT_EQ(palvex::detail::PolyFaceTriangulationRequests(), requests + 1) << "one loop, one triangulation";
    RkStoredW2DTessData* stored = StoredOf(*root);
    ASSERT_NE(stored, nullptr);
    // The area goes into nested record 0 behind the entry 0x04000000, while the curve after it
    // stays in the main array with its point count of 2.
    EXPECT_EQ(EntriesOf(*stored, kMain), (std::vector<std::uint32_t>{0x04000000, 2}));
    const std::vector<std::uint32_t> area = EntriesOf(*stored, 0);
    // Guards the reads below: six leading entries and then the triangle count at index 6.
    ASSERT_GE(area.size(), 7u);
    EXPECT_EQ(std::vector<std::uint32_t>(area.begin(), area.begin() + 6),
              (std::vector<std::uint32_t>{5, 3, 1, 2, 5, 1}));
    // A square gives two triangles whose corners are offsets of its points.
    const std::uint32_t t = area[6];
    EXPECT_EQ(t, 2u);
    // Three corners a triangle follow the seven leading entries, so two triangles make 7 + 6 = 13.
    ASSERT_EQ(area.size(), 7u + 3 * t);
    for (std::size_t k = 7; k < area.size(); ++k) {
        // Corners are float offsets counted from the area's first point, not point numbers: with
        // two floats a point they are even, and five points keep them below 10.
        EXPECT_EQ(area[k] % 2, 0u);
        EXPECT_LT(area[k], 10u);
    }
    // The area's box comes first as minimum (0, 0) and maximum (2, 1), then its five loop points,
    // then the curve's two points.
    const std::vector<float> expected{0, 0, 2, 1, 0, 0, 2, 0, 2, 1, 0, 1, 0, 0, 7, 8, 9, 8};
    EXPECT_EQ(CoordinatesOf(*stored), expected);
    // Every walk finds the curve after the area's 4 + 2 x 5 floats.
    RkgArray<float> points;
    RkgArray<std::uint32_t> sizes;
    ASSERT_EQ(stored->mainIndexArray.CollectPolylines(*stored, nullptr, points, &sizes), 0u);
    EXPECT_EQ(std::vector<float>(points.data, points.data + points.size), (std::vector<float>{7, 8, 0, 9, 8, 0}));
    // 4 floats of box, 10 of loop points and 4 of the curve. The count has to include the box, or
    // whatever follows an area would be read from the wrong place.
    EXPECT_EQ(stored->mainIndexArray.GetFloatCount(), 18u);
}

TEST_F(DrawingTessellation, TheSamplerGetsTenTimesTheRatioAndHalfTheAngleWithinTheirBounds) {
    struct Row {
        // Ratios are capped at 10000 and angles held to at least 10. So 1500 gives 15000, cut to
        // 10000, and 15 gives 7.5, raised to 10, while 600 and 40 pass unbounded as 6000 and 20.
        double ratio, angle, ratioOut, angleOut;
    } rows[] = {{1500, 15, 10000, 10}, {600, 40, 6000, 20}, {100, 30, 1000, 15}, {1000, 10, 10000, 10}};
    for (const Row& row : rows) {
        RkGraphicParameters caller;
        caller.SizeToChordRatio = row.ratio;
        caller.Angle = row.angle;
        RkGraphicParameters copy;
        palvex::detail::MakeDrawingSamplerParameters(caller, copy);
        EXPECT_EQ(copy.SizeToChordRatio, row.ratioOut) << row.ratio;
        EXPECT_EQ(copy.Angle, row.angleOut) << row.angle;
        // The scaling goes into the copy alone; the caller's values must survive, or a second call
        // with them would be scaled again.
        EXPECT_EQ(caller.SizeToChordRatio, row.ratio);
        EXPECT_EQ(caller.Angle, row.angle);
    }
}

TEST_F(DrawingTessellation, AZeroChordHeightComesFromTheBlocksBoxWhichTheCallerGetsBack) {
    Block root = NewBlock();
    root->AddEntity(DrawingCurve(Polyline2D({{0, 0, 0}, {30, 0, 0}, {30, 40, 0}})));
    RkGraphicParameters parameters;
    // The sampler would turn these into 10000 and 10, so finding 1500 and 15 afterwards shows that
    // the block worked on a copy.
    parameters.SizeToChordRatio = 1500;
    parameters.Angle = 15;
    ASSERT_EQ(root->GetTessellation(parameters), 0u);
    EXPECT_EQ(parameters.ChordHeight, 0.0) << "the caller's chord height stays";
    EXPECT_EQ(parameters.SizeToChordRatio, 1500.0);
    EXPECT_EQ(parameters.Angle, 15.0);
    // The box is the one result handed back: the polyline spans 0 to 30 in x and 0 to 40 in y.
    EXPECT_EQ(parameters.ModelBox.min.x, 0.0);
    EXPECT_EQ(parameters.ModelBox.max.x, 30.0);
    EXPECT_EQ(parameters.ModelBox.max.y, 40.0);
    EXPECT_EQ(parameters.Auxiliary.GetPointer(), nullptr);
}

TEST_F(DrawingTessellation, FailuresAnswerMinusOneAndKeepTheFormerTessellation) {
    Block root = NewBlock();
    root->AddEntity(Vertices({{1, 1}}));
    RkGraphicParameters parameters = Chord(0.01);
    ASSERT_EQ(root->GetTessellation(parameters), 0u);
    // Kept to compare addresses later: after the failure the block must still hold this very
    // object, not an equal one.
    RkStoredW2DTessData* former = StoredOf(*root);
    ASSERT_NE(former, nullptr);
    // A curve entity without curve (200 from its writer).
    RkDrwCurve* raw = nullptr;
    // Create accepts a null curve, so the fault shows up only when the block is written. There the
    // entity's 200 becomes the block's general failure value.
    ASSERT_EQ(RkDrwCurve::Create(nullptr, raw), 0u);
    root->AddEntity(Entity(raw));
    EXPECT_EQ(root->GetTessellation(parameters), kFailed);
    EXPECT_EQ(StoredOf(*root), former);
    // A ratio that cannot divide the box, nothing changed (the block's former
    // tessellation and the caller's results).
    Block other = NewBlock();
    other->AddEntity(Vertices({{1, 1}}));
    // The chord height is left at zero, which forces the derivation from the ratio. Zero, a
    // negative number and NaN are all refused, the last of which a plain test for zero would let
    // through.
    for (const double ratio : {0.0, -600.0, std::nan("")}) {
        RkGraphicParameters derived;
        derived.SizeToChordRatio = ratio;
        EXPECT_EQ(other->GetTessellation(derived), kFailed) << ratio;
        EXPECT_EQ(other->GetStoredTessellation().GetPointer(), nullptr) << ratio;
    }
}

TEST_F(DrawingTessellation, EntryValuesThatDoNotFitTwentyBitsFailTheWrite) {
    RkDrwVertices* raw = nullptr;
    ASSERT_EQ(RkDrwVertices::Create(raw), 0u);
    const Entity many(raw);
    // 0x100000 is one more than the largest value twenty bits hold, 0xFFFFF = 1048575. The count
    // would spill into the bits that tell the kinds of entry apart.
    for (std::uint32_t i = 0; i < 0x100000; ++i) {
        raw->AddPoint(Point2(i, 0));
    }
    Block root = NewBlock();
    root->AddEntity(many);
    RkGraphicParameters parameters = Chord(0.01);
    EXPECT_EQ(root->GetTessellation(parameters), kFailed) << "2^20 points would read as a reference";
    EXPECT_EQ(root->GetStoredTessellation().GetPointer(), nullptr);
}

TEST_F(DrawingTessellation, PicturesRelinkToAStoredTessellationReadBack) {
    // Root -> placed block (coordinate system) -> inner block with a picture;
    // and a shared block holding a picture, met twice.
    const auto system = Translation(Point3(1, 0, 0));
    Block root = NewBlock();
    Block placed = NewBlock();
    placed->SetCoordinateSystem(system.GetPointer());
    Block inner = NewBlock();
    inner->AddEntity(Picture());
    placed->AddBlock(inner);
    Block shared = NewBlock();
    shared->AddEntity(Picture());
    root->AddBlock(placed);
    root->AddBlock(shared);
    root->AddBlock(shared);
    root->AddEntity(Picture());
    RkGraphicParameters parameters = Chord(0.01);
    ASSERT_EQ(root->GetTessellation(parameters), 0u);
    RkStoredW2DTessData* stored = StoredOf(*root);
    ASSERT_NE(stored, nullptr);
    // Four pictures are met on the way through the blocks but only three are distinct, since the
    // shared block's second meeting is a reference.
    ASSERT_EQ(stored->GetNumberOfObjects(), 3u) << "the shared block is written once";

    // Collecting has to visit the blocks in the writer's order and skip repeated ones just as it
    // does, because picture entries hold nothing but a position in this list.
    RkgArray<RkDrwPicture*> collected;
    palvex::detail::CollectDrawingPictures(*root, collected);
    ASSERT_EQ(collected.size, 3u) << "the shared block's picture is collected once";
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<RkgCountedObject*>(collected.data[i]), stored->GetObject(static_cast<std::int32_t>(i)))
            << "the writer's order " << i;
    }

    // Equal counts: nothing done.
    EXPECT_EQ(root->UpdatePictureReferences(*stored), 0u);
    EXPECT_EQ(stored->GetNumberOfObjects(), 3u);
    // An empty list is filled and checked, through the matrix entry of the
    // placed block's record.
    stored->objects.Clear();
    // Clearing the list leaves the index entries as they were, so the pictures can be put back
    // from the block tree alone and each entry matched to its place.
    EXPECT_EQ(root->UpdatePictureReferences(*stored), 0u);
    ASSERT_EQ(stored->GetNumberOfObjects(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stored->GetObject(static_cast<std::int32_t>(i)), static_cast<RkgCountedObject*>(collected.data[i]));
    }
    // Both lists hold pictures, in different numbers.
    std::uint32_t number = 0;
    stored->AddObject(RkgCountedPtr<RkgCountedObject>(collected.data[0]), number);
    // The list now holds four pictures against three in the blocks. It is neither empty nor of
    // equal size, so no matching is tried.
    EXPECT_EQ(root->UpdatePictureReferences(*stored), kFailed);

    // A picture entry naming a picture the list does not hold.
    Block single = NewBlock();
    single->AddEntity(Picture());
    RkgCountedPtr<RkStoredW2DTessData> dangling(new RkStoredW2DTessData);
    // The entry asks for picture 5, while the block supplies a single one, number 0.
    dangling->mainIndexArray.AppendEntry(0x04200005);
    EXPECT_EQ(single->UpdatePictureReferences(*dangling), 200u);
    // A nested entry without a nested block.
    RkgCountedPtr<RkStoredW2DTessData> orphan(new RkStoredW2DTessData);
    std::uint32_t record = 0;
    // Adds a nested record with its entry in the main array, but the block has a picture and no
    // sub-block to pair with it.
    orphan->AddNestedIndexArray(kMain, record, RkAnyTessIndexArray::kNested);
    EXPECT_EQ(single->UpdatePictureReferences(*orphan), 200u);
    // A nested entry naming a record the tessellation does not hold.
    Block parent = NewBlock();
    parent->AddBlock(single);
    RkgCountedPtr<RkStoredW2DTessData> unknown(new RkStoredW2DTessData);
    // The block does have a sub-block this time, but record 7 does not exist in a tessellation
    // without nested arrays.
    unknown->mainIndexArray.AppendEntry(0x10000007);
    EXPECT_EQ(parent->UpdatePictureReferences(*unknown), 200u);
}

TEST_F(DrawingTessellation, ClipFramesTessellateTheirCurve) {
    RkDrwClipFrame rectangle;
    ASSERT_EQ(rectangle.SetRectangle(Box2(Point2(0, 0), Point2(1, 1))), 0u);
    RkGraphicParameters parameters;
    // A rectangle frame still receives a tessellation, one without entries or coordinates. An
    // empty result is thus distinct from null, which stands for none made.
    EXPECT_EQ(TessellateClipFrame(rectangle, parameters), 0u);
    ASSERT_NE(rectangle.GetStoredTessellation(), nullptr);
    EXPECT_EQ(rectangle.GetStoredTessellation()->mainIndexArray.GetCount(), 0u);
    EXPECT_EQ(rectangle.GetStoredTessellation()->coordinates.size, 0u);

    RkDrwClipFrame framed;
    ASSERT_EQ(framed.SetCurve(Polyline2D({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 0, 0}})), 0u);
    RkGraphicParameters derived;
    ASSERT_EQ(TessellateClipFrame(framed, derived), 0u);
    // The sides 3 and 4 give a diagonal of 5, divided by the default ratio of 600. Unlike a block,
    // which leaves the caller's chord height alone, a frame writes the derived value into the
    // parameters it was given.
    EXPECT_DOUBLE_EQ(derived.ChordHeight, 5.0 / 600.0) << "the frame's diagonal over the ratio, in place";
    const RkStoredW2DTessData* stored = framed.GetStoredTessellation();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(EntriesOf(*stored, kMain), std::vector<std::uint32_t>{4});
    EXPECT_EQ(CoordinatesOf(*stored), (std::vector<float>{0, 0, 3, 0, 3, 4, 0, 0}));
    EXPECT_EQ(stored->mainIndexArray.GetFloatCount(), 8u);

    RkDrwClipFrame circle;
    ASSERT_EQ(circle.SetCircle(Point2(0, 0), 10.0), 0u);
    RkGraphicParameters fine = Chord(0.05);
    ASSERT_EQ(TessellateClipFrame(circle, fine), 0u);
    const RkStoredW2DTessData* ring = circle.GetStoredTessellation();
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->mainIndexArray.GetCount(), 1u);
    // The only entry is the number of sampled points, which depends on the chord height, so it is
    // read rather than compared with a fixed count.
    const std::uint32_t n = ring->mainIndexArray.Entries().data[0];
    EXPECT_GT(n, 8u);
    ASSERT_EQ(ring->coordinates.size, 2 * n) << "two floats a point, whatever the curve's dimension";
    for (std::uint32_t k = 0; k < n; ++k) {
        // Sampled points lie on the circle itself, so their distance from the centre is the radius
        // up to the rounding of single precision floats.
        EXPECT_NEAR(std::hypot(ring->coordinates.data[2 * k], ring->coordinates.data[2 * k + 1]), 10.0, 1e-4) << k;
    }

    RkDrwClipFrame refused;
    ASSERT_EQ(refused.SetCurve(Polyline2D({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 0, 0}})), 0u);
    RkGraphicParameters zero;
    zero.SizeToChordRatio = 0.0;
    EXPECT_EQ(TessellateClipFrame(refused, zero), kFailed);
    EXPECT_EQ(refused.GetStoredTessellation(), nullptr);
    // The failure comes before anything is written: neither the frame nor the caller's chord
    // height has changed.
    EXPECT_EQ(zero.ChordHeight, 0.0);
}

TEST_F(DrawingTessellation, ABlocksPolyItemCollectsOnlyWhatItHeld) {
    Block root = NewBlock();
    root->AddEntity(Vertices({{1, 1}}));
    root->AddEntity(Picture());
    RkProductTessellation holder;
    holder.Record().ChordHeight = 0.01;
    // The first argument is the force switch. With 0 a block that holds no tessellation makes one,
    // and a block that has one just adds it to the results.
    ASSERT_EQ(root->MakePolyItem(0, holder, nullptr), 0u);
    RkStoredW2DTessData* made = StoredOf(*root);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(holder.Results().size, 0u) << "a new tessellation is not collected";
    ASSERT_EQ(root->MakePolyItem(0, holder, nullptr), 0u);
    ASSERT_EQ(holder.Results().size, 1u);
    EXPECT_EQ(holder.Results().data[0].GetPointer(), made);
    ASSERT_EQ(root->MakePolyItem(0, holder, nullptr), 0u);
    EXPECT_EQ(holder.Results().size, 2u) << "appended again on every call";
    EXPECT_NE(root->GetEntity(0), nullptr) << "read mode 0 keeps the geometry";

    RkProductTessellation level2;
    level2.Record().ReadMode = 2;
    level2.Record().ChordHeight = 0.01;
    // Read mode 2 releases geometry once the block is done with it, so the new tessellation has to
    // be made before the vertices go.
    ASSERT_EQ(root->MakePolyItem(1, level2, nullptr), 0u);
    // Comparing addresses is sound here because the first holder's results still keep the old
    // object alive, so its address cannot be used again.
    EXPECT_NE(StoredOf(*root), made) << "forced: made again";
    EXPECT_EQ(level2.Results().size, 0u);
    EXPECT_EQ(root->GetEntity(0), nullptr) << "the vertices are released";
    // Released entities leave an empty slot, so the picture is still found at index 1. Code that
    // goes through the entities after such a pass has to expect null.
    EXPECT_NE(root->GetEntity(1), nullptr) << "the picture stays";
}

TEST_F(DrawingTessellation, AClipFramesPolyItemCollectsItsTessellationOrReleasesItsCurve) {
    RkDrwClipFrame frame;
    ASSERT_EQ(frame.SetCurve(Polyline2D({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 0, 0}})), 0u);
    RkProductTessellation holder;
    // No chord height is set in the record, so it is derived from the frame's box as in the direct
    // call.
    ASSERT_EQ(MakeClipFramePolyItem(frame, 0, holder), 0u);
    RkStoredW2DTessData* made = frame.GetStoredTessellation();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(holder.Results().size, 0u);
    EXPECT_NE(frame.GetCurve().GetPointer(), nullptr);
    ASSERT_EQ(MakeClipFramePolyItem(frame, 0, holder), 0u);
    ASSERT_EQ(holder.Results().size, 1u);
    EXPECT_EQ(holder.Results().data[0].GetPointer(), made);

    RkProductTessellation level2;
    level2.Record().ReadMode = 2;
    ASSERT_EQ(MakeClipFramePolyItem(frame, 1, level2), 0u);
    EXPECT_EQ(frame.GetCurve().GetPointer(), nullptr);
    EXPECT_NE(frame.GetStoredTessellation(), made);
    // The kind outlives the released curve, so kCurve does not promise that GetCurve gives
    // anything.
    EXPECT_EQ(frame.GetKind(), RkDrwClipFrame::kCurve);
}

// The entity ends up in the view's own block, which is where the walk test looks for its
// tessellation.
RkgCountedPtr<RkDrawingView> ViewWith(const Entity& entity) {
    RkDrawingView* raw = nullptr;
    EXPECT_EQ(RkDrawingView::Create(0, raw), 0u);
    RkgCountedPtr<RkDrawingView> view(raw);
    EXPECT_EQ(view->AddEntity(entity), 0u);
    return view;
}

TEST_F(DrawingTessellation, TheDrawingWalkGoesOnAfterAFailedPartAndAnswersTheLastFailure) {
    RkDrawingSheet* rawSheet = nullptr;
    ASSERT_EQ(RkDrawingSheet::Create(nullptr, rawSheet), 0u);
    RkgCountedPtr<RkDrawingSheet> sheet(rawSheet);
    ASSERT_EQ(sheet->AddEntity(Vertices({{0, 0}})), 0u);
    Block extra = NewBlock();
    extra->AddEntity(Vertices({{2, 2}}));
    ASSERT_EQ(sheet->AddBlock(extra), 0u);
    RkDrwCurve* broken = nullptr;
    ASSERT_EQ(RkDrwCurve::Create(nullptr, broken), 0u);
    const auto first = ViewWith(Vertices({{1, 1}}));
    // The view that fails stands between two sound ones, so the third shows whether the walk went
    // on.
    const auto second = ViewWith(Entity(broken));
    const auto third = ViewWith(Vertices({{3, 3}}));
    // The third view holds the second as its source view and a clip frame.
    const auto nested = ViewWith(Vertices({{4, 4}}));
    // The nested view is not added to the sheet; the walk can reach it only as the third view's
    // source.
    ASSERT_EQ(third->SetSourceObject(RkgCountedPtr<RkgCountedObjectWithType>(nested.GetPointer())), 0u);
    auto* frame = new RkDrwClipFrame;
    ASSERT_EQ(frame->SetCurve(Polyline2D({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 0, 0}})), 0u);
    // The frame is handed over as a raw pointer and read again after the walk, so the view has to
    // keep it until then.
    ASSERT_EQ(third->SetClipFrame(frame), 0u);
    for (const auto& view : {first, second, third}) {
        ASSERT_EQ(sheet->AddView(view), 0u);
    }
    RkDrawing* rawDrawing = nullptr;
    ASSERT_EQ(RkDrawing::Create(rawDrawing), 0u);
    RkgCountedPtr<RkDrawing> drawing(rawDrawing);
    ASSERT_EQ(drawing->AddSheet(sheet), 0u);

    RkProductTessellation holder;
    holder.Record().ChordHeight = 0.01;
    EXPECT_EQ(MakeDrawingPolyItems(*drawing, 0, holder), kFailed) << "the second view's status";
    for (const RkDrawingBlock* block :
         {sheet->GetOwnBlock(), extra.GetPointer(), first->GetOwnBlock(), third->GetOwnBlock(), nested->GetOwnBlock()}) {
        EXPECT_NE(StoredOf(*block), nullptr);
    }
    // The failing view is left without a tessellation, so a second walk fails on it again.
    EXPECT_EQ(StoredOf(*second->GetOwnBlock()), nullptr);
    EXPECT_NE(frame->GetStoredTessellation(), nullptr);
    // Nothing was held before this walk, and newly made tessellations are not collected.
    EXPECT_EQ(holder.Results().size, 0u);
    // Again, without force: every held tessellation collected in walk order.
    EXPECT_EQ(TessellateDrawing(*drawing, 0, holder), kFailed);
    // Six are held: the sheet's own block, the extra block, the first and third views, the nested
    // view and the clip frame. The second view adds none. The sheet's block comes first and the
    // frame last.
    ASSERT_EQ(holder.Results().size, 6u);
    EXPECT_EQ(holder.Results().data[0].GetPointer(), StoredOf(*sheet->GetOwnBlock()));
    EXPECT_EQ(holder.Results().data[5].GetPointer(), frame->GetStoredTessellation());
}

}  // namespace
