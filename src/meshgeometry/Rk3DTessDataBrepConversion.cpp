// A 3D tessellation as mesh B-rep: members of Rk3DTessData defined on this
// floor because they build topology.

#include <cmath>
#include <cstdint>

#include "base/RkGraphics.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataConversionParameter.h"
#include "tessellation/prc/RkTessDataIterator.h"
#include "meshgeometry/SingleShellBrep.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace {

// Converts a tessellation into a B-rep with one shell, in which each usable triangle becomes a
// planar face with one loop of three coedges. ConvertToBrepData walks the face records and
// AddTriangleFace builds the geometry and topology of a single triangle. One conversion parameter
// is shared by all triangles and links their coedges, so a face that fails halfway must be
// forgotten there before it is dropped. The shell's coedges are connected once, after the last
// face.
constexpr double kMeshTolerance = 0.0001;

// index is a float offset, not a point number. With 9 floats, 6 is the last accepted (6 + 2 < 9)
// and 7 raises; the 64-bit sum keeps an index near 0xFFFFFFFF from wrapping past the test.
Point3 PointAt(const RkgArray<float>& coordinates, std::uint32_t index) {
    if (std::uint64_t{index} + 2 >= coordinates.size) {
        RaiseStrongAssert();
    }
    const float* p = coordinates.data + index;
    return Point3(p[0], p[1], p[2]);
}

// The record's style: its first line attribute, 0xFFFF without one.
std::uint16_t FaceStyle(const RkFaceTessData& record) {
    return record.lineAttributes.size > 0 ? record.lineAttributes.data[0] : 0xFFFF;
}

}  // namespace

// Returns 0, or 0xFFFFFFFF on failure. A failed link leaves the face with its surface, its loop
// and some coedges, so the caller has to undo the links through ForgetFace.
std::uint32_t Rk3DTessData::AddTriangleFace(const RkgArray<float>& coordinates, const RkgArray<std::uint32_t>& indices,
                                            RkFace& face, std::uint8_t& orientation,
                                            RkTessDataConversionParameter& parameter) {
    if (indices.size != 3) {
        return 0xFFFFFFFF;
    }
    // The first corner is repeated so that k and k + 1 give the edges a-b, b-c and c-a without a
    // wrap-around case.
    const std::uint32_t corners[4] = {indices.data[0], indices.data[1], indices.data[2], indices.data[0]};
    const Point3 pa = PointAt(coordinates, corners[0]);
    const Point3 pb = PointAt(coordinates, corners[1]);
    const Point3 pc = PointAt(coordinates, corners[2]);
    const Point3 u(pb.x - pa.x, pb.y - pa.y, pb.z - pa.z);
    const Point3 v(pc.x - pa.x, pc.y - pa.y, pc.z - pa.z);
    // The cross product's length is twice the area, so the limit of 1e-24 on its square refuses
    // areas up to about 5e-13. Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give n = (0, 0, 1).
    Point3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    const double squared = n.x * n.x + n.y * n.y + n.z * n.z;
    // Written so that a NaN fails too.
    if (!(squared > 1e-24)) {
        return 0xFFFFFFFF;
    }
    const double length = std::sqrt(squared);
    n = Point3(n.x / length, n.y / length, n.z / length);
    RkgAxis2Placement placement;
    RkgCountedPtr<RkgSurface> plane;
    if (Axis2PlacementFromAxis(placement, pa, n) != 0 || MakePlane(placement, plane) != 0 || !plane) {
        return 0xFFFFFFFF;
    }
    face.SetSurface(plane);
    // The normal comes from the corner order, so face and loop both run with the surface and no
    // reversal is needed.
    orientation = 1;
    const RkgCountedPtr<RkLoop> loop(new RkLoop);
    palvex::detail::SetSingleLoopSlot(face);
    face.SetLoop(0, loop);
    loop->SetOrientationWithSurface(1);
    const float* const points = coordinates.data;
    for (int k = 0; k < 3; ++k) {
        const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
        // The coedge joins the loop before it is linked, so a face given up on a failed link
        // already holds it when ForgetFace is called.
        palvex::detail::AppendLoopCoEdge(*loop, coedge);
        if (RkTessDataConversionParameter::LinkCoEdge(parameter, &points, coedge.GetPointer(), corners[k],
                                                      corners[k + 1]) != 0) {
            return 0xFFFFFFFF;
        }
    }
    if (face.Loops().size == 1) {
        face.SetOuterLoopIndex(0);
    }
    return 0;
}

std::uint32_t Rk3DTessData::ConvertToBrepData(const void* /*unused*/, RkBrepData*& out) {
    out = nullptr;
    // Declared first and therefore destroyed last, after the other locals of the conversion.
    const palvex::detail::ConversionArena arena;
    RkgCountedPtr<RkBrepData> brep;
    RkShell* const shell = &palvex::detail::MakeSingleShellBrep(kMeshTolerance, brep);

    const RkgArray<float>& points = Coordinates();
    RkTessDataConversionParameter parameter(points.size / 3);
    // A triangle takes at least one index entry, so a record that claims
    // more reserves no more than the indices can hold.
    const std::uint32_t triangles = GetNumberOfTriangles();
    shell->Allocate(triangles < triangulatedIndices.size ? triangles : triangulatedIndices.size);

    RkgArray<std::uint32_t> corners;
    // Every face's record takes only the text of this empty name.
    const RkString noName;
    for (std::uint32_t f = 0; f < faceRecords.size; ++f) {
        const RkFaceTessData& record = faceRecords.data[f];
        const std::uint16_t style = FaceStyle(record);
        RkTessDataIteratorTriangleNormal iterator(record, *this, RkTessDataIterator::kNoStyle, 0);
        std::uint32_t triangle[6];
        while (iterator.GetNext(triangle) == 0) {
            // The corner points are at entries 0, 2 and 4; the entries between them are not used
            // here.
            const std::uint32_t a = triangle[0];
            const std::uint32_t b = triangle[2];
            const std::uint32_t c = triangle[4];
            // Equal offsets are dropped before a face is made; distinct offsets at equal positions
            // are caught later by the area test.
            if (a == b || b == c || a == c) {
                continue;
            }
            corners.size = 0;
            corners.Append(a);
            corners.Append(b);
            corners.Append(c);
            const RkgCountedPtr<RkFace> face(new RkFace);
            std::uint8_t orientation = 1;
            if (AddTriangleFace(points, corners, *face, orientation, parameter) != 0) {
                // The face goes with this pointer; its coedges leave their rings.
                RkTessDataConversionParameter::ForgetFace(parameter, *face);
                // A triangle that cannot be built is left out and the conversion goes on, so the
                // result may hold fewer faces than the tessellation has triangles, or none, and
                // still return 0.
                continue;
            }
            face->SetSpecificBaseData(new RkSpecificBaseData(0, noName, 0, style));
            shell->AddFace(face, orientation);
        }
    }
    shell->ConnectCoEdges();
    // Detach hands the reference over to the caller; until here out is null.
    out = brep.Detach();
    return 0;
}
