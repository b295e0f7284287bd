#pragma once
// The numerics under the marching intersector: the walk along the meeting
// of two surfaces and the fit of the walked points. They run on
// OpenCASCADE in platform/iw/occt over the surface bridges; the start
// points, the queue, the branches and their records stay in the solvers
// room. Every entry answers a toolkit status and throws nothing.

#include <cstdint>
#include <vector>

#include "iw/core/IwValues.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"

// A point of the meeting: the model point and its parameters on both.
struct IwWalkPoint {
    IwVector3d point;
    IwVector2d onA, onB;
};

// How the walk steps: the largest chord height between two walked points
// (model units) and the largest step as a fraction of each parameter range.
struct IwWalkSettings {
    double tolerance;
    double deflection;
    double increment;
};

// The walked line of the meeting of a over boxA and b over boxB through the
// start (parameters on both), both ways from it until it closes or leaves
// a box, in walking order; closed tells a line that came back to its start.
// 1001 when the walk does not start (no meeting there, or the surfaces
// touch).
std::uint32_t IwWalkIntersection(const IwSurface& a, const IwExtent2d& boxA, const IwSurface& b,
                                 const IwExtent2d& boxB, const IwVector2d& startA, const IwVector2d& startB,
                                 const IwWalkSettings& settings, std::vector<IwWalkPoint>& line, bool& closed);

// One fitted piece of a walked line: its 3D curve and its UV curves on a
// and b, all over one parameter, made in the context, and the distance the
// fit reached.
struct IwFittedMarch {
    IwCurve* curve;
    IwCurve* onA;
    IwCurve* onB;
    double reached;
};

// The walked points (at least two) fitted within the tolerance where the
// fit allows it, in one or more pieces in walking order, with up to the
// given number of refinements of the fit's parameters; on failure nothing
// is left in pieces.
std::uint32_t IwFitMarch(IwContext* context, const IwSurface& a, const IwExtent2d& boxA, const IwSurface& b,
                         const IwExtent2d& boxB, const std::vector<IwWalkPoint>& points, double tolerance,
                         std::uint32_t refinements, std::vector<IwFittedMarch>& pieces);
