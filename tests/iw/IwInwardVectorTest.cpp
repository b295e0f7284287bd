// Inward vectors of edge-uses: the point, the unit vector into the face
// perpendicular to the curve, and the tangent, normal and UV point, with the
// tangent repair, the seam choice, the adapter projection and the retries
// after a normal that cannot be evaluated.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "IwRkgAdapterSession.h"
#include "IwSurfaceFixtures.h"
#include "IwTopologyFixtures.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/topology/IwInwardVector.h"
#include "iw/rk/IwRkReport.h"

namespace {

using iwtopo::BrepHolder;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Outputs preset to NaN, so that a call that must write nothing shows it.
struct Outputs {
    IwVector3d point{kNaN, kNaN, kNaN}, inward{kNaN, kNaN, kNaN}, tangent{kNaN, kNaN, kNaN},
        normal{kNaN, kNaN, kNaN};
    IwVector2d uv{kNaN, kNaN};
    std::uint32_t Compute(IwEdgeuse* use, double t, bool projectOnly) {
        return use->ComputeInwardVector(t, point, inward, &tangent, &normal, &uv, projectOnly);
    }
    bool Untouched() const {
        return std::isnan(point.x) && std::isnan(inward.x) && std::isnan(tangent.x) && std::isnan(normal.x) &&
               std::isnan(uv.x);
    }
};

IwVector3d Unit(const IwVector3d& v) { return v * (1.0 / v.Length()); }

void ExpectNear(const IwVector3d& a, const IwVector3d& b, double tolerance, const char* what) {
    EXPECT_NEAR((a - b).Length(), 0.0, tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                                  << b.x << ", " << b.y << ", " << b.z << ")";
}

// The edge-uses of the face's first face-use, in loop order.
std::vector<IwEdgeuse*> Uses(IwFace* face, std::uint32_t which = 0) {
    IwTA<IwEdgeuse*> uses;
    face->GetFaceuse(which)->GetEdgeuses(uses);
    return std::vector<IwEdgeuse*>(&uses[0], &uses[0] + uses.GetSize());
}

// A plane patch over [0, 10]² whose normal cannot be evaluated where u lies
// in [failFrom, failTo], and whose nearest-point search finds nothing when
// blind is set.
class PatchyPlane : public IwBSplineSurface {
public:
    PatchyPlane(const IwBSplineSurfaceDefinition& d, double failFrom, double failTo, bool blind)
        : IwBSplineSurface(d), failFrom(failFrom), failTo(failTo), blind(blind) {}
    std::uint32_t EvaluateNormalExtended(const IwVector2d& uv, bool a, bool b, double tolerance, std::uint32_t flag,
                                         IwVector3d& normal) const override {
        ++normalCalls;
        if (uv.x >= failFrom && uv.x <= failTo) return 1007;
        return IwBSplineSurface::EvaluateNormalExtended(uv, a, b, tolerance, flag, normal);
    }
    std::uint32_t GlobalPointSolveExtended(const IwExtent2d& domain, std::uint32_t kind, const IwVector3d& point,
                                           double tolerance, const void* extra, std::uint32_t mode, bool noClamp,
                                           IwSolutionArray& solutions) const override {
        if (blind && kind == 3 && mode == 0) {
            solutions.RemoveAll();
            return 1000;
        }
        return IwBSplineSurface::GlobalPointSolveExtended(domain, kind, point, tolerance, extra, mode, noClamp,
                                                          solutions);
    }
    static IwBSplineSurfaceDefinition Square() {
        IwBSplineSurfaceDefinition d;
        d.degreeU = d.degreeV = 1;
        d.knotsU = d.knotsV = {0, 10};
        d.multiplicitiesU = d.multiplicitiesV = {2, 2};
        d.poles = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}};
        return d;
    }
    mutable int normalCalls = 0;

private:
    double failFrom, failTo;
    bool blind;
};

