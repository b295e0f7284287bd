// The toolkit's surfaces as OpenCASCADE sees them: the adaptor and the Geom
// handles evaluate as the surface itself in its toolkit parameters, plain
// B-splines and unit planes go over natively whatever their reversal,
// exchange or trim, other planes and surfaces stay ours, Geom handle edits
// work on copies, and failures come back as statuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "iw/core/IwAxis2Placement.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwBridgeProbe.h"
#include "iw/geometry/IwOffsetSurface.h"
#include "iw/geometry/IwPlane.h"
#include "iw/geometry/IwSurface.h"

namespace {

using palvex::detail::IwBridgeType;
using palvex::detail::IwProbeTransformation;
using palvex::detail::IwSurfaceBridgeKind;

// Bicubic, 5 × 6 poles, u over [0, 1] with a simple knot at 0.4, v over
// [0, 2.5] with a double knot at 1; `jump` makes the v knot a full one.
IwBSplineSurfaceDefinition Patch(bool rational, bool jump = false) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = d.degreeV = 3;
    d.knotsU = {0.0, 0.4, 1.0};
    d.multiplicitiesU = {4, 1, 4};
    d.knotsV = {0.0, 1.0, 2.5};
    // Multiplicity 2 in a cubic leaves the first derivative continuous at v = 1. Multiplicity 4,
    // which is degree + 1, lets the points themselves differ on the two sides of it. The rows
    // further down count on that: a patch with the jump is expected to stay a toolkit surface, one
    // without it to go over natively.
    d.multiplicitiesV = {4, jump ? 4U : 2U, 4};
    // A direction has as many poles as its multiplicities add up to, less degree + 1: 9 - 4 = 5
    // along u, 10 - 4 = 6 along v, and 12 - 4 = 8 along v with the jump.
    const std::uint32_t nu = d.GetPoleCount(0), nv = d.GetPoleCount(1);
    // Poles and weights are stored with v running fastest, so pole (i, j) sits at i * nv + j. The
    // failure rows that damage one entry or drop the last row depend on this layout.
    for (std::uint32_t i = 0; i < nu; ++i)
        for (std::uint32_t j = 0; j < nv; ++j) {
            d.poles.Add({1.5 * i + 0.2 * std::sin(1.7 * j), 1.1 * j - 0.3 * std::cos(i * 1.3),
                         std::sin(0.9 * i + 0.4 * j) + 0.25 * i * j / 4.0});
            // The weights run from 0.7 at (0, 0) to 1.3 at (4, 2). They stay positive and uneven,
            // so the rational patch really differs from the plain one.
            if (rational) d.weights.Add(0.7 + 0.2 * ((i + 2 * j) % 3) + 0.05 * i);
        }
    return d;
}

// The caller owns the result and releases it with Destroy(1). Status 1000 means success. The check
// is an EXPECT because gtest's ASSERT macros work only in functions returning void, so callers
// that want to stop on a failed creation test the pointer themselves.
IwSurface* MakePatch(bool rational, bool jump = false) {
    IwBSplineSurface* s = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateFromKnots(nullptr, Patch(rational, jump), s), 1000U);
    return s;
}

// The two directions are perpendicular, as -1 + 1 + 0 = 0, but not of unit length. The tests treat
// the result as a unit plane, one whose parameters measure length along both axes. It is unbounded
// until a caller trims it. The caller releases it with Destroy(1).
IwPlane* MakePlane() {
    IwAxis2Placement placement;
    EXPECT_EQ(placement.Set({1, -2, 0.5}, {1, 1, 0}, {-1, 1, 2}), 1000U);
    IwPlane* plane = nullptr;
    EXPECT_EQ(IwPlane::CreatePlane(nullptr, placement, plane), 1000U);
    return plane;
}

// The box the samples are taken from: the domain, cut to [-5, 5] for
// planes' unbounded ones.
IwExtent2d SampleBox(const IwSurface& s) {
    IwExtent2d box = s.GetUVDomain();
    for (IwExtent1d* r : {&box.u, &box.v}) *r = {std::max(r->min, -5.0), std::min(r->max, 5.0)};
    return box;
}

// Gives (n + 1)² parameter pairs with both ends of each range included, v running fastest; n = 6
// makes 49. The range must be finite, so an untrimmed plane needs cutting down first.
std::vector<IwVector2d> Grid(const IwExtent2d& box, int n) {
    std::vector<IwVector2d> uv;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) uv.push_back({box.u.min + box.u.GetLength() * i / n, box.v.min + box.v.GetLength() * j / n});
    return uv;
}

// P, Su, Sv, Suu, Suv, Svv, Suuu, Suuv, Suvv, Svvv of the surface itself,
// from the left at the upper ends of the domain.
std::vector<IwVector3d> Own(const IwSurface& s, const std::vector<IwVector2d>& uv, std::uint32_t order) {
    // Each pair holds the derivative orders along u and v. Results are compared entry by entry
    // with what the probes write, so this sequence has to match theirs.
    static const int partials[10][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}, {1, 2}, {0, 3}};
    // Number of entries up to a total order of 0, 1, 2 or 3: each order k adds k + 1 partials,
    // hence 1, 3, 6 and 10.
    const std::size_t count[] = {1, 3, 6, 10};
    std::vector<IwVector3d> all;
    const IwExtent2d domain = s.GetUVDomain();
    for (const IwVector2d& p : uv) {
        IwTA<IwVector3d> g;
        // Orders 3 and 3 fill a 4 × 4 block whatever order was asked for. The two comparisons
        // choose evaluation from the left at the upper end of a range, where nothing lies to the
        // right.
        EXPECT_EQ(s.EvaluateExtended(p, 3, 3, p.x >= domain.u.max, p.y >= domain.v.max, 0, IwSurface::kDefaultTolerance,
                                     0, g),
                  1000U);
        // The block has the v order running fastest, so partial (i, j) is at 4i + j: Su at 4, Suv
        // at 5, Svv at 2. The entries of one sample stay together in the result.
        for (std::size_t k = 0; k < count[order]; ++k) all.push_back(g[partials[k][0] * 4 + partials[k][1]]);
    }
    return all;
}

