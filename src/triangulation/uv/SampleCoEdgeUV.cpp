/*
 * Makes the UV polygon of one coedge on its loop's surface. The edge map is looked up first; the
 * samples then come from the UV curve, the 3D curve, a stored record or, without a curve, a
 * three-point pole line. The curve branches work in curve order and carry keepOrder along, and the
 * one reversal into loop order happens at the end. A non-null partners means that the samples
 * already bring UVs for this surface, which are then folded into the domain instead of being
 * solved for. A failure can come after samples and some outputs have been written.
 */
#include "triangulation/uv/SampleCoEdgeUV.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgSurfaceFoot.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"
#include "triangulation/loops/EdgeBendSpacing.h"
#include "triangulation/stripes/PolylineSamplers.h"
#include "triangulation/stripes/RkEdgeTessellationRecord.h"
#include "triangulation/uv/ClassifyIntersectionCurveSide.h"
#include "triangulation/uv/CoEdgeUVPoints.h"
#include "triangulation/uv/SeamAlignment.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

using palvex::detail::IsFinitePoint;
using palvex::detail::IsFiniteUV;
using palvex::detail::RoundToFloat;

namespace {

constexpr double kWorkingToleranceCap = 0.001;
constexpr std::uint32_t kNoPoolIndex = 0xFFFFFFFF;
// Option bit of the graphic parameters: coedges with a UV curve reuse the
// edge map's samples too.
constexpr std::uint32_t kReuseEdgeSamplesOnUVCurves = 8;

void Put(std::uint8_t* out, std::uint8_t value) {
    if (out != nullptr) {
        *out = value;
    }
}

// What a lookup of the edge in the request's edge map gave.
struct StoredEdge {
    // Null when the map gave no record; the other members then hold their empty values.
    RkEdgeTessellationRecord* record = nullptr;
    std::uint8_t found = 0;
    std::uint8_t flag = 0;
    const RkgSurface* surface = nullptr;
};

StoredEdge LookUp(const RkGraphicParameters& parameters, const RkEdge* edge) {
    StoredEdge out;
    RkEdgeTessellationMap* const map = parameters.EdgeMap.GetPointer();
    if (map == nullptr || edge == nullptr) {
        return out;
    }
    out.record = map->FindEdge(edge, out.found, nullptr, &out.surface, &out.flag);
    // A lookup without a record must not leave flags or a surface behind, since callers test those
    // members too.
    if (out.record == nullptr) {
        out.found = 0;
        out.flag = 0;
        out.surface = nullptr;
    }
    return out;
}

// A blend's implicit pair in its caller parameters, as the face's domain
// holds them (flag 0: implicit to caller).
Point2 ThroughBlendParameters(const RkgSurface& blend, const Point2& uv) {
    // The cast needs a parametric surface; both callers test for a blend first.
    return RkgSurface::ConvertUV(static_cast<const RkgParamSurface&>(blend).GetParametrization(), uv, 0);
}

bool BothVertices(const RkCoEdge& coEdge, RkgCountedPtr<RkVertex>& start, RkgCountedPtr<RkVertex>& end) {
    start = coEdge.StartVertex();
    end = coEdge.EndVertex();
    return !start.IsNull() && !end.IsNull();
}

void AppendSample(RkgArray<RkTessSamplePoint>& samples, const Point3& point, const Point2& uv) {
    RkTessSamplePoint sample;
    sample.parameter = 0.0;
    sample.point = point;
    sample.poolIndex = kNoPoolIndex;
    sample.uv = uv;
    samples.Append(sample);
}

// An edge collapsed to a point on a face closed in one direction: the
// polygon runs along the domain boundary through the point's UV line, from
// the end bound through the middle to the start bound.
std::int32_t SamplePole(const RkCoEdge& coEdge, const RkgSurface& surface, const Box2& domain, std::uint8_t closedU,
                        std::uint8_t closedV, double tolerance, std::uint8_t& keepOrder,
                        RkgArray<RkTessSamplePoint>& samples) {
    RkgCountedPtr<RkVertex> startVertex;
    RkgCountedPtr<RkVertex> endVertex;
    if (!BothVertices(coEdge, startVertex, endVertex) || (closedU == 0 && closedV == 0)) {
        return -1;
    }
    samples.size = 0;
    Point3 startPoint;
    Point3 endPoint;
    startVertex->Point(startPoint);
    endVertex->Point(endPoint);
    if (!IsFinitePoint(startPoint) || !IsFinitePoint(endPoint)) {
        return -1;
    }
    RkgArray<Point2> solutions;
    if (ProjectWithRetry(surface, startPoint, tolerance, 1, nullptr, 0, solutions) != 0 || solutions.size == 0 ||
        !IsFiniteUV(solutions.data[0])) {
        return -1;
    }
    const Point2 p = solutions.data[0];
    Point2 start;
    Point2 end;
    Point2 middle;
    // The edge is one point, so projecting the start vertex is enough: its first solution gives
    // the coordinate in the open direction, and the closed one is replaced by the bounds and their
    // middle. u wins when both directions are closed.
    if (closedU != 0) {
        start = Point2(domain.min.x, p.y);
        end = Point2(domain.max.x, p.y);
        middle = Point2((domain.max.x + domain.min.x) / 2.0, p.y);
    } else {
        start = Point2(p.x, domain.min.y);
        end = Point2(p.x, domain.max.y);
        middle = Point2(p.x, (domain.max.y + domain.min.y) / 2.0);
    }
    // Both branches end as the same polygon, from the high bound to the low one: with u from 0 to
    // 6 and v = 2 that is (6, 2), (3, 2), (0, 2). The second branch clears keepOrder, so the
    // caller turns its list round and reports it as reversed.
    if (coEdge.GetOrientationWithLoop() == 1) {
        AppendSample(samples, endPoint, end);
        AppendSample(samples, startPoint, middle);
        AppendSample(samples, startPoint, start);
    } else {
        keepOrder = 0;
        AppendSample(samples, startPoint, start);
        AppendSample(samples, startPoint, middle);
        AppendSample(samples, endPoint, end);
    }
    return 0;
}

// A blend along an ellipse: the end samples keep the v of their inner
// neighbours, where the projection is well defined.
void SettleEllipseBlendEnds(const RkgCurve& curve, const RkgSurface& surface, RkgArray<RkTessSamplePoint>& samples) {
    // With three samples both ends take the v of the middle one; with two there is no inner
    // neighbour to copy from. u is left as solved.
    if (curve.GetType() != RkgTypeEllipse || !surface.IsOfType(RkgTypeBlendSurface) || samples.size <= 2) {
        return;
    }
    const RkgCurve* const held = static_cast<const RkgBlendSurface&>(surface).GetCentreCurve();
    if (held == nullptr || !held->IsOfType(RkgTypeEllipse)) {
        return;
    }
    samples.data[0].uv.y = samples.data[1].uv.y;
    samples.data[samples.size - 1].uv.y = samples.data[samples.size - 2].uv.y;
}

// The 3D tolerance the coedge is sampled with: the request's under the
// tessellation context flag; on a closed face 100 times it (the edge's when
// the request's is below that, the request's unchanged when it is the
// smallest face thickness), never above 0.001; else the smallest thickness.
double CoEdgeWorkingTolerance(const RkCoEdge& coEdge, std::uint8_t closedU, std::uint8_t closedV, double tolerance) {
    if (GetTessContextFlag() != 0) {
        return tolerance;
    }
    const double smallest = *GetTessSmallestThickness();
    if (closedU == 0 && closedV == 0) {
        return smallest;
    }
    double t = tolerance;
    if (tolerance != smallest) {
        const double edgeTolerance = coEdge.GetTolerance();
        // A request of 1e-6 with an edge tolerance of 1e-7 gives 1e-4; with an edge tolerance of
        // 2e-6 it gives 2e-6. A request of 5e-5 above the edge's gives 5e-3, which the cap below
        // cuts to 0.001.
        t = tolerance >= edgeTolerance ? 100.0 * tolerance : edgeTolerance;
    }
    return std::min(t, kWorkingToleranceCap);
}

}  // namespace

