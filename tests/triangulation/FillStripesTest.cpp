// The fill pass of the stripe tessellator: face UV boxes, iso-lines placed
// by probing, the cylinder, sphere and torus grids, blend sections and the
// driver by surface kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "FillTestFaces.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/fill/BuildFillStripes.h"
#include "triangulation/fill/FillBlendSections.h"
#include "triangulation/fill/FillGrids.h"
#include "triangulation/fill/IsoLineFill.h"
#include "triangulation/stripes/PolylineSamplers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using SurfacePtr = RkgCountedPtr<RkgSurface>;
using filltest::FacePtr;
using filltest::NewFace;
using filltest::PoolPoint;
using filltest::RectangleLoop;
using filltest::StripeOf;

RkGraphicParameters Parameters(double angle, double chordHeight) {
    RkGraphicParameters p;
    p.Angle = angle;
    p.ChordHeight = chordHeight;
    return p;
}

SurfacePtr Cylinder(double radius) {
    SurfacePtr out;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), radius, out), 0);
    return out;
}

// The same cylinder with its u in radians (coefficient 1), as a PRC file
// gives it.
SurfacePtr RadianCylinder(double radius) {
    SurfacePtr out = Cylinder(radius);
    const Box2 domain = out->GetDomain();
    EXPECT_EQ(out->SetParameterDomain(Box2(Point2(0.0, domain.min.y), Point2(2.0 * kPi, domain.max.y))), 0);
    return out;
}

SurfacePtr Sphere(double radius) {
    SurfacePtr out;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), radius, out), 0);
    return out;
}

SurfacePtr Torus(double major, double minor) {
    SurfacePtr out;
    EXPECT_EQ(MakeTorus(RkgAxis2Placement(), major, minor, out), 0);
    return out;
}

// A flat surface that is not a plane: the line along x swept along y.
SurfacePtr FlatExtrusion() {
    RkgCountedPtr<RkgCurve> line;
    EXPECT_EQ(MakeLine(Point3(0, 0, 0), Point3(1, 0, 0), line), 0);
    SurfacePtr out;
    EXPECT_EQ(MakeSurfOfExtrusion(line.Get(), Point3(0, 1, 0), out), 0);
    return out;
}

double AxisDistance(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

}  // namespace

// ---- iso-lines ----

TEST(IsoLineFill, UVOrderIsByUThenByVAlongAConstantULine) {
    const struct {
        Point2 a, b;
        bool sameU, ordered;
    } cases[] = {
        {{0, 5}, {1, 0}, false, true},
        {{1, 0}, {0, 5}, false, false},
        {{1, 0}, {1, 5}, true, true},
        {{1, 5}, {1, 0}, true, false},
        {{1, 5}, {1 + 1e-13, 5 - 1e-13}, true, true},  // equal within 1e-12: ordered both ways
        {{1 + 1e-13, 5 - 1e-13}, {1, 5}, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSameU(c.a, c.b), c.sameU) << c.a.x << "," << c.a.y;
        EXPECT_EQ(IsUVOrdered(c.a, c.b), c.ordered) << c.a.x << "," << c.a.y;
    }
    Point2 a(1, 2);
    Point2 b(3, 4);
    SwapUV(a, b);
    EXPECT_EQ(a.x, 3.0);
    EXPECT_EQ(b.y, 2.0);
}

TEST(IsoLineFill, LinesRunInIncreasingParameterAndInteriorOnlyDropsJustTheEnds) {
    const SurfacePtr cylinder = Cylinder(2.0);
    const RkGraphicParameters p = Parameters(10.0, 0.01);
    RkgArray<RkTessSamplePoint> expected;
    ASSERT_EQ(SampleUVSegment(*cylinder, nullptr, {0.0f, 1.0f}, {180.0f, 1.0f}, p, expected), 0);
    ASSERT_GT(expected.size, 3u);
    for (const bool interior : {false, true}) {
        FacePtr face = NewFace();
        RkArrayOfStripes lines;
        // Given backwards: the line is turned round before sampling.
        ASSERT_EQ(AppendIsoLineStripe(*face, *cylinder, Point2(180, 1), Point2(0, 1), p, lines, interior), 0);
        ASSERT_EQ(lines.stripes.size, 1u);
        const RkStripe& stripe = *lines.stripes.data[0];
        const std::uint32_t skip = interior ? 1 : 0;
        ASSERT_EQ(stripe.uvs.size, expected.size - 2 * skip) << interior;
        EXPECT_EQ(stripe.kind, 3) << "fill stripes keep the kind of a new stripe";
        for (std::uint32_t i = 0; i < stripe.uvs.size; ++i) {
            EXPECT_EQ(stripe.uvs.data[i].u, expected.data[i + skip].GetUVFloats().u) << i;
            const Point3 point = PoolPoint(*face->pool, stripe.pointIndices.data[i]);
            EXPECT_NEAR(AxisDistance(point), 2.0, 1e-5);
            if (i > 0) {
                EXPECT_GT(stripe.uvs.data[i].u, stripe.uvs.data[i - 1].u);
            }
        }
    }
}

TEST(IsoLineFill, AnInteriorLineOfTwoSamplesLeavesNoStripe) {
    const SurfacePtr flat = FlatExtrusion();
    const RkGraphicParameters p = Parameters(40.0, 0.1);
    RkgArray<RkTessSamplePoint> samples;
    ASSERT_EQ(SampleUVSegment(*flat, nullptr, {0.25f, 0.5f}, {0.25f, 0.5f}, p, samples), 0);
    ASSERT_EQ(samples.size, 2u) << "a segment of no length is its two ends";
    FacePtr face = NewFace();
    RkArrayOfStripes lines;
    ASSERT_EQ(AppendIsoLineStripe(*face, *flat, Point2(0.25, 0.5), Point2(0.25, 0.5), p, lines, true), 0);
    EXPECT_EQ(lines.stripes.size, 0u);
    EXPECT_EQ(face->pool->Coordinates.size, 0u) << "no point reaches the pool";
    ASSERT_EQ(AppendIsoLineStripe(*face, *flat, Point2(0.25, 0.5), Point2(0.25, 0.5), p, lines, false), 0);
    ASSERT_EQ(lines.stripes.size, 1u);
    EXPECT_EQ(lines.stripes.data[0]->uvs.size, 2u);
}

