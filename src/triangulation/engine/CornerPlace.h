#pragma once
// Where a triangle corner lies in its own triangle's frame: the vertex moved
// by the whole periods its corner tag records.

#include <cstdint>

#include "triangulation/engine/DelaunayEngine.h"

namespace palvex::detail {

struct Pos {
    double u;
    double v;
};

// Whole periods per direction.
struct Shift {
    int u = 0;
    int v = 0;
};

inline Shift TagShift(MeshSlot corner) {
    const std::uint32_t tag = CornerTag(corner);
    return {static_cast<int>(tag & 1), static_cast<int>((tag >> 1) & 1)};
}

inline Pos Place(const MeshVertex* v, Shift s) {
    const DelaunayEngineState& e = delaunayEngine;
    return {v->u + s.u * e.uPeriod, v->v + s.v * e.vPeriod};
}

// The corner's position in the frame of its own triangle.
inline Pos CornerPos(MeshSlot corner) { return Place(CornerVertex(corner), TagShift(corner)); }

}  // namespace palvex::detail
