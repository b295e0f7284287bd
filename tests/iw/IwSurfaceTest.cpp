// The toolkit's surfaces: exact evaluation against OpenCASCADE's B-spline
// surface, the pole order, the in-place changes of parametrisation with their
// notices, the plane's scale and swap, the offset surface, and the checks of
// B-spline data.

#include <gtest/gtest.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "IwSurfaceFixtures.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwOffsetSurface.h"
#include "iw/geometry/IwPlane.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkContext.h"

namespace {

// Keeps the event numbers in order of arrival, so a test can compare the whole sequence. In these
// tests a successful in-place change gives 3 then 4, a refused one 3 alone, and Destroy ends the
// list with 6. The object is ignored, so watch one surface per recorder.
struct Recorder : IwChangeObserver {
    std::vector<int> events;
    void ObjectChanged(const IwObject*, int event) override { events.push_back(event); }
};

IwVector3d V(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
IwVector3d V(const gp_Vec& v) { return {v.X(), v.Y(), v.Z()}; }
// The second argument is the reference. Its length divides the difference but is never taken below
// 1, so a vanishing derivative is compared absolutely instead of being divided by nearly zero. A
// difference of 2e-10 against a vector of length 200 counts as 1e-12; against the zero vector it
// counts as 2e-10.
double Relative(const IwVector3d& a, const IwVector3d& b) { return (a - b).Length() / std::max(1.0, b.Length()); }

// Builds a surface that the caller must Destroy; the context may be null. A status other than 1000
// is recorded as a failure and the pointer is still returned, because gtest's ASSERT macros cannot
// be used in a function with a return value. Callers that go on regardless rely on valid data.
IwBSplineSurface* Make(IwContext* context, const IwBSplineSurfaceDefinition& d) {
    IwBSplineSurface* s = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateFromKnots(context, d, s), 1000U);
    return s;
}

// Builds the same surface in OpenCASCADE from the same definition, so the toolkit's evaluation is
// measured against an independent one. The handle counts references, so the result needs no
// Destroy.
Handle(Geom_BSplineSurface) Reference(const IwBSplineSurfaceDefinition& d) {
    const int nu = static_cast<int>(d.GetPoleCount(0)), nv = static_cast<int>(d.GetPoleCount(1));
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            // The definition stores the poles in one row with v running fastest, while
            // OpenCASCADE's arrays count from 1. With five poles along v, entry 7 is i = 1, j = 2
            // and lands at (2, 3).
            const IwVector3d& p = d.poles[static_cast<std::uint32_t>(i * nv + j)];
            poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
            // An empty weight array means a polynomial surface. The 1.0 put in here is then not
            // used, since the constructor without weights is chosen below.
            weights(i + 1, j + 1) = d.weights.GetSize() ? d.weights[static_cast<std::uint32_t>(i * nv + j)] : 1.0;
        }
    // The knots are copied as distinct values beside their multiplicities, which is how both
    // libraries take them; only the index base changes from 0 to 1.
    const auto array = [](const IwTA<double>& k) {
        TColStd_Array1OfReal a(1, static_cast<int>(k.GetSize()));
        for (std::uint32_t i = 0; i < k.GetSize(); ++i) a(static_cast<int>(i) + 1) = k[i];
        return a;
    };
    const auto ints = [](const IwTA<std::uint32_t>& m) {
        TColStd_Array1OfInteger a(1, static_cast<int>(m.GetSize()));
        for (std::uint32_t i = 0; i < m.GetSize(); ++i) a(static_cast<int>(i) + 1) = static_cast<int>(m[i]);
        return a;
    };
    if (d.weights.GetSize() == 0)
        return new Geom_BSplineSurface(poles, array(d.knotsU), array(d.knotsV), ints(d.multiplicitiesU),
                                       ints(d.multiplicitiesV), static_cast<int>(d.degreeU),
                                       static_cast<int>(d.degreeV));
    return new Geom_BSplineSurface(poles, weights, array(d.knotsU), array(d.knotsV), ints(d.multiplicitiesU),
                                   ints(d.multiplicitiesV), static_cast<int>(d.degreeU), static_cast<int>(d.degreeV));
}

// The largest relative difference of the point and the partials up to order
// 2 per direction between two surfaces over a grid of the first's domain.
double WorstDifference(const IwSurface& a, const IwSurface& b, std::uint32_t order = 2) {
    // The same uv goes to both surfaces, so the second must share the first's parametrisation and
    // cover its domain. The 13 by 13 samples include the domain's edges.
    const IwExtent2d dom = a.GetUVDomain();
    double worst = 0.0;
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j) {
            const IwVector2d uv{dom.u.min + dom.u.GetLength() * i / 12.0, dom.v.min + dom.v.GetLength() * j / 12.0};
            IwTA<IwVector3d> x, y;
            EXPECT_EQ(a.Evaluate(uv, order, order, false, false, x), 1000U);
            EXPECT_EQ(b.Evaluate(uv, order, order, false, false, y), 1000U);
            // Arrays of different length, or empty ones, cannot be compared entry by entry. The
            // huge value makes any caller's bound fail instead of leaving a difference of 0 that
            // would pass.
            if (x.GetSize() != y.GetSize() || x.GetSize() == 0) return 1e300;
            for (std::uint32_t e = 0; e < x.GetSize(); ++e) worst = std::max(worst, Relative(x[e], y[e]));
        }
    return worst;
}

TEST(IwSurfaceKinds, IdsFollowTheClassChain) {
    IwRkContext context(0, 0, 0, 0);
    IwBSplineSurface* bspline = Make(&context, iwtest::Bicubic(false));
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(&context, IwAxis2Placement{}, plane), 1000U);
    IwOffsetSurface* offset = nullptr;
    // The offset takes the B-spline as its base, so the order of creation matters again at the
    // end, where the offset is destroyed before the surface it was built on.
    ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(&context, bspline, 1.0, offset), 1000U);
    struct Row {
        const IwSurface* surface;
        std::uint32_t id;
        // The accepted ids start with the surface's own and go on with those it also answers to;
        // four of them are shared by the three surfaces. The refused ids include those of the
        // sibling kinds, so an IsKindOf that always says yes would fail.
        std::vector<std::uint32_t> accepted, refused;
        bool analytic;
    };
    const Row rows[] = {
        {plane, 15011, {15011, 15002, 15001, 12061, 12060, 11001}, {14001, 15031, 15050}, true},
        {bspline, 15002, {15002, 15001, 12061, 12060, 11001}, {15011, 14001, 14033}, false},
        {offset, 15050, {15050, 15001, 12061, 12060, 11001}, {15002, 15011, 14001}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.surface->GetTypeId(), row.id);
        for (std::uint32_t id : row.accepted) EXPECT_TRUE(row.surface->IsKindOf(id)) << id;
        for (std::uint32_t id : row.refused) EXPECT_FALSE(row.surface->IsKindOf(id)) << id;
        EXPECT_EQ(row.surface->IsAnalytic(), row.analytic);
        EXPECT_EQ(row.surface->GetContext(), &context);
    }
    offset->Destroy(1);
    plane->Destroy(1);
    bspline->Destroy(1);
}

