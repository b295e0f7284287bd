// Parameter mappings between the caller's and the kinds' implicit forms,
// curve replacements, the segment intersection list, and exact B-splines of
// ruled and offset surfaces.

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgListOfIntersect.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

using rkgtest::At;
using rkgtest::kPi;
using rkgtest::Near;

using rkgtest::Segment;

namespace {

using SurfaceMaker = std::function<RkgCountedPtr<RkgSurface>()>;
using CurveMaker = std::function<RkgCountedPtr<RkgCurve>()>;

// A full circle in the plane z = centre.z. Its parameter runs in degrees, which the replacement
// test below relies on when it expects the factor pi / 180.
RkgCountedPtr<RkgCurve> Circle(const Point3& centre, double radius) {
    RkgAxis2Placement frame;
    frame.SetFrame(centre, Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    RkgCountedPtr<RkgCurve> out;
    // The helpers that return a value use EXPECT, because a gtest ASSERT returns without a value
    // and compiles only in void functions.
    EXPECT_EQ(MakeCircle(frame, radius, out), 0);
    return out;
}

using rkgtest::BSpline;

RkgCountedPtr<RkgCurve> Polyline(std::vector<Point3> pts) {
    RkgArray<Point3> points(static_cast<std::uint32_t>(pts.size()), pts.data());
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakePolyline(points, 3, out), 0);
    return out;
}

// A quarter of the circle of the radius about the Z axis at the height.
RkgCountedPtr<RkgCurve> QuarterArc(double radius, double height) {
    // The middle weight cos 45 degrees makes the quadratic an exact arc. At t = 0.5 and radius 1,
    // x is (0.25 + 0.5 * w) / (0.5 + 0.5 * w) = 0.6036 / 0.8536 = 0.7071, which is on the circle.
    const double w = std::sqrt(0.5);
    return BSpline({Point3(radius, 0, height), Point3(radius, radius, height), Point3(0, radius, height)}, {1, w, 1},
                   {0, 1}, {3, 3}, 2);
}

// In the resulting surface v runs along the rulings, from the first curve at v = 0 to the second
// at v = 1, while u follows the first curve's parameter.
RkgCountedPtr<RkgSurface> Ruled(const RkgCountedPtr<RkgCurve>& first, const RkgCountedPtr<RkgCurve>& second) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeRuledSurface(first.Get(), second.Get(), out), 0);
    return out;
}

// The distance is signed and counted along the basis's normal, so reversing the basis beforehand
// changes the side on which the offset lies.
RkgCountedPtr<RkgSurface> Offset(const RkgCountedPtr<RkgSurface>& basis, double distance) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeOffsetSurface(basis.Get(), distance, out), 0);
    return out;
}

// With keepParameters 1 the tests compare the conversion with its source at equal (u, v). With 0
// they rely on the shape and on the corners of the box, since interior parameters may shift.
RkgApproximationParameters WithTolerance(double tolerance, std::uint8_t keepParameters) {
    RkgApproximationParameters parameters;
    parameters.tolerance = tolerance;
    parameters.keepParameters = keepParameters;
    return parameters;
}

// The fractions are not clamped. At fraction 1 the result is min + (max - min), which can differ
// from max by a rounding.
Point2 Lerp(const Box2& box, double fu, double fv) {
    return Point2(box.min.x + fu * (box.max.x - box.min.x), box.min.y + fv * (box.max.y - box.min.y));
}

// The polygon's edges as the loop code lists them: segment i runs from
// q(i - 1) to q(i), numbered one below the count already listed.
void ListPolygon(RkgListOfIntersect& list, const std::vector<Point2>& q) {
    for (std::size_t i = 0; i < q.size(); ++i) {
        // The first segment is the closing edge, from the last point to q(0). Position i in the
        // list is therefore the edge that ends at q(i).
        const Point2& previous = q[i == 0 ? q.size() - 1 : i - 1];
        // The size is read before the append, so the first segment gets 0 - 1, which wraps to
        // 0xFFFFFFFF, and the following ones 0, 1, 2. A segment's own number is thus one less than
        // its position.
        list.segments.Append(CSegment(list.segments.size - 1, previous, q[i]));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Segment intersection list

TEST(RkgListOfIntersect, FindsCrossingsTouchesAndFoldsButNotTheSharedEnds) {
    // Neighbouring edges share an end by construction, and that contact must not count; a
    // zero-length edge from a repeated corner must not count either. In the near miss a vertex
    // stays 1e-6 above the bottom edge, so the default tolerance has to be smaller than that.
    const struct {
        const char* name;
        std::vector<Point2> polygon;
        std::uint32_t count;
    } cases[] = {
        {"square", {Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1)}, 0},
        {"concave", {Point2(0, 0), Point2(2, 0), Point2(2, 2), Point2(1, 0.5), Point2(0, 2)}, 0},
        {"repeated corner", {Point2(0, 0), Point2(1, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1)}, 0},
        {"straight run", {Point2(0, 0), Point2(0.5, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1)}, 0},
        {"bow tie", {Point2(0, 0), Point2(1, 1), Point2(1, 0), Point2(0, 1)}, 1},
        // The vertex (1, 1) is passed twice: each edge at one visit touches
        // both edges at the other.
        {"pinched", {Point2(0, 0), Point2(2, 0), Point2(1, 1), Point2(2, 2), Point2(0, 2), Point2(1, 1)}, 4},
        {"there and back", {Point2(0, 0), Point2(1, 0)}, 1},
        {"near miss", {Point2(0, 0), Point2(2, 0), Point2(2, 2), Point2(1, 1e-6), Point2(0, 2)}, 0},
    };
    for (const auto& c : cases) {
        RkgListOfIntersect list;
        ListPolygon(list, c.polygon);
        EXPECT_EQ(list.HasIntersections(), c.count) << c.name;
        // The returned count and the length of the record list have to agree, since callers may
        // read either.
        EXPECT_EQ(list.intersections.size, c.count) << c.name;
    }
}

// A record reuses the segment type: index holds the first segment, value the second, and start and
// end bound the contact.
TEST(RkgListOfIntersect, RecordsNameTheTwoSegmentsAndTheirContact) {
    RkgListOfIntersect list;
    ListPolygon(list, {Point2(0, 0), Point2(1, 1), Point2(1, 0), Point2(0, 1)});
    ASSERT_EQ(list.HasIntersections(), 1u);
    // Both numbers in the record are positions in the list, not the segments' own index fields.
    // The edge at position 1 carries the index 0 itself.
    const CSegment& crossing = list.intersections[0];
    // Segment 1 runs (0, 0)-(1, 1), segment 3 (1, 0)-(0, 1).
    EXPECT_EQ(crossing.index, 1u);
    // The second position is stored in a double field, which holds such small integers exactly, so
    // plain equality is enough.
    EXPECT_EQ(crossing.value, 3.0);
    EXPECT_NEAR(crossing.start.x, 0.5, 1e-15);
    EXPECT_NEAR(crossing.start.y, 0.5, 1e-15);
    // A crossing at one point is recorded with equal ends; a contact of some length has different
    // ones.
    EXPECT_EQ(crossing.end.x, crossing.start.x);

    // A spike out and back along one line: the fold is the overlap.
    RkgListOfIntersect spike;
    // The edges (2, 4)-(2, 6) and (2, 6)-(2, 4.5) are neighbours sharing (2, 6), but they also
    // overlap from y = 4.5 to y = 6. That overlap must be reported although the shared end alone
    // would not be.
    ListPolygon(spike, {Point2(0, 0), Point2(4, 0), Point2(4, 4), Point2(2, 4), Point2(2, 6), Point2(2, 4.5)});
    ASSERT_GT(spike.HasIntersections(), 0u);
    bool foldFound = false;
    for (std::uint32_t k = 0; k < spike.intersections.size; ++k) {
        const CSegment& r = spike.intersections.data[k];
        // The overlap is 1.5 long on x = 2, so a height above 1 tells it from point contacts,
        // whose ends coincide. The order of start and end is left open by the absolute value.
        foldFound = foldFound || (std::fabs(r.end.y - r.start.y) > 1.0 && std::fabs(r.start.x - 2.0) < 1e-12);
    }
    EXPECT_TRUE(foldFound);

    // Asking again starts from an empty record list.
    const std::uint32_t first = spike.intersections.size;
    // A search that appended to the earlier records would return twice the count here.
    EXPECT_EQ(spike.HasIntersections(), first);
    EXPECT_EQ(spike.intersections.size, first);
}

// With 4000 short edges, each nearly in line with its neighbours, a contact test that is too
// generous near shared ends would show up as a non-zero count.
TEST(RkgListOfIntersect, LongPolygonsAreSweptWithoutFalseContacts) {
    std::vector<Point2> circle;
    const int n = 4000;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * kPi * k / n;
        circle.push_back(Point2(180.0 + 100.0 * std::cos(a), 45.0 + 100.0 * std::sin(a)));
    }
    RkgListOfIntersect list;
    ListPolygon(list, circle);
    EXPECT_EQ(list.HasIntersections(), 0u);

    // One vertex pulled across the centre makes its two edges cut others.
    circle[1000] = Point2(180.0, 45.0 - 150.0);
    RkgListOfIntersect dented;
    ListPolygon(dented, circle);
    EXPECT_GE(dented.HasIntersections(), 2u);
}

