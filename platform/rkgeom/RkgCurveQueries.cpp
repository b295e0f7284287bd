// Curve queries that kinds offer one by one.

#include "rkgeom/RkgGeometry.h"

std::int32_t RkgCurve::ListPointsAndTangents(const Interval&, RkgArray<Point3>& points,
                                             RkgArray<Point3>& tangents) const {
    points.Clear();
    tangents.Clear();
    return RkgStatusNotOffered;
}
