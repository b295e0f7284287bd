// Closed faces of a kit B-rep cut so that none wraps around its surface, and
// the second attempt on a relocated seam with fitted tolerances.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwClosedFaceSplit.h"
#include "brepservices/bridge/RkIwConversion.h"
#include "iw/core/IwAttribute.h"
#include "iw/core/IwSolution.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTopology.h"
#include "iw/topology/IwTrimCurves.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "support/BrepModelKitBuilders.h"
#include "support/KitBridgeBuilders.h"
#include "support/KitCensus.h"
#include "iw/IwTopologyFixtures.h"

namespace rkeval {
namespace {

using namespace palvex::test;

using KitClosedFaceSplitTest = KitSession;

KitBrep ConvertPlain(RkBrepData& data) {
    IwBrep* made = nullptr;
    EXPECT_EQ(ConvertBrepDataToIwBrep(&data, false, &made, false, nullptr), 0);
    return KitBrep(made);
}

// A face wraps its surface when one of its loops runs along the same edge
// twice (the seam, once at each end of the closed direction).
bool SomeFaceWraps(const IwBrep& brep) {
    for (std::uint32_t f = 0; f < brep.GetFaces().GetSize(); ++f) {
        IwTA<IwEdgeuse*> uses;
        brep.GetFaces()[f]->GetFaceuse(0)->GetEdgeuses(uses);
        for (std::uint32_t i = 0; i < uses.GetSize(); ++i)
            for (std::uint32_t k = i + 1; k < uses.GetSize(); ++k)
                if (uses[i]->GetEdge() == uses[k]->GetEdge()) return true;
    }
    return false;
}

// A library surface and the closed kit band over it (face 0 of the kit
// B-rep) with library data whose face 0 lies on the same surface.
struct BandFixture {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    KitBrep brep;
};

BandFixture Band(const RkgCountedPtr<RkgSurface>& surface, double u0, double u1, double v0, double v1, bool closed) {
    BandFixture band;
    RkBrepData* made = nullptr;
    EXPECT_EQ(RkBrepData::CreateFromSurface(surface.GetPointer(), band.context.GetPointer(), 0, made), 0);
    band.data = BrepPtr(made);
    IwSurface* kit = nullptr;
    EXPECT_EQ(ConvertSurfaceToIw(surface, true, true, &kit), 0);
    if (kit != nullptr) band.brep.reset(iwtopo::BuildBand(CurrentKitContext(), kit, u0, u1, v0, v1, closed));
    return band;
}

RkgCountedPtr<RkgSurface> Cylinder(bool swapped) {
    RkgCountedPtr<RkgSurface> cylinder;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    if (swapped) {
        EXPECT_EQ(cylinder->SwapUV(), 0);
    }
    return cylinder;
}

TEST_F(KitClosedFaceSplitTest, ClosedBandIsCutSoNoFaceWraps) {
    struct Row {
        bool middle;
        std::uint32_t newFaces;
    };
    for (const Row row : {Row{false, 0U}, Row{true, 1U}}) {
        SCOPED_TRACE(row.middle);
        BandFixture band = Band(Cylinder(false), 0, 360, 0, 10, true);
        ASSERT_NE(band.brep, nullptr);
        ASSERT_TRUE(SomeFaceWraps(*band.brep));
        IwFace* side = band.brep->GetFaces()[0];
        const IwTA<std::int32_t> integers{7, 11};
        side->AddAttribute(new (side->GetContext()) IwGenericAttribute(106, 0, 0, integers, {}, {}));
        IwTA<IwFace*> newFaces;
        ASSERT_EQ(SplitClosedFaces(CurrentKitContext(), 1e-6, band.brep.get(), band.data.GetPointer(), newFaces,
                                   row.middle),
                  1000U);
        EXPECT_FALSE(SomeFaceWraps(*band.brep));
        ASSERT_EQ(newFaces.GetSize(), row.newFaces);
        EXPECT_EQ(band.brep->GetFaces().GetSize(), 1U + row.newFaces);
        for (std::uint32_t f = 0; f < newFaces.GetSize(); ++f) {
            // New pieces come last, each with its own copy of the face data.
            EXPECT_EQ(band.brep->GetFaces()[1 + f], newFaces[f]);
            EXPECT_EQ(GenericFirstInteger(*newFaces[f], 106), 7);
            EXPECT_NE(newFaces[f]->FindAttribute(106), side->FindAttribute(106));
        }
    }
}

TEST_F(KitClosedFaceSplitTest, ConversionReachesTheSplitThroughItsSlot) {
    // Without a split installed a requested split answers 14.
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    IwBrep* made = nullptr;
    ASSERT_EQ(ConvertBrepDataToIwBrep(cube.data.GetPointer(), true, &made, true, cube.data.GetPointer()), 0);
    const KitBrep brep(made);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(brep->GetFaces().GetSize(), 6U);
}

TEST_F(KitClosedFaceSplitTest, PassWithoutClosedFacesOrWithAFaceWithoutSurface) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    const KitBrep brep = ConvertPlain(*cube.data);
    ASSERT_NE(brep, nullptr);
    IwTA<IwFace*> newFaces;
    ASSERT_EQ(SplitClosedFaces(CurrentKitContext(), 1e-6, brep.get(), cube.data.GetPointer(), newFaces, true), 1000U);
    EXPECT_EQ(newFaces.GetSize(), 0U);
    EXPECT_EQ(brep->GetFaces().GetSize(), 6U);
    EXPECT_EQ(brep->GetEdges().GetSize(), 12U);

