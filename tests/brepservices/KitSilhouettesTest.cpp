// Silhouette splits of faces: the half-cylinder cut where it turns away
// from the viewer, faces without silhouette, refused faces, and the walk
// that reaches every patch of a multi-patch surface.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/services/RkKitSilhouettes.h"
#include "geometry/RkBrepModel.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "support/BrepModelKitBuilders.h"
#include "support/KitSectionBuilders.h"
#include "support/KitSilhouetteBuilders.h"
#include "topology/RkBrepData.h"
#include "brepservices/models/RkBrepModelKit.h"
#include "brepservices/models/RkConversionParameters.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrep.h"

namespace rkeval {
namespace {

using namespace palvex::test;

constexpr double kPi = 3.14159265358979323846;

struct KitSilhouettesTest : KitSession {};

struct KitCurves {
    IwTA<IwCurve*> curves, uvCurves;
    ~KitCurves() {
        for (IwTA<IwCurve*>* list : {&curves, &uvCurves})
            for (std::uint32_t i = 0; i < list->GetSize(); ++i)
                if ((*list)[i] != nullptr) (*list)[i]->Destroy(1);
    }
};

struct KitSurface {
    IwSurface* surface = nullptr;
    explicit KitSurface(const SurfacePtr& s) { EXPECT_EQ(ConvertSurfaceToIw(s, true, true, &surface), 0); }
    ~KitSurface() { DestroyIwObject(surface); }
};

bool HasPoint(const std::vector<Point3>& points, const Point3& wanted, double tolerance) {
    for (const Point3& p : points)
        if (std::fabs(p.x - wanted.x) < tolerance && std::fabs(p.y - wanted.y) < tolerance &&
            std::fabs(p.z - wanted.z) < tolerance)
            return true;
    return false;
}

TEST_F(KitSilhouettesTest, HalfCylinderIsCutAlongItsSilhouette) {
    // The silhouette of the cylinder seen along d is where its normal
    // (cos u, sin u, 0) is perpendicular to d; only one such line lies
    // strictly inside -90..90 degrees for these directions.
    const struct Row {
        Point3 direction;
        double degrees;
    } rows[] = {
        {Point3(0, 1, 0), 0.0},
        {Point3(0, -3, 0), 0.0},
        {Point3(1, 1, 0), -45.0},
        {Point3(-1, 2, 0.5), std::atan2(1.0, 2.0) * 180.0 / kPi},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.degrees);
        const RkgCountedPtr<RkBrepModel> model = SurfaceModel(HalfCylinder());
        ASSERT_TRUE(model);
        RkgCountedPtr<RkBrepModel> result;
        ASSERT_EQ(CreateSilhouetteSplitModel(*model, row.direction, 0, result), 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->FaceCount(), 2U);
        ASSERT_NE(result->GetBrepData(), nullptr);
        const std::vector<Point3> vertices = SortedVertexPoints(*result->GetBrepData());
        const double u = row.degrees * kPi / 180.0;
        // The cut runs from the bottom circle to the top one at that angle,
        // and the half-cylinder's own corners stay.
        for (const Point3& wanted : {Point3(std::cos(u), std::sin(u), 0), Point3(std::cos(u), std::sin(u), 1),
                                     Point3(0, -1, 0), Point3(0, 1, 1)})
            EXPECT_TRUE(HasPoint(vertices, wanted, 1e-3)) << wanted.x << " " << wanted.y << " " << wanted.z;
        EXPECT_EQ(vertices.size(), 6U);
        // The source model is left alone.
        EXPECT_EQ(model->FaceCount(), 1U);
    }
}

TEST_F(KitSilhouettesTest, FaceWithoutSilhouetteGivesNoModelOnAOneFaceModel) {
    // Seen along x the half-cylinder turns away only on its own borders; the
    // square seen along its normal never does.
    SolidFixture square = SquareFaceOn(BulgedPatch(0.0));
    const struct Row {
        const char* name;
        RkgCountedPtr<RkBrepModel> model;
        Point3 direction;
    } rows[] = {
        {"half-cylinder", SurfaceModel(HalfCylinder()), Point3(1, 0, 0)},
        {"square", ModelOf(square), Point3(0, 0, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.model);
        // Whatever the result held is released.
        RkgCountedPtr<RkBrepModel> result = SurfaceModel(HalfCylinder());
        ASSERT_TRUE(result);
        EXPECT_EQ(CreateSilhouetteSplitModel(*row.model, row.direction, 0, result), 0);
        EXPECT_FALSE(result);
    }
}

TEST_F(KitSilhouettesTest, FaceOfALargerModelComesBackEvenUncut) {
    SolidFixture cube = UnitCube(true);
    const RkgCountedPtr<RkBrepModel> model = ModelOf(cube);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->FaceCount(), 6U);
    for (std::int32_t index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        RkgCountedPtr<RkBrepModel> result;
        // A plane has no silhouette for any direction not in it.
        ASSERT_EQ(CreateSilhouetteSplitModel(*model, Point3(0.3, 0.5, 0.7), index, result), 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->FaceCount(), 1U);
        EXPECT_EQ(SortedVertexPoints(*result->GetBrepData()).size(), 4U);
    }
}

TEST_F(KitSilhouettesTest, RefusedFacesGiveMinusOneAndNoModel) {
    const RkgCountedPtr<RkBrepModel> half = SurfaceModel(HalfCylinder());
    const struct Row {
        const char* name;
        const RkBrepModel* model;
        std::int32_t index;
        Point3 direction;
    } rows[] = {
        {"index past the faces", half.GetPointer(), 1, Point3(0, 1, 0)},
        {"negative index", half.GetPointer(), -1, Point3(0, 1, 0)},
        {"zero direction", half.GetPointer(), 0, Point3(0, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.model, nullptr);
        RkgCountedPtr<RkBrepModel> result = SurfaceModel(HalfCylinder());
        EXPECT_EQ(CreateSilhouetteSplitModel(*row.model, row.direction, row.index, result), -1);
        EXPECT_FALSE(result);
    }
}

TEST_F(KitSilhouettesTest, ImprintNeedsOneSurfaceAndLeavesTheSwitchesAsItSays) {
    // Faces on several surfaces (the cube's six) or no face at all: refused
    // before anything is imprinted.
    SolidFixture cube = IdentifiedCube();
    KitBrep six = KitBrepOf(*cube.data);
    ASSERT_NE(six, nullptr);
    ASSERT_EQ(six->GetFaces().GetSize(), 6U);
    KitBrep none(IwBrep::Create(CurrentKitContext(), 1e-6));
    ASSERT_NE(none, nullptr);
    for (IwBrep* brep : {six.get(), none.get()}) {
        const std::uint32_t faces = brep->GetFaces().GetSize(), edges = brep->GetEdges().GetSize();
        std::uint32_t made = 99;
        EXPECT_EQ(ImprintSilhouetteCurves(*brep, IwVector3d{0, 1, 0}, made), -1);
        EXPECT_EQ(made, 0U);
        EXPECT_EQ(brep->GetFaces().GetSize(), faces);
        EXPECT_EQ(brep->GetEdges().GetSize(), edges);
    }

    // The half-cylinder's face: one edge along the silhouette, the face cut
    // in two, the first switch cleared and the second left set.
    const RkgCountedPtr<RkBrepModel> model = SurfaceModel(HalfCylinder());
    ASSERT_TRUE(model);
    IwBrep* made = nullptr;
    ASSERT_EQ(MakeFaceIwBrep(*model, 0, made, 1, RkConversionParameters()), 0);
    KitBrep face(made);
    face->SetSwitch(0, 7);
    face->SetSwitch(1, 7);
    std::uint32_t count = 0;
    ASSERT_EQ(ImprintSilhouetteCurves(*face, IwVector3d{0, 1, 0}, count), 0);
    EXPECT_EQ(count, 1U);
    EXPECT_EQ(face->GetFaces().GetSize(), 2U);
    EXPECT_EQ(face->GetSwitch(0), 0U);
    EXPECT_EQ(face->GetSwitch(1), 1U);
}

// Which of the four patches of [0, 1]^2 (split at 0.5) the UV point is in.
int PatchOf(double u, double v) { return (u < 0.5 ? 0 : 1) + (v < 0.5 ? 0 : 2); }

TEST_F(KitSilhouettesTest, EveryPatchOfAMultiPatchSurfaceGetsItsSilhouettes) {
    const SurfacePtr bicubic = TwoRidgeBicubic();
    KitSurface kit(bicubic);
    ASSERT_NE(kit.surface, nullptr);
    KitCurves out;
    // Whatever the lists held is dropped from them (not destroyed: the
    // entries are the caller's).
    out.curves.Add(nullptr);
    out.uvCurves.Add(nullptr);
    ASSERT_EQ(ComputeSilhouetteCurves(*kit.surface, IwVector3d{1, 0, 0}, out.curves, out.uvCurves), 1000U);
    ASSERT_EQ(out.curves.GetSize(), out.uvCurves.GetSize());
    ASSERT_GE(out.curves.GetSize(), 2U);
    bool patches[4] = {false, false, false, false};
    for (std::uint32_t i = 0; i < out.curves.GetSize(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(out.curves[i], nullptr);
        ASSERT_NE(out.uvCurves[i], nullptr);
        const IwCurve& curve = *out.curves[i];
        const IwCurve& uv = *out.uvCurves[i];
        const IwExtent1d range = curve.GetInterval();
        EXPECT_EQ(range, uv.GetInterval());
        for (int k = 0; k <= 20; ++k) {
            const double t = range.min + range.GetLength() * k / 20.0;
            IwVector3d p{}, q{}, s{}, normal{};
            ASSERT_EQ(curve.EvaluatePoint(t, p), 1000U);
            ASSERT_EQ(uv.EvaluatePoint(t, q), 1000U);
            patches[PatchOf(q.x, q.y)] = true;
            // The 3D curve follows the surface along its UV curve, and the
            // surface's normal there is perpendicular to the view.
            ASSERT_EQ(kit.surface->EvaluatePoint(IwVector2d{q.x, q.y}, s), 1000U);
            EXPECT_LT((p - s).Length(), 0.02);
            ASSERT_EQ(kit.surface->EvaluateNormal(IwVector2d{q.x, q.y}, false, false, normal), 1000U);
            EXPECT_LT(std::fabs(normal.x) / normal.Length(), 0.03) << q.x << " " << q.y;
        }
    }
    for (int patch = 0; patch < 4; ++patch) EXPECT_TRUE(patches[patch]) << "patch " << patch;
}

TEST_F(KitSilhouettesTest, MultiPatchFaceIsCutAlongEveryLine) {
    const RkgCountedPtr<RkBrepModel> model = SurfaceModel(TwoRidgeBicubic());
    ASSERT_TRUE(model);
    KitSurface kit(TwoRidgeBicubic());
    ASSERT_NE(kit.surface, nullptr);
    KitCurves lines;
    ASSERT_EQ(ComputeSilhouetteCurves(*kit.surface, IwVector3d{1, 0, 0}, lines.curves, lines.uvCurves), 1000U);
    RkgCountedPtr<RkBrepModel> result;
    ASSERT_EQ(CreateSilhouetteSplitModel(*model, Point3(1, 0, 0), 0, result), 0);
    ASSERT_TRUE(result);
    // Each line runs across the face from v = 0 to v = 1: one more face per line.
    EXPECT_EQ(result->FaceCount(), lines.curves.GetSize() + 1);
}

}  // namespace
}  // namespace rkeval
