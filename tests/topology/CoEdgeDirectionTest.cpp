// The direction from an edge point into the face.

#include <gtest/gtest.h>

#include <cmath>

#include "support/FaceServiceBuilders.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace palvex::test {
namespace {

// A tolerance of 0.0 turns this into an exact comparison, which the tests use where a point must
// be untouched or must not have moved at all.
void ExpectNear(const Point3& actual, const Point3& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(CoEdgeDirectionTest, UnknownOrientationsAreRefusedBeforeEvaluating) {
    struct Case {
        std::uint8_t faceSense, loopOrientation, coedgeOrientation;
    };
    // Each case puts the value 2 in just one of the three places and leaves the other two at 1, so
    // every orientation has to be checked on its own for all three to return -1.
    for (const Case& c : {Case{2, 1, 1}, Case{1, 2, 1}, Case{1, 1, 2}}) {
        FaceFixture square = PlanarSquare(0, 1, false, true);
        square.face->Loops().data[0]->SetOrientationWithSurface(c.loopOrientation);
        square.coedges[0]->SetOrientationWithLoop(c.coedgeOrientation);
        // The 7s are a mark: no point of this square lies there, so finding them afterwards shows
        // that the refusal came before the point was written.
        Point3 point(7, 7, 7), direction(7, 7, 7);
        EXPECT_EQ(square.coedges[0]->EvaluateDirectionIntoFace(square.context.GetPointer(), &c.faceSense, 0.5, 0,
                                                               point, direction),
                  -1);
        ExpectNear(point, Point3(7, 7, 7), 0.0);
    }
}

// The expected direction is the surface normal crossed with the tangent. Along the first side that
// is (0, 0, 1) x (1, 0, 0) = (0, 1, 0), which points into the square. With the coedge reversed the
// tangent becomes (-1, 0, 0) and the product (0, -1, 0).
TEST(CoEdgeDirectionTest, PlanarLoopPointsIntoTheFaceAndTurnsWithTheCoedge) {
    FaceFixture square = PlanarSquare(0, 1, false, true);
    const std::uint8_t sense = 0;
    Point3 point, direction, tangent, normal;
    Point2 uv;
    ASSERT_EQ(square.coedges[0]->EvaluateDirectionIntoFace(square.context.GetPointer(), &sense, 0.25, 0, point,
                                                           direction, &tangent, &normal, &uv),
              0);
    ExpectNear(point, Point3(0.25, 0, 0));
    ExpectNear(direction, Point3(0, 1, 0));
    EXPECT_GT(tangent.x, 0.0);
    // Face sense 0 reverses the normal, not the direction.
    ExpectNear(normal, Point3(0, 0, -1));
    EXPECT_NEAR(uv.x, 0.25, 1e-9);
    EXPECT_NEAR(uv.y, 0.0, 1e-9);

    // Both the coedge and the face sense change for the second call. Only the coedge turns the
    // tangent and the direction; the sense of 1 is what leaves the normal at (0, 0, 1).
    square.coedges[0]->SetOrientationWithLoop(0);
    const std::uint8_t same = 1;
    ASSERT_EQ(square.coedges[0]->EvaluateDirectionIntoFace(square.context.GetPointer(), &same, 0.25, 0, point,
                                                           direction, &tangent, &normal),
              0);
    ExpectNear(direction, Point3(0, -1, 0));
    EXPECT_LT(tangent.x, 0.0);
    ExpectNear(normal, Point3(0, 0, 1));
}

TEST(CoEdgeDirectionTest, VanishingDerivativeIsNudgedWhileThePointStays) {
    FaceFixture square = PlanarSquare(0, 1, false, true);
    // A quadratic whose first two poles coincide: no derivative at t = 0.
    RkgArray<Point3> poles;
    // With these poles the curve is t * t * (1, 0, 0) and its derivative 2t * (1, 0, 0). That
    // vanishes at t = 0 and points along +x for any larger t, so a small step inwards is enough to
    // find the tangent.
    poles.Append(Point3(0, 0, 0));
    poles.Append(Point3(0, 0, 0));
    poles.Append(Point3(1, 0, 0));
    RkgArray<double> knots;
    // Three poles of degree 2 need 3 + 2 + 1 = 6 knots. Repeating each end three times makes the
    // curve start on the first pole and end on the last.
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
        knots.Append(k);
    }
    CurvePtr degenerate;
    ASSERT_EQ(MakeBSplineCurveFromKnots(poles, nullptr, knots, 2, 3, degenerate), 0);
    square.coedges[0]->Edge()->SetCurve(degenerate.GetPointer());
    const std::uint8_t sense = 1;
    Point3 point(7, 7, 7), direction, tangent;
    ASSERT_EQ(square.coedges[0]->EvaluateDirectionIntoFace(square.context.GetPointer(), &sense, 0.0, 0, point,
                                                           direction, &tangent),
              0);
    // The zero tolerance proves that the point comes from t = 0 itself. Taken at the nudged
    // parameter it would be slightly off the origin in x.
    ExpectNear(point, Point3(0, 0, 0), 0.0);
    ExpectNear(direction, Point3(0, 1, 0));
    EXPECT_GT(tangent.x, 0.0);
}

// The unit cylinder answering a foot on its seam twice, at both ends of
// the angle's domain, as the projection of a periodic surface may.
class SeamTwinCylinder : public RkgCylinder {
public:
    SeamTwinCylinder() : RkgCylinder(RkgAxis2Placement(), 1.0) {}
    using RkgCylinder::ProjectPoint;
    std::int32_t ProjectPoint(const Point3& point, std::uint8_t all, const Point2* guess, const double* tolerance,
                              std::uint8_t flag, RkgArray<SurfaceProjectionResult>& out) const override {
        const std::int32_t status = RkgCylinder::ProjectPoint(point, all, guess, tolerance, flag, out);
        Box2 domain;
        GetDomain(domain);
        // The count is taken before anything is appended, so the loop visits the base class's
        // answers only and not the twins added on the way.
        const std::uint32_t count = out.size;
        for (std::uint32_t i = 0; i < count; ++i) {
            // A copy, not a reference: the answer at the domain's start has to stay as it is, and
            // Append may move the array's storage.
            SurfaceProjectionResult twin = out.data[i];
            if (std::fabs(twin.uv.x - domain.min.x) < 1e-9) {
                twin.uv.x = domain.max.x;
                out.Append(twin);
            }
        }
        return status;
    }
};

TEST(CoEdgeDirectionTest, SeamCoedgesWithoutUVCurveTakeTheFootOnTheirSide) {
    SolidFixture cylinder = ClosedCylinder();
    // The swap must come before the evaluation. From here on a foot on the seam has two solutions,
    // one at each end of u, and the coedge has to choose between them.
    cylinder.faces[0]->SetSurface(SurfacePtr(new SeamTwinCylinder));
    const LoopPtr& lateral = cylinder.faces[0]->Loops().data[0];
    const std::uint8_t sense = 1;
    struct Case {
        std::uint32_t index;
        Point3 direction;
        double u;
    };
    // seam up at the end of the angle's domain, seam down at its start.
    const Box2 domain = cylinder.faces[0]->Surface()->GetDomain();
    // Both coedges pass through the same point (1, 0, 1), so only the side tells them apart. At
    // the end of the domain the face lies towards smaller angles, which is -y there; at its start
    // it lies towards larger angles, which is +y.
    for (const Case& c : {Case{1, Point3(0, -1, 0), domain.max.x}, Case{3, Point3(0, 1, 0), domain.min.x}}) {
        SCOPED_TRACE(c.index);
        Point3 point, direction;
        Point2 uv;
        ASSERT_EQ(lateral->CoEdges().data[c.index]->EvaluateDirectionIntoFace(
                      cylinder.context.GetPointer(), &sense, 1.0, 0, point, direction, nullptr, nullptr, &uv),
                  0);
        ExpectNear(point, Point3(1, 0, 1));
        ExpectNear(direction, c.direction, 1e-7);
        EXPECT_NEAR(uv.x, c.u, 1e-7);
        EXPECT_NEAR(uv.y, 1.0, 1e-7);
    }
}

TEST(CoEdgeDirectionTest, EdgeWithoutCurveFollowsTheUVTrace) {
    FaceFixture square = PlanarSquare(0, 2, true, false);
    const std::uint8_t sense = 1;
    Point3 point, direction;
    ASSERT_EQ(square.coedges[1]->EvaluateDirectionIntoFace(square.context.GetPointer(), &sense, 1.0, 0, point,
                                                           direction),
              0);
    // The right side, t on the UV curve's own parameter (its length).
    ExpectNear(point, Point3(2, 1, 0));
    ExpectNear(direction, Point3(-1, 0, 0));

    // The edge had no 3D curve to begin with, so now there is neither curve to evaluate, and the
    // call reports 200 instead of a direction.
    square.coedges[1]->SetCurveUV(nullptr);
    EXPECT_EQ(square.coedges[1]->EvaluateDirectionIntoFace(square.context.GetPointer(), &sense, 0.5, 0, point,
                                                           direction),
              200);
}

// A plane whose derivatives are never available, counting the attempts.
class NoNormalPlane : public RkgPlane {
public:
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeft, std::uint8_t vLeft) const override {
        // Order 0 still goes to the plane, so points can be evaluated as usual and only the
        // requests for derivatives fail and are counted.
        if (order > 0) {
            ++attempts;
            return RkgStatusUndefined;
        }
        return RkgPlane::Evaluate(uv, order, tolerance, extend, grid, uLeft, vLeft);
    }
    mutable int attempts = 0;
};

TEST(CoEdgeDirectionTest, NormalNeverEvaluableGivesUpAfterFourRetriesEachCall) {
    FaceFixture square = PlanarSquare(0, 1, true, true);
    // Kept under its own type because the face holds it as a plain RkgSurface, and the test still
    // has to reset and read the counter.
    RkgCountedPtr<NoNormalPlane> plane(new NoNormalPlane);
    square.face->SetSurface(RkgCountedPtr<RkgSurface>(plane.GetPointer()));
    const std::uint8_t sense = 1;
    Point3 point, direction;
    for (const std::uint32_t index : {0u, 1u}) {
        // Reset for each coedge. The expected 5 is one first attempt and four retries, so a retry
        // budget carried over from the first call would show up in the second as a smaller number.
        plane->attempts = 0;
        EXPECT_EQ(square.coedges[index]->EvaluateDirectionIntoFace(square.context.GetPointer(), &sense, 0.5, 0,
                                                                   point, direction),
                  -1);
        EXPECT_EQ(plane->attempts, 5);
    }
}

}  // namespace
}  // namespace palvex::test