TEST(RkgListOfIntersect, NonFiniteSegmentsCountAndTheToleranceWidensContacts) {
    RkgListOfIntersect list;
    ListPolygon(list, {Point2(0, 0), Point2(2, 0), Point2(2, 2), Point2(1, 1e-6), Point2(0, 2)});
    EXPECT_EQ(list.HasIntersections(), 0u);
    // The vertex (1, 1e-6) ends two edges, and both come within 1e-5 of the bottom edge, hence two
    // contacts. The tolerance is an argument of the call, so the same list can be asked again with
    // another one.
    EXPECT_EQ(list.HasIntersections(1e-5), 2u);

    RkgListOfIntersect broken;
    // Comparisons with NaN are false, so a search that counted proven crossings alone could return
    // 0 here. The two edges at the NaN vertex have to yield a non-zero count instead.
    ListPolygon(broken, {Point2(0, 0), Point2(1, 0), Point2(std::nan(""), 1), Point2(0, 1)});
    EXPECT_GE(broken.HasIntersections(), 1u);

    RkgListOfIntersect empty;
    EXPECT_EQ(empty.HasIntersections(), 0u);
}

// The target starts with six segments and the source has four, so the copy fits into the existing
// storage and the data pointer must stay the same.
TEST(RkgListOfIntersect, AssignReplacesBothArraysAndKeepsStorageThatFits) {
    RkgListOfIntersect source;
    ListPolygon(source, {Point2(0, 0), Point2(1, 1), Point2(1, 0), Point2(0, 1)});
    // A distinctive value shows later that the copy carries this field along, and that the search
    // on the source leaves it alone.
    source.segments.data[2].value = 7.5;
    ASSERT_EQ(source.HasIntersections(), 1u);

    RkgListOfIntersect target;
    ListPolygon(target, {Point2(5, 5), Point2(6, 5), Point2(6, 6), Point2(5.5, 7), Point2(5, 6), Point2(4, 6)});
    const CSegment* storage = target.segments.data;
    target.Assign(source);
    ASSERT_EQ(target.segments.size, 4u);
    EXPECT_EQ(target.segments.data, storage);
    // The target was never searched, so this record can only have come from the source.
    EXPECT_EQ(target.intersections.size, 1u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(target.segments.data[k].index, source.segments.data[k].index);
        EXPECT_EQ(target.segments.data[k].end.x, source.segments.data[k].end.x);
        EXPECT_EQ(target.segments.data[k].end.y, source.segments.data[k].end.y);
    }
    EXPECT_EQ(target.segments.data[2].value, 7.5);
    // The wrapped number of the first segment is copied as it is and not renumbered.
    EXPECT_EQ(target.segments.data[0].index, 0xFFFFFFFFu);

    // Assigning a list to itself must not empty it before the elements are read.
    target.Assign(target);
    EXPECT_EQ(target.segments.size, 4u);
    const RkgListOfIntersect empty;
    // An empty source sets both sizes to 0 but does not release the target's segment storage.
    target.Assign(empty);
    EXPECT_EQ(target.segments.size, 0u);
    EXPECT_EQ(target.intersections.size, 0u);
    EXPECT_EQ(target.segments.data, storage);
}

// ---------------------------------------------------------------------------
// Mappings

