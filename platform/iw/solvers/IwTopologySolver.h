#pragma once
// The toolkit's solves of points, curves and B-reps against B-reps. Each
// solution lists the toolkit objects it lies on, one per object input (a
// vertex, an edge or a face of a B-rep, or the curve solved), with their
// parameters in turn: none for a vertex, t for an edge or a curve, (u, v)
// for a face. A point input has no object. OpenCASCADE does the numerics on
// the B-reps' export: BRepExtrema_DistShapeShape for the nearest points,
// IntCurvesFace_ShapeIntersector for a ray and for the crossings of a curve
// (which BRepExtrema misses near a face's boundary).

#include <cstdint>

#include "iw/core/IwSolution.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgDefs.h"

class IwBrep;
class IwCurve;

class PALVEX_API IwTopologySolver {
public:
    // Solution types. Nearest: the pairs of nearest points between the two
    // inputs (at the least distance, up to the smaller of the tolerance and
    // the B-rep's tolerance) when that distance is within the tolerance and
    // the bound (value 1 every such pair, value 0 the first only). Along a direction (point
    // inputs only): the points where the ray from the point along the first
    // vector of the start list meets the B-rep's faces, up to the bound, as
    // one-object solutions whose distance is the one along the ray.
    static constexpr std::uint32_t kNearest = 3;
    static constexpr std::uint32_t kAlongDirection = 8;
    static constexpr std::uint32_t kFirstOnly = 0;
    static constexpr std::uint32_t kEvery = 1;

    // Solutions are appended by increasing distance, then in the order of
    // the B-rep's faces (a vertex or edge counts as its first face); pairs
    // whose points coincide with those of a pair before them within the
    // B-rep's tolerance are left out. 1000; 1001 for another type or value,
    // or when OpenCASCADE fails; 1007 for a negative or non-finite
    // tolerance, a direction solve without a usable direction; the export's
    // status when a B-rep cannot be exported.
    static std::uint32_t SolvePoint(const IwVector3d& point, const IwBrep& brep, std::uint32_t type,
                                    std::uint32_t value, double tolerance, double bound,
                                    const IwTA<IwVector3d>* start, IwSolutionArray& solutions);
    // The curve over the interval (inside its natural one; an empty interval
    // has no solutions) against the B-rep: objects (curve, B-rep item).
    static std::uint32_t SolveCurve(const IwCurve& curve, const IwExtent1d& interval, const IwBrep& brep,
                                    std::uint32_t type, std::uint32_t value, double tolerance, double bound,
                                    const IwTA<IwVector3d>* start, IwSolutionArray& solutions);
    // Two B-reps: objects (item of the first, item of the second).
    static std::uint32_t SolveBreps(const IwBrep& first, const IwBrep& second, std::uint32_t type,
                                    std::uint32_t value, double tolerance, double bound,
                                    const IwTA<IwVector3d>* start, IwSolutionArray& solutions);
};
