// The face analyses of the compressed conversion: the UV box of B-spline
// faces, the iso side test, the cone axis and side measures, and the iso
// curve classification. Faces are built by hand on small B-spline patches
// whose parameters are known, with UV curves where a test needs them.

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/XKProjection.h"
#include "serialization/compressed/XKUVFaces.h"
#include "serialization/compressed/XKWriteTopology.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/compressed/conversion/RkXKFaceAnalyses.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "topology/RkTopoContext.h"

namespace {

using namespace xktest;

constexpr double kTolerance = 0.1;

// A square tube about z, closed in u: S(u, v) runs round the square as u
// goes from 0 to 1, and up from z = 0 to 10 with v.
SurfaceRef Tube() {
    // The poles come in pairs, v = 0 before v = 1, for five stations in u. The last pair repeats
    // the first, which closes the tube at u = 0 and u = 1.
    return Patch({Point3(0, 0, 0), Point3(0, 0, 10), Point3(10, 0, 0), Point3(10, 0, 10), Point3(10, 10, 0),
                  Point3(10, 10, 10), Point3(0, 10, 0), Point3(0, 10, 10), Point3(0, 0, 0), Point3(0, 0, 10)},
                 5);
}

// The tolerance is state that the analyses read for themselves, since most of their calls take no
// tolerance argument. It is set again before each test.
class XKFaceAnalyses : public xktest::XKStateGuard {
protected:
    void SetUp() override {
        // The base set-up comes first, so the tolerance set after it is the one the test runs
        // with.
        XKStateGuard::SetUp();
        SetXKToleranceState(kTolerance);
    }
    RkTopoContext context;
};

// ---------------------------------------------------------------------------
// UV box and UV curves.

TEST_F(XKFaceAnalyses, UVBoxOfFacesWithTheirOwnUVCurves) {
    const Box2 inner(Point2(0.2, 0.1), Point2(0.8, 0.6));
    // The expected box is checked for refused faces too, because the function fills it in even
    // when it returns 0xFFFFFFFF.
    struct Case {
        const char* name;
        SurfaceRef surface;
        Box2 box;
        std::uint32_t result;
        Box2 expected;
    };
    const Case cases[] = {
        // Open surface: the face's UV domain, computed exactly.
        {"open patch", FlatPatch(), inner, 0, inner},
        // Closed in u: the union of the UV curves' boxes...
        {"tube", Tube(), inner, 0, inner},
        // ...accepted only inside the surface's domain, the box handed out.
        {"tube beyond its domain", Tube(), Box2(Point2(0.5, 0.1), Point2(1.25, 0.6)), 0xFFFFFFFFu,
         Box2(Point2(0.5, 0.1), Point2(1.25, 0.6))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument of QuadOn gives the coedges UV lines along the sides of the box; with
        // false they have none.
        Quad q = QuadOn(c.surface, c.box, true);
        XKUVCurveSet curves;
        RkgArray<RkgCountedPtr<RkgCurve>> kept;
        // A diagonal that belongs to no side of the face, put in beforehand so that any write to
        // the set shows.
        kept.Append(UVLine(Point2(0, 0), Point2(1, 1)));
        curves.Append(kept);
        Box2 out;
        EXPECT_EQ(ComputeFaceUVBoxAndCurves(context, q.face, out, curves, nullptr), c.result);
        ExpectBox(out, c.expected);
        // The set belongs to faces without UV curves: left as it was.
        ASSERT_EQ(curves.size, 1u);
        // Compares the pointers: an equal copy of the curve would fail as well.
        EXPECT_EQ(curves.data[0].data[0], kept.data[0]);
    }
}

TEST_F(XKFaceAnalyses, UVBoxFallsBackToTheSurfaceDomain) {
    const Box2 inner(Point2(0.2, 0.1), Point2(0.8, 0.6));
    const Box2 unit(Point2(0, 0), Point2(1, 1));
    {
        SCOPED_TRACE("no UV curves, the projection unavailable");
        Quad q = QuadOn(FlatPatch(), inner, false);
        XKUVCurveSet curves;
        Box2 out;
        // The result reports the refusal, and the box then covers the surface's whole domain
        // instead of the face's part of it. A caller has to look at the result to tell the two
        // apart.
        EXPECT_EQ(ComputeFaceUVBoxAndCurves(context, q.face, out, curves, nullptr), 0xFFFFFFFFu);
        ExpectBox(out, unit);
        // Sized loop by loop before the first projection, entries null.
        ASSERT_EQ(curves.size, 1u);
        ASSERT_EQ(curves.data[0].size, 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(curves.data[0].data[k].IsNull());
        }
    }
    {
        SCOPED_TRACE("no UV curves on a closed surface");
        Quad q = QuadOn(Tube(), inner, false);
        XKUVCurveSet curves;
        Box2 out;
        EXPECT_EQ(ComputeFaceUVBoxAndCurves(context, q.face, out, curves, nullptr), 0xFFFFFFFFu);
        ExpectBox(out, unit);
        // The set stays empty here, unlike on the open patch: the closed surface is refused before
        // any room is made for projected curves.
        EXPECT_EQ(curves.size, 0u);
    }
    {
        SCOPED_TRACE("a face on a plane, with and without a B-spline to take the domain from");
        RkgAxis2Placement frame;
        SurfaceRef plane;
        ASSERT_EQ(MakePlane(frame, plane), 0);
        Quad q = QuadOn(FlatPatch(), inner, true);
        // Only the surface is exchanged; the coedges keep their UV lines. The refusal therefore
        // comes from the plane, which is no B-spline.
        q.face->SetSurface(plane);
        XKUVCurveSet curves;
        // A box that no surface here could yield, so that the first call can be seen to leave it
        // alone.
        Box2 out(Point2(7, 7), Point2(8, 8));
        EXPECT_EQ(ComputeFaceUVBoxAndCurves(context, q.face, out, curves, nullptr), 0xFFFFFFFFu);
        ExpectBox(out, Box2(Point2(7, 7), Point2(8, 8)));
        const SurfaceRef given = FlatPatch();
        // The B-spline passed in supplies the domain for the box, but the face is still refused.
        EXPECT_EQ(ComputeFaceUVBoxAndCurves(context, q.face, out, curves, given.GetPointer()), 0xFFFFFFFFu);
        ExpectBox(out, unit);
    }
}

// ---------------------------------------------------------------------------
// Iso side test.

TEST_F(XKFaceAnalyses, RectangleOfUVLinesIsAnIsoFace) {
    const Box2 inner(Point2(0.2, 0.1), Point2(0.8, 0.6));
    Quad q = QuadOn(FlatPatch(), inner, true);
    XKUVCurveSet sides;
    // Filled with values that the test cannot produce, so each slot has to be written to pass.
    std::int32_t indices[4] = {9, 9, 9, 9};
    double deviations[4] = {9, 9, 9, 9};
    EXPECT_TRUE(TestIsoFaceSides(nullptr, q.face, sides, indices, deviations));
    // Coedge 0 runs along v = 0.1, 1 along u = 0.8, 2 along v = 0.6, 3 along
    // u = 0.2.
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(indices[2], 1);
    EXPECT_EQ(indices[3], 2);
    for (double d : deviations) {
        EXPECT_NEAR(d, 0.0, 1e-9);
    }
    // Every coedge has its own UV curve, so nothing had to be put into the set.
    EXPECT_EQ(sides.size, 0u);
}

TEST_F(XKFaceAnalyses, FacesThatAreNoIsoFaces) {
    const Box2 inner(Point2(0.2, 0.1), Point2(0.8, 0.6));
    const SurfaceRef flat = FlatPatch();
    // Each row builds its own quad and spoils it in one way, so that the rest of the face would
    // still pass and the named reason decides.
    struct Case {
        const char* name;
        std::function<FaceRef()> make;
    };
    const std::vector<Case> cases = {
        {"two loops",
         [&] {
             Quad q = QuadOn(flat, inner, true);
             // The second loop is itself a proper rectangle inside the first, so only the number
             // of loops is wrong.
             Quad hole = QuadOn(flat, Box2(Point2(0.3, 0.2), Point2(0.4, 0.3)), true);
             q.face->AddLoop(hole.loop);
             return q.face;
         }},
        {"three coedges",
         [&] {
             Quad q = QuadOn(flat, inner, true);
             FaceRef face = xktest::FaceOf(flat.GetPointer(),
                                           {xktest::LoopOf({q.coedges[0], q.coedges[1], q.coedges[2]})});
             return face;
         }},
        {"one edge on opposite sides",
         [&] {
             Quad q = QuadOn(flat, inner, true);
             // The UV lines still form the rectangle. Only the edge shared by coedges 0 and 2
             // rules the face out, as on a surface that meets itself along a seam.
             q.coedges[2]->SetEdge(q.edges[0]);
             return q.face;
         }},
        {"a side that is no line",
         [&] {
             Quad q = QuadOn(flat, inner, true);
             // Bulges by 0.05 in v: 0.5 in space, beyond t / 1.3.
             q.coedges[0]->SetCurveUV(
                 UVPolyline({Point3(0.2, 0.1, 0), Point3(0.5, 0.15, 0), Point3(0.8, 0.1, 0)}).GetPointer());
             return q.face;
         }},
        {"sides not alternating",
         [&] {
             Quad q = QuadOn(flat, inner, true);
             // Coedge 1 now runs back along v = 0.1, so coedges 0, 1 and 2 all run in the u
             // direction. Each side passes as an iso line by itself; it is their order that fails.
             q.coedges[1]->SetCurveUV(UVLine(Point2(0.8, 0.1), Point2(0.2, 0.1)).GetPointer());
             return q.face;
         }},
        {"a diagonal side",
         [&] {
             Quad q = QuadOn(flat, inner, true);
             // Straight, so it passes as a line, but it follows neither u nor v.
             q.coedges[0]->SetCurveUV(UVLine(Point2(0.2, 0.1), Point2(0.8, 0.6)).GetPointer());
             return q.face;
         }},
        {"a side to project (no projection yet)", [&] { return QuadOn(flat, inner, false).face; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XKUVCurveSet sides;
        // Null is accepted for both the indices and the deviations when the caller needs only the
        // answer.
        EXPECT_FALSE(TestIsoFaceSides(nullptr, c.make(), sides, nullptr, nullptr));
    }
}

TEST_F(XKFaceAnalyses, IsoSideTestReportsWhatItMeasured) {
    const Box2 inner(Point2(0.2, 0.1), Point2(0.8, 0.6));
    {
        SCOPED_TRACE("a bent first side: its deviation, the indices of nothing found");
        Quad q = QuadOn(FlatPatch(), inner, true);
        q.coedges[0]->SetCurveUV(
            UVPolyline({Point3(0.2, 0.1, 0), Point3(0.5, 0.15, 0), Point3(0.8, 0.1, 0)}).GetPointer());
        XKUVCurveSet sides;
        std::int32_t indices[4] = {9, 9, 9, 9};
        // A negative value is no possible deviation, so an entry that still holds -7 was never
        // written.
        double deviations[4] = {-7, -7, -7, -7};
        EXPECT_FALSE(TestIsoFaceSides(nullptr, q.face, sides, indices, deviations));
        // The limit is 0.1 / 1.3, about 0.077, and the bulge is far above it.
        EXPECT_GT(deviations[0], kTolerance / 1.3);
        // The test stops at the first side that fails, so the later sides are not measured.
        EXPECT_EQ(deviations[1], -7);
        for (std::int32_t index : indices) {
            // The indices are overwritten with -1 even though the test failed, so a caller never
            // sees its old values.
            EXPECT_EQ(index, -1);
        }
    }
    {
        SCOPED_TRACE("a side without UV curve: the set becomes one loop of four");
        Quad q = QuadOn(FlatPatch(), inner, true);
        // Coedge 0 still has its curve, so the test reaches coedge 1 and tries to project it. No
        // projection is available, and entry 1 of the set stays null.
        q.coedges[1]->SetCurveUV(nullptr);
        XKUVCurveSet sides;
        EXPECT_FALSE(TestIsoFaceSides(nullptr, q.face, sides, nullptr, nullptr));
        ASSERT_EQ(sides.size, 1u);
        ASSERT_EQ(sides.data[0].size, 4u);
        EXPECT_TRUE(sides.data[0].data[1].IsNull());
    }
    {
        SCOPED_TRACE("a side curve handed in for a coedge without one");
        Quad q = QuadOn(FlatPatch(), inner, true);
        XKUVCurveSet sides;
        RkgArray<RkgCountedPtr<RkgCurve>> four;
        for (int k = 0; k < 4; ++k) {
            // The counted pointers take hold of the curves before the coedges let go of them
            // below.
            four.Append(RkgCountedPtr<RkgCurve>(q.coedges[k]->CurveUV()));
        }
        sides.Append(four);
        for (int k = 0; k < 4; ++k) {
            q.coedges[k]->SetCurveUV(nullptr);
        }
        // Entry k of the set stands in for the curve of coedge k. No projection is installed, so
        // the answer can only come from the curves handed in.
        EXPECT_TRUE(TestIsoFaceSides(nullptr, q.face, sides, nullptr, nullptr));
    }
}

TEST_F(XKFaceAnalyses, IsoSideTestDefersToTheFaceKindAndTheReadMark) {
    const Box2 inner(Point2(0.2, 0.1), Point2(0.8, 0.6));
    const SurfaceRef flat = FlatPatch();
    {
        SCOPED_TRACE("an attached compressed face decides, whatever the geometry");
        // The two quads are set against their attachments. This one has no UV curves and would
        // fail on its geometry, while the other is a proper rectangle and would pass.
        Quad iso = QuadOn(flat, inner, false);
        Quad ana = QuadOn(flat, inner, true);
        ASSERT_EQ(SetXKAttachment(iso.face.GetPointer(), new RkXKIsoPlane), 0);
        ASSERT_EQ(SetXKAttachment(ana.face.GetPointer(), new RkXKAnaPlane), 0);
        XKUVCurveSet sides;
        EXPECT_TRUE(TestIsoFaceSides(nullptr, iso.face, sides, nullptr, nullptr));
        EXPECT_FALSE(TestIsoFaceSides(nullptr, ana.face, sides, nullptr, nullptr));
        // Detached again before the faces go out of scope.
        ASSERT_EQ(SetXKAttachment(iso.face.GetPointer(), nullptr), 0);
        ASSERT_EQ(SetXKAttachment(ana.face.GetPointer(), nullptr), 0);
    }
    {
        SCOPED_TRACE("keep-coded mode: the read mark on one loop of four");
        SetXKKeepCodedGeometry(1);
        // Without UV curves this face could not pass by measuring, so a positive answer has to
        // come from the mark.
        Quad marked = QuadOn(flat, Box2(Point2(0.2, 0.1), Point2(0.9, 0.9)), false);
        MarkXKIsoFaceRead(marked.face.GetPointer());
        Quad plain = QuadOn(flat, inner, true);
        Quad markedTriangle = QuadOn(flat, inner, true);
        FaceRef triangle = xktest::FaceOf(
            flat.GetPointer(),
            {xktest::LoopOf({markedTriangle.coedges[0], markedTriangle.coedges[1], markedTriangle.coedges[2]})});
        MarkXKIsoFaceRead(triangle.GetPointer());
        XKUVCurveSet sides;
        std::int32_t indices[4] = {9, 9, 9, 9};
        // The mark answers without any measuring, so no side is assigned and all indices are -1.
        EXPECT_TRUE(TestIsoFaceSides(nullptr, marked.face, sides, indices, nullptr));
        for (std::int32_t index : indices) {
            EXPECT_EQ(index, -1);
        }
        // In this mode a rectangle that would pass by its geometry is refused if it has no mark.
        EXPECT_FALSE(TestIsoFaceSides(nullptr, plain.face, sides, nullptr, nullptr));
        // The mark alone is not enough either: the loop needs four coedges.
        EXPECT_FALSE(TestIsoFaceSides(nullptr, triangle, sides, nullptr, nullptr));
    }
}

TEST_F(XKFaceAnalyses, IsoLineMeasuresOnTheSurface) {
    // A tiny patch: offsets in parameter space shrink to almost nothing in
    // space, so only the angle limit can refuse.
    const SurfaceRef tiny = Patch({Point3(0, 0, 0), Point3(0, 1e-3, 0), Point3(1e-3, 0, 0), Point3(1e-3, 1e-3, 0)}, 2);
    // S(u, v) moves 10 units in space per unit of v, the measure behind the skew rows below.
    const SurfaceRef flat = FlatPatch();
    // S(u, v) = (10u, 2v, 0): an offset in v counts a fifth of one in u.
    const SurfaceRef narrow = Patch({Point3(0, 0, 0), Point3(0, 2, 0), Point3(10, 0, 0), Point3(10, 2, 0)}, 2);
    struct Case {
        const char* name;
        CurveRef curve;
        const SurfaceRef* surface;
        std::uint8_t iso;
        Point3 direction;
    };
    // The skew of 0.02 in v is 0.2 in space on the flat patch and 0.04 on the narrow one, on
    // either side of t = 0.1. The kink rises 0.3 over 0.5, an angle of 31 degrees, yet is only
    // 0.0003 high on the tiny patch. The closed curve ends where it starts, so its chord gives no
    // direction.
    const Case cases[] = {
        {"a u line", UVLine(Point2(0.1, 0.5), Point2(0.9, 0.5)), &flat, 1, Point3(1, 0, 0)},
        {"a backward v line", UVLine(Point2(0.3, 0.9), Point2(0.3, 0.2)), &flat, 1, Point3(0, -1, 0)},
        // Off the u direction by 0.004 in v: 0.04 in space, within 0.1.
        {"slightly skew, within t", UVLine(Point2(0.1, 0.5), Point2(0.9, 0.504)), &flat, 1, Point3(1, 0, 0)},
        {"skew beyond t", UVLine(Point2(0.1, 0.5), Point2(0.9, 0.52)), &flat, 0, Point3(1, 0, 0)},
        {"the same skew where v is short", UVLine(Point2(0.1, 0.5), Point2(0.9, 0.52)), &narrow, 1, Point3(1, 0, 0)},
        {"a kink of 31 degrees on a tiny patch",
         UVPolyline({Point3(0, 0, 0), Point3(0.5, 0.3, 0), Point3(1, 0, 0)}), &tiny, 0, Point3(1, 0, 0)},
        {"a closed curve", UVPolyline({Point3(0.2, 0.2, 0), Point3(0.5, 0.5, 0), Point3(0.2, 0.2, 0)}), &flat, 0,
         Point3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t iso = 7;
        Point3 origin;
        Point3 direction;
        double deviation = 0.0;
        // The return value says that the measuring worked, also for curves that are no iso lines.
        // The verdict itself is in iso.
        ASSERT_TRUE(IsIsoLine(*c.curve, **c.surface, kTolerance, 20u, iso, origin, direction, deviation));
        EXPECT_EQ(iso, c.iso);
        if (c.iso != 0) {
            // The direction is snapped to the axis: the slightly skew line gives exactly (1, 0,
            // 0), not its own slope. For refused curves it is not compared.
            ExpectPoint(direction, c.direction, 1e-12);
            EXPECT_LE(deviation, kTolerance);
        }
    }
}

// ---------------------------------------------------------------------------
// Cone axis and side measures.

TEST_F(XKFaceAnalyses, ConeAxisFromCircles) {
    const Point3 z(0, 0, 1);
    // A result of 1 with plane 0 means an axis with an apex; with plane 1 the circles lie in one
    // plane and there is no apex to compare.
    struct Case {
        const char* name;
        RkgArray<Point3> centres;
        RkgArray<Point3> axes;
        RkgArray<double> radii;
        std::int32_t result;
        std::uint8_t plane;
        Point3 direction;
        Point3 apex;
    };
    const double t = kTolerance;
    // In the first row the radius falls by 1 for every 2 in height, so 10 at z = 0 reaches zero at
    // z = 20. The second row is the same cone with its circles listed from the top: the apex
    // stays, but the direction turns round, since it runs from the first centre to the last and
    // not towards the apex.
    const Case cases[] = {
        {"stacked, radii shrinking linearly", Points({Point3(1, 2, 0), Point3(1, 2, 2), Point3(1, 2, 4)}),
         Points({z, z, z}), Values({10, 9, 8}), 1, 0, z, Point3(1, 2, 20)},
        {"stacked, radii growing", Points({Point3(0, 0, 4), Point3(0, 0, 2), Point3(0, 0, 0)}), Points({z, z, z}),
         Values({8, 9, 10}), 1, 0, Point3(0, 0, -1), Point3(0, 0, 20)},
        {"stacked within t / 100", Points({Point3(0, 0, 0), Point3(0, 0, t / 1000), Point3(0, 0, t / 500)}),
         Points({z, z, z}), Values({5, 6, 7}), 1, 1, z, Point3()},
        {"spread in one plane across the axes", Points({Point3(0, 0, 0), Point3(5, 0, t / 4), Point3(10, 0, 0)}),
         Points({z, z, z}), Values({1, 2, 3}), 1, 1, z, Point3()},
        {"spread across the axes, one out of the plane",
         Points({Point3(0, 0, 0), Point3(5, 0, 2 * t), Point3(10, 0, 0)}),
         Points({z, z, z}), Values({1, 2, 3}), 0, 0, Point3(), Point3()},
        {"a single circle", Points({Point3(0, 0, 0)}), Points({z}), Values({1}), 0, 0, Point3(), Point3()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to a value that is neither 0 nor 1: the flag has to be written even when no axis is
        // found.
        std::uint8_t plane = 7;
        Point3 direction(9, 9, 9);
        Point3 apex(9, 9, 9);
        EXPECT_EQ(AnalyseConeAxis(c.centres, c.axes, c.radii, plane, direction, apex), c.result);
        EXPECT_EQ(plane, c.plane);
        // On failure the direction and apex are left out of the comparison, so their values must
        // not be relied on.
        if (c.result == 1) {
            ExpectPoint(direction, c.direction, 1e-9);
        }
        if (c.result == 1 && c.plane == 0) {
            ExpectPoint(apex, c.apex, 1e-9);
        }
    }
}

TEST_F(XKFaceAnalyses, ConeSidesMeasuredOnTheSurface) {
    // A quarter of a cylinder of radius 10 about z: circles along u, rulings
    // along v.
    RkgAxis2Placement frame;
    SurfaceRef cylinder;
    ASSERT_EQ(MakeCylinder(frame, 10.0, cylinder), 0);
    // The cylinder's u is its angle in degrees, v the height.
    const Box2 box(Point2(0, 0), Point2(90, 5));
    Quad q = QuadOn(cylinder, box, true);
    // Coedge 0 runs along u (an arc), coedge 1 along v (a ruling of length 5).
    const XKUVCurveSet none;
    // The arc is measured as two chords through its middle, not as a true arc length. Each chord
    // spans 45 degrees and is 2 * 10 * sin(22.5 degrees) = 7.65 long, 15.31 together, against
    // 15.71 for the quarter circle.
    const double arc = 2 * 2 * 10 * std::sin(std::numbers::pi / 8);
    struct Case {
        const char* name;
        std::uint8_t alongU;
        double halfAngle;
        // Null means that no axis is given, and then the half angle decides whether the sides are
        // flat.
        const Point3* axis;
        std::uint8_t planar;
        double ruling;
        double arcLength;
        std::uint8_t firstIsArc;
    };
    const Point3 z(0, 0, 1);
    const Point3 x(1, 0, 0);
    // The ruling runs along z. Against the axis z it makes a cylinder; against x it is at a right
    // angle, which means flat, although the half angle in that row is 0. Without an axis, a half
    // angle of 90 degrees gives the same verdict.
    const Case cases[] = {
        {"rulings along v, the axis given", 0, 0.0, &z, 0, 5.0, arc, 1},
        {"rulings along v, an axis across them: flat", 0, 0.0, &x, 1, 5.0, arc, 1},
        {"rulings along v, a cone of half angle 0", 0, 0.0, nullptr, 0, 5.0, arc, 1},
        {"rulings along v, a half angle of 90 degrees: flat", 0, std::numbers::pi / 2, nullptr, 1, 5.0, arc, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t planar = 7;
        double ruling = -1;
        double arcLength = -1;
        std::uint8_t firstIsArc = 7;
        EXPECT_EQ(MeasureConeSides(q.face, none, c.alongU, c.halfAngle, planar, ruling, arcLength, firstIsArc, c.axis),
                  0);
        EXPECT_EQ(planar, c.planar);
        EXPECT_NEAR(ruling, c.ruling, 1e-9);
        EXPECT_NEAR(arcLength, c.arcLength, 1e-9);
        EXPECT_EQ(firstIsArc, c.firstIsArc);
    }
    {
        SCOPED_TRACE("rulings taken along u: the first side is the ruling, the straight one the arc");
        std::uint8_t planar = 7;
        double ruling = -1;
        double arcLength = -1;
        std::uint8_t firstIsArc = 7;
        // The same face with the roles of the sides exchanged. Coedge 0 is now taken as the ruling
        // and measured as a straight chord, and coedge 1, which is straight, as the arc.
        EXPECT_EQ(MeasureConeSides(q.face, none, 1, 0.0, planar, ruling, arcLength, firstIsArc, &z), 0);
        // The chord from (10, 0, 0) to (0, 10, 0), across the axis.
        EXPECT_NEAR(ruling, 10 * std::sqrt(2.0), 1e-9);
        // The chord lies in the plane z = 0, at a right angle to the axis z, so the sides count as
        // flat.
        EXPECT_EQ(planar, 1);
        EXPECT_NEAR(arcLength, 5.0, 1e-9);
        EXPECT_EQ(firstIsArc, 0);
    }
    {
        SCOPED_TRACE("side curves from the analysis");
        XKUVCurveSet sides;
        RkgArray<RkgCountedPtr<RkgCurve>> four;
        for (int k = 0; k < 4; ++k) {
            four.Append(RkgCountedPtr<RkgCurve>(q.coedges[k]->CurveUV()));
            // The set now holds the only reference used for the measures, so a result can only
            // come from it.
            q.coedges[k]->SetCurveUV(nullptr);
        }
        sides.Append(four);
        std::uint8_t planar = 7;
        double ruling = -1;
        double arcLength = -1;
        std::uint8_t firstIsArc = 7;
        EXPECT_EQ(MeasureConeSides(q.face, sides, 0, 0.0, planar, ruling, arcLength, firstIsArc, &z), 0);
        EXPECT_NEAR(ruling, 5.0, 1e-9);
        EXPECT_NEAR(arcLength, arc, 1e-9);
        // Without any UV curve the invariant fails loudly.
        EXPECT_THROW(MeasureConeSides(q.face, none, 0, 0.0, planar, ruling, arcLength, firstIsArc, &z),
                     RkStrongAssertFailed);
    }
}

TEST_F(XKFaceAnalyses, FarAxisPointFromTheVertices) {
    const Point3 corners[4] = {Point3(0, 0, 0), Point3(3, 0, 1), Point3(3, 0, 5), Point3(0, 0, 2)};
    Quad q = xktest::MakeQuad(corners);
    Point3 far(9, 9, 9);
    // The axis direction has length 2, so it has to be normalised for the result to be right. The
    // vertices project to heights 0, 1, 5 and 2, and 5 is the farthest from the origin.
    ASSERT_TRUE(FindFarAxisPoint(q.face, Point3(0, 0, 0), Point3(0, 0, 2), far));
    ExpectPoint(far, Point3(0, 0, 5), 1e-9);
    // From the middle, the farthest vertex is the one at z = 0.
    ASSERT_TRUE(FindFarAxisPoint(q.face, Point3(0, 0, 3.5), Point3(0, 0, 1), far));
    ExpectPoint(far, Point3(0, 0, 0), 1e-9);
    // Vertices within two grid steps (t / 50) of the point do not count.
    const double step = *GetXKQuantizationStep();
    // The vertices are up to 1 away across the axis but at most one step along it. Only the
    // distance along the axis counts.
    const Point3 near[4] = {Point3(0, 0, 0), Point3(1, 0, step), Point3(1, 1, -step), Point3(0, 1, 0)};
    Quad flat = xktest::MakeQuad(near);
    far = Point3(9, 9, 9);
    EXPECT_FALSE(FindFarAxisPoint(flat.face, Point3(0, 0, 0), Point3(0, 0, 1), far));
    // The tolerance of 0 asks for an untouched output after the failure.
    ExpectPoint(far, Point3(9, 9, 9), 0.0);
}

// ---------------------------------------------------------------------------
// Iso curve classification.

TEST_F(XKFaceAnalyses, IsoCurvesClassified) {
    RkgAxis2Placement frame;
    // With 0 as the last argument the third one is the Y direction, and Z follows as X cross Y,
    // here (0, 0, 1).
    ASSERT_EQ(frame.Initialize(Point3(1, 2, 3), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurveRef circle;
    ASSERT_EQ(MakeCircle(frame, 4.0, circle), 0);
    CurveRef ellipse;
    ASSERT_EQ(MakeEllipse(frame, 4.0, 2.0, ellipse), 0);
    CurveRef segment;
    ASSERT_EQ(MakeLineSegment(Point3(1, 1, 1), Point3(4, 5, 1), 3, segment), 0);
    // Collinear poles spaced unevenly: straight, but not uniform.
    CurveRef uneven;
    // The curve is x(t) = t + 9 t^2: its speed grows from 1 to 19, and halfway through the
    // parameter it is at 2.75, not at 5. A classifier that compared it with evenly spaced points
    // would miss the line.
    ASSERT_EQ(MakeBSplineCurveFromKnots(Points({Point3(0, 0, 0), Point3(0.5, 0, 0), Point3(10, 0, 0)}), nullptr,
                                        Values({0, 0, 0, 1, 1, 1}), 2, 3, uneven),
              0);
    struct Case {
        const char* name;
        CurveRef curve;
        std::int32_t kind;
        Point3 point;
        Point3 direction;
        double radius;
    };
    // Kind 3 is a straight line, with its start and unit direction; kind 4 is a circle, with its
    // centre, normal and radius; kind 0 is everything else. The ellipse shares the circle's frame
    // and larger radius, so only its shape sets it apart.
    const Case cases[] = {
        {"segment", segment, 3, Point3(1, 1, 1), Point3(0.6, 0.8, 0), 0},
        {"unevenly parametrised line", uneven, 3, Point3(0, 0, 0), Point3(1, 0, 0), 0},
        {"circle", circle, 4, Point3(1, 2, 3), Point3(0, 0, 1), 4.0},
        {"ellipse", ellipse, 0, Point3(), Point3(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 point;
        Point3 direction;
        double radius = -1;
        EXPECT_EQ(ClassifyIsoCurve(*c.curve, point, direction, radius), c.kind);
        if (c.kind != 0) {
            ExpectPoint(point, c.point, 1e-6);
            ExpectPoint(direction, c.direction, 1e-6);
        }
        // The radius is compared for circles only, as it means nothing for a line.
        if (c.kind == 4) {
            EXPECT_NEAR(radius, c.radius, 1e-6);
        }
    }
}

TEST_F(XKFaceAnalyses, TranslatedCopies) {
    RkgAxis2Placement frame;
    ASSERT_EQ(frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgAxis2Placement raised;
    ASSERT_EQ(raised.Initialize(Point3(2, -1, 5), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgAxis2Placement turned;
    // The normal is still (0, 0, 1), but X points along y, so parameter 0 lies a quarter turn
    // further on.
    ASSERT_EQ(turned.Initialize(Point3(0, 0, 5), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    RkgAxis2Placement tilted;
    // Here Y leaves the plane z = 0, so the normal is tilted to (0, -0.8, 0.6).
    ASSERT_EQ(tilted.Initialize(Point3(0, 0, 5), Point3(1, 0, 0), Point3(0, 0.6, 0.8), 0), 0);
    CurveRef a;
    CurveRef moved;
    CurveRef wider;
    CurveRef rotated;
    CurveRef meridian;
    ASSERT_EQ(MakeCircle(frame, 3.0, a), 0);
    ASSERT_EQ(MakeCircle(raised, 3.0, moved), 0);
    ASSERT_EQ(MakeCircle(frame, 4.0, wider), 0);
    ASSERT_EQ(MakeCircle(tilted, 3.0, meridian), 0);
    ASSERT_EQ(MakeCircle(turned, 3.0, rotated), 0);
    CurveRef straight;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(0, 7, 0), 3, straight), 0);
    // Circles run in degrees.
    const Interval quarter(0.0, 90.0);
    for (CurveRef* c : {&a, &moved, &wider, &rotated, &meridian}) {
        ASSERT_EQ((*c)->SetInterval(quarter), 0);
    }
    // The frames differ only in origin, by (2, -1, 5), so every point is moved by the same vector.
    EXPECT_TRUE(IsTranslatedCurve(*a, *moved));
    EXPECT_FALSE(IsTranslatedCurve(*a, *wider));
    EXPECT_FALSE(IsTranslatedCurve(*a, *meridian));
    // The same circle started a quarter turn later is no moved copy of its
    // arc over the same interval.
    EXPECT_FALSE(IsTranslatedCurve(*a, *rotated));
    // A straight b has no frame: never a copy, not even of itself.
    EXPECT_FALSE(IsTranslatedCurve(*straight, *straight));
}

TEST_F(XKFaceAnalyses, AxisPlacementsComposed) {
    RkgAxis2Placement a;
    ASSERT_EQ(a.Initialize(Point3(1, 2, 3), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgAxis2Placement b;
    ASSERT_EQ(b.Initialize(Point3(10, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    RkgAxis2Placement out;
    // The first placement is read in the frame of the second. Its origin (1, 2, 3) becomes (10, 0,
    // 0) + 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0, 1) = (8, 1, 3). Swapping the arguments
    // would give another result.
    ASSERT_EQ(ComposeAxisPlacement(a, b, out), 0);
    ExpectPoint(out.GetOrigin(), Point3(8, 1, 3), 1e-12);
    ExpectPoint(out.GetXDirection(), Point3(0, 1, 0), 1e-12);
    ExpectPoint(out.GetYDirection(), Point3(-1, 0, 0), 1e-12);
    ExpectPoint(out.GetZDirection(), Point3(0, 0, 1), 1e-12);
    // A frame composed with the world frame is itself.
    ASSERT_EQ(ComposeAxisPlacement(a, RkgAxis2Placement(), out), 0);
    // The tolerance of 0 is intended: composing with the world frame must not add any rounding.
    ExpectPoint(out.GetOrigin(), a.GetOrigin(), 0.0);
    ExpectPoint(out.GetXDirection(), a.GetXDirection(), 0.0);

    // Z is recomputed from the moved X and Y, also for a mirror.
    RkgAxis2Placement mirror;
    // X cross Y is (0, 0, -1) here, but Z is given as (0, 0, 1), so the frame is left-handed and
    // the transformation built from it mirrors x.
    mirror.SetFrame(Point3(0, 0, 0), Point3(-1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    // A copy, because the call below changes the placement in place.
    RkgAxis2Placement frame = a;
    TransformAxisPlacementData(frame, RkgTransformation(mirror));
    ExpectPoint(frame.GetOrigin(), Point3(-1, 2, 3), 1e-12);
    ExpectPoint(frame.GetXDirection(), Point3(-1, 0, 0), 1e-12);
    // Moving Z through the mirror would leave it at (0, 0, 1). Taking it from the moved axes, (-1,
    // 0, 0) cross (0, 1, 0), gives (0, 0, -1) and keeps the result right-handed.
    ExpectPoint(frame.GetZDirection(), Point3(0, 0, -1), 1e-12);
}

}  // namespace

// ---------------------------------------------------------------------------
// Sides projected through the installed UV-curve service.

TEST_F(XKFaceAnalyses, ProjectedSidesDecideTheIsoTest) {
    const Box2 inner(Point2(0.2, 0.1), Point2(0.8, 0.6));
    // Declared outside the blocks, so that it covers every projection in this test.
    ProjectionGuard guard;
    {
        SCOPED_TRACE("four projected UV lines: iso, the set holding them");
        // One answer for each side, in coedge order. Assigning the queue also drops whatever an
        // earlier block left in it.
        QueuedProjection::Queue() = BoxSides(inner);
        XKUVCurveSet sides;
        std::int32_t indices[4] = {9, 9, 9, 9};
        EXPECT_TRUE(TestIsoFaceSides(nullptr, QuadOn(FlatPatch(), inner, false).face, sides, indices, nullptr));
        ASSERT_EQ(sides.size, 1u);
        ASSERT_EQ(sides.data[0].size, 4u);
        // The coedges had no UV curves, so the projected ones are handed to the caller through the
        // set.
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_FALSE(sides.data[0].data[k].IsNull()) << "side " << k;
        }
        // umin, vmin, umax, vmax: sides 3, 0, 1, 2 of the box.
        EXPECT_EQ(indices[0], 3);
        EXPECT_EQ(indices[1], 0);
        EXPECT_EQ(indices[2], 1);
        EXPECT_EQ(indices[3], 2);
    }
    {
        SCOPED_TRACE("the first side projected in two pieces: no iso face, no indices");
        auto queue = BoxSides(inner);
        const Point2 middle(0.5, inner.min.y);
        // The two pieces lie end to end on v = 0.1 and together cover the whole side. The geometry
        // would pass, so it is the number of pieces that rules the face out.
        queue[0] = {UVLine(inner.min, middle), UVLine(middle, Point2(inner.max.x, inner.min.y))};
        QueuedProjection::Queue() = queue;
        XKUVCurveSet sides;
        std::int32_t indices[4] = {9, 9, 9, 9};
        EXPECT_FALSE(TestIsoFaceSides(nullptr, QuadOn(FlatPatch(), inner, false).face, sides, indices, nullptr));
        for (std::int32_t index : indices) {
            EXPECT_EQ(index, -1);
        }
    }
}

TEST_F(XKFaceAnalyses, UVBoxOfProjectedAndMissingCurves) {
    const Box2 inner(Point2(0.2, 0.1), Point2(0.8, 0.6));
    ProjectionGuard guard;
    {
        SCOPED_TRACE("open surface, every side projected: the box of the projections, the set holding them");
        QueuedProjection::Queue() = BoxSides(inner);
        Quad q = QuadOn(FlatPatch(), inner, false);
        XKUVCurveSet curves;
        Box2 out;
        // The same face without a projection is refused in the fallback test above; with all four
        // sides projected it succeeds and gives its own box rather than the domain.
        EXPECT_EQ(ComputeFaceUVBoxAndCurves(context, q.face, out, curves, nullptr), 0u);
        ExpectBox(out, inner);
        ASSERT_EQ(curves.size, 1u);
        ASSERT_EQ(curves.data[0].size, 4u);
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_FALSE(curves.data[0].data[k].IsNull()) << "side " << k;
        }
    }
    {
        SCOPED_TRACE("a projection in two pieces: refused, the domain handed out");
        auto queue = BoxSides(inner);
        const Point2 middle(0.5, inner.min.y);
        queue[0] = {UVLine(inner.min, middle), UVLine(middle, Point2(inner.max.x, inner.min.y))};
        QueuedProjection::Queue() = queue;
        Quad q = QuadOn(FlatPatch(), inner, false);
        XKUVCurveSet curves;
        Box2 out;
        EXPECT_EQ(ComputeFaceUVBoxAndCurves(context, q.face, out, curves, nullptr), 0xFFFFFFFFu);
        // The box is the surface's domain, not a union of the sides projected so far.
        ExpectBox(out, Box2(Point2(0, 0), Point2(1, 1)));
    }
    {
        // A face short of one UV curve has not all of them: on a closed
        // surface that is the refusal of the projecting branch, not 200.
        SCOPED_TRACE("closed surface, one coedge without its UV curve");
        // All four answers are ready, so the refusal cannot come from a missing projection, and
        // the count below shows whether one was asked for.
        QueuedProjection::Queue() = BoxSides(inner);
        Quad q = QuadOn(Tube(), inner, true);
        q.coedges[2]->SetCurveUV(nullptr);
        XKUVCurveSet curves;
        Box2 out;
        EXPECT_EQ(ComputeFaceUVBoxAndCurves(context, q.face, out, curves, nullptr), 0xFFFFFFFFu);
        // Each projection would take an entry from the queue, so four left over means that the
        // closed surface was refused first.
        EXPECT_EQ(QueuedProjection::Queue().size(), 4u) << "nothing projected";
    }
}
