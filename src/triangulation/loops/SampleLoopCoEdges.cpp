#include "triangulation/loops/SampleLoopCoEdges.h"

#include <bit>
#include <cmath>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkVertex.h"
#include "triangulation/loops/EdgeBendSpacing.h"
#include "triangulation/loops/LoopSamplingContext.h"
#include "triangulation/stripes/PolylineSamplers.h"
#include "triangulation/stripes/RefinementFaceContext.h"
#include "triangulation/stripes/RkEdgeTessellationRecord.h"
#include "triangulation/uv/ClassifyIntersectionCurveSide.h"
#include "triangulation/uv/SampleCoEdgeUV.h"

namespace {

// Option bit of the graphic parameters: edges with only UV curves share
// their samples through the edge map too.
constexpr std::uint32_t kShareUVCurveEdges = 8;

// stale is set for a record of an earlier run, whose samples have lost
// their pool points: the first face to use them again records them anew,
// so that the face across finds this run's points.
RkEdgeTessellationRecord* FindRecord(const LoopSamplingContext& context, const RkEdge* edge, std::uint8_t& hasUV,
                                     bool& stale) {
    hasUV = 0;
    stale = false;
    RkEdgeTessellationMap* const map = context.graphicParameters->EdgeMap.GetPointer();
    if (map == nullptr || edge == nullptr) {
        return nullptr;
    }
    std::uint8_t found = 0;
    RkEdgeTessellationRecord* const record = map->FindEdge(edge, found, nullptr, nullptr, &hasUV);
    if (record == nullptr) {
        hasUV = 0;
    } else {
        stale = found == 0;
    }
    return record;
}

// Entries [from, to) of the table, in reverse order.
void ReverseEntries(RkgArray<RkTessEntryPair>& table, std::uint32_t from, std::uint32_t to) {
    for (; from + 1 < to; ++from, --to) {
        const RkTessEntryPair t = table.data[from];
        table.data[from] = table.data[to - 1];
        table.data[to - 1] = t;
    }
}

const RkgCountedPtr<RkgCurve> kNoCurve;

// Samples whose parameter reaches this carry none.
constexpr double kNoParameter = 12345.0;
constexpr double kCurveProjectionTolerance = 5e-9;

// A side of the face's own blend: the blend's implicit pair of a sample is
// (the side's implicit parameter, its bound index), brought into the face's
// UVs through the blend's parametrisation (which also accounts for a
// reversed v). A sample without parameter is placed on the side first. The
// UVs are written only when every sample found its place; false leaves them
// all for the projection onto the surface.
bool SetBoundaryCurveUVs(const RkgCurve& curve, const RkgSurface& surface, RkgArray<RkTessSamplePoint>& samples,
                         RkgArray<Point2>& uvs) {
    if (samples.size == 0 || surface.GetType() != RkgTypeBlendSurface || !curve.IsOfType(RkgTypeBoundaryCurve)) {
        return false;
    }
    const auto& side = static_cast<const RkgBoundaryCurve&>(curve);
    const auto& blend = static_cast<const RkgBlendSurface&>(surface);
    const RkgBlendSurface* const linked = side.GetBlendSurface();
    const std::uint32_t index = side.GetBoundIndex();
    // A side read on its own keeps a blend of its own: the pairing identifier
    // tells it belongs to this one. Unset identifiers (0) prove nothing.
    if (linked == nullptr || index > 1 ||
        (linked != &blend &&
         (blend.GetPairingIdentifier() == 0 || linked->GetPairingIdentifier() != blend.GetPairingIdentifier()))) {
        return false;
    }
    const Interval range = curve.GetInterval();
    uvs.size = 0;
    uvs.Reserve(samples.size);
    double previous = (range.min + range.max) / 2.0;
    for (std::uint32_t j = 0; j < samples.size; ++j) {
        double t = samples.data[j].parameter;
        if (!(std::fabs(t) < kNoParameter)) {
            double guess = previous;
            if (j == 0 && samples.size > 1 && std::fabs(samples.data[1].parameter) < kNoParameter) {
                guess = samples.data[1].parameter;
            }
            std::uint8_t found = 0;
            CurveProjectionResult foot;
            if (curve.FindParameter(range, samples.data[j].point, guess, &kCurveProjectionTolerance, found, foot) !=
                    0 ||
                found == 0) {
                return false;
            }
            t = foot.parameter;
        }
        previous = t;
        Point2 uv(curve.MapParameter(t), static_cast<double>(index));
        if (!std::isfinite(uv.x) || surface.MapUV(uv) != 0 || !std::isfinite(uv.x) || !std::isfinite(uv.y)) {
            return false;
        }
        uvs.Append(uv);
    }
    for (std::uint32_t j = 0; j < samples.size; ++j) {
        samples.data[j].uv = uvs.data[j];
    }
    return true;
}

std::int32_t FromRefinementMap(LoopSamplingContext& context, const RkMapPtrToPtr& map) {
    const RkLoop::CoEdgeList& coEdges = *context.coEdges;
    for (std::uint32_t i = 0; i < coEdges.size; ++i) {
        const RkCoEdge* const coedge = coEdges.data[i].GetPointer();
        if (coedge == nullptr) {
            RaiseStrongAssert();
        }
        std::uintptr_t value = 0;
        if (!map.Lookup(reinterpret_cast<std::uintptr_t>(coedge), value) || value == 0) {
            return -1;
        }
        CoEdgeSamples& entry = context.coEdgeSamples.data[i];
        entry.samples = *reinterpret_cast<const RkgArray<RkTessSamplePoint>*>(value);
        entry.recordInEdgeMap = 0;
        entry.computedHere = 1;
        context.hasCurve3d.data[i] = 0;
    }
    return 0;
}

}  // namespace

