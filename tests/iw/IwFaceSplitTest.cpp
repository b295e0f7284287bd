// Faces cut along UV curves: the imprint of curves on a surface's faces
// (new faces last, with the face's attribute 106), checked against
// OpenCASCADE's BRepFeat_SplitShape on the same face; and the cuts of
// closed faces at their seams and middles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "IwRkgAdapterSession.h"
#include "IwTopologyFixtures.h"
#include "iw/core/IwAttribute.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/topology/IwFaceSplit.h"
#include "iw/topology/IwTopoExport.h"

namespace {

using iwtopo::BrepHolder;

double TotalArea(const IwBrep& brep) {
    IwTopoExport exported;
    EXPECT_EQ(exported.ExportBrep(brep), 1000u);
    double total = 0.0;
    for (std::uint32_t i = 1; i <= exported.GetFaceCount(); ++i) {
        double a = 0.0;
        EXPECT_EQ(exported.FaceArea(i, a), 1000u);
        total += a;
    }
    return total;
}

// No face uses one edge twice, and every ring closes on shared vertices.
void ExpectPlainFaces(const IwBrep& brep) {
    for (std::uint32_t i = 0; i < brep.GetFaces().GetSize(); ++i) {
        IwTA<IwEdgeuse*> uses;
        brep.GetFaces()[i]->GetFaceuse(0)->GetEdgeuses(uses);
        std::set<IwEdge*> edges;
        for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
            EXPECT_TRUE(edges.insert(uses[k]->GetEdge()).second) << "face " << i << " uses an edge twice";
            EXPECT_EQ(uses[k]->GetEndVertex(), uses[k]->GetNext()->GetStartVertex());
            EXPECT_NE(uses[k]->GetTrimCurveOfPair(), nullptr);
        }
    }
}

struct Split : ::testing::Test {
    IwContext context{0, 0, 0, 0};
    IwPlane* Plane() { return iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}); }
    IwBrep* Square(bool hole) {
        std::vector<std::vector<IwVector2d>> loops{iwtopo::Rectangle(0, 0, 10, 10)};
        if (hole) loops.push_back(iwtopo::Rectangle(4, 4, 6, 6, true));
        return iwtopo::BuildFace(&context, Plane(), {{0, 10}, {0, 10}}, loops, 1e-6);
    }
    // The UV segment as a curve on the face's surface; the UV line is kept
    // alive by the caller.
    IwCurve* OnSurface(IwFace* face, IwVector2d a, IwVector2d b, IwCurve*& uv) {
        uv = iwtopo::Line(&context, 2, {a.x, a.y, 0}, {b.x, b.y, 0});
        IwCrvOnSurf* c = nullptr;
        EXPECT_EQ(IwCrvOnSurf::CreateCrvOnSurf(&context, uv, face->GetSurface(), face->GetUVDomain(), c), 1000u);
        return c;
    }
};

