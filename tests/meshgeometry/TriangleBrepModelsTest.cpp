// The face maps' entries into tessellated B-reps: the B-rep model of one
// triangle, and the face records a tessellation pointer designates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "tessellation/StoredFixtures.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/PolyBrepTestEntities.h"
#include "meshgeometry/TriangleBrepModels.h"
#include "tessellation/stored/RkAnyTessDataPointer.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

// A summary of the topology that can be compared field by field. All zeros means the model had no
// B-rep data or no first face.
struct FaceShape {
    std::uint32_t faces = 0, loops = 0, coedges = 0, vertices = 0;
    double area = 0.0;
};

// The model's faces, the first face's loops and coedges, the distinct
// vertices they reach and the area spanned by the first three of them.
FaceShape ShapeOf(const RkBrepModel& model) {
    FaceShape shape;
    RkBrepData* data = model.GetBrepData();
    if (data == nullptr || data->GetFace(0) == nullptr) return shape;
    // Only the second face is probed, so 2 means two or more. That is enough to tell a single face
    // from anything else.
    shape.faces = data->GetFace(1) == nullptr ? 1 : 2;
    const RkFace& face = *data->GetFace(0);
    shape.loops = face.Loops().size;
    std::vector<Point3> corners;
    std::set<const RkVertex*> seen;
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const auto& coedges = face.Loops().data[l]->CoEdges();
        shape.coedges += coedges.size;
        for (std::uint32_t c = 0; c < coedges.size; ++c) {
            const RkEdge* edge = coedges.data[c]->Edge().GetPointer();
            // A coedge without an edge is still in the coedge count but adds no vertices.
            if (edge == nullptr) continue;
            for (const RkVertex* v : {edge->StartVertex().GetPointer(), edge->EndVertex().GetPointer()}) {
                // Neighbouring edges share their end vertices, so the set lets each vertex through
                // once. A triangle's three edges offer six ends and leave three corners, in the
                // order they were first met.
                if (v != nullptr && seen.insert(v).second) {
                    Point3 at;
                    corners.push_back(v->Point(at));
                }
            }
        }
    }
    shape.vertices = static_cast<std::uint32_t>(seen.size());
    if (corners.size() >= 3) {
        // Half the length of the cross product of two sides is the triangle's area. For (0,0,0),
        // (2,0,0) and (0,1,0) the product has length 2 and the area is 1.
        const Point3 n = Vector3Cross(Vector3Difference(corners[1], corners[0]),
                                      Vector3Difference(corners[2], corners[0]));
        shape.area = 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    }
    return shape;
}

TEST(TriangleBrepModels, ATriangleBecomesOnePlanarFaceOfItsArea) {
    const auto pool = palvex::test::UpNormalPool({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 3, 3}});
    struct Row {
        const char* name;
        std::uint32_t a, b, c;
        double area;
    };
    // The indices pick points from the pool. Row 0, 3, 2 swaps (1,0,0) for (2,0,0), which doubles
    // the base and the area.
    const Row rows[] = {{"unit right triangle", 0, 1, 2, 0.5}, {"doubled base", 0, 3, 2, 1.0}};
    for (const Row& row : rows) {
        RkBrepModel* out = nullptr;
        ASSERT_EQ(MakeBrepModelFromTriangle(palvex::test::PairTriangle(row.a, row.b, row.c), pool, out), 0)
            << row.name;
        // The model comes back as a raw pointer. Taking it into a counted pointer at once frees it
        // even if a later check ends the test.
        const RkgCountedPtr<RkBrepModel> held(out);
        const FaceShape shape = ShapeOf(*held);
        EXPECT_EQ(shape.faces, 1u) << row.name;
        EXPECT_EQ(shape.loops, 1u) << row.name;
        EXPECT_EQ(shape.coedges, 3u) << row.name;
        EXPECT_EQ(shape.vertices, 3u) << row.name;
        EXPECT_NEAR(shape.area, row.area, 1e-12) << row.name;

        TriangleOneNormal one;
        // This triangle type takes offsets into the flat coordinates, three per point, where the
        // other takes point indices: 0, 3, 2 becomes 0, 9, 6.
        one.SetPoints(3 * row.a, 3 * row.b, 3 * row.c);
        RkBrepModel* plain = nullptr;
        ASSERT_EQ(MakeBrepModelFromTriangleOneNormal(one, pool, plain), 0) << row.name;
        const RkgCountedPtr<RkBrepModel> heldPlain(plain);
        EXPECT_NEAR(ShapeOf(*heldPlain).area, row.area, 1e-12) << row.name << ", one normal";
    }
    // Collinear points make no model and hand none out.
    RkBrepModel* out = nullptr;
    // Points 0, 1 and 3 are (0,0,0), (1,0,0) and (2,0,0), all on the x axis, so they span no
    // plane.
    EXPECT_NE(MakeBrepModelFromTriangle(palvex::test::PairTriangle(0, 1, 3), pool, out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(AnyTessDataPointer, SolidFaceTessDatasFollowTheDesignatedFace) {
    RkgCountedPtr<RkStoredSCalcTessData> stored(new RkStoredSCalcTessData());
    storedtest::FillTwoFaces(*stored);
    std::uint32_t total = 0;
    const RkAnySolidFaceTessData* records = stored->GetFaceRecords(total);
    ASSERT_EQ(total, 2u);
    struct Row {
        std::int32_t face;
        std::uint32_t count;
        const RkAnySolidFaceTessData* first;
    };
    // Face -1 designates the whole tessellation and gives both records. 0 and 1 give one record
    // each, as a pointer into the same array. Just past the end, 2, and below -1, -2, the answer
    // is null with a count of zero.
    const Row rows[] = {{-1, 2, records}, {0, 1, records}, {1, 1, records + 1}, {2, 0, nullptr}, {-2, 0, nullptr}};
    for (const Row& row : rows) {
        const RkAnyTessDataPointer pointer(stored.GetPointer(), row.face);
        // Preset to a count no row expects, so a call that left it alone would fail the check.
        std::uint32_t count = 99;
        EXPECT_EQ(pointer.GetSolidFaceTessDatas(count), row.first) << "face " << row.face;
        EXPECT_EQ(count, row.count) << "face " << row.face;
    }
    std::uint32_t count = 99;
    // A default-made pointer has no tessellation behind it and answers like a face out of range.
    EXPECT_EQ(RkAnyTessDataPointer().GetSolidFaceTessDatas(count), nullptr) << "no tessellation";
    EXPECT_EQ(count, 0u);
}

}  // namespace