namespace palvex::detail {

// The curve sampler reports a blend side's own UV as the blend's implicit
// pair (curve parameter, bound); the UVs it takes from a spine's surfaces
// are the caller's already. Only the blend's own side is brought into its
// parameters here, on whichever face it lies: ours for codes 0 and 1, the
// neighbour's for 2 and 3.
std::int32_t MapBlendSideUVs(const RkgCurve& curve, std::uint8_t code, const RkgSurface& surface,
                             const RkgSurface* neighbour, RkgArray<RkTessSamplePoint>& samples,
                             RkgArray<UVFloatPair>& partners) {
    // Run this once per set of samples: nothing marks a pair as converted, so a second pass would
    // convert it again. On -1 the entries before the bad one have already been changed.
    if (!curve.IsOfType(RkgTypeBoundaryCurve)) {
        return 0;
    }
    if (code < 2 && surface.IsOfType(RkgTypeBlendSurface)) {
        // The shorter length bounds the loop, so a sample without a partner keeps its implicit
        // pair.
        const std::uint32_t n = std::min(samples.size, partners.size);
        for (std::uint32_t i = 0; i < n; ++i) {
            const Point2 uv = ThroughBlendParameters(surface, samples.data[i].uv);
            if (!IsFiniteUV(uv)) {
                return -1;
            }
            samples.data[i].uv = uv;
        }
    }
    if (code >= 2 && neighbour != nullptr && neighbour->IsOfType(RkgTypeBlendSurface)) {
        for (std::uint32_t i = 0; i < partners.size; ++i) {
            const Point2 uv = ThroughBlendParameters(
                *neighbour, Point2(static_cast<double>(partners.data[i].u), static_cast<double>(partners.data[i].v)));
            if (!IsFiniteUV(uv)) {
                return -1;
            }
            partners.data[i] = UVFloatPair{static_cast<float>(uv.x), static_cast<float>(uv.y)};
        }
    }
    return 0;
}

}  // namespace palvex::detail

