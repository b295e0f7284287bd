// The edge samples of a face closed in u whose edges carry no UV curves walk
// from one foot to the next by Newton alone, off the seam: the points and triangle count of
// projecting every sample, without the global search a sample on the rim of
// the domain took each time.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/RkBrepModel.h"
#include "support/AnalyticFaceBuilders.h"
#include "support/SessionTest.h"
#include "support/SurfaceNets.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

namespace palvex::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

palvex::detail::SurfaceProjectionAccess& Library() {
    static palvex::detail::SurfaceProjectionAccess library;
    return library;
}

std::uint32_t& GlobalCalls() {
    static std::uint32_t calls = 0;
    return calls;
}

// The library's projection, counting the calls that may search the whole
// surface: those without a guess, and those whose local answer the caller
// did not take.
std::int32_t Counting(const RkgSurface& surface, const Point3& point, double tolerance, const Point2* guess,
                      RkgArray<Point2>& out, std::uint8_t option) {
    ++GlobalCalls();
    return Library().project(surface, point, tolerance, guess, out, option);
}

struct Mesh {
    std::vector<float> coordinates;
    std::vector<std::uint32_t> corners;
    std::uint32_t projections = 0;
};

Mesh MeshOf(RkBrepModel& model, double chordHeight, bool walk) {
    Mesh mesh;
    Library() = palvex::detail::SurfaceProjection();
    palvex::detail::InstallSurfaceProjectionAccess({&Counting, walk ? Library().walkFoot : nullptr});
    GlobalCalls() = 0;
    RkGraphicParameters parameters;
    parameters.ChordHeight = chordHeight;
    parameters.Angle = 0.5 * 180.0 / kPi;
    parameters.Options = RkGraphicParameters::kFirstPass | RkGraphicParameters::kSecondPass;
    const std::int32_t status = model.GetTessellation(parameters);
    palvex::detail::InstallSurfaceProjectionAccess(Library());
    mesh.projections = GlobalCalls();
    EXPECT_EQ(status, 0);
    if (status != 0) {
        return mesh;
    }
    RkgArray<RkFace*> faces;
    static_cast<const RkBrepData*>(model.GetBrepData())->GetFaces(faces, nullptr);
    const RkArrayOfTessData& results = *parameters.Results;
    EXPECT_EQ(results.Items.size, 1u);
    EXPECT_EQ(faces.size, 1u);
    if (results.Items.size != 1 || faces.size != 1) {
        return mesh;
    }
    auto* face = static_cast<RkSolidFaceTessData*>(results.Items.data[0].GetPointer());
    EXPECT_TRUE(face != nullptr && face->IsOfType(kRkSolidFaceTessDataType));
    EXPECT_EQ(face->Triangulate(faces.data[0]->Surface().GetPointer(), 0), 0);
    const RkPoolOfPoints& pool = *results.PoolOfPoints;
    mesh.coordinates.assign(pool.Coordinates.data, pool.Coordinates.data + pool.Coordinates.size);
    for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
        for (int k = 0; k < 3; ++k) {
            mesh.corners.push_back(face->triangles.data[t].corners[k].point);
        }
    }
    return mesh;
}

class ClosedFaceWalk : public SessionTest {};

TEST_F(ClosedFaceWalk, IsoCurveEdgesOfATubeMeshAsEveryProjectedSampleWouldWithoutTheGlobalSearch) {
    SetTessGranularity(0.0);
    SurfacePtr surface;
    ASSERT_EQ(MakeNetSurface(TubeNet(), surface), 0);
    AnalyticFace face;
    ASSERT_TRUE(IsoCurveTube(surface, face));
    RkBrepModel* made = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(face.data.GetPointer(), 0, made), 0);
    const RkgCountedPtr<RkBrepModel> model(made);
    for (const double h : {0.01, 0.002}) {
        SCOPED_TRACE(h);
        const Mesh projected = MeshOf(*model, h, false);
        const Mesh walked = MeshOf(*model, h, true);
        ASSERT_FALSE(projected.corners.empty());
        EXPECT_EQ(walked.coordinates, projected.coordinates);
        // The same feet within 1e-17 or so, not bit for bit (the global
        // search leaves a rim foot a few 1e-18 off its bound): the same points
        // and as many triangles, a few quads of collinear rim points split
        // along the other diagonal.
        EXPECT_EQ(walked.corners.size(), projected.corners.size());
        // Only the first sample of each coedge and the seam's samples, where
        // two images compete, search the whole surface.
        EXPECT_GT(projected.projections, 50u);
        EXPECT_LT(3 * walked.projections, projected.projections);
    }
}

}  // namespace
}  // namespace palvex::test