TEST(IsoLineFill, ProbesKeepTheDensestCountAndItsParameters) {
    // On a sphere the constant-v probes near the poles run along small
    // circles, so the probe at the equator is the densest of its kind.
    const SurfacePtr sphere = Sphere(10.0);
    const RkGraphicParameters p = Parameters(90.0, 0.01);
    const Box2 box(Point2(0, -80), Point2(180, 80));
    std::uint32_t countU = 0;
    std::uint32_t countV = 0;
    RkgArray<double> listU;
    RkgArray<double> listV;
    ASSERT_EQ(ChooseIsoParameters(*sphere, box, p, countU, countV, listU, listV), 0);
    std::uint32_t best = 0;
    std::vector<double> bestList;
    for (const double f : {0.05, 0.5, 0.95}) {
        const float v = static_cast<float>(-80 + f * 160);
        RkgArray<RkTessSamplePoint> samples;
        ASSERT_EQ(SampleUVSegment(*sphere, &box, {0.0f, v}, {180.0f, v}, p, samples), 0);
        if (samples.size > best) {
            best = samples.size;
            bestList.clear();
            for (std::uint32_t i = 0; i < samples.size; ++i) {
                bestList.push_back(samples.data[i].parameter);
            }
        }
    }
    EXPECT_EQ(countU, best);
    ASSERT_EQ(listU.size, bestList.size());
    for (std::uint32_t i = 0; i < listU.size; ++i) {
        EXPECT_EQ(listU.data[i], bestList[i]) << i;
    }
    EXPECT_GE(countV, 2u);
    EXPECT_EQ(listV.size, countV);

    // A count already above every probe's keeps the lists as they were.
    std::uint32_t highU = 100000;
    std::uint32_t highV = 100000;
    RkgArray<double> keptU;
    RkgArray<double> keptV;
    keptU.Append(-1.0);
    ASSERT_EQ(ChooseIsoParameters(*sphere, box, p, highU, highV, keptU, keptV), 0);
    EXPECT_EQ(highU, 100000u);
    ASSERT_EQ(keptU.size, 1u);
    EXPECT_EQ(keptU.data[0], -1.0);
    EXPECT_EQ(keptV.size, 0u);
}

// ---- grids ----

namespace {

struct GridLines {
    std::uint32_t lines = 0;
    std::uint32_t pointsPerLine = 0;
    float firstU = 0.0f;
    float firstV = 0.0f;
    float lastU = 0.0f;
    float lastV = 0.0f;
};

// The shape of the one stripe array a grid fill appended, from stripe
// `from` on.
GridLines ShapeOf(const RkSolidFaceTessData& face, std::uint32_t from = 0) {
    GridLines shape;
    EXPECT_EQ(face.fillStripes.size, 1u);
    if (face.fillStripes.size != 1) {
        return shape;
    }
    const RkgArray<RkgCountedPtr<RkStripe>>& stripes = face.fillStripes.data[0].stripes;
    shape.lines = stripes.size - from;
    if (shape.lines == 0) {
        return shape;
    }
    const RkStripe& first = *stripes.data[from];
    const RkStripe& last = *stripes.data[stripes.size - 1];
    shape.pointsPerLine = first.uvs.size;
    shape.firstU = first.uvs.data[0].u;
    shape.firstV = first.uvs.data[0].v;
    shape.lastU = last.uvs.data[last.uvs.size - 1].u;
    shape.lastV = last.uvs.data[last.uvs.size - 1].v;
    for (std::uint32_t s = from; s < stripes.size; ++s) {
        EXPECT_EQ(stripes.data[s]->uvs.size, shape.pointsPerLine) << s;
        EXPECT_EQ(stripes.data[s]->kind, 3) << s;
    }
    return shape;
}

}  // namespace

TEST(FillGrids, AFullCylinderTurnAtFortyDegreesUsesSixteenStepsInDegreesAndInRadians) {
    const RkGraphicParameters p = Parameters(40.0, 0.01);
    const struct {
        const char* name;
        SurfacePtr surface;
        double turn;
        std::uint16_t countV;
    } cases[] = {
        // v runs 100 along an arc of 2 pi: 254 axial steps against 16, and
        // the count is the axial length over the arc, in degrees of arc for
        // a radian cylinder.
        {"degrees", Cylinder(1.0), 360.0, 16},
        {"radians", RadianCylinder(1.0), 2.0 * kPi, 912},
    };
    for (const auto& c : cases) {
        FacePtr face = NewFace();
        ASSERT_EQ(FillCylinderGrid(*c.surface, Interval(0, c.turn), Interval(0, 100), p, *face), 0) << c.name;
        EXPECT_EQ(face->gridCountU, 0) << c.name;
        EXPECT_EQ(face->gridCountV, c.countV) << c.name;
        // Lines of constant u at the 15 interior steps of 16, each with the
        // 253 interior axial steps of 254.
        const GridLines shape = ShapeOf(*face);
        EXPECT_EQ(shape.lines, 15u) << c.name;
        EXPECT_EQ(shape.pointsPerLine, 253u) << c.name;
        EXPECT_FLOAT_EQ(shape.firstU, static_cast<float>(c.turn / 16)) << c.name;
        EXPECT_FLOAT_EQ(shape.lastU, static_cast<float>(c.turn * 15 / 16)) << c.name;
        EXPECT_FLOAT_EQ(shape.firstV, static_cast<float>(100.0 / 254)) << c.name;
        const RkStripe& line = *face->fillStripes.data[0].stripes.data[3];
        for (std::uint32_t i = 0; i < line.pointIndices.size; i += 50) {
            EXPECT_NEAR(AxisDistance(PoolPoint(*face->pool, line.pointIndices.data[i])), 1.0, 1e-6) << c.name;
        }
    }
}

TEST(FillGrids, CylinderStepsCountsAndLineDirection) {
    const RkGraphicParameters p = Parameters(40.0, 0.01);
    const SurfacePtr cylinder = Cylinder(1.0);
    {
        // A quarter turn needs 2.25 steps and uses 4.
        FacePtr face = NewFace();
        ASSERT_EQ(FillCylinderGrid(*cylinder, Interval(0, 90), Interval(0, 100), p, *face), 0);
        const GridLines shape = ShapeOf(*face);
        EXPECT_EQ(shape.lines, 3u);
        EXPECT_FLOAT_EQ(shape.firstU, 22.5f);
    }
    {
        // Short along the axis: Nv = 2 <= 16, counts (1000, 1), one line of
        // constant v through the 15 interior u steps.
        FacePtr face = NewFace();
        ASSERT_EQ(FillCylinderGrid(*cylinder, Interval(0, 360), Interval(0, 1), p, *face), 0);
        EXPECT_EQ(face->gridCountU, 1000);
        EXPECT_EQ(face->gridCountV, 1);
        const GridLines shape = ShapeOf(*face);
        EXPECT_EQ(shape.lines, 1u);
        EXPECT_EQ(shape.pointsPerLine, 15u);
        EXPECT_FLOAT_EQ(shape.firstV, 0.5f);
    }
    {
        // Swapped parameters: v turns, and the counts swap too.
        const SurfacePtr swapped = Cylinder(1.0);
        ASSERT_EQ(swapped->SwapUV(), 0);
        ASSERT_TRUE(swapped->IsUVSwapped());
        FacePtr face = NewFace();
        ASSERT_EQ(FillCylinderGrid(*swapped, Interval(0, 1), Interval(0, 360), p, *face), 0);
        EXPECT_EQ(face->gridCountU, 1);
        EXPECT_EQ(face->gridCountV, 1000);
    }
    {
        // A needed count above 512 caps at 1000 lines that still reach the
        // high side: the last interior line one step of 360/1000 below it.
        FacePtr face = NewFace();
        ASSERT_EQ(FillCylinderGrid(*cylinder, Interval(0, 360), Interval(0, 0.02), Parameters(0.5, 0.01), *face), 0);
        const GridLines shape = ShapeOf(*face);
        EXPECT_EQ(shape.pointsPerLine, 999u);
        EXPECT_FLOAT_EQ(shape.lastU, 359.64f);
    }
}