struct InwardVectors : iwrkg::AdapterSession {
    std::vector<std::string> printed;
    void SetUp() override {
        iwrkg::AdapterSession::SetUp();
        palvex::detail::SetKitDebugSink([](const char* text, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(text);
        }, &printed);
    }
    void TearDown() override {
        palvex::detail::SetKitDebugSink(nullptr, nullptr);
        EXPECT_EQ(s_inwardRetryCount, 0);
        EXPECT_EQ(s_inwardRetryDirection, 0);
        iwrkg::AdapterSession::TearDown();
    }
    IwBrep* Square(IwSurface* surface = nullptr) {
        if (surface == nullptr) surface = iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        return iwtopo::BuildFace(&context, surface, {{0, 10}, {0, 10}}, {iwtopo::Rectangle(0, 0, 10, 10)});
    }
    // The edge's curve becomes the 3D B-spline through the poles over [0, 1].
    void SetEdgeCurve(IwEdgeuse* use, const std::vector<IwVector3d>& poles, std::uint32_t degree) {
        IwBSplineCurveDefinition d;
        d.degree = degree;
        d.knots = {0, 1};
        d.multiplicities = {degree + 1, degree + 1};
        for (const IwVector3d& p : poles) d.poles.Add(p);
        IwBSplineCurve* c = nullptr;
        ASSERT_EQ(IwBSplineCurve::CreateFromKnots(&context, 3, d, c), 1000u);
        use->GetEdge()->SetCurve(c);
    }
};

TEST_F(InwardVectors, SquareFaceUsesPointIntoTheFaceFromBothSides) {
    BrepHolder brep(Square());
    IwFace* face = brep->GetFaces()[0];
    const IwVector3d centre{5, 5, 0};
    for (std::uint32_t which : {0u, 1u}) {
        for (IwEdgeuse* use : Uses(face, which)) {
            const IwExtent1d range = use->GetEdge()->GetInterval();
            for (bool projectOnly : {false, true}) {
                Outputs out;
                ASSERT_EQ(out.Compute(use, range.GetMid(), projectOnly), 1000u);
                EXPECT_NEAR(out.inward.Length(), 1.0, 1e-12);
                EXPECT_NEAR(out.inward.Dot(out.tangent), 0.0, 1e-9);
                EXPECT_NEAR(out.inward.Dot(out.normal), 0.0, 1e-9);
                // The edge midpoints are at distance 5 from the centre, and
                // the vector points at it on both face-uses.
                ExpectNear(out.point + out.inward * 5.0, centre, 1e-9, "towards the centre");
                EXPECT_NEAR(out.uv.x, out.point.x, 1e-9);
                EXPECT_NEAR(out.uv.y, out.point.y, 1e-9);
                // The tangent follows the use, the normal the face-use.
                IwVector3d start{}, end{};
                ASSERT_EQ(use->EvaluateEndPoint(false, false, start), 1000u);
                ASSERT_EQ(use->EvaluateEndPoint(false, true, end), 1000u);
                EXPECT_GT(out.tangent.Dot(end - start), 0.0);
                EXPECT_NEAR(out.normal.z, which == 0 ? 1.0 : -1.0, 1e-12);
            }
        }
    }
    EXPECT_TRUE(printed.empty());
}

TEST_F(InwardVectors, RefusalsWriteNothing) {
    BrepHolder brep(Square());
    IwFace* face = brep->GetFaces()[0];
    IwShell* shell = face->GetFaceuse(0)->GetShell();
    IwVertex* a = brep->GetVertices()[0];
    IwVertex* b = brep->GetVertices()[2];
    IwEdge* wire = brep->MakeWireEdge(shell, a, b);
    ASSERT_NE(wire, nullptr);
    wire->SetCurve(iwtopo::Line(&context, 3, a->GetPoint(), b->GetPoint()));
    IwEdgeuse* lifted = Uses(face)[1];
    SetEdgeCurve(lifted, {{10, 0, 1}, {10, 10, 1}}, 1);
    IwEdgeuse* bare = Uses(face)[2];
    bare->GetEdge()->SetCurve(nullptr);
    struct Row {
        const char* name;
        IwEdgeuse* use;
        bool projectOnly;
        std::uint32_t status;
    };
    const Row rows[] = {
        {"wire edge-use", wire->GetFirstEdgeuse(), false, 1007},
        {"edge without curve", bare, false, 1006},
        // Lifted by 1 off a face of tolerance 1e-3: no projection within 100×.
        {"projection only, none found", lifted, true, 1001},
    };
    for (const Row& row : rows) {
        Outputs out;
        EXPECT_EQ(out.Compute(row.use, 0.5, row.projectOnly), row.status) << row.name;
        EXPECT_TRUE(out.Untouched()) << row.name;
    }
    // Both loosenings were tried before giving up, and no trim curve was
    // made for the lifted use.
    EXPECT_EQ(printed, (std::vector<std::string>{"Tolerance Problem - increasing by 10x\n",
                                                 "Tolerance Problem - increasing by 100x\n"}));
    EXPECT_NE(lifted->GetTrimCurveOfPair(), nullptr);
    // Without projectOnly the stored trim curve answers.
    Outputs out;
    ASSERT_EQ(out.Compute(lifted, 0.5, false), 1000u);
    EXPECT_NEAR(out.uv.x, 10.0, 1e-9);
    EXPECT_NEAR(out.uv.y, 5.0, 1e-9);
    ExpectNear(out.point, {10, 5, 1}, 1e-12, "point on the lifted curve");
}

