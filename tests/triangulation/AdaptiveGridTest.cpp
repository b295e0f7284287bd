// The adaptive fill grid: every cell's two triangles, whichever diagonal the
// triangulation takes, within the chord height; lines that follow the bending
// of each direction on its own; and a face that cannot be sampled within the
// chord height flagged, never left coarser in silence.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "FillTestFaces.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "support/StubSurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/fill/FillAdaptiveGrid.h"
#include "triangulation/fill/FillGrids.h"

namespace {

using SurfacePtr = RkgCountedPtr<RkgSurface>;
using filltest::FacePtr;
using filltest::NewFace;

// The chord height is what the tests vary. The angle is the same throughout: 0.5 radian converted
// to degrees, about 28.65.
RkGraphicParameters Parameters(double chordHeight) {
    RkGraphicParameters p;
    p.ChordHeight = chordHeight;
    p.Angle = 0.5 * 180.0 / 3.14159265358979323846;
    return p;
}

// A knot vector with degree + 1 zeros followed by degree + 1 ones, which makes a single Bezier
// span. Degree 3 gives 0 0 0 0 1 1 1 1: eight knots, as four control points of degree 3 need.
RkgArray<double> Clamped(std::uint32_t degree) {
    RkgArray<double> knots;
    for (std::uint32_t i = 0; i <= degree; ++i)
        knots.Append(0.0);
    for (std::uint32_t i = 0; i <= degree; ++i)
        knots.Append(1.0);
    return knots;
}

// A bicubic Bezier patch over [0, 1]^2 whose heights are height(a, b).
template <class Height>
SurfacePtr Patch(Height height) {
    // The a index runs along u and is the outer loop. Control points evenly spaced at thirds make
    // x equal u and y equal v, so the patch is a height field over the unit square and only z
    // bends.
    RkgArray<Point3> net;
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            net.Append(Point3(a / 3.0, b / 3.0, height(a, b)));
        }
    }
    SurfacePtr out;
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, Clamped(3), Clamped(3), 3, 3, out), 0);
    return out;
}

double Distance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Distance from p to the foot of its projection. The search starts at the guess and falls back to
// a projection without one. The foot is a point of the surface, so the result can overstate the
// true distance but not understate it.
double SurfaceDistance(const RkgSurface& surface, const Point3& p, const Point2& guess) {
    std::uint8_t found = 0;
    SurfaceProjectionResult foot;
    Point3 q;
    if (surface.ProjectPointFrom(surface.GetDomain(), p, guess, nullptr, 0, found, foot) == 0 && found != 0 &&
        surface.EvaluatePoint(foot.uv, q) == 0) {
        return Distance(p, q);
    }
    Point2 uv;
    if (surface.ProjectPoint(p, uv, 0) == 0 && surface.EvaluatePoint(uv, q) == 0) {
        return Distance(p, q);
    }
    // When both projections fail, infinity makes the caller's bound fail, where a small number
    // would hide the missing answer.
    return std::numeric_limits<double>::infinity();
}

// The status is checked with EXPECT because a function returning a value cannot use a fatal
// assertion; a failed evaluation is still reported as a test failure.
Point3 At(const RkgSurface& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface.EvaluatePoint(Point2(u, v), p), 0);
    return p;
}

// Equal weights: two points give the midpoint of a side or diagonal, three the centroid of a
// triangle.
Point3 Mean(std::initializer_list<Point3> points) {
    Point3 m;
    for (const Point3& p : points) {
        m = Point3(m.x + p.x / points.size(), m.y + p.y / points.size(), m.z + p.z / points.size());
    }
    return m;
}

// Sets keep the values sorted and distinct, so neighbouring entries bound a cell and the many
// points on one grid line count once. This relies on points of one line having exactly the same
// float value.
struct GridLines {
    std::set<float> us;
    std::set<float> vs;
};

// The grid's lines in each direction, the box's sides added.
GridLines LinesOf(const RkSolidFaceTessData& face, const Box2& box) {
    GridLines lines;
    // The stripes carry the points inside the box, so its sides have to be added. They are cast to
    // float to compare equal with stored values. A face without stripes gives two lines a
    // direction, that is one cell.
    lines.us = {static_cast<float>(box.min.x), static_cast<float>(box.max.x)};
    lines.vs = {static_cast<float>(box.min.y), static_cast<float>(box.max.y)};
    for (std::uint32_t a = 0; a < face.fillStripes.size; ++a) {
        const RkArrayOfStripes& array = face.fillStripes.data[a];
        for (std::uint32_t s = 0; s < array.stripes.size; ++s) {
            const RkStripe& stripe = *array.stripes.data[s];
            for (std::uint32_t i = 0; i < stripe.uvs.size; ++i) {
                lines.us.insert(stripe.uvs.data[i].u);
                lines.vs.insert(stripe.uvs.data[i].v);
            }
        }
    }
    return lines;
}

