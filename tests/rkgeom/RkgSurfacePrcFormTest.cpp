/*
 * Checks that surfaces survive a trip through the PRC bit stream: each one is built, written, read
 * back, compared by type, domain and sampled points, and written again to byte-identical output. A
 * shared table of surface factories feeds both the round-trip test and the damaged-bits test.
 * Hand-written expected streams and another writer's layouts pin the format from outside, so that
 * a reader and a writer wrong in the same way would still be noticed. Fixture sections are walked
 * with primitive reads that are recorded on a tape, then replayed around the objects that were
 * read. The last tests push large or non-finite pole nets through the buffered decoding of
 * doubles.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryStreamTestSupport.h"
#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/stream/RkgCompressor.h"
#include "rkgeom/stream/RkgDoubleCodeTable.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/surfaces/RkgFromCurvesSurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "support/WriterLayoutSurfaces.h"

using namespace rkgtest;

namespace {

// Takes over a raw surface from a constructor call, so that it can go straight into Mapped.
RkgCountedPtr<RkgSurface> Held(RkgSurface* surface) { return RkgCountedPtr<RkgSurface>(surface); }

// Applies the parameter domain first and the extend value second, then hands the same surface
// back. A null domain leaves the surface on the one it was built with. ExpectSameSurface compares
// both settings after reading, so they belong to what each round trip checks.
RkgCountedPtr<RkgSurface> Mapped(RkgCountedPtr<RkgSurface> surface, const Box2* domain, std::uint32_t extend = 2) {
    if (domain != nullptr) {
        EXPECT_EQ(surface->SetParameterDomain(*domain), 0);
    }
    surface->SetExtendInfo(extend);
    return surface;
}

// A bicubic net over [0, 1]^2 (control point 4i + j at (i/3, j/3, h)), rational when weights are given.
RkgCountedPtr<RkgSurface> Net(bool rational, std::uint32_t n = 4) {
    // Needs n of at least 4, since a cubic direction takes four poles. Poles are appended with j
    // running fastest, so with n = 4 the pole at i = 1, j = 1 is number 5, at (1/3, 1/3, 0.1875).
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            // Lifts the poles that are not on the border; the border itself stays in the plane z =
            // 0, with straight edges.
            const bool inner = i > 0 && j > 0 && i + 1 < n && j + 1 < n;
            points.push_back(Point3(i / double(n - 1), j / double(n - 1), inner ? 0.1875 : 0.0));
            // Weights cycle through 1, 1.25 and 1.5 along i + j. They stay positive and differ
            // between neighbours, so a weight attached to the wrong pole changes the surface.
            weights.push_back(1.0 + 0.25 * ((i + j) % 3));
        }
    }
    RkgArray<Point3> p(static_cast<std::uint32_t>(points.size()), points.data());
    RkgArray<double> w(static_cast<std::uint32_t>(weights.size()), weights.data());
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    // Builds n - 2 distinct knots with multiplicity 4 at both ends and 1 between, so the
    // multiplicities sum to n + 4, as a cubic needs. For n = 4 that is knots 0, 1 with 4, 4; for n
    // = 5 it is 0, 1, 2 with 4, 1, 4, which makes 9, and the domain then runs to 2.
    for (std::uint32_t k = 0; k + 2 < n; ++k) {
        knots.push_back(k);
        mults.push_back(k == 0 || k + 3 == n ? 4 : 1);
    }
    RkgArray<double> k(static_cast<std::uint32_t>(knots.size()), knots.data());
    RkgArray<std::uint32_t> m(static_cast<std::uint32_t>(mults.size()), mults.data());
    RkgCountedPtr<RkgSurface> out;
    // The weights are filled in either way; passing null is what makes the net non-rational. The
    // same knots and multiplicities serve both directions.
    EXPECT_EQ(MakeBSplineSurface(p, rational ? &w : nullptr, k, k, m, m, 3, 3, 0, 0, out), 0);
    return out;
}

// One row of the table: a label for failure messages and a factory. Each call of make builds a new
// surface, so a test cannot pass changes on to the next one through a shared object.
struct SurfaceCase {
    const char* name;
    std::function<RkgCountedPtr<RkgSurface>()> make;
};

// Builds the table of surface kinds that the round-trip and damaged-bits tests run over. The
// lambdas capture by value because they run after this function has returned; the box addresses
// given to Mapped are therefore those of the copies inside each closure. A kind added here is
// picked up by both tests.
std::vector<SurfaceCase> SurfaceCases() {
    const RkgAxis2Placement tilted = TiltedFrame();
    const Box2 unit(Point2(0, 0), Point2(1, 1));
    // Neither square nor starting at zero: 5 wide in u, 3 in v. Exchanged directions or a lost
    // offset therefore show up in the domain comparison, which the unit box would hide.
    const Box2 wide(Point2(-2, 1), Point2(3, 4));
    return {
        {"plane",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakePlane(tilted, s), 0);
             return Mapped(s, &wide);
         }},
        {"sphere",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeSphere(tilted, 2.5, s), 0);
             return Mapped(s, &unit);
         }},
        {"torus",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeTorus(tilted, 3, 0.5, s), 0);
             return Mapped(s, &wide);
         }},
        {"cylinder",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeCylinder(tilted, 0.75, s), 0);
             // The swap comes before the domain is set, so the wide box applies to the swapped
             // parameters. The round-trip test compares the swap flag for this case as well as the
             // points.
             EXPECT_EQ(s->SwapUV(), 0);
             return Mapped(s, &wide);
         }},
        {"cone",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeCone(tilted, 1.25, -20.0, s), 0);
             return Mapped(s, &unit);
         }},
        {"bspline surface", [=] { return Mapped(Net(false, 5), nullptr); }},
        {"revolution",
         [=] {
             RkgCountedPtr<RkgCurve> profile = Segment(Point3(1, 0, 0), Point3(2, 0, 3));
             return Mapped(Held(new RkgSurfOfRevolution(tilted, profile.GetPointer())), &unit);
         }},
        {"extrusion",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             RkgCountedPtr<RkgCurve> base = Circle(tilted, 1.5);
             EXPECT_EQ(MakeSurfOfExtrusion(base.GetPointer(), Point3(0.5, 0, 2), s), 0);
             return Mapped(s, &wide);
         }},
        {"offset",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             // The temporary net gives up its reference at the end of this statement, so the
             // offset surface has to keep what it needs of its base by itself. The same holds for
             // the temporary curves and surfaces passed in the cases below.
             EXPECT_EQ(MakeOffsetSurface(Net(true).GetPointer(), 0.25, s), 0);
             return Mapped(s, nullptr);
         }},
        {"ruled",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeRuledSurface(Circle(tilted, 1.0).GetPointer(),
                                        Segment(Point3(0, 0, 3), Point3(2, 1, 3)).GetPointer(), s),
                       0);
             return Mapped(s, &unit);
         }},
        {"cylindrical",
         [=] {
             RkgCountedPtr<RkgSurface> plane, s;
             EXPECT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
             EXPECT_EQ(MakeCylindricalSurface(plane.GetPointer(), 1e-4, s), 0);
             const Box2 small(Point2(1, 0), Point2(2, 1));
             return Mapped(s, &small);
         }},
        {"pipe",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakePipeSurface(Segment(Point3(0, 0, 0), Point3(0, 0, 4)).GetPointer(),
                                       Segment(Point3(1, 0, 0), Point3(1, 0, 4)).GetPointer(), 0.5, s),
                       0);
             return Mapped(s, &unit);
         }},
        {"transformed",
         [=] {
             // A stretch by 2 together with a shear of 0.5. No rotation, translation or uniform
             // scale can express it, so the result is no longer a sphere with a different
             // placement.
             const double m[9] = {2, 0, 0, 0.5, 1, 0, 0, 0, 1};
             RkgCountedPtr<RkgSurface> sphere, s;
             EXPECT_EQ(MakeSphere(tilted, 1.0, sphere), 0);
             EXPECT_EQ(MakeTransformedSurface(sphere.GetPointer(), RkgLinearFunction3d(m, Point3(0, 1, 0)), s), 0);
             return Mapped(s, &unit);
         }},
        {"bent",
         [=] {
             RkgNonLinearFunction3d bend;
             bend.d2 = -0.25;
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeTransformedSurface(Net(false).GetPointer(), bend, s), 0);
             return Mapped(s, nullptr);
         }},
        {"blend with its sides",
         [=] {
             RkgCountedPtr<RkgSurface> s = CornerBlend();
             auto& blend = static_cast<RkgBlendSurface&>(*s.GetPointer());
             // Gives each of the two sides its own boundary curve, with scales 2 and 3. The
             // differing scales keep the sides from being interchangeable.
             for (std::uint32_t k = 0; k < 2; ++k) {
                 RkgCountedPtr<RkgCurve> side;
                 EXPECT_EQ(MakeBoundaryCurve(blend, k, side), 0);
                 static_cast<RkgBoundaryCurve&>(*side.GetPointer()).baseScale = 2.0 + k;
                 blend.SetBoundCurve(k, side.GetPointer());
             }
             blend.SetSenses(1, 0, 1);
             RkgCountedPtr<RkgSurface> cliff;
             EXPECT_EQ(MakePlane(tilted, cliff), 0);
             // A cliff surface is set for side 1 and none for side 0, so this case covers a side
             // with one and a side without.
             blend.SetCliffSurface(1, cliff.GetPointer());
             return Mapped(s, &unit);
         }},
        {"fillet",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeFilletSurface(FilletSections(3), s), 0);
             return Mapped(s, nullptr);
         }},
        {"three-curve blend",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeBlend01Surface(Segment(Point3(1, 0, 1), Point3(1, 4, 1)).GetPointer(),
                                          Segment(Point3(1, 0, 0), Point3(1, 4, 0)).GetPointer(),
                                          Segment(Point3(-1, 0, 1), Point3(-1, 4, 1)).GetPointer(), s),
                       0);
             return Mapped(s, &unit);
         }},
        {"tube (three-curve blend without tangent curve)",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             // The null third curve selects the variant without a tangent curve. The two circles
             // share a frame and have radii 2 and 2.5, which leaves 0.5 between centre and origin
             // curve.
             EXPECT_EQ(MakeBlend01Surface(Circle(tilted, 2.0).GetPointer(), Circle(tilted, 2.5).GetPointer(),
                                          nullptr, s),
                       0);
             return Mapped(s, &wide);
         }},
        {"from curves",
         [=] {
             RkgCountedPtr<RkgSurface> s;
             EXPECT_EQ(MakeFromCurvesSurface(Point3(0, 0, 0), Segment(Point3(0, 0, 0), Point3(2, 0, 0)).GetPointer(),
                                             Circle(tilted, 1.0).GetPointer(), s),
                       0);
             return Mapped(s, &unit);
         }},
        {"rational bspline surface", [=] { return Mapped(Net(true), nullptr); }},
    };
}

// Evaluates five points along the falling diagonal of the domain, from (min u, max v) to (max u,
// min v). On the box (-2, 1) to (3, 4) the second point has f = 0.25 and lies at u = -0.75, v =
// 3.25. Since u rises while v falls, exchanging or reversing one direction changes the sequence,
// even on a square domain.
std::vector<Point3> Samples(const RkgSurface& surface) {
    const Box2 d = surface.GetDomain();
    std::vector<Point3> out;
    for (int k = 0; k < 5; ++k) {
        const double f = k / 4.0;
        out.push_back(At(surface, d.min.x + (d.max.x - d.min.x) * f, d.min.y + (d.max.y - d.min.y) * (1.0 - f)));
    }
    return out;
}

// Compares a surface that was read with the one that was written. Domains must match bit for bit,
// while points may differ by a tolerance scaled by the size of the expected point, because the
// surface read may reach them through different arithmetic. The ASSERT on the type leaves this
// function but not the calling test, which goes on to its next check.
void ExpectSameSurface(const RkgSurface& read, const RkgSurface& written, double tolerance) {
    ASSERT_EQ(read.GetType(), written.GetType());
    EXPECT_EQ(read.GetExtendInfo(), written.GetExtendInfo());
    const Box2 a = read.GetDomain();
    const Box2 b = written.GetDomain();
    EXPECT_TRUE(SameBits(a.min.x, b.min.x) && SameBits(a.min.y, b.min.y) && SameBits(a.max.x, b.max.x) &&
                SameBits(a.max.y, b.max.y));
    const std::vector<Point3> p = Samples(read);
    const std::vector<Point3> q = Samples(written);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_TRUE(Near(p[i], q[i], tolerance * Size(q[i]))) << "sample " << i;
    }
}

}  // namespace

// Runs each kind through three ways of framing the geometry in the stream. Comparing the second
// writing with the first covers stored values that the sampled points do not depend on.
TEST(RkgSurfacePrcForm, EveryKindReadsBackInEachFormAndWritesTheSameBytes) {
    for (const SurfaceCase& c : SurfaceCases()) {
        const RkgCountedPtr<RkgSurface> surface = c.make();
        ASSERT_TRUE(surface) << c.name;
        for (GeometryForm form : {GeometryForm::Pointer, GeometryForm::Entity, GeometryForm::Plain}) {
            SCOPED_TRACE(std::string(c.name) + ", " + FormName(form));
            const std::vector<std::uint8_t> bytes = WriteGeometry(*surface, form);
            if (form == GeometryForm::Entity) {
                // Guards the next comparison: a kind that the helper does not know could otherwise
                // match as zero against zero.
                EXPECT_NE(ExpectedPrcType(surface->GetType()), 0u);
                EXPECT_EQ(surface->GetPRCType(), ExpectedPrcType(surface->GetType()));
                EXPECT_EQ(LeadingCode(bytes), surface->GetPRCType());
            }
            const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, form, true);
            // Ends the whole test when nothing was read, because the lines below dereference the
            // result.
            ASSERT_TRUE(read);
            const auto& back = static_cast<const RkgSurface&>(*read.GetPointer());
            ExpectSameSurface(back, *surface, 1e-12);
            EXPECT_EQ(back.IsUVSwapped(), surface->IsUVSwapped());
            // Writing the surface just read must give the input again, so reading and writing
            // settle at once and do not drift over repeated saves.
            EXPECT_EQ(WriteGeometry(back, form), bytes);
        }
    }
}

// Taken from the other writer's header, so that the domain checks below use the very value that
// writer put into the stream.
constexpr double kTwoPi = palvex::test::kWriterTwoPi;

std::vector<std::uint8_t> WriterDisk() {
    MemorySerialization s;
    palvex::test::WriterDisk(s);
    // WriteGeometry output ends with the same integer, so without it the byte comparisons in the
    // tests below could not match.
    s.WriteUnsignedInteger(0xBEEF);
    return Finished(s);
}

std::vector<std::uint8_t> WriterTube() {
    MemorySerialization s;
    palvex::test::WriterTube(s);
    s.WriteUnsignedInteger(0xBEEF);
    return Finished(s);
}

// Fixes the parameter convention of a ruled surface against a stream made by other code: u goes
// from the first curve to the second, and v runs along both. Reading and writing with u and v
// exchanged would pass a plain round trip but fail here.
TEST(RkgSurfacePrcForm, AnotherWritersDiskRunsUAcrossItsCurvesAndVAlongThem) {
    const std::vector<std::uint8_t> bytes = WriterDisk();
    const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, GeometryForm::Pointer, true);
    ASSERT_TRUE(read);
    const auto& disk = static_cast<const RkgSurface&>(*read.GetPointer());
    EXPECT_EQ(disk.GetType(), static_cast<std::uint32_t>(RkgTypeRuledSurface));
    const Box2 domain = disk.GetDomain();
    EXPECT_DOUBLE_EQ(domain.min.x, 0.0);
    EXPECT_DOUBLE_EQ(domain.max.x, 1.0);
    EXPECT_DOUBLE_EQ(domain.min.y, 0.0);
    EXPECT_DOUBLE_EQ(domain.max.y, kTwoPi);
    // Expected points on a disk whose first curve is a circle of radius 0.9 and whose second has
    // shrunk to the centre. At u = 0.5, v = pi the point is halfway between (-0.9, 0, 0) and the
    // origin, so (-0.45, 0, 0). At u = 1 both listed values of v give the centre.
    const struct {
        double u;
        double v;
        Point3 expected;
    } points[] = {
        {0, 0, Point3(0.9, 0, 0)},           {0, kTwoPi, Point3(0.9, 0, 0)}, {1, 0, Point3(0, 0, 0)},
        {1, kTwoPi, Point3(0, 0, 0)},        {0.5, kPi, Point3(-0.45, 0, 0)}, {0, kPi, Point3(-0.9, 0, 0)},
        {0.5, kPi / 2, Point3(0, 0.45, 0)},
    };
    for (const auto& p : points) {
        EXPECT_TRUE(Near(At(disk, p.u, p.v), p.expected, 1e-12)) << p.u << ", " << p.v;
    }
    // Written back, the disk is the other writer's bits again.
    EXPECT_EQ(WriteGeometry(disk, GeometryForm::Pointer), bytes);
}

// Checks the tube from its geometry instead of from a second surface. The centre curve is a circle
// of radius 2 and the origin curve one of radius 2.5, so the cross-section is a circle of radius
// 0.5 around the centre curve.
TEST(RkgSurfacePrcForm, AnotherWritersTubeWithoutTangentCurveLiesAroundItsCentreCurve) {
    const std::vector<std::uint8_t> bytes = WriterTube();
    const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, GeometryForm::Pointer, true);
    ASSERT_TRUE(read);
    const auto& tube = static_cast<const RkgSurface&>(*read.GetPointer());
    EXPECT_EQ(tube.GetType(), static_cast<std::uint32_t>(RkgTypeBlend01Surface));
    for (double u : {0.0, 0.7, kPi, 5.5}) {
        const Point3 centre(2 * std::cos(u), 2 * std::sin(u), 0);
        const Point3 tangent(-std::sin(u), std::cos(u), 0);
        // v 0 is the origin curve's point.
        EXPECT_TRUE(Near(At(tube, u, 0), Point3(2.5 * std::cos(u), 2.5 * std::sin(u), 0), 1e-12)) << u;
        // Each point must be 0.5 away from the centre and the offset must have no part along the
        // tangent. Together these put it on the circle in the plane perpendicular to the centre
        // curve. Both ends of the turn, 0 and 2 pi, are included.
        for (double v : {0.0, 1.0, kPi / 2, kPi, 4.0, kTwoPi}) {
            const Point3 p = At(tube, u, v);
            const Point3 d(p.x - centre.x, p.y - centre.y, p.z - centre.z);
            EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 0.5, 1e-12) << u << ", " << v;
            EXPECT_NEAR(d.x * tangent.x + d.y * tangent.y + d.z * tangent.z, 0.0, 1e-12) << u << ", " << v;
        }
        // Half a turn is the point across the centre curve from the origin's.
        EXPECT_TRUE(Near(At(tube, u, kPi), Point3(1.5 * std::cos(u), 1.5 * std::sin(u), 0), 1e-12)) << u;
        // A quarter turn leaves the curves' plane by the radius.
        EXPECT_NEAR(std::fabs(At(tube, u, kPi / 2).z), 0.5, 1e-12) << u;
    }
    EXPECT_EQ(WriteGeometry(tube, GeometryForm::Pointer), bytes);
}

// Builds surfaces with a reversed or swapped direction and expects the flags to be clear after
// reading while domain and points stay as they were. The direction change therefore has to be
// carried by the stored geometry and parameters, not by a flag the reader restores.
TEST(RkgSurfacePrcForm, FoldedDirectionsReadBackUnfoldedAndTheSame) {
    RkgCountedPtr<RkgSurface> torus;
    ASSERT_EQ(MakeTorus(TiltedFrame(), 3, 0.5, torus), 0);
    ASSERT_EQ(torus->Reverse(0), 0);
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(TiltedFrame(), plane), 0);
    const Box2 wide(Point2(-2, 1), Point2(3, 4));
    ASSERT_EQ(plane->SetParameterDomain(wide), 0);
    ASSERT_EQ(plane->SwapUV(), 0);
    RkgCountedPtr<RkgSurface> net = Net(true);
    ASSERT_EQ(net->SwapUV(), 0);
    // The list holds counted pointers to the same objects, so the plane used after the loop is the
    // one tested inside it.
    for (const RkgCountedPtr<RkgSurface>& surface : {torus, plane, net}) {
        SCOPED_TRACE(surface->GetType());
        const std::vector<std::uint8_t> bytes = WriteGeometry(*surface, GeometryForm::Pointer);
        const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, GeometryForm::Pointer, true);
        const auto& back = static_cast<const RkgSurface&>(*read.GetPointer());
        EXPECT_FALSE(back.IsUVSwapped());
        // IsVReversed belongs to RkgParamSurface, so the type has to be tested before the
        // unchecked cast.
        if (back.IsOfType(RkgTypeParamSurface)) {
            EXPECT_FALSE(static_cast<const RkgParamSurface&>(back).IsVReversed());
        }
        ExpectSameSurface(back, *surface, 1e-12);
        EXPECT_EQ(WriteGeometry(back, GeometryForm::Pointer), bytes);
    }
    // The swapped plane's normal stays: its frame is right-handed (Y, X, -Z).
    const RkgCountedPtr<RkgGeometry> read =
        ReadGeometry(WriteGeometry(*plane, GeometryForm::Entity), GeometryForm::Entity, true);
    Point3 n1, n2;
    // Both normals are taken at the same parameter point. Points alone would not show a flipped
    // orientation, because a plane and its reverse contain the same points.
    ASSERT_EQ(plane->EvaluateNormal(Point2(0.5, 2), nullptr, 1, n1), 0);
    ASSERT_EQ(static_cast<const RkgSurface&>(*read.GetPointer()).EvaluateNormal(Point2(0.5, 2), nullptr, 1, n2), 0);
    EXPECT_TRUE(Near(n1, n2, 1e-12));
    // Exchanging X and Y alone would give a left-handed frame. Y cross X is -Z, so negating the
    // third axis makes the frame right-handed again and the mirror bit must stay clear.
    EXPECT_EQ(static_cast<const RkgParamSurface&>(*read.GetPointer()).GetTransformationData()->GetBehaviour() &
                  RkgTransformation::kMirror,
              0);
}

// Spells out the exact sequence of primitives for a plane in the default placement. A round trip
// cannot find an extra or missing field that reader and writer agree on, but this comparison can.
TEST(RkgSurfacePrcForm, PlaneWithoutTransformationWritesBehaviourZeroAndNoBooleans) {
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
    MemorySerialization expected;
    expected.WriteUnsignedInteger(86);
    expected.WriteBoolean(0);
    expected.WriteUnsignedInteger(0);
    // The behaviour byte is zero, so no placement values follow it and the parameter values come
    // next.
    expected.WriteCharacter(0);
    // Domain corners first, minimum then maximum, followed by the parameter scales 1, 1 and
    // offsets 0, 0 that leave u and v unchanged.
    for (double v : {-12345.0, -12345.0, 12345.0, 12345.0, 1.0, 1.0, 0.0, 0.0}) {
        expected.WriteDouble(v);
    }
    expected.WriteUnsignedInteger(0xBEEF);
    EXPECT_EQ(WriteGeometry(*plane, GeometryForm::Entity), Finished(expected));
}

namespace {

// A primitive value of the fixed wrapper around the geometry, or a geometry slot.
struct TapeEntry {
    char kind;  // U, I, B, C, D; S surface, K curve
    // A double represents every 32-bit integer exactly, so one field serves all the primitive
    // kinds without loss. For a K entry it is the index into the curves; an S entry does not use
    // it, since surfaces are replayed in the order they were met.
    double value;
};

// Walks the geometry section of the asymptote files with primitive reads,
// keeping every value and the curves and surfaces met, so that the same
// section can be written back around the objects read.
class GeometrySection {
public:
    // Keeps a reference, so the stream must outlive this object. Primitive reads here and the
    // curve and surface readers advance the same position in it.
    explicit GeometrySection(RkgDeserialization& stream) : d(stream) {}

    // Reads the section from its first code to the closing empty user data, and returns false at
    // the first failed read or unexpected value. The || chains matter: they evaluate left to
    // right, which is the field order of the stream, and stop at the first failure. After a false
    // result the tape holds only a part of the section.
    bool Walk() {
        std::uint32_t contexts = 0;
        if (!U(306) || !U() || !B() || !U(&contexts)) {
            return false;
        }
        for (std::uint32_t c = 0; c < contexts; ++c) {
            std::uint32_t thickness = 0, scale = 0, bodies = 0;
            // Thickness and scale are optional: a boolean comes first and its double follows if
            // the boolean is set. Reading the double regardless would shift everything after it.
            if (!U(141) || !U() || !B() || !C() || !D() || !D() || !B(&thickness) || (thickness && !D()) ||
                !B(&scale) || (scale && !D()) || !U(&bodies)) {
                return false;
            }
            for (std::uint32_t b = 0; b < bodies; ++b) {
                if (!Body()) {
                    return false;
                }
            }
        }
        // The suffix in 0u is needed. A plain 0 converts equally well to the integer and to the
        // pointer overload of U, and the call would be ambiguous.
        return U(0u);  // empty user data
    }

    // Replays the tape in order, with primitives taken from their recorded values and geometry
    // written again from the objects read. The result can equal the input only if each surface and
    // curve writes exactly the bits it was read from. It expects a Walk that returned true.
    void WriteBack(RkgSerialization& s) const {
        // Counts the S entries passed so far. Walk adds one surface for each S entry, so the two
        // stay in step.
        std::size_t next = 0;
        for (const TapeEntry& e : tape) {
            switch (e.kind) {
            case 'U':
                s.WriteUnsignedInteger(static_cast<std::uint32_t>(e.value));
                break;
            case 'I':
                s.WriteInteger(static_cast<std::int32_t>(e.value));
                break;
            case 'B':
                s.WriteBoolean(static_cast<std::uint32_t>(e.value));
                break;
            case 'C':
                s.WriteCharacter(static_cast<std::uint8_t>(e.value));
                break;
            case 'D':
                s.WriteDouble(e.value);
                break;
            case 'S':
                s.SerializeSurface(surfaces[next++].GetPointer());
                break;
            // Reached by K entries, the one remaining kind; the recorded value selects the curve.
            default:
                s.SerializeCurve(curves[static_cast<std::size_t>(e.value)].GetPointer());
                break;
            }
        }
    }

    std::vector<RkgCountedPtr<RkgSurface>> surfaces;
    std::vector<RkgCountedPtr<RkgCurve>> curves;

private:
    // Reads through the other overload, so the value goes on the tape even when it is not the
    // expected one.
    bool U(std::uint32_t expected) {
        std::uint32_t v = 0;
        return U(&v) && v == expected;
    }
    bool U(std::uint32_t* out = nullptr) {
        std::uint32_t v = 0;
        // The stream's read calls return 0 on failure, and then nothing is recorded. The tape
        // therefore holds just the values that were actually read.
        if (d.ReadUnsignedInteger(v) == 0) {
            return false;
        }
        tape.push_back({'U', double(v)});
        if (out != nullptr) {
            *out = v;
        }
        return true;
    }
    bool I() {
        std::int32_t v = 0;
        // push_back returns void, so the comma expression supplies the true that && needs. The
        // entry is added only after a successful read.
        return d.ReadInteger(v) && (tape.push_back({'I', double(v)}), true);
    }
    bool B(std::uint32_t* out = nullptr) {
        std::uint32_t v = 0;
        if (d.ReadBoolean(v) == 0) {
            return false;
        }
        tape.push_back({'B', double(v)});
        if (out != nullptr) {
            *out = v;
        }
        return true;
    }
    bool C(std::uint8_t* out = nullptr) {
        std::uint8_t v = 0;
        if (d.ReadCharacter(v) == 0) {
            return false;
        }
        tape.push_back({'C', double(v)});
        if (out != nullptr) {
            *out = v;
        }
        return true;
    }
    bool D() {
        double v = 0;
        return d.ReadDouble(v) && (tape.push_back({'D', v}), true);
    }
    // A topology pointer written in full: not stored, then the code.
    bool Topo(std::uint32_t code) { return B() && tape.back().value == 0 && U(code) && B(); }

    // Reads one body. Code 153 leads to a single curve with an optional trim interval, code 154 to
    // nested connexes, shells and faces with one surface each, and another code fails the walk.
    // Field order is again kept by short-circuit evaluation.
    bool Body() {
        std::uint32_t code = 0;
        std::uint8_t box = 0;
        if (!U(&code) || !B() || !C(&box)) {
            return false;
        }
        if (code == 153) {
            std::uint32_t trimmed = 0;
            RkgCountedPtr<RkgCurve> curve;
            if (!Topo(145) || RkgDeserialization::DeserializeCurve(d, curve) == 0) {
                return false;
            }
            // The index is taken before the curve is added, so the first curve gets 0.
            tape.push_back({'K', double(curves.size())});
            curves.push_back(curve);
            // A set flag is followed by the two ends of the trim interval; otherwise the body ends
            // here.
            return B(&trimmed) && (!trimmed || (D() && D()));
        }
        std::uint32_t connexes = 0;
        if (code != 154 || !U(&connexes)) {
            return false;
        }
        for (std::uint32_t c = 0; c < connexes; ++c) {
            std::uint32_t shells = 0;
            if (!Topo(151) || !U(&shells)) {
                return false;
            }
            for (std::uint32_t s = 0; s < shells; ++s) {
                std::uint32_t faces = 0;
                if (!Topo(150) || !B() || !U(&faces)) {
                    return false;
                }
                for (std::uint32_t f = 0; f < faces; ++f) {
                    std::uint32_t trim = 0, tolerance = 0, loops = 0;
                    RkgCountedPtr<RkgSurface> surface;
                    if (!Topo(149) || RkgDeserialization::DeserializeSurface(d, surface) == 0) {
                        return false;
                    }
                    // The surface reader does not touch the tape, so this entry marks where the
                    // surface stood between the primitives before and after it.
                    tape.push_back({'S', 0});
                    surfaces.push_back(surface);
                    // Trim and tolerance follow the pattern of a flag with optional values, four
                    // doubles for the trim and one for the tolerance. A face with loops fails the
                    // walk, because nothing here reads loop contents.
                    if (!B(&trim) || (trim && !(D() && D() && D() && D())) || !B(&tolerance) ||
                        (tolerance && !D()) || !U(&loops) || loops != 0 || !I() || !C()) {
                        return false;
                    }
                }
            }
        }
        // If either of the two low bits of the box byte is set, six more doubles close the body. A
        // byte of 1 or 2 reads them, while 0 or 4 ends the body at once.
        return (box & 0x03) == 0 || (D() && D() && D() && D() && D() && D());
    }

    RkgDeserialization& d;
    std::vector<TapeEntry> tape;
};

// Locates one compressed geometry section in a fixture file as the byte range from begin up to,
// but not including, end, with the size expected after inflating. In the first entry below, 465 to
// 597 is 132 compressed bytes that inflate to 128.
struct FixtureSection {
    const char* file;
    std::uint32_t begin;
    std::uint32_t end;
    std::uint32_t inflated;
};

// Cuts the section out of the file and inflates it. A file shorter than end is not inflated, which
// avoids reading past its bytes; the array then stays empty. The checks here do not stop the test,
// so the caller asserts the size again before using the data.
RkgArray<std::uint8_t> Inflated(const FixtureSection& f) {
    const std::vector<std::uint8_t> bytes = LoadFixture(f.file);
    RkgArray<std::uint8_t> out;
    EXPECT_GE(bytes.size(), f.end) << f.file;
    if (bytes.size() >= f.end) {
        EXPECT_TRUE(RkgDecompressor().Inflate(bytes.data() + f.begin, f.end - f.begin, out)) << f.file;
    }
    EXPECT_EQ(out.size, f.inflated) << f.file;
    return out;
}

// An unchecked cast: the callers assert the surface type before they get here.
const RkgParamSurface& AsParam(const RkgSurface& s) { return static_cast<const RkgParamSurface&>(s); }

// Corners are given as minimum u, v and then maximum u, v. They are compared exactly, since stored
// doubles should come back unchanged, and the scales must be 1 so that the domain is not
// stretched.
void ExpectDomain(const RkgSurface& s, double u0, double v0, double u1, double v1) {
    const Box2 d = s.GetDomain();
    EXPECT_EQ(d.min.x, u0);
    EXPECT_EQ(d.min.y, v0);
    EXPECT_EQ(d.max.x, u1);
    EXPECT_EQ(d.max.y, v1);
    const Point2 a = AsParam(s).GetParameterScale();
    EXPECT_EQ(a.x, 1.0);
    EXPECT_EQ(a.y, 1.0);
}

// A zero translation must leave the surface with no transformation object at all. Any other must
// be a pure translation, with no further behaviour bit set, and its origin must match bit for bit.
void ExpectTranslation(const RkgSurface& s, const Point3& t) {
    const RkgTransformation* held = AsParam(s).GetTransformationData();
    if (t.x == 0 && t.y == 0 && t.z == 0) {
        EXPECT_EQ(held, nullptr);
        return;
    }
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetBehaviour(), RkgTransformation::kTranslate);
    EXPECT_TRUE(SameBits(held->GetPlacement().GetOrigin(), t));
}

}  // namespace

// Reads geometry sections from files on disk, checks the decoded values by file, and then compares
// the rewritten section with the inflated bytes.
TEST(RkgSurfacePrcForm, FixtureGeometrySectionsReadWithTheirValuesAndWriteBackByteForByte) {
    const double pi = kPi;
    const FixtureSection sections[] = {
        {"brep_analytic.prc", 465, 597, 128},
        {"assembly_two_parts.prc", 535, 614, 68},
        {"nurbs_wire_points.prc", 426, 558, 133},
    };
    for (const FixtureSection& f : sections) {
        SCOPED_TRACE(f.file);
        const RkgArray<std::uint8_t> inflated = Inflated(f);
        ASSERT_EQ(inflated.size, f.inflated);
        RkgDeserialization d(inflated.data, inflated.size, 1);
        GeometrySection walk(d);
        ASSERT_TRUE(walk.Walk());
        EXPECT_EQ(d.GetStatus(), 0u);
        // The walk must have used up the section; at most one byte may be left over, which allows
        // for padding in the last byte.
        EXPECT_LE(palvex::detail::BitsLeftInSection(*d.GetInput()), 8u);

        const std::string name = f.file;
        if (name == "brep_analytic.prc") {
            ASSERT_EQ(walk.surfaces.size(), 4u);
            const RkgSurface& sphere = *walk.surfaces[0].GetPointer();
            ASSERT_EQ(sphere.GetType(), static_cast<std::uint32_t>(RkgTypeSphere));
            EXPECT_EQ(static_cast<const RkgSphere&>(sphere).GetRadius(), 1.0);
            ExpectDomain(sphere, 0, -pi / 2, 2 * pi, pi / 2);
            ExpectTranslation(sphere, Point3());
            // On the unit sphere u = pi / 2, v = 0 is the point on the Y axis. The tolerance is
            // not zero because the cosine of the double nearest pi / 2 is about 6e-17.
            EXPECT_TRUE(Near(At(sphere, pi / 2, 0), Point3(0, 1, 0), 1e-15));
            const RkgSurface& cylinder = *walk.surfaces[1].GetPointer();
            ASSERT_EQ(cylinder.GetType(), static_cast<std::uint32_t>(RkgTypeCylinder));
            EXPECT_EQ(static_cast<const RkgCylinder&>(cylinder).GetRadius(), 0.5);
            ExpectDomain(cylinder, 0, 0, 2 * pi, 2);
            ExpectTranslation(cylinder, Point3(3, 0, 0));
            const RkgSurface& torus = *walk.surfaces[2].GetPointer();
            ASSERT_EQ(torus.GetType(), static_cast<std::uint32_t>(RkgTypeTorus));
            EXPECT_EQ(static_cast<const RkgTorus&>(torus).GetMajorRadius(), 2.0);
            EXPECT_EQ(static_cast<const RkgTorus&>(torus).GetMinorRadius(), 0.5);
            ExpectDomain(torus, 0, 0, 2 * pi, 2 * pi);
            ExpectTranslation(torus, Point3(0, 4, 0));
            const RkgSurface& cone = *walk.surfaces[3].GetPointer();
            ASSERT_EQ(cone.GetType(), static_cast<std::uint32_t>(RkgTypeCone));
            double radius = 0, angle = 0;
            ASSERT_EQ(static_cast<const RkgCone&>(cone).GetDefinition(radius, angle), 0);
            EXPECT_EQ(radius, 1.0);
            // Minus the arctangent of 1/2: a radius of 1 that shrinks to 0 over a height of 2. The
            // sign tells narrowing from widening.
            EXPECT_EQ(angle, -0.4636476090008061);
            ExpectDomain(cone, 0, 0, 2 * pi, 2);
            ExpectTranslation(cone, Point3(6, 0, 0));
        } else if (name == "assembly_two_parts.prc") {
            ASSERT_EQ(walk.surfaces.size(), 2u);
            EXPECT_EQ(static_cast<const RkgSphere&>(*walk.surfaces[0].GetPointer()).GetRadius(), 0.5);
            const RkgSurface& cylinder = *walk.surfaces[1].GetPointer();
            ASSERT_EQ(cylinder.GetType(), static_cast<std::uint32_t>(RkgTypeCylinder));
            EXPECT_EQ(static_cast<const RkgCylinder&>(cylinder).GetRadius(), 0.25);
            ExpectDomain(cylinder, 0, 0, 2 * pi, 1);
            ExpectTranslation(cylinder, Point3(0, 0, 1));
        } else {
            ASSERT_EQ(walk.curves.size(), 1u);
            const RkgCurve& wire = *walk.curves[0].GetPointer();
            ASSERT_EQ(wire.GetType(), static_cast<std::uint32_t>(RkgTypePolyline));
            const RkgArray<Point3>& points = static_cast<const RkgPolyline&>(wire).GetPoints();
            ASSERT_EQ(points.size, 3u);
            EXPECT_TRUE(SameBits(points.data[1], Point3(1, 1, 0)));
            EXPECT_TRUE(SameBits(points.data[2], Point3(2, 0, 0)));
            // Three points make two segments, each one unit of parameter long, so the interval is
            // 0 to 2.
            EXPECT_EQ(wire.GetInterval().min, 0.0);
            EXPECT_EQ(wire.GetInterval().max, 2.0);
            ASSERT_EQ(walk.surfaces.size(), 1u);
            const auto& net = static_cast<const RkgBSplineSurface&>(*walk.surfaces[0].GetPointer());
            ASSERT_EQ(net.GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface));
            EXPECT_FALSE(net.IsRational());
            EXPECT_EQ(net.GetDegree(1), 3u);
            EXPECT_EQ(net.GetDegree(0), 3u);
            EXPECT_EQ(net.GetKnotType(), 1u);
            EXPECT_EQ(net.GetSurfaceForm(), 9u);
            RkgArray<Point3> pole;
            RkgArray<double> w, uk, vk;
            RkgArray<std::uint32_t> um, vm;
            std::uint32_t nu = 0, nv = 0;
            // The two null pointers skip the degrees, which were checked above; the pole counts
            // are still requested.
            ASSERT_EQ(net.GetDefinition(pole, w, uk, vk, um, vm, nullptr, nullptr, &nu, &nv), 0);
            EXPECT_EQ(nu, 4u);
            EXPECT_EQ(nv, 4u);
            // Poles are stored with v running fastest, so number 5 is row 1, column 1 of the 4 x 4
            // net, the first one inside the border.
            EXPECT_TRUE(SameBits(pole.data[5], Point3(1.0 / 3.0, 1.0 / 3.0, 0.1875)));
            // The knots start at 1, not 0, and must be kept as stored. Multiplicities of 4 and 4
            // add up to 8, which is 4 poles plus degree 3 plus 1.
            EXPECT_EQ(std::vector<double>(uk.data, uk.data + uk.size), (std::vector<double>{1, 2}));
            EXPECT_EQ(std::vector<std::uint32_t>(vm.data, vm.data + vm.size), (std::vector<std::uint32_t>{4, 4}));
        }

        // Covers what the value checks above leave out, including each primitive of the wrapper
        // around the geometry.
        MemorySerialization s;
        walk.WriteBack(s);
        EXPECT_EQ(Finished(s), std::vector<std::uint8_t>(inflated.data, inflated.data + inflated.size));
    }
}

// Feeds altered bits of each kind to the reader, so that the failure paths of all the surface
// readers are run. The pointer form is used, and the case name is passed along to identify a
// failure.
TEST(RkgSurfacePrcForm, DamagedBitsOfEveryKindReadCleanly) {
    for (const SurfaceCase& c : SurfaceCases()) {
        const RkgCountedPtr<RkgSurface> surface = c.make();
        ExpectFlippedBitsReadCleanly(WriteGeometry(*surface, GeometryForm::Pointer), true, c.name);
    }
}

TEST(RkgSurfacePrcForm, ANonFinitePoleFailsTheReadWhereverItStandsInTheBufferedRun) {
    // A bicubic net of 16 poles: its 48 coordinates decode as one buffered
    // run, which must stop at a value that is not finite.
    RkgArray<Point3> net;
    for (std::uint32_t a = 0; a < 4; ++a) {
        for (std::uint32_t b = 0; b < 4; ++b) {
            net.Append(Point3(a, b, 0.1 * (a * b % 3)));
        }
    }
    RkgArray<double> knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) {
        knots.Append(k);
    }
    // Writes a net with the given poles, reads it back and reports whether a surface came out. The
    // stream's status is returned separately, so a test can tell a recorded error from a mere
    // missing result.
    const auto readBack = [&](const RkgArray<Point3>& poles, std::uint32_t& status) {
        const RkgCountedPtr<RkgSurface> surface =
            new RkgBSplineSurface(poles, RkgArray<double>(), 4, 4, knots, knots, 3, 3);
        const std::vector<std::uint8_t> bytes = WriteGeometry(*surface, GeometryForm::Pointer);
        RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        RkgCountedPtr<RkgSurface> read;
        const std::uint32_t ok = RkgDeserialization::DeserializeSurface(d, read);
        status = d.GetStatus();
        return ok == 1 && read;
    };
    // Starts at a value that neither outcome expects, so the checks below show that the read has
    // set it.
    std::uint32_t status = 9;
    // The undamaged net must pass first; otherwise the failures below would prove nothing about
    // the damaged values.
    ASSERT_TRUE(readBack(net, status));
    EXPECT_EQ(status, 0u);
    struct Case {
        std::uint32_t pole;
        int coordinate;
        double value;
    };
    // Places the bad value at the first coordinate, inside the run and at the very last one. Pole
    // 5, coordinate 1 is number 5 * 3 + 1 = 16 of the 48, and pole 15, coordinate 2 is number 47.
    const Case cases[] = {{0, 0, INFINITY}, {0, 2, -INFINITY}, {5, 1, INFINITY}, {15, 2, -INFINITY},
                          {9, 0, std::nan("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pole " + std::to_string(c.pole) + " coordinate " + std::to_string(c.coordinate));
        RkgArray<Point3> damaged = net;
        Point3& p = damaged.data[c.pole];
        (c.coordinate == 0 ? p.x : c.coordinate == 1 ? p.y : p.z) = c.value;
        EXPECT_FALSE(readBack(damaged, status));
        EXPECT_EQ(status, 1u);
    }
}

TEST(RkgSurfacePrcForm, ANetLongerThanOneDecodedRunReadsBackWholeAndADamagedPoleOrKnotFailsTheRead) {
    // 9 x 9 poles: the coordinates decode in runs, so a pole and a knot past
    // the first run are where a batch would lose its place.
    constexpr std::uint32_t n = 9;
    RkgArray<Point3> net;
    for (std::uint32_t a = 0; a < n; ++a) {
        for (std::uint32_t b = 0; b < n; ++b) {
            net.Append(Point3(a * 0.125, b * 0.375, 0.01 * ((a * 7 + b * 3) % 11)));
        }
    }
    RkgArray<double> knots;
    // Thirteen knots, which is 9 poles plus degree 3 plus 1. The inner ones are unevenly spaced,
    // so a knot that is skipped or read twice changes the vector.
    for (double k : {0.0, 0.0, 0.0, 0.0, 0.5, 1.25, 2.0, 3.5, 4.0, 5.0, 5.0, 5.0, 5.0}) {
        knots.Append(k);
    }
    // Returns true if the read gave a surface and left the status at zero. With a non-null last
    // argument it also writes the surface again and compares the bytes. Only the v knots vary; the
    // u knots stay good, so a knot failure comes from the second vector.
    const auto readBack = [&](const RkgArray<Point3>& poles, const RkgArray<double>& vKnots,
                              std::vector<std::uint8_t>* again) {
        const RkgCountedPtr<RkgSurface> surface =
            new RkgBSplineSurface(poles, RkgArray<double>(), n, n, knots, vKnots, 3, 3);
        const std::vector<std::uint8_t> bytes = WriteGeometry(*surface, GeometryForm::Pointer);
        RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        RkgCountedPtr<RkgSurface> read;
        const bool ok = RkgDeserialization::DeserializeSurface(d, read) == 1 && read && d.GetStatus() == 0;
        if (ok && again != nullptr) {
            *again = WriteGeometry(*read, GeometryForm::Pointer);
            EXPECT_EQ(*again, bytes);
        }
        return ok;
    };
    std::vector<std::uint8_t> again;
    ASSERT_TRUE(readBack(net, knots, &again));
    EXPECT_FALSE(again.empty());
    // The first and last poles, the neighbours 63 and 64, and one beyond them. Odd numbers get a
    // NaN and even ones an infinity, so both kinds of non-finite value are tried.
    for (const std::uint32_t pole : {0u, 63u, 64u, 70u, n * n - 1}) {
        SCOPED_TRACE("pole " + std::to_string(pole));
        RkgArray<Point3> damaged = net;
        damaged.data[pole].y = pole % 2 == 0 ? INFINITY : std::nan("");
        EXPECT_FALSE(readBack(damaged, knots, nullptr));
    }
    struct KnotCase {
        std::uint32_t at;
        double value;
    };
    // Non-finite, and lower than the knot before it.
    for (const KnotCase& c : {KnotCase{5, INFINITY}, KnotCase{12, std::nan("")}, KnotCase{6, 1.0},
                              KnotCase{9, 3.75}}) {
        SCOPED_TRACE("knot " + std::to_string(c.at));
        RkgArray<double> damaged = knots;
        // Knot 6 becomes 1.0 after the 1.25 at knot 5, and knot 9 becomes 3.75 after the 4.0 at
        // knot 8. Both are finite, so it is the ordering that must reject them.
        damaged.data[c.at] = c.value;
        EXPECT_FALSE(readBack(net, damaged, nullptr));
    }
}

TEST(RkgSurfacePrcForm, ANetOfEveryDoubleCodingAcrossManyBufferRefillsReadsBackBitForBit) {
    // 64 x 64 poles whose coordinates take every coding the table has: each
    // frequent value with either sign, bare powers of two over the whole
    // exponent range (codes of every length), mantissas of repeated bytes
    // closing at every byte (with and without a last byte of their own) and
    // random finite patterns, drawn half from the frequent values, so that
    // long runs of short codes meet the longest heads and mantissas. The
    // coordinates outgrow the bits a reader buffers at once several times,
    // so that runs decoded in one go stop at the buffer's end and go on from
    // the checked read at every offset.
    std::vector<double> frequent;
    // Takes the frequent values from the codec's own table, so that rows added there are covered
    // too. Zero goes in once, because -0.0 also compares equal to 0.0 and the sign test skips it.
    for (const auto& row : palvex::detail::kDoubleCodeRows) {
        if (row.kind == 0) {
            const double v = std::bit_cast<double>(row.value);
            frequent.push_back(v);
            if (v != 0.0) {
                frequent.push_back(-v);
            }
        }
    }
    std::vector<double> others;
    // The step of 7 is odd, so the parity of e and with it the sign alternates. The lowest, 2 to
    // the power -1070, is subnormal but still not zero; the last e reached is 1016.
    for (int e = -1070; e <= 1020; e += 7) {
        others.push_back(std::ldexp(e % 2 == 0 ? 1.0 : -1.0, e));
    }
    // The seed is fixed and the engine's raw output is used without a distribution, so every run
    // builds the same net and a failure can be repeated.
    std::mt19937_64 random(4040);
    // Goes through every split between random leading bytes and a repeated tail, with and without
    // a separate last byte, 12 patterns each, 168 in all. The exponent field runs from 0x3F0 to
    // 0x3FB, so all of them are finite, between 2^-15 and 2^-3 in magnitude.
    for (int top = 0; top <= 6; ++top) {
        for (const bool lastOfItsOwn : {false, true}) {
            for (int k = 0; k < 12; ++k) {
                // B5 down to B(6 - top) random, the bytes below one repeated
                // byte, B0 perhaps a byte of its own.
                std::uint64_t bits = (random() & 0x800F000000000000ull) | (static_cast<std::uint64_t>(0x3F0 + k) << 52);
                const std::uint64_t repeated = random() & 0xFFu;
                // Fills the six low mantissa bytes from the top. With top = 2, bytes 5 and 4 are
                // random and bytes 3 to 0 repeat; with top = 0 all six repeat, and with top = 6
                // none is forced to.
                for (int i = 5; i >= 0; --i) {
                    const std::uint64_t byte = i >= 6 - top ? random() & 0xFFu : repeated;
                    bits |= byte << (8 * i);
                }
                if (lastOfItsOwn) {
                    bits = (bits & ~std::uint64_t{0xFF}) | (random() & 0xFFu);
                }
                others.push_back(std::bit_cast<double>(bits));
            }
        }
    }
    while (others.size() < 1000) {
        const double v = std::bit_cast<double>(random());
        // Infinities and NaNs are dropped, because a single non-finite pole makes the whole read
        // fail.
        if (std::isfinite(v)) {
            others.push_back(v);
        }
    }
    std::vector<double> values;
    constexpr std::uint32_t n = 64;
    // Draws 3 * 64 * 64 = 12288 coordinates, choosing the pool anew for each one, so short and
    // long codes mix within a single pole.
    while (values.size() < 3 * n * n) {
        const std::vector<double>& pool = (random() & 1) != 0 ? frequent : others;
        values.push_back(pool[random() % pool.size()]);
    }
    RkgArray<Point3> net;
    for (std::uint32_t i = 0; i < n * n; ++i) {
        net.Append(Point3(values[3 * i], values[3 * i + 1], values[3 * i + 2]));
    }
    RkgArray<double> knots;
    for (std::uint32_t k = 0; k < n + 4; ++k) {
        // A clamped cubic vector of n + 4 = 68 knots: four zeros, then 1 to 60 for k = 4 to 63,
        // then 61 four times.
        knots.Append(k < 4 ? 0.0 : k >= n ? double(n - 3) : double(k - 3));
    }
    const RkgCountedPtr<RkgSurface> surface = new RkgBSplineSurface(net, RkgArray<double>(), n, n, knots, knots, 3, 3);
    const std::vector<std::uint8_t> bytes = WriteGeometry(*surface, GeometryForm::Pointer);
    // Checks the premise of the test: if a change to the values or the coding made the stream
    // short, the buffer refills would no longer be exercised and the test would pass for nothing.
    ASSERT_GT(bytes.size(), 2u * 16384u);
    const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, GeometryForm::Pointer, true);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->IsOfType(RkgTypeBSplineSurface));
    const auto& back = static_cast<const RkgBSplineSurface&>(*read.GetPointer());
    RkgArray<Point3> poles;
    RkgArray<double> weights, uKnots, vKnots;
    RkgArray<std::uint32_t> uMults, vMults;
    std::uint32_t uDegree = 0, vDegree = 0, uCount = 0, vCount = 0;
    ASSERT_EQ(back.GetDefinition(poles, weights, uKnots, vKnots, uMults, vMults, &uDegree, &vDegree, &uCount, &vCount),
              0);
    ASSERT_EQ(poles.size, n * n);
    // No weights went in, so none may come out; the net must not turn rational on the way.
    EXPECT_EQ(weights.size, 0u);
    for (std::uint32_t i = 0; i < n * n; ++i) {
        // Bits are compared because == would accept 0.0 for -0.0. The ASSERT stops at the first
        // wrong pole, since one misplaced code would spoil those after it and flood the output.
        ASSERT_TRUE(SameBits(poles.data[i], net.data[i])) << "pole " << i;
    }
    EXPECT_EQ(WriteGeometry(*read, GeometryForm::Pointer), bytes);
}