TEST(IwBSplineSurface, EvaluatesAsOpenCascadeDoesWithThePoleOrderAtTheCorners) {
    IwRkContext context(0, 0, 0, 0);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const IwBSplineSurfaceDefinition d = iwtest::Bicubic(rational);
        IwBSplineSurface* s = Make(&context, d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->IsRational(), rational);
        EXPECT_EQ(s->GetDegree(0), 3U);
        EXPECT_EQ(s->GetDegree(1), 3U);
        // The domain runs between the first and last distinct knots, u over [0, 3] and v over [-1,
        // 2]. Different ranges per direction let a mix-up of u and v show.
        EXPECT_EQ(s->GetUVDomain(), (IwExtent2d{{0.0, 3.0}, {-1.0, 2.0}}));
        const Handle(Geom_BSplineSurface) ref = Reference(d);
        double worst = 0.0;
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                const double u = 3.0 * i / 20.0, v = -1.0 + 3.0 * j / 20.0;
                IwTA<IwVector3d> x;
                // Order 3 in both directions asks for 4 · 4 = 16 entries, although D3 supplies
                // just the ten whose total order is at most 3. Entries such as 7, first order in u
                // and third in v, are counted but have no reference value here.
                ASSERT_EQ(s->Evaluate({u, v}, 3, 3, false, false, x), 1000U);
                ASSERT_EQ(x.GetSize(), 16U);
                gp_Pnt p;
                gp_Vec du, dv, duu, dvv, duv, duuu, dvvv, duuv, duvv;
                ref->D3(u, v, p, du, dv, duu, dvv, duv, duuu, dvvv, duuv, duvv);
                // Entry i · 4 + j: order i along u, j along v.
                const std::pair<int, IwVector3d> expected[] = {
                    {0, V(p)},     {4, V(du)},     {1, V(dv)},     {8, V(duu)},   {2, V(dvv)},
                    {5, V(duv)},   {12, V(duuu)}, {3, V(dvvv)},   {9, V(duuv)}, {6, V(duvv)}};
                // The index gives the two orders back: 9 = 2 · 4 + 1 is the second order in u and
                // first in v, hence duuv, while 6 = 1 · 4 + 2 is duvv. Swapping the two orders
                // would exchange these values and fail.
                for (const auto& [index, value] : expected)
                    worst = std::max(worst, Relative(x[static_cast<std::uint32_t>(index)], value));
                IwVector3d point;
                // The point alone has its own method, so it is checked separately, and against a
                // tighter bound than the derivatives get.
                ASSERT_EQ(s->EvaluatePoint({u, v}, point), 1000U);
                EXPECT_LT(Relative(point, V(p)), 1e-14);
            }
        EXPECT_LT(worst, 1e-12);
        // u index outer, v inner: the corners are the corner poles.
        struct Corner {
            IwVector2d uv;
            // Counts from 0 in the definition's row of poles, whereas i and j below count from 1
            // as OpenCASCADE does.
            std::uint32_t pole;
            int i, j;
        };
        // There are seven poles along u and five along v. The corner u = 3, v = -1 is therefore
        // entry 6 · 5 + 0 = 30, which OpenCASCADE calls (7, 1). If v were the outer index, that
        // corner would be entry 4.
        for (const Corner& c : {Corner{{0, -1}, 0, 1, 1}, Corner{{0, 2}, 4, 1, 5}, Corner{{3, -1}, 30, 7, 1},
                                Corner{{3, 2}, 34, 7, 5}}) {
            IwVector3d point;
            ASSERT_EQ(s->EvaluatePoint(c.uv, point), 1000U);
            EXPECT_LT(Relative(point, d.poles[c.pole]), 1e-14) << c.pole;
            EXPECT_LT(Relative(point, V(ref->Pole(c.i, c.j))), 1e-14) << c.pole;
        }
        s->Destroy(1);
    }
}

// At the double knot u = 1.6 the second u-derivative jumps; the first does not.
TEST(IwBSplineSurface, SideOfABreakIsHonouredAndFollowsAReversal) {
    // No context is passed: a surface can be built, changed and destroyed without one, but then
    // there is nothing to register an observer with.
    IwBSplineSurface* s = Make(nullptr, iwtest::Bicubic(true));
    IwTA<IwVector3d> left, right, below;
    // Orders 2 and 0 give three entries: the point, Su and Suu. The first flag picks the side of u
    // from which a break is approached, true meaning from below; the second flag does the same for
    // v and is not exercised here.
    ASSERT_EQ(s->Evaluate({1.6, 0.3}, 2, 0, true, false, left), 1000U);
    ASSERT_EQ(s->Evaluate({1.6, 0.3}, 2, 0, false, false, right), 1000U);
    // This parameter lies just inside the span below the break, so the flag has no bearing on it.
    // Its second derivative has to agree with the left value up to the small change over 1e-9,
    // which is why the bound is 1e-5 and not rounding level.
    ASSERT_EQ(s->Evaluate({1.6 - 1e-9, 0.3}, 2, 0, false, false, below), 1000U);
    // Without a real jump at 1.6 the two sides would agree and the checks on the flag would prove
    // nothing, so the jump itself is asserted.
    EXPECT_GT((left[2] - right[2]).Length(), 1e-3);
    EXPECT_LT((left[2] - below[2]).Length(), 1e-5);
    EXPECT_LT(Relative(left[1], right[1]), 1e-12);
    ASSERT_EQ(s->ReverseParameter(0), 1000U);
    IwTA<IwVector3d> reversedLeft;
    // Reversal over [0, 3] sends u to 3 - u, so the break moves to 1.4, and coming from the left
    // there means coming from the right before. The second derivative keeps its sign, as (-1)² =
    // 1, and can be compared with the old right value directly.
    ASSERT_EQ(s->Evaluate({3.0 - 1.6, 0.3}, 2, 0, true, false, reversedLeft), 1000U);
    EXPECT_LT(Relative(reversedLeft[2], right[2]), 1e-12);
    s->Destroy(1);
}

TEST(IwPlane, ParameterScaleAndSwap) {
    IwAxis2Placement placement;
    // The arguments are origin, X axis and Y axis. The plane is parallel to the world's YZ plane,
    // so its normal X × Y is the world's x direction.
    ASSERT_EQ(placement.Set({1, 2, 3}, {0, 1, 0}, {0, 0, 1}), 1000U);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(nullptr, placement, plane), 1000U);
    // A new plane is not infinite: its domain is this large box, which is also the limit for
    // ExtendDomain.
    EXPECT_EQ(plane->GetUVDomain(), (IwExtent2d{{-12345, 12345}, {-12345, 12345}}));
    ASSERT_EQ(plane->SetParameterScale(2.0, 0.5), 1000U);
    // At uv (1, 4) the scales give 1 · 2 = 2 along X and 4 · 0.5 = 2 along Y, so the point is (1,
    // 4, 5).
    const IwVector3d expected = placement.GetOrigin() + placement.GetXAxis() * 2.0 + placement.GetYAxis() * 2.0;
    IwVector3d p;
    ASSERT_EQ(plane->EvaluatePoint({1, 4}, p), 1000U);
    EXPECT_LT((p - expected).Length(), 1e-15);
    IwTA<IwVector3d> d;
    // Orders 1 and 1 give four entries at i · 2 + j: entry 2 is Su, entry 1 is Sv and entry 3 the
    // mixed partial, which vanishes on a plane.
    ASSERT_EQ(plane->Evaluate({1, 4}, 1, 1, false, false, d), 1000U);
    EXPECT_LT((d[2] - placement.GetXAxis() * 2.0).Length(), 1e-15);
    EXPECT_LT((d[1] - placement.GetYAxis() * 0.5).Length(), 1e-15);
    EXPECT_EQ(d[3], (IwVector3d{0, 0, 0}));

    ASSERT_EQ(plane->SwapUV(), 1000U);
    EXPECT_TRUE(plane->IsParametrisationSwapped());
    // The same point now has its parameters exchanged, (4, 1) instead of (1, 4).
    ASSERT_EQ(plane->EvaluatePoint({4, 1}, p), 1000U);
    EXPECT_LT((p - expected).Length(), 1e-15);
    double sx = 0, sy = 0;
    // The scales belong to the placement's axes and not to the parameter directions, so they still
    // read 2 and 0.5 after the swap, although u now runs along Y.
    plane->GetParameterScale(sx, sy);
    EXPECT_EQ(sx, 2.0);
    EXPECT_EQ(sy, 0.5);
    IwVector2d uv{};
    // The point is lifted 7 off the plane along its normal and must come back to the parameters of
    // its foot point, in the swapped order.
    ASSERT_EQ(plane->PointToUV(expected + placement.GetZAxis() * 7.0, uv), 1000U);
    EXPECT_NEAR(uv.x, 4.0, 1e-14);
    EXPECT_NEAR(uv.y, 1.0, 1e-14);
    // Swapped, the normal is Su × Sv = Y × X: the plane's Z turned over.
    IwVector3d n;
    ASSERT_EQ(plane->EvaluateNormal({0, 0}, false, false, n), 1000U);
    EXPECT_LT((n + placement.GetZAxis()).Length(), 1e-15);
    // A scale has to be positive. NaN is in the list because it fails every ordered comparison, so
    // a plain test for values at or below 0 would let it through.
    for (double bad : {0.0, -1.0, static_cast<double>(NAN)}) EXPECT_EQ(plane->SetParameterScale(bad, 1.0), 1007U);
    plane->Destroy(1);
}

