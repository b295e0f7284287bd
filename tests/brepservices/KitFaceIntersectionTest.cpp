// Intersection of two plane faces with classification of the meeting
// against both: crossing squares, faces that do not meet, pieces along a
// boundary edge kept or rejected by the side of the other face's normal,
// the result status across pieces and calls, the face-use choice, and the
// conversion of the kept pieces into a compact result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/services/RkKitFaceIntersection.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/topology/IwCurveClass.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "support/KitFaceFaceBuilders.h"

namespace rkeval {
namespace {

using kitfaceface::Horizontal;
using kitfaceface::HorizontalOnAdapter;
using kitfaceface::Trough;
using kitfaceface::OneFace;
using kitfaceface::Square;
using kitfaceface::Upright;

constexpr double kTolerance = 1e-6;

struct Ends {
    Point3 a, b;
};

// The ends of the library curve, ordered by y then x so that the toolkit's
// direction does not matter.
Ends EndsOf(const RkgCountedPtr<RkgCurve>& curve) {
    Ends e{};
    const Interval range = curve->GetInterval();
    EXPECT_EQ(curve->EvaluatePoint(range.min, nullptr, 0, e.a), 0);
    EXPECT_EQ(curve->EvaluatePoint(range.max, nullptr, 0, e.b), 0);
    const auto before = [](const Point3& p, const Point3& q) { return p.y != q.y ? p.y < q.y : p.x < q.x; };
    if (before(e.b, e.a)) std::swap(e.a, e.b);
    return e;
}

void ExpectPoint(const Point3& got, const Point3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
    EXPECT_NEAR(got.z, want.z, 1e-6) << what;
}

// The bilinear patch over [0, 2]² in z = 0, whose intersections come back
// with the curve types it is given: each meeting found is handed out once
// per listed type.
IwBSplineSurfaceDefinition FlatPatch() {
    IwBSplineSurfaceDefinition d;
    d.degreeU = d.degreeV = 1;
    d.knotsU = {0.0, 2.0};
    d.knotsV = {0.0, 2.0};
    d.multiplicitiesU = {2, 2};
    d.multiplicitiesV = {2, 2};
    d.poles = {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 2, 0}};
    return d;
}

class TypedMeetingSurface : public IwBSplineSurface {
public:
    explicit TypedMeetingSurface(std::vector<IwTsectCurveType> types)
        : IwBSplineSurface(FlatPatch()), types(std::move(types)) {}
    std::uint32_t IntersectSurface(IwContext* context, const IwExtent2d& domain, const IwSurface& other,
                                   const IwExtent2d& otherDomain, std::uint32_t option, double tolerance,
                                   double angleTolerance, IwTA<IwCurve*>& curves, IwTA<IwCurve*>& onThis,
                                   IwTA<IwCurve*>& onOther, IwTA<IwTsectCurveType>& curveTypes,
                                   IwTA<double>& curveTolerances) const override {
        IwTA<IwCurve*> c, a, b;
        IwTA<IwTsectCurveType> t;
        IwTA<double> tol;
        const std::uint32_t status = IwSurface::IntersectSurface(context, domain, other, otherDomain, option,
                                                                 tolerance, angleTolerance, c, a, b, t, tol);
        curves.RemoveAll();
        onThis.RemoveAll();
        onOther.RemoveAll();
        curveTypes.RemoveAll();
        curveTolerances.RemoveAll();
        for (std::uint32_t i = 0; i < c.GetSize(); ++i) {
            for (std::size_t k = 0; k < types.size(); ++k) {
                IwCurve *cc = c[i], *ca = a[i], *cb = b[i];
                if (k != 0) {
                    EXPECT_EQ(c[i]->Copy(context, cc), 1000u);
                    EXPECT_EQ(a[i]->Copy(context, ca), 1000u);
                    EXPECT_EQ(b[i]->Copy(context, cb), 1000u);
                }
                curves.Add(cc);
                onThis.Add(ca);
                onOther.Add(cb);
                curveTypes.Add(types[k]);
                curveTolerances.Add(tol[i]);
            }
            if (types.empty())
                for (IwCurve* made : {c[i], a[i], b[i]}) made->Destroy(1);
        }
        return status;
    }

private:
    std::vector<IwTsectCurveType> types;
};

struct KitFaceIntersectionTest : KitSession {
    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    void TearDown() override {
        curves.Clear();
        KitSession::TearDown();
    }
    std::int32_t Intersect(const OneFace& a, const OneFace& b, std::uint8_t acceptBoundary, std::int32_t& status,
                           std::uint8_t useSideFlags = 0, std::uint8_t sideA = 0, std::uint8_t sideB = 0,
                           RkgArray<Point3>* points = nullptr, double tolerance = kTolerance) {
        return IntersectIwFaces(a.face(), b.face(), acceptBoundary, useSideFlags, sideA, sideB, tolerance, 1.0, curves,
                                points, &status);
    }
};

TEST_F(KitFaceIntersectionTest, CrossingSquaresGiveTheSegmentInsideBoth) {
    // The upright square spans z in [-1, 1] over y in [0.5, 1.5]: the
    // meeting x = 1, z = 0 runs inside both from y = 0.5 to 1.5.
    const OneFace a = Horizontal(Square(0, 0, 2, 2));
    const OneFace b = Upright(Square(0.5, -1, 1.5, 1));
    ASSERT_NE(a.face(), nullptr);
    ASSERT_NE(b.face(), nullptr);
    // A caller's point list keeps what it holds; leftovers in the result go.
    RkgArray<Point3> points;
    points.Append(Point3(7, 8, 9));
    curves.Append(Segment(Point3(0, 0, 0), Point3(1, 1, 1)));
    curves.Append(Segment(Point3(0, 0, 0), Point3(2, 2, 2)));
    std::int32_t status = 0;
    ASSERT_EQ(Intersect(a, b, 0, status, 0, 0, 0, &points), 0);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(curves.size, 1u);
    const Ends e = EndsOf(curves[0]);
    ExpectPoint(e.a, Point3(1, 0.5, 0), "start");
    ExpectPoint(e.b, Point3(1, 1.5, 0), "end");
    ASSERT_EQ(points.size, 1u);
    ExpectPoint(points[0], Point3(7, 8, 9), "caller's point");
    // The same with the faces exchanged, and with the upright face reaching
    // beyond the square: the piece stops at the square's edge y = 2.
    ASSERT_EQ(Intersect(b, a, 0, status), 0);
    ASSERT_EQ(curves.size, 1u);
    const OneFace wide = Upright(Square(1, -1, 3, 1));
    status = 0;
    ASSERT_EQ(Intersect(a, wide, 0, status), 0);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(curves.size, 1u);
    const Ends w = EndsOf(curves[0]);
    ExpectPoint(w.a, Point3(1, 1, 0), "wide start");
    ExpectPoint(w.b, Point3(1, 2, 0), "wide end");
}

// A curved B-spline face: the trough z = (x - 1)² cut by the plane z = 0.25
// along x = 0.5 and x = 1.5, each running across the trough from y = 0 to 2.
TEST_F(KitFaceIntersectionTest, TroughCutByAPlaneGivesTwoPiecesAcrossIt) {
    const OneFace trough = Trough();
    const OneFace plane = Horizontal(Square(-1, -1, 3, 3), 0.25);
    ASSERT_NE(trough.face(), nullptr);
    for (const bool troughFirst : {true, false}) {
        std::int32_t status = 0;
        ASSERT_EQ(troughFirst ? Intersect(trough, plane, 0, status) : Intersect(plane, trough, 0, status), 0);
        EXPECT_EQ(status, 1);
        ASSERT_EQ(curves.size, 2u);
        std::vector<Ends> pieces = {EndsOf(curves[0]), EndsOf(curves[1])};
        std::sort(pieces.begin(), pieces.end(), [](const Ends& a, const Ends& b) { return a.a.x < b.a.x; });
        for (std::size_t i = 0; i < 2; ++i) {
            const double x = i == 0 ? 0.5 : 1.5;
            const std::string what = std::string(troughFirst ? "trough first" : "plane first") + " x = " +
                                     std::to_string(x);
            ExpectPoint(pieces[i].a, Point3(x, 0, 0.25), what);
            ExpectPoint(pieces[i].b, Point3(x, 2, 0.25), what);
        }
        // Every piece lies on the trough.
        for (std::uint32_t i = 0; i < curves.size; ++i) {
            const Interval range = curves[i]->GetInterval();
            for (int k = 0; k <= 8; ++k) {
                Point3 p{};
                ASSERT_EQ(curves[i]->EvaluatePoint(range.min + (range.max - range.min) * k / 8, nullptr, 0, p), 0);
                EXPECT_NEAR(p.z, 0.25, 1e-6);
                EXPECT_NEAR((p.x - 1) * (p.x - 1), 0.25, 1e-5);
            }
        }
    }
}

// The side test needs B-spline surfaces: a boundary piece with a face over
// an adapter surface on either side of the test fails the call unless
// boundary pieces are accepted; a piece inside both needs no side test. The
// adapter face is B: A's surface runs the intersection, and the adapter's
// own plane cut hands back no UV curves, which no classification accepts.
TEST_F(KitFaceIntersectionTest, SideTestOnAnAdapterSurfaceFailsTheCall) {
    const OneFace onAdapter = HorizontalOnAdapter(Square(0, 0, 2, 2));
    // An L whose inner edge x = 1 (y from 2 to 1) lies inside its domain.
    const OneFace halfOnAdapter = HorizontalOnAdapter({{0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {0, 1}});
    ASSERT_NE(onAdapter.face(), nullptr);
    ASSERT_NE(halfOnAdapter.face(), nullptr);
    ASSERT_FALSE(onAdapter.face()->GetSurface()->IsKindOf(IwBSplineSurface::kTypeId));
    const OneFace standing = Upright(Square(0.5, 0, 1.5, 1));
    const OneFace crossing = Upright(Square(0.5, -1, 1.5, 1));
    const OneFace crossingL = Upright(Square(1.2, -1, 1.8, 1));
    struct Case {
        const char* what;
        const OneFace* upright;
        const OneFace* adapter;
        std::uint8_t acceptBoundary;
        std::int32_t result;
        std::uint32_t count;
    };
    const Case cases[] = {
        {"on the upright edge, side test", &standing, &onAdapter, 0, -1, 0},
        {"on the upright edge, accepted", &standing, &onAdapter, 1, 0, 1},
        {"on the adapter face's edge, side test", &crossingL, &halfOnAdapter, 0, -1, 0},
        {"on the adapter face's edge, accepted", &crossingL, &halfOnAdapter, 1, 0, 1},
        {"inside both", &crossing, &onAdapter, 0, 0, 1},
    };
    for (const Case& c : cases) {
        curves.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0)));
        std::int32_t status = 0;
        EXPECT_EQ(Intersect(*c.upright, *c.adapter, c.acceptBoundary, status), c.result) << c.what;
        EXPECT_EQ(curves.size, c.count) << c.what;
    }
}