TEST_F(Split, IsoLineCutsTheSquareInTwoAsSplitShapeDoes) {
    BrepHolder brep(Square(false));
    IwFace* face = brep->GetFaces()[0];
    ASSERT_EQ(face->AddAttribute(context.CreateAttribute(106, 0, 0, {42}, {}, {})), 1000u);
    // The oracle on the face as it stands.
    IwTopoExport before;
    ASSERT_EQ(before.ExportFace(*face), 1000u);
    std::uint32_t oracleFaces = 0;
    double oracleArea = 0.0;
    ASSERT_EQ(before.SplitFaceByUVSegments(1, {{5, 0}, {5, 10}}, oracleFaces, oracleArea), 1000u);
    IwCurve* uv = nullptr;
    IwTA<IwCurve*> curves{OnSurface(face, {5, -1}, {5, 11}, uv)};
    IwTA<IwFace*> newFaces;
    IwTA<IwEdge*> newEdges;
    ASSERT_EQ(brep->MergeCurvesOnSurface(face->GetSurface(), 1e-6, curves, 0, newFaces, newEdges, nullptr, nullptr),
              1000u);
    ASSERT_EQ(brep->GetFaces().GetSize(), 2u);
    EXPECT_EQ(brep->GetFaces().GetSize(), oracleFaces);
    ASSERT_EQ(newFaces.GetSize(), 1u);
    EXPECT_EQ(newFaces[0], brep->GetFaces()[1]) << "new faces come last";
    EXPECT_EQ(brep->GetFaces()[0], face);
    ASSERT_EQ(newEdges.GetSize(), 1u);
    EXPECT_EQ(brep->GetEdges().GetSize(), 7u) << "4, two of them split, and the cut";
    for (IwFace* f : {face, newFaces[0]}) {
        const IwAttribute* mark = f->FindAttribute(106);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(static_cast<const IwGenericAttribute*>(mark)->GetIntegerElements()[0], 42);
        EXPECT_EQ(f->GetLoops().GetSize(), 1u);
        EXPECT_NEAR(f->GetUVDomain().u.GetLength(), 5.0, 1e-9);
        EXPECT_EQ(f->GetFaceuse(0)->GetShell(), brep->GetShells()[0]);
    }
    EXPECT_NE(face->FindAttribute(106), newFaces[0]->FindAttribute(106));
    // The cut edge is used by both faces, once each, in opposite senses.
    const IwTA<IwEdgeuse*>& cutUses = newEdges[0]->GetEdgeuses();
    ASSERT_EQ(cutUses.GetSize(), 4u);
    EXPECT_NE(cutUses[0]->GetFace(), cutUses[2]->GetFace());
    ExpectPlainFaces(*brep.brep);
    EXPECT_NEAR(TotalArea(*brep.brep), 100.0, 1e-9);
    EXPECT_NEAR(TotalArea(*brep.brep), oracleArea, 1e-9);
    EXPECT_EQ(brep->FinalCheck(), 1000u);
    curves[0]->Destroy(1);
    uv->Destroy(1);
}

TEST_F(Split, CutsThroughAndBesideAHole) {
    struct Row {
        double u;
        std::uint32_t newEdges;
        // Loops of the first and the second face.
        std::uint32_t loops0, loops1;
    };
    // Through the hole: two pieces, each half takes half the hole's
    // boundary; beside it: one piece, the hole stays a hole of the part
    // around it.
    for (const Row& row : {Row{5, 2, 1, 1}, Row{2, 1, 1, 2}, Row{8, 1, 2, 1}}) {
        BrepHolder brep(Square(true));
        IwFace* face = brep->GetFaces()[0];
        IwTopoExport before;
        ASSERT_EQ(before.ExportFace(*face), 1000u);
        std::uint32_t oracleFaces = 0;
        double oracleArea = 0.0;
        ASSERT_EQ(before.SplitFaceByUVSegments(1, {{row.u, 0}, {row.u, 10}}, oracleFaces, oracleArea), 1000u)
            << row.u;
        IwCurve* uv = nullptr;
        IwTA<IwCurve*> curves{OnSurface(face, {row.u, 0}, {row.u, 10}, uv)};
        IwTA<IwFace*> newFaces;
        IwTA<IwEdge*> newEdges;
        ASSERT_EQ(brep->MergeCurvesOnSurface(face->GetSurface(), 1e-6, curves, 0, newFaces, newEdges, nullptr, nullptr),
                  1000u)
            << row.u;
        ASSERT_EQ(brep->GetFaces().GetSize(), 2u) << row.u;
        EXPECT_EQ(oracleFaces, 2u) << row.u;
        EXPECT_EQ(newEdges.GetSize(), row.newEdges) << row.u;
        EXPECT_EQ(brep->GetFaces()[0]->GetLoops().GetSize(), row.loops0) << row.u;
        EXPECT_EQ(brep->GetFaces()[1]->GetLoops().GetSize(), row.loops1) << row.u;
        ExpectPlainFaces(*brep.brep);
        EXPECT_NEAR(TotalArea(*brep.brep), 96.0, 1e-9) << row.u;
        EXPECT_NEAR(oracleArea, 96.0, 1e-9) << row.u;
        EXPECT_EQ(brep->FinalCheck(), 1000u) << row.u;
        curves[0]->Destroy(1);
        uv->Destroy(1);
    }
}

