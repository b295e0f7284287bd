// RkLoop::GetTessellationUV: a loop's UV polygon on a face closed in u or v.
// Each coedge's samples are walked across the seams, written as stripes and
// kept in the run's edge map, so that the face across every edge reuses the
// same pool points, the seam splits included.

#include <cstdint>
#include <memory>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "triangulation/face/IsSurfaceClosedOnBox.h"
#include "triangulation/loops/LoopPolygonState.h"
#include "triangulation/loops/LoopSeamWalk.h"
#include "triangulation/loops/WriteLoopStripes.h"
#include "triangulation/stripes/InsertSplitPointIntoStripe.h"
#include "triangulation/stripes/RefinementFaceContext.h"
#include "triangulation/stripes/RkEdgeTessellationRecord.h"
#include "triangulation/uv/SampleCoEdgeUV.h"

namespace {

constexpr double kUnbounded = 12345.0;
// Duplicate samples are never told apart more finely than this (squared).
constexpr double kLargestDuplicateTolerance = 0.0001;
// A coedge whose samples share one v (or u) spans this part of the domain.
constexpr double kFlatSpanFraction = 1.0 / 100000.0;

using SeamLine = std::unique_ptr<RkgCurve>;

// The 2D segment from a to b; null when the geometry library refuses it.
SeamLine MakeSeam(double u0, double v0, double u1, double v1) {
    RkgCurve* line = nullptr;
    if (MakeLineFromPoints(Point3(u0, v0, 0.0), Point3(u1, v1, 0.0), 2, line) != 0) {
        delete line;
        return nullptr;
    }
    return SeamLine(line);
}

// The seam of an unbounded direction, per coedge: at the closed bound, over
// the samples' own range in the other direction widened five times on each
// side. alongV: the u seam (its extent in v).
SeamLine CoEdgeSeam(const RkgArray<RkTessSamplePoint>& samples, bool alongV, double bound, float lo, float hi) {
    double least = kUnbounded;
    double greatest = -kUnbounded;
    for (std::uint32_t k = 0; k < samples.size; ++k) {
        const double value = static_cast<double>(static_cast<float>(alongV ? samples.data[k].uv.y : samples.data[k].uv.x));
        least = value < least ? value : least;
        greatest = value > greatest ? value : greatest;
    }
    double span = greatest - least;
    if (span < 1e-12) {
        span = static_cast<double>(hi - lo) * kFlatSpanFraction;
    }
    return alongV ? MakeSeam(bound, least - 5.0 * span, bound, greatest + 5.0 * span)
                  : MakeSeam(least - 5.0 * span, bound, greatest + 5.0 * span, bound);
}

// The coedge's samples lent by the refinement mesh; false when it has none.
bool LentSamples(const RkMapPtrToPtr& map, const RkCoEdge& coedge, RkgArray<RkTessSamplePoint>& points) {
    std::uintptr_t value = 0;
    if (!map.Lookup(reinterpret_cast<std::uintptr_t>(&coedge), value) || value == 0) {
        return false;
    }
    points = *reinterpret_cast<const RkgArray<RkTessSamplePoint>*>(value);
    return true;
}

// Drops samples that repeat their predecessor (same pool point, or closer
// than the tolerance), never below two samples; partner pairs go with them.
void RemoveDuplicates(RkgArray<RkTessSamplePoint>& points, double squaredTolerance, RkgArray<UVFloatPair>* partner) {
    const double tolerance =
        squaredTolerance > kLargestDuplicateTolerance ? kLargestDuplicateTolerance : squaredTolerance;
    std::uint32_t k = 1;
    while (k < points.size) {
        const RkTessSamplePoint& a = points.data[k - 1];
        const RkTessSamplePoint& b = points.data[k];
        if (a.poolIndex != b.poolIndex && Point3SquaredDistance(a.point, b.point) >= tolerance) {
            ++k;
            continue;
        }
        if (points.size <= 2) {
            return;
        }
        points.RemoveAt(k);
        if (partner != nullptr && k < partner->size) {
            partner->RemoveAt(k);
        }
    }
}

// Where the samples came from elsewhere, a seam split of this loop (two
// equal pool indices in a row between two others) is carried into the
// stripes the edge's earlier faces made along it, then this stripe joins
// the record.
void ShareSplitPoints(RkEdgeTessellationMap& map, const RkEdge* edge, const RkgCountedPtr<RkStripe>& last,
                      const RkPoolOfPoints& pool, double squaredTolerance) {
    std::uint8_t found = 0;
    RkgArray<RkgCountedPtr<RkStripe>>* stripes = nullptr;
    const RkgSurface* surface = nullptr;
    RkSolidFaceTessData* faceData = nullptr;
    if (map.FindEdge(edge, found, &stripes, &surface, nullptr, &faceData) == nullptr || stripes == nullptr ||
        surface == nullptr) {
        return;
    }
    const RkStripe& own = *last;
    const std::uint32_t n = own.pointIndices.size;
    const auto insertInto = [&](RkgArray<RkArrayOfStripes>& polygons, std::uint32_t a, std::uint32_t b,
                                std::uint32_t c) {
        for (std::uint32_t p = 0; p < polygons.size; ++p) {
            RkArrayOfStripes& polygon = polygons.data[p];
            for (std::uint32_t s = 0; s < polygon.stripes.size; ++s) {
                RkStripe* const stripe = polygon.stripes.data[s].GetPointer();
                if (stripe != nullptr && stripe->pointIndices.size >= 2) {
                    InsertSplitPointIntoStripe(a, b, c, *stripe, pool, squaredTolerance, surface);
                }
            }
        }
    };
    for (std::uint32_t s = 0; s < stripes->size; ++s) {
        RkStripe* const other = stripes->data[s].GetPointer();
        if (other == nullptr || other->pointIndices.size >= n) {
            continue;
        }
        for (std::uint32_t m = 2; m + 1 < n; ++m) {
            const std::uint32_t a = own.pointIndices.data[m];
            const std::uint32_t b = own.pointIndices.data[m - 2];
            const std::uint32_t c = own.pointIndices.data[m + 1];
            if (own.pointIndices.data[m - 1] != a || a == b || a == c) {
                continue;
            }
            InsertSplitPointIntoStripe(a, b, c, *other, pool, squaredTolerance, surface);
            if (faceData != nullptr) {
                insertInto(faceData->GetLoopStripes(), a, b, c);
                insertInto(faceData->loopStripesAlt, a, b, c);
            }
            break;
        }
    }
    map.AddEdgeStripe(edge, last);
}

// A fresh sampling joins the edge map in the edge's own direction; with
// partner UVs the record carries the UVs on the face across.
void RecordSamples(RkEdgeTessellationMap& map, const RkEdge* edge, RkgArray<RkTessSamplePoint>& points,
                   RkStripe* stripe, const RkgSurface* surface, bool againstEdge,
                   const RkgArray<UVFloatPair>* partner) {
    if (againstEdge) {
        points.Reverse(0, points.size);
    }
    const std::int32_t status = map.RecordEdge(edge, points, stripe, surface, partner != nullptr ? 1 : 0);
    if (againstEdge) {
        points.Reverse(0, points.size);
    }
    if (status != 0 || partner == nullptr) {
        return;
    }
    std::uint8_t found = 0;
    RkEdgeTessellationRecord* const record = map.FindEdge(edge, found);
    if (record == nullptr) {
        return;
    }
    const std::uint32_t count = record->points.size;
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint32_t from = againstEdge ? count - 1 - j : j;
        if (from < partner->size) {
            SetSampleUVFromFloats(record->points.data[j], partner->data[from]);
        }
    }
}

}  // namespace

