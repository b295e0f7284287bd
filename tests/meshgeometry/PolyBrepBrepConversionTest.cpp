// Poly B-rep data as B-rep topology: faces, shared edges and vertices, the
// style records of the ranges, and the stored and legacy routes to it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/RkGraphics.h"
#include "legacy/RkOldSolidModel.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/TopologyCounts.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "meshgeometry/PolyBrepConversionVertices.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/StoredLayoutCheck.h"

namespace {

using palvex::test::CountsOf;

// Coordinates are narrowed to float, so expected values have to allow for single precision.
RkgCountedPtr<RkPoolOfPoints> PoolOf(const std::vector<Point3>& points) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    for (const Point3& p : points) {
        pool->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    // A second counted pointer is built from the raw one. That works because the count lives in
    // the object: the pool survives when the local pointer goes.
    return RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer());
}

// Points 0..9 on the parabola (i, i*i, 0): no three are collinear.
std::vector<Point3> Spread() {
    std::vector<Point3> points;
    for (int i = 0; i < 10; ++i) {
        // All points lie in z = 0 and x equals the ordinal, which LoopStarts relies on to turn a
        // vertex position back into a point number.
        points.emplace_back(i, i * i, 0);
    }
    return points;
}

// Takes point ordinals and stores offsets into the flat coordinate array, three floats to a point:
// point 4 becomes offset 12.
TriangleIndices Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    TriangleIndices t;
    t.SetPoints(3 * a, 3 * b, 3 * c);
    return t;
}

// Builds a fan whose first point is the centre: n points stand for the n - 2 triangles (0, k, k +
// 1) in terms of positions in the list. The normal offset is 0 throughout.
RkTriangleFan Fan(const std::vector<std::uint32_t>& points) {
    RkTriangleFan fan;
    for (const std::uint32_t p : points) {
        fan.Indices.Append(PointNormalIndex{3 * p, 0});
    }
    return fan;
}

// Runs the conversion and checks what must hold after any successful one: status 0, a result, and
// no vertex scope left current. The caller gets the first reference to the result.
RkgCountedPtr<RkBrepData> Convert(RkPolyBrepData& data) {
    // The out pointer starts at an unrelated object, so the conversion must overwrite it and
    // cannot take it for a usable result.
    RkBrepData* raw = reinterpret_cast<RkBrepData*>(&data);
    EXPECT_EQ(data.ConvertToBrepData(raw), 0u);
    EXPECT_NE(raw, nullptr);
    // The result arrives with a count of 0, and the counted pointer built on return makes it 1. A
    // null result is mapped to 1 so that the check fails without dereferencing it.
    EXPECT_EQ(raw == nullptr ? 1u : raw->GetReferenceCount(), 0u);
    EXPECT_EQ(palvex::detail::ConversionVertexScope::Current(), nullptr);
    return RkgCountedPtr<RkBrepData>(raw);
}

// Gives the first shell of the first connex without checking that either exists. The reference
// stays good only while the caller keeps the B-rep alive.
RkShell& ShellOf(const RkgCountedPtr<RkBrepData>& brep) {
    return *brep->Connexes().data[0]->Shells().data[0];
}

// The line style of each shell face's record, -1 without one.
std::vector<int> FaceStyles(RkShell& shell) {
    std::vector<int> styles;
    for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
        const RkSpecificBaseData* record = shell.Faces().data[f]->GetSpecificBaseData();
        // -1 stands for a missing record, so the expected lists can show styled and unstyled faces
        // side by side.
        styles.push_back(record == nullptr ? -1 : record->GetLineStyleIndex());
        if (record != nullptr) {
            EXPECT_EQ(record->GetLayerIndex(), 0u);
        }
    }
    return styles;
}

