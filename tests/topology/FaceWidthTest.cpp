// The width estimate of a face.

#include <gtest/gtest.h>

#include <cmath>

#include "support/FaceServiceBuilders.h"
#include "support/SessionTest.h"
#include "tessellation/containers/TriangleIndices.h"

namespace palvex::test {
namespace {

// Each inner triple becomes one triangle, its corners in the order given; the numbers go to
// SetPoints unchanged, so they must already be offsets into the flat coordinate array.
RkgArray<TriangleIndices> Triangles(std::initializer_list<std::array<std::uint32_t, 3>> corners) {
    RkgArray<TriangleIndices> triangles;
    for (const auto& c : corners) {
        TriangleIndices triangle;
        triangle.SetPoints(c[0], c[1], c[2]);
        triangles.Append(triangle);
    }
    return triangles;
}

TEST(FaceWidthTest, SquareOfSideTwoFromItsTwoTriangles) {
    RkgArray<float> coordinates;
    // The corners (0,0), (2,0), (2,2), (0,2) at z 0 start at offsets 0, 3, 6 and 9. With twelve
    // values, offset 9 is the last whose point is complete; a point at 10 would need a value at
    // 12.
    for (const float v : {0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 2.f, 2.f, 0.f, 0.f, 2.f, 0.f}) {
        coordinates.Append(v);
    }
    // Point indices address each point's x.
    const double width = palvex::detail::WidthFromTriangles(coordinates, Triangles({{0, 3, 6}, {0, 6, 9}}));
    EXPECT_NEAR(width, 2.0 / (5.0 * std::sqrt(2.0)), 1e-6);
    EXPECT_NEAR(width, 0.2828, 1e-3);

    // An index beyond the coordinates, or no distance at all, gives no estimate.
    EXPECT_EQ(palvex::detail::WidthFromTriangles(coordinates, Triangles({{0, 3, 10}})), -1.0);
    RkgArray<float> onePoint;
    for (const float v : {1.f, 1.f, 1.f}) {
        onePoint.Append(v);
    }
    // All three corners are the same point, so area and extent are both zero and there is nothing
    // to divide by.
    EXPECT_EQ(palvex::detail::WidthFromTriangles(onePoint, Triangles({{0, 0, 0}})), -1.0);
}

class FaceWidthSessionTest : public SessionTest {};

TEST_F(FaceWidthSessionTest, EstimateLeavesTheSourceFaceAsItWas) {
    FaceFixture square = PlanarSquare(0, 2, true, true);
    // The loop and surface pointers are taken before the estimate, so the later checks compare
    // identity and not just equal content.
    const RkLoop* loop = square.face->Loops().data[0].GetPointer();
    const RkgSurface* surface = square.face->Surface().GetPointer();
    // Area over ten times the diagonal of the side-2 square.
    EXPECT_NEAR(square.face->EstimateWidth(0), 0.2828, 1e-3);
    EXPECT_EQ(square.face->Loops().size, 1u);
    EXPECT_EQ(square.face->Loops().data[0].GetPointer(), loop);
    EXPECT_EQ(square.face->Surface().GetPointer(), surface);
    EXPECT_EQ(loop->GetOrientationWithSurface(), 1);
    for (const CoEdgePtr& coedge : square.coedges) {
        EXPECT_EQ(coedge->GetLoop(), loop);
        EXPECT_TRUE(coedge->StartVertex().IsNull());
        EXPECT_EQ(coedge->GetOrientationWithLoop(), 1);
    }
    // A working body left behind in the face's context would raise this count above one.
    EXPECT_EQ(square.context->Bodies().size, 1u);
}

}  // namespace
}  // namespace palvex::test
