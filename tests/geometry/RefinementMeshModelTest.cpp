// The refinement mesh road of B-rep models: option 0x40 of MakePolyItem and
// ComputeGraphics meshes every face onto one normalized pool.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/face/TessellateProductItemHook.h"
#include "triangulation/refinement/RkRefinementMesh.h"

namespace {

// The hook is a plain function and can carry no state, so it leaves its results here for the test
// to read. Tests that loop release it after each round; TearDown does so at the end.
RkgCountedPtr<RkArrayOfTessData> hookResults;

std::uint32_t KeepResults(RkRepresentationItem* /*item*/, RkGraphicParameters& parameters) {
    // Copying the counted pointer keeps the mesh alive after MakePolyItem has returned and its
    // parameters are gone.
    hookResults = parameters.Results;
    return 0;
}

// The program's session is the one around all its tests.
class RefinementMeshModel : public ::testing::Test {
protected:
    // The hook and the faults are global and would act on the next test. This runs even when an
    // ASSERT has ended the test body early.
    void TearDown() override {
        SetTessellateProductItemHook(nullptr);
        palvex::detail::SetRefinementMeshFaults(palvex::detail::RefinementMeshFaults());
        hookResults.Release();
    }
};

// Used for the sphere and the torus as well as the cube. Vertices are built before the model gets
// the data, and the model works on the fixture's own data, so the fixture's faces can still be
// used for comparison.
RkgCountedPtr<RkBrepModel> CubeModel(palvex::test::SolidFixture& cube) {
    EXPECT_EQ(cube.data->BuildVertices(), 0);
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
    model->SetBrepData(cube.data);
    return model;
}

// Every undirected point pair of the triangles of all faces, used twice.
bool ClosedOverSharedPoints(const RkArrayOfTessData& results) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        // A null slot is a face that could not be meshed. Skipping it is no pardon: the sides it
        // shared with its neighbours are then used once and the check fails.
        if (face == nullptr) {
            continue;
        }
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            for (int k = 0; k < 3; ++k) {
                // Points are compared by their place in the pool, not by coordinates. Two faces
                // that store the same corner twice therefore do not count as joined, even if no
                // gap can be seen.
                const std::uint32_t a = face->triangles.data[t].corners[k].point;
                const std::uint32_t b = face->triangles.data[t].corners[(k + 1) % 3].point;
                // Neighbouring triangles run along a shared side in opposite directions, so the
                // smaller offset goes first: (6, 3) and (3, 6) both count for (3, 6).
                uses[std::make_pair(a < b ? a : b, a < b ? b : a)] += 1;
            }
        }
    }
    for (const auto& entry : uses) {
        // One use is an open border, three or more mean that too many triangles meet at the side.
        if (entry.second != 2) {
            return false;
        }
    }
    // Without triangles the loop above finds nothing wrong, so an empty mesh has to be refused
    // here.
    return !uses.empty();
}

TEST_F(RefinementMeshModel, MakePolyItemMeshesTheCubeIntoSixFacesOnOneNormalizedPool) {
    SetTessellateProductItemHook(&KeepResults);
    palvex::test::SolidFixture cube = palvex::test::UnitCube();
    const RkgCountedPtr<RkBrepModel> model = CubeModel(cube);
    RkProductTessellation request;
    request.Record().IntOption2 = 1;
    request.Record().Options = 0x40;
    request.Record().RefinementDistance = 0.01;
    ASSERT_EQ(model->MakePolyItem(0, request, nullptr), 0u);
    ASSERT_FALSE(hookResults.IsNull());
    const RkArrayOfTessData& results = *hookResults;
    // ASSERT, because the loop below reads six slots and must not run past a shorter array.
    ASSERT_EQ(results.Items.size, 6u);
    ASSERT_FALSE(results.PoolOfPoints.IsNull());
    ASSERT_TRUE(results.PoolOfPoints->IsOfType(kRkNormalizedPoolOfPointsType));
    for (std::uint32_t i = 0; i < 6; ++i) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        ASSERT_NE(face, nullptr) << i;
        // The faces must point to the very same pool object; equal copies would not be enough.
        EXPECT_EQ(face->pool.GetPointer(), results.PoolOfPoints.GetPointer());
        EXPECT_EQ(face->triangles.size, 2u) << i;
    }
    // Eight corners of three floats. Four corners stored separately for each of the six faces
    // would give 72.
    EXPECT_EQ(results.PoolOfPoints->Coordinates.size, 24u);
    EXPECT_TRUE(ClosedOverSharedPoints(results));
}