// After reversals and reparametrisations the plane's placement and scale
// still describe its points, as the conversion back to RKGEOM reads them.
TEST(IwPlane, PlacementAbsorbsReversalAndShift) {
    IwAxis2Placement placement;
    ASSERT_EQ(placement.Set({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 1000U);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(nullptr, placement, plane), 1000U);
    ASSERT_EQ(plane->SetParameterScale(3.0, 1.0), 1000U);
    // Followed through for u: x = 3u on [0, 2] gives 0 to 6, reversal makes it x = 6 - 3u, and
    // mapping [0, 2] onto [10, 14] makes it x = 6 - 1.5(u - 10) = 21 - 1.5u. The placement read
    // back therefore has its origin at x = 21 and its X axis turned over.
    ASSERT_EQ(plane->RestrictDomain({{0, 2}, {0, 1}}), 1000U);
    ASSERT_EQ(plane->ReverseParameter(0), 1000U);
    ASSERT_EQ(plane->ReparametrizeWithDomain({{10, 14}, {0, 1}}), 1000U);
    IwAxis2Placement back;
    ASSERT_EQ(plane->GetPlacement(back), 1000U);
    double sx = 0, sy = 0;
    plane->GetParameterScale(sx, sy);
    for (const IwVector2d uv : {IwVector2d{10, 0}, IwVector2d{14, 1}, IwVector2d{11.5, 0.25}}) {
        IwVector3d p;
        ASSERT_EQ(plane->EvaluatePoint(uv, p), 1000U);
        // This is the plain formula a reader of placement and scale would use, without knowing
        // about the reversal or the shift. If either stayed hidden in the surface, the points
        // would differ.
        const IwVector3d q = back.GetOrigin() + back.GetXAxis() * (sx * uv.x) + back.GetYAxis() * (sy * uv.y);
        EXPECT_LT((p - q).Length(), 1e-12);
    }
    // u = 10 is the old u = 2 (x = 6), u = 14 the old 0.
    IwVector3d p;
    ASSERT_EQ(plane->EvaluatePoint({10, 0}, p), 1000U);
    EXPECT_LT((p - IwVector3d{6, 0, 1}).Length(), 1e-12);
    // The length of 6 along x is now spread over 4 parameter units, hence 1.5. The scale stays
    // positive; the reversal is carried by the axis.
    EXPECT_NEAR(sx, 1.5, 1e-15);
    // As a B-spline it is the bilinear patch over its domain.
    IwBSplineSurfaceDefinition d;
    ASSERT_EQ(plane->GetDefinition(d), 1000U);
    EXPECT_EQ(d.knotsU, (IwTA<double>{10, 14}));
    IwBSplineSurface* patch = Make(nullptr, d);
    // The comparison asks for second partials too, so both surfaces must return nine entries,
    // including the vanishing ones, even though the patch is linear in each direction.
    EXPECT_LT(WorstDifference(*plane, *patch), 1e-12);
    // A plane can be read as B-spline data but does not accept such data back, not even its own.
    EXPECT_EQ(plane->SetDefinition(d), 1007U);
    patch->Destroy(1);
    plane->Destroy(1);
}

// Each in-place change keeps the points where the map says, and the B-spline
// read back in toolkit parameters evaluates as the changed surface does.
TEST(IwBSplineSurface, InPlaceChangesMoveTheParametersOnly) {
    struct Row {
        const char* name;
        std::function<std::uint32_t(IwSurface&)> change;
        // The domain expected after the change; the sample points below are taken from it.
        IwExtent2d domain;
        // The old parameters of a new point.
        IwVector2d (*old)(const IwVector2d&);
    };
    // Reversing over [a, b] takes p to a + b - p, so u becomes 3 - u and v becomes -1 + 2 - v = 1
    // - v. The reparametrisation halves the distance from 10 for u and stretches [0, 1] threefold
    // for v. At new (12, 0.5) the old point is (1, 0.5).
    const Row rows[] = {
        {"reverse u", [](IwSurface& s) { return s.ReverseParameter(0); }, {{0, 3}, {-1, 2}},
         [](const IwVector2d& p) { return IwVector2d{3 - p.x, p.y}; }},
        {"reverse v", [](IwSurface& s) { return s.ReverseParameter(1); }, {{0, 3}, {-1, 2}},
         [](const IwVector2d& p) { return IwVector2d{p.x, 1 - p.y}; }},
        {"swap", [](IwSurface& s) { return s.SwapUV(); }, {{-1, 2}, {0, 3}},
         [](const IwVector2d& p) { return IwVector2d{p.y, p.x}; }},
        {"reparametrise", [](IwSurface& s) { return s.ReparametrizeWithDomain({{10, 16}, {0, 1}}); },
         {{10, 16}, {0, 1}}, [](const IwVector2d& p) { return IwVector2d{(p.x - 10) / 2, -1 + 3 * p.y}; }},
        {"swap, reverse u, reparametrise",
         [](IwSurface& s) {
             // After the swap the first direction is the old v on [-1, 2]. Reversing gives 1 - v,
             // and mapping onto [0, 1] leaves old v = 2 - 3s; the second direction is the old u
             // moved up by 5. The steps do not commute, and the first failing status is returned
             // without going on.
             std::uint32_t r = s.SwapUV();
             if (r == 1000) r = s.ReverseParameter(0);
             return r == 1000 ? s.ReparametrizeWithDomain({{0, 1}, {5, 8}}) : r;
         },
         {{0, 1}, {5, 8}}, [](const IwVector2d& p) { return IwVector2d{p.y - 5, 2 - 3 * p.x}; }},
    };
    IwRkContext context(0, 0, 0, 0);
    // Each row changes a copy, so this surface stays the reference for the rest of the rows. It is
    // held as const to keep it so, which is why the final Destroy needs a const_cast.
    const IwBSplineSurface* original = Make(&context, iwtest::Bicubic(true));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* copy = nullptr;
        ASSERT_EQ(original->Copy(&context, copy), 1000U);
        // Copy hands out the base type. The cast down holds because the copy of a B-spline surface
        // is one itself.
        auto* s = static_cast<IwBSplineSurface*>(copy);
        ASSERT_EQ(row.change(*s), 1000U);
        EXPECT_EQ(s->GetUVDomain(), row.domain);
        for (double a : {0.0, 0.3, 1.0})
            for (double b : {0.0, 0.55, 1.0}) {
                // The fractions take in both ends of each direction and one interior value, so an
                // error in the scale as well as in the shift of the map shows.
                const IwVector2d uv{row.domain.u.min + a * row.domain.u.GetLength(),
                                    row.domain.v.min + b * row.domain.v.GetLength()};
                IwVector3d p, q;
                ASSERT_EQ(s->EvaluatePoint(uv, p), 1000U);
                ASSERT_EQ(original->EvaluatePoint(row.old(uv), q), 1000U);
                EXPECT_LT(Relative(p, q), 1e-13);
            }
        // The definition must be expressed in the changed parameters, with swap, reversal and new
        // domain worked into knots and poles. Rebuilding from it and comparing derivatives catches
        // a partial conversion that the points alone could miss.
        IwBSplineSurfaceDefinition d;
        ASSERT_EQ(s->GetDefinition(d), 1000U);
        IwBSplineSurface* rebuilt = Make(&context, d);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(rebuilt->GetUVDomain(), row.domain);
        EXPECT_LT(WorstDifference(*s, *rebuilt), 1e-11);
        rebuilt->Destroy(1);
        s->Destroy(1);
    }
    const_cast<IwBSplineSurface*>(original)->Destroy(1);
}