TEST(FillGrids, SphereGetsItsPoleLineFirstThenTheFullGrid) {
    const SurfacePtr sphere = Sphere(2.0);
    FacePtr face = NewFace();
    face->gridCountU = 7;
    // Angle-limited: 9 steps of 40 degrees around, 4.5 over the half turn.
    const RkGraphicParameters p = Parameters(40.0, 10.0);
    ASSERT_EQ(FillSphereGrid(*sphere, Box2(Point2(0, -90), Point2(360, 90)), p, *face), 0);
    EXPECT_EQ(face->gridCountU, 1);
    EXPECT_EQ(face->gridCountV, 1);
    ASSERT_EQ(face->fillStripes.size, 1u);
    const RkgArray<RkgCountedPtr<RkStripe>>& stripes = face->fillStripes.data[0].stripes;
    const RkStripe& pole = *stripes.data[0];
    ASSERT_EQ(pole.uvs.size, 2u);
    EXPECT_EQ(pole.uvs.data[0].u, 180.0f);
    EXPECT_EQ(pole.uvs.data[0].v, -90.0f);
    EXPECT_EQ(pole.uvs.data[1].v, 90.0f);
    // The whole counts of the needed steps, Nu = 9 > Nv = 5: 6 lines of
    // constant v, each of 10 points, border included.
    const GridLines shape = ShapeOf(*face, 1);
    EXPECT_EQ(shape.lines, 6u);
    EXPECT_EQ(shape.pointsPerLine, 10u);
    EXPECT_EQ(shape.firstU, 0.0f);
    EXPECT_EQ(shape.firstV, -90.0f);
    EXPECT_EQ(shape.lastU, 360.0f);
    EXPECT_EQ(shape.lastV, 90.0f);
    for (std::uint32_t s = 0; s < stripes.size; ++s) {
        for (std::uint32_t i = 0; i < stripes.data[s]->pointIndices.size; ++i) {
            const Point3 q = PoolPoint(*face->pool, stripes.data[s]->pointIndices.data[i]);
            EXPECT_NEAR(std::sqrt(Vector3Dot(q, q)), 2.0, 1e-5);
        }
    }
}

// Every entry of the fill stripes, by the v of its UV.
struct GridEntries {
    std::vector<std::uint32_t> all;
    std::vector<std::uint32_t> atLow;
    std::vector<std::uint32_t> atHigh;
};

GridEntries EntriesOf(const RkSolidFaceTessData& face, float vLow, float vHigh) {
    GridEntries out;
    for (std::uint32_t a = 0; a < face.fillStripes.size; ++a) {
        const RkgArray<RkgCountedPtr<RkStripe>>& stripes = face.fillStripes.data[a].stripes;
        for (std::uint32_t s = 0; s < stripes.size; ++s) {
            const RkStripe& stripe = *stripes.data[s];
            EXPECT_EQ(stripe.pointIndices.size, stripe.uvs.size);
            for (std::uint32_t k = 0; k < stripe.pointIndices.size && k < stripe.uvs.size; ++k) {
                const std::uint32_t index = stripe.pointIndices.data[k];
                out.all.push_back(index);
                if (stripe.uvs.data[k].v == vLow) {
                    out.atLow.push_back(index);
                }
                if (stripe.uvs.data[k].v == vHigh) {
                    out.atHigh.push_back(index);
                }
            }
        }
    }
    return out;
}

std::size_t Distinct(std::vector<std::uint32_t> indices) {
    std::sort(indices.begin(), indices.end());
    return static_cast<std::size_t>(std::unique(indices.begin(), indices.end()) - indices.begin());
}

// A pole is one surface point: every grid entry there, the pole line's ends
// included, is one pool point, the loop's own when a loop reaches it. Rows
// short of the poles keep a point per entry.
TEST(FillGrids, SpherePolesAreOnePoolPointEach) {
    const SurfacePtr sphere = Sphere(2.0);
    const RkGraphicParameters p = Parameters(40.0, 10.0);
    const Box2 whole(Point2(0, -90), Point2(360, 90));
    {
        FacePtr face = NewFace();
        ASSERT_EQ(FillSphereGrid(*sphere, whole, p, *face), 0);
        const GridEntries e = EntriesOf(*face, -90.0f, 90.0f);
        // 6 lines of 10 and the pole line: 10 + 1 entries on each pole.
        ASSERT_EQ(e.all.size(), 6u * 10u + 2u);
        ASSERT_EQ(e.atLow.size(), 11u);
        ASSERT_EQ(e.atHigh.size(), 11u);
        EXPECT_EQ(Distinct(e.atLow), 1u);
        EXPECT_EQ(Distinct(e.atHigh), 1u);
        EXPECT_NE(e.atLow.front(), e.atHigh.front());
        // 4 interior rows of 10 points, one point per pole, nothing else.
        EXPECT_EQ(Distinct(e.all), 4u * 10u + 2u);
        EXPECT_EQ(face->pool->Coordinates.size, 3u * (4u * 10u + 2u));
        for (const auto& [index, z] : {std::pair{e.atLow.front(), -2.0}, std::pair{e.atHigh.front(), 2.0}}) {
            const Point3 q = PoolPoint(*face->pool, index);
            EXPECT_NEAR(q.x, 0.0, 1e-12);
            EXPECT_NEAR(q.y, 0.0, 1e-12);
            EXPECT_EQ(q.z, z);
        }
    }
    {
        // A loop ending on the south pole (as a seam edge does) lends it its
        // point; the grid adds only the north pole and the interior.
        FacePtr face = NewFace();
        RkArrayOfStripes loop;
        loop.stripes.Append(StripeOf(*face->pool, {{0, -90}, {0, 0}}, {Point3(0, 0, -2), Point3(2, 0, 0)}));
        face->loopStripes.Append(loop);
        const std::uint32_t south = loop.stripes.data[0]->pointIndices.data[0];
        const std::uint32_t before = face->pool->Coordinates.size;
        ASSERT_EQ(FillSphereGrid(*sphere, whole, p, *face), 0);
        const GridEntries e = EntriesOf(*face, -90.0f, 90.0f);
        ASSERT_FALSE(e.atLow.empty());
        for (const std::uint32_t index : e.atLow) {
            EXPECT_EQ(index, south);
        }
        EXPECT_EQ(Distinct(e.atHigh), 1u);
        EXPECT_EQ(face->pool->Coordinates.size - before, 3u * (4u * 10u + 1u));
    }
    {
        // Away from the poles the border rows are the loops': a grid point
        // between their samples would be pulled onto their chords. No grid
        // entry lies there, the pole line's ends included.
        FacePtr face = NewFace();
        ASSERT_EQ(FillSphereGrid(*sphere, Box2(Point2(0, -45), Point2(360, 45)), p, *face), 0);
        const GridEntries e = EntriesOf(*face, -45.0f, 45.0f);
        EXPECT_GT(e.all.size(), 0u);
        EXPECT_EQ(e.atLow.size(), 0u);
        EXPECT_EQ(e.atHigh.size(), 0u);
        EXPECT_EQ(Distinct(e.all), e.all.size());
    }
}