namespace {

// Surfaces whose implicit form the table below evaluates independently.
struct ImplicitCase {
    const char* name;
    SurfaceMaker make;
    // Takes the implicit pair, with angles in radians and no swap or reversal, and returns the
    // point from a closed formula that does not use the library's evaluation.
    std::function<Point3(const Point2&)> implicit;
};

// Each entry pairs a surface, whose caller parameters have been changed in some way, with the
// formula of its unchanged implicit form. The mapping test below needs both to separate errors in
// the map from errors in the evaluation.
std::vector<ImplicitCase> ImplicitCases() {
    auto cylinder = [](const Point2& s) { return Point3(2 * std::cos(s.x), 2 * std::sin(s.x), s.y); };
    auto sphere = [](const Point2& s) {
        // s.x is the longitude and s.y the latitude. The pair (0, pi / 2) gives the pole (0, 0,
        // 3).
        return Point3(3 * std::cos(s.y) * std::cos(s.x), 3 * std::cos(s.y) * std::sin(s.x), 3 * std::sin(s.y));
    };
    auto torus = [](const Point2& s) {
        // The distance from the axis is the major radius 5 plus the part of the tube radius 1 that
        // points outwards, so it ranges from 4 to 6.
        const double rho = 5 + std::cos(s.y);
        return Point3(rho * std::cos(s.x), rho * std::sin(s.x), std::sin(s.y));
    };
    auto plane = [](const Point2& s) { return Point3(s.x, s.y, 0); };
    auto make = [](std::function<std::int32_t(RkgCountedPtr<RkgSurface>&)> maker,
                   std::function<void(RkgSurface&)> change) {
        // The returned function runs after ImplicitCases has ended, so it keeps its own copies of
        // maker and change; references would dangle. Each run builds a new surface, and changes
        // made for one case do not reach another.
        return [maker, change] {
            RkgCountedPtr<RkgSurface> out;
            EXPECT_EQ(maker(out), 0);
            change(*out);
            return out;
        };
    };
    const RkgAxis2Placement world;
    auto cyl = [world](RkgCountedPtr<RkgSurface>& out) { return MakeCylinder(world, 2, out); };
    auto sph = [world](RkgCountedPtr<RkgSurface>& out) { return MakeSphere(world, 3, out); };
    auto tor = [world](RkgCountedPtr<RkgSurface>& out) { return MakeTorus(world, 5, 1, out); };
    auto pla = [world](RkgCountedPtr<RkgSurface>& out) { return MakePlane(world, out); };
    return {
        {"cylinder in degrees", make(cyl, [](RkgSurface&) {}), cylinder},
        {"cylinder on the unit square",
         make(cyl,
              [](RkgSurface& s) {
                  // Trimming comes first, so the unit square then stands for u from 30 to 200
                  // degrees and v from -1 to 3. The map has both a factor and an offset in each
                  // direction.
                  EXPECT_EQ(s.SetDomain(Box2(Point2(30, -1), Point2(200, 3))), 0);
                  EXPECT_EQ(s.NormalizeDomain(), 0);
              }),
         cylinder},
        {"swapped sphere", make(sph, [](RkgSurface& s) { EXPECT_EQ(s.SwapUV(), 0); }), sphere},
        {"torus reversed in u",
         make(tor,
              [](RkgSurface& s) {
                  // The argument 1 means u and 0 means v. The new domain is laid over the surface
                  // after the reversal, so u combines a negative factor with an offset.
                  EXPECT_EQ(s.Reverse(1), 0);
                  EXPECT_EQ(s.SetParameterDomain(Box2(Point2(-1, 10), Point2(1, 20))), 0);
              }),
         torus},
        {"plane reversed in v then swapped",
         make(pla,
              [](RkgSurface& s) {
                  // The order matters: v is reversed while it is still the second parameter, and
                  // the swap then hands it to the caller as u. Swapping first would reverse the
                  // other direction.
                  EXPECT_EQ(s.SetDomain(Box2(Point2(-2, -3), Point2(4, 5))), 0);
                  EXPECT_EQ(s.Reverse(0), 0);
                  EXPECT_EQ(s.SwapUV(), 0);
              }),
         plane},
    };
}

}  // namespace

TEST(RkgSurfaceMapping, CallerPairsMapOntoTheImplicitFormAndBack) {
    for (const ImplicitCase& c : ImplicitCases()) {
        const RkgCountedPtr<RkgSurface> surface = c.make();
        const Box2 domain = surface->GetDomain();
        // The cast relies on the table holding nothing but planes, cylinders, spheres and tori. A
        // kind that does not derive from RkgParamSurface, added there, would make it undefined.
        const RkgParam2d& param = static_cast<const RkgParamSurface&>(*surface).GetParametrization();
        for (const double f : {0.0, 0.13, 0.5, 0.87, 1.0}) {
            // The two fractions differ at each f used, for example (0, 1) at f = 0 and (1, 0.3) at
            // f = 1, so a mix-up of u and v cannot cancel out.
            const Point2 uv = Lerp(domain, f, 1.0 - 0.7 * f);
            double u = uv.x;
            double v = uv.y;
            // MapParameters turns the caller's pair into the implicit one in place, which is why
            // the pair is copied out of uv first.
            ASSERT_EQ(surface->MapParameters(u, v), 0) << c.name;
            const Point2 implicit(u, v);
            EXPECT_TRUE(Near(At(*surface, uv.x, uv.y), c.implicit(implicit), 1e-12 * 10)) << c.name << " " << f;
            const Point2 converted = RkgSurface::ConvertUV(param, uv, 1);
            // The static ConvertUV with flag 1 must give exactly the member's result, bit for bit.
            // Flag 0, checked below, is the same for MapUV in the other direction.
            EXPECT_EQ(converted.x, implicit.x) << c.name;
            EXPECT_EQ(converted.y, implicit.y) << c.name;
            Point2 back = implicit;
            ASSERT_EQ(surface->MapUV(back), 0) << c.name;
            // The bound grows with the parameter because the round trip loses relative precision:
            // at 200 degrees it is 2e-10, at a height of 12345 about 1.2e-8.
            EXPECT_NEAR(back.x, uv.x, 1e-12 * (1 + std::fabs(uv.x))) << c.name;
            EXPECT_NEAR(back.y, uv.y, 1e-12 * (1 + std::fabs(uv.y))) << c.name;
            const Point2 unconverted = RkgSurface::ConvertUV(param, implicit, 0);
            EXPECT_EQ(unconverted.x, back.x) << c.name;
            EXPECT_EQ(unconverted.y, back.y) << c.name;
        }
    }
}

// A side curve reports where it runs in the blend's implicit parameters. MapUV has to carry that
// pair into whatever parameters the caller has given the blend since.
TEST(RkgSurfaceMapping, BlendSidesReportImplicitPairsThatMapOntoTheBlend) {
    RkgCountedPtr<RkgSurface> floor;
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), floor), 0);
    RkgAxis2Placement upright;
    ASSERT_EQ(upright.Initialize(Point3(), Point3(0, 1, 0), Point3(1, 0, 0), 1), 0);
    RkgCountedPtr<RkgSurface> wall;
    ASSERT_EQ(MakePlane(upright, wall), 0);
    RkgCountedPtr<RkgSurface> surface;
    ASSERT_EQ(MakeBlendSurface(Segment(Point3(1, 0, 1), Point3(1, 4, 1)).Get(), floor.Get(), wall.Get(), 1, 1, surface),
              0);
    const RkgBlendSurface& blend = static_cast<const RkgBlendSurface&>(*surface);
    RkgCountedPtr<RkgCurve> sides[2];
    ASSERT_EQ(MakeBoundaryCurve(blend, 0, sides[0]), 0);
    ASSERT_EQ(MakeBoundaryCurve(blend, 1, sides[1]), 0);
    // The blend's own parameters move away from its implicit ones.
    ASSERT_EQ(surface->SetParameterDomain(Box2(Point2(10, -1), Point2(20, 1))), 0);
    ASSERT_EQ(surface->Reverse(0), 0);
    for (std::uint32_t index = 0; index < 2; ++index) {
        const RkgBoundaryCurve& side = static_cast<const RkgBoundaryCurve&>(*sides[index]);
        const Interval range = side.GetInterval();
        for (const double f : {0.0, 0.3, 1.0}) {
            const double t = range.min + f * (range.max - range.min);
            // The side's parameter is mapped to the implicit u, and the bound index selects the
            // implicit v: 0 for one side of the blend, 1 for the other.
            Point2 uv(side.MapParameter(t), side.GetBoundIndex() != 0 ? 1.0 : 0.0);
            ASSERT_EQ(surface->MapUV(uv), 0);
            EXPECT_TRUE(Near(At(*surface, uv.x, uv.y), At(side, t), 1e-12 * 10)) << index << " " << f;
        }
    }
}

