#pragma once
// The contour walk and the curve fits under the toolkit's silhouettes. They
// run on OpenCASCADE in platform/iw/occt; which lines are kept stays in the
// solvers room. Every entry answers a toolkit status and throws nothing.

#include <cstdint>
#include <vector>

#include "iw/core/IwValues.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"

// A walked point of a silhouette line: where it lies and its surface
// parameters.
struct IwSilhouettePoint {
    IwVector3d point;
    IwVector2d uv;
};

// The lines of the surface over the box where the normal is perpendicular
// to the view direction, each as its walked points in walk order. Lines
// along the box's boundary are not walked lines and are left out; so are
// lines of fewer than two points. The output is emptied first.
std::uint32_t IwWalkSilhouetteLines(const IwSurface& surface, const IwExtent2d& box, const IwVector3d& direction,
                                    std::vector<std::vector<IwSilhouettePoint>>& lines);

// The points fitted into a 3D B-spline and a 2D (UV) B-spline within the
// tolerance, both over one parameter in [0, 1] (chord length of the 3D
// points), made in the context and owned by the caller; on failure neither
// is made. 1007 for fewer than two distinct points or a tolerance that is
// not positive.
std::uint32_t IwFitSilhouetteLine(IwContext* context, const std::vector<IwSilhouettePoint>& points, double tolerance,
                                  IwCurve*& curve, IwCurve*& uvCurve);
