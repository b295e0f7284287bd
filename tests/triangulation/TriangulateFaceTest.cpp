/*
 * Runs faces through TriangulateFace on planes and checks what comes back: triangle records or
 * strips, normals, status codes and printed messages. Helpers build sampled loops, and others turn
 * the output into signed areas and wound triangles that are compared with counts from Euler's
 * formula. Strip merging and reversal, closed-surface detection, vector helpers and normal lookup
 * are also tested on their own. The driver keeps global buffers and flags between faces, so many
 * failure tests check that these are empty and that a following face still works. Fault hooks and
 * plain-strip switches are global as well and have to be reset after use.
 */
#include <gtest/gtest.h>

#include "support/PrintedText.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "FaceBuilder.h"
#include "base/output/RkOutputFunctions.h"
#include "win/TextConversion.h"
#include "win/WideFormat.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "tessellation/containers/NormalAddress.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/face/FaceLoopInput.h"
#include "triangulation/face/FaceVectorOps.h"
#include "triangulation/face/IsSurfaceClosedOnBox.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/face/WriteFaceTessellation.h"
#include "triangulation/face/WriteFaceTessellationPlain.h"

using facetest::LoopFace;
using facetest::Rectangle;
using facetest::UVPoint;

namespace {

using palvex::test::PrintedText;

// Stands in a corner's normal field when the record carries no normal.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// n points per side of the rectangle, counterclockwise from (u0, v0).
std::vector<UVPoint> SampledRectangle(double u0, double v0, double u1, double v1, int n) {
    const std::vector<UVPoint> c = Rectangle(u0, v0, u1, v1);
    std::vector<UVPoint> out;
    for (std::size_t k = 0; k < 4; ++k) {
        const UVPoint a = c[k];
        const UVPoint b = c[(k + 1) % 4];
        for (int i = 0; i < n; ++i) {
            // Each side includes its start and leaves out its end, which the next side supplies. A
            // side from 0 to 4 with n = 4 gives 0, 1, 2, 3, so the loop has 4n distinct points.
            out.push_back({a.u + (b.u - a.u) * i / n, a.v + (b.v - a.v) * i / n});
        }
    }
    return out;
}

// Reads x and y as u and v, which holds for the default plane used here. The index is a float
// offset, so consecutive points are three apart.
UVPoint PoolUV(const RkPoolOfPoints& pool, std::uint32_t index) {
    return {pool.Coordinates.data[index], pool.Coordinates.data[index + 1]};
}

// Twice the signed area of the triangle a, b, c, positive when they run counterclockwise: (0, 0),
// (1, 0), (0, 1) gives 1.
double Cross(const UVPoint& a, const UVPoint& b, const UVPoint& c) {
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// The bounds are strict, so a point on the rectangle's edge counts as outside. Callers pass
// centroids, which lie off the edges for proper triangles.
bool Inside(const UVPoint& p, double u0, double v0, double u1, double v1) {
    return p.u > u0 && p.u < u1 && p.v > v0 && p.v < v1;
}

// The square [0, 4]^2 with the hole [1, 2]^2: the outer loop runs with the
// face, the hole is stored counterclockwise and flagged to run against it.
class SquareWithHole : public ::testing::Test {
   protected:
    // The outer loop gives 16 points and the hole 8, all on the boundary. The expected 24
    // triangles and area 16 - 1 = 15 in the tests below follow from these numbers.
    void SetUp() override {
        plane = new RkgPlane();
        f.AddLoop(SampledRectangle(0, 0, 4, 4, 4), 1);
        f.AddLoop(SampledRectangle(1, 1, 2, 2, 2), 0);
        f.face->hasOrientedLoop = 1;
    }

    void ExpectEmptyBuffersAndFlags() const {
        EXPECT_EQ(delaunayEngine.uPeriodic, 0);
        EXPECT_EQ(delaunayEngine.vPeriodic, 0);
        // The assertion stops this helper before the list is dereferenced, but the calling test
        // carries on.
        ASSERT_NE(LoopVertexList(), nullptr);
        EXPECT_EQ(LoopVertexList()->size, 0u);
        EXPECT_EQ(CollapsedEdgeList()->size, 0u);
        EXPECT_EQ(NoScalingRetry(), 0);
    }

    // Checks the triangle records over the region and answers their area.
    double ExpectRegionTriangles(bool counterclockwise) const {
        const RkPoolOfPoints& pool = *f.pool.Get();
        double area = 0.0;
        for (std::uint32_t i = 0; i < f.face->triangles.size; ++i) {
            const TriangleIndices& t = f.face->triangles.data[i];
            const UVPoint a = PoolUV(pool, t.corners[0].point);
            const UVPoint b = PoolUV(pool, t.corners[1].point);
            const UVPoint c = PoolUV(pool, t.corners[2].point);
            const double twice = Cross(a, b, c);
            // Demands a strict sign, so a triangle of zero area fails as well as one wound the
            // wrong way.
            EXPECT_GT(counterclockwise ? twice : -twice, 0.0) << i;
            const UVPoint g{(a.u + b.u + c.u) / 3, (a.v + b.v + c.v) / 3};
            // The centroid check catches triangles that fill the hole or leave the square.
            // Together with the total area returned, it also shows up gaps and overlaps.
            EXPECT_TRUE(Inside(g, 0, 0, 4, 4) && !Inside(g, 1, 1, 2, 2)) << g.u << " " << g.v;
            area += std::fabs(twice) / 2;
        }
        return area;
    }

    RkgCountedPtr<RkgSurface> plane;
    LoopFace f;
};

TEST_F(SquareWithHole, GivesTheRegionWithOneNormalPerPoint) {
    RkgArray<Point2> uv;
    ASSERT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, &uv, nullptr, nullptr), 0);
    ExpectEmptyBuffersAndFlags();
    // All 24 points on the boundary, one hole: T = 2V - B - 2 + 2 = V.
    EXPECT_EQ(f.face->triangles.size, 24u);
    EXPECT_NEAR(ExpectRegionTriangles(true), 15.0, 1e-9);
    std::map<std::uint32_t, std::uint32_t> normalOf;
    const RkNormalizedPoolOfPoints& pool = *f.pool.Get();
    for (std::uint32_t i = 0; i < f.face->triangles.size; ++i) {
        for (const PointNormalIndex& c : f.face->triangles.data[i].corners) {
            // The first corner seen at a point records its normal; emplace leaves that entry alone
            // for later corners, which must then name the same normal.
            const auto [it, fresh] = normalOf.emplace(c.point, c.normal);
            EXPECT_EQ(it->second, c.normal);
            EXPECT_FLOAT_EQ(pool.NormalCoordinates.data[c.normal + 2], 1.0f);
            const UVPoint p = PoolUV(pool, c.point);
            // The uv array has one entry per point, while a corner holds a float offset; dividing
            // by 3 converts between them, so offset 9 is entry 3.
            EXPECT_EQ(uv.data[c.point / 3].x, static_cast<float>(p.u));
            EXPECT_EQ(uv.data[c.point / 3].y, static_cast<float>(p.v));
        }
    }
    EXPECT_EQ(normalOf.size(), 24u);
    // Three floats for each of the 24 points: a normal is stored once per point, not once per
    // corner.
    EXPECT_EQ(pool.NormalCoordinates.size, 3u * 24u);
}