TEST(RkgSurfaceMapping, BSplineSurfacesHaveNoMapAndNonFinitePairsAreRefused) {
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
    RkgCountedPtr<RkgSurface> patch;
    ASSERT_EQ(plane->ConvertToBSpline(nullptr, WithTolerance(1e-6, 1), nullptr, patch), 0);
    ASSERT_EQ(patch->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface));
    double u = 0.25;
    double v = 0.75;
    // For a B-spline surface the call succeeds and leaves the pair alone, so callers need not
    // treat the kind specially.
    ASSERT_EQ(patch->MapParameters(u, v), 0);
    EXPECT_EQ(u, 0.25);
    EXPECT_EQ(v, 0.75);

    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2, cylinder), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The raw pointers borrow from the two counted pointers above, which outlive the loop. The
    // patch has no map and the cylinder has one, and both must check the input in the same way.
    for (const RkgSurface* s : {patch.GetPointer(), cylinder.GetPointer()}) {
        double a = nan;
        double b = 1.0;
        EXPECT_EQ(s->MapParameters(a, b), RkgStatusBadArgument);
        // A refusal must not leave a half-mapped pair, so the finite coordinate keeps its value as
        // well.
        EXPECT_EQ(b, 1.0);
        Point2 uv(1.0, std::numeric_limits<double>::infinity());
        EXPECT_EQ(s->MapUV(uv), RkgStatusBadArgument);
        EXPECT_EQ(uv.x, 1.0);
    }
}

// The factors lead from old to new parameters: the converted surface at (u * factors.x, v *
// factors.y) is the source at (u, v). A direction that cannot be expressed by a factor alone stays
// as it is and reports 1.
TEST(RkgSurfaceMapping, ConvertingTheParametrizationScalesOnlyPureScaleDirections) {
    const RkgAxis2Placement world;
    const struct {
        const char* name;
        std::function<RkgCountedPtr<RkgSurface>()> make;
        double tolerance;
        Point2 factors;
    } cases[] = {
        {"cylinder in degrees",
         [&] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeCylinder(world, 2, s), 0);
             return s;
         },
         1e-9, Point2(kPi / 180, 1)},
        {"swapped sphere",
         [&] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeSphere(world, 3, s), 0);
             EXPECT_EQ(s->SwapUV(), 0);
             return s;
         },
         1e-9, Point2(kPi / 180, kPi / 180)},
        // v now starts at 0 from -12345: an offset, which no factor carries.
        {"cylinder on the unit square",
         [&] {
             // u covers 0 to 1 for one full turn from angle 0, so a factor of 2 * pi is enough.
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeCylinder(world, 2, s), 0);
             EXPECT_EQ(s->NormalizeDomain(), 0);
             return s;
         },
         1e-9, Point2(2 * kPi, 1)},
        {"plane stretched within the tolerance",
         [&] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakePlane(world, s), 0);
             EXPECT_EQ(s->SetDomain(Box2(Point2(0, 0), Point2(2, 3))), 0);
             // In u the scale differs from 1 by about 5e-11, below the tolerance 1e-9, and counts
             // as 1. In v the range 0 to 3 was stretched to 0 to 6, so the factor back is 3 / 6 =
             // 0.5.
             EXPECT_EQ(s->SetParameterDomain(Box2(Point2(0, 0), Point2(2 + 1e-10, 6))), 0);
             return s;
         },
         1e-9, Point2(1, 0.5)},
        {"reversed torus",
         [&] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeTorus(world, 5, 1, s), 0);
             // A reversed direction has a negative coefficient and is no pure scale. Both
             // directions therefore keep their caller parameters, although they are in degrees.
             EXPECT_EQ(s->Reverse(1), 0);
             EXPECT_EQ(s->Reverse(0), 0);
             return s;
         },
         1e-9, Point2(1, 1)},
    };
    for (const auto& c : cases) {
        const RkgCountedPtr<RkgSurface> source = c.make();
        RkgCountedPtr<RkgSurface> surface;
        // The conversion changes the surface itself, so it runs on a clone and the source remains
        // for comparison.
        ASSERT_EQ(source->Clone(surface), 0) << c.name;
        Point2 factors;
        ASSERT_EQ(surface->ConvertParametrization(c.tolerance, factors), 0) << c.name;
        EXPECT_NEAR(factors.x, c.factors.x, 1e-15) << c.name;
        EXPECT_NEAR(factors.y, c.factors.y, 1e-15) << c.name;
        const Box2 domain = source->GetDomain();
        for (const double f : {0.0, 0.35, 1.0}) {
            const Point2 uv = Lerp(domain, f, 1.0 - f);
            EXPECT_TRUE(Near(At(*surface, uv.x * factors.x, uv.y * factors.y), At(*source, uv.x, uv.y),
                             1e-12 * rkgtest::Size(At(*source, uv.x, uv.y))))
                << c.name << " " << f;
        }
        // Once converted, nothing is left to convert.
        ASSERT_EQ(surface->ConvertParametrization(c.tolerance, factors), 0) << c.name;
        // The first conversion has used up the scale, so a second call must answer exactly 1 and
        // not apply the factor again.
        EXPECT_EQ(factors.x, 1.0) << c.name;
        EXPECT_EQ(factors.y, 1.0) << c.name;
    }
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(world, plane), 0);
    RkgCountedPtr<RkgSurface> patch;
    ASSERT_EQ(plane->ConvertToBSpline(nullptr, WithTolerance(1e-6, 1), nullptr, patch), 0);
    // Starting from 7 shows that the factors are reset to 1 even when the call is refused, so a
    // caller who multiplies by them changes nothing.
    Point2 factors(7, 7);
    EXPECT_EQ(patch->ConvertParametrization(1e-9, factors), RkgStatusNotOffered);
    EXPECT_EQ(factors.x, 1.0);
}

// ---------------------------------------------------------------------------
// Curve replacement and parameter scaling