TEST_F(InwardVectors, VanishingDerivativeTakesTheTangentNearby) {
    BrepHolder brep(Square());
    IwEdgeuse* use = Uses(brep->GetFaces()[0])[0];  // y = 0, from x = 0 to 10
    struct Row {
        const char* name;
        std::vector<IwVector3d> poles;
        double t;
        IwVector3d point, tangentDirection;
    };
    const Row rows[] = {
        // Out along x and back: the derivative vanishes at the turn; the
        // first try lies below t, where the curve still runs along +x.
        {"turn inside", {{2, 0, 0}, {8, 0, 0}, {2, 0, 0}}, 0.5, {5, 0, 0}, {1, 0, 0}},
        // A doubled first pole: nothing lies below the start, so above.
        {"stall at the start", {{2, 0, 0}, {2, 0, 0}, {8, 0, 0}}, 0.0, {2, 0, 0}, {1, 0, 0}},
        // A doubled last pole: nothing above, so below.
        {"stall at the end", {{2, 0, 0}, {8, 0, 0}, {8, 0, 0}}, 1.0, {8, 0, 0}, {1, 0, 0}},
    };
    for (const Row& row : rows) {
        SetEdgeCurve(use, row.poles, 2);
        Outputs out;
        ASSERT_EQ(out.Compute(use, row.t, true), 1000u) << row.name;
        ExpectNear(out.point, row.point, 1e-12, row.name);
        ExpectNear(Unit(out.tangent), row.tangentDirection, 1e-9, row.name);
        ExpectNear(out.inward, {0, 1, 0}, 1e-9, row.name);
    }
    // A curve that is one point everywhere has no tangent to find.
    SetEdgeCurve(use, {{5, 0, 0}, {5, 0, 0}, {5, 0, 0}}, 2);
    Outputs out;
    EXPECT_EQ(out.Compute(use, 0.5, true), 1001u);
    EXPECT_TRUE(out.Untouched());
}

TEST_F(InwardVectors, DegenerateInwardAtAnEndIsRepairedFromInside) {
    BrepHolder brep(Square());
    IwEdgeuse* use = Uses(brep->GetFaces()[0])[0];  // y = 0, from x = 0 to 10
    struct Row {
        const char* name;
        std::vector<IwVector3d> poles;
        double t;
        double movedX;  // where the point moves: a thousandth inside
    };
    // The curve leaves the plane straight up at one end: the tangent there
    // is the normal, and the inward vector comes from t ± (b − a)/1000.
    const Row rows[] = {
        {"at the start", {{2, 0, 0}, {2, 0, 1e-4}, {8, 0, 0}}, 0.0, 2.0 + 6.0 * 1e-6},
        {"at the end", {{8, 0, 0}, {2, 0, 1e-4}, {2, 0, 0}}, 1.0, 2.0 + 6.0 * 1e-6},
    };
    for (const Row& row : rows) {
        SetEdgeCurve(use, row.poles, 2);
        Outputs out;
        ASSERT_EQ(out.Compute(use, row.t, true), 1000u) << row.name;
        // The point moved with the evaluation, towards the interior.
        EXPECT_GT(out.point.x, 2.0) << row.name;
        EXPECT_NEAR(out.point.x, row.movedX, 1e-9) << row.name;
        EXPECT_NEAR(out.inward.Length(), 1.0, 1e-12);
        EXPECT_NEAR(std::fabs(out.inward.y), 1.0, 1e-6) << row.name;
    }
}