// Only transversal meetings start the classification; once one is there,
// meetings of every type are classified.
TEST_F(KitFaceIntersectionTest, MeetingsAreClassifiedOnlyWhenOneIsTransversal) {
    struct Case {
        const char* what;
        std::vector<IwTsectCurveType> types;
        std::uint32_t pieces;
    };
    const Case cases[] = {
        {"transversal", {IW_TCT_TRANSVERSAL}, 1},
        {"tangent only", {IW_TCT_TANGENT}, 0},
        {"unknown and tangent", {IW_TCT_UNKNOWN, IW_TCT_TANGENT}, 0},
        {"tangent beside transversal", {IW_TCT_TANGENT, IW_TCT_TRANSVERSAL}, 2},
        {"no meeting", {}, 0},
    };
    const OneFace crossing = Upright(Square(0.5, -1, 1.5, 1));
    for (const Case& c : cases) {
        IwSurface* surface = new (kitfaceface::Kit()) TypedMeetingSurface(c.types);
        const OneFace typed(
            iwtopo::BuildFace(kitfaceface::Kit(), surface, {{0, 2}, {0, 2}}, {Square(0, 0, 2, 2)}, kTolerance));
        ASSERT_NE(typed.face(), nullptr) << c.what;
        std::int32_t status = 77;
        ASSERT_EQ(Intersect(typed, crossing, 0, status), 0) << c.what;
        ASSERT_EQ(curves.size, c.pieces) << c.what;
        EXPECT_EQ(status, c.pieces != 0 ? 1 : 77) << c.what;
        for (std::uint32_t i = 0; i < curves.size; ++i) {
            const Ends e = EndsOf(curves[i]);
            ExpectPoint(e.a, Point3(1, 0.5, 0), c.what);
            ExpectPoint(e.b, Point3(1, 1.5, 0), c.what);
        }
    }
}

