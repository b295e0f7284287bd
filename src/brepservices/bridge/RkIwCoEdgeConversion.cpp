/*
 * Adds one coedge of a loop to the kit B-rep as a use of an edge, sharing the kit edge when
 * another coedge of the same ring was already converted in this shell. The sharing runs through
 * the state's item map, where vertices and coedges are entered as they are converted so that later
 * ones find them. The first use gives the edge its tolerance, curve and interval; a later use
 * brings only a trim curve, fitted to the interval the edge already has. Converted curves sit in a
 * holder until the builder accepts them, so an early return frees them.
 */
#include <algorithm>
#include <cmath>

#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/bridge/RkIwLinks.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkReport.h"
#include "iw/topology/IwBrepBuilder.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

constexpr std::uint32_t kKitOk = 1000;
constexpr std::uint32_t kAdapterCurve = 14300;
constexpr std::uint32_t kBSplineCurve = 14033;

// Reports the kit's code and turns it into -1, so callers learn that the kit refused but not with
// which status.
std::int32_t Fail(std::uint32_t kitStatus, std::int32_t position) {
    ReportKitStatus(kitStatus, "__FILE__", position, nullptr);
    return -1;
}

// Whether a lies inside b, with a slack that grows with the bounds of a: for a = [0, 1] it is
// 1e-12 * (1 + 0 + 1) = 2e-12.
bool Contains(const IwExtent1d& a, const IwExtent1d& b) {
    const double t = 1e-12 * (1.0 + std::fabs(a.min) + std::fabs(a.max));
    return b.min <= a.min + t && b.max >= a.max - t;
}

bool SameInterval(const IwExtent1d& a, const IwExtent1d& b) { return Contains(a, b) && Contains(b, a); }

// Raises a tolerance to that of the context. Without a context the floor is 0, so only a negative
// tolerance changes.
double AtLeastContext(double tolerance, const RkTopoContext* context) {
    const double floor = context != nullptr ? context->GetTolerance() : 0.0;
    return std::max(tolerance, floor);
}

// Makes the kit vertex at the first request and answers the same one afterwards, until the map is
// emptied for the next shell. A closed edge with one library vertex at both ends therefore gets
// one kit vertex twice.
IwVertex* KitVertexOf(RkIwConversionState& state, RkVertex* vertex, IwBrepBuilder& builder) {
    if (vertex == nullptr) return nullptr;
    std::uintptr_t found = 0;
    if (state.itemMap.Lookup(reinterpret_cast<std::uintptr_t>(vertex), found))
        return reinterpret_cast<IwVertex*>(found);
    Point3 point;
    vertex->Point(point);
    IwVector3d kitPoint;
    PointToIwVector3d(point, kitPoint);
    IwVertex* const made = builder.MakeVertex(kitPoint, AtLeastContext(vertex->Tolerance(), state.context));
    state.itemMap[reinterpret_cast<std::uintptr_t>(vertex)] = reinterpret_cast<std::uintptr_t>(made);
    return made;
}

// Takes ownership of a converted curve until the builder accepts it.
struct KitCurveHolder {
    IwCurve* curve = nullptr;
    ~KitCurveHolder() { delete curve; }
    // Clears the pointer so that the destructor deletes nothing. Call it only after the builder
    // has answered success; before that the holder must keep the curve.
    IwCurve* Release() noexcept {
        IwCurve* const kept = curve;
        curve = nullptr;
        return kept;
    }
};

// Only a B-spline is handed over as trim curve. For another kind, or no curve, the builder is
// given null and the holder still deletes the curve, as it does when the builder refuses it.
std::uint32_t HandTrimCurve(IwBrepBuilder& builder, KitCurveHolder& uv) {
    if (uv.curve != nullptr && uv.curve->IsKindOf(kBSplineCurve)) {
        const std::uint32_t status = builder.SetTrimCurve(uv.curve);
        if (status == kKitOk) uv.Release();
        return status;
    }
    return builder.SetTrimCurve(nullptr);
}

}  // namespace