TEST(FillGrids, ASphereGridPastTheLineLimitEndsOnTheHighSideFlagged) {
    const SurfacePtr sphere = Sphere(1.0);
    // Away from the poles the pole line has no entry: the grid's lines only.
    {
        // 720 steps needed around: 720 used.
        FacePtr face = NewFace();
        ASSERT_EQ(FillSphereGrid(*sphere, Box2(Point2(0, 0), Point2(360, 1)), Parameters(0.5, 1.0), *face), 0);
        const GridLines shape = ShapeOf(*face);
        EXPECT_EQ(shape.pointsPerLine, 721u);
        EXPECT_FLOAT_EQ(shape.lastU, 360.0f);
        EXPECT_EQ(face->coarserThanChordHeight, 0);
    }
    {
        // 1200 needed: 1000 used, the last on the high side, flagged.
        FacePtr face = NewFace();
        ASSERT_EQ(FillSphereGrid(*sphere, Box2(Point2(0, 0), Point2(360, 1)), Parameters(0.3, 1.0), *face), 0);
        const GridLines shape = ShapeOf(*face);
        EXPECT_EQ(shape.pointsPerLine, 1001u);
        EXPECT_FLOAT_EQ(shape.lastU, 360.0f);
        EXPECT_EQ(face->coarserThanChordHeight, 1);
    }
}

TEST(FillGrids, TorusCountsAreTheWholeStepsNeeded) {
    const SurfacePtr torus = Torus(10.0, 1.0);
    // 360 / 13 degrees: 13 steps needed around u (13 used, count 13), 9
    // over the v range (9 used, count 9).
    const RkGraphicParameters p = Parameters(360.0 / 13.0, 100.0);
    const Box2 box(Point2(0, 0), Point2(360, 360.0 * 9.0 / 13.0));
    for (const std::uint8_t addToU : {std::uint8_t{0}, std::uint8_t{1}}) {
        FacePtr face = NewFace();
        face->gridCountU = 5;
        face->gridCountV = 5;
        ASSERT_EQ(FillTorusGrid(*torus, box, &addToU, p, *face), 0);
        EXPECT_EQ(face->gridCountU, addToU ? 18 : 13) << int(addToU);
        EXPECT_EQ(face->gridCountV, addToU ? 9 : 14) << int(addToU);
        // Nu = 13 > Nv = 9: lines of constant v. v covers part of its turn,
        // so its border lines are the loops' and left out: 8 lines, the last
        // one step below the box's high side; u keeps the full turn's border
        // lines (no loop samples that seam): 14 points each.
        const GridLines shape = ShapeOf(*face);
        EXPECT_EQ(shape.lines, 8u);
        EXPECT_EQ(shape.pointsPerLine, 14u);
        EXPECT_FLOAT_EQ(shape.lastV, static_cast<float>(360.0 * 9.0 / 13.0 * 8.0 / 9.0));
        EXPECT_FLOAT_EQ(shape.lastU, 360.0f);
    }
    // A tight chord height refines v by the tube's radius, u by the outer
    // equator's, 10 + 1, each at half the chord height (a cell's centre sags
    // by both): 2 acos(1 - 0.005 / 11) is 3.46 degrees (a little over 104
    // steps, 105 used), 2 acos(1 - 0.005) 11.5 (31.4 steps, 32 used).
    FacePtr face = NewFace();
    ASSERT_EQ(FillTorusGrid(*torus, Box2(Point2(0, 0), Point2(360, 360)), nullptr, Parameters(40.0, 0.01), *face), 0);
    EXPECT_EQ(face->gridCountU, 105);
    EXPECT_EQ(face->gridCountV, 32);
}

// The chord height bounds every grid line's sag: the midpoint of each chord
// between neighbouring grid points, along a stripe and across to the next,
// lies within it of the surface at the middle UV. The torus's outer equator
// is the tightest u line; the sphere's equator its tightest.
TEST(FillGrids, GridChordsSagNoMoreThanTheChordHeight) {
    const struct {
        const char* name;
        SurfacePtr surface;
        double chordHeight;
    } cases[] = {
        {"torus 2, 0.5 at 0.01", Torus(2.0, 0.5), 0.01},
        {"torus 2, 0.5 at 0.005", Torus(2.0, 0.5), 0.005},
        {"torus 10, 1 at 0.01", Torus(10.0, 1.0), 0.01},
        {"sphere 1 at 0.01", Sphere(1.0), 0.01},
        {"sphere 1 at 0.005", Sphere(1.0), 0.005},
    };
    for (const auto& c : cases) {
        FacePtr face = NewFace();
        const bool sphere = c.surface->IsOfType(RkgTypeSphere);
        const Box2 box = sphere ? Box2(Point2(0, -90), Point2(360, 90)) : Box2(Point2(0, 0), Point2(360, 360));
        const RkGraphicParameters p = Parameters(40.0, c.chordHeight);
        const std::int32_t status = sphere ? FillSphereGrid(*c.surface, box, p, *face)
                                           : FillTorusGrid(*c.surface, box, nullptr, p, *face);
        ASSERT_EQ(status, 0) << c.name;
        ASSERT_EQ(face->fillStripes.size, 1u) << c.name;
        const RkgArray<RkgCountedPtr<RkStripe>>& stripes = face->fillStripes.data[0].stripes;
        double worst = 0.0;
        const auto sag = [&](const RkStripe& a, std::uint32_t i, const RkStripe& b, std::uint32_t k) {
            const Point3 pa = PoolPoint(*face->pool, a.pointIndices.data[i]);
            const Point3 pb = PoolPoint(*face->pool, b.pointIndices.data[k]);
            const UVFloatPair& ua = a.uvs.data[i];
            const UVFloatPair& ub = b.uvs.data[k];
            const Point2 mid((double(ua.u) + ub.u) / 2, (double(ua.v) + ub.v) / 2);
            Point3 on;
            ASSERT_EQ(c.surface->EvaluatePoint(mid, on), 0);
            const Point3 chord((pa.x + pb.x) / 2 - on.x, (pa.y + pb.y) / 2 - on.y, (pa.z + pb.z) / 2 - on.z);
            worst = std::max(worst, std::sqrt(Vector3Dot(chord, chord)));
        };
        // The sphere's pole line is not a grid line.
        for (std::uint32_t s = sphere ? 1 : 0; s < stripes.size; ++s) {
            const RkStripe& line = *stripes.data[s];
            for (std::uint32_t i = 1; i < line.pointIndices.size; ++i) {
                sag(line, i - 1, line, i);
            }
            if (s + 1 < stripes.size) {
                const RkStripe& next = *stripes.data[s + 1];
                for (std::uint32_t i = 0; i < line.pointIndices.size && i < next.pointIndices.size; ++i) {
                    sag(line, i, next, i);
                }
            }
        }
        EXPECT_GT(worst, 0.0) << c.name;
        EXPECT_LE(worst, c.chordHeight * (1.0 + 1e-5)) << c.name;
    }
}

