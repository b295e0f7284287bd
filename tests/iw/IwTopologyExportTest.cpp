// The toolkit B-rep exported to OpenCASCADE: a solid BRepCheck_Analyzer
// accepts, index maps both ways that name the right items, seams with both
// pcurves and vertex loops as internal vertices; and the point
// classification of a face that stands on the export.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "IwRkgAdapterSession.h"
#include "IwTopologyFixtures.h"
#include "iw/topology/IwFaceClassifier.h"
#include "iw/topology/IwTopoExport.h"

namespace {

using iwtopo::BrepHolder;

struct Export : ::testing::Test {
    // The context is a fixture member, so it outlives each BrepHolder declared in a test body: the
    // B-reps are destroyed first, while the context they were created with still exists.
    IwContext context{0, 0, 0, 0};
};

// TopAbs_ShapeEnum values.
constexpr std::uint32_t kSolid = 2, kShell = 3, kFace = 4;

TEST_F(Export, CubeIsAValidSolidWhoseMapsNameItsItems) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    // Distinct side lengths give every pair of opposite faces its own area.
    const IwVector3d scale{2, 3, 5};
    // The unit cube becomes 2 × 3 × 5, so opposite faces have areas 6, 10 and 15 and the volume is
    // 30.
    ASSERT_EQ(cube->Transform(IwAxis2Placement(), &scale), 1000u);
    IwTopoExport exported;
    ASSERT_EQ(exported.ExportBrep(*cube.brep), 1000u);
    EXPECT_EQ(exported.GetShapeType(), kSolid);
    EXPECT_EQ(exported.GetSolidCount(), 1u);
    EXPECT_EQ(exported.Check(), 1000u);
    EXPECT_EQ(cube->FinalCheck(), 1000u);
    double volume = 0.0;
    ASSERT_EQ(exported.Volume(volume), 1000u);
    EXPECT_NEAR(volume, 30.0, 1e-9);
    ASSERT_EQ(exported.GetFaceCount(), 6u);
    ASSERT_EQ(exported.GetEdgeCount(), 12u);
    ASSERT_EQ(exported.GetVertexCount(), 8u);
    std::set<IwFace*> faces;
    // Toolkit arrays count from 0 and export indices from 1, with index 0 meaning "not in this
    // export". The two orders need not agree, so each face is looked up through IndexOf.
    for (std::uint32_t i = 0; i < 6; ++i) {
        IwFace* face = cube->GetFaces()[i];
        const std::uint32_t index = exported.IndexOf(face);
        ASSERT_NE(index, 0u);
        EXPECT_EQ(exported.GetFace(index), face);
        // This takes the running index i + 1, not the looked-up one, so the set reaches six
        // entries only if indices 1 to 6 name six different faces.
        faces.insert(exported.GetFace(i + 1));
        // The exported face at that index is this face: its area is the
        // one of the face's own rectangle.
        IwTA<IwVector3d> d;
        // The cube was built with faces over a unit UV square, so the length of the cross product
        // of the two first derivatives stands for the whole face's area, such as 2 · 3 = 6 for a z
        // face.
        ASSERT_EQ(face->GetSurface()->Evaluate({0.5, 0.5}, 1, 1, false, false, d), 1000u);
        double area = 0.0;
        ASSERT_EQ(exported.FaceArea(index, area), 1000u);
        EXPECT_NEAR(area, d[1].Cross(d[2]).Length(), 1e-9) << "face " << i;
    }
    EXPECT_EQ(faces.size(), 6u);
    for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(exported.GetEdge(exported.IndexOf(cube->GetEdges()[i])), cube->GetEdges()[i]);
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(exported.GetVertex(exported.IndexOf(cube->GetVertices()[i])), cube->GetVertices()[i]);
    // Both ends just outside the valid range 1 to 6 give null.
    EXPECT_EQ(exported.GetFace(0), nullptr);
    EXPECT_EQ(exported.GetFace(7), nullptr);
    BrepHolder other(iwtopo::BuildCube(&context));
    // The second cube has faces of its own, so finding none of them shows that the lookup goes by
    // object and not by likeness of shape.
    EXPECT_EQ(exported.IndexOf(other->GetFaces()[0]), 0u);
}