    // A surface-less face fails the pass before anything is cut, even on a
    // body whose other faces would be cut.
    SolidFixture cylinder = ClosedCylinder();
    MarkFirstLoopsOuter(*cylinder.data);
    const KitBrep open = ConvertPlain(*cylinder.data);
    ASSERT_NE(open, nullptr);
    IwFace* cap = open->GetFaces()[open->GetFaces().GetSize() - 1];
    if (IwSurface* old = cap->SetSurface(nullptr); old != nullptr) old->Destroy(1);
    const std::uint32_t edgesBefore = open->GetEdges().GetSize();
    EXPECT_EQ(SplitClosedFaces(CurrentKitContext(), 1e-6, open.get(), cylinder.data.GetPointer(), newFaces, true),
              1001U);
    EXPECT_EQ(open->GetFaces().GetSize(), 3U);
    EXPECT_EQ(open->GetEdges().GetSize(), edgesBefore);
    EXPECT_EQ(newFaces.GetSize(), 0U);
}

// The split as the conversion installs it, after kit face 0 lost its
// surface.
std::uint32_t SplitWithoutFirstSurface(IwContext* context, double tolerance, IwBrep* brep, RkBrepData* reference,
                                       IwTA<IwFace*>& newFaces, bool splitAtMiddle) {
    IwFace* face = brep->GetFaces()[0];
    if (IwSurface* old = face->SetSurface(nullptr); old != nullptr) old->Destroy(1);
    return SplitClosedFaces(context, tolerance, brep, reference, newFaces, splitAtMiddle);
}

TEST_F(KitClosedFaceSplitTest, FailedPassEndsTheConversionWith14AndNoKitBrep) {
    struct Restore {
        ~Restore() { SetClosedFaceSplitter(&SplitClosedFaces); }
    } restore;
    SetClosedFaceSplitter(&SplitWithoutFirstSurface);
    SolidFixture cylinder = ClosedCylinder();
    MarkFirstLoopsOuter(*cylinder.data);
    IwBrep* made = reinterpret_cast<IwBrep*>(std::uintptr_t{1});
    EXPECT_EQ(ConvertBrepDataToIwBrep(cylinder.data.GetPointer(), true, &made, false, cylinder.data.GetPointer()), 14);
    EXPECT_EQ(made, nullptr);
    // Without a split asked for, the same data converts.
    made = nullptr;
    ASSERT_EQ(ConvertBrepDataToIwBrep(cylinder.data.GetPointer(), false, &made, false, nullptr), 0);
    const KitBrep kept(made);
    EXPECT_EQ(kept->GetFaces().GetSize(), 3U);
}

TEST_F(KitClosedFaceSplitTest, RetryOnASurfaceWithoutSeamKeepsItAndCuts) {
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
    BandFixture band = Band(plane, 0, 2, 0, 1, false);
    ASSERT_NE(band.brep, nullptr);
    IwFace* face = band.brep->GetFaces()[0];
    const IwSurface* surface = face->GetSurface();
    const double tolerance = band.brep->GetTolerance();
    IwFaceSnapshotMaps maps;
    IwFaceSnapshot* snapshot = SnapshotIwFace(face, maps);
    ASSERT_NE(snapshot, nullptr);
    IwTA<IwFace*> newFaces;
    EXPECT_EQ(RetryClosedFaceSplit(CurrentKitContext(), 1e-6, face, newFaces, true, band.brep->GetCEdges().GetSize(),
                                   band.brep->GetCFaces().GetSize(), 0, band.data.GetPointer(), snapshot, maps),
              1000U);
    EXPECT_EQ(face->GetSurface(), surface);
    EXPECT_EQ(surface->GetOwner(), face);
    EXPECT_EQ(band.brep->GetTolerance(), tolerance);
    EXPECT_EQ(newFaces.GetSize(), 0U);
    // The fitted tolerances rose back with the B-rep's on the way out.
    IwTA<IwEdge*> edges;
    face->GetEdges(edges);
    for (std::uint32_t e = 0; e < edges.GetSize(); ++e) EXPECT_GE(edges[e]->GetTolerance(), tolerance);
}

// The retry, reached directly with a snapshot of the face as it is (nothing
// to undo): the seam moves by 50/360 of the surface's extent in the
// directions the library surface names, the face is cut at the new seam
// (and at the middle of the moved domain when asked), and the B-rep's
// tolerance is the same afterwards.
TEST_F(KitClosedFaceSplitTest, RetryMovesTheSeamAndKeepsTheBrepTolerance) {
    RkgCountedPtr<RkgSurface> torus, sphere;
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 3.0, 1.0, torus), 0);
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 2.0, sphere), 0);
    struct Row {
        const char* name;
        RkgCountedPtr<RkgSurface> surface;
        double u0, u1, v0, v1;
        bool closed, moveU, moveV, middle;
        std::uint32_t faces;
    };
    const Row rows[] = {
        {"cylinder", Cylinder(false), 0, 360, 0, 10, true, true, false, false, 2},
        {"cylinder, split at middle", Cylinder(false), 0, 360, 0, 10, true, true, false, true, 3},
        {"cylinder, angle along v", Cylinder(true), 0, 10, 0, 360, false, false, true, false, 2},
        // Its circle at v = 0 lies on the second seam too; the band is cut
        // at the moved seam of either direction.
        {"torus", torus, 0, 360, 0, 90, true, true, true, false, 4},
        {"sphere band, split at middle", sphere, 0, 360, -30, 40, true, true, false, true, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BandFixture band = Band(row.surface, row.u0, row.u1, row.v0, row.v1, row.closed);
        ASSERT_NE(band.brep, nullptr);
        IwFace* face = band.brep->GetFaces()[0];
        const IwTA<std::int32_t> integers{5, 9};
        face->AddAttribute(new (face->GetContext()) IwGenericAttribute(106, 0, 0, integers, {}, {}));
        const IwExtent2d before = face->GetUVDomain();
        const double tolerance = band.brep->GetTolerance();
        const IwExtent2d natural = face->GetSurface()->GetNaturalUVDomain();
        IwFaceSnapshotMaps maps;
        IwFaceSnapshot* snapshot = SnapshotIwFace(face, maps);
        ASSERT_NE(snapshot, nullptr);
        IwTA<IwFace*> newFaces;
        ASSERT_EQ(RetryClosedFaceSplit(CurrentKitContext(), 1e-6, face, newFaces, row.middle,
                                       band.brep->GetCEdges().GetSize(), band.brep->GetCFaces().GetSize(), 0,
                                       band.data.GetPointer(), snapshot, maps),
                  1000U);
        EXPECT_EQ(band.brep->GetTolerance(), tolerance);
        EXPECT_FALSE(SomeFaceWraps(*band.brep));
        ASSERT_EQ(band.brep->GetFaces().GetSize(), row.faces);
        EXPECT_EQ(newFaces.GetSize(), row.faces - 1);
        const double du = row.moveU ? natural.u.GetLength() * 50.0 / 360.0 : 0.0;
        const double dv = row.moveV ? natural.v.GetLength() * 50.0 / 360.0 : 0.0;
        const IwExtent2d moved{{natural.u.min + du, natural.u.max + du}, {natural.v.min + dv, natural.v.max + dv}};
        double area = 0.0, lowU = 1e300, lowV = 1e300;
        for (std::uint32_t f = 0; f < row.faces; ++f) {
            SCOPED_TRACE(f);
            IwFace* piece = band.brep->GetFaces()[f];
            IwSurface* surface = piece->GetSurface();
            ASSERT_NE(surface, nullptr);
            EXPECT_EQ(surface->GetOwner(), piece);
            // Each piece carries its own copy of the face data.
            EXPECT_EQ(GenericFirstInteger(*piece, 106), 5);
            if (piece != face) {
                EXPECT_NE(piece->FindAttribute(106), face->FindAttribute(106));
            }
            const IwExtent2d d = piece->GetUVDomain();
            const IwExtent2d s = surface->GetUVDomain();
            EXPECT_NEAR(s.u.min, moved.u.min, 1e-9);
            EXPECT_NEAR(s.v.min, moved.v.min, 1e-9);
            // Every piece lies inside the moved domain, its trim curves
            // inside its own, each on its edge's curve.
            EXPECT_GE(d.u.min, moved.u.min - 1e-9);
            EXPECT_LE(d.u.max, moved.u.max + 1e-9);
            EXPECT_GE(d.v.min, moved.v.min - 1e-9);
            EXPECT_LE(d.v.max, moved.v.max + 1e-9);
            area += d.u.GetLength() * d.v.GetLength();
            lowU = std::min(lowU, d.u.min);
            lowV = std::min(lowV, d.v.min);
            IwTA<IwEdgeuse*> uses;
            piece->GetFaceuse(0)->GetEdgeuses(uses);
            for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
                const IwCurve* trim = uses[k]->GetTrimCurveOfPair();
                ASSERT_NE(trim, nullptr);
                // The box holds the control polygon, which the drop's
                // tolerance lets stray a little.
                constexpr double kUVSlack = 1e-3;
                IwExtent3d box;
                ASSERT_EQ(trim->ComputeBoundingBox(trim->GetInterval(), &box, nullptr), 1000U);
                EXPECT_GE(box.x.min, d.u.min - kUVSlack);
                EXPECT_LE(box.x.max, d.u.max + kUVSlack);
                EXPECT_GE(box.y.min, d.v.min - kUVSlack);
                EXPECT_LE(box.y.max, d.v.max + kUVSlack);
                IwVector3d uv{}, point{};
                ASSERT_EQ(trim->EvaluatePoint(trim->GetInterval().GetMid(), uv), 1000U);
                ASSERT_EQ(surface->EvaluatePoint(IwVector2d{uv.x, uv.y}, point), 1000U);
                const IwEdge* edge = uses[k]->GetEdge();
                ASSERT_NE(edge->GetCurve(), nullptr);
                IwSolutionArray solutions;
                ASSERT_EQ(edge->GetCurve()->GlobalPointSolve(edge->GetInterval(), 3, point, 1e-9, nullptr, 0,
                                                             solutions),
                          1000U);
                ASSERT_NE(solutions.GetSize(), 0U);
                EXPECT_LT(solutions[0].distance, 1e-5) << "use " << k;
            }
        }
        // The pieces cover the face once, and one starts at each moved seam.
        EXPECT_NEAR(area, before.u.GetLength() * before.v.GetLength(), 1e-6 * area);
        if (row.moveU) {
            EXPECT_NEAR(lowU, moved.u.min, 1e-9);
        }
        if (row.moveV) {
            EXPECT_NEAR(lowV, moved.v.min, 1e-9);
        }
        // The moved surface has the same points: its domain corner lies on
        // the library surface's point there.
        IwVector3d point{};
        ASSERT_EQ(face->GetSurface()->EvaluatePoint(IwVector2d{moved.u.min, std::max(moved.v.min, before.v.min)},
                                                    point),
                  1000U);
        Point3 expected;
        ASSERT_EQ(row.surface->Evaluate(Point2(moved.u.min, std::max(moved.v.min, before.v.min)), 0, nullptr, 0,
                                        &expected),
                  0);
        EXPECT_NEAR(point.x, expected.x, 1e-9);
        EXPECT_NEAR(point.y, expected.y, 1e-9);
        EXPECT_NEAR(point.z, expected.z, 1e-9);
    }
}