TEST(FillGrids, UnusableTolerancesAndRadiiAreRefusedWithNothingAppended) {
    const Box2 box(Point2(0, 0), Point2(90, 45));
    const struct {
        const char* name;
        SurfacePtr surface;
        RkGraphicParameters parameters;
    } cases[] = {
        {"sphere, chord height 0", Sphere(1.0), Parameters(40.0, 0.0)},
        {"sphere, angle 0", Sphere(1.0), Parameters(0.0, 0.1)},
        {"sphere, NaN angle", Sphere(1.0), Parameters(std::nan(""), 0.1)},
        {"torus, chord height 0", Torus(3.0, 1.0), Parameters(40.0, 0.0)},
        {"cylinder, angle 0", Cylinder(1.0), Parameters(0.0, 0.1)},
        {"cylinder, NaN angle", Cylinder(1.0), Parameters(std::nan(""), 0.1)},
    };
    for (const auto& c : cases) {
        FacePtr face = NewFace();
        std::int32_t status = 0;
        if (c.surface->IsOfType(RkgTypeSphere)) {
            status = FillSphereGrid(*c.surface, box, c.parameters, *face);
        } else if (c.surface->IsOfType(RkgTypeTorus)) {
            status = FillTorusGrid(*c.surface, box, nullptr, c.parameters, *face);
        } else {
            status = FillCylinderGrid(*c.surface, Interval(0, 90), Interval(0, 45), c.parameters, *face);
        }
        EXPECT_EQ(status, -1) << c.name;
        EXPECT_EQ(face->fillStripes.size, 0u) << c.name;
        EXPECT_EQ(face->pool->Coordinates.size, 0u) << c.name;
    }
    // A cylinder of radius 0 has no arc to step along.
    RkgCylinder flat(RkgAxis2Placement(), 0.0);
    FacePtr face = NewFace();
    EXPECT_EQ(FillCylinderGrid(flat, Interval(0, 90), Interval(0, 45), Parameters(40.0, 0.1), *face), -1);
    RkgSphere point(RkgAxis2Placement(), 0.0);
    EXPECT_EQ(FillSphereGrid(point, box, Parameters(40.0, 0.1), *face), -1);
    EXPECT_EQ(face->fillStripes.size, 0u);
}

// ---- blend sections ----

namespace {

SurfacePtr PlaneThrough(const Point3& origin, const Point3& x, const Point3& y) {
    RkgAxis2Placement frame;
    frame.Initialize(origin, x, y, 0);
    SurfacePtr out;
    EXPECT_EQ(MakePlane(frame, out), 0);
    return out;
}

// A fillet of radius 0.5 between the floor z = 0 and the wall y = 0 (or the
// floor twice, whose rails meet), its straight spine at y = z = 0.5 known
// by records at x = t = 0, 1, ..., count - 1.
SurfacePtr StraightFillet(std::uint32_t count, bool railsMeet = false) {
    const SurfacePtr floor = PlaneThrough(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    const SurfacePtr wall = railsMeet ? floor : PlaneThrough(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1));
    RkgArray<RkgSpineRecord> records;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgSpineRecord r;
        r.position = Point3(i, 0.5, 0.5);
        r.tangent = Point3(1, 0, 0);
        r.parameter = i;
        records.Append(r);
    }
    RkgCountedPtr<RkgCurve> spine;
    EXPECT_EQ(MakeSpineCurve(nullptr, nullptr, records, spine), 0);
    SurfacePtr blend;
    EXPECT_EQ(MakeBlendSurface(spine.Get(), floor.Get(), wall.Get(), 0.5, 0.5, blend), 0);
    return blend;
}

// A fillet of radius 0.5 around the circle of radius 5 at height 0.5,
// between the floor and the cylinder of radius 5.5: its spine turns by 45
// degrees between records at t = 0, pi / 4, ..., pi.
SurfacePtr TurningFillet() {
    const SurfacePtr floor = PlaneThrough(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    const SurfacePtr wall = Cylinder(5.5);
    RkgArray<RkgSpineRecord> records;
    for (int i = 0; i <= 4; ++i) {
        const double t = i * kPi / 4;
        RkgSpineRecord r;
        r.position = Point3(5 * std::cos(t), 5 * std::sin(t), 0.5);
        r.tangent = Point3(-std::sin(t), std::cos(t), 0);
        r.scale = 5.0;
        r.parameter = t;
        records.Append(r);
    }
    RkgCountedPtr<RkgCurve> spine;
    EXPECT_EQ(MakeSpineCurve(nullptr, nullptr, records, spine), 0);
    SurfacePtr blend;
    EXPECT_EQ(MakeBlendSurface(spine.Get(), floor.Get(), wall.Get(), 0.5, 0.5, blend), 0);
    return blend;
}

// A blend every point of which lies on the line under its spine, so its two
// rails meet.
class CollapsedBlend final : public RkgBlendSurface {
public:
    explicit CollapsedBlend(const RkgBlendSurface& shape)
        : RkgBlendSurface(const_cast<RkgCurve*>(shape.GetCentreCurve()),
                          const_cast<RkgSurface*>(shape.GetBoundSurface(0)),
                          const_cast<RkgSurface*>(shape.GetBoundSurface(1)), 0.5, 0.5) {}
    std::int32_t Evaluate(const Point2& uv, std::uint32_t, const double*, std::uint8_t, Point3* grid, std::uint8_t,
                          std::uint8_t) const override {
        grid[0] = Point3(uv.x, 0.5, 0.0);
        return 0;
    }
};

// The first u of each fill stripe array, which a section holds throughout.
std::vector<float> SectionParameters(const RkSolidFaceTessData& face) {
    std::vector<float> ts;
    for (std::uint32_t a = 0; a < face.fillStripes.size; ++a) {
        const RkStripe& stripe = *face.fillStripes.data[a].stripes.data[0];
        for (std::uint32_t i = 0; i < stripe.uvs.size; ++i) {
            EXPECT_EQ(stripe.uvs.data[i].u, stripe.uvs.data[0].u);
        }
        ts.push_back(stripe.uvs.data[0].u);
    }
    return ts;
}

}  // namespace