// Ranges name entities, not faces, and both ends are included. A fan of five gives three faces, so
// a range on entity 3 styles faces 3 to 5. In the second case entities 0 and 1 meet the 0xFFFF
// range first and get no record, although the later range covers them too; entities 2 to 4 fall
// through to style 9.
TEST(PolyBrepToBrep, ShellFacesTakeTheStyleOfTheFirstRangeHoldingTheirEntity) {
    struct Case {
        std::string name;
        std::vector<PolyBrepStyleRange> ranges;
        std::vector<int> styles;
    };
    // 3 triangles (entities 0..2) and 2 five-vertex fans (3 and 4): faces
    // 0..2, then 3..5 and 6..8.
    const int n = -1;
    const std::vector<Case> cases = {
        {"one range on the first fan", {{3, 3, 7}}, {n, n, n, 7, 7, 7, n, n, n}},
        {"a 0xFFFF range shadows a later one", {{0, 1, 0xFFFF}, {0, 4, 9}}, {n, n, 9, 9, 9, 9, 9, 9, 9}},
        {"ranges over triangles and the last fan", {{1, 1, 2}, {4, 4, 5}}, {n, 2, n, n, n, n, 5, 5, 5}},
        {"no ranges", {}, {n, n, n, n, n, n, n, n, n}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkPolyBrepData data(PoolOf(Spread()), 0.001);
        data.Triangles.Append(Triangle(0, 1, 2));
        data.Triangles.Append(Triangle(3, 4, 5));
        data.Triangles.Append(Triangle(6, 7, 8));
        data.Fans.Append(Fan({0, 1, 2, 3, 4}));
        data.Fans.Append(Fan({9, 5, 6, 7, 8}));
        for (const PolyBrepStyleRange& r : c.ranges) {
            data.StyleRanges.Append(r);
        }
        // The flag decides which kinds of entity are counted, so it is computed after the last
        // entity is appended and before the face count is read.
        data.ComputeUsedEntitiesFlag();
        EXPECT_EQ(data.GetNumberOfBrepFaces(), 9);
        const RkgCountedPtr<RkBrepData> brep = Convert(data);
        RkShell& shell = ShellOf(brep);
        EXPECT_EQ(FaceStyles(shell), c.styles);
        // Each face holds a record of its own.
        std::set<const RkSpecificBaseData*> records;
        std::uint32_t styled = 0;
        for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
            if (const RkSpecificBaseData* r = shell.Faces().data[f]->GetSpecificBaseData()) {
                records.insert(r);
                ++styled;
            }
        }
        // The set drops repeated pointers, so equal sizes mean that no two faces share a record,
        // even where they come from one fan and carry the same style.
        EXPECT_EQ(records.size(), styled);
        EXPECT_DOUBLE_EQ(brep->TopoContext()->GetTolerance(), 0.001);
    }
}