// The closed-face seam relocation reads the data after an exchange of the
// directions: the first direction is the old second one, and two exchanges
// give the data back exactly.
TEST(IwBSplineSurface, SwappedDefinitionReadsTheOtherDirectionFirst) {
    const IwBSplineSurfaceDefinition d = iwtest::Bicubic(true);
    IwBSplineSurface* s = Make(nullptr, d);
    ASSERT_EQ(s->SwapUV(), 1000U);
    IwBSplineSurfaceDefinition t;
    ASSERT_EQ(s->GetDefinition(t), 1000U);
    EXPECT_EQ(t.knotsU, d.knotsV);
    EXPECT_EQ(t.multiplicitiesU, d.multiplicitiesV);
    EXPECT_EQ(t.knotsV, d.knotsU);
    // The swapped data has five rows of seven, the original seven rows of five. For i = 1, j = 2
    // the swapped entry 9 must be the original entry 11. Equality is exact, because an exchange
    // moves the numbers without computing with them.
    for (std::uint32_t i = 0; i < 5; ++i)
        for (std::uint32_t j = 0; j < 7; ++j) {
            EXPECT_EQ(t.poles[i * 7 + j], d.poles[j * 5 + i]);
            EXPECT_EQ(t.weights[i * 7 + j], d.weights[j * 5 + i]);
        }
    // Rotating the poles of the swapped data and setting it back, as the
    // relocation does, yields a surface whose own order is the swapped one.
    ASSERT_EQ(s->SetDefinition(t), 1000U);
    // The surface now holds the exchanged data as its own, so this swap brings back the original
    // order. Had SetDefinition left the earlier swap in force, the directions would come out
    // wrong.
    ASSERT_EQ(s->SwapUV(), 1000U);
    IwBSplineSurfaceDefinition back;
    ASSERT_EQ(s->GetDefinition(back), 1000U);
    EXPECT_EQ(back.poles, d.poles);
    EXPECT_EQ(back.weights, d.weights);
    EXPECT_EQ(back.knotsU, d.knotsU);
    s->Destroy(1);
}

TEST(IwBSplineSurface, BadDataGivesNoSurface) {
    struct Row {
        const char* name;
        // Damages a fresh copy of valid data in place, so each row tests its own fault.
        void (*spoil)(IwBSplineSurfaceDefinition&);
    };
    // Valid data has 7 by 5 poles, so with degree 3 the multiplicities must add up to 11 along u
    // and 9 along v. The row with {4, 2, 2, 4} breaks the sum with 12. The rows with {5, 1, 3} and
    // {4, 0, 3, 4} keep the sums, so a check of the sum alone would not catch them.
    const Row rows[] = {
        {"decreasing u knots", [](IwBSplineSurfaceDefinition& d) { d.knotsU[2] = 0.5; }},
        {"repeated distinct v knot", [](IwBSplineSurfaceDefinition& d) { d.knotsV[1] = -1.0; }},
        {"multiplicity above degree + 1", [](IwBSplineSurfaceDefinition& d) { d.multiplicitiesV = {5, 1, 3}; }},
        {"zero multiplicity", [](IwBSplineSurfaceDefinition& d) { d.multiplicitiesU = {4, 0, 3, 4}; }},
        {"pole count disagrees", [](IwBSplineSurfaceDefinition& d) { d.poles.RemoveAt(3); }},
        {"knot sum disagrees", [](IwBSplineSurfaceDefinition& d) { d.multiplicitiesU = {4, 2, 2, 4}; }},
        {"multiplicity count disagrees", [](IwBSplineSurfaceDefinition& d) { d.multiplicitiesV.Add(1); }},
        {"weight count disagrees", [](IwBSplineSurfaceDefinition& d) { d.weights.Add(1.0); }},
        {"zero weight", [](IwBSplineSurfaceDefinition& d) { d.weights[7] = 0.0; }},
        {"negative weight", [](IwBSplineSurfaceDefinition& d) { d.weights[0] = -0.5; }},
        {"NaN weight", [](IwBSplineSurfaceDefinition& d) { d.weights[12] = NAN; }},
        {"NaN pole", [](IwBSplineSurfaceDefinition& d) { d.poles[9].z = NAN; }},
        {"infinite pole", [](IwBSplineSurfaceDefinition& d) { d.poles[0].x = -INFINITY; }},
        {"infinite knot", [](IwBSplineSurfaceDefinition& d) { d.knotsV[2] = INFINITY; }},
        {"degree 0", [](IwBSplineSurfaceDefinition& d) { d.degreeV = 0; }},
        // The knots at indices 3 and 5 coincide: no span to evaluate.
        {"no parameter range", [](IwBSplineSurfaceDefinition& d) { d.multiplicitiesV = {3, 3, 3}; }},
        {"too few poles",
         [](IwBSplineSurfaceDefinition& d) {
             // Two knots of multiplicity 3 make a sum of 6, which leaves 6 - 3 - 1 = 2 poles along
             // u, where a cubic needs at least four.
             d.multiplicitiesU = {3, 3};
             d.knotsU = {0, 1};
         }},
    };
    IwRkContext context(0, 0, 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwBSplineSurfaceDefinition d = iwtest::Bicubic(true);
        row.spoil(d);
        // The pointer is given a value that is neither null nor a surface, and it is never
        // dereferenced. Finding null afterwards shows that the refused construction wrote to it.
        IwBSplineSurface* s = reinterpret_cast<IwBSplineSurface*>(&context);  // must be cleared
        EXPECT_EQ(IwBSplineSurface::CreateFromKnots(&context, d, s), 1007U);
        EXPECT_EQ(s, nullptr);
        // The same bad data also goes to a live surface, which must refuse it and keep what it
        // has.
        IwBSplineSurface* good = Make(&context, iwtest::Bicubic(true));
        Recorder recorder;
        context.AddObserver(good, &recorder);
        EXPECT_EQ(good->SetDefinition(d), 1007U);
        // The announcing notice has already gone out when the data is refused, so an observer sees
        // 3 without a following 4. Observers must not count on the pair being completed.
        EXPECT_EQ(recorder.events, (std::vector<int>{3}));
        context.RemoveObserver(good, &recorder);
        IwBSplineSurfaceDefinition back;
        ASSERT_EQ(good->GetDefinition(back), 1000U);
        EXPECT_EQ(back.poles, iwtest::Bicubic(true).poles);
        good->Destroy(1);
    }
}