TEST(RkgCurve, ReplacementRunsInTheKindsOwnParameterWhenTheMapIsAScale) {
    // A replacement is expected where the caller's parameter is the curve's own one times a
    // positive factor other than 1. For the stretched segment from (0, 0, 0) to (3, 4, 0) the own
    // parameter is the length, so 0 to 1 becomes 0 to 5 with factor 5.
    const struct {
        const char* name;
        CurveMaker make;
        std::uint8_t reparametrized;
        double factor;
    } cases[] = {
        {"circle in degrees", [] { return Circle(Point3(1, 2, 3), 2.0); }, 1, kPi / 180},
        {"circle on the unit interval",
         [] {
             RkgCountedPtr<RkgCurve> c = Circle(Point3(), 1.0);
             EXPECT_EQ(c->SetParameterInterval(Interval(0, 1)), 0);
             return c;
         },
         1, 2 * kPi},
        {"segment stretched",
         [] {
             RkgCountedPtr<RkgCurve> c = Segment(Point3(), Point3(3, 4, 0));
             EXPECT_EQ(c->SetParameterInterval(Interval(0, 1)), 0);
             return c;
         },
         1, 5},
        {"segment", [] { return Segment(Point3(), Point3(3, 4, 0)); }, 0, 1},
        {"reversed circle",
         [] {
             RkgCountedPtr<RkgCurve> c = Circle(Point3(), 1.0);
             // Reversing makes the map run backwards, which no positive factor can express, so no
             // replacement is made.
             EXPECT_EQ(c->Reverse(), 0);
             return c;
         },
         0, 1},
        {"B-spline", [] { return QuarterArc(1, 0); }, 0, 1},
    };
    for (const auto& c : cases) {
        const RkgCountedPtr<RkgCurve> curve = c.make();
        RkgCountedPtr<RkgCurve> replacement;
        // Neither 9 nor the factor 0 below is a valid answer, so the call has to write both
        // outputs even when it makes no replacement.
        std::uint8_t reparametrized = 9;
        double factor = 0.0;
        ASSERT_EQ(curve->GetReplacement(replacement, reparametrized, factor), 0) << c.name;
        EXPECT_EQ(reparametrized, c.reparametrized) << c.name;
        EXPECT_NEAR(factor, c.factor, 1e-15 * c.factor) << c.name;
        ASSERT_EQ(bool(replacement), c.reparametrized == 1) << c.name;
        // Without a replacement there is no second curve to compare, and the checks below would
        // dereference a null pointer.
        if (!replacement) {
            continue;
        }
        EXPECT_EQ(replacement->GetType(), curve->GetType()) << c.name;
        EXPECT_FALSE(replacement->HasParameterMapping()) << c.name;
        const Interval range = curve->GetInterval();
        // The interval scales with the parameter: a full circle ending at 360 degrees gets a
        // replacement ending at 2 * pi.
        EXPECT_NEAR(replacement->GetInterval().max, range.max * factor, 1e-12 * range.max * factor) << c.name;
        for (const double f : {0.0, 0.4, 1.0}) {
            const double t = range.min + f * (range.max - range.min);
            EXPECT_TRUE(Near(At(*replacement, t * factor), At(*curve, t), 1e-12 * 10)) << c.name << " " << f;
        }
    }
}

TEST(RkgCurve, ScaledParameterizationLetsALongLineRunOverTheNominalRange) {
    // A line 10000 long gets the parameter of a quarter of the unbounded
    // range, whatever its length.
    const double length = 10000.0;
    const Point3 start(1, 2, 3);
    const Point3 direction(0.6, 0, 0.8);
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLine(start, direction, line), 0);
    // One new parameter unit covers s lengths. The end parameter is length / s = RkgUnboundedValue
    // / 4 = 3086.25, in which the length cancels out.
    const double s = length / RkgUnboundedValue * 4.0;
    const Interval nominal = line->GetInterval();
    // Giving the same piece of line the limits divided by s sets the scale, but also shrinks the
    // parameter range. The next call widens the range to the nominal one at that scale, and the
    // last one trims it to the wanted piece.
    ASSERT_EQ(line->SetParameterInterval(Interval(nominal.min / s, nominal.max / s)), 0);
    ASSERT_EQ(line->ScaleParameterization(nominal), 0);
    ASSERT_EQ(line->SetInterval(Interval(0, length / s)), 0);
    EXPECT_NEAR(line->GetInterval().max, 3086.25, 1e-9);
    EXPECT_TRUE(Near(At(*line, 0), start, 1e-12 * 10));
    EXPECT_TRUE(Near(At(*line, 3086.25), Vector3Add(start, Vector3Scale(direction, length)), 1e-12 * length));

    // An empty range, or one beyond a kind that cannot extend, changes nothing.
    EXPECT_EQ(line->ScaleParameterization(Interval(1, -1)), RkgStatusEmptyInterval);
    EXPECT_NEAR(line->GetInterval().max, 3086.25, 1e-9);
    RkgCountedPtr<RkgCurve> arc = QuarterArc(1, 0);
    // The arc's knots end at 1, and unlike a line it has nothing beyond them, so a range up to 2
    // is refused and the interval stays.
    EXPECT_EQ(arc->ScaleParameterization(Interval(0, 2)), RkgStatusEmptyInterval);
    EXPECT_EQ(arc->GetInterval().max, 1.0);
}

// ---------------------------------------------------------------------------
// Exact conversions

namespace {

// The ruling direction's control point count and degree when the result is
// the exact two-row net.
void ExpectTwoRowNet(const RkgSurface& bspline, std::uint8_t rulingDirection, const char* name) {
    // In a helper ASSERT ends the helper alone, not the test that called it. It has to come before
    // the cast, which is valid for this type and no other.
    ASSERT_EQ(bspline.GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface)) << name;
    const RkgBSplineSurface& net = static_cast<const RkgBSplineSurface&>(bspline);
    // The net's own directions: a swapped net would exchange them.
    EXPECT_FALSE(net.IsUVSwapped()) << name;
    // Two rows of control points with degree 1 are a straight interpolation between two curves,
    // which is what a ruled surface is.
    EXPECT_EQ(net.GetControlPointCount(rulingDirection), 2u) << name;
    EXPECT_EQ(net.GetDegree(rulingDirection), 1u) << name;
}

}  // namespace