// A degenerate entity must still use up its number. In the first case the good triangle is entity
// 1 and gets style 4; were the degenerate one skipped in the numbering, it would be entity 0 and
// have no style.
TEST(PolyBrepToBrep, DegenerateEntitiesGiveNoFaceButTakeTheirIndex) {
    struct Case {
        std::string name;
        std::vector<TriangleIndices> triangles;
        std::vector<RkTriangleFan> fans;
        std::vector<int> styles;
    };
    // The range names entity 1 only.
    const std::vector<Case> cases = {
        {"a triangle repeating a point", {Triangle(0, 0, 1), Triangle(2, 3, 4)}, {}, {4}},
        {"a triangle of one point", {Triangle(0, 0, 0), Triangle(2, 3, 4)}, {}, {4}},
        {"a fan of two vertices", {}, {Fan({0, 1}), Fan({2, 3, 4})}, {4}},
        {"a fan whose triangles all repeat a point", {}, {Fan({0, 0, 0, 0}), Fan({5, 6, 7, 8})}, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point3> points = Spread();
        RkPolyBrepData data(PoolOf(points), 0.001);
        for (const TriangleIndices& t : c.triangles) {
            data.Triangles.Append(t);
        }
        for (const RkTriangleFan& f : c.fans) {
            data.Fans.Append(f);
        }
        data.StyleRanges.Append(PolyBrepStyleRange{1, 1, 4});
        data.ComputeUsedEntitiesFlag();
        const RkgCountedPtr<RkBrepData> brep = Convert(data);
        EXPECT_EQ(FaceStyles(ShellOf(brep)), c.styles);
    }
}

// The last three figures of the counts are coedges, edges and vertices. Two triangles sharing a
// side have 6 coedges, but 5 edges and 4 vertices. Three around a point have 9 coedges on 6 edges,
// with the outer three edges used once, so that shell stays open.
TEST(PolyBrepToBrep, SharedSidesShareOneEdgeAndPointsOneVertex) {
    struct Case {
        std::string name;
        std::vector<TriangleIndices> triangles;
        palvex::test::Counts counts;
    };
    const std::vector<Case> cases = {
        {"an isolated triangle", {Triangle(0, 1, 2)}, {1, 1, 1, 1, 3, 3, 3}},
        {"two triangles sharing a side", {Triangle(0, 1, 2), Triangle(2, 1, 3)}, {1, 1, 2, 2, 6, 5, 4}},
        {"three triangles around a point", {Triangle(0, 1, 2), Triangle(0, 2, 3), Triangle(0, 3, 1)},
         {1, 1, 3, 3, 9, 6, 4}},
        {"a closed tetrahedron",
         {Triangle(0, 2, 1), Triangle(0, 1, 3), Triangle(1, 2, 3), Triangle(2, 0, 3)},
         {1, 1, 4, 4, 12, 6, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkPolyBrepData data(PoolOf(Spread()), 0.001);
        for (const TriangleIndices& t : c.triangles) {
            data.Triangles.Append(t);
        }
        data.ComputeUsedEntitiesFlag();
        const RkgCountedPtr<RkBrepData> brep = Convert(data);
        EXPECT_EQ(CountsOf(*brep), c.counts);
        // Every side shared: the shell's coedges close up.
        EXPECT_EQ(ShellOf(brep).IsClosed(), c.counts.coedges == 2 * c.counts.edges);
    }

    // The shared side: coedges of opposite orientations in one ring.
    RkPolyBrepData data(PoolOf(Spread()), 0.001);
    data.Triangles.Append(Triangle(0, 1, 2));
    data.Triangles.Append(Triangle(2, 1, 3));
    data.ComputeUsedEntitiesFlag();
    const RkgCountedPtr<RkBrepData> brep = Convert(data);
    RkShell& shell = ShellOf(brep);
    // Coedge k starts at corner k, so coedge 1 of triangle 0 1 2 is the side 1 -> 2, and coedge 0
    // of triangle 2 1 3 is the same side run back, 2 -> 1.
    const RkCoEdge* first = shell.Faces().data[0]->Loops().data[0]->CoEdges().data[1].GetPointer();
    const RkCoEdge* second = shell.Faces().data[1]->Loops().data[0]->CoEdges().data[0].GetPointer();
    EXPECT_EQ(first->Edge(), second->Edge());
    // With two coedges on the edge, the neighbour ring has length two and each leads to the other.
    EXPECT_EQ(first->GetNeighbour(), second);
    EXPECT_EQ(second->GetNeighbour(), first);
    // 1 -> 2 runs along the edge (lower to higher offset), 2 -> 1 against.
    EXPECT_EQ(first->GetOrientationWithLoop(), 1);
    EXPECT_EQ(second->GetOrientationWithLoop(), 0);
}

// A poly face of one loop over the given points.
RkPolyFace Square(const std::vector<std::uint32_t>& loop = {0, 1, 2, 3}) {
    RkPolyFace face;
    RkgArray<PointNormalIndex> entries;
    for (const std::uint32_t p : loop) {
        entries.Append(PointNormalIndex{3 * p, 0});
    }
    // Only the loop is filled in. Triangulation stays as constructed, and a test that wants the
    // split to follow given triangles sets it itself.
    face.Loops.Append(entries);
    return face;
}

TEST(PolyBrepToBrep, PolyFacesWithinTenTimesTheToleranceArePlanar) {
    struct Case {
        std::string name;
        double lift;
        double tolerance;
        std::vector<std::uint32_t> loop;
        // Faces, and coedges of the first face's loop.
        std::uint32_t faces;
        std::uint32_t coedges;
    };
    const std::vector<Case> cases = {
        {"a flat square", 0.0, 0.001, {0, 1, 2, 3}, 1, 4},
        // One corner lifted by 0.02 lies 0.005 off the fitted plane.
        {"a corner lifted within ten times the tolerance", 0.02, 0.001, {0, 1, 2, 3}, 1, 4},
        {"a corner lifted past it: split along its triangulation", 0.02, 0.0001, {0, 1, 2, 3}, 2, 3},
        {"a repeated entry leaves out its side", 0.0, 0.001, {0, 1, 1, 2, 3}, 1, 4},
        {"a loop closed by repeating its first entry", 0.0, 0.001, {0, 1, 2, 3, 0}, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Point3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, c.lift}, {0, 1, 0}};
        RkPolyBrepData data(PoolOf(points), c.tolerance);
        RkPolyFace face = Square(c.loop);
        // Its triangulation, used when the face must be split.
        RkgCountedPtr<RkTessDataTriangulated> made(new RkTessDataTriangulated);
        made->Triangles.Append(Triangle(0, 1, 2));
        made->Triangles.Append(Triangle(0, 2, 3));
        face.Triangulation = made;
        data.PolyFaces.Append(face);
        // The poly face is the sole entity, number 0, so the range covers it and the triangles it
        // may be split into.
        data.StyleRanges.Append(PolyBrepStyleRange{0, 0, 3});
        data.ComputeUsedEntitiesFlag();
        const RkgCountedPtr<RkBrepData> brep = Convert(data);
        RkShell& shell = ShellOf(brep);
        ASSERT_EQ(shell.Faces().size, c.faces);
        EXPECT_EQ(shell.Faces().data[0]->Loops().data[0]->CoEdges().size, c.coedges);
        // Counter-clockwise seen from +z: the face normal is +z, and every
        // face runs with its plane.
        for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
            EXPECT_EQ(shell.FaceOrientations().data[f], 1);
        }
        // The vector holds the style 3 once per face: both halves of a split face take the style
        // of the poly face they came from.
        EXPECT_EQ(FaceStyles(shell), std::vector<int>(c.faces, 3));
    }
}

// The corner at 0.5 lies 0.125 off the fitted plane, far past the limit of 0.01, so the face is
// split.
TEST(PolyBrepToBrep, ASplitFaceDropsItsDegenerateTriangleAndSharesItsVertices) {
    // The first poly face is not planar and its triangulation holds a
    // degenerate triangle, whose face is discarded; later faces reuse the
    // vertices the split made.
    const std::vector<Point3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}, {1, -1, 0}};
    RkPolyBrepData data(PoolOf(points), 0.001);
    RkPolyFace face = Square();
    RkgCountedPtr<RkTessDataTriangulated> made(new RkTessDataTriangulated);
    made->Triangles.Append(Triangle(0, 1, 1));
    made->Triangles.Append(Triangle(0, 2, 3));
    face.Triangulation = made;
    data.PolyFaces.Append(face);
    data.Triangles.Append(Triangle(0, 4, 1));
    data.Triangles.Append(Triangle(1, 4, 2));
    data.ComputeUsedEntitiesFlag();
    const RkgCountedPtr<RkBrepData> brep = Convert(data);
    const palvex::test::Counts counts = CountsOf(*brep);
    // One triangle survives from the split, 0 2 3, and the two plain triangles bring the total to
    // 3.
    EXPECT_EQ(counts.faces, 3u);
    // Five points are in use, so a count above 5 would mean that a point used by both the split
    // and a plain triangle was given two vertices.
    EXPECT_EQ(counts.vertices, 5u);
}