TEST_F(Export, CavityMakesASolidOfTwoShells) {
    // [0, 3]³ with the cavity [1, 2]³: the cavity's faces look out of it, so
    // the material region's shell of the cavity pair takes their uses 2.
    IwBrepBuilder builder;
    BrepHolder brep(builder.CreateBrep(&context, 1e-6));
    IwRegion* material = builder.BeginRegion(true, brep->GetExteriorRegion());
    IwShell *a = nullptr, *b = nullptr;
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    iwtopo::AddCubeFaces(builder, &context, {0, 0, 0}, 3.0, 2, true, 1e-6);
    ASSERT_EQ(builder.EndShell(), 1000u);
    ASSERT_EQ(builder.EndRegion(), 1000u);
    // The cavity is begun with the material region as its parent. The shell pair opened next
    // therefore lies between those two regions: a on the parent's side, b on the cavity's.
    IwRegion* cavity = builder.BeginRegion(false, material);
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    EXPECT_EQ(a->GetRegion(), material);
    EXPECT_EQ(b->GetRegion(), cavity);
    iwtopo::AddCubeFaces(builder, &context, {1, 1, 1}, 1.0, 2, true, 1e-6);
    ASSERT_EQ(builder.EndShell(), 1000u);
    ASSERT_EQ(builder.EndRegion(), 1000u);
    ASSERT_EQ(builder.Finish(), 1000u);
    // The regions are the exterior, the material and the cavity. Each of the two boundaries brings
    // a pair of shells, hence four.
    EXPECT_EQ(brep->GetRegions().GetSize(), 3u);
    EXPECT_EQ(brep->GetShells().GetSize(), 4u);
    IwTopoExport exported;
    ASSERT_EQ(exported.ExportBrep(*brep.brep), 1000u);
    EXPECT_EQ(exported.GetShapeType(), kSolid);
    EXPECT_EQ(exported.GetSolidCount(), 1u);
    EXPECT_EQ(exported.GetFaceCount(), 12u);
    EXPECT_EQ(exported.Check(), 1000u);
    double volume = 0.0;
    ASSERT_EQ(exported.Volume(volume), 1000u);
    // The cavity has to count as negative: 27 − 1 = 26, whereas adding it would give 28.
    EXPECT_NEAR(volume, 26.0, 1e-9);
}

TEST_F(Export, FaultsReachTheCheck) {
    // A vertex moved off its edges, far beyond its tolerance.
    BrepHolder moved(iwtopo::BuildCube(&context));
    // Corner numbers hold x, y and z as bits 0, 1 and 2, so corner 7 is (1, 1, 1). The shift of
    // 0.1 compares with a tolerance of 1e-6.
    moved->GetVertices()[7]->SetPoint({1.0, 1.0, 1.1});
    EXPECT_EQ(moved->FinalCheck(), 1001u);
    // A trim curve that leaves its edge.
    BrepHolder skewed(iwtopo::BuildCube(&context));
    IwEdgeuse* use = skewed->GetFaces()[1]->GetLoops()[0]->GetLoopuse(0)->GetFirstEdgeuse();
    const IwExtent1d t = use->GetEdge()->GetInterval();
    // Face 1 is the plane z = 1 and its first edge runs along v = 0. The new curve lies at v = 0.3
    // but keeps the edge's interval, so only its position is wrong, not its parameter range.
    use->SetTrimCurve(iwtopo::Line(&context, 2, {0, 0.3, 0}, {1, 0.3, 0}, t.min, t.max), 0.0);
    EXPECT_EQ(skewed->FinalCheck(), 1001u);
    // No trim curves: no pcurves to give.
    BrepHolder bare(iwtopo::BuildCube(&context, 1.0, false));
    IwTopoExport exported;
    EXPECT_EQ(exported.ExportBrep(*bare.brep), 1001u);
    EXPECT_EQ(bare->FinalCheck(), 1001u);
    // The failed export leaves nothing to check, and Check reports that as a failure too.
    EXPECT_EQ(exported.Check(), 1001u) << "nothing exported";
    IwPointClassification bareWhere{};
    // The point is the middle of the face, so the error comes from the missing trim curves and not
    // from where the point lies.
    EXPECT_EQ(bare->GetFaces()[0]->ClassifyPoint({0.5, 0.5}, 1e-3, bareWhere), 1001u);
    // A constructor has no result to return, so the classifier keeps the export's failure in its
    // status.
    EXPECT_EQ(IwFaceClassifier(*bare->GetFaces()[0]).GetStatus(), 1001u);
    // A face without surface.
    IwBrepBuilder builder;
    BrepHolder empty(builder.CreateBrep(&context, 1e-6));
    IwShell *a = nullptr, *b = nullptr;
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    IwFace* face = builder.BeginFace(1);
    ASSERT_EQ(builder.EndFace(), 1000u);
    // A missing surface has its own code, 1006, distinct from the 1001 for missing trim curves.
    EXPECT_EQ(exported.ExportFace(*face), 1006u);
    IwPointClassification where{};
    EXPECT_EQ(face->ClassifyPoint({0, 0}, 1e-3, where), 1006u);
}

