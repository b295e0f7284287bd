#pragma once
// The polyline samplers of the stripe tessellator: a straight iso-parametric
// segment of a face's UV domain (SampleUVSegment) or a curve between two
// parameters (SampleCurve and its entries) becomes an ordered array of
// samples. Both seed the ends, the creases (B-spline knots) and a few uniform
// points, then halve every interval whose midpoint lies farther than the
// chord height from its chord or turns the polyline by more than half the
// angle of the request. Results depend only on the geometry, the two ends and
// the two tolerances (and the process-wide granularity, which lets legs of at
// most that length pass).
//
// The working arrays are the tessellator's scratch pool, emptied on entry and
// kept between calls: one sampler runs at a time in the process and none runs
// inside another. Each refinement pass merges its midpoints into the polyline
// in one backward sweep, so a call allocates nothing per sample.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/face/RkTessAlloc.h"

class RkCoEdge;
class RkGraphicParameters;
class RkgCurve;
class RkgSurface;

// --- UV segments ---------------------------------------------------------

// Samples the segment uvStart -> uvEnd of the surface, in walking order, into
// samples (emptied first). It walks u when |du| >= |dv| (in f32), else v; every
// sample but the end keeps uvStart's other coordinate. uvDomain (or the
// surface's own domain when null) bounds every UV evaluated, in its bounded
// directions only (a bound of magnitude 12345 or more is unbounded). Only
// the chord height and the angle (degrees) of parameters are read. Samples
// carry the walked coordinate as parameter, no pool index and the f32 UV
// evaluated. A cylinder's walk around its axis starts from the equal steps
// its bounds need (EqualArcSteps). 0, or the status of a failed evaluation
// of an end, seed probe, or -1 for a failed midpoint (samples then hold the
// last complete pass).
PALVEX_API std::int32_t SampleUVSegment(const RkgSurface& surface, const Box2* uvDomain, const UVFloatPair& uvStart,
                                        const UVFloatPair& uvEnd, const RkGraphicParameters& parameters,
                                        RkgArray<RkTessSamplePoint>& samples);

// The surface point at the f32 UV widened to f64 and brought into the
// domain's bounded directions. The surface's status; the point is written
// on 0.
PALVEX_API std::int32_t EvaluateSurfaceAtUV(const RkgSurface& surface, const Box2& domain, const UVFloatPair& uv,
                                            Point3& point);

// --- Acceptance tests, shared by both samplers ---------------------------

// acos of a . b in radians, the dot product clamped to +-1 beyond 1 - 1e-12.
PALVEX_API double AngleBetweenUnitVectors(const Point3& a, const Point3& b);
// Whether the polyline p0 p1 p2 turns by at most maxAngle degrees at p1. A
// leg no longer than the granularity passes; a turn back fails.
PALVEX_API bool IsTurnWithinAngle(const Point3& p0, const Point3& p1, const Point3& p2, double maxAngle);
// Whether the candidate lies within h of the chord p0 p2. A candidate within
// the granularity of the chord's middle passes; on a chord of zero length
// the distance is the candidate's from the chord's point.
PALVEX_API bool IsWithinChordHeight(const Point3& p0, const Point3& candidate, const Point3& p2, double h);
// The candidate against samples i and next (i + 1 when next is null): 1 when
// it turns by more than half the angle, 2 when it leaves the chord height,
// 0 when it may be left out.
PALVEX_API std::int32_t TestSampleInterval(std::uint32_t i, const RkgArray<RkTessSamplePoint>& samples,
                                           const Point3& candidate, double chordHeight, double angle,
                                           const std::uint32_t* next);
// Whether the first and last samples, and every two consecutive ones, lie
// closer than tolerance.
PALVEX_API bool IsPolylineCollapsed(const RkgArray<RkTessSamplePoint>& samples, double tolerance);

// --- Curves --------------------------------------------------------------

// Samples the curve from t0 to t1 (backwards when t1 < t0) into samples
// (emptied first), parameter = the curve parameter.
// - With a surface (and its uvDomain), the curve is a UV curve of it: each
//   sample is the surface point at the curve's UV, which it carries. With
//   wrap set and a periodic flag, UVs outside the domain come back by whole
//   periods in periodic directions and are clamped in the others
//   (WrapUVInDomain).
// - Without a surface it is a 3D curve: UVs are unknown (12345, 12345),
//   unless partnerUVs is given. Then each sample carries the UV its
//   evaluation reports on the curve's first surface (second when *side is
//   set) and partnerUVs, not emptied, gets the other one at its count on
//   entry plus the sample's index.
// 0, or the status of a failed end evaluation or retry probe; -1 for a
// failed midpoint (samples then hold the last complete pass).
PALVEX_API std::int32_t SampleCurve(const RkgSurface* surface, const Box2* uvDomain, std::uint8_t uPeriodic,
                                    std::uint8_t vPeriodic, const RkgCurve& curve, double t0, double t1,
                                    std::uint8_t wrap, const RkGraphicParameters& parameters,
                                    RkgArray<RkTessSamplePoint>& samples, RkgArray<UVFloatPair>* partnerUVs,
                                    const std::uint8_t* side);