// Six times the enclosed volume, by the divergence theorem: positive when
// every face is wound outward, whatever the winding of the others.
double SixTimesVolume(const RkArrayOfTessData& results) {
    const float* xyz = results.PoolOfPoints->Coordinates.data;
    double sum = 0.0;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        for (std::uint32_t t = 0; face != nullptr && t < face->triangles.size; ++t) {
            const float* p[3];
            for (int k = 0; k < 3; ++k) {
                // The corner's point is already an offset in floats, so it is added as it stands
                // and not multiplied by 3.
                p[k] = xyz + face->triangles.data[t].corners[k].point;
            }
            // The product p0 . (p1 x p2), six times the signed volume of the tetrahedron from the
            // origin to the triangle. Swapping two corners changes its sign. Over a closed mesh
            // the parts outside the solid cancel, and a unit cube sums to 6.
            sum += p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                   p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
        }
    }
    return sum;
}

// What a reader may leave open: no vertices (edge ends then share pool
// points through the vertices the road builds) and face orientations of
// unknown sense (settled from the neighbours before the edges are sampled).
TEST_F(RefinementMeshModel, TheRoadBuildsMissingVerticesAndSettlesUnknownFaceOrientations) {
    const struct {
        const char* name;
        bool vertices;
        // Indices into the shell's faces whose orientation is set to 2, the unknown sense. The
        // last case leaves no known neighbour to start from.
        std::vector<std::uint32_t> unknown;
    } cases[] = {
        {"vertices given", true, {}},
        {"no vertices", false, {}},
        {"two faces unknown", true, {2, 4}},
        {"every face unknown, no vertices", false, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SetTessellateProductItemHook(&KeepResults);
        palvex::test::SolidFixture cube = palvex::test::UnitCube();
        if (c.vertices) {
            ASSERT_EQ(cube.data->BuildVertices(), 0) << c.name;
        }
        // A borrowed pointer: cube.data keeps the shell alive until the end of the round, so the
        // orientations can be read back after meshing.
        RkShell* shell = cube.data->Connexes()[0]->Shells()[0].GetPointer();
        for (const std::uint32_t f : c.unknown) {
            // Puts the same face back in its place and changes only the orientation. This has to
            // happen before MakePolyItem, which reads it.
            ASSERT_EQ(shell->SetFace(static_cast<std::int32_t>(f), shell->Faces()[static_cast<std::int32_t>(f)], 2), 0);
        }
        RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
        model->SetBrepData(cube.data);
        RkProductTessellation request;
        request.Record().IntOption2 = 1;
        request.Record().Options = 0x40;
        request.Record().RefinementDistance = 0.01;
        ASSERT_EQ(model->MakePolyItem(0, request, nullptr), 0u) << c.name;
        ASSERT_FALSE(hookResults.IsNull()) << c.name;
        const RkArrayOfTessData& results = *hookResults;
        ASSERT_EQ(results.Items.size, 6u) << c.name;
        for (std::uint32_t i = 0; i < 6; ++i) {
            EXPECT_FALSE(results.Items.data[i].IsNull()) << c.name << " face " << i;
            // The settled sense is written into the shell itself, not just used for the mesh, so
            // no 2 may be left.
            EXPECT_NE(shell->FaceOrientations()[static_cast<std::int32_t>(i)], 2u) << c.name << " face " << i;
        }
        EXPECT_EQ(results.PoolOfPoints->Coordinates.size, 24u) << c.name << ": the eight corners, shared";
        EXPECT_TRUE(ClosedOverSharedPoints(results)) << c.name;
        // Closed sides alone do not prove the winding, as the check for them ignores direction.
        // The signed volume adds that; the tolerance leaves room for float coordinates.
        EXPECT_NEAR(SixTimesVolume(results), 6.0, 1e-5) << c.name << ": every face wound outward";
        // Otherwise a round in which the hook is not called would find the previous results and
        // pass on them.
        hookResults.Release();
    }
}

TEST_F(RefinementMeshModel, AFaceWhoseRefinementAndFallbackFailLeavesANullSlotAndTheCallSucceeds) {
    SetTessellateProductItemHook(&KeepResults);
    palvex::test::SolidFixture cube = palvex::test::UnitCube();
    const RkgCountedPtr<RkBrepModel> model = CubeModel(cube);
    palvex::detail::RefinementMeshFaults faults;
    // Both ways of meshing must fail for the face to be lost; with only the refinement failing,
    // the fallback could still fill the slot.
    faults.faceIndex = 1;
    faults.failRefinement = true;
    faults.failFallback = true;
    palvex::detail::SetRefinementMeshFaults(faults);
    RkProductTessellation request;
    request.Record().IntOption2 = 1;
    request.Record().Options = 0x40;
    EXPECT_EQ(model->MakePolyItem(0, request, nullptr), 0u);
    ASSERT_FALSE(hookResults.IsNull());
    ASSERT_EQ(hookResults->Items.size, 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        // The failed face keeps an empty slot instead of being left out, so slot i still belongs
        // to face i for the faces after it.
        EXPECT_EQ(hookResults->Items.data[i].IsNull(), i == 1) << i;
    }
}

TEST_F(RefinementMeshModel, TheDisplayFormIsMadeOfTheRefinedFacesEvenWithANullSlot) {
    for (const bool fail : {false, true}) {
        palvex::test::SolidFixture cube = palvex::test::UnitCube();
        const RkgCountedPtr<RkBrepModel> model = CubeModel(cube);
        palvex::detail::RefinementMeshFaults faults;
        // 0xFFFFFFFF is no index of the six faces, so the round without faults touches none of
        // them.
        faults.faceIndex = fail ? 2 : 0xFFFFFFFF;
        faults.failRefinement = fail;
        faults.failFallback = fail;
        palvex::detail::SetRefinementMeshFaults(faults);
        // ComputeGraphics hands its results back in the request itself, so this test needs no
        // hook.
        RkGraphicsRequest request;
        request.Options = 0x40;
        EXPECT_EQ(model->ComputeGraphics(request), 0u);
        ASSERT_FALSE(request.Results.IsNull());
        ASSERT_EQ(request.Results->Items.size, 6u);
        // Only slot 2 depends on the round: filled without faults, null with them.
        EXPECT_EQ(request.Results->Items.data[2].IsNull(), fail);
        // The display form must exist in both rounds; one lost face may not cost the model its
        // whole display.
        ASSERT_NE(model->BaseTessData(), nullptr) << fail;
    }
}

}  // namespace

