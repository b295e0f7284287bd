#pragma once
// The solution records of the curve and surface solves, as the library's
// services hand them on. RkSolverSolution itself stands with the topology,
// whose face algorithms read it; the geometry library's curve-query record
// serves the curve solves under its record name here.

#include "rkgeom/curves/RkgGeometry.h"
#include "topology/operations/RkSolverSolution.h"

// One record layout (distance, flag, parameter, four points) for the curve
// queries of the geometry library and the library's curve solves.
using RkCurveSolution = CurveProjectionResult;