TEST_F(Export, OpenFaceWithAHoleAndAVertexLoop) {
    IwBrepBuilder builder;
    BrepHolder brep(iwtopo::BuildFace(&context, iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                      {{0, 10}, {0, 10}},
                                      {iwtopo::Rectangle(0, 0, 10, 10), iwtopo::Rectangle(4, 4, 6, 6, true)}));
    IwTopoExport exported;
    ASSERT_EQ(exported.ExportBrep(*brep.brep), 1000u);
    // BuildFace opens its shell in the exterior region without a material region, so there is no
    // solid and the result is a bare shell.
    EXPECT_EQ(exported.GetShapeType(), kShell);
    EXPECT_EQ(exported.GetSolidCount(), 0u);
    EXPECT_EQ(exported.GetFaceCount(), 1u);
    EXPECT_EQ(exported.GetEdgeCount(), 8u);
    EXPECT_EQ(exported.Check(), 1000u);
    double area = 0.0;
    ASSERT_EQ(exported.FaceArea(1, area), 1000u);
    // The 10 × 10 square less the 2 × 2 hole: 100 − 4 = 96.
    EXPECT_NEAR(area, 96.0, 1e-9);

    BrepHolder dotted(builder.CreateBrep(&context, 1e-3));
    IwShell *a = nullptr, *b = nullptr;
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    IwFace* face = builder.BeginFace(1);
    ASSERT_EQ(builder.SetFaceSurface(iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {{0, 2}, {0, 2}}),
              1000u);
    // This loop consists of one vertex and no edges, and it is the face's only loop.
    IwLoop* dot = builder.MakeVertexLoop({1, 1, 0});
    ASSERT_NE(dot, nullptr);
    ASSERT_EQ(builder.EndFace(), 1000u);
    ASSERT_EQ(builder.EndShell(), 1000u);
    ASSERT_EQ(builder.Finish(), 1000u);
    // The same exporter is used again. The single vertex counted below shows that the eight of the
    // earlier export are gone.
    ASSERT_EQ(exported.ExportFace(*face), 1000u);
    EXPECT_EQ(exported.GetShapeType(), kFace);
    EXPECT_EQ(exported.GetVertexCount(), 1u);
    EXPECT_EQ(exported.GetVertex(1), dot->GetLoopuse(0)->GetVertexuse()->GetVertex());
}

struct AdapterExport : iwrkg::AdapterSession {};

TEST_F(AdapterExport, ClosedCylinderBandCarriesBothSeamPcurves) {
    IwSurface* cylinder = Adapt(iwrkg::Cylinder());
    ASSERT_NE(cylinder, nullptr);
    BrepHolder band(iwtopo::BuildBand(&context, cylinder, 0, 360, 0, 10, true));
    IwFace* face = band->GetFaces()[0];
    // Two circles and one seam: the seam is used twice by the loop but is a single edge, and it
    // must still count once after the export.
    ASSERT_EQ(band->GetEdges().GetSize(), 3u);
    IwTopoExport exported;
    ASSERT_EQ(exported.ExportFace(*face), 1000u);
    EXPECT_EQ(exported.GetEdgeCount(), 3u);
    EXPECT_EQ(exported.GetVertexCount(), 2u);
    EXPECT_EQ(exported.Check(), 1000u);
    double area = 0.0;
    ASSERT_EQ(exported.FaceArea(1, area), 1000u);
    // With radius 2 and height 10 the area is 40π, about 125.66. The surface's u runs in degrees,
    // so a wrongly scaled pcurve or surface would show up here.
    EXPECT_NEAR(area, 2 * M_PI * 2.0 * 10.0, 1e-3);
}

