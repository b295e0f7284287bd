// The toolkit B-rep of one triangle (or one triangulated entry) of a poly
// map's face, defined on this floor since it makes the triangle models.

#include "brepservices/models/RkBrepModelKit.h"
#include "brepservices/models/RkPolyBrepMap.h"
#include "geometry/RkBrepModel.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "meshgeometry/FaceTessEntryBrepModel.h"
#include "meshgeometry/TriangleBrepModels.h"

// Builds a standalone IwBrep for one triangle index of the map, through a temporary RkBrepModel.
// Stored tessellation takes precedence; without faceTessData the index picks a triangle from the
// map's own tables, whose corners lie in the pool of polyBrepData. Every failure returns -1 with
// out still null, and tolerance matters only when a transformation is given.
std::int32_t RkPolyFaceMap::CreateIwBrep(std::uint32_t triangle, double tolerance,
                                         const RkCartesianTransformation3d* transformation, IwBrep*& out) {
    out = nullptr;
    RkBrepModel* made = nullptr;
    if (faceTessData != nullptr) {
        if (storedTessData == nullptr ||
            MakeBrepModelFromFaceTessEntry(*faceTessData, *storedTessData, triangle, made) != 0) {
            return -1;
        }
    } else if (polyBrepData != nullptr) {
        const RkgCountedPtr<RkPoolOfPoints>& points = polyBrepData->pool;
        if (!points) {
            return -1;
        }
        std::int32_t status = -1;
        // A non-empty triangles table decides alone: with 5 entries, index 4 is the last accepted
        // and 5 fails, even if trianglesOneNormal is longer.
        if (triangles.size != 0) {
            if (triangle >= triangles.size) {
                return -1;
            }
            status = MakeBrepModelFromTriangle(triangles.data[triangle], points, made);
        } else {
            if (triangle >= trianglesOneNormal.size) {
                return -1;
            }
            status = MakeBrepModelFromTriangleOneNormal(trianglesOneNormal.data[triangle], points, made);
        }
        if (status != 0) {
            return -1;
        }
    } else {
        return -1;
    }
    // The model only lives for the call.
    const RkgCountedPtr<RkBrepModel> model(made);
    if (!model) {
        return -1;
    }
    IwBrep* brep = nullptr;
    if (model->GetIwBrep(1, 0, brep) != 0 || brep == nullptr) {
        return -1;
    }
    // The B-rep stays held here until release, so a failed transformation hands nothing to the
    // caller.
    IwRkOwned<IwBrep> held(brep);
    if (transformation != nullptr && TransformIwBrep(*held, *transformation, tolerance) != 0) {
        return -1;
    }
    out = held.release();
    return 0;
}