TEST_F(Split, CurvesThatCannotCutLeaveTheFace) {
    BrepHolder brep(Square(false));
    IwFace* face = brep->GetFaces()[0];
    IwTA<IwFace*> newFaces;
    IwTA<IwEdge*> newEdges;
    // Outside the face: nothing to do.
    IwCurve* uv = nullptr;
    IwTA<IwCurve*> outside{OnSurface(face, {12, 0}, {12, 10}, uv)};
    EXPECT_EQ(brep->MergeCurvesOnSurface(face->GetSurface(), 1e-6, outside, 0, newFaces, newEdges, nullptr, nullptr),
              1000u);
    EXPECT_EQ(brep->GetFaces().GetSize(), 1u);
    EXPECT_EQ(brep->GetEdges().GetSize(), 4u);
    outside[0]->Destroy(1);
    uv->Destroy(1);
    // Ending inside the face: refused before anything changes.
    IwTA<IwCurve*> dangling{OnSurface(face, {5, 0}, {5, 6}, uv)};
    EXPECT_EQ(brep->MergeCurvesOnSurface(face->GetSurface(), 1e-6, dangling, 0, newFaces, newEdges, nullptr, nullptr),
              1001u);
    EXPECT_EQ(brep->GetFaces().GetSize(), 1u);
    EXPECT_EQ(brep->GetEdges().GetSize(), 4u);
    dangling[0]->Destroy(1);
    uv->Destroy(1);
    // Not a curve on the surface, another option, no surface.
    IwTA<IwCurve*> plain{iwtopo::Line(&context, 3, {5, 0, 0}, {5, 10, 0})};
    EXPECT_EQ(brep->MergeCurvesOnSurface(face->GetSurface(), 1e-6, plain, 0, newFaces, newEdges, nullptr, nullptr),
              1007u);
    EXPECT_EQ(brep->MergeCurvesOnSurface(face->GetSurface(), 1e-6, plain, 1, newFaces, newEdges, nullptr, nullptr),
              1007u);
    EXPECT_EQ(brep->MergeCurvesOnSurface(nullptr, 1e-6, plain, 0, newFaces, newEdges, nullptr, nullptr), 1006u);
    plain[0]->Destroy(1);
    EXPECT_EQ(newFaces.GetSize(), 0u);
    EXPECT_EQ(newEdges.GetSize(), 0u);
    EXPECT_EQ(SplitClosedIwFace(&context, 1e-6, nullptr, newFaces, true, nullptr), 1001u);
    IwBrepBuilder builder;
    BrepHolder bare(builder.CreateBrep(&context, 1e-6));
    IwShell *a = nullptr, *b = nullptr;
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    IwFace* noSurface = builder.BeginFace(1);
    ASSERT_EQ(builder.EndFace(), 1000u);
    EXPECT_EQ(SplitClosedIwFace(&context, 1e-6, noSurface, newFaces, true, nullptr), 1001u) << "no surface";
    EXPECT_EQ(newFaces.GetSize(), 0u);
}

struct ClosedSplit : iwrkg::AdapterSession {};

TEST_F(ClosedSplit, FullCylinderFaceNoLongerWraps) {
    struct Row {
        bool middle;
        double hint;  // 0: none
        std::uint32_t faces;
    };
    // Circumference 4π ≈ 12.57: a hint of 5 adds two cuts, of 1 the cap of 4.
    for (const Row& row : {Row{false, 0, 1}, Row{true, 0, 2}, Row{true, 5.0, 4}, Row{false, 1.0, 5}}) {
        IwSurface* cylinder = Adapt(iwrkg::Cylinder());
        ASSERT_NE(cylinder, nullptr);
        BrepHolder band(iwtopo::BuildBand(&context, cylinder, 0, 360, 0, 10, true));
        IwFace* face = band->GetFaces()[0];
        ASSERT_EQ(face->AddAttribute(context.CreateAttribute(106, 0, 0, {7}, {}, {})), 1000u);
        IwTA<IwFace*> newFaces;
        ASSERT_EQ(SplitClosedIwFace(&context, 1e-3, face, newFaces, row.middle, row.hint > 0 ? &row.hint : nullptr),
                  1000u);
        ASSERT_EQ(band->GetFaces().GetSize(), row.faces) << row.middle << " " << row.hint;
        EXPECT_EQ(newFaces.GetSize(), row.faces - 1);
        ExpectPlainFaces(*band.brep);
        double spanned = 0.0;
        for (std::uint32_t i = 0; i < band->GetFaces().GetSize(); ++i) {
            IwFace* f = band->GetFaces()[i];
            EXPECT_NE(f->FindAttribute(106), nullptr);
            EXPECT_NEAR(f->GetUVDomain().u.GetLength(), 360.0 / row.faces, 1e-6);
            spanned += f->GetUVDomain().u.GetLength();
        }
        EXPECT_NEAR(spanned, 360.0, 1e-6);
        EXPECT_NEAR(TotalArea(*band.brep), 2 * M_PI * 2.0 * 10.0, 1e-3);
        EXPECT_EQ(band->FinalCheck(), 1000u);
    }
}

}  // namespace