TEST_F(InwardVectors, SeamPointTakesTheImageOnTheFaceSide) {
    // The toolkit's rational cylinder, u once around over [0, 1].
    IwBSplineSurface* cylinder = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateFromKnots(&context, iwtest::Cylinder(2.0, 10.0), cylinder), 1000u);
    BrepHolder band(iwtopo::BuildBand(&context, cylinder, 0, 1, 0, 10, true));
    IwFace* face = band->GetFaces()[0];
    int seamUses = 0;
    for (IwEdgeuse* use : Uses(face)) {
        IwEdge* edge = use->GetEdge();
        if (edge->GetStartVertex() == edge->GetEndVertex()) continue;  // the circles
        ++seamUses;
        // The builder's trim curve of each seam use sits on its own side of
        // the domain (u = 1 along the seam, u = 0 against it).
        IwVector3d expected{};
        ASSERT_EQ(use->EvaluateEndPoint(true, false, expected), 1000u);
        const double t = use->GetOrientation() == IW_OT_SAME ? edge->GetInterval().min : edge->GetInterval().max;
        const double mid = edge->GetInterval().GetMid();
        for (double at : {t, mid}) {
            Outputs out;
            // Projection only: the stored trim curves are not asked.
            ASSERT_EQ(out.Compute(use, at, true), 1000u);
            EXPECT_NEAR(out.uv.x, expected.x, 1e-6) << "orientation " << use->GetOrientation();
            // The inward vector points along the circle into the band's
            // side: the neighbouring image lies on the same side of the seam.
            IwSolutionArray near;
            ASSERT_EQ(face->GetSurface()->GlobalPointSolve(face->GetUVDomain(), 3, out.point + out.inward * 0.01,
                                                           1e-6, nullptr, 0, near),
                      1000u);
            ASSERT_EQ(near.GetSize(), 1u);
            EXPECT_NEAR(near[0].parameters[0], expected.x, 0.01);
        }
    }
    EXPECT_EQ(seamUses, 2);
}

TEST_F(InwardVectors, AdapterFacesProjectAndFallBackToTheWholeDomain) {
    BrepHolder band(iwtopo::BuildBand(&context, Adapt(iwrkg::Cylinder()), 0, 90, 0, 10, false));
    IwFace* face = band->GetFaces()[0];
    IwEdgeuse* bottom = Uses(face)[0];  // v = 0, u from 0 to 90
    // A stored trim curve that lies elsewhere is not read.
    const IwExtent1d range = bottom->GetEdge()->GetInterval();
    bottom->SetTrimCurve(iwtopo::Line(&context, 2, {50, 7, 0}, {60, 7, 0}, range.min, range.max), 0.0);
    Outputs out;
    ASSERT_EQ(out.Compute(bottom, range.GetMid(), false), 1000u);
    EXPECT_NEAR(out.uv.x, 45.0, 1e-6);
    EXPECT_NEAR(out.uv.y, 0.0, 1e-6);
    EXPECT_TRUE(printed.empty());
    // A curve on the cylinder beyond the face's domain (at 120 to 150
    // degrees): nothing within 100 × the tolerance inside the face's domain,
    // so the nearest point of the whole surface.
    const double r = 2.0, pi = std::acos(-1.0);
    auto at = [&](double degrees, double z) {
        return IwVector3d{r * std::cos(degrees * pi / 180), r * std::sin(degrees * pi / 180), z};
    };
    SetEdgeCurve(bottom, {at(135, 3), at(135, 5)}, 1);
    ASSERT_EQ(out.Compute(bottom, 0.5, false), 1000u);
    EXPECT_NEAR(out.uv.x, 135.0, 1e-6);
    EXPECT_NEAR(out.uv.y, 4.0, 1e-6);
    EXPECT_EQ(printed.size(), 2u);
}