TEST(IwSurface, NoticesBracketEveryInPlaceChange) {
    struct Row {
        const char* name;
        std::function<std::uint32_t(IwSurface&)> change;
        std::uint32_t status;
        // The exact sequence expected from the change itself, before the surface is destroyed.
        std::vector<int> events;
    };
    // Refused values still produce event 3, since the notice comes before the check. The two
    // extensions produce none: the first box already lies within the domain, so nothing changes,
    // and the second passes the last u knot at 3 and is turned down with 1001 instead of 1007.
    const Row rows[] = {
        {"restrict", [](IwSurface& s) { return s.RestrictDomain({{0.5, 2}, {0, 1}}); }, 1000, {3, 4}},
        {"trim", [](IwSurface& s) { return s.TrimWithDomain({{0.5, 2}, {0, 1}}); }, 1000, {3, 4}},
        {"restrict outside", [](IwSurface& s) { return s.RestrictDomain({{-0.5, 2}, {0, 1}}); }, 1007, {3}},
        {"restrict inverted", [](IwSurface& s) { return s.RestrictDomain({{2, 1}, {0, 1}}); }, 1007, {3}},
        {"restrict NaN", [](IwSurface& s) { return s.RestrictDomain({{0, NAN}, {0, 1}}); }, 1007, {3}},
        {"reparametrise", [](IwSurface& s) { return s.ReparametrizeWithDomain({{0, 1}, {0, 1}}); }, 1000, {3, 4}},
        {"reparametrise flat", [](IwSurface& s) { return s.ReparametrizeWithDomain({{1, 1}, {0, 1}}); }, 1007,
         {3}},
        {"reverse", [](IwSurface& s) { return s.ReverseParameter(1); }, 1000, {3, 4}},
        {"reverse direction 2", [](IwSurface& s) { return s.ReverseParameter(2); }, 1007, {3}},
        {"swap", [](IwSurface& s) { return s.SwapUV(); }, 1000, {3, 4}},
        {"transform", [](IwSurface& s) { return s.Transform(IwAxis2Placement{}); }, 1000, {3, 4}},
        {"transform by 0",
         [](IwSurface& s) {
             // A factor of 0 along y would flatten the surface and could not be undone, so the
             // transform is refused.
             const IwVector3d scale{1, 0, 1};
             return s.Transform(IwAxis2Placement{}, &scale);
         },
         1007, {3}},
        {"extend inside", [](IwSurface& s) { return s.ExtendDomain({{1, 2}, {0, 1}}, nullptr); }, 1000, {}},
        {"extend beyond the knots", [](IwSurface& s) { return s.ExtendDomain({{1, 4}, {0, 1}}, nullptr); }, 1001,
         {}},
    };
    IwRkContext context(0, 0, 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new surface per row keeps the changes from adding up; the boxes in the rows are
        // written for the untouched domain [0, 3] by [-1, 2].
        IwBSplineSurface* s = Make(&context, iwtest::Bicubic(false));
        const IwExtent2d before = s->GetUVDomain();
        Recorder recorder;
        context.AddObserver(s, &recorder);
        EXPECT_EQ(row.change(*s), row.status);
        EXPECT_EQ(recorder.events, row.events);
        // A refused change must leave the domain as it was, whatever notices were sent.
        if (row.status != 1000) {
            EXPECT_EQ(s->GetUVDomain(), before);
        }
        s->Destroy(1);
        // The observer is still attached while the surface is destroyed, so the recorder must
        // outlive it. Here just the recorder is read, the surface being gone.
        EXPECT_EQ(recorder.events.back(), 6);
    }
}

TEST(IwPlane, ExtendsToTheUnboundedBox) {
    IwRkContext context(0, 0, 0, 0);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(&context, IwAxis2Placement{}, plane), 1000U);
    ASSERT_EQ(plane->RestrictDomain({{0, 1}, {0, 1}}), 1000U);
    Recorder recorder;
    context.AddObserver(plane, &recorder);
    // Extending takes the union with the present domain and does not replace it: u [0, 1] joined
    // with [-1, 0.5] is [-1, 1], and v grows to [0, 3].
    ASSERT_EQ(plane->ExtendDomain({{-1, 0.5}, {0, 3}}, nullptr), 1000U);
    EXPECT_EQ(plane->GetUVDomain(), (IwExtent2d{{-1, 1}, {0, 3}}));
    EXPECT_EQ(recorder.events, (std::vector<int>{3, 4}));
    ASSERT_EQ(plane->ExtendDomain({{-12345, 12345}, {-12345, 12345}}, nullptr), 1000U);
    EXPECT_EQ(plane->GetUVDomain(), plane->GetNaturalUVDomain());
    // The lower u bound lies outside the box of ±12345, beyond which a plane does not extend.
    EXPECT_EQ(plane->ExtendDomain({{-20000, 0}, {0, 1}}, nullptr), 1001U);
    const std::uint32_t first = 3, second = 4;
    // The optional second argument points to a value that GetProperty returns afterwards. It is
    // taken even though the requested box needs no extension; 3 is accepted, 4 is refused.
    EXPECT_EQ(plane->ExtendDomain({{0, 1}, {0, 1}}, &first), 1000U);
    EXPECT_EQ(plane->GetProperty(), 3);
    EXPECT_EQ(plane->ExtendDomain({{0, 1}, {0, 1}}, &second), 1007U);
    plane->Destroy(1);
}

TEST(IwSurface, TransformMovesThePointsAndAPlaneKeepsItsAxesPerpendicular) {
    IwAxis2Placement placement;
    ASSERT_EQ(placement.Set({1, -2, 0.5}, {0.6, 0.8, 0}, {-0.8, 0.6, 0}), 1000U);
    const IwVector3d scale{2, 3, 0.5};
    IwBSplineSurface* s = Make(nullptr, iwtest::Bicubic(true));
    // A second surface from the same data stands in for the state before the transform, which
    // works in place.
    IwBSplineSurface* reference = Make(nullptr, iwtest::Bicubic(true));
    ASSERT_EQ(s->Transform(placement, &scale), 1000U);
    for (const IwVector2d uv : {IwVector2d{0.2, 1.9}, IwVector2d{1.6, 0.0}, IwVector2d{3, -1}}) {
        IwVector3d p, q;
        ASSERT_EQ(s->EvaluatePoint(uv, p), 1000U);
        ASSERT_EQ(reference->EvaluatePoint(uv, q), 1000U);
        // The factors act along the world's axes first and the placement follows. With three
        // different factors and a rotated placement, the reverse order would give other points.
        const IwVector3d expected = placement.TransformPoint({q.x * 2, q.y * 3, q.z * 0.5});
        EXPECT_LT(Relative(p, expected), 1e-13);
    }
    s->Destroy(1);
    reference->Destroy(1);

    // A plane turned 45° about Z and scaled along X only would shear: refused.
    IwAxis2Placement tilted;
    ASSERT_EQ(tilted.Set({0, 0, 0}, {1, 1, 0}, {-1, 1, 0}), 1000U);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(nullptr, tilted, plane), 1000U);
    // The stretch takes the directions (1, 1) and (-1, 1) to (2, 1) and (-2, 1), whose dot product
    // is -3, so a placement with perpendicular axes could not describe the result. The uniform
    // factor keeps the dot product at 0.
    const IwVector3d stretch{2, 1, 1}, uniform{2, 2, 2};
    EXPECT_EQ(plane->Transform(IwAxis2Placement{}, &stretch), 1007U);
    IwVector3d p;
    // The refused transform must not have moved the plane, not even in part.
    ASSERT_EQ(plane->EvaluatePoint({1, 0}, p), 1000U);
    EXPECT_LT((p - tilted.GetXAxis()).Length(), 1e-15);
    ASSERT_EQ(plane->Transform(IwAxis2Placement{}, &uniform), 1000U);
    ASSERT_EQ(plane->EvaluatePoint({1, 0}, p), 1000U);
    EXPECT_LT((p - tilted.GetXAxis() * 2.0).Length(), 1e-15);
    double sx = 0, sy = 0;
    // The uniform factor shows up in the parameter scales, while the point at u = 1 moves out to
    // twice the distance along the same axis.
    plane->GetParameterScale(sx, sy);
    EXPECT_NEAR(sx, 2.0, 1e-15);
    EXPECT_NEAR(sy, 2.0, 1e-15);
    plane->Destroy(1);
}