namespace {

TEST_F(Split, DiagonalsAndCrossingCurves) {
    struct Row {
        std::vector<std::pair<IwVector2d, IwVector2d>> cuts;
        // The oracle's edges: inside the face, cut where they cross.
        std::vector<IwVector2d> oracle;
        std::uint32_t faces, edges;
        double smallest;  // area of the smallest face
    };
    const Row rows[] = {
        // Corner to corner: no edge is split, the pieces end on vertices.
        {{{{0, 0}, {10, 10}}}, {{0, 0}, {10, 10}}, 2, 5, 50.0},
        // A plus: the second curve splits the first one's edge where they
        // cross, in both faces that share it.
        {{{{5, -1}, {5, 11}}, {{-1, 3}, {11, 3}}},
         {{5, 0}, {5, 3}, {5, 3}, {5, 10}, {0, 3}, {5, 3}, {5, 3}, {10, 3}},
         4,
         12,
         15.0},
    };
    for (const Row& row : rows) {
        BrepHolder brep(Square(false));
        IwFace* face = brep->GetFaces()[0];
        IwTopoExport before;
        ASSERT_EQ(before.ExportFace(*face), 1000u);
        IwTA<IwVector2d> ends;
        for (const IwVector2d& p : row.oracle) ends.Add(p);
        std::uint32_t oracleFaces = 0;
        double oracleArea = 0.0;
        ASSERT_EQ(before.SplitFaceByUVSegments(1, ends, oracleFaces, oracleArea), 1000u);
        std::vector<IwCurve*> lines;
        IwTA<IwCurve*> curves;
        for (const auto& c : row.cuts) {
            IwCurve* uv = nullptr;
            curves.Add(OnSurface(face, c.first, c.second, uv));
            lines.push_back(uv);
        }
        IwTA<IwFace*> newFaces;
        IwTA<IwEdge*> newEdges;
        ASSERT_EQ(brep->MergeCurvesOnSurface(face->GetSurface(), 1e-6, curves, 0, newFaces, newEdges, nullptr, nullptr),
                  1000u);
        EXPECT_EQ(brep->GetFaces().GetSize(), row.faces);
        EXPECT_EQ(oracleFaces, row.faces);
        EXPECT_EQ(brep->GetEdges().GetSize(), row.edges);
        EXPECT_EQ(newFaces.GetSize(), row.faces - 1);
        ExpectPlainFaces(*brep.brep);
        IwTopoExport after;
        ASSERT_EQ(after.ExportBrep(*brep.brep), 1000u);
        EXPECT_EQ(after.Check(), 1000u);
        double total = 0.0, smallest = 1e300;
        for (std::uint32_t i = 1; i <= after.GetFaceCount(); ++i) {
            double a = 0.0;
            ASSERT_EQ(after.FaceArea(i, a), 1000u);
            total += a;
            smallest = std::min(smallest, a);
        }
        EXPECT_NEAR(total, 100.0, 1e-9);
        EXPECT_NEAR(total, oracleArea, 1e-9);
        EXPECT_NEAR(smallest, row.smallest, 1e-9);
        for (std::uint32_t i = 0; i < curves.GetSize(); ++i) curves[i]->Destroy(1);
        for (IwCurve* c : lines) c->Destroy(1);
    }
}

}  // namespace

