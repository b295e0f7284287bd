// Surface domains re-centred on and extended to their faces' UV curves, loop
// copies, UV curves moved by whole periods, and surfaces trimmed to faces.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "brepservices/uvtools/RkUVTools.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "support/UVToolsBuilders.h"

namespace palvex::test {
namespace {

constexpr double kPi = std::numbers::pi;
// The value 0x06 is bits 1 and 2 (0x02 and 0x04), counted from bit 0. The re-centring does nothing
// without them, and both it and the extension clear them once the faces are dealt with.
constexpr std::uint8_t kBits12 = 0x06;

FaceSet ContextOf(std::initializer_list<FacePtr> faces, std::uint8_t behaviour = kBits12) {
    FaceSet set = FacesInOneBody(faces);
    // The behaviour is replaced as a whole after the body is built, so a test that passes 0 starts
    // with both bits clear.
    set.context->SetBehaviour(behaviour);
    return set;
}

TEST(RkUVToolsReposition, CentresAClosedDomainOnTheFaceCurves) {
    // u in degrees over [0, 360]: curves over (300, 420) take the window
    // (180, 540) about their centre.
    const SurfacePtr cylinder = UnitCylinder();
    const FacePtr face = UVBoxFace(cylinder, 300, -1, 420, 1);
    FaceSet set = ContextOf({face});
    ASSERT_EQ(RkUVTools::RepositionClosedSurfaces(*set.context), 0);
    // With one face on the cylinder the surface is changed in place and no copy is made.
    EXPECT_EQ(face->Surface().GetPointer(), cylinder.GetPointer());
    const Box2 domain = cylinder->GetDomain();
    EXPECT_NEAR(domain.min.x, 180.0, 1e-9);
    EXPECT_NEAR(domain.max.x, 540.0, 1e-9);
    EXPECT_EQ(domain.min.y, -12345.0);
    EXPECT_EQ(domain.max.y, 12345.0);
    Box2 faceDomain;
    face->GetUVDomain(faceDomain);
    EXPECT_NEAR(faceDomain.min.x, 180.0, 1e-9);
    EXPECT_NEAR(faceDomain.max.x, 540.0, 1e-9);
    // The same points at the same parameters: only the window moved.
    Point3 p;
    // The parameter 400 lies in the moved window but outside the old [0, 360]; it must give the
    // point at 400 - 360 = 40 degrees.
    ASSERT_EQ(cylinder->Evaluate(Point2(400, 0.5), 0, nullptr, 0, &p), 0);
    EXPECT_NEAR(p.x, std::cos(40 * kPi / 180), 1e-12);
    EXPECT_NEAR(p.y, std::sin(40 * kPi / 180), 1e-12);
    EXPECT_EQ(set.context->Behaviour() & kBits12, 0);
}

TEST(RkUVToolsReposition, ASharedSurfaceIsCopiedForTheFirstFace) {
    const SurfacePtr cylinder = UnitCylinder();
    const FacePtr first = UVBoxFace(cylinder, 300, -1, 420, 1);
    // This face is centred at (420 + 480) / 2 = 450, so its window starts at 450 - 180 = 270,
    // while the first face needs 180. One surface cannot have both windows.
    const FacePtr second = UVBoxFace(cylinder, 420, 2, 480, 3);
    FaceSet set = ContextOf({first, second});
    ASSERT_EQ(RkUVTools::RepositionClosedSurfaces(*set.context), 0);
    ASSERT_NE(first->Surface().GetPointer(), cylinder.GetPointer());
    // Once the first face has its copy, the second is the one user left, so the original cylinder
    // is moved for it without a copy.
    EXPECT_EQ(second->Surface().GetPointer(), cylinder.GetPointer());
    EXPECT_NEAR(first->Surface()->GetDomain().min.x, 180.0, 1e-9);
    EXPECT_NEAR(cylinder->GetDomain().min.x, 270.0, 1e-9);
    // The first face's loops follow its new surface.
    EXPECT_EQ(first->Loops().data[0]->GetSurface(), first->Surface().GetPointer());
    EXPECT_EQ(set.context->Behaviour() & kBits12, 0);
}

// The bits left show how far the call got: a face without UV curves that fits lets bit 1 be
// cleared but keeps bit 2 (0x04), and one that does not fit keeps both.
TEST(RkUVToolsReposition, BitsStayWhileAFaceIsUnhandled) {
    const struct {
        const char* name;
        bool withoutUV;
        bool fits;
        std::uint8_t bitsAfter;
    } cases[] = {
        {"faces that fit", false, true, 0},
        {"a face without UV curves that fits", true, true, 0x04},
        {"a face without UV curves outside", true, false, kBits12},
    };
    for (const auto& c : cases) {
        const SurfacePtr cylinder = UnitCylinder();
        FacePtr face = UVBoxFace(cylinder, 10, -1, 20, 1);
        if (c.withoutUV) {
            // The loop has a circle as its 3D curve and a null UV curve, so the stored domain is
            // the one thing that places the face in the surface's parameters.
            face = Face(cylinder.GetPointer(), {LoopOf({{CurvePtr(), CircleAt(0.0)}})});
            const Box2 stored = c.fits ? Box2(Point2(10, -1), Point2(20, 1)) : Box2(Point2(300, -1), Point2(420, 1));
            ASSERT_EQ(face->SetUVDomain(stored), 0);
        }
        // The plane face has UV curves and fits its surface, so it does not hold back a bit; what
        // remains comes from the cylinder face.
        FaceSet set = ContextOf({face, UVBoxFace(PlaneOver(Box2(Point2(0, 0), Point2(1, 1))), 0.2, 0.2, 0.4, 0.4)});
        ASSERT_EQ(RkUVTools::RepositionClosedSurfaces(*set.context), 0) << c.name;
        EXPECT_EQ(set.context->Behaviour() & kBits12, c.bitsAfter) << c.name;
        EXPECT_EQ(cylinder->GetDomain().min.x, 0.0) << c.name;
    }
    // Nothing asked: nothing done.
    const SurfacePtr cylinder = UnitCylinder();
    // The curves would ask for a move, so an unchanged domain shows that the clear bits alone
    // stopped it.
    FaceSet idle = ContextOf({UVBoxFace(cylinder, 300, -1, 420, 1)}, 0);
    ASSERT_EQ(RkUVTools::RepositionClosedSurfaces(*idle.context), 0);
    EXPECT_EQ(cylinder->GetDomain().min.x, 0.0);
    FaceSet bare = ContextOf({Face(nullptr, {})});
    // A face without a surface makes the call fail with 200 instead of being passed over.
    EXPECT_EQ(RkUVTools::RepositionClosedSurfaces(*bare.context), 200);
}

TEST(RkUVToolsReposition, ARefusedMoveLeavesTheFaceAndTheBits) {
    // The face's stored domain is longer than a period and than its curves,
    // so the window it asks for is wider than the cylinder can take.
    const SurfacePtr cylinder = UnitCylinder();
    const FacePtr face = UVBoxFace(cylinder, 300, -1, 420, 1);
    // The stored length is 650 - 250 = 400, more than the period of 360 and more than the 120 of
    // the curves.
    const Box2 stored(Point2(250, -1), Point2(650, 1));
    ASSERT_EQ(face->SetUVDomain(stored), 0);
    FaceSet set = ContextOf({face});
    // The refused move does not show in the status, which is still 0; the bits left set are the
    // sign of it.
    ASSERT_EQ(RkUVTools::RepositionClosedSurfaces(*set.context), 0);
    EXPECT_EQ(cylinder->GetDomain().min.x, 0.0);
    EXPECT_EQ(cylinder->GetDomain().max.x, 360.0);
    EXPECT_EQ(face->StoredUVDomain().min.x, stored.min.x);
    EXPECT_EQ(face->StoredUVDomain().max.x, stored.max.x);
    EXPECT_EQ(set.context->Behaviour() & kBits12, kBits12);
}

TEST(RkUVToolsExtend, OpenDirectionsTakeTheFaceBox) {
    const SurfacePtr plane = PlaneOver(Box2(Point2(0, 0), Point2(1, 1)));
    const FacePtr face = UVBoxFace(plane, 2, 3, 4, 5);
    // The stored domain equals the plane's, so the extension has to look at the UV curves to see
    // that the face lies outside.
    ASSERT_EQ(face->SetUVDomain(Box2(Point2(0, 0), Point2(1, 1))), 0);
    FaceSet set = ContextOf({face});
    ASSERT_EQ(RkUVTools::ExtendSurfacesToFaces(*set.context, 0), 0);
    const Box2 domain = plane->GetDomain();
    // The plane takes the box of the curves itself, not its union with the old [0, 1], which would
    // start at 0.
    EXPECT_EQ(domain.min.x, 2.0);
    EXPECT_EQ(domain.max.x, 4.0);
    EXPECT_EQ(domain.min.y, 3.0);
    EXPECT_EQ(domain.max.y, 5.0);
    Box2 faceDomain;
    face->GetUVDomain(faceDomain);
    EXPECT_EQ(faceDomain.min.x, 2.0);
    EXPECT_EQ(faceDomain.max.y, 5.0);
    EXPECT_EQ(set.context->Behaviour() & kBits12, 0);
}

// As in the re-centring: a face without UV curves counts as handled only
// when its box fits the surface's domain, and then keeps bit 2 set; one
// outside leaves both bits and the surface as they were.
TEST(RkUVToolsExtend, BitsStayWhileAFaceIsUnhandled) {
    const struct {
        const char* name;
        bool withoutUV;
        bool fits;
        std::uint8_t bitsAfter;
    } cases[] = {
        {"faces that fit", false, true, 0},
        {"a face without UV curves that fits", true, true, 0x04},
        {"a face without UV curves outside", true, false, kBits12},
    };
    for (const auto& c : cases) {
        const SurfacePtr cylinder = UnitCylinder();
        FacePtr face = UVBoxFace(cylinder, 10, -1, 20, 1);
        if (c.withoutUV) {
            face = Face(cylinder.GetPointer(), {LoopOf({{CurvePtr(), CircleAt(0.0)}})});
            const Box2 stored = c.fits ? Box2(Point2(10, -1), Point2(20, 1)) : Box2(Point2(300, -1), Point2(420, 1));
            ASSERT_EQ(face->SetUVDomain(stored), 0);
        }
        FaceSet set = ContextOf({face, UVBoxFace(PlaneOver(Box2(Point2(0, 0), Point2(1, 1))), 0.2, 0.2, 0.4, 0.4)});
        ASSERT_EQ(RkUVTools::ExtendSurfacesToFaces(*set.context, 0), 0) << c.name;
        EXPECT_EQ(set.context->Behaviour() & kBits12, c.bitsAfter) << c.name;
        EXPECT_EQ(cylinder->GetDomain().min.x, 0.0) << c.name;
        EXPECT_EQ(cylinder->GetDomain().max.x, 360.0) << c.name;
    }
}

TEST(RkUVToolsExtend, ShiftOnlyMovesButNeverResizes) {
    const SurfacePtr plane = PlaneOver(Box2(Point2(0, 0), Point2(1, 1)));
    const FacePtr onPlane = UVBoxFace(plane, 2, 3, 4, 5);
    ASSERT_EQ(onPlane->SetUVDomain(Box2(Point2(0, 0), Point2(1, 1))), 0);
    const SurfacePtr cylinder = UnitCylinder();
    const FacePtr onCylinder = UVBoxFace(cylinder, 300, -1, 420, 1);
    ASSERT_EQ(onCylinder->SetUVDomain(Box2(Point2(0, -1), Point2(10, 1))), 0);
    FaceSet set = ContextOf({onPlane, onCylinder});
    // With 1 as the last argument the plane keeps [0, 1] although its curves lie at 2 to 4 in u,
    // because an open direction has no period to move by.
    ASSERT_EQ(RkUVTools::ExtendSurfacesToFaces(*set.context, 1), 0);
    EXPECT_EQ(plane->GetDomain().min.x, 0.0);
    EXPECT_EQ(plane->GetDomain().max.y, 1.0);
    // The cylinder's window is moved onto the curves, one period wide.
    EXPECT_NEAR(cylinder->GetDomain().min.x, 180.0, 1e-9);
    EXPECT_NEAR(cylinder->GetDomain().max.x, 540.0, 1e-9);
}

TEST(RkUVToolsExtend, ARefusedResizeRetriesOneDirectionAtATime) {
    // A revolution of a polyline: v cannot leave the profile's range. Curves
    // past the domain in u (closed) and below it in v (open): the full box
    // is refused, the u move with the face domain's v range is taken.
    RkgArray<Point3> points;
    points.Append(Point3(5, 0, -1));
    points.Append(Point3(5, 0, 1));
    CurvePtr profile;
    ASSERT_EQ(MakePolyline(points, 3, profile), 0);
    const SurfacePtr revolution(new RkgSurfOfRevolution(RkgAxis2Placement(), profile.GetPointer()));
    const Box2 own = revolution->GetDomain();
    const double vlo = own.min.y, vhi = own.max.y;
    // The box reaches a quarter of the v range below the profile, where there is nothing to
    // revolve. In u its centre is (400 + 420) / 2 = 410, so the window becomes 230 to 590.
    const FacePtr face = UVBoxFace(revolution, 400, vlo - 0.25 * (vhi - vlo), 420, vhi);
    FaceSet set = ContextOf({face});
    ASSERT_EQ(RkUVTools::ExtendSurfacesToFaces(*set.context, 0), 0);
    const Box2 domain = revolution->GetDomain();
    EXPECT_NEAR(domain.min.x, 230.0, 1e-9);
    EXPECT_NEAR(domain.max.x, 590.0, 1e-9);
    EXPECT_EQ(domain.min.y, vlo);
    EXPECT_EQ(domain.max.y, vhi);
    Box2 faceDomain;
    face->GetUVDomain(faceDomain);
    EXPECT_NEAR(faceDomain.min.x, 230.0, 1e-9);
    EXPECT_EQ(faceDomain.min.y, vlo);
    // An extension granted in one direction counts as handled and clears the bits, unlike the
    // refused move in the re-centring test.
    EXPECT_EQ(set.context->Behaviour() & kBits12, 0);
}

TEST(RkUVToolsExtend, LoopsOnAnotherSurfaceAreCopiedForTheFace) {
    const SurfacePtr cylinder = UnitCylinder();
    const FacePtr first = UVBoxFace(cylinder, 10, -1, 20, 1);
    const FacePtr second = UVBoxFace(cylinder, 30, -1, 40, 1);
    const LoopPtr borrowed = first->Loops().data[0];
    // The loop also bounds a face on a plane, which attached it last.
    const FacePtr elsewhere = Face(Plane().GetPointer(), {borrowed});
    // The test rests on this condition: attaching the loop to another face has changed the surface
    // it names, though the first face still lists it.
    ASSERT_NE(borrowed->GetSurface(), cylinder.GetPointer());
    FaceSet set = ContextOf({first, second});
    ASSERT_EQ(RkUVTools::ExtendSurfacesToFaces(*set.context, 0), 0);
    const RkLoop& own = *first->Loops().data[0];
    // A loop names one surface, so the first face cannot take the borrowed loop back without
    // taking it from the plane face. It gets a copy on the cylinder, and the other face keeps the
    // original.
    EXPECT_NE(&own, borrowed.GetPointer());
    EXPECT_EQ(own.GetSurface(), cylinder.GetPointer());
    EXPECT_EQ(elsewhere->Loops().data[0].GetPointer(), borrowed.GetPointer());
    EXPECT_EQ(second->Loops().data[0]->GetSurface(), cylinder.GetPointer());
}

TEST(RkUVToolsCopyLoop, CopiesCoedgesIntoTheirRings) {
    const FacePtr face = UVBoxFace(Plane(), 0, 0, 1, 2);
    const RkLoop& loop = *face->Loops().data[0];
    RkgCountedPtr<RkLoop> copy;
    ASSERT_EQ(RkUVTools::CopyLoop(loop, copy), 0);
    ASSERT_EQ(copy->CoEdges().size, loop.CoEdges().size);
    EXPECT_EQ(copy->GetOrientationWithSurface(), loop.GetOrientationWithSurface());
    for (std::uint32_t i = 0; i < loop.CoEdges().size; ++i) {
        const RkCoEdge& original = *loop.CoEdges().data[i];
        const RkCoEdge& copied = *copy->CoEdges().data[i];
        EXPECT_EQ(copied.GetLoop(), copy.GetPointer());
        EXPECT_EQ(copied.Edge().GetPointer(), original.Edge().GetPointer());
        EXPECT_EQ(copied.GetOrientationWithLoop(), original.GetOrientationWithLoop());
        EXPECT_EQ(copied.GetOrientationUV(), original.GetOrientationUV());
        // Original and copy share an edge and name each other, so the two form a ring of exactly
        // two.
        EXPECT_EQ(copied.GetNeighbour(), &original);
        EXPECT_EQ(original.GetNeighbour(), &copied);
        ASSERT_TRUE(copied.CurveUV());
        // The UV curves are separate objects with the same values, so a later change to the copy's
        // curves leaves the original loop alone.
        EXPECT_NE(copied.CurveUV().GetPointer(), original.CurveUV().GetPointer());
        Point3 a, b;
        ASSERT_EQ(copied.CurveUV()->EvaluatePoint(0.5, nullptr, 0, a), 0);
        ASSERT_EQ(original.CurveUV()->EvaluatePoint(0.5, nullptr, 0, b), 0);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
    }
}

TEST(RkUVToolsTranslate, MovesCurvesByWholePeriods) {
    // Each UV curve moves as a whole by its own box centre: a vertical pair
    // of segments at u has its centre at u.
    const auto pair = [](double u) {
        return Face(RadianCylinder().GetPointer(), {UVPolygon({Point2(u, -1), Point2(u, 1)})});
    };
    const struct {
        const char* name;
        FacePtr face;
        // The u limits before the call; adding shift, a whole number of periods, gives the limits
        // expected after it: -6 pi + 1 moved by 6 pi ends at 1.
        double u0, u1;
        // Both ends of [0, 2 pi] count as inside, so a centre at either one stays, while 1e-9
        // beyond the upper end is enough to move it down a period.
        double shift;
    } cases[] = {
        {"one period up", UVBoxFace(RadianCylinder(), 2 * kPi + 0.1, -1, 2.5 * kPi, 1), 2 * kPi + 0.1, 2.5 * kPi,
         -2 * kPi},
        {"three periods down", UVBoxFace(RadianCylinder(), -6 * kPi + 1, -1, -6 * kPi + 2, 1), -6 * kPi + 1,
         -6 * kPi + 2, 6 * kPi},
        {"inside", UVBoxFace(RadianCylinder(), 1, -1, 2, 1), 1, 2, 0.0},
        {"centre on umin", pair(0.0), 0.0, 0.0, 0.0},
        {"centre on umax", pair(2 * kPi), 2 * kPi, 2 * kPi, 0.0},
        {"just past umax", pair(2 * kPi + 1e-9), 2 * kPi + 1e-9, 2 * kPi + 1e-9, -2 * kPi},
    };
    for (const auto& c : cases) {
        FaceSet set = ContextOf({c.face}, 0);
        ASSERT_EQ(RkUVTools::TranslateUVCurves(*set.data), 0) << c.name;
        const Box2 box = UVCurvesBox(c.face);
        EXPECT_NEAR(box.min.x, c.u0 + c.shift, 1e-9) << c.name;
        EXPECT_NEAR(box.max.x, c.u1 + c.shift, 1e-9) << c.name;
        EXPECT_NEAR(box.min.y, -1.0, 1e-12) << c.name;
        EXPECT_NEAR(box.max.y, 1.0, 1e-12) << c.name;
    }
    // A centre that counting periods one by one would never bring back ends
    // the call; the next face is still moved.
    const FacePtr far = Face(RadianCylinder().GetPointer(), {UVPolygon({Point2(1e15, -1e5), Point2(1e15, 1e5)})});
    const FacePtr near = UVBoxFace(RadianCylinder(), 2 * kPi + 0.1, -1, 2.5 * kPi, 1);
    FaceSet set = ContextOf({far, near}, 0);
    // The far centre is 1e15 / (2 pi), about 1.6e14 periods away; the status must still be 0.
    ASSERT_EQ(RkUVTools::TranslateUVCurves(*set.data), 0);
    EXPECT_NEAR(UVCurvesBox(near).min.x, 0.1, 1e-9);
    // A UV curve another coedge shares moves for the periodic face only.
    const FacePtr periodic = UVBoxFace(RadianCylinder(), 2 * kPi + 0.1, -1, 2.5 * kPi, 1);
    const CoEdgePtr borrower = CoEdgesOf(periodic)[0];
    // Held in a counted pointer so that the original curve stays alive and its address can still
    // be compared after the periodic face has been given another.
    const RkgCountedPtr<RkgCurve> shared = borrower->CurveUV();
    // The plane face uses the very curve object of the periodic face, so moving it in place would
    // shift the plane face too.
    const FacePtr planeFace = Face(Plane().GetPointer(), {Loop({CoEdge(Edge(), shared.GetPointer())}, 1)});
    FaceSet sharing = ContextOf({periodic, planeFace}, 0);
    ASSERT_EQ(RkUVTools::TranslateUVCurves(*sharing.data), 0);
    EXPECT_NE(borrower->CurveUV().GetPointer(), shared.GetPointer());
    EXPECT_NEAR(UVCurvesBox(periodic).min.x, 0.1, 1e-9);
    EXPECT_EQ(CoEdgesOf(planeFace)[0]->CurveUV().GetPointer(), shared.GetPointer());
    EXPECT_NEAR(UVCurvesBox(planeFace).min.x, 2 * kPi + 0.1, 1e-12);
    // Planes are not periodic: nothing moves.
    const FacePtr flat = UVBoxFace(Plane(), 20, 30, 21, 31);
    FaceSet planar = ContextOf({flat}, 0);
    ASSERT_EQ(RkUVTools::TranslateUVCurves(*planar.data), 0);
    EXPECT_EQ(UVCurvesBox(flat).min.x, 20.0);
}

TEST(RkUVToolsTranslate, ClosedBSplineDirectionsShiftAlone) {
    // The B-spline tube closed in v over [0, 1]: curves centred at v 1.5
    // move by -1, u (open) stays.
    RkgArray<Point3> net;
    // The fourth angle repeats the first, so the first and last poles of each row coincide and the
    // tube closes in v.
    const double angles[4] = {0.0, 2.0 * kPi / 3.0, 4.0 * kPi / 3.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            net.Append(Point3(2 * std::cos(angles[j]), 2 * std::sin(angles[j]), i));
        }
    }
    RkgArray<double> uk, vk;
    // Three poles of degree 2 need 3 + 2 + 1 = 6 knots in u; the four poles in v need 7.
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
        uk.Append(k);
    }
    for (double k : {0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0}) {
        vk.Append(k);
    }
    SurfacePtr tube;
    ASSERT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, uk, vk, 2, 2, tube), 0);
    ASSERT_TRUE(tube->IsClosed(0, 1e-9));
    // The curves lie outside [0, 1] in both directions, but u is open and has no period, so just v
    // moves: 1.2 to 1.8 becomes 0.2 to 0.8.
    const FacePtr face = UVBoxFace(tube, 1.2, 1.2, 1.4, 1.8);
    FaceSet set = ContextOf({face}, 0);
    ASSERT_EQ(RkUVTools::TranslateUVCurves(*set.data), 0);
    const Box2 box = UVCurvesBox(face);
    EXPECT_NEAR(box.min.x, 1.2, 1e-12);
    EXPECT_NEAR(box.max.x, 1.4, 1e-12);
    EXPECT_NEAR(box.min.y, 0.2, 1e-12);
    EXPECT_NEAR(box.max.y, 0.8, 1e-12);
}