TEST_F(SquareWithHole, OrientationZeroNegatesNormalsAndReversesRecords) {
    // A copy of the fixture's face that differs in orientation alone, so both runs give their
    // triangles in the same order and can be compared record by record.
    LoopFace g;
    g.AddLoop(SampledRectangle(0, 0, 4, 4, 4), 1);
    g.AddLoop(SampledRectangle(1, 1, 2, 2, 2), 0);
    g.face->hasOrientedLoop = 1;
    g.face->orientation = 0;
    ASSERT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(TriangulateFace(g.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(g.face->triangles.size, f.face->triangles.size);
    for (std::uint32_t i = 0; i < f.face->triangles.size; ++i) {
        const TriangleIndices& a = f.face->triangles.data[i];
        const TriangleIndices& b = g.face->triangles.data[i];
        for (int k = 0; k < 3; ++k) {
            // Reversing a record swaps its first and last corner and keeps the middle one, which
            // turns the winding around.
            EXPECT_EQ(b.corners[k].point, a.corners[2 - k].point);
            EXPECT_FLOAT_EQ(g.pool->NormalCoordinates.data[b.corners[k].normal + 2], -1.0f);
        }
    }
    // The helper looks at the fixture's face, whose records are counterclockwise; the reversed
    // ones of the copy are therefore clockwise.
    EXPECT_NEAR(ExpectRegionTriangles(true), 15.0, 1e-9);
}

// Triangle k of a strip: entries k, k + 1, k + 2, every second one reversed.
double StripArea(const RkPoolOfPoints& pool, const RkTriangleStripe& s, std::uint32_t& triangles,
                 bool firstCounterclockwise = true) {
    double area = 0.0;
    // Adding 2 to k rather than subtracting it from the unsigned size keeps strips of fewer than
    // three entries from wrapping around.
    for (std::uint32_t k = 0; k + 2 < s.Indices.size; ++k) {
        const std::uint32_t p0 = s.Indices.data[k].point;
        const std::uint32_t p1 = s.Indices.data[k + 1].point;
        const std::uint32_t p2 = s.Indices.data[k + 2].point;
        // Repeated entries are the joints between merged strips and draw nothing. They still
        // advance k, so they count towards the parity that decides the winding.
        if (p0 == p1 || p1 == p2 || p0 == p2) {
            continue;
        }
        const double twice = Cross(PoolUV(pool, p0), PoolUV(pool, p1), PoolUV(pool, p2));
        EXPECT_GT((k % 2 == 0) == firstCounterclockwise ? twice : -twice, 0.0) << k;
        area += std::fabs(twice) / 2;
        // The count adds to what the caller passed in, so one counter can run over several strips
        // and has to start at zero.
        triangles += 1;
    }
    return area;
}

TEST_F(SquareWithHole, OutputKindsChooseTrianglesOrStripsAndNormals) {
    struct Case {
        std::uint8_t kind;
        bool strips;
        bool normals;
        std::uint8_t orientation;
    };
    // With orientation 0 the strips start clockwise, like the reversed records.
    const Case cases[] = {{FaceOutputTrianglesNoNormals, false, false, 1},
                          {FaceOutputStripsNoNormals, true, false, 1},
                          {FaceOutputStripsWithNormals, true, true, 1},
                          {FaceOutputStripsWithNormals, true, true, 0}};
    for (const Case& c : cases) {
        LoopFace g;
        g.AddLoop(SampledRectangle(0, 0, 4, 4, 4), 1);
        g.AddLoop(SampledRectangle(1, 1, 2, 2, 2), 0);
        g.face->hasOrientedLoop = 1;
        g.face->outputKind = c.kind;
        g.face->orientation = c.orientation;
        ASSERT_EQ(TriangulateFace(g.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
        // Each kind fills one of the two containers and leaves the other empty.
        EXPECT_EQ(g.face->triangles.size == 0, c.strips);
        EXPECT_EQ(g.face->triangleStrips.size != 0, c.strips);
        std::vector<PointNormalIndex> all;
        for (std::uint32_t i = 0; i < g.face->triangles.size; ++i) {
            all.insert(all.end(), g.face->triangles.data[i].corners, g.face->triangles.data[i].corners + 3);
        }
        double area = 0.0;
        std::uint32_t stripTriangles = 0;
        for (std::uint32_t i = 0; i < g.face->triangleStrips.size; ++i) {
            const RkTriangleStripe& s = g.face->triangleStrips.data[i];
            // Corners of records and entries of strips have the same type, so both are gathered
            // into one list and share the normal checks below.
            all.insert(all.end(), s.Indices.data, s.Indices.data + s.Indices.size);
            area += StripArea(*g.pool.Get(), s, stripTriangles, c.orientation != 0);
        }
        if (c.strips) {
            EXPECT_EQ(stripTriangles, 24u);
            EXPECT_NEAR(area, 15.0, 1e-9);
        }
        for (const PointNormalIndex& e : all) {
            // Must hold for each entry: kinds without normals write kNone throughout, the others a
            // real offset that is then read from the pool.
            EXPECT_EQ(e.normal == kNone, !c.normals) << int(c.kind);
            if (c.normals) {
                EXPECT_FLOAT_EQ(g.pool->NormalCoordinates.data[e.normal + 2], c.orientation != 0 ? 1.0f : -1.0f);
            }
        }
    }
}

TEST(TriangulateFaceStrips, TwoTrianglesGiveOneStripOfFour) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace f;
    f.AddLoop(Rectangle(0, 0, 1, 1), 1);
    f.face->hasOrientedLoop = 1;
    f.face->outputKind = FaceOutputStripsNoNormals;
    ASSERT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(f.face->triangleStrips.size, 1u);
    const RkTriangleStripe& s = f.face->triangleStrips.data[0];
    // A strip of t triangles without joints has t + 2 entries. Two triangles sharing the diagonal
    // need four, so no entry may be repeated here.
    ASSERT_EQ(s.Indices.size, 4u);
    std::uint32_t triangles = 0;
    EXPECT_NEAR(StripArea(*f.pool.Get(), s, triangles), 1.0, 1e-12);
    EXPECT_EQ(triangles, 2u);
}

RkTriangleStripe Strip(const std::vector<std::uint32_t>& points) {
    RkTriangleStripe s;
    for (const std::uint32_t p : points) {
        s.Indices.Append({p, kNone});
    }
    return s;
}

std::vector<std::uint32_t> Points(const RkTriangleStripe& s) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < s.Indices.size; ++i) {
        out.push_back(s.Indices.data[i].point);
    }
    return out;
}

// The strip's triangles with the winding they are drawn with (every second
// one reversed), each rotated to start at its smallest entry; degenerate
// ones left out.
std::multiset<std::array<std::uint32_t, 3>> WoundTriangles(const std::vector<std::uint32_t>& p) {
    // A multiset keeps duplicates, so a triangle drawn twice is not mistaken for one drawn once.
    std::multiset<std::array<std::uint32_t, 3>> out;
    for (std::size_t k = 0; k + 2 < p.size(); ++k) {
        std::array<std::uint32_t, 3> t = {p[k], p[k + 1], p[k + 2]};
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
            continue;
        }
        // An odd position is drawn reversed; swapping two entries does the same to the triple.
        if (k % 2 == 1) {
            std::swap(t[0], t[1]);
        }
        // Rotation keeps the cyclic order: 2, 3, 1 becomes 1, 2, 3, while the opposite winding 2,
        // 1, 3 becomes 1, 3, 2 and stays distinct.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.insert(t);
    }
    return out;
}