// With keepParameters 1 the exact net has to agree with the surface at equal (u, v), not just in
// shape. This needs both rows brought to common knots and a common degree without changing either
// curve's parametrization.
TEST(RkgSurfaceConversion, RuledSurfacesOfExactCurvesConvertExactlyInTheirParameters) {
    const struct {
        const char* name;
        SurfaceMaker make;
        // Given in the surface's final caller parameters. In the first case u reaches 1.9 although
        // the second segment is just 1 long, because that segment is stretched over the first
        // one's range.
        Box2 box;
        // Caller direction along the rulings (1 u, 0 v).
        std::uint8_t rulings;
    } cases[] = {
        {"parallel segments",
         [] { return Ruled(Segment(Point3(), Point3(2, 0, 0)), Segment(Point3(0, 1, 1), Point3(1, 1, 1))); },
         Box2(Point2(0.1, 0.1), Point2(1.9, 0.9)), 0},
        {"polyline and segment",
         [] {
             return Ruled(Polyline({Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 1, 0), Point3(2, 3, 1)}),
                          Segment(Point3(0, 0, 2), Point3(3, 0, 2)));
         },
         Box2(Point2(0.3, 0.2), Point2(2.6, 0.7)), 0},
        {"cubic and segment",
         [] {
             const RkgCountedPtr<RkgCurve> cubic = BSpline(
                 {Point3(0, 0, 0), Point3(1, 2, 0), Point3(2, -1, 1), Point3(3, 3, 2), Point3(4, 0, 1)}, {},
                 {0, 0.3, 1.5}, {4, 1, 4}, 3);
             return Ruled(cubic, Segment(Point3(0, 5, 5), Point3(4, 5, 6)));
         },
         Box2(Point2(0.2, 0), Point2(1.1, 1)), 0},
        {"two quarter circles", [] { return Ruled(QuarterArc(1, 0), QuarterArc(2, 1)); },
         Box2(Point2(0, 0), Point2(1, 1)), 0},
        {"polyline and segment placed, swapped and reversed",
         [] {
             RkgCountedPtr<RkgSurface> s = Ruled(Polyline({Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 1, 0)}),
                                                 Segment(Point3(0, 0, 2), Point3(3, 0, 2)));
             EXPECT_EQ(s->Transform(rkgtest::TiltedFrame(), &rkgtest::kScales[1]), 0);
             // After the swap the rulings run along the caller's u, so the expected direction is 1
             // and the reversal below turns the rulings round. The new domain covers u from -3 to
             // 5 and v from 10 to 12, and the box lies inside it.
             EXPECT_EQ(s->SwapUV(), 0);
             EXPECT_EQ(s->Reverse(1), 0);
             EXPECT_EQ(s->SetParameterDomain(Box2(Point2(-3, 10), Point2(5, 12))), 0);
             return s;
         },
         Box2(Point2(-2, 10.5), Point2(4, 11.5)), 1},
    };
    for (const auto& c : cases) {
        // An exact result must not depend on the tolerance. The error reported below has to stay
        // at rounding level even where 1e-3 would be allowed.
        for (const double tolerance : {1e-6, 1e-3}) {
            const RkgCountedPtr<RkgSurface> surface = c.make();
            RkgCountedPtr<RkgSurface> bspline;
            double reported = -1.0;
            ASSERT_EQ(surface->ConvertToBSpline(&c.box, WithTolerance(tolerance, 1), &reported, bspline), 0)
                << c.name;
            ExpectTwoRowNet(*bspline, c.rulings, c.name);
            // The added 10 keeps the bounds from shrinking to nothing when the box corner lies
            // near the origin.
            const double size = rkgtest::Size(At(*surface, c.box.max.x, c.box.max.y)) + 10.0;
            EXPECT_LE(reported, 1e-12 * size) << c.name;
            for (int i = 0; i <= 10; ++i) {
                for (int j = 0; j <= 10; ++j) {
                    const Point2 uv = Lerp(c.box, i / 10.0, j / 10.0);
                    EXPECT_TRUE(Near(At(*bspline, uv.x, uv.y), At(*surface, uv.x, uv.y), 1e-9 * size))
                        << c.name << " " << i << "," << j;
                }
            }
        }
    }
}

TEST(RkgSurfaceConversion, RuledSurfacesOfMatchingArcsConvertExactlyWhenParametersMayChange) {
    // Two coaxial circles over the same angles: the frustum r = 1 + z.
    RkgCountedPtr<RkgCurve> lower = Circle(Point3(), 1.0);
    RkgCountedPtr<RkgCurve> upper = Circle(Point3(0, 0, 1), 2.0);
    // The same full turn is now counted from 100 to 460. The circles still match in angle, since
    // the ruling pairs points at equal fractions of the two ranges.
    ASSERT_EQ(upper->SetParameterInterval(Interval(100, 460)), 0);
    const RkgCountedPtr<RkgSurface> surface = Ruled(lower, upper);
    const Box2 box(Point2(20, 0), Point2(300, 1));
    RkgCountedPtr<RkgSurface> bspline;
    double reported = -1.0;
    // With keepParameters 0 the converter may use rational arcs, whose parameter is not
    // proportional to the angle. Points are therefore checked against the cone's equation below
    // and not against the surface at equal parameters.
    ASSERT_EQ(surface->ConvertToBSpline(&box, WithTolerance(1e-6, 0), &reported, bspline), 0);
    ExpectTwoRowNet(*bspline, 0, "frustum");
    EXPECT_LE(reported, 1e-12 * 10);
    const Box2 domain = bspline->GetDomain();
    // Even when the inner parameters may shift, the corners of the box have to keep theirs: (20,
    // 0) and (300, 1).
    for (const Point2 corner : {box.min, box.max}) {
        EXPECT_TRUE(Near(At(*bspline, corner.x, corner.y), At(*surface, corner.x, corner.y), 1e-12 * 10));
    }
    for (int i = 0; i <= 12; ++i) {
        for (int j = 0; j <= 12; ++j) {
            const Point2 uv = Lerp(domain, i / 12.0, j / 12.0);
            const Point3 p = At(*bspline, uv.x, uv.y);
            // The radius grows from 1 at z = 0 to 2 at z = 1, so the shape can be tested without
            // knowing which parameters lead to a point.
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0 + p.z, 1e-12 * 10) << i << "," << j;
        }
    }

    // An arc ruled to its chord lifted has no exact net: the approximation
    // answers, within the tolerance in the surface's own parameters.
    RkgCountedPtr<RkgCurve> arc = Circle(Point3(), 1.0);
    ASSERT_EQ(arc->SetInterval(Interval(0, 90)), 0);
    const RkgCountedPtr<RkgSurface> mixed = Ruled(arc, Segment(Point3(1, 0, 2), Point3(0, 1, 2)));
    const Box2 inner(Point2(10, 0.1), Point2(80, 0.9));
    RkgCountedPtr<RkgSurface> approximation;
    ASSERT_EQ(mixed->ConvertToBSpline(&inner, WithTolerance(1e-6, 0), &reported, approximation), 0);
    double largest = 0.0;
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
            // The uneven shifts keep the samples inside the box and off a regular grid, with u
            // fractions from 0.018 to 0.97. Points at which the approximation may interpolate are
            // then unlikely to hide its error.
            const Point2 uv = Lerp(inner, (i + 0.37) / 21.0, (j + 0.61) / 21.0);
            largest = std::max(largest, Point3Distance(At(*approximation, uv.x, uv.y), At(*mixed, uv.x, uv.y)));
        }
    }
    EXPECT_LT(largest, 1e-6);
    // The reported error has to be an upper bound for the deviation found, not an estimate below
    // it; the tiny addend allows for rounding.
    EXPECT_LE(largest, reported + 1e-15);
}

namespace {

// Every point of the conversion lies at the signed distance along the
// basis's normal from its foot on the basis.
void ExpectOnOffset(const RkgSurface& bspline, const RkgSurface& basis, double distance, const char* name) {
    // Works from the finished net back to the basis: each sample is projected, and the line from
    // its foot is measured against the normal there. No parameters of the net are compared, which
    // suits conversions that may change them.
    const Box2 domain = bspline.GetDomain();
    RkgArray<SurfaceProjectionResult> feet;
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 10; ++j) {
            const Point2 uv = Lerp(domain, (i + 0.25) / 11.0, (j + 0.5) / 11.0);
            const Point3 p = At(bspline, uv.x, uv.y);
            ASSERT_EQ(basis.ProjectPoint(p, 0, nullptr, nullptr, 0, feet), 0) << name;
            // Exactly one foot is expected, and stopping here also protects the reads of data[0]
            // below.
            ASSERT_EQ(feet.size, 1u) << name;
            Point3 normal;
            ASSERT_EQ(basis.EvaluateNormal(feet.data[0].uv, nullptr, 1, normal), 0) << name;
            const Point3 foot = At(basis, feet.data[0].uv.x, feet.data[0].uv.y);
            const double size = rkgtest::Size(p) + 10.0;
            // The product carries the sign, so a net on the wrong side of the basis fails here.
            EXPECT_NEAR(Vector3Dot(Vector3Difference(p, foot), normal), distance, 1e-9 * size) << name;
            // The full distance equals the normal component checked above only if the sample lies
            // straight along the normal, so the two checks together exclude a sideways shift.
            EXPECT_NEAR(feet.data[0].distance, std::fabs(distance), 1e-9 * size) << name;
        }
    }
}

}  // namespace