namespace {

// The whole torus as one face: both seams are edges the face uses twice,
// meeting at its one vertex.
IwBrep* WholeTorus(IwContext* context, IwSurface* torus, const IwExtent2d& d) {
    IwBrepBuilder builder;
    IwBrep* brep = builder.CreateBrep(context, 1e-3);
    IwShell *a = nullptr, *b = nullptr;
    EXPECT_EQ(builder.BeginShell(a, b), 1000u);
    EXPECT_NE(builder.BeginFace(1), nullptr);
    EXPECT_EQ(builder.SetFaceSurface(torus, d), 1000u);
    EXPECT_NE(builder.BeginLoop(), nullptr);
    IwVector3d p{};
    EXPECT_EQ(torus->EvaluatePoint({d.u.min, d.v.min}, p), 1000u);
    IwVertex* v = builder.MakeVertex(p, 1e-3);
    auto line = [&](IwVector2d from, IwVector2d to, double t0, double t1) {
        return iwtopo::Line(context, 2, {from.x, from.y, 0}, {to.x, to.y, 0}, t0, t1);
    };
    IwEdge* alongU = builder.AddEdgeuse(1, nullptr, v, v);
    EXPECT_EQ(builder.SetEdgeCurve(line({d.u.min, d.v.min}, {d.u.max, d.v.min}, 0, 1), 1), 1000u);
    IwEdge* alongV = builder.AddEdgeuse(1, nullptr, v, v);
    EXPECT_EQ(builder.SetEdgeCurve(line({d.u.max, d.v.min}, {d.u.max, d.v.max}, 0, 1), 1), 1000u);
    const IwExtent1d tu = alongU->GetInterval(), tv = alongV->GetInterval();
    EXPECT_EQ(builder.AddEdgeuse(2, alongU, nullptr, nullptr), alongU);
    EXPECT_EQ(builder.SetTrimCurve(line({d.u.min, d.v.max}, {d.u.max, d.v.max}, tu.min, tu.max)), 1000u);
    EXPECT_EQ(builder.AddEdgeuse(2, alongV, nullptr, nullptr), alongV);
    EXPECT_EQ(builder.SetTrimCurve(line({d.u.min, d.v.min}, {d.u.min, d.v.max}, tv.min, tv.max)), 1000u);
    EXPECT_EQ(builder.EndLoop(), 1000u);
    EXPECT_EQ(builder.EndFace(), 1000u);
    EXPECT_EQ(builder.EndShell(), 1000u);
    EXPECT_EQ(builder.Finish(), 1000u);
    return brep;
}

TEST_F(ClosedSplit, WholeTorusIsCutInBothDirections) {
    IwSurface* torus = Adapt(iwrkg::Torus());
    ASSERT_NE(torus, nullptr);
    const IwExtent2d d = torus->GetUVDomain();
    BrepHolder brep(WholeTorus(&context, torus, d));
    IwTopoExport whole;
    ASSERT_EQ(whole.ExportBrep(*brep.brep), 1000u);
    EXPECT_EQ(whole.Check(), 1000u);
    IwTA<IwFace*> newFaces;
    ASSERT_EQ(SplitClosedIwFace(&context, 1e-3, brep->GetFaces()[0], newFaces, true, nullptr), 1000u);
    ASSERT_EQ(brep->GetFaces().GetSize(), 4u);
    EXPECT_EQ(newFaces.GetSize(), 3u);
    ExpectPlainFaces(*brep.brep);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(brep->GetFaces()[i]->GetUVDomain().u.GetLength(), d.u.GetLength() / 2, 1e-6);
        EXPECT_NEAR(brep->GetFaces()[i]->GetUVDomain().v.GetLength(), d.v.GetLength() / 2, 1e-6);
    }
    EXPECT_NEAR(TotalArea(*brep.brep), 4 * M_PI * M_PI * 5.0 * 1.0, 1e-3);
    EXPECT_EQ(brep->FinalCheck(), 1000u);
}

}  // namespace