TEST(MergeStrips, JoinsAtMatchingEndsKeepingTheWinding) {
    struct Case {
        std::vector<std::uint32_t> existing;
        std::vector<std::uint32_t> fresh;
        bool merged;
        std::vector<std::uint32_t> result;
    };
    // In the first case the repeated 3 moves the new strip to position 4. That is even, so 2, 3, 4
    // keeps its winding, and the triples across the joint each contain a repeated entry and draw
    // nothing. At position 3 the triangle would be turned over.
    const Case cases[] = {
        // End (a, b) = start (a, b): an odd existing length repeats its last
        // entry before the whole new strip.
        {{1, 2, 3}, {2, 3, 4}, true, {1, 2, 3, 3, 2, 3, 4}},
        {{1, 2, 3}, {2, 3, 4, 5}, true, {1, 2, 3, 3, 2, 3, 4, 5}},
        {{1, 2, 3, 4}, {3, 4, 5}, true, {1, 2, 3, 4, 5}},
        // End (a, b) = start (b, a).
        {{1, 2, 3, 4}, {4, 3, 5}, true, {1, 2, 3, 4, 4, 3, 5}},
        {{1, 2, 3}, {3, 2, 4}, true, {1, 2, 3, 2, 4}},
        {{1, 2, 3}, {3, 2, 4, 5}, true, {1, 2, 3, 2, 4, 5}},
        // Matching only at the new strip's end: it is reversed first.
        {{1, 2, 3, 4}, {6, 7, 3, 4}, true, {1, 2, 3, 4, 4, 3, 7, 6}},
        // The existing strip's start meets the new end: appended to the new one.
        {{3, 4, 5, 6}, {1, 2, 4, 3}, true, {1, 2, 4, 3, 3, 4, 5, 6}},
        {{1, 2, 3}, {4, 5}, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        RkTriangleStripe e = Strip(c.existing);
        RkTriangleStripe s = Strip(c.fresh);
        // The fresh strip comes first and the existing one second; the joined strip ends up in the
        // second. When nothing matches, the existing strip must keep its entries, as in the last
        // case.
        EXPECT_EQ(MergeStrips(s, e, true), c.merged);
        EXPECT_EQ(Points(e), c.result);
        if (c.merged) {
            std::multiset<std::array<std::uint32_t, 3>> both = WoundTriangles(c.existing);
            const auto fresh = WoundTriangles(c.fresh);
            both.insert(fresh.begin(), fresh.end());
            // A merge may add degenerate triples, which WoundTriangles leaves out, but it must
            // neither lose, double nor turn over a real triangle of the two inputs.
            EXPECT_EQ(WoundTriangles(Points(e)), both);
        }
    }
}

TEST(MergeStrips, ReverseStripKeepsTheWindingOfOddStrips) {
    RkTriangleStripe odd = Strip({1, 2, 3});
    ReverseStrip(odd);
    // Plain reversal to 3, 2, 1 would flip the triangle. The extra leading 3 moves it to position
    // 1, where strips are drawn reversed, so the winding comes out as before.
    EXPECT_EQ(Points(odd), (std::vector<std::uint32_t>{3, 3, 2, 1}));
    RkTriangleStripe even = Strip({1, 2, 3, 4});
    ReverseStrip(even);
    // With an even length each triangle changes parity when reversed, which already restores its
    // winding, so no entry is added.
    EXPECT_EQ(Points(even), (std::vector<std::uint32_t>{4, 3, 2, 1}));
    RkTriangleStripe shortStrip = Strip({1, 2});
    ReverseStrip(shortStrip);
    // Two entries draw no triangle, and the strip is left as it is.
    EXPECT_EQ(Points(shortStrip), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(SquareWithHole, NormalsOnAPlainPoolRaiseWithTheFaceUntouched) {
    RkgCountedPtr<RkPoolOfPoints> plain(new RkPoolOfPoints());
    // Copying the coordinates keeps the stripes' point offsets valid when the face is switched to
    // a pool that cannot take normals.
    plain->Coordinates = f.pool->Coordinates;
    f.face->pool = plain.Get();
    EXPECT_THROW(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), RkStrongAssertFailed);
    EXPECT_EQ(f.face->triangles.size, 0u);
    ExpectEmptyBuffersAndFlags();
    // The same face and pool work once no normals are asked for, which shows that the exception
    // left both usable.
    f.face->outputKind = FaceOutputTrianglesNoNormals;
    EXPECT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(f.face->triangles.size, 24u);
}

TEST(TriangulateFaceDriver, CollinearLoopsGiveZeroAndWriteNothing) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace f;
    f.AddLoop({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 1);
    // A face without area is not a failure: the status is 0, as for a meshed face, and a caller
    // has to look at the triangle count to tell them apart.
    EXPECT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(f.face->triangles.size, 0u);
    EXPECT_EQ(f.pool->NormalCoordinates.size, 0u);
    EXPECT_EQ(LoopVertexList()->size, 0u);
}

TEST(TriangulateFaceDriver, NonFiniteParameterIsReportedOnceAndTheNextFaceWorks) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace bad;
    bad.AddLoop({{0, 0}, {1, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}, {0, 1}}, 1);
    PrintedText printed;
    EXPECT_EQ(TriangulateFace(bad.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), -1);
    // Compares the whole captured text, so a message printed twice would fail too.
    EXPECT_EQ(printed.Take(), "Problem in face triangulation\n");
    EXPECT_EQ(LoopVertexList()->size, 0u);
    LoopFace good;
    good.AddLoop(Rectangle(0, 0, 1, 1), 1);
    EXPECT_EQ(TriangulateFace(good.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(good.face->triangles.size, 2u);
}

TEST(TriangulateFaceDriver, StripeWithTooFewIndicesRaisesAndLeavesTheBuffersEmpty) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace bad;
    bad.AddLoop(Rectangle(5, 5, 6, 6), 1);
    bad.AddLoop(Rectangle(0, 0, 1, 1), 1);
    // Just the second loop is cut short. Vertices taken from the valid loop before it must not
    // linger in the global list after the exception, or they would enter the next face.
    bad.face->loopStripes.data[1].stripes.data[0]->pointIndices.size = 2;
    EXPECT_THROW(TriangulateFace(bad.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), RkStrongAssertFailed);
    EXPECT_EQ(LoopVertexList()->size, 0u);
    EXPECT_EQ(NoScalingRetry(), 0);
    LoopFace good;
    good.AddLoop(Rectangle(0, 0, 1, 1), 1);
    EXPECT_EQ(TriangulateFace(good.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(good.face->triangles.size, 2u);
}

TEST(TriangulateFaceDriver, ExtremeAnisotropyIsRedoneUnscaledInBothDirections) {
    struct Case {
        double du;
        double dv;
    };
    PrintedText printed;
    // The sides differ by a factor of two million, once in each direction.
    for (const Case c : {Case{2e-6, 4.0}, Case{4.0, 2e-6}}) {
        RkgCountedPtr<RkgSurface> plane(new RkgPlane());
        LoopFace f;
        f.AddLoop(Rectangle(0, 0, c.du, c.dv), 1);
        // Makes the first attempt fail. The message is therefore printed although the second
        // attempt, without scaling, succeeds and the status is 0.
        palvex::detail::SetFaceFaultCountdown(1);
        EXPECT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(printed.Take(), "Problem in face triangulation\n");
        EXPECT_EQ(f.face->triangles.size, 2u);
        EXPECT_EQ(NoScalingRetry(), 0);
        EXPECT_EQ(LoopVertexList()->size, 0u);
    }
    // A plain face is not retried: the failure is its answer.
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace f;
    f.AddLoop(Rectangle(0, 0, 1, 1), 1);
    palvex::detail::SetFaceFaultCountdown(1);
    // The same single fault on a square face ends in -1, because its proportions do not call for a
    // second attempt.
    EXPECT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(printed.Take(), "Problem in face triangulation\n");
    EXPECT_EQ(f.face->triangles.size, 0u);
}

TEST(TriangulateFaceDriver, FailingPoolBlockReportsTheMemoryProblem) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace f;
    std::vector<UVPoint> circle;
    for (int i = 0; i < 600; ++i) {
        circle.push_back({std::cos(i * 2 * M_PI / 600), std::sin(i * 2 * M_PI / 600)});
    }
    f.AddLoop(circle, 1);
    // Blocks made by the engine's start fail outside the driver's handler
    // and escape; the first one failing inside is reported and answered -1.
    // The loop's 600 subsegments need a second block, so one exists.
    PrintedText printed;
    bool reported = false;
    // Each pass lets one more block succeed before the failure. The loop ends at the first failure
    // that is reported as a status instead of thrown; the bound of 12 keeps it finite if that
    // never comes.
    for (int countdown = 1; countdown < 12 && !reported; ++countdown) {
        palvex::detail::SetPoolBlockFailureCountdown(countdown);
        std::int32_t result = 0;
        try {
            result = TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr);
        } catch (const RkDelaunayException&) {
            // An exception that escapes must not have printed anything.
            EXPECT_EQ(printed.Take(), "");
            continue;
        }
        // Disarmed before the checks so that no later allocation meets a countdown still running.
        palvex::detail::SetPoolBlockFailureCountdown(0);
        EXPECT_EQ(printed.Take(), "Memory allocation problem\n");
        EXPECT_EQ(result, -1);
        EXPECT_EQ(LoopVertexList()->size, 0u);
        reported = true;
    }
    palvex::detail::SetPoolBlockFailureCountdown(0);
    EXPECT_TRUE(reported);
}

// A face whose mesh would pass the pools' reach is answered -1 with the
// limit's message, as any other failed triangulation.
TEST(TriangulateFaceDriver, AMeshPastThePoolRangeIsAFailedStatus) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace f;
    std::vector<UVPoint> circle;
    for (int i = 0; i < 6000; ++i) {
        circle.push_back({std::cos(i * 2 * M_PI / 6000), std::sin(i * 2 * M_PI / 6000)});
    }
    f.AddLoop(circle, 1);
    PrintedText printed;
    // Room for the start's first block of each pool, not for the loop.
    palvex::detail::SetPoolRangeLimit(std::size_t{256} << 10);
    const std::int32_t limited = TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr);
    // Zero lifts the limit again. It is reset before the checks, and the second call below meshes
    // the same face without it.
    palvex::detail::SetPoolRangeLimit(0);
    EXPECT_EQ(limited, -1);
    EXPECT_EQ(printed.Take(), "Too many points for one triangulation\n");
    EXPECT_EQ(LoopVertexList()->size, 0u);
    EXPECT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(printed.Take(), "");
}

