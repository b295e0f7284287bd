// The box of a face tessellation: measured on its own triangles or, before
// triangulation, its loop and fill stripes, never on the shared pool.

#include <gtest/gtest.h>

#include "FillTestFaces.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkArrayOfTessData.h"

namespace {

using filltest::FacePtr;
using filltest::NewFace;
using filltest::RectangleLoop;
using filltest::StripeOf;

// An inverted box, min above max, stands for nothing measured. Only x is compared, which is enough
// for a box no point has widened.
bool IsEmpty(const Box3& box) { return box.min.x > box.max.x; }

}  // namespace

// One face goes through each source in turn, and the same box is reused, so each call has to start
// it afresh rather than widen the previous result.
TEST(FaceTessellationBox, MeasuresTheFacesOwnPoints) {
    FacePtr face = NewFace();
    RkPoolOfPoints& pool = *face->pool;
    Box3 box;
    // Starting from a valid unit cube means the empty result below can only come from the call
    // resetting the box.
    box.min = Point3(0, 0, 0);
    box.max = Point3(1, 1, 1);
    EXPECT_EQ(face->ComputeBoundingBox(box, nullptr), 0u);
    EXPECT_TRUE(IsEmpty(box)) << "nothing to measure";

    // Loops and fills count; iso-curves do not.
    face->loopStripes.Append(RectangleLoop(pool, 0, 0, 2, 1));
    RkArrayOfStripes fill;
    // This point alone lies off z = 0, so max.z = 3 shows that fills are measured.
    fill.stripes.Append(StripeOf(pool, {{1, 0.5}}, {Point3(1, 0.5, 3)}));
    face->fillStripes.Append(fill);
    RkArrayOfStripes iso;
    // Had this point counted, min.x and min.z would be -50 instead of 0.
    iso.stripes.Append(StripeOf(pool, {{9, 9}}, {Point3(-50, -50, -50)}));
    face->auxStripes1.Append(iso);
    ASSERT_EQ(face->ComputeBoundingBox(box, nullptr), 0u);
    EXPECT_EQ(box.min.x, 0.0);
    EXPECT_EQ(box.max.x, 2.0);
    EXPECT_EQ(box.max.y, 1.0);
    EXPECT_EQ(box.min.z, 0.0);
    EXPECT_EQ(box.max.z, 3.0);

    // Once triangulated only the triangles count, whatever the stripes hold.
    const std::uint32_t a = pool.AddPoint(5, 5, 5);
    const std::uint32_t b = pool.AddPoint(6, 5, 5);
    const std::uint32_t c = pool.AddPoint(5, 7, 4);
    TriangleIndices triangle;
    triangle.SetPoints(a, b, c);
    face->triangles.Append(triangle);
    // The loop from (0, 0) to (2, 1) is still on the face, so min.x = 5 shows that it is now
    // ignored.
    ASSERT_EQ(face->ComputeBoundingBox(box, nullptr), 0u);
    EXPECT_EQ(box.min.x, 5.0);
    EXPECT_EQ(box.max.x, 6.0);
    EXPECT_EQ(box.max.y, 7.0);
    EXPECT_EQ(box.min.z, 4.0);
    EXPECT_EQ(box.max.z, 5.0);

    // A strip alone counts as well.
    face->triangles.Clear();
    // The strip holds only (6, 5, 5) and (5, 7, 4), too few for a triangle, yet its points are
    // measured. Were it passed over, the stripes would be used again and min.x would be 0.
    RkTriangleStripe strip;
    for (const std::uint32_t index : {b, c}) {
        PointNormalIndex entry;
        entry.point = index;
        strip.Indices.Append(entry);
    }
    face->triangleStrips.Append(strip);
    ASSERT_EQ(face->ComputeBoundingBox(box, nullptr), 0u);
    EXPECT_EQ(box.min.x, 5.0);
    EXPECT_EQ(box.min.y, 5.0);
    EXPECT_EQ(box.max.y, 7.0);
}