// The error is absolute for expected vectors shorter than 1 and relative for longer ones, so
// vectors near zero do not blow it up. A difference of 2e-12 against a vector of length 20 counts
// as 1e-13.
double Relative(const IwVector3d& got, const IwVector3d& want) {
    return (got - want).Length() / std::max(1.0, want.Length());
}

// One surface taken through one bridge. `type` is the kind of surface OpenCASCADE is expected to
// report. The tolerance is 1e-14 for the adaptor and for handles of type Other, and 1e-12 for
// native handles, whose data OpenCASCADE evaluates itself.
struct Row {
    const char* name;
    std::function<IwSurface*()> make;
    IwSurfaceBridgeKind bridge;
    IwBridgeType type;
    double tolerance;
};

TEST(IwOcctSurfaceBridges, SurfacesEvaluateThroughTheBridgesAsThemselves) {
    const auto patch = [] { return MakePatch(false); };
    // The order of the two edits matters: direction 0 is reversed while it is still u, and after
    // the exchange that reversed direction is v.
    const auto reversedSwapped = [] {
        IwSurface* s = MakePatch(true);
        EXPECT_EQ(s->ReverseParameter(0), 1000U);
        EXPECT_EQ(s->SwapUV(), 1000U);
        return s;
    };
    // The trim box is given in the parameters set by the line before it: -1.5 to 0.5 lies in the
    // new range -2 to 2, not in the original 0 to 1. Exchanging the two calls would change what is
    // asked for.
    const auto trimmedReparametrised = [] {
        IwSurface* s = MakePatch(true);
        EXPECT_EQ(s->ReparametrizeWithDomain({{-2, 2}, {10, 11}}), 1000U);
        EXPECT_EQ(s->TrimWithDomain({{-1.5, 0.5}, {10.2, 10.9}}), 1000U);
        EXPECT_EQ(s->ReverseParameter(1), 1000U);
        return s;
    };
    const auto jump = [] { return MakePatch(false, true); };
    const auto plane = [] { return static_cast<IwSurface*>(MakePlane()); };
    const auto reversedPlane = [] {
        IwPlane* p = MakePlane();
        EXPECT_EQ(p->ReverseParameter(0), 1000U);
        EXPECT_EQ(p->TrimWithDomain({{-3, 4}, {-2, 5}}), 1000U);
        return static_cast<IwSurface*>(p);
    };
    // A gp_Pln has unit speed along both axes, so it cannot carry these scaled parameters. The
    // plane is therefore expected to show up as type Other instead of Plane.
    const auto scaledPlane = [] {
        IwPlane* p = MakePlane();
        EXPECT_EQ(p->SetParameterScale(2, 0.5), 1000U);
        return static_cast<IwSurface*>(p);
    };
    // Unlike an exchanged B-spline, which still goes over natively, an exchanged plane is expected
    // to stay a toolkit handle of type Other.
    const auto swappedPlane = [] {
        IwPlane* p = MakePlane();
        EXPECT_EQ(p->SwapUV(), 1000U);
        return static_cast<IwSurface*>(p);
    };
    using K = IwSurfaceBridgeKind;
    using T = IwBridgeType;
    // The jump rows expect Other because a Geom_BSplineSurface allows an inner knot a multiplicity
    // of at most the degree, here 3, while the jump needs 4. Each row calls its maker anew, so
    // edits in one row cannot leak into another.
    const Row rows[] = {
        {"B-spline, adaptor", patch, K::Adaptor, T::BSplineSurface, 1e-14},
        {"B-spline, native handle", patch, K::GeomSurface, T::BSplineSurface, 1e-12},
        {"rational reversed and swapped, adaptor", reversedSwapped, K::Adaptor, T::BSplineSurface, 1e-14},
        {"rational reversed and swapped, native handle", reversedSwapped, K::GeomSurface, T::BSplineSurface, 1e-12},
        {"rational reparametrised, trimmed, reversed, native handle", trimmedReparametrised, K::GeomSurface,
         T::BSplineSurface, 1e-12},
        {"B-spline with a jump, adaptor", jump, K::Adaptor, T::Other, 1e-14},
        {"B-spline with a jump, handle", jump, K::GeomSurface, T::Other, 1e-14},
        {"unit plane, adaptor", plane, K::Adaptor, T::Plane, 1e-14},
        {"unit plane, native handle", plane, K::GeomSurface, T::Plane, 1e-12},
        {"unit plane reversed and trimmed, native handle", reversedPlane, K::GeomSurface, T::Plane, 1e-12},
        {"scaled plane, adaptor", scaledPlane, K::Adaptor, T::Other, 1e-14},
        {"scaled plane, handle", scaledPlane, K::GeomSurface, T::Other, 1e-14},
        {"swapped plane, handle", swappedPlane, K::GeomSurface, T::Other, 1e-14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* surface = row.make();
        ASSERT_NE(surface, nullptr);
        const std::vector<IwVector2d> uv = Grid(SampleBox(*surface), 6);
        for (std::uint32_t order : {0U, 1U, 2U, 3U})
            for (bool throughDN : {false, true}) {
                // OpenCASCADE's DN is defined only for a total derivative order of at least 1, so
                // the point itself is read through the plain evaluation alone. That leaves seven
                // comparisons per row.
                if (throughDN && order == 0) continue;
                const std::vector<IwVector3d> want = Own(*surface, uv, order);
                // The probe writes into the caller's buffer, so it is sized beforehand: samples
                // times entries per sample.
                std::vector<IwVector3d> got(want.size(), IwVector3d{0, 0, 0});
                IwBridgeType type = T::Other;
                ASSERT_EQ(palvex::detail::ProbeSurfaceBridge(*surface, row.bridge, uv.data(), uv.size(), order,
                                                             throughDN, got.data(), type),
                          1000U);
                EXPECT_EQ(type, row.type);
                // Only the largest error of a pass is checked, which gives one message per order
                // and path instead of one for each entry.
                double worst = 0.0;
                for (std::size_t i = 0; i < want.size(); ++i) worst = std::max(worst, Relative(got[i], want[i]));
                EXPECT_LE(worst, row.tolerance) << "order " << order << (throughDN ? " through DN" : "");
            }
        surface->Destroy(1);
    }
}

// The surface adaptor's resolutions per direction come from the largest
// |Su| and |Sv|: within 5% of the largest speeds found on a dense grid.
TEST(IwOcctSurfaceBridges, ResolutionsFollowTheLargestSpeeds) {
    struct Row {
        const char* name;
        std::function<IwSurface*()> make;
    };
    const Row rows[] = {
        {"bicubic", [] { return MakePatch(false); }},
        {"rational bicubic swapped", [] {
             IwSurface* s = MakePatch(true);
             EXPECT_EQ(s->SwapUV(), 1000U);
             return s;
         }},
        {"scaled plane", [] {
             IwPlane* p = MakePlane();
             EXPECT_EQ(p->SetParameterScale(2, 0.5), 1000U);
             // The grid below takes the surface's own domain without cutting it, so the plane has
             // to be given a finite one here.
             EXPECT_EQ(p->TrimWithDomain({{-3, 4}, {-2, 5}}), 1000U);
             return static_cast<IwSurface*>(p);
         }},
        {"slow edges, fast middle", [] {
             // A bicubic Bezier patch whose inner poles sit next to the outer ones.
             IwBSplineSurfaceDefinition d;
             d.degreeU = d.degreeV = 3;
             d.knotsU = d.knotsV = {0.0, 1.0};
             d.multiplicitiesU = d.multiplicitiesV = {4, 4};
             // Speed at an end is 3 * 0.01 = 0.03 in x, but at the middle it is 3 * (0.25 * 0.01 +
             // 0.5 * 9.98 + 0.25 * 0.01) = 14.985. An estimate taken at the edges alone would be
             // about 500 times too slow. Along v the y coordinates are doubled, and so are these
             // speeds.
             const double at[] = {0.0, 0.01, 9.99, 10.0};
             for (double x : at)
                 for (double y : at) d.poles.Add({x, 2 * y, 0.1 * x * y / 10});
             IwBSplineSurface* s = nullptr;
             EXPECT_EQ(IwBSplineSurface::CreateFromKnots(nullptr, d, s), 1000U);
             return static_cast<IwSurface*>(s);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* surface = row.make();
        double fastest[2] = {0.0, 0.0};
        // 121 × 121 samples, ends included, so a peak in the middle of the patch is hit closely
        // enough for the 5% band.
        for (const IwVector2d& uv : Grid(surface->GetUVDomain(), 120)) {
            IwTA<IwVector3d> g;
            const IwExtent2d d = surface->GetUVDomain();
            ASSERT_EQ(surface->EvaluateExtended(uv, 1, 1, uv.x >= d.u.max, uv.y >= d.v.max, 0,
                                                IwSurface::kDefaultTolerance, 0, g),
                      1000U);
            // Orders 1 and 1 give a 2 × 2 block with v fastest: P, Sv, Su, Suv. Su is therefore
            // entry 2 and Sv entry 1, unlike the stride of 4 used for third order.
            fastest[0] = std::max(fastest[0], g[2].Length());
            fastest[1] = std::max(fastest[1], g[1].Length());
        }
        const double r = 1e-3;
        double step[2] = {0.0, 0.0};
        ASSERT_EQ(palvex::detail::ProbeSurfaceResolution(*surface, r, step[0], step[1]), 1000U);
        for (int d = 0; d < 2; ++d) {
            // The step is a parameter increment that moves the point by about r at the largest
            // speed. With a speed of 20 and r = 0.001 the ideal step is 5e-5, and 4.75e-5 to
            // 5.25e-5 is accepted. A step too long breaks the upper bound, one too cautious the
            // lower.
            EXPECT_GT(step[d] * fastest[d], 0.95 * r) << "direction " << d;
            EXPECT_LT(step[d] * fastest[d], 1.05 * r) << "direction " << d;
        }
        surface->Destroy(1);
    }
}

// Random B-spline surfaces (degrees 1 to 4, clamped or not, rational or not)
// under random reversals, exchanges of u and v, reparametrisations and trims
// go over natively, and OpenCASCADE's evaluation of the data in toolkit
// parameters is the surface's own.
TEST(IwOcctSurfaceBridges, RandomBSplineSurfacesGoOverNativelyInTheirToolkitParameters) {
    // The fixed seed makes the trials repeat from run to run with the same standard library. All
    // draws share this one generator, so adding or removing a draw changes every later trial.
    std::mt19937 random(31122026);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Knots along one direction with a parameter range; the pole count.
    const auto direction = [&](std::uint32_t degree, IwTA<double>& knots, IwTA<std::uint32_t>& mults) {
        const int p = static_cast<int>(degree);
        for (;;) {
            knots.RemoveAll();
            mults.RemoveAll();
            const bool clamped = pick(0, 9) < 7;
            const int inner = pick(p, p + 3);
            double knot = uniform(-3, 3);
            std::uint32_t total = 0;
            for (int i = 0; i < inner + 2; ++i) {
                const bool end = i == 0 || i == inner + 1;
                // Inner multiplicities stop at the degree, which keeps the surface free of jumps
                // and so fit for a native B-spline. End knots reach degree + 1; when not clamped
                // they may have less, and the parameter range then starts or ends at an inner
                // knot.
                const int m = end ? (clamped ? p + 1 : pick(1, p + 1)) : pick(1, p);
                knots.Add(knot);
                mults.Add(static_cast<std::uint32_t>(m));
                total += static_cast<std::uint32_t>(m);
                // Steps of at least 0.2 keep the knots strictly increasing.
                knot += uniform(0.2, 2.0);
            }
            // Fewer than 2 * (degree + 1) knots, counted with multiplicity, would leave fewer than
            // degree + 1 poles, too few for a single span.
            if (total < 2 * degree + 2) continue;
            const std::uint32_t poles = total - degree - 1;
            std::vector<double> flat;
            for (std::uint32_t i = 0; i < knots.GetSize(); ++i)
                for (std::uint32_t m = 0; m < mults[i]; ++m) flat.push_back(knots[i]);
            // The parameter range runs from flat knot number `degree` to number `poles`, counted
            // from 0, and can be empty when the ends are not clamped. Degree 2 with multiplicities
            // 2, 2, 1, 1 has 3 poles, and flat knots 2 and 3 are both the second knot, so that
            // draw is rejected.
            if (flat[degree] < flat[poles]) return poles;
        }
    };
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        IwBSplineSurfaceDefinition d;
        d.degreeU = static_cast<std::uint32_t>(pick(1, 4));
        d.degreeV = static_cast<std::uint32_t>(pick(1, 4));
        const std::uint32_t nu = direction(d.degreeU, d.knotsU, d.multiplicitiesU);
        const std::uint32_t nv = direction(d.degreeV, d.knotsV, d.multiplicitiesV);
        const bool rational = pick(0, 1) == 1;
        for (std::uint32_t i = 0; i < nu * nv; ++i) {
            d.poles.Add({uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)});
            // Weights between 0.5 and 2 are positive, which keeps the denominator away from zero
            // over the whole range.
            if (rational) d.weights.Add(uniform(0.5, 2.0));
        }
        IwBSplineSurface* surface = nullptr;
        ASSERT_EQ(IwBSplineSurface::CreateFromKnots(nullptr, d, surface), 1000U);
        // Zero to four edits in random order; with none, the surface goes over as it was created.
        for (int e = pick(0, 4); e > 0; --e) {
            // Read anew for each edit, since an earlier one may have moved or exchanged the ranges
            // and a trim box must lie inside the current domain.
            const IwExtent2d now = surface->GetUVDomain();
            switch (pick(0, 3)) {
                case 0: ASSERT_EQ(surface->ReverseParameter(static_cast<std::uint32_t>(pick(0, 1))), 1000U); break;
                case 1: ASSERT_EQ(surface->SwapUV(), 1000U); break;
                case 2: {
                    const double u = uniform(-10, 10), v = uniform(-10, 10);
                    // The new ranges are 0.1 to 20 long, so they are not empty. Values inside
                    // braces are evaluated left to right, which keeps the sequence of draws fixed.
                    ASSERT_EQ(surface->ReparametrizeWithDomain({{u, u + uniform(0.1, 20)}, {v, v + uniform(0.1, 20)}}),
                              1000U);
                    break;
                }
                default: {
                    IwExtent2d box = now;
                    for (IwExtent1d* r : {&box.u, &box.v}) {
                        // Each end moves inwards by at most 30% of the length, so at least 40%
                        // remains: [0, 10] becomes [3, 7] at the narrowest. The length is taken
                        // first because both ends are measured with the old one.
                        const double length = r->GetLength();
                        *r = {r->min + length * uniform(0, 0.3), r->max - length * uniform(0, 0.3)};
                    }
                    ASSERT_EQ(surface->TrimWithDomain(box), 1000U);
                    break;
                }
            }
        }
        const std::vector<IwVector2d> uv = Grid(surface->GetUVDomain(), 5);
        const std::vector<IwVector3d> want = Own(*surface, uv, 1);
        std::vector<IwVector3d> got(want.size(), IwVector3d{0, 0, 0});
        IwBridgeType type = IwBridgeType::Other;
        ASSERT_EQ(palvex::detail::ProbeSurfaceBridge(*surface, IwSurfaceBridgeKind::GeomSurface, uv.data(), uv.size(), 1,
                                                     false, got.data(), type),
                  1000U);
        // The type is checked as well as the values: a toolkit handle could give the right numbers
        // without any native conversion having happened.
        EXPECT_EQ(type, IwBridgeType::BSplineSurface);
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_LT(Relative(got[i], want[i]), 1e-9) << "entry " << i;
        surface->Destroy(1);
    }
}

// The offset surface's base stays the caller's; through the adaptor it is
// the offset of the base.
TEST(IwOcctSurfaceBridges, OffsetSurfaceStaysOurs) {
    IwSurface* base = MakePatch(true);
    IwOffsetSurface* offset = nullptr;
    ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(nullptr, base, 0.3, offset), 1000U);
    const std::vector<IwVector2d> uv = Grid(SampleBox(*offset), 5);
    const std::vector<IwVector3d> want = Own(*offset, uv, 1);
    std::vector<IwVector3d> got(want.size(), IwVector3d{0, 0, 0});
    // Starts as Plane, a value the check below rejects, so the expected Other can only come from
    // the probe having written it.
    IwBridgeType type = IwBridgeType::Plane;
    ASSERT_EQ(palvex::detail::ProbeSurfaceBridge(*offset, IwSurfaceBridgeKind::Adaptor, uv.data(), uv.size(), 1, false,
                                                 got.data(), type),
              1000U);
    EXPECT_EQ(type, IwBridgeType::Other);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_LE(Relative(got[i], want[i]), 1e-14);
    // Destroying the offset surface does not release its base, so both are destroyed here, the
    // offset first because it refers to the base.
    offset->Destroy(1);
    base->Destroy(1);
}

