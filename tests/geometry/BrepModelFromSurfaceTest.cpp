/*
 * Checks the topology that the model factories build from a bare surface, from a surface with 3D
 * and UV boundary curves, and from ready B-rep data. A factory returns a status and a raw pointer;
 * the test checks the status first, then lets a counted pointer take the model over. From there
 * the tests go from the B-rep data to its face, loops, coedges, edges and vertices, and compare
 * pointers to tell shared geometry from cloned geometry. The curve lists hold plain pointers, so
 * the curves have to outlive the factory call that reads them. The last test asks models and plane
 * items for the one surface that all their faces share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "base/RkTypeIds.h"
#include "geometry/GeometryTestSupport.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "support/TopologyBuilders.h"
#include "tessellation/TessSettings.h"
#include "topology/RkVertex.h"

using namespace palvex::test;

namespace {

using ModelPtr = RkgCountedPtr<RkBrepModel>;
using CurveList = RkgArray<RkgCurve*>;

// The counted pointer releases the model at the end of the scope, also when a failing ASSERT
// leaves the test early. Call it once per model, after the status check.
ModelPtr Adopt(RkBrepModel* made) { return ModelPtr(made); }

// The pieces must be given in path order. EXPECT is used because ASSERT cannot return from a
// function with a result, so after a failure the caller may get an empty pointer.
CurvePtr Composite(std::initializer_list<CurvePtr> pieces, std::uint32_t dimension) {
    RkgArray<CurvePtr> segments;
    for (const CurvePtr& piece : pieces) {
        segments.Append(piece);
    }
    CurvePtr composite;
    EXPECT_EQ(MakeCompositeCurve(segments, true, nullptr, dimension, composite), 0);
    return composite;
}

// Each piece starts where the one before it ends and the last returns to the origin, so three
// pieces make three junctions and no free end.
CurvePtr Triangle() {
    return Composite({Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3), Segment(Point3(1, 0, 0), Point3(0, 1, 0), 3),
                      Segment(Point3(0, 1, 0), Point3(0, 0, 0), 3)},
                     3);
}

// The list stores raw pointers and keeps nothing alive. It takes addresses of counted pointers
// that the caller holds in variables, and those must live as long as the list is in use.
CurveList ListOf(std::initializer_list<const CurvePtr*> curves) {
    CurveList list;
    for (const CurvePtr* curve : curves) {
        list.Append(curve->GetPointer());
    }
    return list;
}

// The reference points into the model, so it is valid while the model lives. There must be at
// least one face, as the index is not checked here.
const RkFace& OnlyFace(const RkBrepModel& model) { return *model.GetBrepData()->GetFace(0); }

}  // namespace

TEST(RkBrepModelFromSurface, AnUntrimmedFaceInAContextByTheSurfaceKind) {
    // Two by two control points, with the second coordinate running fastest. The last point is
    // lifted to z = 1, so the patch is not flat and cannot pass for a plane.
    const RkgArray<Point3> net = [] {
        RkgArray<Point3> points;
        for (const Point3& p : {Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(1, 1, 1)}) {
            points.Append(p);
        }
        return points;
    }();
    // Two points per direction at degree 1 need 2 + 1 + 1 = 4 knots. The doubled ends make the
    // patch start and end on its corner points. The same knots serve both directions.
    RkgArray<double> knots;
    for (double k : {0.0, 0.0, 1.0, 1.0}) {
        knots.Append(k);
    }
    SurfacePtr patch;
    ASSERT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, knots, knots, 1, 1, patch), 0);
    struct Case {
        const char* name;
        SurfacePtr surface;
        std::uint8_t behaviour;
    };
    for (const Case& c : {Case{"B-spline surface", patch, 0}, Case{"plane", Plane(), 8}}) {
        // The out pointer starts as a non-null address that is never read through. It shows that
        // the factory writes the pointer itself, and Adopt is reached only after status 0.
        RkBrepModel* made = reinterpret_cast<RkBrepModel*>(&made);
        ASSERT_EQ(RkBrepModel::CreateFromSurface(c.surface.GetPointer(), made), 0u) << c.name;
        const ModelPtr model = Adopt(made);
        // The call takes no behaviour argument, so the value follows from the kind of surface: 0
        // for the B-spline patch, 8 for the plane.
        EXPECT_EQ(model->GetBrepData()->Behaviour(), c.behaviour) << c.name;
        EXPECT_EQ(model->GetSourceType(), 1000057u) << c.name;
        EXPECT_EQ(model->FaceCount(), 1u) << c.name;
        // The face refers to the very surface passed in, not to a copy, and an untrimmed face has
        // no loops at all.
        EXPECT_EQ(OnlyFace(*model).Surface().GetPointer(), c.surface.GetPointer()) << c.name;
        EXPECT_EQ(OnlyFace(*model).Loops().size, 0u) << c.name;
    }
}

TEST(RkBrepModelFromSurface, ACompositeTriangleGivesOneLoopOfThreeJunctions) {
    const SurfacePtr plane = Plane();
    const CurvePtr triangle = Triangle();
    const CurveList boundaries = ListOf({&triangle});
    RkBrepModel* made = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBoundaries(plane.GetPointer(), &boundaries, nullptr, false, 15, made), 0u);
    const ModelPtr model = Adopt(made);
    EXPECT_EQ(model->GetSourceType(), 1000058u);
    // Here the caller gives the behaviour, and it is stored as passed.
    EXPECT_EQ(model->GetBrepData()->Behaviour(), 15);
    const RkFace& face = OnlyFace(*model);
    EXPECT_EQ(face.GetOuterLoopIndex(), 0);
    ASSERT_EQ(face.Loops().size, 1u);
    const RkLoop& loop = *face.Loops().data[0];
    ASSERT_EQ(loop.CoEdges().size, 3u);
    const auto& segments = static_cast<const RkgCompositeCurve&>(*triangle).GetSegments();
    // Corner k is where segment k starts, in loop order.
    const Point3 corners[3] = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)};
    std::set<const RkVertex*> vertices;
    for (std::uint32_t k = 0; k < 3; ++k) {
        const RkCoEdge& coedge = *loop.CoEdges().data[k];
        EXPECT_EQ(coedge.GetOrientationWithLoop(), 1) << k;
        // Segments of a composite are shared with the edges, unlike a plain boundary curve, which
        // the circle test finds cloned.
        EXPECT_EQ(coedge.Edge()->Curve().GetPointer(), segments.data[k].GetPointer()) << k << ": the segment shared";
        EXPECT_FALSE(coedge.CurveUV()) << k;
        const RkgCountedPtr<RkVertex> start = coedge.Edge()->StartVertex();
        ASSERT_TRUE(start) << k;
        ASSERT_EQ(start->GetType(), kRkMultipleVertexType) << k;
        // A junction's vertex keeps both ends that meet there: the end of the previous edge and
        // the start of this one. They coincide here, so the spread between them, and with it the
        // tolerance, is practically zero.
        const RkgArray<Point3>& points = start->Points();
        ASSERT_EQ(points.size, 2u) << k;
        ExpectPointNear(points.data[0], corners[k]);
        ExpectPointNear(points.data[1], corners[k]);
        EXPECT_LT(start->SquaredTolerance(), 1e-24) << k << ": spread 0";
        // Adding 2 modulo 3 steps back by one, so for k = 0 this is coedge 2. Its edge must end on
        // the same vertex object, not merely at the same place.
        EXPECT_EQ(loop.CoEdges().data[(k + 2) % 3]->Edge()->EndVertex().GetPointer(), start.GetPointer()) << k;
        vertices.insert(start.GetPointer());
    }
    // Three different vertices, with the neighbour check above, prove a closed ring and rule out
    // one vertex shared by all.
    EXPECT_EQ(vertices.size(), 3u);
}

// With a single closed edge, the previous edge at the junction is the edge itself. Start and end
// are one vertex, which still holds two points, both at (1, 0, 0), where the circle begins and
// ends.
TEST(RkBrepModelFromSurface, AClosedCircleEndsOnItsOwnVertex) {
    CurvePtr circle;
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 1.0, circle), 0);
    const CurveList boundaries = ListOf({&circle});
    RkBrepModel* made = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBoundaries(Plane().GetPointer(), &boundaries, nullptr, false, 8, made), 0u);
    const ModelPtr model = Adopt(made);
    const RkFace& face = OnlyFace(*model);
    EXPECT_EQ(face.GetOuterLoopIndex(), 0) << "one loop";
    ASSERT_EQ(face.Loops().data[0]->CoEdges().size, 1u);
    const RkEdge& edge = *face.Loops().data[0]->CoEdges().data[0]->Edge();
    EXPECT_NE(edge.Curve().GetPointer(), circle.GetPointer()) << "a plain boundary is cloned";
    ASSERT_TRUE(edge.StartVertex());
    EXPECT_EQ(edge.StartVertex().GetPointer(), edge.EndVertex().GetPointer());
    const RkgArray<Point3>& points = edge.StartVertex()->Points();
    ASSERT_EQ(points.size, 2u);
    ExpectPointNear(points.data[0], Point3(1, 0, 0), 1e-9);
    ExpectPointNear(points.data[1], Point3(1, 0, 0), 1e-9);
}

TEST(RkBrepModelFromSurface, LoopsForTheDomainAndEachBoundary) {
    const SurfacePtr plane = Plane();
    // The sides differ in length, 4 by 3, so swapped parameter directions would show in the corner
    // checks.
    ASSERT_EQ(plane->SetUVDomain(Box2(Point2(0, 0), Point2(4, 3))), 0);
    const CurvePtr first = Segment(Point3(1, 1, 0), Point3(2, 1, 0), 3);
    const CurvePtr second = Segment(Point3(1, 2, 0), Point3(2, 2, 0), 3);
    const CurvePtr firstUV = Segment(Point3(1, 1, 0), Point3(2, 1, 0), 2);
    const CurvePtr secondUV = Segment(Point3(1, 2, 0), Point3(2, 2, 0), 2);
    // The 3D and UV lists belong together by position: entry i of one is the same boundary as
    // entry i of the other.
    const CurveList boundaries = ListOf({&first, &second});
    const CurveList parameterCurves = ListOf({&firstUV, &secondUV});
    struct Case {
        const char* name;
        const CurveList* curves3d;
        const CurveList* curvesUV;
        bool withDomain;
        std::uint8_t behaviour;
        std::uint32_t loops;
        std::int16_t outerLoop;
        bool computed;
    };
    // With two loops, bit 0 of the behaviour decides. 9 has it set, so loop 0 is taken as outer; 8
    // has it clear, so the orientations are computed. A single loop is outer even with 8, and
    // nothing is computed.
    const Case cases[] = {
        {"domain alone", nullptr, nullptr, true, 8, 1, 0, false},
        {"two boundaries, bit 0", &boundaries, nullptr, false, 9, 2, 0, false},
        // The loop orientations run (their polygons fail, so no loop is
        // named outer); they set the stripe tessellator from the context.
        {"two boundaries, computed", &boundaries, nullptr, false, 8, 2, -1, true},
        {"domain and two paired boundaries", &boundaries, &parameterCurves, true, 9, 3, 0, false},
    };
    constexpr double kMarker = 0.0002;
    for (const Case& c : cases) {
        // The granularity is shared state that a computed case changes, so the marker is set again
        // for every case.
        SetTessGranularity(kMarker);
        RkBrepModel* made = nullptr;
        ASSERT_EQ(RkBrepModel::CreateFromBoundaries(plane.GetPointer(), c.curves3d, c.curvesUV, c.withDomain,
                                                    c.behaviour, made),
                  0u)
            << c.name;
        const ModelPtr model = Adopt(made);
        const RkFace& face = OnlyFace(*model);
        ASSERT_EQ(face.Loops().size, c.loops) << c.name;
        EXPECT_EQ(face.GetOuterLoopIndex(), c.outerLoop) << c.name;
        const double contextGranularity = std::min(model->GetBrepData()->TopoContext()->GetGranularity(), 0.001);
        // If both values were equal, the next check could not tell a computed case from one that
        // left the marker alone.
        ASSERT_NE(contextGranularity, kMarker);
        EXPECT_EQ(*GetTessGranularity(), c.computed ? contextGranularity : kMarker) << c.name;
        // The domain rectangle takes loop 0 and moves the boundaries up by one: in the last case
        // they are loops 1 and 2 of three.
        const std::uint32_t firstBoundary = c.withDomain ? 1 : 0;
        if (c.withDomain) {
            const RkLoop& rectangle = *face.Loops().data[0];
            ASSERT_EQ(rectangle.CoEdges().size, 4u) << c.name;
            // The first corner is repeated at the end, so side k runs from corner k to corner k +
            // 1 without wrapping, counterclockwise around the domain.
            const double corners[5][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
            for (std::uint32_t k = 0; k < 4; ++k) {
                const RkCoEdge& side = *rectangle.CoEdges().data[k];
                // The rectangle's sides exist in parameter space only; a boundary loop has a 3D
                // curve and gains a UV curve just when a UV list was given.
                EXPECT_FALSE(side.Curve3d()) << c.name;
                ASSERT_TRUE(side.CurveUV()) << c.name;
                EXPECT_EQ(side.GetOrientationUV(), 1) << c.name;
                Point3 start, end;
                const Interval range = side.CurveUV()->GetInterval();
                ASSERT_EQ(side.CurveUV()->EvaluatePoint(range.min, nullptr, 0, start), 0);
                ASSERT_EQ(side.CurveUV()->EvaluatePoint(range.max, nullptr, 0, end), 0);
                ExpectPointNear(start, Point3(corners[k][0], corners[k][1], 0));
                ExpectPointNear(end, Point3(corners[k + 1][0], corners[k + 1][1], 0));
            }
        }
        for (std::uint32_t i = firstBoundary; i < c.loops; ++i) {
            const RkCoEdge& coedge = *face.Loops().data[i]->CoEdges().data[0];
            EXPECT_TRUE(coedge.Curve3d()) << c.name << " loop " << i;
            EXPECT_EQ(static_cast<bool>(coedge.CurveUV()), c.curvesUV != nullptr) << c.name << " loop " << i;
        }
    }
}

TEST(RkBrepModelFromSurface, MismatchedOrRefusedBoundaries) {
    const SurfacePtr plane = Plane();
    const CurvePtr triangle = Triangle();
    const CurvePtr pairUV = Composite({Segment(Point3(0, 0, 0), Point3(1, 0, 0), 2),
                                       Segment(Point3(1, 0, 0), Point3(0, 0, 0), 2)},
                                      2);
    const CurveList boundaries = ListOf({&triangle});
    const CurveList fewerPieces = ListOf({&pairUV});
    RkBrepModel* made = nullptr;
    // A differing number of pieces is not an error. The model is built, but all three coedges go
    // without UV curves; the two pieces that exist are not handed to the first two.
    ASSERT_EQ(RkBrepModel::CreateFromBoundaries(plane.GetPointer(), &boundaries, &fewerPieces, false, 9, made), 0u);
    const ModelPtr model = Adopt(made);
    const RkLoop& loop = *OnlyFace(*model).Loops().data[0];
    ASSERT_EQ(loop.CoEdges().size, 3u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(loop.CoEdges().data[k]->CurveUV()) << k << ": two UV pieces for three coedges";
    }

    const CurvePtr line3d = Line3d();
    const CurveList notParameterCurves = ListOf({&line3d});
    // The null follows a valid curve, so the refusal comes even though the first entry is good.
    CurveList withNull = ListOf({&triangle});
    withNull.Append(nullptr);
    struct Case {
        const char* name;
        const CurveList* curves3d;
        const CurveList* curvesUV;
        std::uint32_t status;
    };
    const Case cases[] = {
        {"a UV-only 3D line", nullptr, &notParameterCurves, 0xFFFFFFFF},
        {"a null 3D boundary", &withNull, nullptr, 200},
        {"a null UV boundary", &boundaries, &withNull, 200},
    };
    for (const Case& c : cases) {
        // A refused call must reset the pointer to null, which the non-null start value makes
        // visible.
        RkBrepModel* refused = reinterpret_cast<RkBrepModel*>(&made);
        EXPECT_EQ(RkBrepModel::CreateFromBoundaries(plane.GetPointer(), c.curves3d, c.curvesUV, false, 9, refused),
                  c.status)
            << c.name;
        EXPECT_EQ(refused, nullptr) << c.name;
    }
}

TEST(RkBrepModelFromSurface, TheCommonSurfaceOfEveryFaceReference) {
    // Surfaces are compared by identity. A null answer covers both differing surfaces and a model
    // without faces, so callers cannot tell the two apart from it.
    const SurfacePtr shared = Plane(), other = Plane(1.0);
    const ContextPtr context(new RkTopoContext);
    struct Case {
        const char* name;
        BrepPtr data;
        RkgSurface* expected;
    };
    const Case cases[] = {
        {"three faces on one surface",
         Brep(context, {Face(shared.GetPointer()), Face(shared.GetPointer()), Face(shared.GetPointer())}, 0),
         shared.GetPointer()},
        {"two surfaces", Brep(context, {Face(shared.GetPointer()), Face(other.GetPointer())}, 0), nullptr},
        {"no face", Brep(context, std::initializer_list<ConnexPtr>{}), nullptr},
    };
    for (const Case& c : cases) {
        {
            // Any B-rep model answers it, not only a plane item.
            RkBrepModel* made = nullptr;
            ASSERT_EQ(RkBrepModel::CreateFromBrepData(c.data.GetPointer(), 0, made), 0u) << c.name;
            const RkgCountedPtr<RkBrepModel> model(made);
            EXPECT_EQ(model->FindCommonSurface(), c.expected) << c.name;
            EXPECT_EQ(model->GetCommonSurface(), c.expected) << c.name;
        }
        const RkgCountedPtr<RkPlane> plane(new RkPlane(c.data));
        EXPECT_EQ(plane->GetSingleSurface(), c.expected) << c.name;
        EXPECT_EQ(plane->GetCommonSurface(), c.expected) << c.name;
    }
    // Items built without B-rep data answer null as well.
    EXPECT_EQ(RkBrepModel().FindCommonSurface(), nullptr) << "no data";
    EXPECT_EQ(RkPlane().GetCommonSurface(), nullptr) << "no data";
}
