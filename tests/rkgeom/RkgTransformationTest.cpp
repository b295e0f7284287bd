/*
 * Checks spatial transformations, placements and parametrizations, mostly by computing the same
 * result along a second path. The strictest tests rebuild every member with ReferenceAffine and
 * compare through SameBits, feeding in repeatable pseudo-random frames from SignedUnits. Objects
 * are first loaded with scales, shears or other leftovers, so a setter that skips a member shows
 * up as a difference. The last test carries the same demand over to lines and planes, where
 * HoldsRigid and HoldsRigidCurve also evaluate points to confirm that the geometry follows the
 * stored frame.
 */
#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

using rkgtest::Near;

TEST(RkgTransformation, ChoosesTheNarrowestBehaviour) {
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    // Behaviour is compared for equality, so a surplus bit fails as well. The scale (1, 1, -1)
    // counts as a mirror and not as non-uniform, because the sign flips the handedness while all
    // three lengths stay 1.
    const struct {
        const char* name;
        Point3 scale;
        std::uint8_t behaviour;
    } cases[] = {
        {"rigid", Point3(1, 1, 1), RkgTransformation::kTranslate | RkgTransformation::kRotate},
        {"uniform", Point3(2.5, 2.5, 2.5),
         RkgTransformation::kTranslate | RkgTransformation::kRotate | RkgTransformation::kUniformScale},
        {"mirror", Point3(1, 1, -1),
         RkgTransformation::kTranslate | RkgTransformation::kRotate | RkgTransformation::kMirror},
        {"non-uniform", Point3(1, 2, 3),
         RkgTransformation::kTranslate | RkgTransformation::kRotate | RkgTransformation::kNonUniformScale},
    };
    for (const auto& c : cases) {
        RkgTransformation transformation;
        EXPECT_TRUE(transformation.IsIdentity());
        transformation.ComposeWith(tilted, &c.scale);
        EXPECT_EQ(transformation.GetBehaviour(), c.behaviour) << c.name;
        const Point3 p(0.3, -1.2, 2.0);
        EXPECT_TRUE(Near(transformation.TransformPoint(p), rkgtest::MapPoint(tilted, c.scale, p), 1e-14)) << c.name;
    }
    // A shear cannot be a scaled rotation.
    RkgTransformation shear;
    // The first two columns, (1, 0, 0) and (0.5, 1, 0), have a dot product of 0.5 and so are not
    // perpendicular. The map adds half of y to x: (1, 2, 3) becomes (1 + 0.5 * 2, 2, 3) = (2, 2,
    // 3).
    const double m[9] = {1, 0.5, 0, 0, 1, 0, 0, 0, 1};
    shear.SetAffine(m, Point3());
    EXPECT_EQ(shear.GetBehaviour(), RkgTransformation::kNonOrthogonal);
    EXPECT_TRUE(Near(shear.TransformPoint(Point3(1, 2, 3)), Point3(2, 2, 3), 1e-15));
}

TEST(RkgTransformation, ScaledPlacementsScaleThenPlace) {
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    const Point3 scale(1, 2, 3);
    RkgAxis2Placement scaled;
    ASSERT_EQ(MakeScaledPlacement(scaled, tilted, scale), 0);
    const Point3 p(0.5, -1, 2);
    EXPECT_TRUE(Near(scaled.ToGlobal(p), rkgtest::MapPoint(tilted, scale, p), 1e-14));
    // A zero factor would flatten an axis, so the call is refused with a status.
    EXPECT_EQ(MakeScaledPlacement(scaled, tilted, Point3(1, 0, 1)), RkgStatusBadArgument);

    RkgAxis2Placement copy;
    ASSERT_EQ(CopyPlacement(copy, tilted), 0);
    // A tolerance of 0.0 demands an exact copy, with no renormalizing of the direction.
    EXPECT_TRUE(Near(copy.GetXDirection(), tilted.GetXDirection(), 0.0));

    RkgAxis2Placement first;
    ASSERT_EQ(first.Initialize(Point3(4, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), 1), 0);
    // ComposePlacement changes its first argument, so first stays untouched to compute the
    // expected point. The order is first, then the scale, then tilted.
    RkgAxis2Placement composed = first;
    ASSERT_EQ(ComposePlacement(composed, tilted, &scale), 0);
    EXPECT_TRUE(Near(composed.ToGlobal(p), rkgtest::MapPoint(tilted, scale, first.ToGlobal(p)), 1e-13));
}

