// The geometric operations of the stored surface tessellation: normals of
// triangles, fans and strips, extents and planar texture coordinates, moves,
// face removal and point merging.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/StoredLayoutCheck.h"

using storedtest::Fill;
using storedtest::StoredLayoutHolds;
using storedtest::Values;

namespace {

// The index is an offset into the float array, not the number of a normal: normal 1 starts at 3,
// normal 2 at 6. Nothing here checks the range, so a caller first asserts the array's size.
Point3 NormalAt(const RkStoredSTessData& t, std::uint32_t index) {
    return Point3(t.normals.data[index], t.normals.data[index + 1], t.normals.data[index + 2]);
}

// The three components are compared within 1e-6 because normals are stored as floats while the
// expected points hold doubles. The checks are non-fatal, so one failure reports the components
// that differ, not just the first.
void ExpectNear(const Point3& a, const Point3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}

// Returns the array by value so that a test can write an index list directly in the call. The
// numbers are coordinate offsets in steps of 3, the form in which the normal operations take their
// points.
RkgArray<std::uint32_t> Indices(const std::vector<std::uint32_t>& values) {
    RkgArray<std::uint32_t> array;
    Fill(array, values);
    return array;
}

}  // namespace

// The points are named by their offsets 0, 3 and 6. In the first case the edges (2, 0, 0) and (0,
// 3, 0) have the cross product (0, 0, 6), which is stored as the unit normal (0, 0, 1). In the
// second, (0, 2, 0) x (0, 0, 2) = (4, 0, 0) becomes (1, 0, 0), and its index is 3 because one
// normal of three floats is already there.
TEST(StoredSurfaceOperations, TriangleNormals) {
    const struct {
        const char* name;
        std::vector<float> points;
        std::vector<float> normals;
        bool made;
        std::uint32_t index;
        std::vector<float> normalsAfter;
    } cases[] = {
        {"counter-clockwise in z = 0", {0, 0, 0, 2, 0, 0, 0, 3, 0}, {}, true, 0, {0, 0, 1}},
        {"appended after existing normals", {0, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 1, 0}, true, 3, {0, 1, 0, 1, 0, 0}},
        {"two equal points, no normals yet: the zero normal at 0", {1, 1, 1, 1, 1, 1, 0, 3, 0}, {}, false, 0,
         {0, 0, 0}},
        {"two equal points with normals: nothing added", {1, 1, 1, 1, 1, 1, 0, 3, 0}, {0, 1, 0}, false, 0,
         {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkStoredSTessData t;
        Fill(t.coordinates, c.points);
        Fill(t.normals, c.normals);
        // 99 is no result of any case. The two degenerate cases expect 0 although the call returns
        // false, so the index must be written on that path too and not left as it came in.
        std::uint32_t index = 99;
        EXPECT_EQ(t.AddTriangleNormal(0, 3, 6, index), c.made);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(Values(t.normals), c.normalsAfter);
    }
    RkStoredSTessData t;
    // Two points fill offsets 0 to 5, so the third point at 6 begins exactly at the end of the
    // array. This is the smallest offset that has to be rejected.
    Fill(t.coordinates, {0, 0, 0, 1, 0, 0});
    std::uint32_t index = 0;
    EXPECT_THROW(t.AddTriangleNormal(0, 3, 6, index), RkStrongAssertFailed) << "a point past the coordinates";
}

TEST(StoredSurfaceOperations, FanNormals) {
    // A square fan, its second triangle tilted out of the plane.
    RkStoredSTessData t;
    // The first triangle lies in z = 0. The second has the edges (1, 1, 0) and (0, 1, 1), whose
    // cross product is (1, -1, 1) of length sqrt(3), hence the expected (s, -s, s) below.
    Fill(t.coordinates, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1});
    RkgArray<std::uint32_t> out;
    ASSERT_TRUE(t.AddFanNormals(Indices({0, 3, 6, 9}), out));
    ASSERT_EQ(t.normals.size, 9u) << "two triangles and the apex";
    // One entry comes back per fan point. The apex normal is appended after the triangle normals
    // and so sits at 6. Point 1 takes the first triangle's normal at 0, point 2 the second's at 3,
    // and the last point, which opens no triangle of its own, repeats 3.
    EXPECT_EQ(Values(out), (std::vector<std::uint32_t>{6, 0, 3, 3}));
    const Point3 n1 = NormalAt(t, 0);
    const Point3 n2 = NormalAt(t, 3);
    ExpectNear(n1, Point3(0, 0, 1), "first triangle");
    const double s = 1 / std::sqrt(3.0);
    ExpectNear(n2, Point3(s, -s, s), "second triangle");
    // The apex normal is the sum of the two unit triangle normals brought back to length 1, so
    // both triangles weigh the same whatever their area.
    Point3 sum(n1.x + n2.x, n1.y + n2.y, n1.z + n2.z);
    const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
    ExpectNear(NormalAt(t, 6), Point3(sum.x / length, sum.y / length, sum.z / length), "apex");

    // A degenerate first triangle: point 1 shares the apex normal instead of
    // whatever normal sits at index 0.
    RkStoredSTessData d;
    // Points 0, 1 and 2 lie on the x axis and give no normal. The second triangle has the edges
    // (2, 0, 0) and (1, 1, 0) and gives (0, 0, 1).
    Fill(d.coordinates, {0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 1, 0});
    Fill(d.normals, {1, 0, 0});
    out = RkgArray<std::uint32_t>();
    ASSERT_TRUE(d.AddFanNormals(Indices({0, 3, 6, 9}), out));
    // Nine floats are the given normal at 0, the real triangle's at 3 and the apex at 6. The
    // degenerate triangle adds nothing because the array already holds a normal, as in the last
    // case of TriangleNormals.
    ASSERT_EQ(d.normals.size, 9u);
    EXPECT_EQ(Values(out), (std::vector<std::uint32_t>{6, 6, 3, 3}));
    ExpectNear(NormalAt(d, 6), Point3(0, 0, 1), "the apex averages the real triangles only");

    // One point: the apex alone, with a zero normal. No point: a fault.
    RkStoredSTessData one;
    Fill(one.coordinates, {0, 0, 0});
    out = RkgArray<std::uint32_t>();
    ASSERT_TRUE(one.AddFanNormals(Indices({0}), out));
    EXPECT_EQ(Values(out), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(Values(one.normals), (std::vector<float>{0, 0, 0}));
    // An empty fan has no apex to give a normal to, so it throws instead of returning false. The
    // out array still holds the entry of the call before, which plays no part in this check.
    EXPECT_THROW(one.AddFanNormals(RkgArray<std::uint32_t>(), out), RkStrongAssertFailed);
}

TEST(StoredSurfaceOperations, StripNormals) {
    // Five points zig-zagging along x; the last triangle tilts.
    RkStoredSTessData t;
    Fill(t.coordinates, {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 2, 0, 1});
    RkgArray<std::uint32_t> out;
    // Five points make three triangles, so nine floats of normals follow. Points 0, 1 and 2 name
    // the normals of the triangles they open. The last two points open none and repeat the index
    // of the first point: 0 here, 3 in the last case of the table below.
    ASSERT_TRUE(t.AddStripNormals(Indices({0, 3, 6, 9, 12}), out));
    EXPECT_EQ(t.normals.size, 9u);
    EXPECT_EQ(Values(out), (std::vector<std::uint32_t>{0, 3, 6, 0, 0}));
    // The strip turns clockwise first, so its flat triangles face -z; the
    // reversed second triangle faces the same way.
    ExpectNear(NormalAt(t, 0), Point3(0, 0, -1), "first");
    // The points (0, 1, 0), (1, 0, 0), (1, 1, 0) taken in strip order would give +z. Every second
    // triangle of a strip winds the other way, so without the reversal neighbouring flat triangles
    // would face opposite sides.
    ExpectNear(NormalAt(t, 3), Point3(0, 0, -1), "second, reversed");
    // The third triangle has the edges (0, 1, 0) and (1, 0, 1), whose cross product is (1, 0, -1),
    // so x is about 0.7 in size. A flat triangle would have x = 0, and 0.1 separates the two
    // clearly.
    EXPECT_GT(std::fabs(NormalAt(t, 6).x), 0.1) << "the tilted third";

    const struct {
        const char* name;
        std::vector<float> points;
        std::vector<std::uint32_t> strip;
        bool made;
        std::vector<std::uint32_t> out;
    } cases[] = {
        {"two points: no triangle", {0, 0, 0, 1, 0, 0}, {0, 3}, false, {}},
        {"every triangle degenerate", {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, {0, 3, 6, 9}, false, {}},
        {"a degenerate first triangle takes the next one's normal", {0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 1, 0},
         {0, 3, 6, 9}, true, {3, 3, 3, 3}},
    };
    // The index list starts empty, so the false cases also show that nothing is left in it. In the
    // last case the index is 3, not 0: with no normals yet, the degenerate first triangle puts a
    // zero normal at 0, as TriangleNormals shows, and the real one follows it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkStoredSTessData s;
        Fill(s.coordinates, c.points);
        RkgArray<std::uint32_t> indices;
        EXPECT_EQ(s.AddStripNormals(Indices(c.strip), indices), c.made);
        EXPECT_EQ(Values(indices), c.out);
    }
}

TEST(StoredSurfaceOperations, LargestAxesAndTextureCoordinates) {
    // Axes are numbered 0, 1, 2 for x, y, z. On a tie the lower number wins: 2, 5, 5 gives y then
    // z, and three equal extents give x then y. The order of the pair matters, since the texture
    // coordinates take u from the first axis and v from the second.
    const struct {
        double ex, ey, ez;
        std::int32_t first, second;
    } axes[] = {
        {10, 5, 2, 0, 1}, {10, 2, 5, 0, 2}, {2, 10, 5, 1, 2}, {5, 10, 2, 1, 0},
        {2, 5, 10, 2, 1}, {5, 2, 10, 2, 0}, {2, 5, 5, 1, 2}, {5, 2, 5, 0, 2},
        {5, 5, 2, 0, 1},  {0, 0, 0, 0, 1},
    };
    for (const auto& a : axes) {
        // The ranges start at 1, -2 and 0 so that the choice has to use max - min. With extents 2,
        // 5, 5 both x and y end at 3, and a choice by the upper ends alone would see no difference
        // between them.
        OrientedBox3 box;
        box.xRange = Interval(1, 1 + a.ex);
        box.yRange = Interval(-2, -2 + a.ey);
        box.zRange = Interval(0, a.ez);
        std::int32_t first = 7;
        std::int32_t second = 7;
        RkStoredSTessData::SelectLargestAxes(box, first, second);
        EXPECT_EQ(first, a.first) << a.ex << " " << a.ey << " " << a.ez;
        EXPECT_EQ(second, a.second) << a.ex << " " << a.ey << " " << a.ez;
    }

    // Extents 10 x 5 x 2 from (1, -2, 3): u along x, v along y.
    RkStoredSTessData t;
    // The third point is halfway along both axes: u = (6 - 1) / 10 = 0.5 and v = (0.5 + 2) / 5 =
    // 0.5. These values are exact in a float, which is why the arrays can be compared for
    // equality.
    Fill(t.coordinates, {1, -2, 3, 11, 3, 5, 6, 0.5f, 4});
    OrientedBox3 extent;
    EXPECT_EQ(t.EvaluateExtent(extent), 0u);
    EXPECT_EQ(extent.xRange.min, 1.0);
    EXPECT_EQ(extent.xRange.max, 11.0);
    EXPECT_EQ(extent.zRange.max, 5.0);
    ASSERT_EQ(t.GenerateTextureCoordinates(1), 0u);
    EXPECT_EQ(Values(t.textureCoordinates), (std::vector<float>{0, 0, 1, 1, 0.5f, 0.5f}));
    EXPECT_EQ(t.GenerateTextureCoordinates(1), 0xFFFFFFFFu) << "coordinates exist";

    // A status of 0 does not promise texture coordinates: a single point has no extent to divide
    // by, so the call succeeds and adds none. In the tie case the extents are 2, 5, 5, so u
    // follows y and v follows z, and the point (1, 5, 0) gets (1, 0).
    const struct {
        const char* name;
        std::vector<float> points;
        std::uint32_t mode;
        std::uint32_t status;
        std::vector<float> texture;
    } cases[] = {
        {"mode other than 1", {0, 0, 0, 1, 1, 1}, 2, 0xFFFFFFFF, {}},
        {"no points", {}, 1, 0xFFFFFFFF, {}},
        {"one point: no extent", {1, 2, 3}, 1, 0, {}},
        {"y and z tie above x: y first", {0, 0, 0, 2, 5, 5, 1, 5, 0}, 1, 0, {0, 0, 1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkStoredSTessData s;
        Fill(s.coordinates, c.points);
        EXPECT_EQ(s.GenerateTextureCoordinates(c.mode), c.status);
        EXPECT_EQ(Values(s.textureCoordinates), c.texture);
    }
}

TEST(StoredSurfaceOperations, ScaleTransformAndPlacement) {
    RkStoredSCalcTessData t;
    storedtest::FillTwoFaces(t);
    const std::vector<float> points = Values(t.coordinates);
    const std::vector<float> normals = Values(t.normals);
    EXPECT_EQ(t.Scale(1, 1, 1), 0u);
    EXPECT_EQ(Values(t.coordinates), points);
    EXPECT_EQ(t.Scale(2, 3, 4), 0u);
    // Entry 3 is the x of the second point, 1 * 2, and entry 7 is the y of the third, 1 * 3.
    // Checking different components shows that the three factors are not mixed up.
    EXPECT_EQ(t.coordinates.data[3], 2.0f);
    EXPECT_EQ(t.coordinates.data[7], 3.0f);
    EXPECT_EQ(Values(t.normals), normals) << "scaling leaves the normals";

    // X = y, Y = -x, Z = z at (10, 20, 30), scale 2.
    RkgAxis2Placement placement;
    placement.SetFrame(Point3(10, 20, 30), Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1));
    RkStoredSTessData p;
    Fill(p.coordinates, {1, 2, 3});
    Fill(p.normals, {1, 0, 0});
    EXPECT_EQ(p.TransformByPlacement(placement, 2), 0u);
    // The scale applies before the frame: (1, 2, 3) becomes (2, 4, 6), then (10, 20, 30) + 2 * X +
    // 4 * Y + 6 * Z = (10 - 4, 20 + 2, 30 + 6). The normal takes the same scale and axes but not
    // the origin, so (1, 0, 0) becomes 2 * X.
    EXPECT_EQ(Values(p.coordinates), (std::vector<float>{6, 22, 36}));
    EXPECT_EQ(Values(p.normals), (std::vector<float>{0, 2, 0})) << "scaled, not made unit";

    const double values[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    RkStoredSTessData m;
    Fill(m.coordinates, {1, 0, 0, 0, 0, 1});
    Fill(m.normals, {1, 0, 0, 0, 1, 0});
    const RkMatrix matrix(values);
    Point3 moved(1, 0, 0);
    // The expected point comes from Matrix4TransformPoint itself, so the test ties Transform to
    // that function and need not assume how the 16 values are laid out. The normal below is
    // computed with the last argument false instead of true.
    Matrix4TransformPoint(values, moved, moved, true);
    // Here 2 is a good result, so a caller of Transform cannot treat any non-zero value as a
    // failure the way it can with Scale.
    EXPECT_EQ(m.Transform(matrix), 2u) << "the normals transformed";
    EXPECT_EQ(m.coordinates.data[0], static_cast<float>(moved.x));
    EXPECT_EQ(m.coordinates.data[1], static_cast<float>(moved.y));
    EXPECT_EQ(m.coordinates.data[2], static_cast<float>(moved.z));
    Point3 turned(1, 0, 0);
    Matrix4TransformPoint(values, turned, turned, false);
    EXPECT_EQ(m.normals.data[0], static_cast<float>(turned.x));
    EXPECT_EQ(m.normals.data[1], static_cast<float>(turned.y));
}

TEST(StoredSurfaceOperations, RemoveFace) {
    // The only face holding every index: nothing left.
    RkStoredSCalcTessData only;
    storedtest::FillTwoFaces(only);
    ASSERT_TRUE(StoredLayoutHolds(only));
    // The fixture has faces 0 and 1, so 2 is the first index out of range. The last face goes
    // first below, which needs no later record to shift; the three-face part covers the shift.
    EXPECT_EQ(only.RemoveFace(2), 0xFFFFFFFFu);
    ASSERT_EQ(only.RemoveFace(1), 0u);
    EXPECT_TRUE(StoredLayoutHolds(only));
    ASSERT_EQ(only.RemoveFace(0), 0u);
    EXPECT_EQ(only.faces.size, 0u);
    EXPECT_EQ(only.wireIndices.size, 0u);
    EXPECT_EQ(only.triangulatedIndices.size, 0u);
    EXPECT_EQ(only.RemoveFace(0), 0xFFFFFFFFu) << "no record left";
    RkStoredSTessData plain;
    EXPECT_EQ(plain.RemoveFace(0), 0xFFFFFFFFu) << "a form without records";

    // Three faces; the middle one textured with a second wire group that
    // lies after the third face's wires.
    RkStoredSCalcTessData t;
    Fill(t.coordinates, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    Fill(t.normals, {0, 0, 1});
    Fill(t.textureCoordinates, {0, 0, 1, 0, 1, 1, 0, 1});
    // Face 1 owns two separate runs, 3 to 5 and 9 to 10, with the wires of face 2 between them.
    // Removing it therefore takes two cuts, and a single cut from its first to its last index
    // would take face 2's wires along.
    Fill(t.wireIndices, {0u, 3u, 6u, /**/ 3u, 6u, 9u, /**/ 0u, 6u, 9u, /**/ 9u, 0u});
    // Plain vertices take two entries, normal then point, and textured ones three, normal,
    // texture, point. The runs are 6, 9 and 6 entries long, which gives the starts 0, 6 and 15 set
    // in the records below.
    Fill(t.triangulatedIndices, {0u, 0u, 0u, 3u, 0u, 6u,           // face 0: a triangle
                                 0u, 2u, 3u, 0u, 4u, 6u, 0u, 6u, 9u,  // face 1: a textured triangle
                                 0u, 0u, 0u, 6u, 0u, 9u});         // face 2: a fan of 3
    RkAnySolidFaceTessData f0;
    f0.usedEntities = 2;
    Fill(f0.triangulatedSizes, {1u});
    Fill(f0.wireSizes, {std::uint16_t{3}});
    RkAnySolidFaceTessData f1;
    f1.usedEntities = 0x200;
    f1.textureIndexCount = 1;
    f1.startTriangulated = 6;
    Fill(f1.triangulatedSizes, {1u});
    f1.startWire = 3;
    // The count 3 shares its 16 bits with the flag 0x4000. The run is still three indices long, as
    // the next face's start at 6 shows, so the flag must be masked off before the count is used.
    Fill(f1.wireSizes, {static_cast<std::uint16_t>(3 | 0x4000)});
    f1.startExtraWire = 9;
    Fill(f1.extraWireSizes, {std::uint16_t{2}});
    RkAnySolidFaceTessData f2;
    f2.usedEntities = 4;
    f2.startTriangulated = 15;
    // For a fan the sizes hold the number of fans and then the points of each: one fan of 3
    // points, which is 3 * 2 = 6 entries.
    Fill(f2.triangulatedSizes, {1u, 3u});
    f2.startWire = 6;
    Fill(f2.wireSizes, {std::uint16_t{3}});
    t.faces.Append(f0);
    t.faces.Append(f1);
    t.faces.Append(f2);
    ASSERT_TRUE(StoredLayoutHolds(t));
    ASSERT_EQ(t.RemoveFace(1), 0u);
    EXPECT_TRUE(StoredLayoutHolds(t));
    ASSERT_EQ(t.faces.size, 2u);
    EXPECT_EQ(Values(t.wireIndices), (std::vector<std::uint32_t>{0, 3, 6, 0, 6, 9}));
    EXPECT_EQ(Values(t.triangulatedIndices), (std::vector<std::uint32_t>{0, 0, 0, 3, 0, 6, 0, 0, 0, 6, 0, 9}));
    // The start drops from 6 to 3, not to 1: only the three wire indices that lay before face 2
    // count, while the two of the extra wire lay after it. The triangulated start drops by the
    // nine entries of the textured triangle, from 15 to 6.
    EXPECT_EQ(t.faces.data[1].startWire, 3u);
    EXPECT_EQ(t.faces.data[1].startTriangulated, 6u);
    EXPECT_EQ(t.faces.data[1].usedEntities, 4u);
}

TEST(StoredSurfaceOperations, MergeCoincidentPoints) {
    const struct {
        const char* name;
        std::vector<float> points;
        std::vector<std::uint32_t> wires;
        std::vector<float> pointsAfter;
        std::vector<std::uint32_t> wiresAfter;
    } cases[] = {
        {"nothing coincides", {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 3, 6, 0}, {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 3, 6, 0}},
        {"a repeated point", {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0}, {0, 3, 6, 9}, {0, 0, 0, 1, 0, 0, 1, 1, 0},
         {0, 3, 0, 6}},
    };
    // In the second case the point at offset 6 repeats the one at 0. Its wire index becomes 0, and
    // the point at 9 moves down into the gap, so 9 becomes 6. Indices have to be renumbered both
    // for merged points and for those that merely move.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkStoredSTessData t;
        Fill(t.coordinates, c.points);
        Fill(t.normals, {0, 0, 1, 0, 0, 1});
        Fill(t.wireIndices, c.wires);
        EXPECT_EQ(t.MergeCoincidentPoints(1e-4f, 1), 0u);
        EXPECT_EQ(Values(t.coordinates), c.pointsAfter);
        EXPECT_EQ(Values(t.wireIndices), c.wiresAfter);
        EXPECT_EQ(Values(t.normals), (std::vector<float>{0, 0, 1})) << "equal normals merge too";
    }
    // Records follow the merge: face 1 names a copy of p1 at point 5.
    RkStoredSCalcTessData faces;
    storedtest::FillTwoFaces(faces);
    const std::vector<std::uint32_t> wires = Values(faces.wireIndices);
    const std::vector<std::uint32_t> entries = Values(faces.triangulatedIndices);
    for (const float v : {1.0f, 0.0f, 0.0f}) {
        faces.coordinates.Append(v);
    }
    // Entry 5 is the first wire index of face 1. Entry 9 is the point half of that face's first
    // pair, which starts at 8. Both named the point at 3 before, so after the merge the two arrays
    // must equal the copies taken above.
    faces.wireIndices.data[5] = 15;
    faces.triangulatedIndices.data[9] = 15;
    ASSERT_TRUE(StoredLayoutHolds(faces));
    EXPECT_EQ(faces.MergeCoincidentPoints(1e-4f, 0), 0u);
    EXPECT_TRUE(StoredLayoutHolds(faces));
    EXPECT_EQ(faces.coordinates.size, 15u);
    EXPECT_EQ(Values(faces.wireIndices), wires);
    EXPECT_EQ(Values(faces.triangulatedIndices), entries);

    RkStoredSTessData t;
    Fill(t.coordinates, {0, 0, 0});
    // One point fills offsets 0 to 2, so the index 3 names a point that does not exist. It cannot
    // be renumbered, and the merge throws.
    Fill(t.wireIndices, {3u});
    EXPECT_THROW(t.MergeCoincidentPoints(1e-4f, 0), RkStrongAssertFailed) << "a wire index past the points";
    double length = 7;
    std::uint8_t degenerate = 9;
    // The form without records finds no edge and leaves both outputs as they came in. The record
    // form also returns false when all edges are too short, but then sets the degenerate byte to
    // 1.
    EXPECT_FALSE(t.GetMinimumEdgeLength(length, degenerate));
    EXPECT_EQ(length, 7.0);
    EXPECT_EQ(degenerate, 9u);
}

TEST(StoredSurfaceOperations, MinimumEdgeLengthOfTheRecords) {
    const struct {
        const char* name;
        float scale;
        bool found;
        double length;
        std::uint8_t degenerate;
    } cases[] = {
        {"unit square fan and triangle", 1.0f, true, 1.0, 0},
        {"every edge below 1e-6", 1e-7f, false, 7.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkStoredSCalcTessData t;
        storedtest::FillTwoFaces(t);
        ASSERT_EQ(t.Scale(c.scale, c.scale, c.scale), 0u);
        double length = 7.0;
        std::uint8_t degenerate = 9;
        EXPECT_EQ(t.GetMinimumEdgeLength(length, degenerate), c.found);
        // The scale makes the edges short without another fixture. At 1e-7 the edges of length 1
        // fall below 1e-6, so nothing is found and the length must still be the 7 set above; only
        // a found length is multiplied by the scale.
        EXPECT_NEAR(length, c.length * (c.found ? c.scale : 1.0), 1e-12);
        EXPECT_EQ(degenerate, c.degenerate);
    }
    // A tolerance past the shortest edge shrinks to a tenth of it with the
    // edge limit: a point 0.2 from p0 stays, where the bare tolerance would
    // merge it.
    for (const std::uint8_t limit : {1, 0}) {
        RkStoredSCalcTessData t;
        storedtest::FillTwoFaces(t);
        for (const float v : {0.2f, 0.0f, 0.0f}) {
            t.coordinates.Append(v);
        }
        EXPECT_EQ(t.MergeCoincidentPoints(0.3f + (limit != 0 ? 1.2f : 0.0f), limit), 0u);
        EXPECT_EQ(t.coordinates.size, limit != 0 ? 18u : 15u) << int(limit);
        EXPECT_TRUE(StoredLayoutHolds(t));
    }
}
