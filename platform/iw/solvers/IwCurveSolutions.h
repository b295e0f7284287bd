#pragma once
// The toolkit's own rules for the answers of its curve solves, whatever
// found the candidates: which points a solution kind keeps, what a mode
// keeps of those, and the records they become (Decision: kinds 0, 3, 4, 5;
// mode 0 the nearest, 1 all; records in ascending parameter).

#include <cstdint>
#include <vector>

#include "iw/core/IwSolution.h"
#include "iw/core/IwValues.h"

namespace palvex::detail {

// A point of the curve the numerics found, with its distance to the query.
struct IwCurvePointCandidate {
    double t;
    double distance;
    // A local minimum of the distance over the searched interval (an end of
    // the interval may be one).
    bool minimum;
    // The distance is stationary there: a foot of the perpendicular.
    bool perpendicular;
};

// Solution kinds of the point and distance solves.
inline constexpr std::uint32_t kSolveOnObject = 0;
inline constexpr std::uint32_t kSolveNearest = 3;
inline constexpr std::uint32_t kSolveLocalMinima = 4;
inline constexpr std::uint32_t kSolveFeet = 5;

bool IsPointSolveKind(std::uint32_t kind) noexcept;

// Fills the solutions from the candidates: kind 0 keeps the minima within
// the tolerance, 3 the minima within the tolerance of the nearest, 4 every
// minimum, 5 every foot; a maximum distance drops what lies farther; mode 0
// keeps the nearest of the rest (the smaller parameter on a tie). Candidates
// within a parameter step of each other count once. With `constant` the
// distance is the same over the whole interval: one range record instead.
void IwFillPointSolutions(std::uint32_t kind, std::uint32_t mode, double tolerance, const double* maxDistance,
                          std::vector<IwCurvePointCandidate> candidates, const IwExtent1d* constant,
                          double constantDistance, IwSolutionArray& solutions);

// A point of a two-curve solve: parameters on the first and second curve.
struct IwCurvePairCandidate {
    double s;
    double t;
    double distance;
    bool minimum;
};

// A range over which the two curves keep one distance (an overlap when it
// is within the tolerance): from (s0, t0) to (s1, t1).
struct IwCurvePairRange {
    double s0, t0, s1, t1;
    double distance;
};

// Two-curve records: kind 0 (intersection) keeps the points and ranges
// within the tolerance; 3 the nearest within the tolerance of the least
// distance; 4 every local minimum. Mode 0 keeps the nearest one. Points
// that lie on a kept range are dropped. Records go in ascending first
// parameter, ranges as kind 2 with their ends.
void IwFillPairSolutions(std::uint32_t kind, std::uint32_t mode, double tolerance, const double* maxDistance,
                         std::vector<IwCurvePairCandidate> points, std::vector<IwCurvePairRange> ranges,
                         IwSolutionArray& solutions);

}  // namespace palvex::detail