// A fan or strip of n points counts as n - 2 faces, and as none below three points. The first sum
// is 2 triangles, 1 and 3 for the fans of 3 and 5, and 2 for the strip, which makes 8.
TEST(PolyBrepToBrep, FaceCountsCountTheTrianglesOfTheFlaggedKinds) {
    struct Case {
        std::string name;
        std::vector<std::uint32_t> fanSizes;
        std::uint8_t flag;
        std::int32_t faces;
    };
    // Always 2 triangles, 1 one-normal strip of 4 and the fans listed.
    const std::vector<Case> cases = {
        {"fans of 0, 1, 2, 3 and 5 vertices", {0, 1, 2, 3, 5}, 0xFF, 2 + 1 + 3 + 2},
        {"fans left out of the flag", {5, 5}, kPolyBrepTriangles | kPolyBrepStripsOneNormal, 2 + 2},
        {"nothing flagged", {5}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkPolyBrepData data(PoolOf(Spread()), 0.001);
        data.Triangles.Append(Triangle(0, 1, 2));
        data.Triangles.Append(Triangle(0, 1, 3));
        for (const std::uint32_t n : c.fanSizes) {
            std::vector<std::uint32_t> vertices;
            for (std::uint32_t v = 0; v < n; ++v) {
                vertices.push_back(v);
            }
            data.Fans.Append(Fan(vertices));
        }
        RkTriangleStripeNoNormal strip;
        for (std::uint32_t v = 0; v < 4; ++v) {
            strip.PointIndices.Append(3 * v);
        }
        data.StripsOneNormal.Append(strip);
        // The flag is set by hand here instead of being computed, so a kind can hold entries and
        // still be left out of the count.
        data.SetUsedEntitiesFlag(c.flag);
        EXPECT_EQ(data.GetNumberOfBrepFaces(), c.faces);
    }
}

// Index 2 lies in the first two ranges and takes style 5 from the first. Index 4 lies in the
// 0xFFFF range and in the one with style 8; the earlier one wins, so there is no record. Indices
// are signed, and -1 is matched like any other number.
TEST(PolyBrepToBrep, StyleRecordsComeFromTheFirstRangeHoldingTheIndex) {
    // No pool is needed, as the lookup is tested on the ranges alone.
    RkPolyBrepData data;
    for (const PolyBrepStyleRange& r : {PolyBrepStyleRange{0, 2, 5}, PolyBrepStyleRange{2, 4, 0xFFFF},
                                        PolyBrepStyleRange{4, 6, 8}, PolyBrepStyleRange{-3, -1, 1}}) {
        data.StyleRanges.Append(r);
    }
    struct Case {
        std::int32_t index;
        int style;
    };
    for (const Case& c : {Case{0, 5}, Case{2, 5}, Case{3, -1}, Case{4, -1}, Case{5, 8}, Case{7, -1},
                          Case{-1, 1}, Case{-4, -1}}) {
        SCOPED_TRACE(c.index);
        // The record comes back as a raw pointer that the caller owns, or as null when no range
        // gives a style.
        const std::unique_ptr<RkSpecificBaseData> record(data.CreateStyleRecord(c.index));
        EXPECT_EQ(record == nullptr ? -1 : record->GetLineStyleIndex(), c.style);
        if (record) {
            EXPECT_EQ(record->GetLayerIndex(), 0u);
            EXPECT_EQ(record->GetBehaviour(), RkGraphics::kShowBit);
        }
    }
}

// Ten points fill offsets 0 to 29, so 30 is the first one past the end. Adding 3 to 0xFFFFFFFD
// wraps to 0 in 32 bits, so a bound tested on that sum would let the offset through. Without a
// pool the conversion raises even though offset 0 makes the triangle repeat its first point.
TEST(PolyBrepToBrep, BadPoolsRaiseAndHandOutNothing) {
    struct Case {
        std::string name;
        bool pool;
        std::uint32_t offset;
    };
    for (const Case& c : {Case{"no pool", false, 0}, Case{"an offset past the pool", true, 3 * 10},
                          Case{"an offset near 2^32", true, 0xFFFFFFFD}}) {
        SCOPED_TRACE(c.name);
        RkPolyBrepData data(c.pool ? PoolOf(Spread()) : RkgCountedPtr<RkPoolOfPoints>(), 0.001);
        data.Triangles.Append(Triangle(0, 1, 2));
        // Written straight into the corner, because Triangle() multiplies its arguments by three
        // and could not express every offset wanted here.
        data.Triangles.data[0].corners[2].point = c.offset;
        data.ComputeUsedEntitiesFlag();
        // The pointer starts non-null, so finding it null after the throw shows that the
        // conversion cleared it before failing.
        RkBrepData* out = reinterpret_cast<RkBrepData*>(&data);
        EXPECT_THROW(data.ConvertToBrepData(out), RkStrongAssertFailed);
        EXPECT_EQ(out, nullptr);
        // The vertex scope must also be closed when the conversion leaves by an exception, or a
        // later conversion would start with a stale one.
        EXPECT_EQ(palvex::detail::ConversionVertexScope::Current(), nullptr);
    }
}

TEST(PolyBrepToBrep, StoredTessellationsAndLegacyItemsMakeBrepData) {
    // A fan p0 p1 p2 p3 (two triangles sharing p0-p2) and a triangle
    // p1 p4 p2 on the fan's side p1-p2.
    RkgCountedPtr<RkStoredSCalcTessData> stored(new RkStoredSCalcTessData);
    storedtest::FillTwoFaces(*stored);
    ASSERT_TRUE(storedtest::StoredLayoutHolds(*stored));
    RkgCountedPtr<RkBrepData> out;
    ASSERT_EQ(stored->ConvertToBrepData(out), 0u);
    ASSERT_TRUE(out);
    // This overload fills a counted pointer, which already holds the one reference, unlike the raw
    // form used in Convert.
    EXPECT_EQ(out->GetReferenceCount(), 1u);
    const palvex::test::Counts counts = CountsOf(*out);
    EXPECT_EQ(counts.faces, 3u);
    // The fan has five edges, its outline of four and the side p0-p2. The triangle adds p1-p4 and
    // p4-p2 and reuses p1-p2, which makes seven.
    EXPECT_EQ(counts.edges, 7u);
    EXPECT_EQ(counts.vertices, 5u);
    // The faces' styles follow the records: 7 on the fan's, 8 on the
    // triangle's.
    EXPECT_EQ(FaceStyles(ShellOf(out)), (std::vector<int>{8, 7, 7}));

    // The legacy route must give the same three faces as the direct conversion of the same stored
    // data.
    RkOldPolyBrep item;
    item.SetStoredTessellation(stored.GetPointer());
    RkOldBrep* brep = nullptr;
    ASSERT_EQ(item.ConvertToBrep(brep), 0u);
    ASSERT_NE(brep, nullptr);
    const RkgCountedPtr<RkOldBrep> held(brep);
    ASSERT_NE(held->GetBrepData(), nullptr);
    EXPECT_EQ(held->FaceCount(), 3u);

    // No face records: poly B-rep data without entities, an empty shell.
    RkgCountedPtr<RkStoredSCalcTessData> empty(new RkStoredSCalcTessData);
    RkgCountedPtr<RkBrepData> none;
    ASSERT_EQ(empty->ConvertToBrepData(none), 0u);
    ASSERT_TRUE(none);
    EXPECT_EQ(CountsOf(*none).faces, 0u);
}


// The point offsets each coedge of a face's first loop starts from, read
// back through its vertex position on the Spread() points (x = ordinal).
std::vector<int> LoopStarts(const RkFace& face) {
    std::vector<int> starts;
    const auto& coedges = face.Loops().data[0]->CoEdges();
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        // The edge runs from the lower offset; a coedge against it starts
        // at the edge's end.
        const RkCoEdge& coedge = *coedges.data[k];
        Point3 p;
        (coedge.GetOrientationWithLoop() == 1 ? coedge.StartVertex() : coedge.EndVertex())->Point(p);
        // Adding 0.5 before the cast rounds to the nearest ordinal, so a coordinate slightly under
        // a whole number is not cut down to the one below.
        starts.push_back(static_cast<int>(p.x + 0.5));
    }
    return starts;
}