TEST(TriangulateFaceDriver, LargePointIndexReachesTheOutputExactly) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace f;
    // This is 2^24 + 5, beyond which point a float no longer holds every integer: passed through a
    // float it would become 16777220. It is also a multiple of 3, so it is a valid start of a
    // point.
    constexpr std::uint32_t big = 16777221;
    f.pool->Coordinates = RkgArray<float>(big + 3);
    const std::uint32_t a = f.Point({0, 0});
    const std::uint32_t b = f.Point({1, 0});
    // Writes the point (0, 1) straight into the array, since appending could not place it at a
    // chosen offset.
    f.pool->Coordinates.data[big] = 0.0f;
    f.pool->Coordinates.data[big + 1] = 1.0f;
    RkArrayOfStripes loop;
    loop.stripes.Append(RkgCountedPtr<RkStripe>(LoopFace::Stripe({a, b, big, a}, {{0, 0}, {1, 0}, {0, 1}, {0, 0}})));
    f.face->loopStripes.Append(loop);
    f.face->loopFlags.Append(1);
    f.face->outputKind = FaceOutputTrianglesNoNormals;
    ASSERT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(f.face->triangles.size, 1u);
    const TriangleIndices& t = f.face->triangles.data[0];
    // The position within the record is left open, as the mesh may start the triangle at any of
    // its corners.
    EXPECT_TRUE(t.corners[0].point == big || t.corners[1].point == big || t.corners[2].point == big);
}