std::int32_t RkLoop::GetTessellationUV(RkTopoContext* context, const RkgSurface* surface, std::int32_t faceIndex,
                                       Box2 domain, RkPoolOfPoints* pointPool, RkGraphicParameters* parameters,
                                       RkArrayOfStripes* allStripes, RkArrayOfStripes* distinctStripes,
                                       std::uint8_t& seamFlag, std::int8_t& orientation) {
    orientation = 2;
    seamFlag = 0;
    if (context == nullptr || surface == nullptr || pointPool == nullptr || parameters == nullptr ||
        allStripes == nullptr || distinctStripes == nullptr) {
        return -1;
    }
    const bool contextFlag = GetTessContextFlag() != 0;
    const double contextTolerance = context->GetTolerance();
    const double tolerance = contextFlag ? contextTolerance : contextTolerance * 100.0;
    const double squaredTolerance = tolerance * tolerance;
    const double closedTolerance = contextFlag ? contextTolerance : *GetTessGranularity();
    const float uMin = static_cast<float>(domain.min.x);
    const float uMax = static_cast<float>(domain.max.x);
    const float vMin = static_cast<float>(domain.min.y);
    const float vMax = static_cast<float>(domain.max.y);
    const float uPeriod = uMax - uMin;
    const float vPeriod = vMax - vMin;
    const bool uUnbounded = domain.max.x == kUnbounded;
    const bool vUnbounded = domain.max.y == kUnbounded;

    const std::uint8_t closedU = IsSurfaceClosedOnBox(*surface, domain, 1, closedTolerance);
    SeamLine uSeam;
    if (closedU != 0 && !vUnbounded) {
        uSeam = MakeSeam(domain.max.x, domain.min.y, domain.max.x, domain.max.y);
        if (!uSeam) {
            return -1;
        }
    }
    const std::uint8_t closedV = IsSurfaceClosedOnBox(*surface, domain, 0, closedTolerance);
    SeamLine vSeam;
    if (closedV != 0 && !uUnbounded) {
        vSeam = MakeSeam(domain.min.x, domain.max.y, domain.max.x, domain.max.y);
        if (!vSeam) {
            return -1;
        }
    }
    if (closedU == 0 && closedV == 0) {
        return GetUVPolygon(context, surface, static_cast<std::uint32_t>(faceIndex), domain, pointPool, parameters,
                            true, allStripes, orientation, nullptr, nullptr);
    }

    const std::uint8_t curveSamplerFlag = context->IsBehaviourBit0Set() ? 0 : 1;
    LoopPolygonState state(surface, domain, squaredTolerance, pointPool, GetOrientationWithSurface());
    // The walk moves points to the closing samples on the last coedge; each
    // coedge starts again on the scratch array.
    RkgArray<RkTessSamplePoint>* const samples = state.points;
    std::uint8_t first = 1;
    std::uint8_t lastCoedge = 0;
    bool hasPreviousEnd = false;
    Point2 previousEnd;
    std::uint8_t merged = 0;
    // Storage of this call: the curve samplers below the coedge sampler work
    // in the session's scratch pairs.
    RkgArray<UVFloatPair> floatUVs;
    RkEdgeTessellationMap* const map = parameters->EdgeMap.GetPointer();
    const double chordHeight = parameters->ChordHeight;

    const std::uint32_t n = coedges.size;
    for (std::uint32_t i = 0; i < n; ++i) {
        RkCoEdge* const coedge = coedges.data[i].GetPointer();
        if (coedge == nullptr) {
            RaiseStrongAssert();
        }
        state.points = samples;
        RkgArray<RkTessSamplePoint>& points = *samples;
        floatUVs.size = 0;
        RkgArray<UVFloatPair>* partnerUVs = nullptr;
        std::uint8_t computedHere = 1;
        std::uint8_t suppressSplits = 0;
        std::uint8_t recordInEdgeMap = 0;
        std::uint8_t againstEdge = 0;
        if (const RkMapPtrToPtr* const lent = CurrentCoEdgeSamples()) {
            if (!LentSamples(*lent, *coedge, points)) {
                return -1;
            }
            againstEdge = !coedge->CurveUV().IsNull()
                              ? (coedge->GetOrientationWithLoop() != coedge->GetOrientationUV() ? 1 : 0)
                              : (coedge->GetOrientationWithLoop() == 0 ? 1 : 0);
        } else {
            points.size = 0;
            if (SampleCoEdgeUV(this, coedge, parameters, &domain, closedU, closedV, curveSamplerFlag,
                               hasPreviousEnd ? &previousEnd : nullptr, points, &recordInEdgeMap, &againstEdge,
                               &computedHere, 1, contextTolerance, &suppressSplits, floatUVs, &partnerUVs) != 0) {
                return -1;
            }
        }
        if (points.size == 0) {
            continue;
        }

        SeamLine coedgeUSeam;
        SeamLine coedgeVSeam;
        if (vUnbounded) {
            coedgeUSeam = CoEdgeSeam(points, true, domain.max.x, vMin, vMax);
        }
        if (uUnbounded) {
            coedgeVSeam = CoEdgeSeam(points, false, domain.max.y, uMin, uMax);
        }
        const RkgCurve* const uLine = vUnbounded ? coedgeUSeam.get() : uSeam.get();
        const RkgCurve* const vLine = uUnbounded ? coedgeVSeam.get() : vSeam.get();

        const RkgSurface* partnerSurface = nullptr;
        if (partnerUVs != nullptr) {
            const RkCoEdge* const across = coedge->GetNeighbour();
            const RkLoop* const loop = across != nullptr ? across->GetLoop() : nullptr;
            partnerSurface = loop != nullptr ? loop->GetSurface() : nullptr;
        }
        RkgArray<UVFloatPair>* const partner = recordInEdgeMap != 0 ? partnerUVs : nullptr;
        (void)WalkLoopSeams(state, first, suppressSplits, uMin, uMax, vMin, vMax, uPeriod, vPeriod, closedU, closedV,
                            uLine, vLine, partner, partnerSurface, &chordHeight);
        coedgeUSeam.reset();
        coedgeVSeam.reset();

        if (i + 1 == n) {
            lastCoedge = 1;
        } else {
            first = 0;
        }
        // The closing step appends the loop's start to the samples as well;
        // the edge keeps only its own.
        const std::uint32_t ownCount = points.size;
        const std::uint32_t ownPartners = partner != nullptr ? partner->size : 0;
        (void)EmitLoopStripes(state, lastCoedge, static_cast<std::uint32_t>(faceIndex), computedHere,
                              suppressSplits, *allStripes, *distinctStripes, &merged, &seamFlag, partner);
        state.points = samples;
        points.size = ownCount;
        if (partner != nullptr) {
            partner->size = ownPartners;
        }
        previousEnd = points.data[points.size - 1].uv;
        hasPreviousEnd = true;

        const RkgCountedPtr<RkStripe>& last = allStripes->stripes.data[allStripes->stripes.size - 1];
        const RkEdge* const edge = coedge->Edge().GetPointer();
        if (map == nullptr || map->KeyMap == nullptr || edge == nullptr) {
            continue;
        }
        last->edgeIndex = palvex::detail::EdgeIndexOf(*map, edge);

        RemoveDuplicates(points, squaredTolerance, partner);
        if (recordInEdgeMap != 0) {
            RecordSamples(*map, edge, points, last.GetPointer(), surface, againstEdge != 0, partnerUVs);
        } else {
            ShareSplitPoints(*map, edge, last, *pointPool, squaredTolerance);
        }
    }
    return 0;
}