TEST_F(KitFaceIntersectionTest, FacesThatDoNotMeetGiveNothingAndLeaveTheStatus) {
    const OneFace a = Horizontal(Square(0, 0, 2, 2));
    struct Case {
        const char* what;
        OneFace other;
    };
    Case cases[] = {
        {"parallel plane above", Horizontal(Square(0, 0, 2, 2), 1.0)},
        {"upright plane beyond the square", Upright(Square(0, -1, 2, 1), 5.0)},
        {"upright face above the square", Upright(Square(0.5, 1, 1.5, 2))},
        // The planes meet inside both domains, but outside the face's
        // polygon: an L-shaped face without its corner square [1, 2]².
        {"meeting outside the polygon", Horizontal({{0, 0}, {2, 0}, {2, 0.9}, {0.9, 0.9}, {0.9, 2}, {0, 2}})},
    };
    const OneFace upright = Upright(Square(1.2, -1, 1.8, 1));
    for (Case& c : cases) {
        curves.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0)));
        std::int32_t status = 77;
        const bool outsidePolygon = std::string(c.what) == "meeting outside the polygon";
        ASSERT_EQ(outsidePolygon ? Intersect(c.other, upright, 0, status) : Intersect(a, c.other, 0, status), 0)
            << c.what;
        EXPECT_EQ(curves.size, 0u) << c.what;
        EXPECT_EQ(status, 77) << c.what;
    }
}