TEST(FaceTessellationBox, ClosedFacesMeasureLoopStripesNotTheirCutPolygons) {
    FacePtr face = NewFace(true);
    // The cast relies on NewFace(true) making the closed kind of face.
    auto& closed = static_cast<RkSolidFaceTessDataLClosed&>(*face);
    closed.closedLoopStripes.Append(RectangleLoop(*face->pool, 0, 0, 100, 100));
    Box3 box;
    EXPECT_EQ(face->ComputeBoundingBox(box, nullptr), 0u);
    EXPECT_TRUE(IsEmpty(box));
    // With both present, max.x is 1 from this loop and not 100 from the closed polygon.
    face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, 1, 1));
    EXPECT_EQ(face->ComputeBoundingBox(box, nullptr), 0u);
    EXPECT_EQ(box.max.x, 1.0);
}

TEST(FaceTessellationBox, AMatrixPlacesEachPointBeforeTheBoxIsTaken) {
    FacePtr face = NewFace();
    RkPoolOfPoints& pool = *face->pool;
    TriangleIndices triangle;
    // C++ leaves the order of these three AddPoint calls open, so the pool indices may differ
    // between compilers. The box does not depend on them.
    triangle.SetPoints(pool.AddPoint(1, 0, 0), pool.AddPoint(0, 1, 0), pool.AddPoint(-1, 0, 0));
    face->triangles.Append(triangle);
    // A quarter turn about z, then a shift by (10, 0, 2): column-major.
    const double values[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 2, 1};
    const RkMatrix matrix(values);
    Box3 box;
    ASSERT_EQ(face->ComputeBoundingBox(box, &matrix), 0u);
    // The points go to (10, 1), (9, 0), (10, -1).
    EXPECT_DOUBLE_EQ(box.min.x, 9.0);
    EXPECT_DOUBLE_EQ(box.max.x, 10.0);
    EXPECT_DOUBLE_EQ(box.min.y, -1.0);
    EXPECT_DOUBLE_EQ(box.max.y, 1.0);
    // All three points start at z = 0 and only the shift moves them, so the box is flat at z = 2.
    EXPECT_DOUBLE_EQ(box.min.z, 2.0);
    EXPECT_DOUBLE_EQ(box.max.z, 2.0);
}

TEST(FaceTessellationBox, AnArrayOfFacesOnOnePoolGetsTheBoxOfTheirPointsNotOfThePool) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    RkArrayOfTessData faces;
    faces.SetPoolOfPoints(pool.GetPointer());
    for (const double shift : {0.0, 3.0}) {
        FacePtr face(new RkSolidFaceTessData(pool.GetPointer(), 1, 0xFFFF, 0xFFFF));
        // The rectangles span x from 0 to 1 and from 3 to 4, so their joint box runs from 0 to 4.
        face->loopStripes.Append(RectangleLoop(*pool, shift, 0, shift + 1, 1));
        // The local pointer ends with each pass, so the array must hold its own reference to keep
        // the face alive for the measurement.
        faces.Items.Append(face.GetPointer());
    }
    // A point of the pool that neither face uses.
    pool->AddPoint(1000, 1000, 1000);
    Box3 box;
    ASSERT_EQ(faces.ComputeBoundingBox(box, nullptr), 0);
    EXPECT_EQ(box.min.x, 0.0);
    EXPECT_EQ(box.max.x, 4.0);
    EXPECT_EQ(box.max.z, 0.0);
}

TEST(FaceTessellationBox, MissingPoolAndIndicesOutsideThePoolAreReported) {
    FacePtr face = NewFace();
    face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, 1, 1));
    TriangleIndices triangle;
    // Index 3000 lies far beyond the few points the rectangle adds.
    triangle.SetPoints(0, 3, 3000);
    face->triangles.Append(triangle);
    Box3 box;
    EXPECT_THROW(face->ComputeBoundingBox(box, nullptr), RkStrongAssertFailed);
    face->pool = nullptr;
    // The bad triangle is still there, but without a pool the call returns this code instead of
    // throwing, so the pool is checked before the indices.
    EXPECT_EQ(face->ComputeBoundingBox(box, nullptr), 0xFFFFFFFFu);
    EXPECT_TRUE(IsEmpty(box));
}