// The UV curve of a coedge over its whole interval; -1 without surface.
PALVEX_API std::int32_t SampleCurveOnSurface(const RkgSurface* surface, const Box2* uvDomain, std::uint8_t uPeriodic,
                                             std::uint8_t vPeriodic, const RkgCurve& curve,
                                             const RkGraphicParameters& parameters, std::uint8_t wrap,
                                             RkgArray<RkTessSamplePoint>& samples);
// The 3D curve of an edge over the interval (its own when null); flagA and
// flagB are passed as the periodic flags and, without a surface, change
// nothing. A circle starts from the equal steps its bounds need
// (EqualArcSteps), not from four pieces halved: the edge's samples are the
// points of the faces on both its sides.
PALVEX_API std::int32_t SampleSpaceCurve(const RkgCurve& curve, const Interval* interval, std::uint8_t flagA,
                                         std::uint8_t flagB, const RkGraphicParameters& parameters,
                                         RkgArray<RkTessSamplePoint>& samples, RkgArray<UVFloatPair>* partnerUVs,
                                         const std::uint8_t* side);

// The polyline of a 3D curve for curve items and drawings.
//   curve      the curve; null answers -1 with samples untouched.
//   interval   the parameter range to sample, ascending or not; null for the
//              curve's own interval.
//   parameters ChordHeight (model units, > 0) and Angle (degrees) are read,
//              nothing else.
//   samples    emptied, then filled in parameter order from interval.min (or
//              the curve's start): parameter, point, poolIndex 0xFFFFFFFF,
//              uv (12345, 12345). A closed curve's first and last samples
//              coincide in space.
// 0 on success; -1 when an evaluation of the curve fails (samples may then
// hold a partial polyline, the last complete pass). Uses the tessellator's
// scratch arrays: not re-entrant, one call at a time in the process, and
// samples must not be one of those arrays.
PALVEX_API std::int32_t TessellateCurve(const RkgCurve* curve, const Interval* interval,
                                        const RkGraphicParameters& parameters, RkgArray<RkTessSamplePoint>& samples);

// One sample: with uvDomain, the UV curve's point at t (wrapped when wrap is
// set), then the surface there (uv written); without, the 3D curve's point
// and, when partnerUV is given, the UVs its kind reports (side picks which
// one goes to uv). -1 for a failed evaluation, or WrapUVInDomain's or the
// parameter map's status.
PALVEX_API std::int32_t EvaluateCurveSample(const RkgSurface* surface, const RkgCurve& curve, const Box2* uvDomain,
                                            std::uint8_t wrap, std::uint8_t uPeriodic, std::uint8_t vPeriodic,
                                            double t, UVFloatPair& uv, Point3& point, UVFloatPair* partnerUV,
                                            const std::uint8_t* side);

// Brings (u, v) into the domain: a periodic direction by whole periods (the
// domain's width), another by clamping. -1 (UV unchanged) for a domain of
// zero width or a non-finite u or v; else 0, the UV inside the domain.
PALVEX_API std::int32_t WrapUVInDomain(double& u, double& v, double umin, double umax, double vmin, double vmax,
                                       std::uint8_t uPeriodic, std::uint8_t vPeriodic);

// Puts the first and last samples' points on the coedge's edge vertices:
// start then end when sameSense is set, end then start otherwise. Parameters
// and UVs stay. The edge must have both vertices. 0.
PALVEX_API std::int32_t SnapCoEdgeSampleEnds(const RkgSurface* surface, const Box2* uvDomain, const RkCoEdge& coedge,
                                             std::uint8_t sameSense, std::uint8_t ignored1, std::uint8_t ignored2,
                                             RkgArray<RkTessSamplePoint>& samples);

namespace palvex::detail {
// The samplers' scratch arrays: the session's, or outside a session one of
// the process's own.
PALVEX_API RkTessAlloc& SamplerScratch();
// Whether the curve sampler predicts the tests on circles (set by default);
// cleared, every test is evaluated, which the tests compare against.
PALVEX_API bool& SamplerPredictsCircles();
// The number of equal parameter steps an arc of a circle, parametrised in
// proportion to its angle, takes so that each chord sags by at most `sag`
// from the arc and turns from the next by at most `turn` radians: the sag of
// a step of angle phi is r (1 - cos(phi / 2)), so no bisection is needed to
// find it. `at` holds the arc's points at its start and at a sixth, a third
// and two thirds of its parameter range. 0 when they do not lie on one
// circle a step of angle apart (no such arc: the caller keeps halving), when
// the arc is straight, or when more than `cap` steps would be needed. The
// count keeps a margin below both bounds against the rounding of the points
// (a hundredth of the sag, and 2e-7 of the circle's distance from the
// origin), so that points stored as floats still keep them.
PALVEX_API std::uint32_t EqualArcSteps(const Point3 (&at)[4], double sag, double turn, std::uint32_t cap);
}  // namespace palvex::detail