namespace {

TEST_F(Split, BicubicFaceAndFacesThatDoNotClose) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = d.degreeV = 3;
    d.knotsU = d.knotsV = {0.0, 1.0};
    d.multiplicitiesU = d.multiplicitiesV = {4, 4};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) d.poles.Add({i * 1.0, j * 1.0, 0.4 * std::sin(1.0 + i * 0.9 + j * 0.7)});
    IwBSplineSurface* surface = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateFromKnots(&context, d, surface), 1000u);
    BrepHolder brep(iwtopo::BuildFace(&context, surface, {{0, 1}, {0, 1}}, {iwtopo::Rectangle(0, 0, 1, 1)}, 1e-6));
    IwFace* face = brep->GetFaces()[0];
    const double whole = TotalArea(*brep.brep);
    EXPECT_EQ(brep->FinalCheck(), 1000u) << "uncut";
    // Not closed: nothing to cut, with or without the middle.
    IwTA<IwFace*> newFaces;
    ASSERT_EQ(SplitClosedIwFace(&context, 1e-6, face, newFaces, true, nullptr), 1000u);
    EXPECT_EQ(newFaces.GetSize(), 0u);
    EXPECT_EQ(brep->GetFaces().GetSize(), 1u);
    EXPECT_EQ(brep->GetEdges().GetSize(), 4u);
    // An iso line and a skew line across the curved face.
    IwTopoExport before;
    ASSERT_EQ(before.ExportFace(*face), 1000u);
    std::uint32_t oracleFaces = 0;
    double oracleArea = 0.0;
    ASSERT_EQ(before.SplitFaceByUVSegments(1, {{0.4, 0}, {0.4, 0.7}, {0.4, 0.7}, {0.4, 1}, {0, 0.2}, {0.4, 0.7}},
                                           oracleFaces, oracleArea),
              1000u);
    IwCurve *iso = nullptr, *skew = nullptr;
    IwTA<IwCurve*> curves{OnSurface(face, {0.4, -0.5}, {0.4, 1.5}, iso), OnSurface(face, {0, 0.2}, {0.4, 0.7}, skew)};
    IwTA<IwEdge*> newEdges;
    ASSERT_EQ(brep->MergeCurvesOnSurface(face->GetSurface(), 1e-6, curves, 0, newFaces, newEdges, nullptr, nullptr),
              1000u);
    EXPECT_EQ(brep->GetFaces().GetSize(), 3u);
    EXPECT_EQ(oracleFaces, 3u);
    ExpectPlainFaces(*brep.brep);
    EXPECT_NEAR(TotalArea(*brep.brep), whole, 1e-6);
    EXPECT_NEAR(oracleArea, whole, 1e-6);
    EXPECT_EQ(brep->FinalCheck(), 1000u);
    for (std::uint32_t i = 0; i < curves.GetSize(); ++i) curves[i]->Destroy(1);
    iso->Destroy(1);
    skew->Destroy(1);
}

}  // namespace