TEST(TriangulateFaceDriver, ReleaseIsSafeBeforeAnyFaceAndTwice) {
    EXPECT_EQ(InitDelaunayGlobals(), 0);
    EXPECT_EQ(ReleaseDelaunayGlobals(), 0);
    // A second release with nothing left to free must answer 0 like the first.
    EXPECT_EQ(ReleaseDelaunayGlobals(), 0);
    EXPECT_EQ(LoopVertexList(), nullptr);
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace f;
    f.AddLoop(Rectangle(0, 0, 1, 1), 1);
    EXPECT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    // Meshing a face sets the buffers up again after a release, without a separate init call.
    EXPECT_NE(LoopVertexList(), nullptr);
    EXPECT_EQ(ReleaseDelaunayGlobals(), 0);
    EXPECT_EQ(LoopVertexList(), nullptr);
    EXPECT_EQ(CollapsedEdgeList(), nullptr);
    void** slot = GetDelaunayUserSlot();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    // The slot's address stays the same between calls; what it holds after a release is null.
    EXPECT_EQ(GetDelaunayUserSlot(), slot);
}

TEST(IsSurfaceClosedOnBox, AnswersTheSurfaceOnlyForItsWholeDomain) {
    RkgCountedPtr<RkgSurface> cylinder(new RkgCylinder(RkgAxis2Placement(), 1.0));
    const Box2 domain = cylinder->GetDomain();
    // The third argument picks the direction: 1 asks about u, which closes around the cylinder,
    // and 0 about v, which does not.
    EXPECT_EQ(IsSurfaceClosedOnBox(*cylinder, domain, 1, 1e-6), 1);
    EXPECT_EQ(IsSurfaceClosedOnBox(*cylinder, domain, 0, 1e-6), 0);
    Box2 narrower = domain;
    // The box shrinks by far less than the tolerance of 1e-6 and the answer still changes, so the
    // tolerance does not loosen the comparison with the domain.
    narrower.max.x -= 1e-9;
    EXPECT_EQ(IsSurfaceClosedOnBox(*cylinder, narrower, 1, 1e-6), 0);
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    EXPECT_EQ(IsSurfaceClosedOnBox(*plane, plane->GetDomain(), 1, 1e-6), 0);
}

}  // namespace