TEST(IwSurface, CopyInAnotherContextKeepsTheParametrisation) {
    IwRkContext first(0, 0, 0, 0), second(0, 0, 0, 0);
    IwBSplineSurface* s = Make(&first, iwtest::Bicubic(true));
    // Swap, reversal and restriction are all applied before copying, so a copy that carried over
    // just the poles and knots would fail. After the swap the domain is [-1, 2] by [0, 3], and the
    // box below lies within it.
    ASSERT_EQ(s->SwapUV(), 1000U);
    ASSERT_EQ(s->ReverseParameter(1), 1000U);
    ASSERT_EQ(s->RestrictDomain({{0, 1.5}, {1, 2.5}}), 1000U);
    IwSurface* copy = nullptr;
    ASSERT_EQ(s->Copy(&second, copy), 1000U);
    EXPECT_EQ(copy->GetContext(), &second);
    EXPECT_EQ(copy->GetTypeId(), 15002U);
    EXPECT_EQ(copy->GetUVDomain(), s->GetUVDomain());
    // The bound is at rounding level: the copy must carry the same numbers, not an equivalent
    // surface computed anew.
    EXPECT_LT(WorstDifference(*s, *copy), 1e-15);
    copy->Destroy(1);
    s->Destroy(1);
}

// The offset of a sphere by d about its centre is the sphere of radius R + d:
// every partial of the offset is (R + d) / R times the base's.
TEST(IwOffsetSurface, OffsetOfASphereIsTheLargerSphere) {
    const double R = 2.0;
    IwRkContext context(0, 0, 0, 0);
    IwBSplineSurface* sphere = Make(&context, iwtest::SphereOctant(R));
    // One distance goes outwards and one inwards. -1.5 still leaves a radius of 0.5, so k is 1.25
    // and then 0.25, and the surface does not turn inside out.
    for (double distance : {0.5, -1.5}) {
        SCOPED_TRACE(distance);
        IwOffsetSurface* offset = nullptr;
        ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(&context, sphere, distance, offset), 1000U);
        EXPECT_EQ(offset->GetUVDomain(), sphere->GetUVDomain());
        // The offset refers to the base itself and not to a copy, so the sphere is destroyed after
        // the offsets that use it.
        EXPECT_EQ(offset->GetBaseSurface(), sphere);
        const double k = (R + distance) / R;
        // Orders whose series fit the evaluation's fixed room and orders
        // beyond it (4 x 3: twenty entries).
        const struct {
            std::uint32_t orderU, orderV;
            double bound;
        } orders[] = {{2, 2, 1e-11}, {1, 1, 1e-11}, {4, 3, 1e-9}};
        for (const auto& order : orders) {
            const std::uint32_t count = (order.orderU + 1) * (order.orderV + 1);
            double worst = 0.0;
            for (double u : {0.0, 0.3, 0.77, 1.0})
                for (double v : {0.0, 0.4, 0.8}) {
                    IwTA<IwVector3d> a, b;
                    ASSERT_EQ(offset->Evaluate({u, v}, order.orderU, order.orderV, false, false, a), 1000U);
                    ASSERT_EQ(sphere->Evaluate({u, v}, order.orderU, order.orderV, false, false, b), 1000U);
                    ASSERT_EQ(a.GetSize(), count);
                    // The factor applies to entry 0, the point, as well as to the partials,
                    // because the sphere is centred at the origin.
                    for (std::uint32_t e = 0; e < count; ++e) worst = std::max(worst, Relative(a[e], b[e] * k));
                }
            EXPECT_LT(worst, order.bound) << order.orderU << " x " << order.orderV;
        }
        // A new distance is a new sphere; the base stays as it was.
        ASSERT_EQ(offset->SetOffsetDistance(1.0), 1000U);
        IwVector3d p;
        ASSERT_EQ(offset->EvaluatePoint({0, 0}, p), 1000U);
        // The base point at (0, 0) lies at (2, 0, 0), so a distance of 1 gives x = 3. The new
        // distance replaces the old one; added to 0.5 it would give 3.5.
        EXPECT_LT((p - IwVector3d{3, 0, 0}).Length(), 1e-14);
        EXPECT_EQ(offset->SetOffsetDistance(NAN), 1007U);
        // An offset surface does not take a transform, not even the identity, and answers 1001
        // where a bad value gets 1007.
        EXPECT_EQ(offset->Transform(IwAxis2Placement{}), 1001U);
        // At the pole the normal is undefined: no point.
        EXPECT_EQ(offset->EvaluatePoint({0.5, 1.0}, p), 1007U);
        offset->Destroy(1);
    }
    // As in the B-spline test, a non-null start value shows that the failed construction clears
    // the pointer. A missing base has its own status, 1006, apart from the 1007 for an unusable
    // distance.
    IwOffsetSurface* none = reinterpret_cast<IwOffsetSurface*>(&context);
    EXPECT_EQ(IwOffsetSurface::CreateOffsetSurface(&context, nullptr, 1.0, none), 1006U);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(IwOffsetSurface::CreateOffsetSurface(&context, sphere, INFINITY, none), 1007U);
    sphere->Destroy(1);
}

TEST(IwSurface, DegeneratePointsAndClosedness) {
    IwBSplineSurface* sphere = Make(nullptr, iwtest::SphereOctant(2.0));
    IwBSplineSurface* cylinder = Make(nullptr, iwtest::Cylinder(2.0, 3.0));
    IwBSplineSurface* bicubic = Make(nullptr, iwtest::Bicubic(false));
    // Neither 0 nor 1, so the check after the call shows that the direction was really written.
    std::uint32_t direction = 7;
    EXPECT_TRUE(sphere->IsPointDegenerate({0.3, 1.0}, direction, nullptr));
    EXPECT_EQ(direction, 0U);
    // Close to the pole the circle along u is small but not collapsed. The default tolerance tells
    // the two apart; the looser one passed by pointer below accepts the same point.
    EXPECT_FALSE(sphere->IsPointDegenerate({0.3, 0.999}, direction, nullptr));
    const double loose = 0.01;
    EXPECT_TRUE(sphere->IsPointDegenerate({0.3, 0.999}, direction, &loose));
    // Swapped, the collapsed iso-curve runs along v.
    ASSERT_EQ(sphere->SwapUV(), 1000U);
    EXPECT_TRUE(sphere->IsPointDegenerate({1.0, 0.3}, direction, nullptr));
    EXPECT_EQ(direction, 1U);
    EXPECT_FALSE(bicubic->IsPointDegenerate({0.0, -1.0}, direction, nullptr));

    const IwExtent2d full = cylinder->GetUVDomain();
    EXPECT_TRUE(cylinder->IsClosedInDomain(full, 0, nullptr));
    EXPECT_FALSE(cylinder->IsClosedInDomain(full, 1, nullptr));
    // Closedness is judged over the given domain: three quarters of the way round the ends no
    // longer meet, though the full surface is closed along u.
    EXPECT_FALSE(cylinder->IsClosedInDomain({{0, 0.75}, {0, 3}}, 0, nullptr));
    EXPECT_FALSE(bicubic->IsClosedInDomain(bicubic->GetUVDomain(), 0, nullptr));
    double period = 0;
    // The answer is no, yet the period is still filled in, with the length of the v domain. The
    // returned bool has to be read, not the number.
    EXPECT_FALSE(cylinder->IsPeriodic(1, period));
    EXPECT_EQ(period, 3.0);
    sphere->Destroy(1);
    cylinder->Destroy(1);
    bicubic->Destroy(1);
}

