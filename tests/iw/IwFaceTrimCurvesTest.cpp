// Trim curves of whole faces: the missing ones made, the gaps and vertex
// distances measured, tolerances raised on request, and the domain grown on
// open surfaces only.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "IwRkgAdapterSession.h"
#include "IwSurfaceFixtures.h"
#include "IwTopologyFixtures.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/topology/IwTrimCurves.h"

namespace {

using iwtopo::BrepHolder;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Statistics {
    double averageDeviation = kNaN, maximumDeviation = kNaN, averageVertex = kNaN, maximumVertex = kNaN,
           averageGap = kNaN, maximumGap = kNaN;
    std::uint32_t Run(IwFace* face, std::uint32_t update) {
        return face->CreateTrimCurves(update, nullptr, nullptr, &averageDeviation, &maximumDeviation, &averageVertex,
                                      &maximumVertex, &averageGap, &maximumGap);
    }
};

std::vector<IwEdgeuse*> Uses(IwFace* face) {
    IwTA<IwEdgeuse*> uses;
    face->GetFaceuse(0)->GetEdgeuses(uses);
    return std::vector<IwEdgeuse*>(&uses[0], &uses[0] + uses.GetSize());
}

void DropTrimCurves(IwFace* face) {
    for (IwEdgeuse* use : Uses(face))
        for (IwEdgeuse* side : {use, use->GetMate()})
            if (IwCurve* c = side->ReleaseTrimCurve(); c != nullptr) c->Destroy(1);
}

// A flat patch whose every first drop of a curve fails; the retry, with
// its larger tolerance, goes through.
class FlakyPatch : public IwBSplineSurface {
public:
    explicit FlakyPatch(const IwBSplineSurfaceDefinition& d) : IwBSplineSurface(d) {}
    std::uint32_t DropCurve(IwContext* context, const IwExtent2d& domain, const IwCurve* curve,
                            const IwExtent1d& interval, double tolerance, double* deviation, double* march,
                            IwTA<IwCurve*>& uvCurves, bool extrapolate, const double* degeneracy,
                            bool last) const override {
        if (drops++ % 2 == 0) return 1022;
        return IwBSplineSurface::DropCurve(context, domain, curve, interval, tolerance, deviation, march, uvCurves,
                                           extrapolate, degeneracy, last);
    }
    mutable int drops = 0;
};

struct FaceTrimCurves : iwrkg::AdapterSession {
    IwBSplineCurve* Bowed(const IwVector3d& a, const IwVector3d& b, const IwExtent1d& t, double lift) {
        IwBSplineCurveDefinition d;
        d.degree = 2;
        d.knots = {t.min, t.max};
        d.multiplicities = {3, 3};
        d.poles = {a, (a + b) * 0.5 + IwVector3d{0, 0, 2 * lift}, b};
        IwBSplineCurve* c = nullptr;
        EXPECT_EQ(IwBSplineCurve::CreateFromKnots(&context, 3, d, c), 1000u);
        return c;
    }
    // The square [0, 10]² on the plane z = 0 with the given tolerance.
    IwBrep* Square(double tolerance, IwSurface* surface = nullptr) {
        if (surface == nullptr) surface = iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        return iwtopo::BuildFace(&context, surface, {{0, 10}, {0, 10}}, {iwtopo::Rectangle(0, 0, 10, 10)}, tolerance);
    }
};

TEST_F(FaceTrimCurves, FaceWithAllTrimCurvesOnlyMeasures) {
    BrepHolder brep(Square(1e-3));
    IwFace* face = brep->GetFaces()[0];
    std::vector<IwEdgeuse*> uses = Uses(face);
    // One vertex off its curves' ends by 1e-4; one trim curve moved by 0.01
    // in v, so that both its ends leave a gap.
    IwVertex* moved = uses[2]->GetStartVertex();
    moved->SetPoint(moved->GetPoint() + IwVector3d{0, 0, 1e-4});
    const IwExtent1d t = uses[1]->GetEdge()->GetInterval();
    uses[1]->SetTrimCurve(iwtopo::Line(&context, 2, {10, 0.01, 0}, {10, 10.01, 0}, t.min, t.max), 0.0);
    std::vector<const IwCurve*> before;
    for (IwEdgeuse* use : uses) before.push_back(use->GetTrimCurveOfPair());
    const IwExtent2d domain = face->GetUVDomain();
    const double edgeTolerance = uses[1]->GetEdge()->GetTolerance();

    Statistics first;
    ASSERT_EQ(first.Run(face, 1), 1000u);
    EXPECT_EQ(first.averageDeviation, 0.0);
    EXPECT_EQ(first.maximumDeviation, 0.0);
    EXPECT_NEAR(first.maximumVertex, 1e-4, 1e-12);
    EXPECT_NEAR(first.averageVertex, 1e-4 / 4, 1e-12);
    EXPECT_NEAR(first.maximumGap, 0.01, 1e-12);
    EXPECT_NEAR(first.averageGap, 2 * 0.01 / 4, 1e-12);
    EXPECT_GE(moved->GetTolerance(), 4e-4 - 1e-15);
    for (std::size_t k = 0; k < uses.size(); ++k) EXPECT_EQ(uses[k]->GetTrimCurveOfPair(), before[k]) << k;
    EXPECT_EQ(face->GetUVDomain(), domain);
    EXPECT_EQ(uses[1]->GetEdge()->GetTolerance(), edgeTolerance);

    // Both gaps were closed: the moved curve's start onto its predecessor's
    // end, its successor's start onto its end.
    Statistics second;
    ASSERT_EQ(second.Run(face, 0), 1000u);
    EXPECT_NEAR(second.maximumGap, 0.0, 1e-12);
    EXPECT_NEAR(second.maximumVertex, first.maximumVertex, 1e-12);
}

TEST_F(FaceTrimCurves, ToleranceUpdatesOnlyWhenAsked) {
    for (std::uint32_t update : {0u, 1u}) {
        BrepHolder brep(Square(1e-6));
        IwFace* face = brep->GetFaces()[0];
        DropTrimCurves(face);
        std::vector<IwEdgeuse*> uses = Uses(face);
        // The bottom edge bows 1e-5 off the plane; its end vertex sits 2e-6
        // above the curves that meet there.
        IwEdge* bowed = uses[0]->GetEdge();
        bowed->SetCurve(Bowed(bowed->GetStartVertex()->GetPoint(), bowed->GetEndVertex()->GetPoint(),
                              bowed->GetInterval(), 1e-5));
        IwVertex* lifted = uses[2]->GetStartVertex();
        lifted->SetPoint(lifted->GetPoint() + IwVector3d{0, 0, 2e-6});
        std::vector<double> edgeBefore, vertexBefore;
        for (IwEdgeuse* use : uses) {
            edgeBefore.push_back(use->GetEdge()->GetTolerance());
            vertexBefore.push_back(use->GetStartVertex()->GetTolerance());
        }
        Statistics s;
        ASSERT_EQ(s.Run(face, update), 1000u) << update;
        // The drop's own measure of a curve 1e-5 off the plane.
        EXPECT_GE(s.maximumDeviation, 1e-5 * 0.99) << update;
        EXPECT_LE(s.maximumDeviation, 3e-5) << update;
        EXPECT_NEAR(s.maximumVertex, 2e-6, 1e-9) << update;
        for (std::size_t k = 0; k < uses.size(); ++k) {
            ASSERT_NE(uses[k]->GetTrimCurveOfPair(), nullptr);
            if (update == 0) {
                EXPECT_EQ(uses[k]->GetEdge()->GetTolerance(), edgeBefore[k]) << k;
                EXPECT_EQ(uses[k]->GetStartVertex()->GetTolerance(), vertexBefore[k]) << k;
            }
        }
        if (update == 1) {
            EXPECT_GE(bowed->GetTolerance(), 2 * s.maximumDeviation);
            EXPECT_GE(lifted->GetTolerance(), 4 * s.maximumVertex);
            EXPECT_GT(bowed->GetTolerance(), 1e-6);
        }
    }
}

TEST_F(FaceTrimCurves, DomainGrowsOnOpenSurfacesOnly) {
    enum Kind { kTrimmedPatch, kPatch, kTrimmedAdapter };
    struct Row {
        const char* name;
        Kind kind;
        double reach;  // how far the right edge's curve goes past the face
        double faceMax, surfaceMax;  // u max of both domains afterwards
        std::uint32_t status;
    };
    const Row rows[] = {
        // A patch over [0, 12]² trimmed to [0, 10]² widens to hold the
        // curves; untrimmed it already holds them and nothing changes (the
        // test is against the surface's domain, not the face's).
        {"trimmed patch, curves inside", kTrimmedPatch, 0.0, 10.0, 10.0, 1000},
        {"trimmed patch, a curve outside", kTrimmedPatch, 0.5, 10.5, 10.5, 1000},
        {"patch, a curve outside the face only", kPatch, 1.5, 10.0, 12.0, 1000},
        // The cylinder adapter trimmed to u 0–90 looks open, but its u
        // mapper is periodic: not open, so the drop keeps to the domain and
        // refuses the edge at u = 100 (u in degrees); nothing grows.
        {"periodic adapter, a curve outside", kTrimmedAdapter, 20.0, 80.0, 90.0, 1001},
    };
    for (const Row& row : rows) {
        IwSurface* surface = nullptr;
        BrepHolder brep(nullptr);
        if (row.kind == kTrimmedAdapter) {
            surface = Adapt(iwrkg::Cylinder());
            ASSERT_EQ(surface->TrimWithDomain({{0, 90}, {0, 10}}), 1000u);
            brep.brep = iwtopo::BuildBand(&context, surface, 10, 80, 0, 10, false);
        } else {
            IwBSplineSurface* patch = nullptr;
            ASSERT_EQ(IwBSplineSurface::CreateFromKnots(&context, iwtest::FlatPatch(0, 12), patch), 1000u);
            surface = patch;
            if (row.kind == kTrimmedPatch) {
                ASSERT_EQ(surface->TrimWithDomain({{0, 10}, {0, 10}}), 1000u);
            }
            brep.brep = Square(1e-3, surface);
        }
        IwFace* face = brep->GetFaces()[0];
        DropTrimCurves(face);
        // The edge at u max (the loop's second use) is moved out by reach.
        IwEdge* edge = Uses(face)[1]->GetEdge();
        IwVector3d a = edge->GetStartVertex()->GetPoint(), b = edge->GetEndVertex()->GetPoint();
        if (row.kind == kTrimmedAdapter) {
            const double angle = (80.0 + row.reach) * std::acos(-1.0) / 180.0;
            a = {2 * std::cos(angle), 2 * std::sin(angle), a.z};
            b = {2 * std::cos(angle), 2 * std::sin(angle), b.z};
        } else {
            a = a + IwVector3d{row.reach, 0, 0};
            b = b + IwVector3d{row.reach, 0, 0};
        }
        edge->SetCurve(iwtopo::Line(&context, 3, a, b, edge->GetInterval().min, edge->GetInterval().max));
        Statistics s;
        const std::uint32_t status = s.Run(face, 0);
        EXPECT_EQ(surface->GetOwner(), face) << row.name;
        ASSERT_EQ(status, row.status) << row.name;
        EXPECT_NEAR(face->GetUVDomain().u.max, row.faceMax, 1e-9) << row.name;
        EXPECT_NEAR(surface->GetUVDomain().u.max, row.surfaceMax, 1e-9) << row.name;
        EXPECT_NEAR(face->GetUVDomain().v.max, 10.0, 1e-9) << row.name;
    }
}

TEST_F(FaceTrimCurves, FailuresAndRetries) {
    BrepHolder brep(Square(1e-6));
    IwFace* face = brep->GetFaces()[0];
    DropTrimCurves(face);
    std::vector<IwEdgeuse*> uses = Uses(face);
    // The second edge has no curve: neither construction can make one.
    uses[1]->GetEdge()->SetCurve(nullptr);
    Statistics s;
    EXPECT_NE(s.Run(face, 1), 1000u);
    EXPECT_TRUE(std::isnan(s.averageDeviation));
    // The first use's curve stays attached; the surface is the face's again.
    EXPECT_NE(uses[0]->GetTrimCurveOfPair(), nullptr);
    EXPECT_EQ(uses[1]->GetTrimCurveOfPair(), nullptr);
    EXPECT_EQ(face->GetSurface()->GetOwner(), face);

    // A face without edge-uses (one vertex loop): nothing to average.
    IwBrepBuilder builder;
    BrepHolder lone(builder.CreateBrep(&context, 1e-6));
    IwShell *a = nullptr, *b = nullptr;
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    IwFace* bare = builder.BeginFace(1);
    ASSERT_EQ(builder.SetFaceSurface(iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {{0, 1}, {0, 1}}),
              1000u);
    ASSERT_NE(builder.MakeVertexLoop({0.5, 0.5, 0}), nullptr);
    ASSERT_EQ(builder.EndFace(), 1000u);
    ASSERT_EQ(builder.EndShell(), 1000u);
    Statistics none;
    ASSERT_EQ(none.Run(bare, 1), 1000u);
    for (double v : {none.averageDeviation, none.maximumDeviation, none.averageVertex, none.maximumVertex,
                     none.averageGap, none.maximumGap})
        EXPECT_EQ(v, 0.0);
}

TEST_F(FaceTrimCurves, FirstFailureThenRetryCountsOnce) {
    auto* flaky = new (&context) FlakyPatch(iwtest::FlatPatch(0, 10));
    BrepHolder brep(Square(1e-6, flaky));
    IwFace* face = brep->GetFaces()[0];
    DropTrimCurves(face);
    std::vector<IwEdgeuse*> uses = Uses(face);
    IwVertex* lifted = uses[2]->GetStartVertex();
    lifted->SetPoint(lifted->GetPoint() + IwVector3d{0, 0, 1e-4});
    flaky->drops = 0;
    Statistics s;
    ASSERT_EQ(s.Run(face, 0), 1000u);
    EXPECT_EQ(flaky->drops, 8);
    for (IwEdgeuse* use : uses) EXPECT_NE(use->GetTrimCurveOfPair(), nullptr);
    // Averaged over the four uses, each retried one counted once.
    EXPECT_NEAR(s.averageVertex, 1e-4 / 4, 1e-12);
}

TEST_F(FaceTrimCurves, CubeWithoutTrimCurvesGetsThemAll) {
    BrepHolder cube(iwtopo::BuildCube(&context, 2.0, false, 1e-6));
    EXPECT_EQ(CreateIwBrepTrimCurves(nullptr, 1), 1006u);
    ASSERT_EQ(CreateIwBrepTrimCurves(cube.brep, 1), 1000u);
    for (std::uint32_t i = 0; i < cube->GetFaces().GetSize(); ++i)
        for (IwEdgeuse* use : Uses(cube->GetFaces()[i])) {
            const IwCurve* c = use->GetTrimCurveOfPair();
            ASSERT_NE(c, nullptr);
            EXPECT_LE(use->GetEdge()->GetTolerance(), 1e-6);
        }
    EXPECT_EQ(cube->FinalCheck(), 1000u);
}

}  // namespace
