// B-rep data through the kit and back: UV curves of every coedge made by
// the kit, and a recreation into a new context.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwRecreation.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/KitBridgeBuilders.h"
#include "support/ToleranceBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace rkeval {
namespace {

using namespace palvex::test;

using KitRecreationTest = KitSession;

// Projects p onto the line through a and b and clamps the parameter to 0..1, so a point past an
// end is measured to that end: p = (3, 0, 0) against (0, 0, 0)-(2, 0, 0) gives t = 6 / 4 = 1.5,
// clamped to 1, and a distance of 1. A segment of zero length takes t = 0 and gives the distance
// to a.
double DistanceToSegment(const Point3& p, const Point3& a, const Point3& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double length2 = dx * dx + dy * dy + dz * dz;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / length2 : 0.0;
    t = std::fmin(1.0, std::fmax(0.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy), p.z - (a.z + t * dz));
}

// Every coedge of a planar B-rep with straight edges: its UV curve is
// straight and its image on the face's surface lies on the edge.
void ExpectStraightUVCurvesOnTheEdges(RkBrepData& data, double tolerance) {
    RkgArray<RkFace*> faces;
    // A failing ASSERT returns from this helper alone; the calling test goes on with its next
    // statement.
    ASSERT_EQ(data.GetFaces(faces, nullptr), 0);
    ASSERT_GT(faces.size, 0U);
    // Counts the visited coedges, because loops that came back empty would run no check and let
    // the helper pass.
    std::uint32_t coedges = 0;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        const RkFace& face = *faces.data[f];
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            const RkLoop& loop = *face.Loops().data[l];
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                const RkCoEdge& coedge = *loop.CoEdges().data[c];
                ++coedges;
                const RkgCurve* uv = coedge.CurveUV().GetPointer();
                ASSERT_NE(uv, nullptr) << "face " << f << " coedge " << c;
                Point3 a, b;
                ASSERT_EQ(coedge.GetEdgeCurveEndPoints(a, b), 0);
                const Interval range = uv->GetInterval();
                Point3 q[5];
                for (int k = 0; k < 5; ++k) {
                    // Samples at 0, 1/4, 1/2, 3/4 and the whole of the range. The product with the
                    // double comes before the division, so no integer division cuts the fraction
                    // to 0.
                    ASSERT_EQ(uv->EvaluatePoint(range.min + (range.max - range.min) * k / 4, nullptr, 0, q[k]), 0);
                    Point3 onSurface;
                    ASSERT_EQ(face.Surface()->Evaluate(Point2(q[k].x, q[k].y), 0, nullptr, 0, &onSurface), 0);
                    // Measured to the segment, not to its endless line, so an image running past
                    // an end of the edge fails too.
                    EXPECT_LE(DistanceToSegment(onSurface, a, b), tolerance);
                }
                for (int k = 1; k < 4; ++k) {
                    // Twice the signed area of the triangle q0, q4, qk, which is zero when the
                    // sample lies on the chord. The two ends are skipped as they give zero by
                    // construction.
                    const double cross = (q[4].x - q[0].x) * (q[k].y - q[0].y) - (q[4].y - q[0].y) * (q[k].x - q[0].x);
                    EXPECT_NEAR(cross, 0.0, 1e-9);
                }
            }
        }
    }
    // Six faces of four coedges, 6 * 4 = 24, which ties the helper to the cube; another solid
    // needs its own count.
    EXPECT_EQ(coedges, 24U);
}