// The poly face brings no triangles of its own, so the two faces expected at a lift of 0.05 come
// from a triangulation the conversion has to find itself.
TEST(PolyBrepToBrep, PlanarityLimitIsTenTimesTheToleranceWithoutAGivenTriangulation) {
    struct Case {
        std::string name;
        double lift;
        std::uint32_t faces;
    };
    // Tolerance 0.001: a lift of 0.03 puts every corner 0.0075 off the
    // fitted plane, 0.05 puts it 0.0125 off.
    for (const Case& c : {Case{"flat", 0.0, 1}, Case{"lifted by 0.03", 0.03, 1}, Case{"lifted by 0.05", 0.05, 2}}) {
        SCOPED_TRACE(c.name);
        RkPolyBrepData data(PoolOf({{0, 0, 0}, {1, 0, 0}, {1, 1, c.lift}, {0, 1, 0}}), 0.001);
        data.PolyFaces.Append(Square());
        data.ComputeUsedEntitiesFlag();
        const RkgCountedPtr<RkBrepData> brep = Convert(data);
        RkShell& shell = ShellOf(brep);
        // Stops the test here if the count is wrong, since face 0 is read next.
        ASSERT_EQ(shell.Faces().size, c.faces);
        const RkFace& face = *shell.Faces().data[0];
        EXPECT_EQ(face.GetOuterLoopIndex(), 0);
        ASSERT_EQ(face.Loops().size, 1u);
        EXPECT_EQ(face.Loops().data[0]->CoEdges().size, c.faces == 1 ? 4u : 3u);
    }
}