// OpenCASCADE narrows an adaptor with UTrim and VTrim: the narrowed one
// keeps every break of the surface strictly inside its new range, those
// outside the box it was narrowed from included.
TEST(IwOcctSurfaceBridges, NarrowedAdaptorsKeepTheSurfacesBreaksInsideTheirRange) {
    // Breaks at u = 0.4 and v = 1 over [0, 1] x [0, 2.5]; the offset keeps
    // them as its own (no native B-spline form answers for it).
    IwSurface* base = MakePatch(false);
    IwOffsetSurface* offset = nullptr;
    ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(nullptr, base, 0.3, offset), 1000U);
    // Each of these boxes leaves out one break: u = 0.4 lies right of the first, v = 1 below the
    // second.
    const IwExtent2d leftOfBreak{{0.0, 0.3}, {0.0, 2.5}};
    const IwExtent2d aboveBreak{{0.0, 1.0}, {1.5, 2.5}};
    // `box` is the range the adaptor has before it is narrowed, null for the whole surface, and
    // [first, last] the range it is narrowed to. `ends` lists the expected interval ends. From the
    // box u in [0, 0.3], narrowing to [0.2, 0.9] must bring back the break at 0.4. Narrowing to v
    // in [1, 2.5] starts on a break and must not produce an empty interval there.
    const struct {
        const IwExtent2d* box;
        std::uint32_t direction;
        double first, last;
        std::vector<double> ends;
    } rows[] = {
        {nullptr, 0, 0.0, 1.0, {0.0, 0.4, 1.0}},
        {nullptr, 0, 0.5, 1.0, {0.5, 1.0}},
        {&leftOfBreak, 0, 0.2, 0.9, {0.2, 0.4, 0.9}},
        {&leftOfBreak, 0, 0.1, 0.3, {0.1, 0.3}},
        {nullptr, 1, 0.0, 2.5, {0.0, 1.0, 2.5}},
        {nullptr, 1, 1.0, 2.5, {1.0, 2.5}},
        {&aboveBreak, 1, 0.5, 2.0, {0.5, 1.0, 2.0}},
    };
    for (const auto& row : rows) {
        IwTA<double> ends;
        ASSERT_EQ(palvex::detail::ProbeSurfaceIntervals(*offset, row.box, row.direction, row.first, row.last, 2, ends),
                  1000U);
        std::vector<double> got(ends.GetData(), ends.GetData() + ends.GetSize());
        // Compared without a tolerance: range ends and breaks must come back as exactly the same
        // doubles.
        EXPECT_EQ(got, row.ends) << "direction " << row.direction << " over [" << row.first << ", " << row.last
                                 << "]" << (row.box != nullptr ? " from a narrower box" : "");
    }
    offset->Destroy(1);
    base->Destroy(1);
}