namespace {

TEST(FaceVectorOps, ReversePoint2RangeOnlyWithinTheArray) {
    struct Case {
        std::uint32_t from;
        std::uint32_t to;
        std::vector<double> result;
    };
    // The range is half open: 1 to 4 turns entries 1, 2, 3 around. An empty range changes nothing,
    // and neither does 2 to 6, which passes the end of the five entries and is refused whole
    // rather than clipped.
    const Case cases[] = {
        {1, 4, {0, 3, 2, 1, 4}}, {0, 5, {4, 3, 2, 1, 0}}, {5, 5, {0, 1, 2, 3, 4}}, {2, 6, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        RkgArray<Point2> points;
        for (int i = 0; i < 5; ++i) {
            // With y = -x, a swap that moved one coordinate without the other would show.
            points.Append(Point2(i, -i));
        }
        ReversePoint2Range(points, c.from, c.to);
        for (std::uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(points.data[i].x, c.result[i]) << c.from << " " << c.to;
            EXPECT_EQ(points.data[i].y, -c.result[i]);
        }
    }
    EXPECT_EQ(Dot2(Point2(1, 2), Point2(3, -4)), -5.0);
}

}  // namespace

namespace {

// Strips of a square face holding `interior` random points.
std::vector<std::vector<std::uint32_t>> StripsOfRandomFace(int interior) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace f;
    f.AddLoop(SampledRectangle(0, 0, 1, 1, 10), 1);
    f.face->hasOrientedLoop = 1;
    f.face->outputKind = FaceOutputStripsNoNormals;
    // The fixed seed gives the same points on each call, without which two results could not be
    // compared.
    std::mt19937 random(7);
    // Keeping the points off the border leaves the 40 loop points as the hull, which the triangle
    // count below relies on.
    std::uniform_real_distribution<double> unit(0.01, 0.99);
    std::vector<UVPoint> uv;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < interior; ++i) {
        uv.push_back({unit(random), unit(random)});
        indices.push_back(f.Point(uv.back()));
    }
    RkArrayOfStripes fill;
    fill.stripes.Append(RkgCountedPtr<RkStripe>(LoopFace::Stripe(indices, uv)));
    f.face->fillStripes.Append(fill);
    EXPECT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    std::vector<std::vector<std::uint32_t>> strips;
    std::uint32_t triangles = 0;
    double area = 0;
    for (std::uint32_t i = 0; i < f.face->triangleStrips.size; ++i) {
        strips.push_back(Points(f.face->triangleStrips.data[i]));
        area += StripArea(*f.pool.Get(), f.face->triangleStrips.data[i], triangles);
    }
    // T = 2n - h - 2 with the 40 boundary points as the hull, covering the
    // unit square.
    EXPECT_EQ(triangles, static_cast<std::uint32_t>(2 * (interior + 40) - 40 - 2));
    EXPECT_NEAR(area, 1.0, 1e-9);
    return strips;
}