namespace {

// The largest centroid distance from the surface, and the smallest angle of
// the triangles without a collapsed (pole) edge.
void Measure(const RkSolidFaceTessData& face, const RkPoolOfPoints& pool, const RkgSurface& surface,
             double& deviation, double& smallestAngle) {
    deviation = 0.0;
    smallestAngle = 180.0;
    // The index counts floats, so i, i + 1 and i + 2 are x, y and z of one point.
    const auto at = [&pool](std::uint32_t i) {
        return Point3(pool.Coordinates.data[i], pool.Coordinates.data[i + 1], pool.Coordinates.data[i + 2]);
    };
    for (std::uint32_t t = 0; t < face.triangles.size; ++t) {
        Point3 p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = at(face.triangles.data[t].corners[k].point);
        }
        // The corners are sampled on the surface and would show next to no error. The middle of
        // the flat triangle is where the chord leaves a curved surface.
        const Point3 c((p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3,
                       (p[0].z + p[1].z + p[2].z) / 3);
        Point2 uv;
        Point3 q;
        // Projects the centroid to surface parameters and evaluates them, which gives the nearby
        // surface point to measure against. A failed ASSERT leaves only this helper, with the
        // failure on record.
        ASSERT_EQ(surface.ProjectPoint(c, uv, 0), 0);
        ASSERT_EQ(surface.EvaluatePoint(uv, q), 0);
        deviation = std::fmax(deviation, std::hypot(c.x - q.x, c.y - q.y, c.z - q.z));
        double shortest = 1e300, angle = 180.0;
        for (int k = 0; k < 3; ++k) {
            const Point3 a = p[k], b = p[(k + 1) % 3], d = p[(k + 2) % 3];
            const Point3 u(b.x - a.x, b.y - a.y, b.z - a.z), v(d.x - a.x, d.y - a.y, d.z - a.z);
            const double lu = std::hypot(u.x, u.y, u.z), lv = std::hypot(v.x, v.y, v.z);
            shortest = std::fmin(shortest, lu);
            // With a side of length zero this is 0 / 0, a NaN. The fmin below turns it into 1 and
            // the angle into 0, and the test on the shortest side then discards that angle.
            const double cosine = (u.x * v.x + u.y * v.y + u.z * v.z) / (lu * lv);
            // Rounding can push the cosine of nearly parallel sides just past 1, where acos has no
            // value; the clamp keeps it in range.
            angle = std::fmin(angle, std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) * 180.0 / 3.141592653589793);
        }
        // Only the angle leaves out triangles with a collapsed side. Their deviation has already
        // been counted above.
        if (shortest > 1e-6) {
            smallestAngle = std::fmin(smallestAngle, angle);
        }
    }
}