TEST(FillBlendSections, SectionsAtTheRecordsCrossTheBlendOnItsArc) {
    const SurfacePtr blend = StraightFillet(5);
    ASSERT_TRUE(IsBlendAlongSpine(*blend));
    const struct {
        double angle;
        std::uint32_t points;
        std::uint16_t across;
    } cases[] = {
        {40.0, 7, 8},    // n = 320 / 40
        {120.0, 2, 3},   // above 320 / 3 degrees n stays 3
    };
    for (const auto& c : cases) {
        FacePtr face = NewFace();
        ASSERT_EQ(FillBlendSections(*blend, Box2(Point2(0, 0), Point2(4, 1)), Parameters(c.angle, 0.01), *face), 0);
        // A straight spine asks for no midpoint: one section per record
        // but the last.
        EXPECT_EQ(SectionParameters(*face), (std::vector<float>{0, 1, 2, 3})) << c.angle;
        EXPECT_EQ(face->gridCountU, 5) << "the record count";
        EXPECT_EQ(face->gridCountV, c.across);
        for (std::uint32_t a = 0; a < face->fillStripes.size; ++a) {
            const RkStripe& stripe = *face->fillStripes.data[a].stripes.data[0];
            ASSERT_EQ(stripe.uvs.size, c.points);
            for (std::uint32_t k = 0; k < stripe.uvs.size; ++k) {
                EXPECT_FLOAT_EQ(stripe.uvs.data[k].v, static_cast<float>((k + 1.0) / c.across));
                const Point3 p = PoolPoint(*face->pool, stripe.pointIndices.data[k]);
                EXPECT_NEAR(std::hypot(p.y - 0.5, p.z - 0.5), 0.5, 1e-5) << "on the arc";
            }
        }
    }
}

TEST(FillBlendSections, RailsThatMeetGiveTheTwoRailPoints) {
    // Blends whose arcs close up cannot be evaluated across (the status
    // comes back); one whose surface collapses onto the line under its
    // spine shows the two-point sections.
    {
        FacePtr face = NewFace();
        EXPECT_NE(FillBlendSections(*StraightFillet(5, true), Box2(Point2(0, 0), Point2(4, 1)),
                                    Parameters(40.0, 0.01), *face),
                  0);
    }
    const SurfacePtr template_ = StraightFillet(5);
    const auto& straight = static_cast<const RkgBlendSurface&>(*template_);
    const SurfacePtr blend(new CollapsedBlend(straight));
    for (const bool adaptive : {false, true}) {
        FacePtr face = NewFace();
        const Box2 box(Point2(0, 0), Point2(4, 1));
        const RkGraphicParameters p = Parameters(40.0, 0.01);
        ASSERT_EQ(adaptive ? FillBlendSectionsAdaptive(*blend, box, p, *face) : FillBlendSections(*blend, box, p, *face), 0);
        ASSERT_GT(face->fillStripes.size, 0u);
        for (std::uint32_t a = 0; a < face->fillStripes.size; ++a) {
            const RkStripe& stripe = *face->fillStripes.data[a].stripes.data[0];
            ASSERT_EQ(stripe.uvs.size, 2u) << adaptive;
            EXPECT_EQ(stripe.uvs.data[0].v, 0.0f);
            EXPECT_EQ(stripe.uvs.data[1].v, 1.0f);
        }
    }
}

TEST(FillBlendSections, ABoxOfOneSpanGetsItsSectionAtTheMiddle) {
    const SurfacePtr blend = StraightFillet(5);
    const RkGraphicParameters p = Parameters(40.0, 0.01);
    {
        FacePtr face = NewFace();
        ASSERT_EQ(FillBlendSections(*blend, Box2(Point2(1, 0), Point2(2, 1)), p, *face), 0);
        EXPECT_EQ(SectionParameters(*face), std::vector<float>{1.5f});
    }
    {
        FacePtr face = NewFace();
        ASSERT_EQ(FillBlendSectionsAdaptive(*blend, Box2(Point2(1, 0), Point2(1.9, 1)), p, *face), 0);
        EXPECT_EQ(SectionParameters(*face), std::vector<float>{1.45f});
        EXPECT_EQ(face->gridCountU, 1);
        EXPECT_EQ(face->gridCountV, 8);
    }
}

TEST(FillBlendSections, AdaptiveSectionsOfATurningSpineComeOutInIncreasingT) {
    const SurfacePtr blend = TurningFillet();
    ASSERT_TRUE(IsBlendAlongSpine(*blend));
    FacePtr face = NewFace();
    ASSERT_EQ(FillBlendSectionsAdaptive(*blend, Box2(Point2(0, 0), Point2(kPi, 1)), Parameters(10.0, 0.01), *face), 0);
    const std::vector<float> ts = SectionParameters(*face);
    // 45 degrees a span against 10: every span splits, twice at least.
    ASSERT_GE(ts.size(), 12u);
    EXPECT_EQ(face->gridCountU, ts.size());
    for (std::size_t i = 1; i < ts.size(); ++i) {
        EXPECT_LT(ts[i - 1], ts[i]) << i;
    }
    // Each section's points lie on the fillet's arc about its spine point.
    const RkgCurve& spine = *static_cast<const RkgBlendSurface&>(*blend).GetCentreCurve();
    for (std::uint32_t a = 0; a < face->fillStripes.size; a += 3) {
        const RkStripe& stripe = *face->fillStripes.data[a].stripes.data[0];
        const double t = stripe.uvs.data[0].u;
        Point3 c;
        ASSERT_EQ(spine.EvaluatePoint(t, nullptr, 0, c), 0);
        for (std::uint32_t k = 0; k < stripe.pointIndices.size; ++k) {
            const Point3 q = PoolPoint(*face->pool, stripe.pointIndices.data[k]);
            EXPECT_NEAR(Point3Distance(q, c), 0.5, 1e-5) << t;
        }
    }
}

TEST(FillBlendSections, OnlyBlendsAlongTheirSpinesAreServed) {
    const SurfacePtr swapped = StraightFillet(5);
    ASSERT_EQ(swapped->SwapUV(), 0);
    FacePtr face = NewFace();
    const Box2 box(Point2(0, 0), Point2(4, 1));
    EXPECT_FALSE(IsBlendAlongSpine(*swapped));
    EXPECT_FALSE(IsBlendAlongSpine(*Cylinder(1.0)));
    EXPECT_EQ(FillBlendSections(*swapped, box, Parameters(40.0, 0.01), *face), -1);
    EXPECT_EQ(FillBlendSectionsAdaptive(*Cylinder(1.0), box, Parameters(40.0, 0.01), *face), -1);
    EXPECT_EQ(FillBlendSections(*StraightFillet(5), box, Parameters(0.0, 0.01), *face), -1);
    EXPECT_EQ(face->fillStripes.size, 0u);
}

// ---- the fill pass by surface kind ----

