// A faceted legacy item over a stored surface tessellation becomes a legacy
// B-rep of the mesh, placed by the item's transformation.

#include <gtest/gtest.h>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/RkOldSolidModel.h"
#include "support/TopologyCounts.h"
#include "tessellation/StoredLayoutCheck.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "topology/RkBrepData.h"

namespace {

// Two triangles p0 p1 p2 and p2 p1 p3 sharing p1-p2, in one face record.
RkgCountedPtr<RkStoredSCalcTessData> TwoTriangles() {
    // Points and indices are flat arrays. The twelve floats are four corners of a unit square in
    // the XY plane, and the single normal (0, 0, 1) serves both triangles.
    RkgCountedPtr<RkStoredSCalcTessData> t(new RkStoredSCalcTessData);
    for (const float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f}) {
        t->coordinates.Append(v);
    }
    for (const float v : {0.0f, 0.0f, 1.0f}) {
        t->normals.Append(v);
    }
    // Pairs of normal offset and point offset, counted in floats and not in points: 3 is p1, 6 is
    // p2 and 9 is p3. Six numbers make a triangle, so the second one reads p2, p1, p3.
    for (const std::uint32_t v : {0u, 0u, 0u, 3u, 0u, 6u, 0u, 6u, 0u, 3u, 0u, 9u}) {
        t->triangulatedIndices.Append(v);
    }
    RkAnySolidFaceTessData face;
    face.usedEntities = 2;
    face.triangulatedSizes.Append(2u);
    t->faces.Append(face);
    return t;
}

TEST(RkOldPolyBrep, AStoredMeshBecomesAPlacedLegacyBrep) {
    const RkgCountedPtr<RkStoredSCalcTessData> stored = TwoTriangles();
    // Checked first, so that a mistake in the hand-written arrays is not taken for a fault in the
    // conversion.
    ASSERT_TRUE(storedtest::StoredLayoutHolds(*stored));
    RkgCountedPtr<RkBrepData> data;
    ASSERT_EQ(stored->ConvertToBrepData(data), 0u);
    ASSERT_TRUE(data);
    const palvex::test::Counts counts = palvex::test::CountsOf(*data);
    // Each triangle becomes a face of its own. The two have six sides, and sharing p1-p2 leaves
    // five edges over four vertices.
    EXPECT_EQ(counts.faces, 2u);
    EXPECT_EQ(counts.edges, 5u);
    EXPECT_EQ(counts.vertices, 4u);

    RkOldPolyBrep item;
    item.SetStoredTessellation(stored.GetPointer());
    // A pure shift by 5 along x: the axes stay as they are and the scale is 1.
    RkgAxis2Placement placement;
    placement.Initialize(Point3(5, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    const RkgCountedPtr<RkCoordinateSystem> system(
        new RkCoordinateSystem(new RkCartesianTransformation3d(placement, false, 1.0)));
    item.SetCoordinateSystem(system.GetPointer());
    RkOldBrep* out = nullptr;
    ASSERT_EQ(item.ConvertToBrep(out), 0u);
    ASSERT_NE(out, nullptr);
    // Takes charge of the converted item, so it is released even when a later ASSERT leaves the
    // test.
    const RkgCountedPtr<RkOldBrep> brep(out);
    EXPECT_EQ(brep->FaceCount(), 2u);
    ASSERT_NE(brep->GetCoordinateSystem(), nullptr);
    RkMatrix matrix;
    ASSERT_EQ(brep->GetCoordinateSystem()->GetMatrix(matrix), 0u);
    // The origin must land on x = 5, which shows that the placement travelled with the new item.
    EXPECT_EQ((matrix * Point3(0, 0, 0)).x, 5.0);
}

}  // namespace