std::int32_t SampleLoopCoEdges(LoopSamplingContext& context, RkgArray<RkTessEntryPair>* partnerUVs) {
    const std::uint32_t n = context.coEdges != nullptr ? context.coEdges->size : 0;
    if (n == 0 || context.surface == nullptr || context.graphicParameters == nullptr) {
        return -1;
    }
    // Slots past the size may hold an earlier loop's samples (their storage
    // passes from loop to loop): each new one starts from the defaults and
    // keeps only its samples' storage.
    palvex::detail::TakeSpareCoEdgeSamples(context.coEdgeSamples);
    context.coEdgeSamples.Reserve(n);
    while (context.coEdgeSamples.size < n) {
        CoEdgeSamples& fresh = context.coEdgeSamples.data[context.coEdgeSamples.size++];
        const std::uint32_t slots = fresh.samples.capacity;
        RkTessSamplePoint* const storage = fresh.samples.Detach();
        fresh = CoEdgeSamples();
        fresh.samples.Adopt(storage, 0, slots);
    }
    context.hasCurve3d.Reserve(n);
    while (context.hasCurve3d.size < n) {
        context.hasCurve3d.Append(0);
    }
    if (const RkMapPtrToPtr* const map = CurrentCoEdgeSamples()) {
        return FromRefinementMap(context, *map);
    }
    if (partnerUVs != nullptr) {
        partnerUVs->size = 0;
        partnerUVs->Reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            partnerUVs->Append(RkTessEntryPair());
        }
    }
    const RkgSurface& surface = *context.surface;
    const RkGraphicParameters& parameters = *context.graphicParameters;
    RkgArray<RkTessSamplePoint>& work = palvex::detail::SamplerScratch().samples;
    // The partner surface's UVs of one coedge, as the curve sampler gives them.
    RkgArray<UVFloatPair> partner;
    // The UVs of a blend side's samples until all are known.
    RkgArray<Point2> sideUVs;
    for (std::uint32_t i = 0; i < n; ++i) {
        const RkCoEdge* const coedge = context.coEdges->data[i].GetPointer();
        if (coedge == nullptr) {
            RaiseStrongAssert();
        }
        CoEdgeSamples& entry = context.coEdgeSamples.data[i];
        work.size = 0;
        // The edge's own pointer, not a counted copy: a face that takes the
        // samples from the edge map need not reach the curve at all.
        const RkgCountedPtr<RkgCurve>& curve3d = coedge->Edge().IsNull() ? kNoCurve : coedge->Edge()->Curve();
        const RkgCountedPtr<RkgCurve>& uvCurve = coedge->CurveUV();
        if (curve3d.IsNull() && uvCurve.IsNull()) {
            return -1;
        }
        context.hasCurve3d.data[i] = curve3d.IsNull() ? 0 : 1;
        const RkEdge* const edge = coedge->Edge().GetPointer();
        std::uint8_t keep = 1;
        std::uint8_t sameSense = 1;
        entry.recordInEdgeMap = 0;
        bool tableInUse = false;
        if (curve3d.IsNull()) {
            const bool share = (parameters.Options & kShareUVCurveEdges) != 0;
            std::uint8_t hasUV = 0;
            bool stale = false;
            const RkEdgeTessellationRecord* const record = share ? FindRecord(context, edge, hasUV, stale) : nullptr;
            if (record == nullptr) {
                entry.computedHere = 1;
                if (coedge->GetOrientationUV() == 0) {
                    keep = 0;
                }
                sameSense = coedge->GetOrientationWithLoop() == coedge->GetOrientationUV() ? 1 : 0;
                const std::int32_t status =
                    SampleCurveOnSurface(&surface, &context.uvBox, context.closedU, context.closedV, *uvCurve,
                                         parameters, context.curveSamplerFlag, work);
                if (status != 0) {
                    return status;
                }
                const double spacing = CoEdgeBendSpacing(*coedge, surface, parameters.ChordHeight);
                if (const std::int32_t limited = LimitSampleSpacing(uvCurve.GetPointer(), &surface, spacing, work);
                    limited != 0) {
                    return limited;
                }
                if (!coedge->StartVertex().IsNull() && !coedge->EndVertex().IsNull() && work.size != 0) {
                    SnapCoEdgeSampleEnds(&surface, &context.uvBox, *coedge, sameSense, 0, 0, work);
                }
                entry.recordInEdgeMap = share ? 1 : 0;
            } else {
                entry.computedHere = 0;
                if (coedge->GetOrientationWithLoop() == 0) {
                    keep = 0;
                }
                work = record->points;
                entry.recordInEdgeMap = stale ? 1 : 0;
            }
        } else {
            if (coedge->GetOrientationWithLoop() == 0) {
                keep = 0;
            }
            std::uint8_t hasUV = 0;
            bool stale = false;
            const RkEdgeTessellationRecord* const record = FindRecord(context, edge, hasUV, stale);
            if (record == nullptr) {
                // Asked only here: a face that takes the edge's samples from
                // the record need not reach the curve.
                Interval interval;
                edge->GetInterval(interval);
                partner.size = 0;
                RkgArray<UVFloatPair>* table = nullptr;
                std::uint8_t sideCode = 0;
                std::uint8_t* side = nullptr;
                const RkgSurface* partnerSurface = nullptr;
                if (partnerUVs != nullptr) {
                    ClassifyIntersectionCurveSide(*coedge, &surface, &partner, &sideCode, &side, &partnerSurface,
                                                  &table);
                }
                entry.computedHere = 1;
                const std::int32_t status = SampleSpaceCurve(*curve3d, &interval, context.closedU, context.closedV,
                                                             parameters, work, table, side);
                if (status != 0) {
                    return status;
                }
                // A blend side's samples pair one to one with its table.
                if (table == nullptr) {
                    const double spacing = CoEdgeBendSpacing(*coedge, surface, parameters.ChordHeight);
                    if (const std::int32_t limited = LimitSampleSpacing(curve3d.GetPointer(), nullptr, spacing, work);
                        limited != 0) {
                        return limited;
                    }
                }
                if (table != nullptr) {
                    if (palvex::detail::MapBlendSideUVs(*curve3d, sideCode, surface, partnerSurface, work,
                                                        partner) != 0) {
                        return -1;
                    }
                    entry.uvKnown = 1;
                    tableInUse = true;
                    partnerUVs->data[i].first = partner.size;
                    partnerUVs->data[i].second = partnerUVs->size;
                    for (std::uint32_t k = 0; k < partner.size; ++k) {
                        partnerUVs->Append(RkTessEntryPair{std::bit_cast<std::uint32_t>(partner.data[k].u),
                                                           std::bit_cast<std::uint32_t>(partner.data[k].v)});
                    }
                }
                const RkgCountedPtr<RkVertex> start = coedge->StartVertex();
                const RkgCountedPtr<RkVertex> end = coedge->EndVertex();
                if (!start.IsNull() && !end.IsNull() && work.size != 0) {
                    start->Point(work.data[0].point);
                    end->Point(work.data[work.size - 1].point);
                }
                entry.recordInEdgeMap = 1;
            } else {
                entry.computedHere = 0;
                // The face across left this surface's UVs in the record.
                if (hasUV != 0) {
                    entry.uvKnown = 1;
                }
                work = record->points;
                entry.recordInEdgeMap = stale ? 1 : 0;
            }
            if (entry.uvKnown == 0 && SetBoundaryCurveUVs(*curve3d, surface, work, sideUVs)) {
                entry.uvKnown = 1;
            }
        }
        if (work.size != 0) {
            if (keep == 0) {
                work.Reverse(0, work.size);
                if (tableInUse && partnerUVs->data[i].first > 0) {
                    const std::uint32_t offset = partnerUVs->data[i].second;
                    ReverseEntries(*partnerUVs, offset, offset + partnerUVs->data[i].first);
                }
                entry.againstEdge = sameSense;
            } else {
                entry.againstEdge = sameSense == 0 ? 1 : 0;
            }
            entry.samples = work;
        } else {
            entry.samples.size = 0;
        }
    }
    return 0;
}