namespace {

// The cylinder of radius 2 and height 10 as a solid: the band of the
// adapter (u in degrees) with its seam, and two plane caps on the band's
// circles whose trim curves the toolkit makes.
IwBrep* CylinderSolid(IwContext* context, IwSurface* cylinder) {
    IwBrepBuilder builder;
    IwBrep* brep = builder.CreateBrep(context, 1e-6);
    EXPECT_NE(builder.BeginRegion(true, brep->GetExteriorRegion()), nullptr);
    IwShell *a = nullptr, *b = nullptr;
    EXPECT_EQ(builder.BeginShell(a, b), 1000u);
    EXPECT_NE(builder.BeginFace(2), nullptr);
    EXPECT_EQ(builder.SetFaceSurface(cylinder, {{0, 360}, {0, 10}}), 1000u);
    EXPECT_NE(builder.BeginLoop(), nullptr);
    IwVector3d p0{}, p1{};
    EXPECT_EQ(cylinder->EvaluatePoint({0, 0}, p0), 1000u);
    EXPECT_EQ(cylinder->EvaluatePoint({0, 10}, p1), 1000u);
    IwVertex* bottom = builder.MakeVertex(p0, 1e-6);
    IwVertex* top = builder.MakeVertex(p1, 1e-6);
    auto edge = [&](IwVertex* from, IwVertex* to, IwVector2d p, IwVector2d q) {
        IwEdge* e = builder.AddEdgeuse(1, nullptr, from, to);
        EXPECT_EQ(builder.SetEdgeCurve(iwtopo::Line(context, 2, {p.x, p.y, 0}, {q.x, q.y, 0}), 1), 1000u);
        return e;
    };
    IwEdge* lower = edge(bottom, bottom, {0, 0}, {360, 0});
    IwEdge* seam = edge(bottom, top, {360, 0}, {360, 10});
    IwEdge* upper = edge(top, top, {360, 10}, {0, 10});
    EXPECT_EQ(builder.AddEdgeuse(2, seam, nullptr, nullptr), seam);
    const IwExtent1d t = seam->GetInterval();
    EXPECT_EQ(builder.SetTrimCurve(iwtopo::Line(context, 2, {0, 0, 0}, {0, 10, 0}, t.min, t.max)), 1000u);
    EXPECT_EQ(builder.EndLoop(), 1000u);
    EXPECT_EQ(builder.EndFace(), 1000u);
    // Caps looking out of the cylinder, each using its circle against the
    // band's sense.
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
    for (std::uint32_t i = 1; i < 3; ++i) {
        IwEdgeuse* use = brep->GetFaces()[i]->GetLoops()[0]->GetLoopuse(0)->GetFirstEdgeuse();
        double deviation = 0.0;
        IwCurve* uv = nullptr;
        EXPECT_EQ(IwEdgeuse::CreateUVTrimCurve(use, deviation, uv, true, false), 1000u);
        if (uv != nullptr) use->SetTrimCurve(uv, deviation);
    }
    return brep;
}

TEST_F(ClosedSplit, CylinderSolidStaysASolidWhenItsBandIsCut) {
    IwSurface* cylinder = Adapt(iwrkg::Cylinder());
    ASSERT_NE(cylinder, nullptr);
    BrepHolder solid(CylinderSolid(&context, cylinder));
    IwTopoExport whole;
    ASSERT_EQ(whole.ExportBrep(*solid.brep), 1000u);
    ASSERT_EQ(whole.Check(), 1000u);
    double volume = 0.0;
    ASSERT_EQ(whole.Volume(volume), 1000u);
    EXPECT_NEAR(volume, M_PI * 4.0 * 10.0, 1e-3);
    IwFaceSnapshotMaps maps;
    IwFaceSnapshot* snapshot = SnapshotIwFace(solid->GetFaces()[0], maps);
    ASSERT_NE(snapshot, nullptr);
    IwTA<IwFace*> newFaces;
    ASSERT_EQ(SplitClosedIwFace(&context, 1e-6, solid->GetFaces()[0], newFaces, true, nullptr), 1000u);
    ASSERT_EQ(solid->GetFaces().GetSize(), 4u);
    // The caps' circles were split with the band's: each cap has two uses.
    for (std::uint32_t i = 1; i < 3; ++i) {
        IwTA<IwEdgeuse*> uses;
        solid->GetFaces()[i]->GetFaceuse(0)->GetEdgeuses(uses);
        EXPECT_EQ(uses.GetSize(), 2u) << "cap " << i;
    }
    IwTopoExport cut;
    ASSERT_EQ(cut.ExportBrep(*solid.brep), 1000u);
    EXPECT_EQ(cut.GetSolidCount(), 1u);
    EXPECT_EQ(cut.Check(), 1000u);
    ASSERT_EQ(cut.Volume(volume), 1000u);
    EXPECT_NEAR(volume, M_PI * 4.0 * 10.0, 1e-3);
    // Undone, the caps have their whole circles back.
    IwFace* restored = nullptr;
    bool replaced = false;
    ASSERT_EQ(RestoreIwFaceSnapshot(snapshot, 0, 0, maps, restored, replaced), 1000u);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(solid->GetFaces().GetSize(), 3u);
    EXPECT_EQ(solid->GetEdges().GetSize(), 3u);
    for (std::uint32_t i = 1; i < 3; ++i) {
        IwTA<IwEdgeuse*> uses;
        solid->GetFaces()[i]->GetFaceuse(0)->GetEdgeuses(uses);
        EXPECT_EQ(uses.GetSize(), 1u) << "cap " << i;
    }
    EXPECT_EQ(solid->FinalCheck(), 1000u);
    EXPECT_EQ(DiscardIwFaceSnapshot(snapshot, maps, false), 1000u);
    delete snapshot;
}

}  // namespace

