#pragma once
// Pairs of plane faces for the face-face intersection: a horizontal square in
// z = 0 (normal +z) and upright faces in x = c (normal +x, u along y, v
// along z), each one face of its own toolkit B-rep in the kit context,
// bounded by a counter-clockwise UV polygon.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "iw/IwTopologyFixtures.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTopology.h"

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

inline std::vector<IwVector2d> Square(double u0, double v0, double u1, double v1) {
    return iwtopo::Rectangle(u0, v0, u1, v1);
}

}  // namespace kitfaceface
