// Trim curves on the seam of a closed surface: each use of a seam edge gets
// the UV image on its own face's side (u = 0 for one, u = period for the
// other), on the RKGEOM cylinder adapter (u in degrees) and on the
// toolkit's rational B-spline cylinder, for bands and for a closed solid.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "IwRkgAdapterSession.h"
#include "IwSurfaceFixtures.h"
#include "IwTopologyFixtures.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/topology/IwTopoExport.h"
#include "iw/topology/IwTrimCurves.h"

namespace {

using iwtopo::BrepHolder;

struct UVEnds {
    IwVector3d start, end;
};

std::vector<IwEdgeuse*> FaceUses(IwFace* face) {
    IwTA<IwEdgeuse*> uses;
    face->GetFaceuse(0)->GetEdgeuses(uses);
    return std::vector<IwEdgeuse*>(&uses[0], &uses[0] + uses.GetSize());
}

UVEnds EndsOf(const IwEdgeuse* use) {
    UVEnds e{};
    EXPECT_EQ(use->EvaluateEndPoint(true, false, e.start), 1000u);
    EXPECT_EQ(use->EvaluateEndPoint(true, true, e.end), 1000u);
    return e;
}

void DropAll(IwFace* face) {
    for (IwEdgeuse* use : FaceUses(face))
        for (IwEdgeuse* side : {use, use->GetMate()})
            if (IwCurve* c = side->ReleaseTrimCurve(); c != nullptr) c->Destroy(1);
}

struct SeamTrimCurves : iwrkg::AdapterSession {
    // The two cylinders of radius 2 about Z over z in [0, 10]; the period
    // is the length of u once around.
    IwSurface* MakeCylinder(bool adapter, double& period) {
        if (adapter) {
            period = 360.0;
            return Adapt(iwrkg::Cylinder());
        }
        period = 1.0;
        IwBSplineSurface* cylinder = nullptr;
        EXPECT_EQ(IwBSplineSurface::CreateFromKnots(&context, iwtest::Cylinder(2.0, 10.0), cylinder), 1000u);
        return cylinder;
    }
};

TEST_F(SeamTrimCurves, BandsGetTheirSeamUsesOnTheirOwnSide) {
    struct Row {
        const char* name;
        bool adapter;
        double to;  // the band's u end, in periods
        bool closed;
    };
    // Open bands that start at u = 0 have their first edge on the surface's
    // seam too: it belongs at u = 0, the face's side.
    const Row rows[] = {
        {"adapter, whole turn", true, 1.0, true},
        {"adapter, quarter from 0", true, 0.25, false},
        {"B-spline, whole turn", false, 1.0, true},
        {"B-spline, quarter from 0", false, 0.25, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        double period = 0.0;
        IwSurface* cylinder = MakeCylinder(row.adapter, period);
        ASSERT_NE(cylinder, nullptr);
        BrepHolder band(iwtopo::BuildBand(&context, cylinder, 0, row.to * period, 0, 10, row.closed, 1e-6));
        IwFace* face = band->GetFaces()[0];
        const std::vector<IwEdgeuse*> uses = FaceUses(face);
        std::vector<UVEnds> given;
        for (IwEdgeuse* use : uses) given.push_back(EndsOf(use));
        DropAll(face);

        ASSERT_EQ(face->CreateTrimCurves(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  1000u);
        const double slack = 1e-6 * period;
        for (std::size_t k = 0; k < uses.size(); ++k) {
            ASSERT_NE(uses[k]->GetTrimCurveOfPair(), nullptr) << k;
            const UVEnds made = EndsOf(uses[k]);
            EXPECT_NEAR(made.start.x, given[k].start.x, slack) << k;
            EXPECT_NEAR(made.start.y, given[k].start.y, 1e-6) << k;
            EXPECT_NEAR(made.end.x, given[k].end.x, slack) << k;
            EXPECT_NEAR(made.end.y, given[k].end.y, 1e-6) << k;
        }
        if (row.closed) {
            // The seam's two uses: one along u = period, one along u = 0.
            std::vector<double> seamU;
            for (IwEdgeuse* use : uses)
                if (use->GetEdge() == uses[1]->GetEdge()) {
                    const UVEnds e = EndsOf(use);
                    EXPECT_NEAR(e.start.x, e.end.x, slack);
                    seamU.push_back(e.start.x);
                }
            ASSERT_EQ(seamU.size(), 2u);
            EXPECT_NEAR(std::fabs(seamU[0] - seamU[1]), period, slack);
        } else {
            const UVEnds first = EndsOf(uses[3]);
            EXPECT_NEAR(first.start.x, 0.0, slack) << "the edge at u = 0 stays there";
        }
        EXPECT_EQ(band->FinalCheck(), 1000u);
    }
}

// The cylinder as a solid built without any trim curve: the band with its
// seam and two plane caps on the band's circles.
IwBrep* BareCylinderSolid(IwContext* context, IwSurface* cylinder, double period) {
    IwBrepBuilder builder;
    IwBrep* brep = builder.CreateBrep(context, 1e-6);
    EXPECT_NE(builder.BeginRegion(true, brep->GetExteriorRegion()), nullptr);
    IwShell *a = nullptr, *b = nullptr;
    EXPECT_EQ(builder.BeginShell(a, b), 1000u);
    EXPECT_NE(builder.BeginFace(2), nullptr);
    EXPECT_EQ(builder.SetFaceSurface(cylinder, {{0, period}, {0, 10}}), 1000u);
    EXPECT_NE(builder.BeginLoop(), nullptr);
    IwVector3d p0{}, p1{};
    EXPECT_EQ(cylinder->EvaluatePoint({0, 0}, p0), 1000u);
    EXPECT_EQ(cylinder->EvaluatePoint({0, 10}, p1), 1000u);
    IwVertex* bottom = builder.MakeVertex(p0, 1e-6);
    IwVertex* top = builder.MakeVertex(p1, 1e-6);
    // Kind 1 makes the 3D curves from these UV lines; the trim curves go
    // again so that the toolkit makes them all.
    auto edge = [&](IwVertex* from, IwVertex* to, IwVector2d p, IwVector2d q) {
        IwEdge* e = builder.AddEdgeuse(1, nullptr, from, to);
        EXPECT_EQ(builder.SetEdgeCurve(iwtopo::Line(context, 2, {p.x, p.y, 0}, {q.x, q.y, 0}), 1), 1000u);
        return e;
    };
    IwEdge* lower = edge(bottom, bottom, {0, 0}, {period, 0});
    IwEdge* seam = edge(bottom, top, {period, 0}, {period, 10});
    IwEdge* upper = edge(top, top, {period, 10}, {0, 10});
    EXPECT_EQ(builder.AddEdgeuse(2, seam, nullptr, nullptr), seam);
    EXPECT_EQ(builder.EndLoop(), 1000u);
    EXPECT_EQ(builder.EndFace(), 1000u);
    struct Cap {
        IwVector3d origin, x, y;
        IwEdge* circle;
    };
    for (const Cap& cap : {Cap{{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, lower}, Cap{{0, 0, 10}, {1, 0, 0}, {0, 1, 0}, upper}}) {
        EXPECT_NE(builder.BeginFace(2), nullptr);
        EXPECT_EQ(builder.SetFaceSurface(iwtopo::MakePlane(context, cap.origin, cap.x, cap.y), {{-2, 2}, {-2, 2}}),
                  1000u);
        EXPECT_NE(builder.BeginLoop(), nullptr);
        EXPECT_EQ(builder.AddEdgeuse(2, cap.circle, nullptr, nullptr), cap.circle);
        EXPECT_EQ(builder.EndLoop(), 1000u);
        EXPECT_EQ(builder.EndFace(), 1000u);
    }
    EXPECT_EQ(builder.EndShell(), 1000u);
    EXPECT_EQ(builder.EndRegion(), 1000u);
    EXPECT_EQ(builder.Finish(), 1000u);
    for (std::uint32_t i = 0; i < brep->GetFaces().GetSize(); ++i) DropAll(brep->GetFaces()[i]);
    return brep;
}

TEST_F(SeamTrimCurves, ClosedCylinderSolidGetsEveryTrimCurve) {
    for (bool adapter : {true, false}) {
        SCOPED_TRACE(adapter ? "adapter" : "B-spline");
        double period = 0.0;
        IwSurface* cylinder = MakeCylinder(adapter, period);
        ASSERT_NE(cylinder, nullptr);
        BrepHolder solid(BareCylinderSolid(&context, cylinder, period));
        ASSERT_EQ(solid->GetFaces().GetSize(), 3u);
        EXPECT_EQ(solid->FinalCheck(), 1001u) << "no trim curves yet";
        ASSERT_EQ(CreateIwBrepTrimCurves(solid.brep, 1), 1000u);
        for (std::uint32_t i = 0; i < solid->GetFaces().GetSize(); ++i)
            for (IwEdgeuse* use : FaceUses(solid->GetFaces()[i])) {
                ASSERT_NE(use->GetTrimCurveOfPair(), nullptr) << "face " << i;
                EXPECT_LE(use->GetEdge()->GetTolerance(), 1e-5) << "face " << i;
            }
        // The band's two seam uses lie a period apart.
        const std::vector<IwEdgeuse*> band = FaceUses(solid->GetFaces()[0]);
        ASSERT_EQ(band.size(), 4u);
        const UVEnds forward = EndsOf(band[1]), backward = EndsOf(band[3]);
        EXPECT_NEAR(forward.start.x, period, 1e-6 * period);
        EXPECT_NEAR(backward.start.x, 0.0, 1e-6 * period);
        EXPECT_EQ(solid->FinalCheck(), 1000u);
        IwTopoExport exported;
        ASSERT_EQ(exported.ExportBrep(*solid.brep), 1000u);
        EXPECT_EQ(exported.GetSolidCount(), 1u);
        double volume = 0.0;
        ASSERT_EQ(exported.Volume(volume), 1000u);
        // The circles are curves fitted from their UV lines: the volume is
        // the cylinder's within their fit.
        const double exact = std::acos(-1.0) * 4.0 * 10.0;
        EXPECT_NEAR(volume, exact, 1e-3 * exact);
    }
}

}  // namespace
