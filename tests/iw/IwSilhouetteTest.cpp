// Silhouettes of toolkit surfaces: the sub-domain a walk takes next, the
// lines where the normal turns perpendicular to the view on a rational
// cylinder, and the arguments refused.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "IwSurfaceFixtures.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkContext.h"

namespace {

// Takes ownership of each curve a silhouette call hands out, so a fatal assertion that leaves a
// test early still frees them. Null entries are skipped because CurvesAreAppended puts one in on
// purpose. Each test declares it after the context, so the curves are destroyed before the context
// they were made in.
struct Curves {
    IwTA<IwCurve*> curves, uvCurves;
    ~Curves() {
        for (IwTA<IwCurve*>* list : {&curves, &uvCurves})
            for (std::uint32_t i = 0; i < list->GetSize(); ++i)
                if ((*list)[i] != nullptr) (*list)[i]->Destroy(1);
    }
};

struct SurfaceHolder {
    IwBSplineSurface* surface = nullptr;
    SurfaceHolder(IwContext* context, const IwBSplineSurfaceDefinition& d) {
        // A constructor cannot hold a fatal assertion, as those return from the function. A failed
        // creation is only recorded here, and each test then checks surface for null before using
        // it.
        EXPECT_EQ(IwBSplineSurface::CreateFromKnots(context, d, surface), 1000U);
    }
    ~SurfaceHolder() {
        if (surface != nullptr) surface->Destroy(1);
    }
};

TEST(IwSurfaceNextUVSubDomain, RunsFromTheCornerToTheNaturalMaximum) {
    IwRkContext context(0, 0, 0, 0);
    const SurfaceHolder holder(&context, iwtest::Bicubic(false));
    ASSERT_NE(holder.surface, nullptr);
    const IwSurface& s = *holder.surface;
    const IwExtent2d n = s.GetNaturalUVDomain();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The natural domain is u in [0, 3] and v in [-1, 2], so the inner corner (1.2, 0) must give
    // [1.2, 3] x [0, 2]. The accepted rows differ in direction, even a zero one, yet the result
    // always runs from the corner to the maximum. At the maximum corner that leaves a domain of no
    // length, which still counts as success.
    const struct Row {
        const char* name;
        IwVector2d corner, direction;
        std::uint32_t status;
        IwExtent2d expected;
    } rows[] = {
        {"minimum corner", {n.u.min, n.v.min}, {1, 1}, 1000, n},
        {"inner corner", {1.2, 0.0}, {0.3, 0.7}, 1000, {{1.2, n.u.max}, {0.0, n.v.max}}},
        {"maximum corner", {n.u.max, n.v.max}, {0, 0}, 1000, {{n.u.max, n.u.max}, {n.v.max, n.v.max}}},
        {"corner outside", {n.u.max + 1.0, n.v.min}, {1, 1}, 1007, {}},
        {"direction not finite", {n.u.min, n.v.min}, {nan, 1}, 1007, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The value -7 is no expected bound, so a call that reports 1000 without writing d fails
        // the comparison. After a refusal the content of d is not checked.
        IwExtent2d d{{-7, -7}, {-7, -7}};
        EXPECT_EQ(s.GetNextUVSubDomain(row.corner, row.direction, 3, d), row.status);
        if (row.status == 1000) {
            EXPECT_EQ(d, row.expected);
        }
    }
}

// The x, y of a 3D curve's samples all on the vertical line through the
// point, and its UV curve on the surface's point there.
void ExpectOnVerticalLine(const IwSurface& surface, const IwCurve& curve, const IwCurve& uv, double x, double y) {
    const IwExtent1d range = curve.GetInterval();
    // Seventeen samples, both ends included. The 3D curve and its UV curve are read at the same t,
    // so they must share their parametrisation and not only their shape.
    for (int k = 0; k <= 16; ++k) {
        const double t = range.min + range.GetLength() * k / 16.0;
        IwVector3d p{}, q{}, s{};
        ASSERT_EQ(curve.EvaluatePoint(t, p), 1000U);
        ASSERT_EQ(uv.EvaluatePoint(t, q), 1000U);
        ASSERT_EQ(surface.EvaluatePoint(IwVector2d{q.x, q.y}, s), 1000U);
        EXPECT_NEAR(p.x, x, 0.01);
        EXPECT_NEAR(p.y, y, 0.01);
        // This ties the UV curve to the 3D curve: the surface point at the UV sample has to meet
        // the curve's own point. The x and y checks above look at the 3D curve alone.
        EXPECT_LT((p - s).Length(), 0.02);
    }
}

TEST(IwSurfaceSilhouetteCurves, LinesOfACylinderInsideTheDomain) {
    IwRkContext context(0, 0, 0, 0);
    // u turns once about Z over [0, 1] from +x, z over [0, 2].
    const SurfaceHolder holder(&context, iwtest::Cylinder(1.0, 2.0));
    ASSERT_NE(holder.surface, nullptr);
    const IwSurface& s = *holder.surface;
    // The cylinder's normal is radial, so a view along x is perpendicular to it where x = 0, at y
    // = 1 and y = -1. The view (-2, 0, 0) shows that neither its length nor its sign matters. The
    // part u in [0, 0.4] holds only the line at y = 1, and [0.5, 1] only the one at y = -1.
    const struct Row {
        const char* name;
        IwVector3d view;
        IwExtent2d domain;
        // The vertical lines (x, y) expected, in no order.
        std::vector<std::pair<double, double>> lines;
    } rows[] = {
        // Seen along y the lines are at x = +-1; the one at x = 1 is the
        // domain's seam border and cuts nothing.
        {"along y, whole turn", {0, 1, 0}, {{0, 1}, {0, 2}}, {{-1, 0}}},
        {"along x, whole turn", {-2, 0, 0}, {{0, 1}, {0, 2}}, {{0, 1}, {0, -1}}},
        {"along x, first part", {1, 0, 0}, {{0, 0.4}, {0, 2}}, {{0, 1}}},
        {"along x, lower half in z", {1, 0, 0}, {{0.5, 1}, {0, 1}}, {{0, -1}}},
        // Seen along its axis the whole cylinder is silhouette: no line to
        // cut along.
        {"along z", {0, 0, 1}, {{0, 1}, {0, 2}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Curves out;
        ASSERT_EQ(s.CreateSilhouetteCurves(&context, row.domain, row.view, 0, 0.01, 0.017, out.curves, out.uvCurves),
                  1000U);
        ASSERT_EQ(out.curves.GetSize(), row.lines.size());
        ASSERT_EQ(out.uvCurves.GetSize(), row.lines.size());
        // Marks the expected lines already claimed. Together with the equal counts this makes the
        // match one to one; without it, two copies of one line would pass for two different lines.
        std::vector<bool> met(row.lines.size(), false);
        for (std::uint32_t i = 0; i < out.curves.GetSize(); ++i) {
            IwVector3d start{};
            ASSERT_EQ(out.curves[i]->EvaluatePoint(out.curves[i]->GetInterval().min, start), 1000U);
            std::size_t k = 0;
            // Looks for the first unclaimed line at the curve's start point. A curve starting at
            // (0, -1) passes over the expected (0, 1), since y differs by 2, and stops at k = 1.
            // If nothing fits, k ends at the size, and the assertion below stops the test before
            // met[k] is written.
            while (k < row.lines.size() &&
                   (met[k] || std::fabs(start.x - row.lines[k].first) > 0.01 ||
                    std::fabs(start.y - row.lines[k].second) > 0.01))
                ++k;
            ASSERT_LT(k, row.lines.size()) << start.x << " " << start.y;
            met[k] = true;
            ExpectOnVerticalLine(s, *out.curves[i], *out.uvCurves[i], row.lines[k].first, row.lines[k].second);
            // Each line runs across the domain's z range.
            IwVector3d end{};
            ASSERT_EQ(out.curves[i]->EvaluatePoint(out.curves[i]->GetInterval().max, end), 1000U);
            // The absolute value leaves the curve free to run up or down. The expected height is
            // that of the row's domain: 1 for z in [0, 1], 2 for the others.
            EXPECT_NEAR(std::fabs(end.z - start.z), row.domain.v.GetLength(), 0.01);
        }
    }
}

TEST(IwSurfaceSilhouetteCurves, CurvesAreAppended) {
    IwRkContext context(0, 0, 0, 0);
    const SurfaceHolder holder(&context, iwtest::Cylinder(1.0, 2.0));
    ASSERT_NE(holder.surface, nullptr);
    Curves out;
    // A placeholder in one list only: the call must keep it and add its two lines behind it,
    // giving 3 curves but 2 UV curves. Entries of the two lists pair up by index only if both
    // start at the same length.
    out.curves.Add(nullptr);
    ASSERT_EQ(holder.surface->CreateSilhouetteCurves(&context, {{0, 1}, {0, 2}}, {1, 0, 0}, 0, 0.01, 0.017,
                                                     out.curves, out.uvCurves),
              1000U);
    ASSERT_EQ(out.curves.GetSize(), 3U);
    EXPECT_EQ(out.curves[0], nullptr);
    EXPECT_EQ(out.uvCurves.GetSize(), 2U);
}

TEST(IwSurfaceSilhouetteCurves, RefusedArguments) {
    IwRkContext context(0, 0, 0, 0);
    const SurfaceHolder holder(&context, iwtest::Cylinder(1.0, 2.0));
    ASSERT_NE(holder.surface, nullptr);
    const IwExtent2d whole{{0, 1}, {0, 2}};
    const double inf = std::numeric_limits<double>::infinity();
    // Each row spoils one argument of a call that succeeds in the test of the cylinder's lines, so
    // the status can be put down to that argument. A missing context gives 1006, every bad value
    // 1007.
    const struct Row {
        const char* name;
        IwContext* context;
        IwExtent2d domain;
        IwVector3d view;
        std::uint32_t option;
        double tolerance, angle;
        std::uint32_t status;
    } rows[] = {
        {"no context", nullptr, whole, {0, 1, 0}, 0, 0.01, 0.017, 1006},
        {"option", &context, whole, {0, 1, 0}, 1, 0.01, 0.017, 1007},
        {"inverted domain", &context, {{1, 0}, {0, 2}}, {0, 1, 0}, 0, 0.01, 0.017, 1007},
        {"flat domain", &context, {{0, 1}, {1, 1}}, {0, 1, 0}, 0, 0.01, 0.017, 1007},
        {"zero view", &context, whole, {0, 0, 0}, 0, 0.01, 0.017, 1007},
        {"infinite view", &context, whole, {inf, 0, 0}, 0, 0.01, 0.017, 1007},
        {"zero tolerance", &context, whole, {0, 1, 0}, 0, 0.0, 0.017, 1007},
        {"zero angle", &context, whole, {0, 1, 0}, 0, 0.01, 0.0, 1007},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Curves out;
        EXPECT_EQ(holder.surface->CreateSilhouetteCurves(row.context, row.domain, row.view, row.option, row.tolerance,
                                                         row.angle, out.curves, out.uvCurves),
                  row.status);
        // A refused call must leave both lists empty, so a caller has nothing to free after an
        // error.
        EXPECT_EQ(out.curves.GetSize(), 0U);
        EXPECT_EQ(out.uvCurves.GetSize(), 0U);
    }
}

}  // namespace