TEST(TriangulateFaceStrips, IndexedStripStartsAndMergesMatchThePlainForms) {
    // Both switches are global and must be off again before the second run, or it would compare
    // the plain forms with themselves.
    palvex::detail::SetPlainStripStart(true);
    palvex::detail::SetPlainStripMerge(true);
    const auto plain = StripsOfRandomFace(3000);
    palvex::detail::SetPlainStripStart(false);
    palvex::detail::SetPlainStripMerge(false);
    const auto indexed = StripsOfRandomFace(3000);
    EXPECT_GT(plain.size(), 1u);
    // Compares the strips entry by entry and in order, so the indexed forms must make the same
    // choices and not merely cover the same triangles.
    EXPECT_EQ(indexed, plain);
}

}  // namespace

namespace {

// A plane whose normal turns over along u < 0.1, where it also reports its
// points as singular: the corners there must take the facet normal.
class TurnedOverPlane : public RkgPlane {
   public:
    // Flips the u derivative, found at grid[order + 1], which is entry 2 for order 1. With du
    // negated, du x dv points down instead of up. Order 0 has no derivative to change, and a
    // failed evaluation is passed on untouched.
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeft, std::uint8_t vLeft) const override {
        const std::int32_t status = RkgPlane::Evaluate(uv, order, tolerance, extend, grid, uLeft, vLeft);
        if (status == 0 && order >= 1 && uv.x < 0.1) {
            Point3& du = grid[order + 1];
            du = Point3(-du.x, -du.y, -du.z);
        }
        return status;
    }
    // Uses the same limit as Evaluate, so the points reported as singular are the ones whose
    // normal is turned over.
    std::int32_t TestSingularity(const Point2& uv, const double*, bool* constantV, bool* singular) const override {
        *constantV = false;
        *singular = uv.x < 0.1;
        return 0;
    }
};