// Applies a 3 × 4 matrix held by rows: the first three columns are the linear part, the fourth is
// the shift.
IwVector3d Transformed(const IwProbeTransformation& m, const IwVector3d& p) {
    return {m.rows[0][0] * p.x + m.rows[0][1] * p.y + m.rows[0][2] * p.z + m.rows[0][3],
            m.rows[1][0] * p.x + m.rows[1][1] * p.y + m.rows[1][2] * p.z + m.rows[1][3],
            m.rows[2][0] * p.x + m.rows[2][1] * p.y + m.rows[2][2] * p.z + m.rows[2][3]};
}

TEST(IwOcctSurfaceBridges, GeomHandleEditsWorkOnToolkitCopies) {
    // A Geom object is transformed by a gp_Trsf, which holds only similarities: turns, mirrors,
    // shifts and one scale common to all axes. Both matrices keep to that; the factor 1.5
    // therefore appears in all three rows of the turn.
    const double c = std::cos(-1.1), s = std::sin(-1.1);
    // A turn about x scaled by 1.5 with a shift; a mirror in x = 0.
    const IwProbeTransformation turn{{{1.5, 0, 0, 2}, {0, 1.5 * c, -1.5 * s, 0}, {0, 1.5 * s, 1.5 * c, -1}}};
    // As x goes to 0.5 - x, the point (2, 1, 0) lands on (-1.5, 1, 0). The determinant is -1, so
    // this one also changes handedness, which the turn does not.
    const IwProbeTransformation mirror{{{-1, 0, 0, 0.5}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    // One set of edits on a handle: the reversals asked for and a transformation, with null for
    // none.
    struct EditRow {
        const char* name;
        std::function<IwSurface*()> make;
        bool reverseU, reverseV;
        const IwProbeTransformation* m;
        // Toolkit copies reverse as the toolkit does, over the same domain.
        bool toolkitReversal;
    };
    const auto scaledPlane = [] {
        IwPlane* p = MakePlane();
        EXPECT_EQ(p->SetParameterScale(2, 0.5), 1000U);
        EXPECT_EQ(p->TrimWithDomain({{-3, 4}, {-2, 5}}), 1000U);
        return static_cast<IwSurface*>(p);
    };
    const auto trimmedPlane = [] {
        IwPlane* p = MakePlane();
        EXPECT_EQ(p->TrimWithDomain({{-3, 4}, {-2, 5}}), 1000U);
        return static_cast<IwSurface*>(p);
    };
    const EditRow rows[] = {
        {"scaled plane reversed along u and turned", scaledPlane, true, false, &turn, true},
        {"scaled plane reversed both ways and mirrored", scaledPlane, true, true, &mirror, true},
        {"B-spline with a jump reversed along v", [] { return MakePatch(true, true); }, false, true, nullptr, true},
        {"B-spline with a jump mirrored", [] { return MakePatch(true, true); }, false, false, &mirror, true},
        {"native B-spline reversed along u and turned", [] { return MakePatch(true); }, true, false, &turn, false},
        {"native plane reversed along v and mirrored", trimmedPlane, false, true, &mirror, false},
    };
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* surface = row.make();
        ASSERT_NE(surface, nullptr);
        const IwExtent2d domain = surface->GetUVDomain();
        const std::vector<IwVector2d> uv = Grid(SampleBox(*surface), 4);
        // Taken before the probe runs. These points serve twice, as the source of the expected
        // images and as proof that the surface was left alone.
        const std::vector<IwVector3d> before = Own(*surface, uv, 0);
        std::vector<IwVector2d> images(uv.size(), IwVector2d{0, 0});
        // Three points per sample; each of them is compared with the same expected point below.
        std::vector<IwVector3d> points(3 * uv.size(), IwVector3d{0, 0, 0});
        ASSERT_EQ(palvex::detail::ProbeGeomSurfaceEdits(*surface, row.reverseU, row.reverseV, row.m, uv.data(),
                                                        uv.size(), images.data(), points.data()),
                  1000U);
        for (std::size_t i = 0; i < uv.size(); ++i) {
            // Native handles are reversed by OpenCASCADE's own rules, so their images are not
            // compared. A Geom_Plane sends v to -v, whereas the toolkit keeps the domain and uses
            // min + max - v: over [-2, 5], v = 1 goes to 2 in the toolkit but to -1 natively. The
            // points have to agree in either case.
            if (row.toolkitReversal) {
                EXPECT_NEAR(images[i].x, row.reverseU ? domain.u.min + domain.u.max - uv[i].x : uv[i].x, 1e-12);
                EXPECT_NEAR(images[i].y, row.reverseV ? domain.v.min + domain.v.max - uv[i].y : uv[i].y, 1e-12);
            }
            // A reversal changes only the parameters, so the expected point is the original one,
            // transformed if the row has a matrix.
            const IwVector3d want = row.m != nullptr ? Transformed(*row.m, before[i]) : before[i];
            for (int k = 0; k < 3; ++k) EXPECT_LT(Relative(points[3 * i + k], want), 1e-12) << "entry " << k;
        }
        // Exact equality: the edits must not have touched the surface the handle was made from,
        // not even by rounding.
        EXPECT_EQ(Own(*surface, uv, 0), before);
        EXPECT_EQ(surface->GetUVDomain(), domain);
        surface->Destroy(1);
    }
}

// Iso-curves of the Geom handles: the u-iso at u0 is S(u0, v) with the
// partials along v, the v-iso likewise; reversed, t runs backwards over the
// same range and odd derivatives change sign.
TEST(IwOcctSurfaceBridges, IsoCurvesOfHandlesAreTheSurfacesIsoLines) {
    struct Row {
        const char* name;
        std::function<IwSurface*()> make;
        std::uint32_t direction;
        double fixed;
        bool reverse;
    };
    const Row rows[] = {
        {"toolkit copy, u-iso", [] { return MakePatch(true, true); }, 0, 0.3, false},
        {"toolkit copy, v-iso reversed", [] { return MakePatch(true, true); }, 1, 1.7, true},
        {"toolkit copy, u-iso reversed", [] { return MakePatch(false, true); }, 0, 0.85, true},
        {"native, u-iso reversed", [] { return MakePatch(true); }, 0, 0.3, true},
        {"native, v-iso", [] { return MakePatch(true); }, 1, 1.7, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* surface = row.make();
        const IwExtent2d domain = surface->GetUVDomain();
        // A u-iso holds u fixed and runs along v, and the other way round.
        const IwExtent1d running = row.direction == 0 ? domain.v : domain.u;
        std::vector<double> ts;
        // The shift of 0.37 keeps the samples off the ends and the knots. Over v in [0, 2.5] the
        // nearest to the jump at 1 are about 0.9964, and 1.0274 on a reversed curve. The
        // evaluation below can then pass false for both side flags without the choice mattering.
        for (int i = 0; i <= 20; ++i) ts.push_back(running.min + running.GetLength() * (i + 0.37) / 21.0);
        std::vector<IwVector3d> got(4 * ts.size(), IwVector3d{0, 0, 0});
        ASSERT_EQ(palvex::detail::ProbeGeomSurfaceIso(*surface, row.direction, row.fixed, row.reverse, ts.data(),
                                                      ts.size(), 3, got.data()),
                  1000U);
        for (std::size_t i = 0; i < ts.size(); ++i) {
            // Mirrors t within the range: over [0, 2.5], t = 0.5 on the reversed curve is the
            // surface's 2.0.
            const double s = row.reverse ? running.min + running.max - ts[i] : ts[i];
            const IwVector2d uv = row.direction == 0 ? IwVector2d{row.fixed, s} : IwVector2d{s, row.fixed};
            IwTA<IwVector3d> g;
            ASSERT_EQ(surface->EvaluateExtended(uv, 3, 3, false, false, 0, IwSurface::kDefaultTolerance, 0, g), 1000U);
            for (std::uint32_t k = 0; k <= 3; ++k) {
                // In the 4 × 4 block, entry k is the k-th partial along v and entry 4k the k-th
                // along u; the other entries are mixed and play no part on an iso-curve.
                const IwVector3d along = row.direction == 0 ? g[k] : g[k * 4];
                const IwVector3d want = (row.reverse && k % 2 == 1) ? along * -1.0 : along;
                EXPECT_LT(Relative(got[4 * i + k], want), 1e-11) << "t = " << ts[i] << ", order " << k;
            }
        }
        surface->Destroy(1);
    }
}

// OpenCASCADE's extrema over the adaptor answer in the toolkit's
// parameters: a point off the surface along its normal comes back to the
// parameters it was lifted from.
TEST(IwOcctSurfaceBridges, ExtremaRunInTheToolkitParameters) {
    struct Row {
        const char* name;
        std::function<IwSurface*()> make;
        IwVector2d at;
    };
    const Row rows[] = {
        {"B-spline reversed and swapped", [] {
             IwSurface* s = MakePatch(true);
             EXPECT_EQ(s->ReverseParameter(0), 1000U);
             // After the exchange the domain is [0, 2.5] × [0, 1], so the row's point (1.3, 0.35)
             // is given in that order. In the patch's first parameters it is u = 1 - 0.35 = 0.65
             // and v = 1.3.
             EXPECT_EQ(s->SwapUV(), 1000U);
             return s;
         }, {1.3, 0.35}},
        {"scaled plane", [] {
             IwPlane* p = MakePlane();
             EXPECT_EQ(p->SetParameterScale(2, 0.5), 1000U);
             EXPECT_EQ(p->TrimWithDomain({{-3, 4}, {-2, 5}}), 1000U);
             return static_cast<IwSurface*>(p);
         }, {1.0, 4.0}},
        {"unit plane", [] {
             IwPlane* p = MakePlane();
             EXPECT_EQ(p->TrimWithDomain({{-3, 4}, {-2, 5}}), 1000U);
             return static_cast<IwSurface*>(p);
         }, {-2.5, 3.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* surface = row.make();
        IwVector3d foot{}, normal{};
        ASSERT_EQ(surface->EvaluatePoint(row.at, foot), 1000U);
        ASSERT_EQ(surface->EvaluateNormal(row.at, false, false, normal), 1000U);
        IwTA<IwVector2d> found;
        // The point is lifted a little way along the normal, so the foot is an extremum of the
        // distance and its parameters are known beforehand.
        ASSERT_EQ(palvex::detail::ProbeSurfaceExtrema(*surface, foot + normal * 0.05, found), 1000U);
        // Several extrema may be found and their order is not relied on, so the closest to the
        // expected parameters counts. If none is found, the huge start value stays and the check
        // fails.
        double nearest = 1e300;
        for (std::uint32_t i = 0; i < found.GetSize(); ++i)
            nearest = std::min(nearest, (found[i] - row.at).Length());
        EXPECT_LT(nearest, 1e-7);
        surface->Destroy(1);
    }
}

// The Geom handles serve an API that takes Geom objects: GeomAPI_IntCS on
// a line through a surface answers the crossing in both toolkit
// parameters, for our handles and for native ones.
TEST(IwOcctSurfaceBridges, GeomHandlesServeTheIntersectionApi) {
    struct Row {
        const char* name;
        std::function<IwSurface*()> make;
        IwVector2d at;
    };
    const Row rows[] = {
        {"scaled plane (toolkit copy)", [] {
             IwPlane* p = MakePlane();
             EXPECT_EQ(p->SetParameterScale(2, 0.5), 1000U);
             EXPECT_EQ(p->TrimWithDomain({{-3, 4}, {-2, 5}}), 1000U);
             return static_cast<IwSurface*>(p);
         }, {1.5, -1.0}},
        {"B-spline with a jump (toolkit copy)", [] { return MakePatch(true, true); }, {0.6, 1.8}},
        {"native B-spline reversed", [] {
             IwSurface* s = MakePatch(true);
             EXPECT_EQ(s->ReverseParameter(1), 1000U);
             return s;
         }, {0.35, 2.1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* surface = row.make();
        IwVector3d foot{}, normal{};
        ASSERT_EQ(surface->EvaluatePoint(row.at, foot), 1000U);
        ASSERT_EQ(surface->EvaluateNormal(row.at, false, false, normal), 1000U);
        // A line along the normal through the foot, trimmed and reversed in
        // place: the crossing is at line parameter 1 - 0.3 + 0.25 = 0.95.
        IwLine* line = nullptr;
        ASSERT_EQ(IwLine::CreateLine(nullptr, 3, foot - normal * 0.3, normal, {-1, 2}, line), 1000U);
        // The line starts 0.3 normals before the foot, so the crossing is at parameter 0.3.
        // Trimming to [0.25, 1] keeps that, and the reversal sends t to 1.25 - t, which gives
        // 0.95. The trim must come first: reversing over [-1, 2] would mirror about another
        // middle.
        ASSERT_EQ(line->TrimWithInterval({0.25, 1.0}), 1000U);
        ASSERT_EQ(line->ReverseParameter(), 1000U);
        IwTA<IwVector3d> found;
        ASSERT_EQ(palvex::detail::ProbeGeomCurveSurfaceIntersection(*line, *surface, found), 1000U);
        // Exactly one crossing is expected, so one outside the line's trimmed piece must not be
        // reported.
        ASSERT_EQ(found.GetSize(), 1U);
        // Each result packs the line parameter in x and the surface's u and v in y and z.
        EXPECT_NEAR(found[0].x, 0.95, 1e-7);
        EXPECT_NEAR(found[0].y, row.at.x, 1e-7);
        EXPECT_NEAR(found[0].z, row.at.y, 1e-7);
        line->Destroy(1);
        surface->Destroy(1);
    }
}

// A surface that fails from a = 0.5 on, with a status or with values that
// are not numbers.
class FailingSurface : public IwSurface {
public:
    // `answer` selects the way to fail: 1000 makes the evaluation succeed with NaN values, and any
    // other status is returned as the evaluation's own.
    FailingSurface(std::uint32_t answer) noexcept : status(answer) { ResetParametrisation(); }

protected:
    std::uint32_t EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool, bool,
                              IwVector3d* values) const override {
        // One vector for each pair of orders up to na and nb, with the order along b running
        // fastest: partial (i, j) is at i * (nb + 1) + j.
        const std::uint32_t count = (na + 1) * (nb + 1);
        // The failure begins inside the domain [-1, 1], so an algorithm gets good values in one
        // part and runs into trouble later, during its work.
        if (a >= 0.5) {
            if (status != 1000) return status;
            const double nan = std::numeric_limits<double>::quiet_NaN();
            for (std::uint32_t k = 0; k < count; ++k) values[k] = {nan, nan, nan};
            return 1000;
        }
        // (a, b, a · b)
        for (std::uint32_t k = 0; k < count; ++k) values[k] = {0, 0, 0};
        values[0] = {a, b, a * b};
        // At (0.2, 0.5) the point is (0.2, 0.5, 0.1), with (1, 0, 0.5) along a and (0, 1, 0.2)
        // along b. The order checks prevent writing partials that were not asked for, which could
        // fall outside the array.
        if (na >= 1) values[1 * (nb + 1)] = {1, 0, b};
        if (nb >= 1) values[1] = {0, 1, a};
        if (na >= 1 && nb >= 1) values[1 * (nb + 1) + 1] = {0, 0, 1};
        return 1000;
    }
    IwExtent2d GetOwnDomain() const override { return {{-1, 1}, {-1, 1}}; }
    std::uint32_t GetOwnDegree(std::uint32_t) const override { return 1; }
    // The copy takes the status along, so a handle that works on a copy fails in the same way as
    // the original.
    IwSurface* MakeCopy(IwContext* into) const override { return new (into) FailingSurface(status); }
    std::uint32_t TransformOwn(const IwAffine3d&) override { return 1001; }

private:
    std::uint32_t status;
};

// B-spline data that never went through the checks.
class UncheckedPatch : public IwBSplineSurface {
public:
    // Hands the definition straight to the base constructor and so bypasses CreateFromKnots.
    // Damaged data can then reach the bridges, which have to detect it themselves.
    explicit UncheckedPatch(const IwBSplineSurfaceDefinition& d) : IwBSplineSurface(d) {}
};

// Failed evaluations, by status or by NaN, are expected as 1001 and malformed B-spline data as
// 1007. Each row goes through the extrema and both kinds of bridge.
TEST(IwOcctSurfaceBridges, FailuresInsideOpenCascadeComeBackAsStatuses) {
    struct Row {
        const char* name;
        std::function<IwSurface*()> make;
        std::uint32_t status;
    };
    const Row rows[] = {
        {"evaluation refused", [] { return new FailingSurface(1001); }, 1001},
        {"values not numbers", [] { return new FailingSurface(1000); }, 1001},
        {"a pole not a number",
         [] {
             IwBSplineSurfaceDefinition d = Patch(false);
             // With six poles per row, entry 7 is pole (1, 1), an inner one.
             d.poles[7].y = std::numeric_limits<double>::quiet_NaN();
             return new UncheckedPatch(d);
         },
         1007},
        {"a zero weight",
         [] {
             IwBSplineSurfaceDefinition d = Patch(true);
             d.weights[4] = 0.0;
             return new UncheckedPatch(d);
         },
         1007},
        {"v knots decreasing",
         [] {
             IwBSplineSurfaceDefinition d = Patch(false);
             // The v knots become 0, 3, 2.5, so the last one falls below its predecessor while all
             // counts still match.
             d.knotsV[1] = 3.0;
             return new UncheckedPatch(d);
         },
         1007},
        {"a row of poles missing",
         [] {
             IwBSplineSurfaceDefinition d = Patch(false);
             // Removes the last six entries, which is the whole row i = 4: 24 poles remain where
             // the knots call for 30.
             for (int k = 0; k < 6; ++k) d.poles.RemoveAt(d.poles.GetSize() - 1);
             return new UncheckedPatch(d);
         },
         1007},
        {"no parameter range along u",
         [] {
             IwBSplineSurfaceDefinition d;
             d.degreeU = 2;
             d.degreeV = 1;
             d.knotsU = {-1.5, -0.75, 0.35, 1.44};
             // Along u the flat knots are -1.5, -1.5, -0.75, -0.75, 0.35, 1.44. Degree 2 gives 6 -
             // 3 = 3 poles and a range from flat knot 2 to flat knot 3, both -0.75. The 3 × 2
             // poles match, so the empty range is the only thing wrong.
             d.multiplicitiesU = {2, 2, 1, 1};
             d.knotsV = {0, 1};
             d.multiplicitiesV = {2, 2};
             for (int i = 0; i < 3; ++i)
                 for (int j = 0; j < 2; ++j) d.poles.Add({double(i), double(j), 0});
             return new UncheckedPatch(d);
         },
         1007},
        {"a u multiplicity above degree + 1",
         [] {
             IwBSplineSurfaceDefinition d = Patch(false);
             // The sum is still 9 and calls for the same five poles, so a check of the counts
             // alone would pass; only the 5 exceeds degree + 1 = 4.
             d.multiplicitiesU = {5, 1, 3};
             return new UncheckedPatch(d);
         },
         1007},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* surface = row.make();
        ASSERT_NE(surface, nullptr);
        IwTA<IwVector2d> found;
        // Starts at a value no row expects, so a probe that throws before assigning also fails the
        // comparison of statuses.
        std::uint32_t status = 0;
        EXPECT_NO_THROW(status = palvex::detail::ProbeSurfaceExtrema(*surface, {0.7, 0.2, 1.0}, found));
        EXPECT_EQ(status, row.status);
        // Lies where the failing surface refuses or returns NaN, as 0.75 is above 0.5, and also
        // inside the cubic patches' domain.
        const IwVector2d uv{0.75, 0.1};
        // First order for one sample needs three vectors: P, Su and Sv.
        IwVector3d out[3]{};
        IwBridgeType type = IwBridgeType::Other;
        for (IwSurfaceBridgeKind kind : {IwSurfaceBridgeKind::Adaptor, IwSurfaceBridgeKind::GeomSurface}) {
            EXPECT_NO_THROW(status = palvex::detail::ProbeSurfaceBridge(*surface, kind, &uv, 1, 1, false, out, type));
            EXPECT_EQ(status, row.status);
        }
        surface->Destroy(1);
    }
}

}  // namespace