TEST(IwSurface, UVTangentIsTheLeastSquaresSolution) {
    IwBSplineSurface* s = Make(nullptr, iwtest::Bicubic(true));
    // The new domain doubles the u range and cuts the v range to a third, so partials that missed
    // the chain rule's factors would give another tangent.
    ASSERT_EQ(s->ReparametrizeWithDomain({{0, 6}, {0, 1}}), 1000U);
    const IwVector2d uv{2.1, 0.35};
    IwTA<IwVector3d> d;
    ASSERT_EQ(s->Evaluate(uv, 1, 1, false, false, d), 1000U);
    IwVector3d n;
    ASSERT_EQ(s->EvaluateNormal(uv, false, false, n), 1000U);
    EXPECT_NEAR(n.Dot(d[2]), 0.0, 1e-12);
    EXPECT_NEAR(n.Dot(d[1]), 0.0, 1e-12);
    // A normal component does not change the answer.
    const IwVector3d derivative = d[2] * 0.3 - d[1] * 0.7 + n * 5.0;
    IwVector2d tangent{};
    ASSERT_EQ(s->ComputeUVTangent(uv, false, false, 1, derivative, tangent), 1000U);
    EXPECT_NEAR(tangent.x, 0.3, 1e-12);
    EXPECT_NEAR(tangent.y, -0.7, 1e-12);
    s->Destroy(1);
    // At the sphere's pole Su vanishes.
    IwBSplineSurface* sphere = Make(nullptr, iwtest::SphereOctant(1.0));
    // With Su zero, any u component would fit equally well, so there is no single answer and the
    // call is refused. The normal fails at the same place for the same reason.
    EXPECT_EQ(sphere->ComputeUVTangent({0.5, 1.0}, false, false, 1, {1, 0, 0}, tangent), 1007U);
    EXPECT_EQ(sphere->EvaluateNormal({0.5, 1.0}, false, false, n), 1007U);
    sphere->Destroy(1);
}

TEST(IwSurface, BreaksAppendAndPatchesHoldThePoint) {
    IwBSplineSurface* s = Make(nullptr, iwtest::Bicubic(false));
    // The 99 put in beforehand must survive, which shows that breaks are appended; a caller
    // wanting a clean list has to empty it first.
    IwTA<double> breaks{99.0};
    ASSERT_EQ(s->GetBreakParameters(0, breaks), 1000U);
    EXPECT_EQ(breaks, (IwTA<double>{99.0, 0.0, 1.0, 1.6, 3.0}));
    breaks.RemoveAll();
    // A direction that does not exist succeeds and adds nothing, unlike ReverseParameter, which
    // refuses direction 2.
    ASSERT_EQ(s->GetBreakParameters(2, breaks), 1000U);
    EXPECT_EQ(breaks.GetSize(), 0U);
    ASSERT_EQ(s->RestrictDomain({{0.5, 2.0}, {-1, 2}}), 1000U);
    ASSERT_EQ(s->GetBreakParameters(0, breaks), 1000U);
    // The restricted domain's ends count as breaks, and the knots outside it, 0 and 3, are gone.
    EXPECT_EQ(breaks, (IwTA<double>{0.5, 1.0, 1.6, 2.0}));
    struct Row {
        IwVector2d uv;
        std::uint32_t status;
        IwExtent2d patch;
    };
    // A parameter on an inner break belongs to the patch above it, so 1.6 gives [1.6, 2.0]. At the
    // domain's upper end there is no patch above, and 2.0 falls into the last one. u = 0.4 lies
    // within the knots but outside the restricted domain and is refused.
    const Row rows[] = {
        {{1.2, 0.7}, 1000, {{1.0, 1.6}, {0.5, 2.0}}},
        {{1.6, 0.5}, 1000, {{1.6, 2.0}, {0.5, 2.0}}},
        {{2.0, 2.0}, 1000, {{1.6, 2.0}, {0.5, 2.0}}},
        {{0.5, -1.0}, 1000, {{0.5, 1.0}, {-1.0, 0.5}}},
        {{0.4, 0.0}, 1007, {}},
    };
    for (const Row& row : rows) {
        IwExtent2d patch;
        EXPECT_EQ(s->GetPatchDomain(row.uv, patch), row.status);
        if (row.status == 1000) {
            EXPECT_EQ(patch, row.patch) << row.uv.x << ", " << row.uv.y;
        }
    }
    // Weights all 1 are no rational surface.
    IwBSplineSurfaceDefinition d = iwtest::Bicubic(false);
    // The fixture comes without weights, so one is added per pole. Equal weights cancel in the
    // rational formula, and the surface must report itself as polynomial.
    for (std::uint32_t i = 0; i < d.poles.GetSize(); ++i) d.weights.Add(1.0);
    IwBSplineSurface* ones = Make(nullptr, d);
    EXPECT_FALSE(ones->IsRational());
    ones->Destroy(1);
    s->Destroy(1);
}

}  // namespace

namespace {

// The argument form of the construction: flag 1 takes points beside their
// weights, flag 0 points multiplied by them; the form is read back.
TEST(IwBSplineSurface, ArgumentFormOfTheConstruction) {
    const IwBSplineSurfaceDefinition d = iwtest::Bicubic(true);
    IwTA<IwVector3d> weighted;
    // Each point is multiplied by its own weight, the homogeneous form that flag 0 expects. The
    // construction has to divide again to reach the same surface.
    for (std::uint32_t i = 0; i < d.poles.GetSize(); ++i) weighted.Add(d.poles[i] * d.weights[i]);
    IwBSplineSurface* reference = Make(nullptr, d);
    struct Row {
        const char* name;
        const IwTA<IwVector3d>* poles;
        // The form is a number kept with the surface and read back, and 10 is refused; the flag
        // says whether the poles are already multiplied by their weights.
        std::uint32_t form, flag;
        bool withWeights;
        std::uint32_t status;
    };
    const Row rows[] = {
        {"points and weights", &d.poles, 9, 1, true, 1000},
        {"weighted points", &weighted, 9, 0, true, 1000},
        {"another form", &d.poles, 3, 1, true, 1000},
        {"no weights", &d.poles, 9, 1, false, 1000},
        {"form 10", &d.poles, 10, 1, true, 1007},
        {"flag 2", &d.poles, 9, 2, true, 1007},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwBSplineSurface* s = reinterpret_cast<IwBSplineSurface*>(reference);  // must be cleared
        // Without weights a null pointer is passed, and the points are then taken as the poles of
        // a polynomial surface.
        EXPECT_EQ(IwBSplineSurface::CreateFromKnots(nullptr, 3, 3, *row.poles, row.form, d.multiplicitiesU,
                                                    d.multiplicitiesV, d.knotsU, d.knotsV, row.flag,
                                                    row.withWeights ? &d.weights : nullptr, s),
                  row.status);
        if (row.status != 1000) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        IwBSplineSurfaceDefinition back;
        ASSERT_EQ(s->GetDefinition(back), 1000U);
        EXPECT_EQ(back.form, row.form);
        EXPECT_EQ(s->IsRational(), row.withWeights);
        // Dropping the weights changes the shape, so that row has no reference to compare with.
        // Where weights are given, both pole forms must meet the same surface.
        if (row.withWeights) {
            EXPECT_LT(WorstDifference(*s, *reference), 1e-13);
        }
        s->Destroy(1);
    }
    reference->Destroy(1);
}

}  // namespace