// The fit's sign does not follow the winding of the loop, so the plane may point against the face.
// The orientation flag has to make up for that.
TEST(PolyBrepToBrep, APlanarFaceRunsWithItsStoredNormalWhicheverWayThePlaneWasFitted) {
    // Clockwise seen from +z: the stored normal is -z while the fit over
    // four points leans on the dominant axis.
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        RkPolyBrepData data(PoolOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 0.001);
        data.PolyFaces.Append(clockwise ? Square({0, 3, 2, 1}) : Square());
        data.ComputeUsedEntitiesFlag();
        const RkgCountedPtr<RkBrepData> brep = Convert(data);
        RkShell& shell = ShellOf(brep);
        ASSERT_EQ(shell.Faces().size, 1u);
        const RkFace& face = *shell.Faces().data[0];
        Point3 n;
        ASSERT_EQ(face.Surface()->EvaluateNormal(Point2(0, 0), nullptr, 1, n), 0);
        // Turns the flag into a sign: 1 keeps the surface normal and any other value reverses it.
        // The product is the face's real normal, +z for 0 1 2 3 and -z for 0 3 2 1, whichever way
        // the plane itself points.
        const double sense = shell.FaceOrientations().data[0] == 1 ? 1.0 : -1.0;
        EXPECT_NEAR(sense * n.z, clockwise ? -1.0 : 1.0, 1e-9);
        EXPECT_EQ(face.Loops().data[0]->GetOrientationWithSurface(), shell.FaceOrientations().data[0]);
        // Square() does not set Normal, so the value read here was filled in by the calls above,
        // following the winding of the loop.
        EXPECT_NEAR(data.PolyFaces.data[0].Normal[2], clockwise ? -1.0f : 1.0f, 1e-6f);
    }
}