TEST(RkgAxis2Placement, GlobalLocalAndMatrixAgree) {
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    const Point3 p(1.5, -2, 0.25);
    EXPECT_TRUE(Near(tilted.ToLocal(tilted.ToGlobal(p)), p, 1e-14));
    double m[16];
    tilted.GetMatrix(m);
    const Point3 g = tilted.ToGlobal(p);
    // The matrix is stored by rows with the origin in slots 3, 7 and 11, so the fourth column
    // carries the translation.
    EXPECT_NEAR(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], g.x, 1e-14);
    EXPECT_NEAR(m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7], g.y, 1e-14);
    EXPECT_NEAR(m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11], g.z, 1e-14);
    EXPECT_EQ(m[15], 1.0);
}

TEST(RkgParam1d, KindsAndPeriodsFollowTheirClass) {
    const struct {
        const char* name;
        // The derived parametrizations are stored by value as the base class, which slices them.
        // Type and period must therefore live in base data; a virtual override in a derived class
        // would be lost here.
        RkgParam1d param;
        std::uint32_t type;
        bool periodic;
        bool angle;
        double period;
    } cases[] = {
        {"linear", RkgParam1d(Interval(0, 1)), RkgTypeParam1d, false, false, 0.0},
        {"periodic", RkgPeriodicParam1d(Interval(0, 4), 1, 0, 4), RkgTypePeriodicParam1d, true, false, 4.0},
        {"angle", RkgAngleParam1d(Interval(0, 1)), RkgTypeAngleParam1d, true, true, 2 * rkgtest::kPi},
        {"radian", RkgRadianParam1d(Interval(0, 1)), RkgTypeRadianParam1d, true, true, 2 * rkgtest::kPi},
        {"degree", RkgDegreeParam1d(), RkgTypeDegreeParam1d, true, false, 360.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.param.GetType(), c.type) << c.name;
        EXPECT_TRUE(c.param.IsOfType(RkgTypeParam1d)) << c.name;
        EXPECT_EQ(c.param.IsOfType(RkgTypePeriodicParam1d), c.periodic) << c.name;
        EXPECT_EQ(c.param.IsOfType(RkgTypeAngleParam1d), c.angle) << c.name;
        EXPECT_EQ(c.param.IsPeriodic(), c.periodic) << c.name;
        EXPECT_NEAR(c.param.GetPeriod(), c.period, 1e-12) << c.name;
    }
}

TEST(RkgParam1d, MappingKeepsTheImplicitParameter) {
    RkgParam1d param(Interval(10, 20), 2.0, 1.0);
    // 12.5 lies a quarter of the way along [10, 20], so after MapOnto the same implicit value
    // belongs to 0.25, and after Reverse to 1 - 0.25 = 0.75.
    const double s = param.MapParameter(12.5);
    ASSERT_EQ(param.MapOnto(Interval(0, 1)), 0);
    EXPECT_DOUBLE_EQ(param.MapParameter(0.25), s);
    EXPECT_DOUBLE_EQ(param.UnmapParameter(s), 0.25);
    param.Reverse();
    EXPECT_DOUBLE_EQ(param.MapParameter(0.75), s);
    EXPECT_EQ(param.MapOnto(Interval(1, 1)), RkgStatusEmptyInterval);

    RkgParam2d pair(RkgParam1d(Interval(0, 1), 2, 0), RkgParam1d(Interval(5, 6), 3, 1));
    const Point2 implicit = pair.Map(Point2(0.5, 5.5));
    pair.SwapUV();
    EXPECT_TRUE(pair.IsUVSwapped());
    // Swapping exchanges the order of the caller's arguments only. The implicit pair keeps its
    // order, so (5.5, 0.5) now gives what (0.5, 5.5) gave, and Unmap returns the swapped order.
    const Point2 swapped = pair.Map(Point2(5.5, 0.5));
    EXPECT_DOUBLE_EQ(swapped.x, implicit.x);
    EXPECT_DOUBLE_EQ(swapped.y, implicit.y);
    const Point2 back = pair.Unmap(implicit);
    EXPECT_DOUBLE_EQ(back.x, 5.5);
    EXPECT_DOUBLE_EQ(back.y, 0.5);
    EXPECT_EQ(pair.GetType(), RkgTypeParam2d);
}