namespace {

// A grid of points is the points one by one, through every parametrisation:
// the B-spline's row-and-column basis, the plane's and the offset's own.
TEST(IwSurface, GridOfPointsIsThePointsOneByOne) {
    IwBSplineSurface* changed = Make(nullptr, iwtest::Bicubic(true));
    // Swap, reversal and new domain together make the grid pass through the full parameter map,
    // where an untouched surface would not need it.
    ASSERT_EQ(changed->SwapUV(), 1000U);
    ASSERT_EQ(changed->ReverseParameter(0), 1000U);
    ASSERT_EQ(changed->ReparametrizeWithDomain({{2, 5}, {-1, 1}}), 1000U);
    IwBSplineSurface* plain = Make(nullptr, iwtest::Bicubic(false));
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(nullptr, IwAxis2Placement{}, plane), 1000U);
    ASSERT_EQ(plane->SetParameterScale(2, 3), 1000U);
    ASSERT_EQ(plane->SwapUV(), 1000U);
    ASSERT_EQ(plane->RestrictDomain({{-1, 1}, {0, 2}}), 1000U);
    IwOffsetSurface* offset = nullptr;
    // The unchanged B-spline serves both as a surface under test and as the offset's base, so it
    // is destroyed after the offset.
    ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(nullptr, plain, 0.25, offset), 1000U);
    for (const IwSurface* s : {static_cast<const IwSurface*>(changed), static_cast<const IwSurface*>(plain),
                               static_cast<const IwSurface*>(plane), static_cast<const IwSurface*>(offset)}) {
        SCOPED_TRACE(s->GetTypeId());
        const IwExtent2d d = s->GetUVDomain();
        std::vector<double> us, vs;
        // Ten values along u and seven along v: with unequal counts, a grid laid out the wrong way
        // round cannot match.
        for (int i = 0; i <= 9; ++i) us.push_back(d.u.min + d.u.GetLength() * i / 9.0);
        for (int j = 0; j <= 6; ++j) vs.push_back(d.v.min + d.v.GetLength() * j / 6.0);
        std::vector<IwVector3d> grid;
        ASSERT_EQ(s->EvaluatePointGrid(us, vs, grid), 1000U);
        ASSERT_EQ(grid.size(), us.size() * vs.size());
        for (std::size_t i = 0; i < us.size(); ++i)
            for (std::size_t j = 0; j < vs.size(); ++j) {
                IwVector3d p{};
                ASSERT_EQ(s->EvaluatePoint({us[i], vs[j]}, p), 1000U);
                // v runs fastest in the grid, as in the poles. The point for i = 2, j = 3 is entry
                // 2 · 7 + 3 = 17.
                EXPECT_LT(Relative(grid[i * vs.size() + j], p), 1e-14) << i << ", " << j;
            }
        // A NaN among the parameters refuses the whole grid.
        EXPECT_EQ(s->EvaluatePointGrid({NAN}, vs, grid), 1007U);
    }
    offset->Destroy(1);
    plane->Destroy(1);
    plain->Destroy(1);
    changed->Destroy(1);
}

}  // namespace

namespace {

// A reparametrised copy's partials are the original's at the mapped
// parameters times the scales' powers, pow's own, entry for entry and bit
// for bit: straight and with the directions exchanged, at uneven orders (a
// power taken for the wrong direction or order shows), one scale inexact
// and such that its third power by products is not pow's.
TEST(IwSurface, ReparametrisedPartialsAreTheOwnOnesTimesThePowersOfTheScales) {
    IwBSplineSurface* plain = Make(nullptr, iwtest::Bicubic(true));
    // u [0, 3] onto [0, 13]: own u = (3/13) s; v [-1, 2] onto [0, 0.75]: own v
    // = 4 s - 1, exact at the samples.
    const double ku = 3.0 / 13.0, kv = 4.0;
    for (const bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "swapped" : "straight");
        IwSurface* changed = nullptr;
        ASSERT_EQ(plain->Copy(nullptr, changed), 1000U);
        // The swap has to come before the reparametrisation, because the target domain is given in
        // the order of the directions then in force.
        if (swap) {
            ASSERT_EQ(changed->SwapUV(), 1000U);
        }
        const IwExtent1d uTo{0, 13}, vTo{0, 0.75};
        ASSERT_EQ(changed->ReparametrizeWithDomain(swap ? IwExtent2d{vTo, uTo} : IwExtent2d{uTo, vTo}), 1000U);
        using Orders = std::pair<std::uint32_t, std::uint32_t>;
        for (const auto& [orderU, orderV] : {Orders{3, 2}, Orders{2, 3}, Orders{1, 4}, Orders{4, 1}, Orders{0, 2}}) {
            for (int i = 0; i <= 10; ++i)
                for (int j = 0; j <= 8; ++j) {
                    // Each v sample is 3j/32 and exact in binary, so the own parameter 4 · 3j/32 -
                    // 1 is exact too. At j = 4 it hits the inner v knot 0.5 on the spot, where a
                    // rounding error would select the other span.
                    const double su = 13.0 * i / 10.0, sv = 0.75 * j / 8.0;
                    const IwVector2d at = swap ? IwVector2d{sv, su} : IwVector2d{su, sv};
                    const std::uint32_t na = swap ? orderV : orderU, nb = swap ? orderU : orderV;
                    IwTA<IwVector3d> got, own;
                    ASSERT_EQ(changed->Evaluate(at, orderU, orderV, false, false, got), 1000U);
                    // The own parameter is formed as scale times parameter plus shift, the form of
                    // the map itself. The results are compared for equality, so the same u and v
                    // must go in.
                    ASSERT_EQ(plain->Evaluate({ku * su + 0.0, kv * sv - 1.0}, na, nb, false, false, own), 1000U);
                    ASSERT_EQ(got.GetSize(), (orderU + 1) * (orderV + 1));
                    for (std::uint32_t a = 0; a <= orderU; ++a)
                        for (std::uint32_t b = 0; b <= orderV; ++b) {
                            // p and q are the orders along the plain surface's own u and v.
                            // Swapped with orders (3, 2), a = 3 and b = 1 mean p = 1 and q = 3:
                            // entry 3 · 3 + 1 = 10 of the changed surface against entry 1 · 4 + 3
                            // = 7 of the plain one, times ku · kv³.
                            const std::uint32_t p = swap ? b : a, q = swap ? a : b;
                            const double factor =
                                std::pow(ku, static_cast<double>(p)) * std::pow(kv, static_cast<double>(q));
                            // The two powers are multiplied together first and the partial after
                            // that. In floating point another grouping can round differently,
                            // which the equality below would report.
                            const IwVector3d want = own[p * (nb + 1) + q] * factor;
                            const IwVector3d& have = got[a * (orderV + 1) + b];
                            EXPECT_TRUE(have.x == want.x && have.y == want.y && have.z == want.z)
                                << "(" << a << ", " << b << ") at " << su << ", " << sv;
                        }
                }
        }
        changed->Destroy(1);
    }
    plain->Destroy(1);
}

}  // namespace