TEST(AdaptiveGrid, EveryCellsTrianglesHoldTheChordHeightWhicheverDiagonal) {
    const Box2 box(Point2(0, 0), Point2(1, 1));
    const struct {
        const char* name;
        SurfacePtr surface;
    } cases[] = {
        {"bump", Patch([](int a, int b) { return (a == 1 || a == 2) && (b == 1 || b == 2) ? 0.6 : 0.0; })},
        {"saddle", Patch([](int a, int b) { return 0.8 * (a / 3.0 - 0.5) * (b / 3.0 - 0.5) * 4.0; })},
        {"wave", Patch([](int a, int b) { return 0.4 * ((a + b) % 2 == 0 ? 1.0 : -1.0); })},
    };
    // Two chord heights a factor of ten apart, so a grid with a fixed number of lines would not do
    // for both.
    for (const auto& c : cases) {
        for (const double h : {0.01, 0.001}) {
            SCOPED_TRACE(std::string(c.name) + " h " + std::to_string(h));
            FacePtr face = NewFace();
            ASSERT_EQ(FillAdaptiveGrid(*c.surface, box, Parameters(h), *face), 0);
            // The grid must claim to hold the chord height; the measurements below then check that
            // claim.
            EXPECT_EQ(face->coarserThanChordHeight, 0);
            const GridLines lines = LinesOf(*face, box);
            const std::vector<float> us(lines.us.begin(), lines.us.end());
            const std::vector<float> vs(lines.vs.begin(), lines.vs.end());
            // More than two lines means at least one besides the two sides of the box, so the
            // loops below measure a real grid.
            ASSERT_GT(us.size(), 2u);
            ASSERT_GT(vs.size(), 2u);
            double worst = 0.0;
            for (std::size_t i = 0; i + 1 < us.size(); ++i) {
                for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
                    const Point3 p00 = At(*c.surface, us[i], vs[j]);
                    const Point3 p10 = At(*c.surface, us[i + 1], vs[j]);
                    const Point3 p01 = At(*c.surface, us[i], vs[j + 1]);
                    const Point3 p11 = At(*c.surface, us[i + 1], vs[j + 1]);
                    const Point2 centre((us[i] + us[i + 1]) / 2.0, (vs[j] + vs[j + 1]) / 2.0);
                    // Midpoints of both diagonals, centroids of the two triangles each diagonal
                    // makes, and midpoints of two sides. Inside the grid the other two sides
                    // belong to the next cells. The distance is measured to the projected foot,
                    // with the cell's centre as the starting guess.
                    for (const Point3& test :
                         {Mean({p00, p11}), Mean({p10, p01}), Mean({p00, p10, p11}), Mean({p00, p11, p01}),
                          Mean({p00, p10, p01}), Mean({p10, p11, p01}), Mean({p00, p10}), Mean({p00, p01})}) {
                        worst = std::max(worst, SurfaceDistance(*c.surface, test, centre));
                    }
                }
            }
            // The worst value of the whole grid is compared, so a single bad cell fails the case.
            EXPECT_LE(worst, h);
        }
    }
}