// The start lists fix both the order of the faces and the corner each loop begins at. The second
// triangle of a strip is turned round, 3 2 1 instead of 1 2 3, so that it runs the shared side 1-2
// the other way. In the fan 0 1 0 3 4 the triangles 0 1 0 and 0 0 3 repeat a point, which leaves 0
// 3 4. A fan of two still gives a connex and a shell.
TEST(PolyBrepToBrep, EntitiesGiveTheirFacesInTriangleOrderAndShareWhatTheyMeet) {
    struct Case {
        std::string name;
        std::vector<RkPolyFace> faces;
        std::vector<RkTriangleFan> fans;
        std::vector<std::uint32_t> strip;
        std::vector<std::vector<int>> starts;
        palvex::test::Counts counts;
    };
    const std::vector<Case> cases = {
        {"a fan of five", {}, {Fan({0, 1, 2, 3, 4})}, {}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, {1, 1, 3, 3, 9, 7, 5}},
        {"a fan whose vertex 2 is its centre", {}, {Fan({0, 1, 0, 3, 4})}, {}, {{0, 3, 4}}, {1, 1, 1, 1, 3, 3, 3}},
        {"a fan of two", {}, {Fan({0, 1})}, {}, {}, {1, 1, 0, 0, 0, 0, 0}},
        {"a strip 0..3", {}, {}, {0, 1, 2, 3}, {{0, 1, 2}, {3, 2, 1}}, {1, 1, 2, 2, 6, 5, 4}},
        {"a loop closing on its first point", {Square({0, 1, 4, 0})}, {}, {}, {{0, 1, 4}}, {1, 1, 1, 1, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In z = 0, no three collinear.
        RkPolyBrepData data(PoolOf(Spread()), 0.001);
        for (const RkPolyFace& f : c.faces) {
            data.PolyFaces.Append(f);
        }
        for (const RkTriangleFan& f : c.fans) {
            data.Fans.Append(f);
        }
        if (!c.strip.empty()) {
            RkTriangleStripeNoNormal strip;
            for (const std::uint32_t p : c.strip) {
                strip.PointIndices.Append(3 * p);
            }
            data.StripsOneNormal.Append(strip);
        }
        data.ComputeUsedEntitiesFlag();
        const RkgCountedPtr<RkBrepData> brep = Convert(data);
        RkShell& shell = ShellOf(brep);
        // Must hold before the loop, which uses the face number to index the expected starts.
        ASSERT_EQ(shell.Faces().size, c.starts.size());
        for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
            EXPECT_EQ(LoopStarts(*shell.Faces().data[f]), c.starts[f]) << "face " << f;
            // The flag is 1 for either winding: on the parabola 0 1 2 runs counter-clockwise and 3
            // 2 1 clockwise, so a triangle's plane follows its own corners.
            EXPECT_EQ(shell.FaceOrientations().data[f], 1) << "face " << f;
        }
        EXPECT_EQ(CountsOf(*brep), c.counts);
    }
}

// Two squares have 8 sides, and the shared one leaves 7 edges on 6 points.
TEST(PolyBrepToBrep, TwoSquaresOnOneSideShareItsEdgeAndItsTwoVertices) {
    // 0 1 2 3 and 1 4 5 2: the side 1-2 is met both ways.
    RkPolyBrepData data(PoolOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}), 0.001);
    data.PolyFaces.Append(Square({0, 1, 2, 3}));
    data.PolyFaces.Append(Square({1, 4, 5, 2}));
    data.ComputeUsedEntitiesFlag();
    const RkgCountedPtr<RkBrepData> brep = Convert(data);
    RkShell& shell = ShellOf(brep);
    ASSERT_EQ(shell.Faces().size, 2u);
    EXPECT_EQ(CountsOf(*brep), (palvex::test::Counts{1, 1, 2, 2, 8, 7, 6}));
    const RkCoEdge* first = shell.Faces().data[0]->Loops().data[0]->CoEdges().data[1].GetPointer();
    // Coedge 3 closes the loop 1 4 5 2 and so runs 2 -> 1, against coedge 1 of the first square,
    // which runs 1 -> 2.
    const RkCoEdge* second = shell.Faces().data[1]->Loops().data[0]->CoEdges().data[3].GetPointer();
    EXPECT_EQ(first->Edge(), second->Edge());
    EXPECT_EQ(first->GetNeighbour(), second);
    EXPECT_EQ(first->GetOrientationWithLoop(), 1);
    EXPECT_EQ(second->GetOrientationWithLoop(), 0);
}

}  // namespace
