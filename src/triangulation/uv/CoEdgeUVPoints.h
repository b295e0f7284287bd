#pragma once
// The UV point of every sample of a coedge on its face's surface: by the exact
// map of a blend's own boundary curve, by the coedge's UV curve, or by
// projection, with the seam and pole handling of surfaces closed in one or
// both parameter directions. Every UV point written by a sweep goes through
// single precision, as the stripes store it.

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "triangulation/face/RkTessAlloc.h"

class RkCoEdge;
class RkgCurve;
class RkgSurface;

// 0 on success, -1 for a projection without solution or a non-finite value
// (parameter, point, UV, period), else a failed evaluation's status. The
// coedge gives its two orientation bytes. Without the UV curve each
// projection starts from the previous sample's UV point (the first from the
// previous end, none without one).
PALVEX_API std::int32_t ComputeCoEdgeUVPoints(const RkCoEdge& coEdge, std::uint8_t coEdgeDirection,
                                              std::uint8_t loopOrientation, double tolerance,
                                              const RkgSurface& surface, const Box2& domain, std::uint8_t closedU,
                                              std::uint8_t closedV, const RkgCurve& curve, std::uint8_t cornerFlag,
                                              const Point2* previousEnd, std::uint8_t periodicHandling,
                                              std::uint8_t useUVCurve, RkgArray<RkTessSamplePoint>& samples,
                                              std::uint8_t* resolvedOffSeam, std::uint8_t samplesHaveUV);

// Closed in u and v. The first sample's UV point is written last, unrounded.
PALVEX_API std::int32_t ComputeCoEdgeUVPointsClosedUV(std::uint8_t coEdgeDirection, std::uint8_t loopOrientation,
                                                      double tolerance, const RkgSurface& surface,
                                                      const Box2& domain, const Point2* previousEnd,
                                                      RkgArray<RkTessSamplePoint>& samples,
                                                      std::uint8_t samplesHaveUV);

// Closed in exactly one direction; may append two corner samples that lead
// the polygon along a degenerate boundary across the seam.
PALVEX_API std::int32_t ComputeCoEdgeUVPointsClosedOne(std::uint8_t coEdgeDirection, std::uint8_t loopOrientation,
                                                       double tolerance, const RkgSurface& surface,
                                                       const Box2& domain, std::uint8_t cornerFlag,
                                                       std::uint8_t closedU, std::uint8_t closedV,
                                                       const Point2* previousEnd,
                                                       RkgArray<RkTessSamplePoint>& samples,
                                                       std::uint8_t* resolvedOffSeam, std::uint8_t samplesHaveUV);

// The candidate nearest the reference (squared distance; the first of equal
// ones). The list is not empty.
PALVEX_API void NearestUVCandidate(Point2& out, const Point2& reference, const RkgArray<Point2>& candidates);
// Snaps a point outside the domain by less than 1e-6 of the extent onto the
// bound; true when it stays outside (u tested first, v only when u is in).
PALVEX_API bool SnapUVIntoBox(const Box2& domain, Point2& uv);
// The UV curve at the sample's share of the parameter range of the samples;
// -1 when the samples span no range, else the curve's status.
PALVEX_API std::int32_t EvaluateUVCurveAtSample(std::uint32_t index, const RkgCurve& uvCurve, std::uint8_t sameSense,
                                                const Interval& interval,
                                                const RkgArray<RkTessSamplePoint>& samples, Point2& out);

// Clears both flags, then sets the u flag when some candidate lies within the
// tolerance of umin or umax, the v flag likewise; whether either is set.
PALVEX_API bool FindSeamCandidates(const RkgArray<Point2>& candidates, const Box2& domain, bool& onU, bool& onV,
                                   double tolerance);
// b - a, or the period with a sign when b lies nearer a period away.
PALVEX_API double PeriodicShift(double period, double a, double b);

PALVEX_API bool IsOnClosedSeam(const Point2& uv, std::uint8_t closedU, std::uint8_t closedV, const Box2& domain,
                               double toleranceU, double toleranceV);
PALVEX_API bool AnyOnClosedSeam(const RkgArray<Point2>& candidates, std::uint8_t closedU, std::uint8_t closedV,
                                const Box2& domain, double toleranceU, double toleranceV);
// Inverts the u flag when b lies nearer a shifted by a u period than a
// itself, else the v flag likewise; whether a flag changed.
PALVEX_API bool DetectSeamCrossing(const Point2& a, const Point2& b, const Box2& domain, bool& crossU, bool& crossV);
// A copy of the record at the index, later records moving up; an index at or
// past the size grows the array to index + 1.
PALVEX_API void InsertUVPointRecord(RkgArray<RkTessSamplePoint>& samples, std::uint32_t index,
                                    const RkTessSamplePoint& record);

namespace palvex::detail {

// The value rounded to single precision (the build keeps GCC's SLP
// vectoriser from folding this round trip away).
inline double RoundToFloat(double value) noexcept { return static_cast<double>(static_cast<float>(value)); }

// The UV point through single precision, as the stripes keep it.
inline void StoreUVAsFloats(RkTessSamplePoint& sample, const Point2& uv) noexcept {
    sample.uv = Point2(RoundToFloat(uv.x), RoundToFloat(uv.y));
}

inline bool IsFinitePoint(const Point3& p) noexcept {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool IsFiniteUV(const Point2& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }

// Exchanges the storage of two arrays that own it: std::swap would copy
// each through a fresh block, the arrays having no moves.
inline void SwapCandidates(RkgArray<Point2>& a, RkgArray<Point2>& b) noexcept {
    const std::uint32_t aSize = a.size, aSlots = a.capacity;
    const std::uint32_t bSize = b.size, bSlots = b.capacity;
    Point2* const aBlock = a.Detach();
    Point2* const bBlock = b.Detach();
    a.Adopt(bBlock, bSize, bSlots);
    b.Adopt(aBlock, aSize, aSlots);
}

// Whether the list holds candidates, every one finite.
bool HasFiniteCandidates(const RkgArray<Point2>& list);
// The UV candidates of a sample: its own UV when the samples carry UVs, else
// the projections of its point (near the hint when given); false on a failed
// projection, an empty list or a non-finite value.
bool SampleCandidates(const RkgSurface& surface, const RkTessSamplePoint& sample, double tolerance,
                      std::uint8_t samplesHaveUV, const Point2* hint, RkgArray<Point2>& list);
// SampleCandidates of a sample walked on from the previous one's UV (the
// hint) on a face closed in u or v: the installed walk foot alone where it is
// sound (Newton from the hint, away from the seams of the box), which spares
// the global search a sample on a bound of the domain would take; else
// SampleCandidates.
bool WalkSampleCandidates(const RkgSurface& surface, const Box2& box, std::uint8_t closedU, std::uint8_t closedV,
                          double seamTolerance, const RkTessSamplePoint& sample, double tolerance,
                          std::uint8_t samplesHaveUV, const Point2* hint, RkgArray<Point2>& list);
// The projections of the midpoint of two sample points, checked the same way.
bool MidpointCandidates(const RkgSurface& surface, const Point3& a, const Point3& b, double tolerance,
                        const Point2* hint, RkgArray<Point2>& list);

// The parameters [enter, exit] of the line p + t w inside the box; both left
// as they are when the line misses it or w is zero.
PALVEX_API void Box2IntersectLine(const Box2& box, const Point2& p, const Point2& w, double& enter, double& exit);

}  // namespace palvex::detail