// The largest distance, taken at the surface's point of the same UV, of the
// diagonal and side midpoints and the four triangle centroids of the cells of
// an even n x n grid over [0, 1]^2.
double EvenGridError(const RkgSurface& surface, int n) {
    // Distance at equal UV is never less than the distance to the nearest surface point, so this
    // measure is stricter than the projection used above and can only raise the number of even
    // cells it asks for.
    double worst = 0.0;
    const auto uv = [n](int k) { return static_cast<double>(k) / n; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const Point2 c00(uv(i), uv(j));
            const Point2 c10(uv(i + 1), uv(j));
            const Point2 c01(uv(i), uv(j + 1));
            const Point2 c11(uv(i + 1), uv(j + 1));
            const Point3 p00 = At(surface, c00.x, c00.y);
            const Point3 p10 = At(surface, c10.x, c10.y);
            const Point3 p01 = At(surface, c01.x, c01.y);
            const Point3 p11 = At(surface, c11.x, c11.y);
            // Each UV is the mean of the corners' UVs, matching the mean of their points. The
            // triangle p00, p11, p01 has u values 0, 1, 0 and v values 0, 1, 1 for n = 1, which
            // gives (1/3, 2/3).
            const struct {
                Point2 uv;
                Point3 mean;
            } tests[] = {
                {Point2((c00.x + c11.x) / 2, (c00.y + c11.y) / 2), Mean({p00, p11})},
                {Point2((c10.x + c01.x) / 2, (c10.y + c01.y) / 2), Mean({p10, p01})},
                {Point2((c00.x + c10.x) / 2, c00.y), Mean({p00, p10})},
                {Point2(c00.x, (c00.y + c01.y) / 2), Mean({p00, p01})},
                {Point2((2 * c00.x + c11.x) / 3, (c00.y + 2 * c11.y) / 3), Mean({p00, p11, p01})},
                {Point2((c00.x + 2 * c11.x) / 3, (2 * c00.y + c11.y) / 3), Mean({p00, p10, p11})},
                {Point2((2 * c00.x + c11.x) / 3, (2 * c00.y + c11.y) / 3), Mean({p00, p10, p01})},
                {Point2((c00.x + 2 * c11.x) / 3, (c00.y + 2 * c11.y) / 3), Mean({p10, p11, p01})},
            };
            for (const auto& t : tests) {
                worst = std::max(worst, Distance(At(surface, t.uv.x, t.uv.y), t.mean));
            }
        }
    }
    return worst;
}

