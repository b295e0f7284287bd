#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/FaceRecordBuilder.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkSmoothingMesh.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One 0x0002 face over `points` (x, y, z each), corners given as vertex
// numbers, every normal entry a placeholder 0.
void MakeFace(Rk3DTessData& tess, const std::vector<float>& points, const std::vector<std::uint32_t>& corners) {
    for (const float value : points) {
        tess.Coordinates().Append(value);
    }
    facetest::FaceRow row;
    row.kinds = 0x0002;
    row.sizes = {static_cast<std::uint32_t>(corners.size() / 3)};
    for (const std::uint32_t v : corners) {
        row.entries.push_back(0);
        row.entries.push_back(3 * v);
    }
    facetest::AddFace(tess, row);
}

struct MeshHolder {
    RkSmoothingMesh* mesh = nullptr;
    ~MeshHolder() { DestroySmoothingMesh(&mesh); }
};

// A triangle with two corners on one point has no normal: its edge with a
// sound triangle gets no angle and stays a crease at any crease angle, so
// every corner keeps a flat normal (the zero one for the degenerate
// triangle) instead of joining a group.
TEST(RkSmoothingMesh, EdgeWithADegenerateTriangleIsNeverSmooth) {
    Rk3DTessData tess;
    MakeFace(tess, {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0}, {0, 1, 2, 1, 0, 3});
    {
        MeshHolder held;
        ASSERT_EQ(RkSmoothingMesh::Build(&tess, 4, &held.mesh), 0);
        ASSERT_EQ(held.mesh->ComputeEdgeAngles(), 0);
        ASSERT_EQ(held.mesh->edges.size, 5u);
        const RkSmoothingEdge& shared = *held.mesh->edges.data[0];
        EXPECT_EQ(shared.triangles.size, 2u);
        EXPECT_EQ(shared.angles.size, 0u);
        EXPECT_FALSE(shared.IsSmooth(kPi));
    }
    ASSERT_EQ(tess.RecomputeNormals(4, kPi), 0u);
    const std::vector<float> up = {0, 0, 1};
    const std::vector<float> none = {0, 0, 0};
    std::vector<float> expected;
    // P0: P0-P1 (t0, t1), P0-P2 (t0), P0-P3 (t1); P1 the same; P2; P3.
    for (const auto* n : {&up, &none, &up, &none, &up, &none, &up, &none, &up, &up, &none, &none}) {
        expected.insert(expected.end(), n->begin(), n->end());
    }
    ASSERT_EQ(tess.normals.size, expected.size());
    EXPECT_EQ(std::vector<float>(tess.normals.data, tess.normals.data + tess.normals.size), expected);
}

// Lookups after ComputeNormals: the later link's number for a corner, -1
// with the output untouched for a triangle the vertex does not have and for
// a vertex without edges (which also adds no normal).
TEST(RkSmoothingMesh, FindNormalIndexAnswersOnlyForTrianglesAtTheVertex) {
    Rk3DTessData tess;
    MakeFace(tess, {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 0, 0, 1}, {0, 1, 2, 0, 4, 1});
    MeshHolder held;
    ASSERT_EQ(RkSmoothingMesh::Build(&tess, 5, &held.mesh), 0);
    RkSmoothingMesh& mesh = *held.mesh;
    EXPECT_EQ(mesh.tessellation, &tess);
    ASSERT_EQ(mesh.vertices.size, 5u);
    EXPECT_EQ(mesh.vertices.data[4].index, 12u);
    ASSERT_EQ(mesh.triangleEdges.size, 6u);
    ASSERT_EQ(mesh.ComputeEdgeAngles(), 0);
    const double crease = 0.1;
    RkgArray<Point3> normals;
    ASSERT_EQ(mesh.ComputeNormals(&crease, normals), 0);
    // The edges meet at 90 degrees: one flat normal per slot, four at P0 and
    // P1 (the shared edge has two slots), two at P2 and P4, none at P3.
    EXPECT_EQ(normals.size, 12u);

    std::uint32_t normal = 1234;
    ASSERT_EQ(RkSmoothingVertex::FindNormalIndex(&mesh.vertices.data[0].firstLink, 0, &normal), 0);
    EXPECT_EQ(normal, 2u);  // P0's links: P0-P1, P0-P2, P0-P4
    ASSERT_EQ(RkSmoothingVertex::FindNormalIndex(&mesh.vertices.data[0].firstLink, 1, &normal), 0);
    EXPECT_EQ(normal, 3u);
    normal = 1234;
    EXPECT_EQ(RkSmoothingVertex::FindNormalIndex(&mesh.vertices.data[2].firstLink, 1, &normal), -1);
    EXPECT_EQ(RkSmoothingVertex::FindNormalIndex(&mesh.vertices.data[3].firstLink, 0, &normal), -1);
    EXPECT_EQ(normal, 1234u);
    EXPECT_EQ(RkSmoothingVertex::FindNormalIndex(&mesh.vertices.data[0].firstLink, 0, nullptr), 0);
}

// Build hands the mesh out before it can fail, so a raise on a corner past
// the point count still leaves the caller something to delete.
TEST(RkSmoothingMesh, BuildHandsTheMeshOutBeforeItRaises) {
    Rk3DTessData tess;
    MakeFace(tess, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    RkSmoothingMesh* mesh = nullptr;
    EXPECT_THROW(RkSmoothingMesh::Build(&tess, 2, &mesh), RkStrongAssertFailed);
    ASSERT_NE(mesh, nullptr);
    DestroySmoothingMesh(&mesh);
    EXPECT_EQ(mesh, nullptr);
    DestroySmoothingMesh(&mesh);
    DestroySmoothingMesh(nullptr);
    EXPECT_EQ(RkSmoothingMesh::Build(&tess, 3, nullptr), -1);
}

}  // namespace