// A curve whose classification against either face fails is skipped: the
// cube's faces built without UV trim curves cannot classify anything.
TEST_F(KitFaceIntersectionTest, CurvesThatCannotBeClassifiedAreSkipped) {
    OneFace cube(iwtopo::BuildCube(kitfaceface::Kit(), 1.0, false));
    ASSERT_NE(cube.brep, nullptr);
    // The top face z = 1.
    IwFace* top = nullptr;
    for (std::uint32_t i = 0; i < cube.brep->GetFaces().GetSize(); ++i) {
        IwFace* f = cube.brep->GetFaces()[i];
        IwVector3d p{};
        ASSERT_EQ(f->GetSurface()->EvaluatePoint({0.5, 0.5}, p), 1000u);
        if (std::fabs(p.z - 1.0) < 1e-12) top = f;
    }
    ASSERT_NE(top, nullptr);
    const OneFace crossing = Upright(Square(0.25, 0.5, 0.75, 1.5), 0.5);
    for (const bool cubeFirst : {true, false}) {
        curves.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0)));
        std::int32_t status = 77;
        IwFace* a = cubeFirst ? top : crossing.face();
        IwFace* b = cubeFirst ? crossing.face() : top;
        EXPECT_EQ(IntersectIwFaces(a, b, 1, 0, 0, 0, kTolerance, 1.0, curves, nullptr, &status), 0) << cubeFirst;
        EXPECT_EQ(curves.size, 0u) << cubeFirst;
        EXPECT_EQ(status, 77) << cubeFirst;
    }
    // With trim curves the same cut is found.
    OneFace trimmed(iwtopo::BuildCube(kitfaceface::Kit(), 1.0, true));
    std::int32_t found = 0;
    for (std::uint32_t i = 0; i < trimmed.brep->GetFaces().GetSize(); ++i) {
        std::int32_t status = 0;
        ASSERT_EQ(IntersectIwFaces(trimmed.brep->GetFaces()[i], crossing.face(), 1, 0, 0, 0, kTolerance, 1.0, curves,
                                   nullptr, &status),
                  0);
        found += static_cast<std::int32_t>(curves.size);
    }
    EXPECT_EQ(found, 1);
}

// Inputs the toolkit cannot work with fail the call, the result emptied and
// the status left alone.
TEST_F(KitFaceIntersectionTest, UnusableInputsFailTheCall) {
    const OneFace a = Horizontal(Square(0, 0, 2, 2));
    const OneFace b = Upright(Square(0.5, -1, 1.5, 1));
    struct Case {
        const char* what;
        IwFace* first;
        IwFace* second;
        double tolerance;
    };
    const Case cases[] = {
        {"no face A", nullptr, b.face(), kTolerance},
        {"no face B", a.face(), nullptr, kTolerance},
        {"negative tolerance", a.face(), b.face(), -1e-6},
        {"tolerance not a number", a.face(), b.face(), std::nan("")},
    };
    for (const Case& c : cases) {
        curves.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0)));
        std::int32_t status = 77;
        EXPECT_EQ(IntersectIwFaces(c.first, c.second, 1, 0, 0, 0, c.tolerance, 1.0, curves, nullptr, &status), -1)
            << c.what;
        EXPECT_EQ(curves.size, 0u) << c.what;
        EXPECT_EQ(status, 77) << c.what;
    }
}