struct KnotVector {
    std::vector<double> knots;
    std::vector<std::uint32_t> multiplicities;
    std::uint32_t degree;
    std::uint32_t Poles() const {
        std::uint32_t sum = 0;
        for (std::uint32_t m : multiplicities) sum += m;
        return sum - degree - 1;
    }
};

// A tube: its net closes along u (the first and last rows meet), so
// RkgSurface::IsPeriodic(1) holds.
RkgCountedPtr<RkgSurface> Tube(const KnotVector& u, const KnotVector& v, bool rational) {
    const std::uint32_t uCount = u.Poles(), vCount = v.Poles();
    RkgArray<Point3> points;
    RkgArray<double> weights;
    for (std::uint32_t i = 0; i < uCount; ++i)
        for (std::uint32_t j = 0; j < vCount; ++j) {
            const double angle = 2.0 * M_PI * (i % (uCount - 1)) / (uCount - 1);
            points.Append(Point3(std::cos(angle), std::sin(angle), j));
            weights.Append(1.0 + 0.25 * (j % 2));
        }
    RkgArray<double> uk, vk;
    RkgArray<std::uint32_t> um, vm;
    for (double k : u.knots) uk.Append(k);
    for (double k : v.knots) vk.Append(k);
    for (std::uint32_t m : u.multiplicities) um.Append(m);
    for (std::uint32_t m : v.multiplicities) vm.Append(m);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurface(points, rational ? &weights : nullptr, uk, vk, um, vm, u.degree, v.degree, 0, 0, out),
              0);
    return out;
}