namespace {

// Every member of a transformation, bit for bit.
bool SameBits(const RkgTransformation& a, const RkgTransformation& b) {
    const RkgAxis2Placement& p = a.GetPlacement();
    const RkgAxis2Placement& q = b.GetPlacement();
    const Point3 pa[6] = {p.GetOrigin(), p.GetXDirection(), p.GetYDirection(), p.GetZDirection(), a.GetScaleVector(),
                          Point3(a.GetScale(), a.GetLengthFactor(), 0)};
    const Point3 pb[6] = {q.GetOrigin(), q.GetXDirection(), q.GetYDirection(), q.GetZDirection(), b.GetScaleVector(),
                          Point3(b.GetScale(), b.GetLengthFactor(), 0)};
    // Comparing bytes tells 0.0 from -0.0 and lets identical NaNs match, which == would not; a
    // zero column divided by its zero length produces such NaNs. It also relies on Point3 having
    // no padding bytes.
    return a.GetBehaviour() == b.GetBehaviour() && std::memcmp(pa, pb, sizeof pa) == 0 &&
           std::memcmp(a.GetMatrix(), b.GetMatrix(), 9 * sizeof(double)) == 0 &&
           std::memcmp(a.GetHomogeneous(), b.GetHomogeneous(), 4 * sizeof(double)) == 0;
}

// SetAffine written out member by member: unit columns as the frame, the
// narrowest behaviour, an orthogonal form's linear part derived by
// FromMembers from its frame and scales.
RkgTransformation ReferenceAffine(const double m[9], const Point3& t) {
    // The matrix is stored by rows, so column k, the image of axis k, is gathered from entries k,
    // k + 3 and k + 6.
    const Point3 c[3] = {Point3(m[0], m[3], m[6]), Point3(m[1], m[4], m[7]), Point3(m[2], m[5], m[8])};
    double l[3];
    for (int k = 0; k < 3; ++k) {
        l[k] = std::sqrt(c[k].x * c[k].x + c[k].y * c[k].y + c[k].z * c[k].z);
    }
    const auto dot = [](const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    // Each bound grows with the two lengths, so columns of length 1e-9 are judged by their angle
    // just like unit ones. The length checks are needed because a zero column passes every dot
    // product test as 0 <= 0.
    const bool orthogonal = std::fabs(dot(c[0], c[1])) <= 1e-12 * l[0] * l[1] &&
                            std::fabs(dot(c[1], c[2])) <= 1e-12 * l[1] * l[2] &&
                            std::fabs(dot(c[0], c[2])) <= 1e-12 * l[0] * l[2] && l[0] > 0 && l[1] > 0 && l[2] > 0;
    const Point3 x(c[0].x / l[0], c[0].y / l[0], c[0].z / l[0]);
    const Point3 y(c[1].x / l[1], c[1].y / l[1], c[1].z / l[1]);
    const Point3 z(c[2].x / l[2], c[2].y / l[2], c[2].z / l[2]);
    RkgAxis2Placement frame;
    frame.SetFrame(t, x, y, z);
    // Translation is an exact test: the smallest nonzero coordinate sets the bit, while -0.0 does
    // not.
    std::uint8_t bits = t.x != 0.0 || t.y != 0.0 || t.z != 0.0 ? RkgTransformation::kTranslate : 0;
    Point3 scales(1, 1, 1);
    double factor = 1.0;
    const double unit[4] = {0, 0, 0, 1};
    if (!orthogonal) {
        // A non-orthogonal map carries no rotate, mirror or scale bit, and its scales and factor
        // stay 1. The matrix alone describes it, although the frame still receives the unit
        // columns.
        return RkgTransformation::FromMembers(bits | RkgTransformation::kNonOrthogonal, frame, m, scales, factor, unit);
    }
    // Unit columns with all three diagonal entries at 1 are the world axes, so no other entry
    // needs checking. A flipped z axis has z.z = -1 and thus sets kRotate as well as kMirror.
    if (x.x != 1.0 || y.y != 1.0 || z.z != 1.0) {
        bits |= RkgTransformation::kRotate;
    }
    // The cross product of x and y points along z in a right-handed frame, so a negative dot
    // product means the frame is mirrored.
    const Point3 n(x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x);
    if (dot(n, z) < 0.0) {
        bits |= RkgTransformation::kMirror;
    }
    // The added 1 keeps an absolute floor under the tolerance. Lengths 1 + 1e-13 and 1 differ by
    // 1e-13, below about 3e-12, and count as equal, so that map stays rigid.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * (1.0 + std::fabs(a) + std::fabs(b)); };
    if (near(l[0], l[1]) && near(l[1], l[2])) {
        if (!near(l[0], 1.0)) {
            bits |= RkgTransformation::kUniformScale;
            factor = l[0];
        }
    } else {
        // Only this branch fills the scale vector; a uniform scale goes into factor instead and
        // leaves the vector at (1, 1, 1).
        bits |= RkgTransformation::kNonUniformScale;
        scales = Point3(l[0], l[1], l[2]);
    }
    return RkgTransformation::FromMembers(bits, frame, m, scales, factor, unit);
}

// Doubles in [-1, 1) from a xorshift sequence: the same cases every run.
auto SignedUnits(std::uint64_t seed) {
    return [seed]() mutable {
        // The state must start nonzero, since shifts and xors would keep a zero at zero forever.
        // The final shift by 11 leaves 53 bits, which a double holds exactly, so the result
        // reaches -1 but never 1.
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return static_cast<double>(seed >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    };
}

}  // namespace

// Random rigid, mirrored, scaled, sheared and degenerate maps, set over a
// transformation that held other members (every one must be rewritten), and
// made from placements: each must equal the reference bit for bit.
TEST(RkgTransformation, SetAffineMatchesItsReferenceBitForBit) {
    auto next = SignedUnits(0x9e3779b97f4a7c15ull);
    const Point3 scaleKinds[] = {Point3(1, 1, 1), Point3(2.5, 2.5, 2.5), Point3(1, 1, -1), Point3(1, 2, 3),
                                 Point3(1 + 1e-13, 1, 1), Point3(1e-9, 1e-9, 1e-9)};
    const double dirty[9] = {3, 1, 0, 0, 2, 0, 1, 0, 5};
    const double terms[4] = {0.5, 0.25, 0.125, 2};
    int nonOrthogonal = 0;
    int scaled = 0;
    for (int n = 0; n < 4000; ++n) {
        RkgAxis2Placement frame;
        const Point3 origin = n % 3 == 0 ? Point3() : Point3(next(), next(), 100 * next());
        const Point3 first = n % 5 == 0 ? Point3(1, 0, 0) : Point3(next(), next(), next());
        // Directions that cannot form a frame are skipped; the counts after the loop make sure
        // enough cases remained.
        if (frame.Initialize(origin, first, Point3(next(), next(), next()), n % 2) != 0) {
            continue;
        }
        double m[9];
        Point3 t;
        const Point3 scale = scaleKinds[n % 6];
        PlacementScaleAffine(frame, &scale, m, t);
        if (n % 7 == 0) {
            // Shifting the second column along world x generally destroys its right angle with the
            // others.
            m[1] += 0.5;
        }
        if (n % 29 == 0) {
            // Clearing the third column gives it length 0, the degenerate case that the reference
            // must class as non-orthogonal.
            m[2] = m[5] = m[8] = 0.0;
        }
        const RkgTransformation expected = ReferenceAffine(m, t);
        nonOrthogonal += (expected.GetBehaviour() & RkgTransformation::kNonOrthogonal) != 0 ? 1 : 0;
        scaled += (expected.GetBehaviour() & RkgTransformation::kUniformScale) != 0 ? 1 : 0;
        // The starting members differ from the defaults everywhere: scales (2, 3, 4), factor 7 and
        // homogeneous terms. Whatever SetAffine fails to write stays visible in the comparison.
        RkgTransformation held = RkgTransformation::FromMembers(
            RkgTransformation::kNonOrthogonal | RkgTransformation::kHomogeneous | RkgTransformation::kNonUniformScale,
            frame, dirty, Point3(2, 3, 4), 7.0, terms);
        held.SetAffine(m, t);
        ASSERT_TRUE(SameBits(held, expected)) << n;

        double unscaled[9];
        PlacementScaleAffine(frame, nullptr, unscaled, t);
        const RkgTransformation rigid = ReferenceAffine(unscaled, t);
        ASSERT_TRUE(SameBits(RkgTransformation(frame), rigid)) << n;
        // In place over the members the map left, and from its own frame.
        held.SetRigid(frame);
        ASSERT_TRUE(SameBits(held, rigid)) << n;
        // SetRigid has just cleared the map, so it is set again to give the next step a frame
        // derived from m.
        held.SetAffine(m, t);
        // The expected columns come from a copy, taken before SetRigid overwrites the placement it
        // is reading from.
        const RkgAxis2Placement ownFrame = held.GetPlacement();
        double ownColumns[9];
        Point3 ownOrigin;
        PlacementScaleAffine(ownFrame, nullptr, ownColumns, ownOrigin);
        held.SetRigid(held.GetPlacement());
        ASSERT_TRUE(SameBits(held, ReferenceAffine(ownColumns, ownOrigin))) << n;
    }
    // These counts keep the loop from passing on rigid maps alone if the generator or the skips
    // change.
    EXPECT_GT(nonOrthogonal, 100);
    EXPECT_GT(scaled, 100);

    // A map read from the transformation's own members reads them reset.
    const double shear[9] = {1, 0.5, 0, 0, 1, 0, 0, 0, 1};
    RkgTransformation own;
    own.SetAffine(shear, Point3(1, 2, 3));
    // The argument points into the object being written. The members are reset before it is read,
    // so the shear is lost and the identity results; a caller who wants to keep the values must
    // copy them first.
    own.SetAffine(own.GetMatrix(), Point3());
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_TRUE(SameBits(own, ReferenceAffine(identity, Point3())));
    own.SetAffine(shear, Point3(1, 2, 3));
    // Here only the translation is aliased: it reads as zero, while the shear from the separate
    // array survives.
    own.SetAffine(shear, own.GetPlacement().GetOrigin());
    EXPECT_TRUE(SameBits(own, ReferenceAffine(shear, Point3())));
}

namespace {

// A plane holds RkgTransformation(frame) bit for bit (none for the
// identity), and evaluates in the frame's xy plane: a frame its closed form
// kept from before would put its points elsewhere.
::testing::AssertionResult HoldsRigid(const RkgParamSurface& plane, const RkgAxis2Placement& frame) {
    const RkgTransformation expected(frame);
    const RkgTransformation* held = plane.GetTransformationData();
    // Null data is required exactly when the frame is the identity, and a non-null pointer is
    // compared only after that.
    if (expected.IsIdentity() != (held == nullptr) || (held != nullptr && !SameBits(*held, expected))) {
        return ::testing::AssertionFailure() << "members differ";
    }
    for (const Point2 uv : {Point2(0, 0), Point2(1.5, -2), Point2(-3, 0.25)}) {
        Point3 p;
        if (plane.Evaluate(uv, 0, nullptr, 1, &p) != 0) {
            return ::testing::AssertionFailure() << "evaluation failed";
        }
        const Point3 local = frame.ToLocal(p);
        // The negated comparison makes a NaN distance fail too. The bound scales with the size of
        // the point, since rounding grows with its coordinates.
        if (!(std::fabs(local.z) <= 1e-12 * rkgtest::Size(p))) {
            return ::testing::AssertionFailure() << "point " << local.z << " off the frame's plane";
        }
    }
    return ::testing::AssertionSuccess();
}

// A curve holds the transformation alone, and evaluates on the frame's x
// axis: a frame left from before would put its points elsewhere.
::testing::AssertionResult HoldsRigidCurve(const RkgCurve& curve, const RkgAxis2Placement& frame) {
    const RkgTransformation expected(frame);
    const RkgTransformation* held = curve.GetTransformationData();
    if (expected.IsIdentity() != (held == nullptr) || (held != nullptr && !SameBits(*held, expected))) {
        return ::testing::AssertionFailure() << "members differ";
    }
    const Interval range = curve.GetInterval();
    for (const double t : {range.min, 0.5 * (range.min + range.max), range.max}) {
        Point3 p;
        if (curve.Evaluate(t, 0, nullptr, 0, &p) != 0) {
            return ::testing::AssertionFailure() << "evaluation failed at " << t;
        }
        const Point3 local = frame.ToLocal(p);
        // The frame's x axis is where local y and z are both 0, so their hypotenuse is the
        // distance from it.
        const double off = std::hypot(local.y, local.z);
        if (!(off <= 1e-12 * rkgtest::Size(p))) {
            return ::testing::AssertionFailure() << "point " << off << " off the frame's axis at " << t;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Lines and planes placed over a transformation that held a scale or a shear
// (every member rewritten, the frame refreshed), from their own frame, and
// at the identity: each holds RkgTransformation(frame) exactly.
TEST(RkgTransformation, RigidPlacementsOfLinesAndPlanesHoldTheFrameAlone) {
    auto next = SignedUnits(0x2545f4914f6cdd1dull);
    const Point3 scales[] = {Point3(1, 2, 3), Point3(2.5, 2.5, 2.5), Point3(1, 1, -1)};
    int placed = 0;
    for (int n = 0; n < 2000; ++n) {
        RkgAxis2Placement frame;
        // When n is a multiple of 12, the zero origin meets the world x and y directions, which
        // brings in the unmoved frame among the random ones.
        const Point3 origin = n % 4 == 0 ? Point3() : Point3(next(), 10 * next(), next());
        const Point3 first = n % 6 == 0 ? Point3(1, 0, 0) : Point3(next(), next(), next());
        const Point3 second = n % 6 == 0 ? Point3(0, 1, 0) : Point3(next(), next(), next());
        if (frame.Initialize(origin, first, second, n % 2) != 0) {
            continue;
        }
        ++placed;
        RkgCountedPtr<RkgCurve> line;
        ASSERT_EQ(MakeLine(Point3(next(), next(), next()), Point3(next(), next(), 1 + next()), line), 0);
        // The finite interval gives HoldsRigidCurve two ends and a midpoint to evaluate.
        ASSERT_EQ(line->SetInterval(Interval(-2.0, 3.0)), 0);
        // This leaves a tilt and a scale or mirror behind, which SetPlacement then has to replace
        // rather than combine with.
        ASSERT_EQ(line->Transform(rkgtest::TiltedFrame(), &scales[n % 3]), 0);
        ASSERT_EQ(line->SetPlacement(&frame), 0);
        ASSERT_TRUE(HoldsRigidCurve(*line, frame)) << n;

        RkgCountedPtr<RkgSurface> plane;
        ASSERT_EQ(MakePlane(rkgtest::TiltedFrame(), plane), 0);
        // The cast is unchecked and relies on MakePlane creating an RkgParamSurface. The reference
        // is valid only while plane holds the object.
        auto& surface = static_cast<RkgParamSurface&>(*plane);
        ASSERT_EQ(surface.Transform(frame, &scales[n % 3]), 0);
        ASSERT_EQ(surface.SetPlacement(&frame), 0);
        ASSERT_TRUE(HoldsRigid(surface, frame)) << n;
        // Copied by value because the next call receives a pointer to the surface's own placement
        // and may rewrite it while reading.
        const RkgAxis2Placement own = *surface.GetPlacement();
        ASSERT_EQ(surface.SetPlacement(surface.GetPlacement()), 0);
        ASSERT_TRUE(HoldsRigid(surface, own)) << n;
    }
    EXPECT_GT(placed, 1500);
    RkgCountedPtr<RkgSurface> plane;
    // Starting from a tilted plane gives the surface a transformation to drop, so ending with null
    // data shows that SetPlacement removed it.
    ASSERT_EQ(MakePlane(rkgtest::TiltedFrame(), plane), 0);
    auto& surface = static_cast<RkgParamSurface&>(*plane);
    const RkgAxis2Placement world;
    ASSERT_EQ(surface.SetPlacement(&world), 0);
    EXPECT_TRUE(HoldsRigid(surface, world));
}