namespace {

SurfacePtr Cone() {
    SurfacePtr out;
    EXPECT_EQ(MakeCone(RkgAxis2Placement(), 1.0, 30.0, out), 0);
    return out;
}

// A face whose loops are n small squares spread over [0, 360] x [0, vmax].
FacePtr FaceWithLoops(std::uint32_t n, double vmax) {
    FacePtr face = NewFace();
    for (std::uint32_t i = 0; i < n; ++i) {
        const double u = n > 1 ? 359.0 * i / (n - 1) : 0.0;
        const double v = n > 1 ? (vmax - 1.0) * i / (n - 1) : 0.0;
        face->loopStripes.Append(RectangleLoop(*face->pool, u, v, u + 1.0, v + 1.0));
    }
    return face;
}

}  // namespace

TEST(BuildFillStripes, PlanesGetNothingAndConesOrFewLoopedCylindersCountsOnly) {
    const RkGraphicParameters p = Parameters(40.0, 0.01);
    const SurfacePtr plane = PlaneThrough(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    EXPECT_EQ(BuildFillStripes(*plane, p, nullptr), 0) << "a plane needs no face data";
    EXPECT_EQ(BuildFillStripes(*Cone(), p, nullptr), -1);

    const SurfacePtr swappedCone = Cone();
    ASSERT_EQ(swappedCone->SwapUV(), 0);
    const struct {
        const char* name;
        SurfacePtr surface;
        std::uint32_t loops;
        std::uint16_t u, v;
    } cases[] = {
        {"plane", plane, 3, 0, 0},
        {"cone", Cone(), 3, 1000, 1},
        {"swapped cone", swappedCone, 3, 1, 1000},
        {"cylinder with 100 loops", Cylinder(1.0), 100, 1000, 1},
    };
    for (const auto& c : cases) {
        FacePtr face = FaceWithLoops(c.loops, 50.0);
        const std::uint32_t points = face->pool->Coordinates.size;
        ASSERT_EQ(BuildFillStripesForFace(*face, *c.surface, p), 0) << c.name;
        EXPECT_EQ(face->fillStripes.size, 0u) << c.name;
        EXPECT_EQ(face->gridCountU, c.u) << c.name;
        EXPECT_EQ(face->gridCountV, c.v) << c.name;
        EXPECT_EQ(face->pool->Coordinates.size, points) << c.name;
    }
}

TEST(BuildFillStripes, ACylinderWithMoreThanHundredLoopsIsGridded) {
    const RkGraphicParameters p = Parameters(40.0, 0.01);
    FacePtr face = FaceWithLoops(101, 50.0);
    ASSERT_EQ(BuildFillStripesForFace(*face, *Cylinder(1.0), p), 0);
    ASSERT_EQ(face->fillStripes.size, 1u);
    // 16 steps around; the axial count is the box's v over its arc.
    EXPECT_EQ(face->fillStripes.data[0].stripes.size, 15u);
    EXPECT_EQ(face->gridCountU, 65535);
    EXPECT_EQ(face->gridCountV, 8);
}

TEST(BuildFillStripes, AShortCylinderBoxEndsTheFillAtOnce) {
    // Two outer polygons of a closed face: the first box is short along the
    // axis, so the second is never filled.
    FacePtr face = NewFace(true);
    auto& closed = static_cast<RkSolidFaceTessDataLClosed&>(*face);
    for (std::uint32_t i = 0; i < 101; ++i) {
        closed.closedLoopStripes.Append(RectangleLoop(*face->pool, 0, 10.0 * i, 360, 10.0 * i + 1));
    }
    closed.outerPolygonIndices.Append(0);
    closed.outerPolygonIndices.Append(100);
    ASSERT_EQ(BuildFillStripes(*Cylinder(1.0), Parameters(40.0, 0.01), face.GetPointer()), 0);
    EXPECT_EQ(face->gridCountU, 1000);
    EXPECT_EQ(face->gridCountV, 1);
    ASSERT_EQ(face->fillStripes.size, 1u);
    for (std::uint32_t s = 0; s < face->fillStripes.data[0].stripes.size; ++s) {
        EXPECT_LT(face->fillStripes.data[0].stripes.data[s]->uvs.data[0].v, 1.0f);
    }
}

TEST(BuildFillStripes, AFlatSurfaceOfAnotherKindGetsNoPointInside) {
    // Not a plane, but nothing bends: the loops alone mesh it, one cell each
    // way.
    const SurfacePtr flat = FlatExtrusion();
    FacePtr face = NewFace();
    face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, 2, 1));
    const std::uint32_t before = face->pool->Coordinates.size;
    ASSERT_EQ(BuildFillStripesForFace(*face, *flat, Parameters(40.0, 0.001)), 0);
    EXPECT_EQ(face->fillStripes.size, 0u);
    EXPECT_EQ(face->pool->Coordinates.size, before);
    EXPECT_EQ(face->gridCountU, 1);
    EXPECT_EQ(face->gridCountV, 1);
    EXPECT_EQ(face->coarserThanChordHeight, 0);
}

TEST(BuildFillStripes, ABoxWithoutExtentGetsNoLinesAndCountsOf65534UnlessPreset) {
    const SurfacePtr flat = FlatExtrusion();
    for (const bool preset : {false, true}) {
        FacePtr face = NewFace();
        RkArrayOfStripes loop;
        loop.stripes.Append(StripeOf(*face->pool, {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}));
        face->loopStripes.Append(loop);
        if (preset) {
            face->gridCountU = 3;
            face->gridCountV = 4;
        }
        ASSERT_EQ(BuildFillStripesForFace(*face, *flat, Parameters(40.0, 0.01)), 0);
        EXPECT_EQ(face->fillStripes.size, 0u);
        EXPECT_EQ(face->gridCountU, preset ? 3 : 65534);
        EXPECT_EQ(face->gridCountV, preset ? 4 : 65534);
    }
}

TEST(BuildFillStripes, SpheresToriAndBlendsGoToTheirOwnFills) {
    const RkGraphicParameters p = Parameters(40.0, 10.0);
    {
        FacePtr face = NewFace();
        face->loopStripes.Append(RectangleLoop(*face->pool, 0, -90, 360, 90));
        ASSERT_EQ(BuildFillStripesForFace(*face, *Sphere(2.0), p), 0);
        EXPECT_EQ(face->gridCountU, 1);
        ASSERT_EQ(face->fillStripes.size, 1u);
        EXPECT_EQ(face->fillStripes.data[0].stripes.data[0]->uvs.size, 2u) << "the pole line first";
    }
    {
        FacePtr face = NewFace();
        face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, 360, 360));
        ASSERT_EQ(BuildFillStripesForFace(*face, *Torus(10.0, 1.0), p), 0);
        EXPECT_EQ(face->gridCountU, 9);
        EXPECT_EQ(face->gridCountV, 9);
        EXPECT_EQ(face->fillStripes.size, 1u);
    }
    for (const std::uint32_t options : {1u, 0x11u}) {
        // Bit 0x10 picks the adaptive sections, which make no section at
        // the first record of a one-span box.
        FacePtr face = NewFace();
        face->loopStripes.Append(RectangleLoop(*face->pool, 1, 0, 1.9, 1));
        RkGraphicParameters q = Parameters(40.0, 0.01);
        q.Options = options;
        ASSERT_EQ(BuildFillStripesForFace(*face, *StraightFillet(5), q), 0);
        EXPECT_EQ(SectionParameters(*face), options == 1u ? std::vector<float>{} : std::vector<float>{1.45f});
        EXPECT_EQ(face->gridCountU, options == 1u ? 5 : 1);
    }
}