TEST_F(InwardVectors, NormalFailuresMoveTheParameterAndChainsEndClean) {
    auto* patchy = new (&context) PatchyPlane(PatchyPlane::Square(), -1.0, 0.25, false);
    BrepHolder brep(Square(patchy));
    IwEdgeuse* bottom = Uses(brep->GetFaces()[0])[0];  // y = 0, x from 0 to 10
    const IwExtent1d range = bottom->GetEdge()->GetInterval();
    ASSERT_EQ(range.GetLength(), 1.0);
    struct Row {
        double t;
        double x;  // where the answer comes from
    };
    // Failing for x ≤ 0.25: from the start the moves go up, a tenth of a
    // unit each (a hundredth of the interval, 10 model units long).
    for (const Row& row : {Row{0.0, 0.3}, Row{0.01, 0.3}, Row{0.025, 0.35}}) {
        Outputs out;
        ASSERT_EQ(out.Compute(bottom, row.t, false), 1000u) << row.t;
        ExpectNear(out.point, {row.x, 0, 0}, 1e-9, "moved point");
        EXPECT_NEAR(out.uv.x, row.x, 1e-9);
        ExpectNear(out.inward, {0, 1, 0}, 1e-12, "inward");
        EXPECT_EQ(s_inwardRetryCount, 0);
        EXPECT_EQ(s_inwardRetryDirection, 0);
    }
    // Near the far end the moves go down.
    auto* top = new (&context) PatchyPlane(PatchyPlane::Square(), 9.65, 11.0, false);
    BrepHolder topBrep(Square(top));
    IwEdgeuse* topBottom = Uses(topBrep->GetFaces()[0])[0];
    Outputs down;
    ASSERT_EQ(down.Compute(topBottom, 0.99, false), 1000u);
    ExpectNear(down.point, {9.6, 0, 0}, 1e-9, "moved down");

    // Failing everywhere: the chain is exhausted after four moves. A fresh
    // call afterwards retries again (the state does not stick).
    auto* dead = new (&context) PatchyPlane(PatchyPlane::Square(), -1.0, 11.0, false);
    BrepHolder deadBrep(Square(dead));
    IwEdgeuse* deadUse = Uses(deadBrep->GetFaces()[0])[0];
    for (int round = 0; round < 2; ++round) {
        dead->normalCalls = 0;
        Outputs out;
        EXPECT_EQ(out.Compute(deadUse, 0.5, false), 1001u);
        EXPECT_TRUE(out.Untouched());
        EXPECT_EQ(dead->normalCalls, 5) << round;
        EXPECT_EQ(s_inwardRetryCount, 0);
        EXPECT_EQ(s_inwardRetryDirection, 0);
        Outputs fresh;
        ASSERT_EQ(fresh.Compute(bottom, 0.0, false), 1000u) << round;
        ExpectNear(fresh.point, {0.3, 0, 0}, 1e-9, "fresh chain");
    }
}

TEST_F(InwardVectors, SeamWithoutImageOfTheMovedPointFails) {
    // A patch folded onto itself in u (u = 0 and u = 10 both land on x = 0),
    // so that a point there has two images, and whose nearest-point search
    // finds nothing: the image of the moved point is missing and no side can
    // be told.
    IwBSplineSurfaceDefinition d = PatchyPlane::Square();
    d.degreeU = 2;
    d.multiplicitiesU = {3, 3};
    d.poles = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {0, 10, 0}};
    auto* folded = new (&context) PatchyPlane(d, 20.0, 20.0, true);
    BrepHolder brep(Square(folded));
    IwEdgeuse* use = Uses(brep->GetFaces()[0])[3];  // x = 0: u = 0 and u = 10 both land there
    IwSolutionArray images;
    ASSERT_EQ(folded->GlobalPointSolve(brep->GetFaces()[0]->GetUVDomain(), 0, {0, 5, 0}, 1e-3, nullptr, 1, images),
              1000u);
    ASSERT_GE(images.GetSize(), 2u);
    Outputs out;
    EXPECT_EQ(out.Compute(use, use->GetEdge()->GetInterval().GetMid(), true), 1001u);
    EXPECT_TRUE(out.Untouched());
}

}  // namespace