// A piece along a boundary edge of one face and inside the other. The
// upright face stands on the horizontal square (its edge at z = 0 lies on
// it) or hangs below it; the faces bound the exterior region, so without
// side flags each is seen through the use that gives its plane's own normal.
// X leaves its edge along W = (its inward direction); kept when W · NY > 4
// × tolerance.
TEST_F(KitFaceIntersectionTest, BoundaryPiecesAreKeptByTheSideOfTheOtherNormal) {
    struct Case {
        const char* what;
        bool above;       // the upright face above z = 0
        bool swapped;     // the upright face passed as A
        std::uint8_t acceptBoundary, useSideFlags, sideHorizontal, sideUpright;
        bool kept;
    };
    const Case cases[] = {
        {"accepted outright, above", true, false, 1, 0, 0, 0, true},
        {"accepted outright, below", false, false, 1, 0, 0, 0, true},
        {"accepted outright, below, swapped", false, true, 1, 0, 0, 0, true},
        {"above, towards +z", true, false, 0, 0, 0, 0, true},
        {"below, away from +z", false, false, 0, 0, 0, 0, false},
        {"above, swapped", true, true, 0, 0, 0, 0, true},
        {"below, swapped", false, true, 0, 0, 0, 0, false},
        // Side flag 1 takes the use of orientation 1, which turns the
        // square's normal to -z; the upright face's own flag changes
        // nothing, since W is the same from both its sides.
        {"above, square seen from below", true, false, 0, 1, 1, 2, false},
        {"below, square seen from below", false, false, 0, 1, 1, 2, true},
        {"above, square from above, upright flag 1", true, false, 0, 1, 2, 1, true},
        {"below, square from below, swapped", false, true, 0, 1, 1, 1, true},
    };
    const OneFace square = Horizontal(Square(0, 0, 2, 2));
    const OneFace up = Upright(Square(0.5, 0, 1.5, 1));
    const OneFace down = Upright(Square(0.5, -1, 1.5, 0));
    for (const Case& c : cases) {
        const OneFace& upright = c.above ? up : down;
        std::int32_t status = 0;
        const std::uint8_t sideA = c.swapped ? c.sideUpright : c.sideHorizontal;
        const std::uint8_t sideB = c.swapped ? c.sideHorizontal : c.sideUpright;
        const std::int32_t result = c.swapped ? Intersect(upright, square, c.acceptBoundary, status, c.useSideFlags,
                                                          sideA, sideB)
                                              : Intersect(square, upright, c.acceptBoundary, status, c.useSideFlags,
                                                          sideA, sideB);
        ASSERT_EQ(result, 0) << c.what;
        EXPECT_EQ(status, c.kept ? 1 : 2) << c.what;
        ASSERT_EQ(curves.size, c.kept ? 1u : 0u) << c.what;
        if (c.kept) {
            const Ends e = EndsOf(curves[0]);
            ExpectPoint(e.a, Point3(1, 0.5, 0), c.what);
            ExpectPoint(e.b, Point3(1, 1.5, 0), c.what);
        }
    }
}

// The meeting on an edge of both faces: the half square x in [1, 2] (or
// [0, 1]) has its edge x = 1 under the upright face's bottom edge; both
// faces must leave their edge towards the other's normal.
TEST_F(KitFaceIntersectionTest, PiecesOnEdgesOfBothFacesPassBothTests) {
    struct Case {
        const char* what;
        double x0, x1;
        std::uint8_t acceptBoundary;
        bool kept;
    };
    const Case cases[] = {
        {"square towards +x, accepted", 1, 2, 1, true},
        {"square towards -x, accepted", 0, 1, 1, true},
        {"square towards +x", 1, 2, 0, true},
        {"square towards -x", 0, 1, 0, false},
    };
    const OneFace upright = Upright(Square(0.5, 0, 1.5, 1));
    for (const Case& c : cases) {
        const OneFace half = Horizontal(Square(c.x0, 0, c.x1, 2));
        std::int32_t status = 0;
        ASSERT_EQ(Intersect(half, upright, c.acceptBoundary, status), 0) << c.what;
        EXPECT_EQ(status, c.kept ? 1 : 2) << c.what;
        EXPECT_EQ(curves.size, c.kept ? 1u : 0u) << c.what;
    }
}