// ---------------------------------------------------------------------------
// Point classification

struct Sample {
    IwVector2d uv;
    // The expected answer for the point.
    IwPointClassification where;
};

TEST_F(Export, PointsAgainstAHoledSquare) {
    BrepHolder brep(iwtopo::BuildFace(&context, iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                      {{0, 10}, {0, 10}},
                                      {iwtopo::Rectangle(0, 0, 10, 10), iwtopo::Rectangle(4, 4, 6, 6, true)}, 1e-3));
    IwFace* face = brep->GetFaces()[0];
    // The plane has unit axes, so UV distances are lengths. With the tolerance 1e-3, u = 4.0005 is
    // 0.0005 inside the hole and still on its edge, while u = −0.01 is ten tolerances outside the
    // square.
    const Sample table[] = {
        {{2, 2}, IW_PC_IN},     {{5, 5}, IW_PC_OUT},      {{12, 5}, IW_PC_OUT}, {{0, 5}, IW_PC_ON},
        {{4, 5}, IW_PC_ON},     {{4.0005, 5}, IW_PC_ON}, {{3.9, 5}, IW_PC_IN}, {{4.1, 5}, IW_PC_OUT},
        {{10, 10}, IW_PC_ON},   {{-0.01, 5}, IW_PC_OUT},
    };
    // One export for many points answers as the face does.
    const IwFaceClassifier classifier(*face);
    ASSERT_EQ(classifier.GetStatus(), 1000u);
    for (const Sample& s : table) {
        IwPointClassification where{}, again{};
        ASSERT_EQ(face->ClassifyPoint(s.uv, 1e-3, where), 1000u);
        EXPECT_EQ(where, s.where) << "(" << s.uv.x << ", " << s.uv.y << ")";
        ASSERT_EQ(classifier.Classify(s.uv, 1e-3, again), 1000u);
        EXPECT_EQ(again, s.where) << "(" << s.uv.x << ", " << s.uv.y << ")";
    }
    // Near an edge of wider tolerance the band is that edge's: the hole's
    // left edge at 0.2 takes points near it in, and no other edge widens.
    brep->GetEdges()[4]->SetTolerance(0.2);
    // Distances from u = 4 are 0.1 and 0.15 (on), then 0.3 (in). The last two points lie 0.1 from
    // other edges, which keep their narrow band.
    const Sample wide[] = {
        {{4.1, 5}, IW_PC_ON}, {{3.85, 5}, IW_PC_ON}, {{3.7, 5}, IW_PC_IN}, {{2, 0.1}, IW_PC_IN}, {{5, 4.1}, IW_PC_OUT},
    };
    // A new classifier is built after the tolerance change, so its export is made from the widened
    // edge.
    const IwFaceClassifier widened(*face);
    for (const Sample& s : wide) {
        IwPointClassification where{};
        ASSERT_EQ(widened.Classify(s.uv, 1e-3, where), 1000u);
        EXPECT_EQ(where, s.where) << "(" << s.uv.x << ", " << s.uv.y << ")";
    }
}

TEST_F(AdapterExport, PointsAgainstAHoledCylinderBandInDegrees) {
    IwSurface* cylinder = Adapt(iwrkg::Cylinder());
    ASSERT_NE(cylinder, nullptr);
    BrepHolder band(iwtopo::BuildBand(&context, cylinder, 0, 90, 0, 10, false, 1e-3,
                                      {iwtopo::Rectangle(40, 4, 50, 6, true)}));
    IwFace* face = band->GetFaces()[0];
    // On radius 2 a degree is only about 0.035 of arc length, so unlike on the plane UV distances
    // are not lengths. The points cover the band, the hole's middle and side, and u beyond and at
    // the band's end at 90.
    const Sample table[] = {
        {{20, 2}, IW_PC_IN}, {{45, 5}, IW_PC_OUT}, {{40, 5}, IW_PC_ON}, {{100, 5}, IW_PC_OUT}, {{90, 5}, IW_PC_ON},
    };
    for (const Sample& s : table) {
        IwPointClassification where{};
        ASSERT_EQ(face->ClassifyPoint(s.uv, 1e-3, where), 1000u);
        EXPECT_EQ(where, s.where) << "(" << s.uv.x << ", " << s.uv.y << ")";
    }
}

}  // namespace