std::int32_t ConvertCoEdgeToIw(RkIwConversionState& state, RkLoop* loop, RkCoEdge* coedge, IwBrepBuilder& builder) {
    const std::uint8_t withLoop = coedge->GetOrientationWithLoop();
    // An orientation of 2 cannot be mapped to a kit orientation; it is turned away before the
    // builder or the maps are touched.
    if (withLoop == 2) return -1;
    std::uint32_t orientation = 0;
    // The kit orientation combines two senses: it is 1 when coedge-with-loop and loop-with-surface
    // are both 1 or both not 1, else 2. A coedge of sense 1 in a loop of sense 0 gives 2.
    if (loop->GetOrientationWithSurface() == 1)
        orientation = withLoop == 1 ? 1 : 2;
    else
        orientation = withLoop == 1 ? 2 : 1;

    IwEdge* existing = nullptr;
    if (coedge->GetNeighbour() != nullptr && state.shell != nullptr) {
        RkgArray<RkgCountedPtr<RkCoEdge>> ring;
        // The face map must already hold this shell's coedges; ConvertShellToIw fills it before
        // its first face.
        const std::int32_t status = coedge->GetNeighboursInShell(*state.shell, &state.coEdgeFaceMap, 0, ring, nullptr);
        if (status != 0) return status;
        // The first ring member already converted in this shell gives the
        // kit edge: on a ring of more than two the next member may not be
        // converted yet, and taking only it would split the edge.
        for (std::uint32_t i = 0; i < ring.size && existing == nullptr; ++i) {
            std::uintptr_t found = 0;
            if (state.itemMap.Lookup(reinterpret_cast<std::uintptr_t>(ring[static_cast<std::int32_t>(i)].GetPointer()),
                                     found))
                existing = reinterpret_cast<IwEdge*>(found);
        }
        if (ring.size >= 2) state.markNextFace = 1;
    }

    const RkgCountedPtr<RkVertex> startVertex = coedge->StartVertex();
    const RkgCountedPtr<RkVertex> endVertex = coedge->EndVertex();
    IwVertex* first = KitVertexOf(state, startVertex.GetPointer(), builder);
    IwVertex* second = KitVertexOf(state, endVertex.GetPointer(), builder);
    // The vertices were read in the coedge's direction, so for a reversed use they are exchanged
    // before the builder gets them.
    if (orientation == 2) std::swap(first, second);

    // With a null existing edge the builder starts a new one, which is set up below.
    IwEdge* const kitEdge = builder.AddEdgeuse(orientation, existing, first, second);
    if (kitEdge == nullptr) return 200;
    RkEdge* const edge = coedge->Edge().GetPointer();
    if (edge != nullptr) {
        CopyGenericDataToKit(edge, kitEdge, RkIwAttributeIds::FaceCorrespondence);
        CopyGenericDataToKit(edge, kitEdge, RkIwAttributeIds::EdgeIdentifier);
    }
    // Entered for a shared edge as well, so that a later member of the ring finds the edge through
    // whichever coedge it meets first.
    state.itemMap[reinterpret_cast<std::uintptr_t>(coedge)] = reinterpret_cast<std::uintptr_t>(kitEdge);

    // The UV curve has to be turned round when its sense differs from the coedge's sense in the
    // loop.
    const bool uvReversed = coedge->GetOrientationUV() != withLoop;
    const RkgCountedPtr<RkgCurve> curve3d = coedge->Curve3d();
    // Tolerance, edge curve and interval belong to the edge, so they are set on its first use
    // only.
    if (existing == nullptr) {
        kitEdge->SetTolerance(AtLeastContext(edge != nullptr ? edge->GetTolerance() : 0.0, state.context), true);
        // Without a 3D curve the UV curve itself becomes the edge curve, marked by the second
        // argument 1 of SetEdgeCurve (0 for a 3D curve). With neither curve the coedge cannot be
        // converted.
        if (curve3d.IsNull()) {
            if (coedge->CurveUV().IsNull()) return -1;
            KitCurveHolder uv;
            const std::int32_t status = ConvertCurveToIw(coedge->CurveUV(), true, &uv.curve);
            if (status != 0) return status;
            if (uvReversed) {
                const std::uint32_t reversed = uv.curve->ReverseParameter();
                if (reversed != kKitOk) return Fail(reversed, 861);
            }
            if (builder.SetEdgeCurve(uv.curve, 1) != kKitOk) return -1;
            uv.Release();
        } else {
            KitCurveHolder kitCurve;
            const std::int32_t status = ConvertCurveToIw(curve3d, true, &kitCurve.curve);
            if (status != 0) return status;
            // Keeps the address for the interval step below, since releasing the holder clears its
            // own pointer.
            IwCurve* const placed = kitCurve.curve;
            if (builder.SetEdgeCurve(placed, 0) != kKitOk) return -1;
            kitCurve.Release();
            Interval libraryInterval;
            edge->GetInterval(libraryInterval);
            IwExtent1d interval;
            IntervalToIwExtent1d(interval, libraryInterval);
            // An edge without an interval of its own takes the natural one of an analytic curve.
            // Adapter curves are left out and keep the interval read from the edge.
            if (placed->IsAnalytic() && !placed->IsKindOf(kAdapterCurve) && edge->IsIntervalUnset())
                interval = placed->GetNaturalInterval();
            const std::uint32_t set = builder.SetEdgeInterval(interval.min, interval.max);
            if (set != kKitOk) return Fail(set, 817);
            if (!coedge->CurveUV().IsNull()) {
                KitCurveHolder uv;
                const std::int32_t converted = ConvertCurveToIw(coedge->CurveUV(), true, &uv.curve);
                if (converted != 0) return converted;
                // The trim curve must run over the same parameters as the edge. A UV curve on [0,
                // 1] for an edge on [2, 5] is mapped to [2, 5]; one that already matches is left
                // alone.
                if (!SameInterval(uv.curve->GetNaturalInterval(), kitEdge->GetInterval())) {
                    const std::uint32_t r = uv.curve->ReparametrizeWithInterval(kitEdge->GetInterval());
                    if (r != kKitOk) return Fail(r, 831);
                }
                // Reversal comes after the first mapping, and the edge interval is then requested
                // once more, whatever range the reversal left.
                if (uvReversed) {
                    const std::uint32_t r = uv.curve->ReverseParameter();
                    if (r != kKitOk) return Fail(r, 840);
                }
                (void)uv.curve->ReparametrizeWithInterval(interval);
                const std::uint32_t trimmed = HandTrimCurve(builder, uv);
                if (trimmed != kKitOk) return Fail(trimmed, 846);
            }
        }
    } else if (!coedge->CurveUV().IsNull()) {
        KitCurveHolder uv;
        const std::int32_t converted = ConvertCurveToIw(coedge->CurveUV(), true, &uv.curve);
        if (converted != 0) return converted;
        // The interval of the shared edge was fixed by its first use, so this curve adapts to it
        // and the edge stays unchanged.
        if (!SameInterval(uv.curve->GetNaturalInterval(), existing->GetInterval())) {
            const std::uint32_t r = uv.curve->ReparametrizeWithInterval(existing->GetInterval());
            if (r != kKitOk) return Fail(r, 891);
        }
        if (uvReversed) (void)uv.curve->ReverseParameter();
        if (!curve3d.IsNull()) (void)uv.curve->ReparametrizeWithInterval(existing->GetInterval());
        (void)HandTrimCurve(builder, uv);
    }

    if (const RkSpecificBaseData* record = coedge->GetSpecificBaseData()) SetKitObjectSourceRecord(kitEdge, *record);
    (void)builder.HasCurrentEdge();
    return 0;
}