TEST_F(RefinementMeshModel, MakePolyItemRefinesTheSeamedSphereAndTorusWithinTheDistanceBound) {
    const struct {
        const char* name;
        palvex::test::SolidFixture solid;
        // The sphere, seeded at its poles, keeps the smallest angle in
        // space; the torus keeps it in the plane of its chord metric, where
        // its triangles stretch along the flat direction: in space only
        // their area must not vanish.
        bool inSpace;
    } cases[] = {{"sphere", palvex::test::UnitSphere(), true}, {"torus", palvex::test::Torus(2.0, 0.5), false}};
    for (const auto& c : cases) {
        SetTessellateProductItemHook(&KeepResults);
        // A copy, since the table is const and CubeModel needs a fixture it may change.
        palvex::test::SolidFixture solid = c.solid;
        const RkgCountedPtr<RkBrepModel> model = CubeModel(solid);
        RkProductTessellation request;
        request.Record().IntOption2 = 1;
        request.Record().Options = 0x40;
        request.Record().RefinementDistance = 0.01;
        ASSERT_EQ(model->MakePolyItem(0, request, nullptr), 0u) << c.name;
        ASSERT_FALSE(hookResults.IsNull()) << c.name;
        // The sphere and the torus are one face each, so the whole mesh is in slot 0 and is
        // measured against faces[0].
        ASSERT_EQ(hookResults->Items.size, 1u) << c.name;
        const auto* face = static_cast<const RkSolidFaceTessData*>(hookResults->Items.data[0].GetPointer());
        ASSERT_NE(face, nullptr) << c.name;
        // Shows that the distance was acted on: a handful of triangles could not follow these
        // surfaces to within 0.01.
        EXPECT_GT(face->triangles.size, 100u) << c.name;
        double deviation = 0.0, smallestAngle = 0.0;
        Measure(*face, *hookResults->PoolOfPoints, *solid.faces[0]->Surface(), deviation, smallestAngle);
        EXPECT_LT(deviation, 0.01) << c.name;
        if (c.inSpace) {
            // The bound is 10 degrees; the 1e-9 lets an angle of exactly 10 pass after rounding.
            EXPECT_GE(smallestAngle, 10.0 - 1e-9) << c.name;
        } else {
            EXPECT_GT(smallestAngle, 1.0) << c.name;
        }
        hookResults.Release();
    }
}

}  // namespace