// registered and floatUVOut are reset before the arguments are checked, so they are defined even
// after an early -1. fresh is written once a branch is chosen, reversed just before success.
std::int32_t SampleCoEdgeUV(const RkLoop* loop, const RkCoEdge* coEdge, const RkGraphicParameters* parameters,
                            const Box2* domain, std::uint8_t closedU, std::uint8_t closedV,
                            std::uint8_t uvCurveOption, const Point2* previousEnd,
                            RkgArray<RkTessSamplePoint>& samples, std::uint8_t* registered, std::uint8_t* reversed,
                            std::uint8_t* fresh, std::uint8_t periodicHandling, double tolerance,
                            std::uint8_t* resolvedOffSeam, RkgArray<UVFloatPair>& floatUVs,
                            RkgArray<UVFloatPair>** floatUVOut) {
    // floatUVs is emptied and filled while samples is being built, so one array cannot serve as
    // both. The addresses are compared as void pointers because the types differ.
    assert(static_cast<const void*>(&samples) != static_cast<const void*>(&floatUVs));
    Put(registered, 0);
    if (floatUVOut != nullptr) {
        *floatUVOut = nullptr;
    }
    if (loop == nullptr || coEdge == nullptr || parameters == nullptr || domain == nullptr ||
        loop->GetSurface() == nullptr) {
        return -1;
    }
    // 0 asks for the reversal at the end; the value also goes to the UV solvers as the coedge's
    // direction.
    std::uint8_t keepOrder = 1;
    // 0 when the UV curve and the edge run against each other, which flips the reported reversed
    // flag.
    std::uint8_t sameSense = 1;
    const double t = CoEdgeWorkingTolerance(*coEdge, closedU, closedV, tolerance);
    if (!std::isfinite(t)) {
        return -1;
    }
    // Made exactly 0 or 1, because it is compared for equality with keepOrder to find the side of
    // a seam.
    const std::uint8_t loopSense = loop->GetOrientationWithSurface() == 1 ? 1 : 0;
    const RkgSurface& surface = *loop->GetSurface();
    // Each sample's foot solve starts at the last one's foot: the grid there
    // is carried over instead of evaluated again. The face's surface is left
    // as it is for the whole call.
    RkgFootEvaluationCarry carry(surface);
    const RkEdge* const edge = coEdge->Edge().GetPointer();
    const std::uint8_t orientation = coEdge->GetOrientationWithLoop();

    // The neighbour's UVs land in the caller's array only for this coedge.
    floatUVs.size = 0;
    const StoredEdge stored = LookUp(*parameters, edge);
    RkgArray<UVFloatPair>* partners = nullptr;
    std::uint8_t sideCode = 0;
    std::uint8_t* sideCodeOut = nullptr;
    const RkgSurface* neighbourSurface = nullptr;
    if (stored.record == nullptr) {
        ClassifyIntersectionCurveSide(*coEdge, &surface, &floatUVs, &sideCode, &sideCodeOut, &neighbourSurface,
                                      &partners);
    } else if (stored.flag != 0) {
        // The stored samples bring their UVs with them. floatUVs stays empty on this path: the
        // non-null pointer just selects the correction of given UVs, unless the neighbour's UV
        // curve cancels it further down.
        partners = &floatUVs;
    }

    const RkgCountedPtr<RkgCurve>& uvCurve = coEdge->CurveUV();
    const RkgCountedPtr<RkgCurve> curve3d = coEdge->Curve3d();
    // A neighbour table pairs with samples of the 3D curve, so the UV curve is passed over when
    // partners is set.
    if (!uvCurve.IsNull() && partners == nullptr) {
        StoredEdge shared;
        if ((parameters->Options & kReuseEdgeSamplesOnUVCurves) != 0) {
            shared = LookUp(*parameters, edge);
        }
        // Without the option bit shared is still empty and the curve is sampled anew; a record
        // returned with found 0 is treated the same way.
        if (shared.record == nullptr || shared.found == 0) {
            Put(fresh, 1);
            if (coEdge->GetOrientationUV() == 0) {
                keepOrder = 0;
            }
            // Loop orientation 0 with UV orientation 0 gives keepOrder 0 and sameSense 1, so
            // reversed becomes 1. Loop orientation 1 with UV orientation 0 also turns the list
            // round but reports 0, as the result then runs along the edge.
            sameSense = orientation == coEdge->GetOrientationUV() ? 1 : 0;
            if (SampleCurveOnSurface(&surface, domain, closedU, closedV, *uvCurve, *parameters, uvCurveOption,
                                     samples) != 0) {
                return -1;
            }
            const double spacing = CoEdgeBendSpacing(*coEdge, surface, parameters->ChordHeight);
            if (LimitSampleSpacing(uvCurve.GetPointer(), &surface, spacing, samples) != 0) {
                return -1;
            }
            RkgCountedPtr<RkVertex> startVertex;
            RkgCountedPtr<RkVertex> endVertex;
            if (BothVertices(*coEdge, startVertex, endVertex) && samples.size != 0) {
                SnapCoEdgeSampleEnds(&surface, domain, *coEdge, sameSense, 0, 0, samples);
            }
            if (closedU != 0 || closedV != 0) {
                // The status is not read; a non-finite UV, one cause of -1, is caught by the last
                // loop of this function.
                AlignCoEdgeUVPointsToSeams(*coEdge, keepOrder, loopSense, t, surface, *domain, closedU, closedV,
                                           periodicHandling, previousEnd, samples);
            }
            // New UV-curve samples are offered for the edge map under the same option that lets
            // UV-curve coedges look them up.
            if ((parameters->Options & kReuseEdgeSamplesOnUVCurves) != 0) {
                Put(registered, 1);
            }
        } else {
            Put(fresh, 0);
            // Stored points run along the edge, not along this UV curve, so the loop orientation
            // decides the reversal and sameSense stays 1.
            if (orientation == 0) {
                keepOrder = 0;
            }
            samples = shared.record->points;
            if (ComputeCoEdgeUVPoints(*coEdge, keepOrder, loopSense, t, surface, *domain, closedU, closedV,
                                      *uvCurve, 1, previousEnd, periodicHandling, 1, samples, resolvedOffSeam,
                                      0) != 0) {
                return -1;
            }
        }
    } else if (!curve3d.IsNull()) {
        if (orientation == 0) {
            keepOrder = 0;
        }
        if (stored.record == nullptr) {
            Put(fresh, 1);
            Interval interval;
            edge->GetInterval(interval);
            if (SampleSpaceCurve(*curve3d, &interval, closedU, closedV, *parameters, samples, partners,
                                 sideCodeOut) != 0) {
                return -1;
            }
            // A blend side's samples pair one to one with its table.
            const double spacing = CoEdgeBendSpacing(*coEdge, surface, parameters->ChordHeight);
            if (partners == nullptr && LimitSampleSpacing(curve3d.GetPointer(), nullptr, spacing, samples) != 0) {
                return -1;
            }
            if (partners != nullptr &&
                palvex::detail::MapBlendSideUVs(*curve3d, sideCode, surface, neighbourSurface, samples, *partners) != 0) {
                return -1;
            }
            RkgCountedPtr<RkVertex> startVertex;
            RkgCountedPtr<RkVertex> endVertex;
            if (BothVertices(*coEdge, startVertex, endVertex) && samples.size != 0) {
                // The vertices replace the curve's own end points, so coedges meeting there share
                // the same 3D positions. This precedes the UV solve below, which then works from
                // the replaced points.
                startVertex->Point(samples.data[0].point);
                endVertex->Point(samples.data[samples.size - 1].point);
            }
            Put(registered, 1);
        } else {
            Put(fresh, 0);
            samples = stored.record->points;
            const RkCoEdge* const across = coEdge->GetNeighbour();
            // When the neighbour has a UV curve of its own, the copied UVs are not taken as given
            // but solved below, and floatUVOut reports null.
            if (across != nullptr && across != coEdge && !across->CurveUV().IsNull()) {
                partners = nullptr;
            }
        }
        if (partners != nullptr) {
            if (palvex::detail::CorrectCurveGivenUVs(samples, surface, *domain, closedU, closedV, t) != 0) {
                return -1;
            }
        } else {
            const RkCoEdge* const across = coEdge->GetNeighbour();
            // Stored UVs are usable when they were made on this very surface, compared by address,
            // as for an edge whose two coedges lie on one face. UVs of another surface would mean
            // nothing here.
            const std::uint8_t storedUVValid =
                stored.record != nullptr && across != nullptr && across->GetLoop() != nullptr &&
                        coEdge->GetLoop() != nullptr && coEdge->GetLoop()->GetSurface() == stored.surface
                    ? 1
                    : 0;
            const std::int32_t status =
                ComputeCoEdgeUVPoints(*coEdge, keepOrder, loopSense, t, surface, *domain, closedU, closedV, *curve3d,
                                      1, previousEnd, periodicHandling, 0, samples, resolvedOffSeam, storedUVValid);
            if (status != 0) {
                return -1;
            }
            SettleEllipseBlendEnds(*curve3d, surface, samples);
        }
    } else {
        // With neither curve to use, the edge is taken as collapsed. registered stays 0, so these
        // samples are not offered for the edge map.
        Put(fresh, 1);
        if (SamplePole(*coEdge, surface, *domain, closedU, closedV, t, keepOrder, samples) != 0) {
            return -1;
        }
    }

    // Stripes keep UVs in single precision; every sample leaves as they will.
    for (std::uint32_t i = 0; i < samples.size; ++i) {
        RkTessSamplePoint& sample = samples.data[i];
        if (!IsFiniteUV(sample.uv)) {
            return -1;
        }
        sample.uv = Point2(RoundToFloat(sample.uv.x), RoundToFloat(sample.uv.y));
    }
    // The reversal comes last because the steps above pass keepOrder beside samples still in curve
    // order. The partner table is turned with them, so equal indices keep naming the same point.
    if (keepOrder == 0) {
        samples.Reverse(0, samples.size);
        if (partners != nullptr && partners->size != 0) {
            partners->Reverse(0, partners->size);
        }
        Put(reversed, sameSense);
    } else {
        Put(reversed, sameSense == 0 ? 1 : 0);
    }
    if (floatUVOut != nullptr) {
        *floatUVOut = partners;
    }
    return 0;
}