TEST(RkUVToolsTrim, SurfacesTakeTheirFaceDomains) {
    const SurfacePtr plane = Plane();
    const FacePtr small = UVBoxFace(plane, 1, 2, 3, 4);
    ASSERT_EQ(small->SetUVDomain(Box2(Point2(1, 2), Point2(3, 4))), 0);
    // Both faces share one plane but ask for different windows, so trimming has to give them
    // separate surfaces.
    const FacePtr other = UVBoxFace(plane, 5, 5, 6, 6);
    ASSERT_EQ(other->SetUVDomain(Box2(Point2(5, 5), Point2(6, 6))), 0);
    const SurfacePtr fitting = PlaneOver(Box2(Point2(0, 0), Point2(1, 1)));
    const FacePtr exact = UVBoxFace(fitting, 0, 0, 1, 1);
    FaceSet set = ContextOf({small, other, exact}, 0);
    ASSERT_EQ(RkUVTools::TrimSurfaces(*set.data, 0), 0);
    const Box2 first = small->Surface()->GetDomain();
    const Box2 second = other->Surface()->GetDomain();
    EXPECT_NE(small->Surface().GetPointer(), other->Surface().GetPointer());
    EXPECT_EQ(first.min.x, 1.0);
    EXPECT_EQ(first.max.y, 4.0);
    EXPECT_EQ(second.min.x, 5.0);
    EXPECT_EQ(second.max.y, 6.0);
    // Here domain and face agree already, so the surface is neither copied nor changed.
    EXPECT_EQ(exact->Surface().GetPointer(), fitting.GetPointer());
    EXPECT_EQ(fitting->GetDomain().max.x, 1.0);
    EXPECT_EQ(small->Loops().data[0]->GetSurface(), small->Surface().GetPointer());
}

TEST(RkUVToolsTrim, ARefusedTrimLeavesTheOthersTrimmed) {
    // A window wider than the cylinder's period is refused.
    const FacePtr tooWide = UVBoxFace(UnitCylinder(), 0, -1, 1, 1);
    // The window is 400 - (-10) = 410 wide against a period of 360. The refused face is listed
    // first, so the small one shows that the call goes on after it.
    ASSERT_EQ(tooWide->SetUVDomain(Box2(Point2(-10, -1), Point2(400, 1))), 0);
    const FacePtr small = UVBoxFace(Plane(), 1, 2, 3, 4);
    ASSERT_EQ(small->SetUVDomain(Box2(Point2(1, 2), Point2(3, 4))), 0);
    FaceSet set = ContextOf({tooWide, small}, 0);
    // The status reports the refusal with -1 even though the other face has been trimmed, so a
    // failed call does not mean an unchanged body.
    EXPECT_EQ(RkUVTools::TrimSurfaces(*set.data, 1), -1);
    EXPECT_EQ(small->Surface()->GetDomain().max.x, 3.0);
    EXPECT_EQ(tooWide->Surface()->GetDomain().max.x, 360.0);
}

}  // namespace
}  // namespace palvex::test