namespace {

// Twice the triangle's area against its longest edge squared: 0 for a
// triangle whose corners coincide or lie on one line.
double Flatness(const Point3& a, const Point3& b, const Point3& c) {
    const Point3 u(b.x - a.x, b.y - a.y, b.z - a.z), v(c.x - a.x, c.y - a.y, c.z - a.z);
    const Point3 w(c.x - b.x, c.y - b.y, c.z - b.z);
    // The cross product of two sides, whose length is twice the area of the triangle.
    const Point3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    // The longest side stays squared, so area is divided by area and size drops out. A right
    // triangle with legs of 1 gives 1 / 2 = 0.5 and keeps that value at any scale.
    const double longest = std::fmax(u.x * u.x + u.y * u.y + u.z * u.z,
                                     std::fmax(v.x * v.x + v.y * v.y + v.z * v.z, w.x * w.x + w.y * w.y + w.z * w.z));
    // Three equal corners make the longest side zero; they count as flat instead of dividing by
    // zero.
    return longest > 0.0 ? std::hypot(n.x, n.y, n.z) / longest : 0.0;
}

// A sphere's poles collapse a side of its domain to one point: no triangle
// that comes out may have its area there (or anywhere) reduced to nothing,
// and the mesh stays closed over its points.
TEST_F(RefinementMeshModel, NoZeroAreaTriangleComesOutAtTheSpheresPoles) {
    // A finer bound puts smaller triangles around the poles, so both a coarse and a fine mesh are
    // tried.
    for (const double distance : {0.05, 0.01}) {
        SCOPED_TRACE(distance);
        SetTessellateProductItemHook(&KeepResults);
        palvex::test::SolidFixture solid = palvex::test::UnitSphere();
        const RkgCountedPtr<RkBrepModel> model = CubeModel(solid);
        RkProductTessellation request;
        request.Record().IntOption2 = 1;
        request.Record().Options = 0x40;
        request.Record().RefinementDistance = distance;
        ASSERT_EQ(model->MakePolyItem(0, request, nullptr), 0u);
        ASSERT_FALSE(hookResults.IsNull());
        ASSERT_EQ(hookResults->Items.size, 1u);
        const auto* face = static_cast<const RkSolidFaceTessData*>(hookResults->Items.data[0].GetPointer());
        ASSERT_NE(face, nullptr);
        const RkPoolOfPoints& pool = *hookResults->PoolOfPoints;
        const auto at = [&pool](std::uint32_t i) {
            return Point3(pool.Coordinates.data[i], pool.Coordinates.data[i + 1], pool.Coordinates.data[i + 2]);
        };
        std::uint32_t flat = 0, nearPole = 0;
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            const PointNormalIndex* c = face->triangles.data[t].corners;
            const Point3 a = at(c[0].point), b = at(c[1].point), d = at(c[2].point);
            // Because the measure ignores size, the limit catches slivers and collapsed triangles
            // but not ones that are merely small.
            flat += Flatness(a, b, d) < 1e-9 ? 1 : 0;
            for (const Point3& p : {a, b, d}) {
                // The poles of the unit sphere are at z = 1 and z = -1, so one comparison of |z|
                // with 1 covers both.
                if (std::fabs(std::fabs(p.z) - 1.0) < 1e-6) {
                    ++nearPole;
                    // Counts the triangle once, even if more of its corners lie at a pole.
                    break;
                }
            }
        }
        EXPECT_GT(face->triangles.size, 50u);
        // Without this, a mesh that simply left the poles out would have no flat triangle there
        // and pass the next check.
        EXPECT_GT(nearPole, 0u) << "the poles are meshed";
        EXPECT_EQ(flat, 0u) << "of " << face->triangles.size << " triangles";
        // Dropping flat triangles must not open the mesh: the sides around the poles and along the
        // seam still have to pair up by pool offset.
        EXPECT_TRUE(ClosedOverSharedPoints(*hookResults));
        hookResults.Release();
    }
}

}  // namespace