namespace {

// Drops the trim curves of every use of the face (and of their mates).
void ReleaseTrimCurves(IwFace& face) {
    IwTA<IwEdgeuse*> uses;
    face.GetFaceuse(0)->GetEdgeuses(uses);
    for (std::uint32_t k = 0; k < uses.GetSize(); ++k)
        for (IwEdgeuse* u : {uses[k], uses[k]->GetMate()})
            if (IwCurve* held = u != nullptr ? u->ReleaseTrimCurve() : nullptr; held != nullptr) held->Destroy(1);
}

// A closed face whose uses lack trim curves is cut like one that has them:
// its trim curves are made first. On an open band the seam cut alone gives
// the face two seam edges; on a solid the face keeps its one seam edge (two
// would open the solid), its boundary running along the seam at both ends
// of one period; with the middle cut each piece uses every edge once. The
// solid stays one valid solid of the same volume.
TEST_F(ClosedSplit, ClosedFaceWithoutTrimCurvesIsCutAtItsSeamAndMiddle) {
    struct Row {
        const char* name;
        bool solid;
        bool middle;
        std::uint32_t faces;
    };
    const Row rows[] = {
        {"band, seam", false, false, 1},
        {"band, seam and middle", false, true, 2},
        {"solid, seam", true, false, 3},
        {"solid, seam and middle", true, true, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* cylinder = Adapt(iwrkg::Cylinder());
        ASSERT_NE(cylinder, nullptr);
        BrepHolder brep(row.solid ? CylinderSolid(&context, cylinder)
                                  : iwtopo::BuildBand(&context, cylinder, 0, 360, 0, 10, true, 1e-6));
        IwFace* face = brep->GetFaces()[0];
        ReleaseTrimCurves(*face);
        const std::uint32_t before = brep->GetFaces().GetSize();
        IwTA<IwFace*> newFaces;
        ASSERT_EQ(SplitClosedIwFace(&context, 1e-6, face, newFaces, row.middle, nullptr), 1000u);
        ASSERT_EQ(brep->GetFaces().GetSize(), row.faces);
        EXPECT_EQ(newFaces.GetSize(), row.faces - before);
        if (row.solid && !row.middle) {
            // One seam edge used at u = 0 and u = 360: a rectangle in UV.
            IwTA<IwEdgeuse*> uses;
            face->GetFaceuse(0)->GetEdgeuses(uses);
            ASSERT_EQ(uses.GetSize(), 4u);
            std::set<IwEdge*> edges;
            for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
                edges.insert(uses[k]->GetEdge());
                ASSERT_NE(uses[k]->GetTrimCurveOfPair(), nullptr);
                IwVector3d end{}, next{};
                ASSERT_EQ(uses[k]->EvaluateEndPoint(true, true, end), 1000u);
                ASSERT_EQ(uses[k]->GetNext()->EvaluateEndPoint(true, false, next), 1000u);
                EXPECT_NEAR(end.x, next.x, 1e-6) << "use " << k;
                EXPECT_NEAR(end.y, next.y, 1e-6) << "use " << k;
                EXPECT_GE(end.x, -1e-6);
                EXPECT_LE(end.x, 360.0 + 1e-6);
            }
            EXPECT_EQ(edges.size(), 3u);
        } else {
            ExpectPlainFaces(*brep.brep);
        }
        // The pieces of the side share the period.
        double spanned = face->GetUVDomain().u.GetLength();
        for (std::uint32_t i = 0; i < newFaces.GetSize(); ++i) {
            EXPECT_NEAR(newFaces[i]->GetUVDomain().u.GetLength(), 360.0 / (newFaces.GetSize() + 1), 1e-6);
            spanned += newFaces[i]->GetUVDomain().u.GetLength();
        }
        EXPECT_NEAR(spanned, 360.0, 1e-6);
        IwTopoExport cut;
        ASSERT_EQ(cut.ExportBrep(*brep.brep), 1000u);
        EXPECT_EQ(cut.Check(), 1000u);
        if (row.solid) {
            EXPECT_EQ(cut.GetSolidCount(), 1u);
            double volume = 0.0;
            ASSERT_EQ(cut.Volume(volume), 1000u);
            EXPECT_NEAR(volume, M_PI * 4.0 * 10.0, 1e-3);
        }
    }
}

}  // namespace
