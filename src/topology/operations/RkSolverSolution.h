#pragma once
// The records of a curve-curve solve, as the B-rep services answer them to
// the face UV computations.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// One curve's side of a solver solution: two words, the parameter on that
// curve and a second value, eight points.
struct PALVEX_API RkSolverPoint {
    std::uint32_t words[2] = {0, 0};
    double parameter = 0.0;
    double value = 0.0;
    Point3 points[8];
};

struct PALVEX_API RkSolverSolution {
    double value = 0.0;
    std::uint32_t kind = 0;
    RkSolverPoint points[2];
};