// The lines go where the surface needs them rather than at whole multiples
// of a first guess: no more cells than 1.2 times the fewest even n x n cells
// that hold the chord height.
TEST(AdaptiveGrid, ItsCellsAreNearTheFewestEvenCellsThatHold) {
    const Box2 box(Point2(0, 0), Point2(1, 1));
    const struct {
        const char* name;
        SurfacePtr surface;
        double h;
    } cases[] = {
        {"bump at 0.001", Patch([](int a, int b) { return (a == 1 || a == 2) && (b == 1 || b == 2) ? 0.6 : 0.0; }),
         0.001},
        {"bump at 0.0003", Patch([](int a, int b) { return (a == 1 || a == 2) && (b == 1 || b == 2) ? 0.6 : 0.0; }),
         0.0003},
        {"saddle at 0.002", Patch([](int a, int b) { return 0.8 * (a / 3.0 - 0.5) * (b / 3.0 - 0.5) * 4.0; }), 0.002},
        {"wave at 0.005", Patch([](int a, int b) { return 0.4 * ((a + b) % 2 == 0 ? 1.0 : -1.0); }), 0.005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fewest = 1;
        // Counting up by one finds the smallest n that holds, even if the error does not fall
        // steadily as n grows. The limit of 400 ends the search for a surface that never gets
        // there.
        while (fewest < 400 && EvenGridError(*c.surface, fewest) > c.h) {
            ++fewest;
        }
        FacePtr face = NewFace();
        ASSERT_EQ(FillAdaptiveGrid(*c.surface, box, Parameters(c.h), *face), 0);
        EXPECT_EQ(face->coarserThanChordHeight, 0);
        const GridLines lines = LinesOf(*face, box);
        // Cells are one fewer than lines in each direction, since both sides of the box are among
        // the lines.
        const double cells = static_cast<double>(lines.us.size() - 1) * static_cast<double>(lines.vs.size() - 1);
        // The bound is on the product, so directions may differ: if 10 x 10 even cells are the
        // fewest, 8 x 15 = 120 cells still pass.
        EXPECT_LE(cells, 1.2 * fewest * fewest) << lines.us.size() - 1 << " x " << lines.vs.size() - 1 << " against "
                                                << fewest << " x " << fewest;
    }
}

TEST(AdaptiveGrid, EachDirectionFollowsItsOwnBending) {
    const Box2 box(Point2(0, 0), Point2(1, 1));
    // Bent along u only (an arch), straight along v: u is cut finely, v not
    // at all, so no point lies inside (the loops along u carry the arch).
    const SurfacePtr arch = Patch([](int a, int) { return a == 1 || a == 2 ? 0.5 : 0.0; });
    FacePtr face = NewFace();
    ASSERT_EQ(FillAdaptiveGrid(*arch, box, Parameters(0.001), *face), 0);
    // With one row of cells, all grid points lie on the sides v = 0 and v = 1. The cut along u can
    // therefore be read from gridCountU only, not from the stripes.
    EXPECT_EQ(face->fillStripes.size, 0u);
    EXPECT_GE(face->gridCountU, 16);
    EXPECT_EQ(face->gridCountV, 1);
    // Bent both ways, but far more along v: more rows than columns.
    const SurfacePtr ridge =
        Patch([](int a, int b) { return (b == 1 || b == 2 ? 0.6 : 0.0) + (a == 1 || a == 2 ? 0.05 : 0.0); });
    FacePtr both = NewFace();
    ASSERT_EQ(FillAdaptiveGrid(*ridge, box, Parameters(0.001), *both), 0);
    const GridLines lines = LinesOf(*both, box);
    // These are line counts with the box's sides included: 5 lines along u call for at least 11
    // along v.
    EXPECT_GT(lines.vs.size(), 2 * lines.us.size());
    // The stored counts are cells, not lines, and must agree with the lines found in the stripes.
    EXPECT_EQ(both->gridCountU, lines.us.size() - 1);
    EXPECT_EQ(both->gridCountV, lines.vs.size() - 1);
}

TEST(AdaptiveGrid, AGridThatCannotHoldTheChordHeightIsFlagged) {
    const SurfacePtr bump = Patch([](int a, int b) { return (a == 1 || a == 2) && (b == 1 || b == 2) ? 0.6 : 0.0; });
    const Box2 box(Point2(0, 0), Point2(1, 1));
    // 1e-9 of a unit patch needs far more than 1000 lines a direction.
    FacePtr tight = NewFace();
    // Status 0 although the chord height is missed: a caller learns of the coarser grid from the
    // flag alone.
    ASSERT_EQ(FillAdaptiveGrid(*bump, box, Parameters(1e-9), *tight), 0);
    EXPECT_EQ(tight->coarserThanChordHeight, 1);
    const GridLines lines = LinesOf(*tight, box);
    // The cap of 1000 lines a direction includes the two sides of the box.
    EXPECT_LE(lines.us.size(), 1000u);
    EXPECT_LE(lines.vs.size(), 1000u);

    // A surface that gives no finite point: nothing to trust, flagged.
    struct Broken : palvex::test::StubSurface {
        // Flat up to u = 0.6 and not a number beyond it, while the status still says success, so
        // the fault shows in the values alone. All (order + 1)^2 entries are filled, 4 of them for
        // order 1, so derivative requests meet the bad values too.
        std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double*, std::uint8_t, Point3* grid,
                              std::uint8_t, std::uint8_t) const override {
            for (std::uint32_t k = 0; k < (order + 1) * (order + 1); ++k) {
                grid[k] = uv.x > 0.6 ? Point3(std::nan(""), 0, 0) : Point3(uv.x, uv.y, 0);
            }
            return 0;
        }
        void GetDomain(Box2& out) const override { out = Box2(Point2(0, 0), Point2(1, 1)); }
        RkgSurface* CreateCopy() const override { return nullptr; }
    };
    // The counted pointer owns the stub, which CreateCopy refuses to duplicate.
    const RkgCountedPtr<RkgSurface> broken(new Broken);
    FacePtr face = NewFace();
    ASSERT_EQ(FillAdaptiveGrid(*broken, box, Parameters(0.01), *face), 0);
    EXPECT_EQ(face->coarserThanChordHeight, 1);
    // Here no stripes are left at all, unlike the too tight bump, which still gets a grid within
    // the cap.
    EXPECT_EQ(face->fillStripes.size, 0u);

    // The closed-form grids flag a grid past their line limit too.
    SurfacePtr sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 1.0, sphere), 0);
    // On a unit sphere a chord of angle t has height about t * t / 8. For 0.01 that is about 0.28
    // radian, some 22 steps around; for 1e-9 it is about 9e-5 radian, some 70000 steps, far past
    // the limit.
    for (const double h : {0.01, 1e-9}) {
        FacePtr onSphere = NewFace();
        ASSERT_EQ(FillSphereGrid(*sphere, sphere->GetDomain(), Parameters(h), *onSphere), 0);
        EXPECT_EQ(onSphere->coarserThanChordHeight, h < 1e-6 ? 1 : 0) << h;
    }

    // Bad calls change nothing.
    FacePtr empty = NewFace();
    // The box has no width along u, and the next call asks for a chord height of zero. Both are
    // refused with -1 and leave the face as it was, with the flag still 0, whereas a grid that is
    // merely too coarse returns 0 and sets the flag.
    EXPECT_EQ(FillAdaptiveGrid(*bump, Box2(Point2(0, 0), Point2(0, 1)), Parameters(0.01), *empty), -1);
    EXPECT_EQ(FillAdaptiveGrid(*bump, box, Parameters(0.0), *empty), -1);
    EXPECT_EQ(empty->fillStripes.size, 0u);
    EXPECT_EQ(empty->coarserThanChordHeight, 0);
}

}  // namespace
