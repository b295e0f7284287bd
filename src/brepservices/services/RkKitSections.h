#pragma once
// Plane sections of toolkit B-reps handed back as library curves: the edges
// lying in the plane, and the other faces' intersection curves with it
// trimmed to their faces, without the pieces that run along edges already
// taken. Identified edges (toolkit attribute 107) are handed out once per
// identifier map, so an edge shared by two faces, or met again in a later
// call with the same map, comes back once.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class IwBrep;
class IwContext;
class IwCurve;
class IwEdge;
class IwPlane;
class IwSurface;
class RkMapPtrToPtr;
class RkgCurve;

// The section of the B-rep by the plane through point with the normal
// (made unit length here; any length but zero gives the same section),
// within factor × the B-rep's tolerance. The output is emptied first; the
// identifiers of the edges handed out go into the map (value 1). 0, or -1
// for a null B-rep, a zero or non-finite normal, a tolerance that is not
// positive and every failing step (curves handed out before it stay, and so
// do their identifiers).
PALVEX_API std::int32_t SectionIwBrepByPlane(IwBrep* brep, const Point3& point, const Point3& normal, double factor,
                                             double intersectionTolerance, RkMapPtrToPtr& identifiers,
                                             RkgArray<RkgCountedPtr<RkgCurve>>& out);

// The section above face by face with a unit normal and the section
// tolerance: a toolkit status (1000 success, else the first failing step's).
PALVEX_API std::uint32_t SectionIwBrepFaces(IwBrep& brep, IwContext* context, const IwVector3d& point,
                                            const IwVector3d& normal, double sectionTolerance,
                                            double intersectionTolerance, RkMapPtrToPtr& identifiers,
                                            RkgArray<RkgCountedPtr<RkgCurve>>& out);

// The curves where the surface over the domain meets the plane through
// point with the unit normal, and the toolkit plane they were cut with (the
// caller's, with the curves). A plane farther from the centre of the
// surface's box than the box's half diagonal r meets nothing: 1000, no
// curve, no plane. The plane is centred on the foot of the box's centre and
// spans ±2r in both parameters; beyond 2r = 12345 (the toolkit's unbounded
// range) its parameters are scaled by k = (2r / 12345) × 1.5 and its domain
// is ±2r / k. A toolkit status.
PALVEX_API std::uint32_t IntersectSurfaceWithPlane(const IwSurface& surface, IwContext* context,
                                                   const IwExtent2d& domain, const IwVector3d& point,
                                                   const IwVector3d& normal, double sectionTolerance,
                                                   double intersectionTolerance, IwTA<IwCurve*>& curves,
                                                   IwPlane*& plane);

// The edges already taken by a section: each curve over its edge's interval
// with the edge's tolerance.
struct RkKitSectionEdges {
    IwTA<const IwCurve*> curves;
    IwTA<IwExtent1d> intervals;
    IwTA<double> tolerances;

    std::uint32_t GetSize() const noexcept { return curves.GetSize(); }
    void Add(const IwCurve* curve, const IwExtent1d& interval, double tolerance) {
        curves.Add(curve);
        intervals.Add(interval);
        tolerances.Add(tolerance);
    }
};

// Destroys every section curve that runs along one of the edges: one of its
// ends meets an end of the edge and both its middle and its other end lie
// on the edge, within the larger of the edge's tolerance and the minimum.
// The list is packed, its order kept. 1000.
PALVEX_API std::uint32_t RemoveCurvesOnEdges(const RkKitSectionEdges& edges, IwTA<IwCurve*>& sectionCurves,
                                             double minimumTolerance);

// The edge's identifier: attribute 107 holding exactly one integer value.
PALVEX_API bool GetIwEdgeIdentifier(const IwEdge& edge, std::uint32_t& identifier);