TEST(BuildFillStripes, BoxesOfAClosedFaceAreMovedOntoTheDomainBeyondItsSlack) {
    const SurfacePtr sphere = Sphere(1.0);
    FacePtr face = NewFace(true);
    auto& closed = static_cast<RkSolidFaceTessDataLClosed&>(*face);
    // The last entry of each stripe is not counted.
    RkArrayOfStripes first;
    first.stripes.Append(StripeOf(*face->pool, {{-5e-7, -90.5}, {360.5, 10}, {500, 500}}));
    closed.closedLoopStripes.Append(first);
    closed.closedLoopStripes.Append(RectangleLoop(*face->pool, 10, 10, 20, 20));
    closed.outerPolygonIndices.Append(0);
    closed.outerPolygonIndices.Append(1);
    RkgArray<Box2> boxes;
    ASSERT_EQ(ComputeStripeUVBoxes(*face, *sphere, boxes), 0);
    ASSERT_EQ(boxes.size, 2u);
    EXPECT_EQ(boxes.data[0].min.x, static_cast<double>(-5e-7f)) << "within 1e-6: kept";
    EXPECT_EQ(boxes.data[0].max.x, 360.0);
    EXPECT_EQ(boxes.data[0].min.y, -90.0);
    EXPECT_EQ(boxes.data[0].max.y, 10.0);
    EXPECT_EQ(boxes.data[1].min.x, 10.0);
    EXPECT_EQ(boxes.data[1].max.y, 20.0);

    // The open face's one box over every loop.
    FacePtr open = FaceWithLoops(3, 20.0);
    ASSERT_EQ(ComputeStripeUVBoxes(*open, *sphere, boxes), 0);
    ASSERT_EQ(boxes.size, 1u);
    EXPECT_EQ(boxes.data[0].min.x, 0.0);
    EXPECT_EQ(boxes.data[0].max.x, 360.0);
    EXPECT_EQ(boxes.data[0].max.y, 20.0);

    closed.outerPolygonIndices.Append(7);
    EXPECT_EQ(ComputeStripeUVBoxes(*face, *sphere, boxes), -1) << "no polygon at 7";
}

TEST(BuildFillStripes, ALoopUVThatIsNotFiniteIsRefused) {
    for (const double bad : {std::nan(""), HUGE_VAL}) {
        FacePtr face = NewFace();
        RkArrayOfStripes loop;
        loop.stripes.Append(StripeOf(*face->pool, {{0, 0}, {bad, 1}, {2, 2}, {0, 0}}));
        face->loopStripes.Append(loop);
        EXPECT_EQ(BuildFillStripesForFace(*face, *Sphere(1.0), Parameters(40.0, 0.01)), -1) << bad;
        EXPECT_EQ(BuildFillStripesForFace(*face, *FlatExtrusion(), Parameters(40.0, 0.01)), -1) << bad;
        EXPECT_EQ(face->fillStripes.size, 0u);
    }
}

TEST(BuildFillStripes, AFaceWithoutLoopEntriesHasNothingToFill) {
    FacePtr face = NewFace();
    ASSERT_EQ(BuildFillStripesForFace(*face, *Sphere(1.0), Parameters(40.0, 0.01)), 0);
    EXPECT_EQ(face->fillStripes.size, 0u);
    EXPECT_EQ(face->pool->Coordinates.size, 0u);
    EXPECT_EQ(face->gridCountU, 65534) << "as for a box without extent";
}

TEST(BuildFillStripes, BlendsNotAlongTheirSpinesAreFilledOnTheAdaptiveGrid) {
    {
        // Bent across only: the cells follow the bend, and no line runs
        // inside along the straight spine, the loops carrying the bend.
        const SurfacePtr blend = StraightFillet(5);
        ASSERT_EQ(blend->SwapUV(), 0);
        FacePtr face = NewFace();
        face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, 1, 4));
        ASSERT_EQ(BuildFillStripesForFace(*face, *blend, Parameters(40.0, 0.01)), 0);
        EXPECT_EQ(face->fillStripes.size, 0u);
        EXPECT_GT(face->gridCountU, 1) << "the cells follow the bend";
        EXPECT_EQ(face->gridCountV, 1);
    }
    {
        // Bent both ways: points strictly inside the box, every one the
        // fillet's point at its UV.
        const SurfacePtr blend = TurningFillet();
        ASSERT_EQ(blend->SwapUV(), 0);
        FacePtr face = NewFace();
        face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, 1, kPi));
        ASSERT_EQ(BuildFillStripesForFace(*face, *blend, Parameters(40.0, 0.01)), 0);
        ASSERT_GT(face->fillStripes.size, 0u);
        EXPECT_NE(face->gridCountV, 5) << "not the record count of the section fill";
        std::uint32_t points = 0;
        for (std::uint32_t a = 0; a < face->fillStripes.size; ++a) {
            for (std::uint32_t s = 0; s < face->fillStripes.data[a].stripes.size; ++s) {
                const RkStripe& line = *face->fillStripes.data[a].stripes.data[s];
                for (std::uint32_t i = 0; i < line.pointIndices.size; ++i, ++points) {
                    const Point3 p = PoolPoint(*face->pool, line.pointIndices.data[i]);
                    const UVFloatPair& uv = line.uvs.data[i];
                    EXPECT_GT(uv.u, 0.0f);
                    EXPECT_LT(uv.u, 1.0f);
                    EXPECT_GT(uv.v, 0.0f);
                    EXPECT_LT(uv.v, static_cast<float>(kPi));
                    Point3 q;
                    ASSERT_EQ(blend->EvaluatePoint(Point2(uv.u, uv.v), q), 0);
                    EXPECT_NEAR(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), 0.0, 1e-5) << "on the fillet";
                }
            }
        }
        EXPECT_GT(points, 0u);
    }
}

TEST(BuildFillStripes, AConeFaceOfThreeLoopsGetsItsGridCounts) {
    RkGraphicParameters p = Parameters(40.0, 0.01);
    FacePtr face = FaceWithLoops(3, 10.0);
    ASSERT_EQ(BuildFillStripesForFace(*face, *Cone(), p), 0);
    EXPECT_EQ(face->gridCountU, 1000);
    EXPECT_EQ(face->gridCountV, 1);
}
