/*
 * Two exported entry points pass their triangle type on to CreateFromTriangle, which builds the
 * model and gives the status; they check nothing themselves.
 */
#include "meshgeometry/TriangleBrepModels.h"

#include "meshgeometry/PolyBrepEntityBrepModels.h"

std::int32_t MakeBrepModelFromTriangle(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                                       RkBrepModel*& out) {
    return CreateFromTriangle(triangle, points, out);
}

std::int32_t MakeBrepModelFromTriangleOneNormal(const TriangleOneNormal& triangle,
                                                const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModel*& out) {
    return CreateFromTriangle(triangle, points, out);
}