// The side face of ClosedCylinder (radius 1, height 2, angle in degrees
// along u): each circle's UV curve is the line v = its height over the
// whole turn, each seam coedge a line u = 0 or u = 360 over the height,
// and every sample maps onto its 3D edge.
void ExpectCylinderSideIsoLines(RkBrepData& data) {
    RkgArray<RkFace*> faces;
    ASSERT_EQ(data.GetFaces(faces, nullptr), 0);
    ASSERT_EQ(faces.size, 3U);
    const RkFace* side = nullptr;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        // The side is told from the caps by its topology: one loop of four coedges, the two
        // circles and the seam taken twice. The order of the faces does not matter.
        if (faces.data[f]->Loops().size == 1 && faces.data[f]->Loops().data[0]->CoEdges().size == 4) side = faces.data[f];
    }
    ASSERT_NE(side, nullptr);
    const RkLoop& loop = *side->Loops().data[0];
    int circles[2] = {0, 0};
    int seams[2] = {0, 0};
    for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
        const RkCoEdge& coedge = *loop.CoEdges().data[c];
        const RkgCurve* uv = coedge.CurveUV().GetPointer();
        ASSERT_NE(uv, nullptr) << "coedge " << c;
        Point3 a, b;
        ASSERT_EQ(coedge.GetEdgeCurveEndPoints(a, b), 0);
        // A seam runs the full height, so its ends differ by 2 in z; a circle starts and ends at
        // one height and differs by 0.
        const bool seam = std::fabs(a.z - b.z) > 1.0;
        const Interval range = uv->GetInterval();
        // The bounds start far outside the domain, so the first sample replaces all four.
        // Comparing extremes makes the checks independent of the direction in which the UV curve
        // runs.
        double lowU = 1e300, highU = -1e300, lowV = 1e300, highV = -1e300;
        for (int k = 0; k <= 8; ++k) {
            Point3 q;
            ASSERT_EQ(uv->EvaluatePoint(range.min + (range.max - range.min) * k / 8, nullptr, 0, q), 0);
            lowU = std::fmin(lowU, q.x);
            highU = std::fmax(highU, q.x);
            lowV = std::fmin(lowV, q.y);
            highV = std::fmax(highV, q.y);
            Point3 onSurface;
            ASSERT_EQ(side->Surface()->Evaluate(Point2(q.x, q.y), 0, nullptr, 0, &onSurface), 0);
            if (seam) {
                // u = 0 and u = 360 are the same line in space, so this check cannot tell the two
                // seam coedges apart; the bounds of u below do.
                EXPECT_NEAR(onSurface.x, 1.0, 1e-6) << "coedge " << c;
                EXPECT_NEAR(onSurface.y, 0.0, 1e-6) << "coedge " << c;
            } else {
                EXPECT_NEAR(std::hypot(onSurface.x, onSurface.y), 1.0, 1e-6) << "coedge " << c;
                EXPECT_NEAR(onSurface.z, a.z, 1e-6) << "coedge " << c;
            }
        }
        if (seam) {
            EXPECT_NEAR(highU - lowU, 0.0, 1e-6) << "coedge " << c;
            EXPECT_NEAR(lowV, 0.0, 1e-6) << "coedge " << c;
            EXPECT_NEAR(highV, 2.0, 1e-6) << "coedge " << c;
            // Slot 0 counts the seam at u = 0, slot 1 the one at u = 360. Two coedges on the same
            // side would give {2, 0} and fail at the end.
            if (std::fabs(lowU) < 1e-6) ++seams[0];
            if (std::fabs(lowU - 360.0) < 1e-6) ++seams[1];
        } else {
            EXPECT_NEAR(highV - lowV, 0.0, 1e-6) << "coedge " << c;
            EXPECT_NEAR(lowV, a.z, 1e-6) << "coedge " << c;
            EXPECT_NEAR(lowU, 0.0, 1e-6) << "coedge " << c;
            EXPECT_NEAR(highU, 360.0, 1e-6) << "coedge " << c;
            ++circles[a.z > 1.0 ? 1 : 0];
        }
    }
    EXPECT_EQ(circles[0], 1);
    EXPECT_EQ(circles[1], 1);
    EXPECT_EQ(seams[0], 1);
    EXPECT_EQ(seams[1], 1);
}

TEST_F(KitRecreationTest, CubeWithThreeDCurvesOnlyGetsStraightUVCurves) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    // Confirms the starting state: with UV curves already there, the check after the call would
    // prove nothing.
    ASSERT_FALSE(cube.data->HasUVCurves());
    ASSERT_EQ(ComputeUVTrimCurves(cube.data.GetPointer(), 0), 0);
    EXPECT_TRUE(cube.data->HasUVCurves());
    ExpectStraightUVCurvesOnTheEdges(*cube.data, 1e-6);
}

TEST_F(KitRecreationTest, BrepDataComputeUVCurvesGoesThroughTheKit) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    ASSERT_EQ(cube.data->ComputeUVCurves(0), 0);
    EXPECT_TRUE(cube.data->HasUVCurves());
    ExpectStraightUVCurvesOnTheEdges(*cube.data, 1e-6);
}

TEST_F(KitRecreationTest, CylinderWithThreeDCurvesOnlyGetsIsoLinesOnItsSide) {
    SolidFixture cylinder = ClosedCylinder();
    MarkFirstLoopsOuter(*cylinder.data);
    ASSERT_FALSE(cylinder.data->HasUVCurves());
    ASSERT_EQ(ComputeUVTrimCurves(cylinder.data.GetPointer(), 0), 0);
    EXPECT_TRUE(cylinder.data->HasUVCurves());
    ExpectCylinderSideIsoLines(*cylinder.data);
}

TEST_F(KitRecreationTest, BrepDataComputeUVCurvesOnTheCylinderGoesThroughTheKit) {
    SolidFixture cylinder = ClosedCylinder();
    MarkFirstLoopsOuter(*cylinder.data);
    ASSERT_EQ(cylinder.data->ComputeUVCurves(0), 0);
    EXPECT_TRUE(cylinder.data->HasUVCurves());
    ExpectCylinderSideIsoLines(*cylinder.data);
}