TEST(TriangulateFaceNormals, SingularCornersTurnedAwayTakeTheFacetNormalOncePerTriangle) {
    RkgCountedPtr<RkgSurface> surface(new TurnedOverPlane());
    LoopFace f;
    f.AddLoop(Rectangle(0, 0, 1, 1), 1);
    ASSERT_EQ(TriangulateFace(f.face.Get(), *surface, 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(f.face->triangles.size, 2u);
    const RkgArray<float>& n = f.pool->NormalCoordinates;
    std::uint32_t replaced = 0;
    for (std::uint32_t i = 0; i < 2; ++i) {
        std::set<std::uint32_t> facetIndices;
        for (const PointNormalIndex& c : f.face->triangles.data[i].corners) {
            EXPECT_FLOAT_EQ(n.data[c.normal + 2], 1.0f);
            // Picks the corners at u = 0. Whichever diagonal splits the square, each triangle has
            // at least one of them.
            if (f.pool->Coordinates.data[c.point] < 0.1f) {
                facetIndices.insert(c.normal);
            }
        }
        // The u = 0 corners of one triangle share one appended normal.
        EXPECT_EQ(facetIndices.size(), 1u);
        replaced += static_cast<std::uint32_t>(facetIndices.size());
    }
    // Four vertex normals and one facet normal per triangle.
    EXPECT_EQ(n.size, 3u * (4u + replaced));
}

}  // namespace

namespace {

TEST(NormalAddress, PointsAtTheRecordsNormalAndRefusesOthers) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints());
    EXPECT_EQ(pool->AddNormal(1, 2, 3), 0u);
    // AddNormal answers a float offset, so the second normal starts at 3.
    EXPECT_EQ(pool->AddNormal(4, 5, 6), 3u);
    const float* n = NormalAddress({0, 3}, *pool);
    EXPECT_EQ(n[0], 4.0f);
    EXPECT_EQ(n[2], 6.0f);
    // Offset 4 is not the start of a normal, and three floats from there would run past the six
    // stored. The missing-normal mark is refused as well, so callers must test for it first.
    EXPECT_THROW(NormalAddress({0, 4}, *pool), RkStrongAssertFailed);
    EXPECT_THROW(NormalAddress({0, kNone}, *pool), RkStrongAssertFailed);
}

}  // namespace

namespace {

TEST(TriangulateFaceDriver, TrianglesWithARepeatedPointIndexAreNotWritten) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace f;
    const std::uint32_t a = f.Point({0, 0});
    const std::uint32_t b = f.Point({1, 0});
    const std::uint32_t c = f.Point({1, 1});
    // (1, 1) and (0, 1) are one 3D point, as along a collapsed edge.
    RkArrayOfStripes loop;
    // Five entries close the loop over four corners in (u, v), but two neighbouring corners share
    // index c. Whichever diagonal is used, one of the two triangles holds c twice and is dropped,
    // and the other has the corners a, b, c.
    loop.stripes.Append(
        RkgCountedPtr<RkStripe>(LoopFace::Stripe({a, b, c, c, a}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})));
    f.face->loopStripes.Append(loop);
    f.face->loopFlags.Append(1);
    f.face->hasOrientedLoop = 1;
    ASSERT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(f.face->triangles.size, 1u);
    const TriangleIndices& t = f.face->triangles.data[0];
    // Comparing sets leaves the starting corner and the winding out of the check.
    EXPECT_EQ(std::set<std::uint32_t>({t.corners[0].point, t.corners[1].point, t.corners[2].point}),
              std::set<std::uint32_t>({a, b, c}));
}

}  // namespace
