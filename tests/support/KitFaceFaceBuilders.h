#pragma once
// Faces for the face-face intersection: horizontal plane faces in z = c
// (normal +z), upright ones in x = c (normal +x, u along y, v along z), a
// horizontal face on a toolkit adapter of a library plane, and the
// parabolic trough z = (x - 1)² as a B-spline face over [0, 2]². Each is the
// one face of its own toolkit B-rep in the kit context, bounded by a
// counter-clockwise UV polygon.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "iw/IwTopologyFixtures.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/topology/IwBrep.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwTopology.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace kitfaceface {

// Owns the one-face B-rep and hands out its face.
struct OneFace {
    IwBrep* brep = nullptr;
    OneFace() = default;
    explicit OneFace(IwBrep* made) : brep(made) {}
    OneFace(OneFace&& other) noexcept : brep(other.brep) { other.brep = nullptr; }
    OneFace& operator=(OneFace&& other) noexcept {
        std::swap(brep, other.brep);
        return *this;
    }
    OneFace(const OneFace&) = delete;
    OneFace& operator=(const OneFace&) = delete;
    ~OneFace() {
        if (brep != nullptr) brep->Destroy(1);
    }
    IwFace* face() const { return brep != nullptr && brep->GetFaces().GetSize() == 1 ? brep->GetFaces()[0] : nullptr; }
};

inline IwContext* Kit() { return IwRkGetKitContext(); }

// The polygon's bounding box as the face's UV domain.
inline IwExtent2d BoxOf(const std::vector<IwVector2d>& polygon) {
    IwExtent2d box;
    for (const IwVector2d& p : polygon) box.Unite(p);
    return box;
}

// The face in z = at bounded by the polygon in (x, y).
inline OneFace Horizontal(const std::vector<IwVector2d>& polygon, double at = 0.0, double tolerance = 1e-6) {
    IwPlane* plane = iwtopo::MakePlane(Kit(), {0, 0, at}, {1, 0, 0}, {0, 1, 0});
    return OneFace(iwtopo::BuildFace(Kit(), plane, BoxOf(polygon), {polygon}, tolerance));
}

// The face in x = at bounded by the polygon in (y, z).
inline OneFace Upright(const std::vector<IwVector2d>& polygon, double at = 1.0, double tolerance = 1e-6) {
    IwPlane* plane = iwtopo::MakePlane(Kit(), {at, 0, 0}, {0, 1, 0}, {0, 0, 1});
    return OneFace(iwtopo::BuildFace(Kit(), plane, BoxOf(polygon), {polygon}, tolerance));
}

// The same as Horizontal on the kit's adapter of a library plane, which is
// no B-spline surface.
inline OneFace HorizontalOnAdapter(const std::vector<IwVector2d>& polygon, double tolerance = 1e-6) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkgSurface> plane;
    EXPECT_EQ(MakePlane(frame, plane), 0);
    IwSurface* adapter = nullptr;
    EXPECT_EQ(MakeRkgSurfaceAdapter(plane, &adapter), 0);
    if (adapter == nullptr) return OneFace();
    return OneFace(iwtopo::BuildFace(Kit(), adapter, BoxOf(polygon), {polygon}, tolerance));
}

// z = (x - 1)² over x, y in [0, 2]: degree 2 along u = x, 1 along v = y.
inline OneFace Trough(double tolerance = 1e-6) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = 2;
    d.degreeV = 1;
    d.knotsU = {0.0, 2.0};
    d.multiplicitiesU = {3, 3};
    d.knotsV = {0.0, 2.0};
    d.multiplicitiesV = {2, 2};
    for (const double x : {0.0, 1.0, 2.0})
        for (const double y : {0.0, 2.0}) d.poles.Add({x, y, x == 1.0 ? -1.0 : 1.0});
    IwBSplineSurface* surface = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateFromKnots(Kit(), d, surface), 1000u);
    if (surface == nullptr) return OneFace();
    return OneFace(iwtopo::BuildFace(Kit(), surface, {{0, 2}, {0, 2}}, {iwtopo::Rectangle(0, 0, 2, 2)}, tolerance));
}

inline std::vector<IwVector2d> Square(double u0, double v0, double u1, double v1) {
    return iwtopo::Rectangle(u0, v0, u1, v1);
}

}  // namespace kitfaceface
