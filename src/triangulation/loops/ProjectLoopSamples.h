#pragma once
// UVs for the loop samples that came from 3D curves: the walk around the loop
// projects every sample with the previous UV as its guess, so that the
// polygon stays continuous, and on a surface closed in u or v moves samples
// that land on a seam to the side of their neighbour.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "triangulation/face/RkTessAlloc.h"

class LoopSamplingContext;

// Where the walk starts: coedge 0 on a surface closed in neither direction;
// else the first coedge with a UV curve; else the first whose samples
// project from their middle sample to one UV off the seams (startResolved
// set, its samples projected); else coedge 0. 0.
PALVEX_API std::int32_t ChooseStartCoEdge(LoopSamplingContext& context);

// From the start coedge round the loop, every coedge whose samples still lack
// their UV (a 3D curve, or any coedge while option bit 8 shares the edge
// samples) is projected with the previous coedge's end UV as first guess; a
// circle edge between two known coedges of a blend takes UVs interpolated
// between their ends. A resolved start coedge is not projected again. 0; -1
// when a projection fails or gives a non-finite UV, or for a loop without
// coedges.
PALVEX_API std::int32_t ProjectLoopSamples(LoopSamplingContext& context);

// --- The steps, on one coedge's samples ---------------------------------
// The middle sample first, without guess: -1 when its projection fails, is
// ambiguous (two solutions farther apart than seamTolerance) or lies on a
// seam; then outwards both ways, each sample guessed from its inner
// neighbour. 0, -1, or a failed projection's status.
PALVEX_API std::int32_t ProjectCoEdgeSamplesFromMiddle(RkgArray<RkTessSamplePoint>& samples,
                                                       const LoopSamplingContext& context,
                                                       double projectionTolerance, double seamTolerance);
// Sample by sample from the previous end (null: none), each guess one tenth
// of the last step ahead. Two samples are first placed through their
// midpoint; a first sample near a domain side is placed again once the walk
// knows its direction. 0 or a failed projection's status (-1 for a
// non-finite UV).
PALVEX_API std::int32_t ProjectCoEdgeSamples(RkgArray<RkTessSamplePoint>& samples, const Point2* previousEnd,
                                             const LoopSamplingContext& context, double projectionTolerance,
                                             double seamTolerance);
// Whether the surface point at uv lies within tolerance (3D) of its image on
// the nearer bound of a closed direction. samples is not read.
PALVEX_API std::uint8_t IsUVOnSeam(const RkgArray<RkTessSamplePoint>& samples, const LoopSamplingContext& context,
                                   const Point2& uv, double tolerance);
// In each closed direction where uv lies more than half a period from the
// reference, uv moves to the domain bound nearer the reference (bounds as
// floats). samples is not read. 0.
PALVEX_API std::int32_t SnapToSeamSide(const RkgArray<RkTessSamplePoint>& samples,
                                       const LoopSamplingContext& context, const Point2& reference, Point2& uv);
// The candidate nearest uv (the first of equal ones); the only one when there
// is one. Answers out; out is uv for an empty list.
PALVEX_API Point2& NearestUVPoint(Point2& out, const Point2& uv, const RkgArray<Point2>& candidates);
// Closer than tolerance to a side of the box.
PALVEX_API std::uint8_t IsNearBoxSide(const Point2& uv, const Box2& box, double tolerance);
// The next coedge, 0 after the last.
PALVEX_API std::int32_t NextCoEdgeIndex(const LoopSamplingContext& context, std::int32_t index);
// The seam tolerance of coedge i: the tolerance of the vertex where the
// coedge starts (by its UV orientation byte; the coedge's own without one)
// when the context tolerance is below it, else 100 times the context
// tolerance.
PALVEX_API double CoEdgeSeamTolerance(const LoopSamplingContext& context, std::uint32_t index);