TEST_F(KitFaceIntersectionTest, StatusTurnsToOneOnceAPieceIsKeptAndStaysThere) {
    const OneFace square = Horizontal(Square(0, 0, 2, 2));
    const OneFace below = Upright(Square(0.5, -1, 1.5, 0));
    const OneFace crossing = Upright(Square(0.5, -1, 1.5, 1));
    // In (y, z): below z = 0 over y in [0.5, 1], across it over [1, 1.5].
    // Along z = 0 the first part is a rejected edge piece, the second is kept.
    const OneFace notched = Upright({{0.5, -1}, {1.5, -1}, {1.5, 1}, {1, 1}, {1, 0}, {0.5, 0}});
    std::int32_t status = 0;
    ASSERT_EQ(Intersect(square, below, 0, status), 0);
    EXPECT_EQ(status, 2);
    ASSERT_EQ(Intersect(square, crossing, 0, status), 0);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(Intersect(square, below, 0, status), 0);
    EXPECT_EQ(status, 1) << "a rejected piece leaves 1 alone";
    EXPECT_EQ(curves.size, 0u);

    status = 0;
    ASSERT_EQ(Intersect(square, notched, 0, status), 0);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(curves.size, 1u);
    const Ends e = EndsOf(curves[0]);
    ExpectPoint(e.a, Point3(1, 1, 0), "kept part start");
    ExpectPoint(e.b, Point3(1, 1.5, 0), "kept part end");
}

// The side test on its own, at the threshold: the upright face standing on
// the square leaves its edge straight up, so W · NY is exactly 1.
TEST_F(KitFaceIntersectionTest, SideTestComparesStrictlyWithTheThreshold) {
    const OneFace square = Horizontal(Square(0, 0, 2, 2));
    const OneFace up = Upright(Square(0.5, 0, 1.5, 1));
    IwCurve* line = iwtopo::Line(kitfaceface::Kit(), 3, {1, 0.5, 0}, {1, 1.5, 0});
    IwRkOwned<IwCurve> owned(line);
    IwCurve* onUp = iwtopo::Line(kitfaceface::Kit(), 2, {0.5, 0, 0}, {1.5, 0, 0});
    IwRkOwned<IwCurve> ownedUV(onUp);
    IwCurveClass onEdge(line, {0, 1}, onUp, kTolerance, 0);
    ASSERT_EQ(IwFace::CurveOnClassify(up.face(), 1, onEdge), 1000u);
    ASSERT_EQ(onEdge.GetSegmentCount(), 1u);
    ASSERT_EQ(onEdge.GetSegment(0).middle.kind, 103u);
    const IwCurveClassSegment& x = onEdge.GetSegment(0);
    struct Case {
        double threshold;
        bool answer;
    };
    for (const Case c : {Case{0.999, true}, Case{1.0, false}, Case{-1.5, true}}) {
        bool answer = !c.answer;
        ASSERT_EQ(TestBoundaryPieceSide(c.threshold, 0, up.face(), square.face(), nullptr, nullptr, *line, x, x,
                                        &answer),
                  0)
            << c.threshold;
        EXPECT_EQ(answer, c.answer) << c.threshold;
    }
    // The interval of X must name an edge.
    IwCurveClassSegment inside = x;
    inside.middle.topology = nullptr;
    bool answer = true;
    EXPECT_EQ(TestBoundaryPieceSide(0.0, 0, up.face(), square.face(), nullptr, nullptr, *line, inside, x, &answer),
              -1);
    EXPECT_FALSE(answer);
}