TEST(KitSeamMove, KnotVectorRegularity) {
    struct Row {
        std::vector<double> knots;
        std::vector<std::uint32_t> multiplicities;
        bool regular;
    };
    const Row rows[] = {
        {{0, 1, 2, 3, 4}, {4, 1, 1, 1, 4}, true},
        {{0, 1, 2, 3, 4}, {4, 1, 2, 1, 4}, false},        // unequal inner multiplicities
        {{0, 1, 2, 3, 4}, {4, 1, 1, 1, 3}, false},        // unequal end multiplicities
        {{0, 1, 2, 3.5, 4}, {4, 1, 1, 1, 4}, false},      // uneven spacing
        {{0, 1, 2, 3 + 5e-13, 4}, {4, 1, 1, 1, 4}, true},  // within 1e-12
        {{0, 2}, {2, 2}, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsRegularKnotVector(row.knots.data(), row.multiplicities.data(),
                                      static_cast<std::uint32_t>(row.knots.size())),
                  row.regular);
}

TEST(KitSeamMove, EligibilityByLibrarySurface) {
    RkgAxis2Placement frame;
    RkgCountedPtr<RkgSurface> cylinder, torus, sphere, plane;
    ASSERT_EQ(MakeCylinder(frame, 1.0, cylinder), 0);
    ASSERT_EQ(MakeTorus(frame, 3.0, 1.0, torus), 0);
    ASSERT_EQ(MakeSphere(frame, 2.0, sphere), 0);
    ASSERT_EQ(MakePlane(frame, plane), 0);
    EXPECT_TRUE(IsEligibleForSeamMove(*cylinder));
    EXPECT_TRUE(IsEligibleForSeamMove(*torus));
    EXPECT_TRUE(IsEligibleForSeamMove(*sphere));
    EXPECT_FALSE(IsEligibleForSeamMove(*plane));
    const KnotVector around{{0, 1, 2, 3}, {3, 1, 1, 3}, 2};
    const KnotVector along{{0, 1, 2, 3, 4}, {3, 1, 1, 1, 3}, 2};
    const KnotVector uneven{{0, 1, 2, 3, 4}, {3, 1, 2, 1, 3}, 2};
    struct Row {
        const char* name;
        RkgCountedPtr<RkgSurface> surface;
        bool eligible;
    };
    const Row rows[] = {
        {"regular", Tube(around, along, false), true},
        {"rational", Tube(around, along, true), false},
        {"unequal inner multiplicities", Tube(around, uneven, false), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.surface.GetPointer(), nullptr);
        ASSERT_TRUE(row.surface->IsPeriodic(1));
        EXPECT_EQ(IsEligibleForSeamMove(*row.surface), row.eligible);
    }
}

TEST(KitSeamMove, ControlPolygonRotationIsAThirdAlongDirectionB) {
    struct Row {
        std::uint32_t degreeV;
        std::vector<std::uint32_t> aMultiplicities, bMultiplicities;
        std::uint32_t shift;
    };
    const Row rows[] = {
        {3, {4, 4}, {4, 1, 1, 4}, 2},     // 6 control points along B
        {3, {4, 4}, {4, 1, 1, 1, 4}, 2},  // 7
        {3, {4, 1, 4}, {4, 1, 1, 1, 1, 1, 4}, 3},
        {1, {2, 2}, {2, 2}, 0},     // two control points along B
        {3, {4, 3}, {4, 1, 1, 4}, 0},  // unequal end multiplicities along A
    };
    for (const Row& row : rows) {
        IwBSplineSurfaceDefinition definition;
        definition.degreeV = row.degreeV;
        for (std::uint32_t m : row.aMultiplicities) definition.multiplicitiesU.Add(m);
        for (std::uint32_t m : row.bMultiplicities) definition.multiplicitiesV.Add(m);
        EXPECT_EQ(ControlPolygonRotation(definition), row.shift);
    }
}

// A rational closed B-spline is never eligible for the seam move; a regular
// one is, but rotating its control list would make another surface (the
// clamped tube's net does not wrap), so it keeps its seam too. Both are cut.
TEST_F(KitClosedFaceSplitTest, ClosedBSplinesKeepTheirSeamAndAreStillCut) {
    const KnotVector around{{0, 1, 2, 3}, {3, 1, 1, 3}, 2};
    const KnotVector along{{0, 1, 2, 3, 4}, {3, 1, 1, 1, 3}, 2};
    struct Row {
        bool rational;
        bool middle;
    };
    for (const Row row : {Row{true, false}, Row{true, true}, Row{false, false}, Row{false, true}}) {
        SCOPED_TRACE(::testing::Message() << "rational " << row.rational << ", middle " << row.middle);
        const bool middle = row.middle;
        const RkgCountedPtr<RkgSurface> tube = Tube(around, along, row.rational);
        ASSERT_NE(tube.GetPointer(), nullptr);
        ASSERT_EQ(IsEligibleForSeamMove(*tube), !row.rational);
        BandFixture band = Band(tube, 0, 3, 0, 4, true);
        ASSERT_NE(band.brep, nullptr);
        ASSERT_TRUE(SomeFaceWraps(*band.brep));
        IwFace* face = band.brep->GetFaces()[0];
        const IwSurface* surface = face->GetSurface();
        const IwExtent2d domain = face->GetUVDomain();
        const double tolerance = band.brep->GetTolerance();
        IwFaceSnapshotMaps maps;
        IwFaceSnapshot* snapshot = SnapshotIwFace(face, maps);
        ASSERT_NE(snapshot, nullptr);
        IwTA<IwFace*> newFaces;
        ASSERT_EQ(RetryClosedFaceSplit(CurrentKitContext(), 1e-6, face, newFaces, middle,
                                       band.brep->GetCEdges().GetSize(), band.brep->GetCFaces().GetSize(), 0,
                                       band.data.GetPointer(), snapshot, maps),
                  1000U);
        // No seam move: the same surface over the same domain, then cut.
        EXPECT_EQ(face->GetSurface(), surface);
        EXPECT_EQ(surface->GetUVDomain().u.min, domain.u.min);
        EXPECT_EQ(surface->GetUVDomain().u.max, domain.u.max);
        EXPECT_EQ(surface->GetOwner(), face);
        EXPECT_FALSE(SomeFaceWraps(*band.brep));
        EXPECT_EQ(newFaces.GetSize(), middle ? 1U : 0U);
        EXPECT_EQ(band.brep->GetTolerance(), tolerance);
    }
}

TEST_F(KitClosedFaceSplitTest, EdgeTolerancesFollowTheDistanceToTheSurface) {
    struct Row {
        double offset;
        double expectedEdge;  // 0: keeps T
    };
    const double T = 1e-5;
    for (const Row row : {Row{0.0, 0.0}, Row{0.02, 0.022}}) {
        SCOPED_TRACE(row.offset);
        SolidFixture cube = UnitCube();
        MarkFirstLoopsOuter(*cube.data);
        const KitBrep brep = ConvertPlain(*cube.data);
        ASSERT_NE(brep, nullptr);
        IwFace* face = brep->GetFaces()[0];
        // Move the face's surface along its normal: every edge of the face
        // lies that far from it.
        IwVector3d p{}, q{};
        const IwExtent2d domain = face->GetUVDomain();
        ASSERT_EQ(face->GetSurface()->EvaluatePoint(IwVector2d{domain.u.min, domain.v.min}, p), 1000U);
        ASSERT_EQ(face->GetSurface()->EvaluateNormalExtended(IwVector2d{domain.u.min, domain.v.min}, false, false,
                                                             1e-9, 0, q),
                  1000U);
        IwAxis2Placement moved;
        ASSERT_EQ(moved.Set(IwVector3d{q.x * row.offset, q.y * row.offset, q.z * row.offset}, IwVector3d{1, 0, 0},
                            IwVector3d{0, 1, 0}),
                  1000U);
        ASSERT_EQ(face->GetSurface()->Transform(moved), 1000U);
        IwTA<IwEdge*> edges;
        face->GetEdges(edges);
        ASSERT_EQ(edges.GetSize(), 4U);
        for (std::uint32_t e = 0; e < edges.GetSize(); ++e) {
            ASSERT_EQ(FitEdgeTolerancesToSurface(*face, *edges[e], T, T / 100), 1000U);
            const double expected = row.expectedEdge == 0.0 ? T : row.expectedEdge;
            EXPECT_NEAR(edges[e]->GetTolerance(), expected, 1e-9);
            // The vertices lie on the edge's curve: they get T.
            EXPECT_NEAR(edges[e]->GetStartVertex()->GetTolerance(), T, 1e-12);
        }
    }
}

// Library solids with 3D curves only give kit faces without trim curves.
// The conversion's split cuts their closed faces on the first attempt: at
// the seam alone each keeps its one seam edge, so the solid stays closed;
// with the middle cut no face wraps. Cylinders and cones stay valid kit
// solids either way; the torus is cut in both directions.
TEST_F(KitClosedFaceSplitTest, SolidsWithThreeDCurvesOnlyAreCutOnTheirFirstAttempt) {
    struct Row {
        const char* name;
        int kind;  // 0 cylinder, 1 cone, 2 torus
        bool middle;
        std::uint32_t faces;
    };
    const Row rows[] = {
        {"cylinder, seam", 0, false, 3}, {"cylinder, seam and middle", 0, true, 4},
        {"cone, seam", 1, false, 3},     {"cone, seam and middle", 1, true, 4},
        {"torus, seam", 2, false, 1},    {"torus, seams and middles", 2, true, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SolidFixture fixture;
        BrepPtr data(new RkBrepData);
        if (row.kind == 2) {
            data->AddConnex(Connex({TorusSolid(Point3(8, 0, 0), 1.5, 0.5, fixture.faces)}));
        } else {
            data->AddConnex(Connex({RevolvedSolid(Point3(0, 0, 0), 1.0, row.kind == 0 ? 1.0 : 0.5, 2.0,
                                                  fixture.faces)}));
        }
        ASSERT_EQ(data->SetTopoContext(fixture.context), 0);
        MarkFirstLoopsOuter(*data);
        ASSERT_FALSE(data->HasSomeUVCurve());
        IwBrep* made = nullptr;
        ASSERT_EQ(ConvertBrepDataToIwBrep(data.GetPointer(), true, &made, row.middle, data.GetPointer()), 0);
        const KitBrep brep(made);
        ASSERT_EQ(brep->GetFaces().GetSize(), row.faces);
        if (row.middle) {
            EXPECT_FALSE(SomeFaceWraps(*brep));
        }
        // Every use of a cut face has its trim curve.
        for (std::uint32_t f = 0; f < brep->GetFaces().GetSize(); ++f) {
            const IwFace& face = *brep->GetFaces()[f];
            if (!face.GetSurface()->IsClosedInDomain(face.GetSurface()->GetUVDomain(), 0, nullptr) &&
                !face.GetSurface()->IsClosedInDomain(face.GetSurface()->GetUVDomain(), 1, nullptr))
                continue;
            IwTA<IwEdgeuse*> uses;
            face.GetFaceuse(0)->GetEdgeuses(uses);
            for (std::uint32_t k = 0; k < uses.GetSize(); ++k)
                EXPECT_NE(uses[k]->GetTrimCurveOfPair(), nullptr) << "face " << f << " use " << k;
        }
        if (row.kind != 2) {
            ASSERT_EQ(CreateIwBrepTrimCurves(brep.get(), 0), 1000u);
            EXPECT_EQ(brep->FinalCheck(), 1000u);
        }
    }
}

}  // namespace
}  // namespace rkeval