TEST(RkgSurfaceConversion, OffsetsOfPlanesAndQuadricsConvertExactly) {
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    const struct {
        const char* name;
        std::function<std::int32_t(RkgCountedPtr<RkgSurface>&)> basis;
        // Applied before the offset is built, so the distance is counted along the normal of the
        // changed basis.
        std::function<void(RkgSurface&)> changeBasis;
        double distance;
        // Applied to the finished offset, so its own placement or domain change has to survive the
        // conversion.
        std::function<void(RkgSurface&)> changeOffset;
        // Stated in the parameters the offset has after changeOffset. The last torus therefore
        // uses fractions of the unit square where the other one uses degrees.
        Box2 box;
    } cases[] = {
        {"plane", [&](auto& out) { return MakePlane(tilted, out); }, [](RkgSurface&) {}, 1.5, [](RkgSurface&) {},
         Box2(Point2(-3, -2), Point2(4, 5))},
        {"cylinder", [&](auto& out) { return MakeCylinder(tilted, 2.0, out); }, [](RkgSurface&) {}, 1.0,
         [](RkgSurface&) {}, Box2(Point2(10, -1), Point2(350, 4))},
        {"cylinder turned inside out",
         [&](auto& out) { return MakeCylinder(tilted, 2.0, out); },
         [](RkgSurface& s) { EXPECT_EQ(s.Reverse(0), 0); }, 0.5, [](RkgSurface&) {},
         Box2(Point2(10, -1), Point2(350, 4))},
        {"cone", [&](auto& out) { return MakeCone(RkgAxis2Placement(), 10.0, -26.56505117707799, out); },
         [](RkgSurface&) {}, 1.0, [](RkgSurface&) {}, Box2(Point2(0, 0), Point2(270, 10))},
        {"sphere", [&](auto& out) { return MakeSphere(RkgAxis2Placement(), 3.0, out); }, [](RkgSurface&) {}, 1.0,
         [](RkgSurface& s) { EXPECT_EQ(s.Transform(rkgtest::TiltedFrame(), nullptr), 0); },
         Box2(Point2(10, -60), Point2(300, 70))},
        {"torus shrunk", [&](auto& out) { return MakeTorus(tilted, 5.0, 1.0, out); }, [](RkgSurface&) {}, -0.5,
         [](RkgSurface&) {}, Box2(Point2(0, 0), Point2(360, 360))},
        {"torus on the unit square",
         [&](auto& out) { return MakeTorus(RkgAxis2Placement(), 5.0, 1.0, out); }, [](RkgSurface&) {}, 0.5,
         [](RkgSurface& s) { EXPECT_EQ(s.NormalizeDomain(), 0); }, Box2(Point2(0.1, 0.2), Point2(0.7, 0.9))},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkgSurface> basis;
        ASSERT_EQ(c.basis(basis), 0) << c.name;
        c.changeBasis(*basis);
        RkgCountedPtr<RkgSurface> offset = Offset(basis, c.distance);
        c.changeOffset(*offset);
        RkgCountedPtr<RkgSurface> bspline;
        double reported = -1.0;
        // With keepParameters 0 the quadrics may come out as exact rational nets in their own
        // parameters.
        ASSERT_EQ(offset->ConvertToBSpline(&c.box, WithTolerance(1e-6, 0), &reported, bspline), 0) << c.name;
        EXPECT_EQ(bspline->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface)) << c.name;
        const double size = rkgtest::Size(At(*offset, c.box.min.x, c.box.min.y)) + 10.0;
        EXPECT_LE(reported, 1e-12 * size) << c.name;
        for (const Point2 corner : {c.box.min, c.box.max}) {
            EXPECT_TRUE(Near(At(*bspline, corner.x, corner.y), At(*offset, corner.x, corner.y), 1e-9 * size))
                << c.name;
        }
        // The offset's own transformation carries the basis along with it.
        RkgCountedPtr<RkgSurface> placedBasis;
        // The basis is cloned so that moving it does not disturb the surface the offset was built
        // from.
        ASSERT_EQ(basis->Clone(placedBasis), 0);
        // The pointer is null when the offset has no transformation of its own, and the clone then
        // stays where the basis is. Just the placement is carried over, which is enough here
        // because the one transformed case passes no scale.
        if (const RkgTransformation* own = static_cast<const RkgParamSurface&>(*offset).GetTransformationData()) {
            ASSERT_EQ(placedBasis->Transform(own->GetPlacement(), nullptr), 0);
        }
        ExpectOnOffset(*bspline, *placedBasis, c.distance, c.name);
    }
}

TEST(RkgSurfaceConversion, PlaneOffsetsKeepTheirParameters) {
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(rkgtest::TiltedFrame(), plane), 0);
    // Swapping the basis exchanges the offset's directions and turns the normal that the distance
    // -2 refers to, so the conversion has to take both from the basis as it now stands.
    ASSERT_EQ(plane->SwapUV(), 0);
    const RkgCountedPtr<RkgSurface> offset = Offset(plane, -2.0);
    const Box2 box(Point2(-3, -2), Point2(4, 5));
    RkgCountedPtr<RkgSurface> bspline;
    double reported = -1.0;
    ASSERT_EQ(offset->ConvertToBSpline(&box, WithTolerance(1e-6, 1), &reported, bspline), 0);
    // An offset plane is a plane again, and two control points in a direction describe it fully,
    // with parameters that stay linear.
    EXPECT_EQ(static_cast<const RkgBSplineSurface&>(*bspline).GetControlPointCount(1), 2u);
    EXPECT_LE(reported, 1e-12 * 20);
    for (int i = 0; i <= 6; ++i) {
        for (int j = 0; j <= 6; ++j) {
            const Point2 uv = Lerp(box, i / 6.0, j / 6.0);
            EXPECT_TRUE(Near(At(*bspline, uv.x, uv.y), At(*offset, uv.x, uv.y), 1e-12 * 20)) << i << "," << j;
        }
    }
    // Quadrics keep their parameters only approximately: the approximation
    // answers within the tolerance.
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 3.0, sphere), 0);
    const RkgCountedPtr<RkgSurface> shell = Offset(sphere, 1.0);
    const Box2 patch(Point2(10, -30), Point2(100, 40));
    // The outputs of the plane case are reused; the call replaces the old net and the old error.
    ASSERT_EQ(shell->ConvertToBSpline(&patch, WithTolerance(1e-6, 1), &reported, bspline), 0);
    EXPECT_LT(Point3Distance(At(*bspline, 50, 5), At(*shell, 50, 5)), 1e-6);
}