TEST_F(KitFaceIntersectionTest, FaceUseOrientationFollowsTheSideFlagOrTheExteriorRegion) {
    const OneFace up = Upright(Square(0.5, 0, 1.5, 1));
    IwFace* face = up.face();
    ASSERT_NE(face, nullptr);
    IwTA<IwEdge*> edges;
    face->GetEdges(edges);
    ASSERT_EQ(edges.GetSize(), 4u);
    struct Case {
        const char* what;
        const std::uint8_t* side;
        std::int32_t faceUse;
    };
    const std::uint8_t one = 1, two = 2, other = 7;
    const Case cases[] = {
        {"flag 1", &one, 1},
        {"flag 2", &two, 2},
        {"any other flag", &other, 2},
        // The face bounds the exterior region: its mate is taken.
        {"no flag", nullptr, 2},
    };
    for (const Case& c : cases) {
        std::int32_t faceUse = -5, loopValue = -5, edgeUse = -5;
        ASSERT_EQ(GetFaceUseOrientation(face, nullptr, &faceUse, &loopValue, &edgeUse, c.side), 0) << c.what;
        EXPECT_EQ(faceUse, c.faceUse) << c.what;
        EXPECT_EQ(loopValue, 0) << c.what;
        EXPECT_EQ(edgeUse, 0) << c.what;
        // Along an edge the two uses run opposite ways.
        ASSERT_EQ(GetFaceUseOrientation(face, edges[0], &faceUse, &loopValue, &edgeUse, c.side), 0) << c.what;
        EXPECT_EQ(faceUse, c.faceUse) << c.what;
        IwFaceuse* chosen = face->GetFaceuse(0)->GetOrientation() == static_cast<IwOrientation>(c.faceUse)
                                ? face->GetFaceuse(0)
                                : face->GetFaceuse(0)->GetMate();
        IwTA<IwEdgeuse*> uses;
        chosen->GetEdgeuses(uses);
        std::int32_t want = 0;
        for (std::uint32_t i = 0; i < uses.GetSize() && want == 0; ++i)
            if (uses[i]->GetEdge() == edges[0]) want = static_cast<std::int32_t>(uses[i]->GetOrientation());
        EXPECT_NE(want, 0) << c.what;
        EXPECT_EQ(edgeUse, want) << c.what;
    }
    std::int32_t faceUse = 0, loopValue = 0, edgeUse = 0;
    EXPECT_EQ(GetFaceUseOrientation(nullptr, nullptr, &faceUse, &loopValue, &edgeUse, nullptr), -1);
    // An edge of another face is not one the use runs along.
    const OneFace square = Horizontal(Square(0, 0, 2, 2));
    IwTA<IwEdge*> foreign;
    square.face()->GetEdges(foreign);
    EXPECT_EQ(GetFaceUseOrientation(face, foreign[0], &faceUse, &loopValue, &edgeUse, nullptr), -1);
}

// A piece that cannot become a library curve (a toolkit line has no
// conversion) is left out: no null slot, the others in their order.
TEST_F(KitFaceIntersectionTest, PiecesThatCannotBeConvertedLeaveNoSlot) {
    IwContext* kit = kitfaceface::Kit();
    IwLine* line = nullptr;
    ASSERT_EQ(IwLine::CreateLine(kit, 3, {0, 0, 5}, {1, 0, 0}, {0, 1}, line), 1000u);
    IwRkOwned<IwCurve> first(iwtopo::Line(kit, 3, {0, 0, 0}, {1, 0, 0}));
    IwRkOwned<IwCurve> unconvertible(line);
    IwRkOwned<IwCurve> last(iwtopo::Line(kit, 3, {0, 0, 2}, {0, 1, 2}));
    struct Case {
        const char* what;
        std::vector<IwCurve*> pieces;
        std::vector<double> startZ;
    };
    const Case cases[] = {
        {"between two", {first.get(), unconvertible.get(), last.get()}, {0, 2}},
        {"first", {unconvertible.get(), last.get()}, {2}},
        {"alone", {unconvertible.get()}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        IwTA<IwCurve*> pieces;
        for (IwCurve* p : c.pieces) pieces.Add(p);
        // What the array held before goes; its storage may stay.
        curves.Append(Segment(Point3(9, 9, 9), Point3(9, 9, 8)));
        curves.Append(Segment(Point3(9, 9, 9), Point3(9, 9, 7)));
        curves.Append(Segment(Point3(9, 9, 9), Point3(9, 9, 6)));
        const std::uint32_t capacity = curves.capacity;
        ConvertKitPiecesToCurves(pieces, curves);
        EXPECT_GE(curves.capacity, capacity) << c.what;
        ASSERT_EQ(curves.size, c.startZ.size()) << c.what;
        for (std::uint32_t i = 0; i < curves.size; ++i) {
            ASSERT_NE(curves[i].GetPointer(), nullptr) << c.what;
            Point3 p{};
            ASSERT_EQ(curves[i]->EvaluatePoint(curves[i]->GetInterval().min, nullptr, 0, p), 0) << c.what;
            EXPECT_NEAR(p.z, c.startZ[i], 1e-12) << c.what << " piece " << i;
        }
    }
}

}  // namespace
}  // namespace rkeval