// The rebuilt topology checks 6 in every row (a vertex off the ends of the
// curves that meet there); the answer is 0 exactly when every coedge still
// has its UV curve, which the repairing check (flag set) takes from a coedge
// whose UV ends miss their vertices while its 3D curve meets them.
TEST_F(KitRecreationTest, RebuiltTopologyCheckingSixAnswersZeroOnlyWithEveryUVCurve) {
    struct Case {
        const char* name;
        bool withUVCurves;  // else 3D curves only, and a corner moves
        std::uint8_t flag;
        // Also decides the HasUVCurves check below: 0 goes with a full set of UV curves, -1 with
        // one missing.
        std::int32_t expected;
        std::uint32_t checkAfter;
    };
    const Case cases[] = {
        {"a corner off its 3D curve ends", false, 0, 0, 6},
        {"a UV curve off its vertices", true, 0, 0, 6},
        {"a UV curve off its vertices, repairing check", true, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture cube = UnitCube(c.withUVCurves);
        MarkFirstLoopsOuter(*cube.data);
        const auto corners = GiveCornerVertices(cube);
        const double tolerance = cube.context->GetTolerance();
        if (c.withUVCurves) {
            RkCoEdge* coedge = cube.faces[0]->Loops()[0]->CoEdges()[0].GetPointer();
            const Interval range = coedge->CurveUV()->GetInterval();
            Point3 a, b;
            ASSERT_EQ(coedge->CurveUV()->EvaluatePoint(range.min, nullptr, 0, a), 0);
            ASSERT_EQ(coedge->CurveUV()->EvaluatePoint(range.max, nullptr, 0, b), 0);
            // Replaces the curve by a segment between its own ends, both raised by 10 tolerances
            // in v. The 3D curve and the vertices stay put, which is the case the repairing check
            // acts on.
            coedge->SetCurveUV(
                Segment(Point3(a.x, a.y + 10 * tolerance, 0), Point3(b.x, b.y + 10 * tolerance, 0), 2).GetPointer());
        } else {
            Point3 p;
            corners[0]->Point(p);
            // Moves the vertex but not the curves that meet there, so their 3D ends now miss it by
            // 10 tolerances.
            corners[0]->SetPoint(Point3(p.x + 10 * tolerance, p.y, p.z));
        }
        // Kept as an address to compare with; the call replaces the connex, so it must not be
        // followed afterwards.
        const RkConnex* before = cube.data->Connexes()[0].GetPointer();
        const std::int32_t status = ComputeUVTrimCurves(cube.data.GetPointer(), c.flag);
        EXPECT_EQ(status, c.expected);
        // Rebuilt from the kit, whatever the answer.
        EXPECT_NE(cube.data->Connexes()[0].GetPointer(), before);
        EXPECT_EQ(cube.data->HasUVCurves(), c.expected == 0);
        EXPECT_EQ(cube.data->CheckValidity(0), c.checkAfter);
    }
}

TEST_F(KitRecreationTest, DataWithoutContextIsRefused) {
    // A null pointer gives no context to work with, and the answer is an exception, not a status.
    EXPECT_THROW((void)ComputeUVTrimCurves(nullptr, 0), RkStrongAssertFailed);
}

TEST_F(KitRecreationTest, RecreationGivesNewDataInACopiedContext) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    // Cleared on purpose: the new context is expected to have the bit set, so copying it unchanged
    // would fail, while the tolerance has to match.
    cube.context->SetBehaviourBit0(false);
    const RkConnex* connex = cube.data->Connexes().data[0].GetPointer();
    RkgCountedPtr<RkBrepData> made;
    ASSERT_EQ(RecreateThroughKit(cube.data.GetPointer(), &made), 0);
    ASSERT_NE(made.GetPointer(), nullptr);
    ASSERT_NE(made->TopoContext().GetPointer(), nullptr);
    EXPECT_NE(made->TopoContext().GetPointer(), cube.context.GetPointer());
    EXPECT_TRUE(made->TopoContext()->IsBehaviourBit0Set());
    EXPECT_FALSE(cube.context->IsBehaviourBit0Set());
    EXPECT_DOUBLE_EQ(made->TopoContext()->GetTolerance(), cube.context->GetTolerance());
    RkgArray<RkFace*> faces;
    ASSERT_EQ(made->GetFaces(faces, nullptr), 0);
    EXPECT_EQ(faces.size, 6U);
    // The input keeps its own topology.
    EXPECT_EQ(cube.data->Connexes().data[0].GetPointer(), connex);
    EXPECT_FALSE(cube.data->HasUVCurves());
    // A failed conversion leaves the counted pointer as it was.
    const RkBrepData* before = made.GetPointer();
    RkBrepData* empty = nullptr;
    // Null data is answered here with a nonzero status, where ComputeUVTrimCurves throws. made
    // still holds the earlier result, so clearing the output before converting would be noticed.
    EXPECT_NE(RecreateThroughKit(empty, &made), 0);
    EXPECT_EQ(made.GetPointer(), before);
}

}  // namespace
}  // namespace rkeval