TEST(RkgBSplineCurve, MappedClampedEndsKeepTheirMultiplicity) {
    // Mapped by a factor that rounds differently at each end knot copy.
    const struct {
        Interval from;
        Interval onto;
    } cases[] = {
        {Interval(0, 1.5), Interval(0.2, 1.1)},
        {Interval(0, 1.5), Interval(-0.7, 0.1)},
        {Interval(0, 1.5), Interval(1e3 / 3, 1e4 / 7)},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkgCurve> cubic =
            BSpline({Point3(0, 0, 0), Point3(1, 2, 0), Point3(2, -1, 1), Point3(3, 3, 2), Point3(4, 0, 1)}, {},
                    {c.from.min, 0.3, c.from.max}, {4, 1, 4}, 3);
        // Taken before the mapping: 0.75 is the middle of 0 to 1.5, and a linear map sends it to
        // the middle of the new interval, where the same point is expected at the end.
        const Point3 middle = At(*cubic, 0.75);
        ASSERT_EQ(cubic->SetParameterInterval(c.onto), 0);
        RkgArray<Point3> points;
        RkgArray<double> weights;
        RkgArray<double> knots;
        RkgArray<std::uint32_t> multiplicities;
        ASSERT_EQ(static_cast<const RkgBSplineCurve&>(*cubic).GetDefinition(points, weights, knots, multiplicities,
                                                                            nullptr, nullptr, nullptr),
                  0);
        // Copies of an end knot that differed in the last bit would be listed as separate knots,
        // giving more than three entries with smaller multiplicities.
        ASSERT_EQ(knots.size, 3u) << c.onto.min;
        // The end knots must equal the requested limits exactly, not just nearly, or evaluating at
        // a limit could fall outside the curve.
        EXPECT_EQ(knots.data[0], c.onto.min);
        EXPECT_EQ(knots.data[2], c.onto.max);
        EXPECT_EQ(multiplicities.data[0], 4u);
        EXPECT_EQ(multiplicities.data[2], 4u);
        const double t = c.onto.min + 0.5 * (c.onto.max - c.onto.min);
        EXPECT_TRUE(Near(At(*cubic, t), middle, 1e-12 * 10));
    }
}

// The span is 2 * pi divided by the size of the map's coefficient. For -2 that is pi, so the sign
// plays no part, and for pi it is 2; the offset has no influence either.
TEST(RkgParam1d, SpanIsOneTurnOfTheImplicitParameterInTheCallersUnit) {
    RkgAxis2Placement frame;
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(frame, 1.0, cylinder), 0);
    // The type check has to come before the cast below, which has no check of its own.
    ASSERT_TRUE(cylinder->IsOfType(RkgTypeParamSurface));
    // A reference into the cylinder, so the counted pointer has to stay alive until the last use
    // at the end of the test.
    const RkgParam1d& cylinderU = static_cast<const RkgParamSurface&>(*cylinder).GetUParametrization();
    const struct {
        const char* name;
        RkgParam1d map;
        double span;
    } cases[] = {
        {"cylinder u", cylinderU, 360.0},
        {"identity", RkgParam1d(Interval(0, 1)), 2.0 * kPi},
        {"degrees", RkgDegreeParam1d(), 360.0},
        {"negative coefficient", RkgParam1d(Interval(0, 1), -2.0, 1.0), kPi},
        {"half turn per unit", RkgParam1d(Interval(0, 1), kPi, 0.0), 2.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.map.GetSpan(), c.span) << c.name;
    }
    // Stricter than the comparison in the loop, which allows a few units in the last place: a
    // cylinder's turn has to be 360 exactly.
    EXPECT_EQ(cylinderU.GetSpan(), 360.0);
}

TEST(RkgBSplineKnots, MultiplicitiesPairTheDistinctKnotsOfBothForms) {
    // Clamped cubic with a double interior knot: full vector 0 0 0 0 .3 .5 .5 1 1 1 1.
    RkgCountedPtr<RkgCurve> cubic =
        BSpline({Point3(0, 0, 0), Point3(1, 2, 0), Point3(2, -1, 1), Point3(3, 3, 2), Point3(4, 0, 1),
                 Point3(5, 1, 0), Point3(6, 0, 0)},
                {}, {0.0, 0.3, 0.5, 1.0}, {4, 1, 2, 4}, 3);
    const auto& curve = static_cast<const RkgBSplineCurve&>(*cubic);
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    // Stale entries must go.
    knots.Append(9.0);
    multiplicities.Append(9);
    curve.GetMultiplicities(knots, multiplicities);
    const double expectedKnots[] = {0.0, 0.3, 0.5, 1.0};
    const std::uint32_t expectedMultiplicities[] = {4, 1, 2, 4};
    // The sizes are settled first because the loop below reads four entries of both arrays.
    ASSERT_EQ(knots.size, 4u);
    ASSERT_EQ(multiplicities.size, 4u);
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(knots.data[i], expectedKnots[i]) << i;
        EXPECT_EQ(multiplicities.data[i], expectedMultiplicities[i]) << i;
        total += multiplicities.data[i];
    }
    // Repeating each knot by its multiplicity must restore the full vector: 4 + 1 + 2 + 4 = 11,
    // which is also 7 points + degree 3 + 1.
    EXPECT_EQ(total, curve.GetKnots().size);

    // Bilinear-by-quadratic net: u knots 0 0 1 2 2 (degree 1), v knots 0 0 0 4 4 4 (degree 2).
    std::vector<Point3> net;
    // The net needs three points each way, since 5 knots - degree 1 - 1 = 3 in u and 6 knots -
    // degree 2 - 1 = 3 in v.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            net.push_back(Point3(i, j, (i * j) % 2));
        }
    }
    RkgArray<Point3> points(static_cast<std::uint32_t>(net.size()), net.data());
    const double u[] = {0, 0, 1, 2, 2};
    const double v[] = {0, 0, 0, 4, 4, 4};
    RkgArray<double> uKnots(5, u);
    RkgArray<double> vKnots(6, v);
    RkgCountedPtr<RkgSurface> surface;
    ASSERT_EQ(MakeBSplineSurfaceFromKnots(points, nullptr, uKnots, vKnots, 1, 2, surface), 0);
    const auto& bspline = static_cast<const RkgBSplineSurface&>(*surface);
    // The argument 1 selects u. Its knots 0 0 1 2 2 reduce to 0, 1, 2 with multiplicities 2, 1, 2.
    bspline.GetKnots(1, knots, multiplicities);
    ASSERT_EQ(knots.size, 3u);
    EXPECT_EQ(knots.data[1], 1.0);
    EXPECT_EQ(multiplicities.data[0], 2u);
    EXPECT_EQ(multiplicities.data[1], 1u);
    // The arrays still hold the three u entries. Asking for v has to replace them, and the size
    // drops to the two knots 0 and 4, each of multiplicity 3.
    bspline.GetKnots(0, knots, multiplicities);
    ASSERT_EQ(knots.size, 2u);
    EXPECT_EQ(knots.data[1], 4.0);
    EXPECT_EQ(multiplicities.data[0], 3u);
    EXPECT_EQ(multiplicities.data[1], 3u);
}
