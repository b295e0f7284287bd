// A face whose refinement failed is meshed by the stripe road and the face
// triangulation, lent the refinement mesh's shared samples and pool, then
// merged onto the shared pool.

#include "triangulation/refinement/MeshFaceFallback.h"

#include <cmath>

#include "base/util/RkMapPtrToPtr.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/stripes/RefinementFaceContext.h"

using palvex::detail::RefinementKey;

namespace {

// Handed to both curve searches in BuildCoEdgeSamples, whether the target is a UV or a point in
// space.
constexpr double kInversionTolerance = 5e-9;

using SampleArray = RkgArray<RkTessSamplePoint>;

// The map values are owned SampleArray pointers stored as integers. They are copied out and
// deleted first, then the entries are removed, so no freed pointer stays reachable through the
// map. An empty map passes through unharmed.
void ClearCoEdgeMap(RkMapPtrToPtr& map) {
    RkgArray<std::uintptr_t> arrays;
    map.GetValues(arrays);
    for (std::uint32_t i = 0; i < arrays.size; ++i) {
        delete reinterpret_cast<SampleArray*>(arrays.data[i]);
    }
    map.RemoveAll();
}

// The context of one attempt, cleared on every way out.
class ContextScope {
public:
    // Spelled out because declaring a copy constructor, even a deleted one, suppresses the
    // implicit default constructor.
    ContextScope() noexcept = default;
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    // The context is process-wide and holds raw pointers to locals of the attempt. Resetting it
    // here covers the early returns that come before the explicit reset in TryAttempt.
    ~ContextScope() { palvex::detail::CurrentRefinementFaceContext() = palvex::detail::RefinementFaceContext(); }
};

// The coedge map and its arrays, freed with the attempt.
class CoEdgeMapScope {
public:
    CoEdgeMapScope() = default;
    CoEdgeMapScope(const CoEdgeMapScope&) = delete;
    CoEdgeMapScope& operator=(const CoEdgeMapScope&) = delete;
    // BuildCoEdgeSamples fills the map with arrays it allocates; this frees them, including those
    // of a build that stopped half way.
    ~CoEdgeMapScope() { ClearCoEdgeMap(map); }
    RkMapPtrToPtr map{10};
};

// Strips are asked for their triangle count because a strip can be present and still yield no
// triangle.
bool HasTriangles(const RkSolidFaceTessData& t) {
    if (t.triangles.size > 0) {
        return true;
    }
    for (std::uint32_t i = 0; i < t.triangleStrips.size; ++i) {
        if (t.triangleStrips.data[i].GetNumberOfTriangles() > 0) {
            return true;
        }
    }
    return false;
}

// On a miss the index keeps its old value, so callers may ignore the result. A shared index of 0
// is a valid hit, which is why the answer is a separate bool.
bool Remap(const RkMapPtrToPtr& pointRemap, std::uint32_t& index) {
    std::uintptr_t value = 0;
    if (!pointRemap.Lookup(index, value)) {
        return false;
    }
    index = static_cast<std::uint32_t>(value);
    return true;
}

// The face tessellation's points and normals onto the shared pool: points
// not mapped to shared samples are appended, every normal is appended, and
// the corners follow.
void MergeOntoSharedPool(RkSolidFaceTessData& t, RkNormalizedPoolOfPoints& shared, RkMapPtrToPtr& pointRemap) {
    // Taken before the first AddNormal, since it is the offset at which this face's normals begin.
    // With 300 floats already in the shared pool, own normal index 6 becomes 306.
    const std::uint32_t normalBase = shared.NormalCoordinates.size;
    const RkPoolOfPoints& own = *t.pool;
    // Point indices are offsets of the x float, so the third point has key 6. Writing k + 2 < size
    // rather than k < size - 2 keeps an empty unsigned size from wrapping.
    for (std::uint32_t k = 0; k + 2 < own.Coordinates.size; k += 3) {
        std::uintptr_t known = 0;
        // Presence, not the value: shared index 0 is a point like any other.
        if (pointRemap.Lookup(k, known)) {
            continue;
        }
        const float* c = own.Coordinates.data + k;
        // Recording the new index here lets the corner loops below, and later AdoptEdgeRemap, find
        // appended points the same way as shared samples.
        pointRemap[k] = shared.AddPoint(c[0], c[1], c[2]);
    }
    if (own.IsOfType(kRkNormalizedPoolOfPointsType)) {
        const auto& normals = static_cast<const RkNormalizedPoolOfPoints&>(own).NormalCoordinates;
        for (std::uint32_t k = 0; k + 2 < normals.size; k += 3) {
            shared.AddNormal(normals.data[k], normals.data[k + 1], normals.data[k + 2]);
        }
    }
    // The normal moves only together with its point. 0xFFFFFFFF marks a corner without a normal
    // and must stay as it is: adding a base of 300 would wrap it to 299, which looks like a real
    // index. A corner must go through here once, because a shared index can equal another own
    // index.
    const auto remapCorner = [&](PointNormalIndex& c) {
        if (Remap(pointRemap, c.point) && c.normal != 0xFFFFFFFF) {
            c.normal += normalBase;
        }
    };
    for (std::uint32_t i = 0; i < t.triangles.size; ++i) {
        TriangleIndices& tri = t.triangles.data[i];
        // The lookups run on copies first, so a triangle is converted whole or left alone, never
        // with corners naming two different pools.
        std::uint32_t probe[3] = {tri.corners[0].point, tri.corners[1].point, tri.corners[2].point};
        if (Remap(pointRemap, probe[0]) && Remap(pointRemap, probe[1]) && Remap(pointRemap, probe[2])) {
            for (PointNormalIndex& c : tri.corners) {
                remapCorner(c);
            }
        }
    }
    // Strips name points of the same pool: they follow too.
    for (std::uint32_t i = 0; i < t.triangleStrips.size; ++i) {
        RkgArray<PointNormalIndex>& corners = t.triangleStrips.data[i].Indices;
        for (std::uint32_t k = 0; k < corners.size; ++k) {
            remapCorner(corners.data[k]);
        }
    }
}

// The sample lists the triangulation made replace the shared ones, on shared
// indices; the other edges of the face are marked unchanged.
void AdoptEdgeRemap(RefinementFaceRecord& record, RkMapPtrToPtr& edgeMap, RkMapPtrToPtr& edgeRemap,
                    const RkMapPtrToPtr& pointRemap) {
    // The walk is over the original face, not the single-face copy, because edgeMap and edgeRemap
    // are looked up by the original edges' addresses.
    const RkFace::LoopList& loops = record.face->Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop::CoEdgeList& coedges = loops.data[l]->CoEdges();
        for (std::uint32_t c = 0; c < coedges.size; ++c) {
            const RkEdge* edge = coedges.data[c]->Edge().GetPointer();
            if (edge == nullptr) {
                continue;
            }
            std::uintptr_t value = 0;
            if (edgeRemap.Lookup(RefinementKey(edge), value)) {
                auto* list = reinterpret_cast<EdgeSampleList*>(value);
                for (std::uint32_t i = 0; i < list->count; ++i) {
                    (void)Remap(pointRemap, list->poolIndices[i]);
                }
                // From here on, a lookup of this edge in edgeMap gets the new list with its own
                // sample count.
                edgeMap[RefinementKey(edge)] = value;
            } else if (edgeMap.Lookup(RefinementKey(edge), value)) {
                auto* list = reinterpret_cast<EdgeSampleList*>(value);
                list->modified = 0;
                list->insertMarkers = nullptr;
            }
        }
    }
}

// One attempt: the face alone through the model tessellation, then its
// triangulation under the context. The face tessellation on success.
RkSolidFaceTessData* TryAttempt(int attempt, RefinementFaceRecord& record, RkMapPtrToPtr& edgeMap,
                                RkgCountedPtr<RkNormalizedPoolOfPoints>& pool, RefinementMeshState& state,
                                const RkGraphicParameters& parameters,
                                const RkgCountedPtr<RkArrayOfTessData>& results) {
    // A reference to the process-wide object, so assignments through it, the reset after
    // TriangulateFace included, change what other code sees.
    palvex::detail::RefinementFaceContext& context = palvex::detail::CurrentRefinementFaceContext();
    const ContextScope clearContext;
    CoEdgeMapScope coedgeSamples;
    // The first attempt prescribes the shared samples. A failed build is tolerated: the coedges
    // reached so far are still in the map. The second attempt leaves coEdgeSamples unset, so the
    // loops are sampled freely.
    if (attempt == 0) {
        (void)BuildCoEdgeSamples(record, edgeMap, pool, coedgeSamples.map);
        context.coEdgeSamples = &coedgeSamples.map;
    }
    RkBrepData* single = nullptr;
    const RkBrepData& source = *state.brepData;
    if (RkBrepData::CreateFromFace(RkgCountedPtr<RkFace>(record.face), record.sameSense, nullptr, source.Behaviour(),
                                   single) != 0 ||
        single == nullptr) {
        return nullptr;
    }
    // Takes over the raw pointer, so every later return releases the temporary B-rep.
    RkgCountedPtr<RkBrepData> data(single);
    const double scale = source.GetScale();
    (void)data->SetScale(scale);
    // The face keeps its body's granularity and tolerance: the fresh
    // context's defaults would coarsen the chord height below.
    if (data->TopoContext().IsNull()) {
        return nullptr;
    }
    RkTopoContext& own = *data->TopoContext();
    // The stored values are passed along with the scale they belong to. Defaults are set only when
    // neither the source context nor the new one has parameters.
    if (const RkTopoContext* given = source.TopoContext().GetPointer(); given != nullptr && given->AreParametersSet()) {
        own.SetContextParameters(given->StoredGranularity(), given->GetTolerance(),
                                 given->StoredSmallestFaceThickness(), given->GetScale());
    } else if (!own.AreParametersSet()) {
        own.SetDefaultParameters();
    }
    RkBrepModel* made = nullptr;
    if (RkBrepModel::CreateFromBrepData(data.GetPointer(), 0, made) != 0 || made == nullptr) {
        return nullptr;
    }
    RkgCountedPtr<RkBrepModel> model(made);
    // The caller's parameters stay untouched, and the private Results array keeps the output of a
    // failed attempt out of the caller's results.
    RkGraphicParameters copy(parameters);
    copy.Results = RkgCountedPtr<RkArrayOfTessData>(new RkArrayOfTessData);
    // The face must meet the refinement's distance bound on this road too:
    // the caller's chord height (the model's size over its ratio when it
    // gave none) may be far coarser, and without the fill pass the face's
    // inside gets no points at all, its triangles spanning the loops. The
    // stripe road holds its chord height at every triangle's centroid and
    // edge midpoints, on surfaces curved both ways too: the bound itself is
    // asked, not a share of it. Below the granularity the stripe road would
    // take ten granularities instead: the granularity itself is the finest
    // it meshes.
    double chord = std::sqrt(state.squaredDistance);
    // The state keeps the bound squared: 0.0004 gives a chord of 0.02. The granularity is
    // multiplied by the model scale before the larger of the two is taken.
    chord = std::fmax(chord, own.GetGranularity() * model->CurrentScale());
    // A caller's height of zero or less counts as not given. With a chord of 0.02, a caller's 0.5
    // or 0 becomes 0.02, while a finer 0.01 is kept.
    if (chord > 0.0 && (copy.ChordHeight <= 0.0 || copy.ChordHeight > chord)) {
        copy.ChordHeight = chord;
    }
    // The passes are added to the caller's options; the other bits stay.
    copy.Options |= RkGraphicParameters::kFirstPass | RkGraphicParameters::kSecondPass;
    (void)model->GetTessellation(copy);
    const RkFace* newFace = data->GetFace(0);
    // The call's return value is ignored, so success is judged here by what it left behind.
    if (copy.Results.IsNull() || copy.Results->Items.size == 0 || newFace == nullptr || newFace->Surface().IsNull()) {
        return nullptr;
    }
    RkTessData* first = copy.Results->Items.data[0].GetPointer();
    if (first == nullptr || !first->IsOfType(kRkSolidFaceTessDataType)) {
        return nullptr;
    }
    auto* t = static_cast<RkSolidFaceTessData*>(first);
    RkMapPtrToPtr edgeRemap(10);
    RkMapPtrToPtr pointRemap(10);
    // These are set after GetTessellation and just before TriangulateFace, so the model
    // tessellation runs with coEdgeSamples at most. TriangulateFace reports back through the two
    // remaps.
    context.faceRecord = &record;
    context.edgeSampleLists = &edgeMap;
    context.pool = pool.GetPointer();
    context.edgeRemap = &edgeRemap;
    context.pointRemap = &pointRemap;
    const std::int32_t triangulated = TriangulateFace(t, *newFace->Surface(), 0, 0, nullptr, nullptr, nullptr);
    // Reset at once, since the context points at remaps local to this call.
    context = palvex::detail::RefinementFaceContext();
    if (triangulated != 0 || results.IsNull() || t->pool.IsNull() || !HasTriangles(*t)) {
        return nullptr;
    }
    // AdoptEdgeRemap writes indices of this pool into the edge lists, and BuildCoEdgeSamples reads
    // such lists against `pool`. The two must therefore be the same pool.
    RkPoolOfPoints* target = results->PoolOfPoints.GetPointer();
    if (target == nullptr || !target->IsOfType(kRkNormalizedPoolOfPointsType)) {
        return nullptr;
    }
    auto& shared = static_cast<RkNormalizedPoolOfPoints&>(*target);
    // Reached only after the last failure check, so no failing return leaves a half-merged face.
    // The merge comes before AdoptEdgeRemap because it enters the appended points into pointRemap.
    MergeOntoSharedPool(*t, shared, pointRemap);
    AdoptEdgeRemap(record, edgeMap, edgeRemap, pointRemap);
    // The merge does not remap the loop stripes, so they are emptied rather than kept with indices
    // of the old pool.
    t->loopStripes.SetCapacity(0);
    t->loopFlags.SetCapacity(0);
    t->loopStripesAlt.SetCapacity(0);
    t->boundingSphere = RkBoundingSphere();
    // Must follow the merge, which still reads the old pool through t->pool.
    t->SetPoolOfPoints(target);
    // Detach passes the reference to the caller; otherwise the local Results array would release
    // the face on return.
    return static_cast<RkSolidFaceTessData*>(copy.Results->Items.data[0].Detach());
}

}  // namespace

std::int32_t MeshFaceFallback(RefinementFaceRecord& record, RkMapPtrToPtr& edgeMap,
                              RkgCountedPtr<RkNormalizedPoolOfPoints>& pool, RefinementMeshState& state,
                              const RkGraphicParameters& parameters, RkgCountedPtr<RkArrayOfTessData> results) {
    if (record.face == nullptr || state.brepData.IsNull()) {
        return -1;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (RkSolidFaceTessData* t = TryAttempt(attempt, record, edgeMap, pool, state, parameters, results)) {
            // The earlier result is released only once a replacement exists, so a double failure
            // leaves the record's result as it was. The record then holds the reference detached
            // by TryAttempt.
            record.ReleaseResult();
            record.result = t;
            return 0;
        }
    }
    return -1;
}

std::int32_t BuildCoEdgeSamples(RefinementFaceRecord& record, RkMapPtrToPtr& edgeMap,
                                RkgCountedPtr<RkNormalizedPoolOfPoints>& pool, RkMapPtrToPtr& coedgeMap) {
    // Clearing comes before the checks, so even an immediate -1 leaves no arrays from an earlier
    // face.
    ClearCoEdgeMap(coedgeMap);
    if (record.face == nullptr || pool.IsNull()) {
        return -1;
    }
    const double tolerance = kInversionTolerance;
    const RkFace::LoopList& loops = record.face->Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop& loop = *loops.data[l];
        const bool loopSense = loop.GetOrientationWithSurface() == 1;
        const RkLoop::CoEdgeList& coedges = loop.CoEdges();
        for (std::uint32_t c = 0; c < coedges.size; ++c) {
            const RkCoEdge& coedge = *coedges.data[c];
            const RkEdge* edge = coedge.Edge().GetPointer();
            std::uintptr_t value = 0;
            if (edge == nullptr || !edgeMap.Lookup(RefinementKey(edge), value)) {
                return -1;
            }
            const EdgeSampleList& list = *reinterpret_cast<const EdgeSampleList*>(value);
            auto* samples = new SampleArray();
            // Entered in the map before it is filled, so the map owns the array on any later
            // return. A coedge without a curve keeps an empty array.
            coedgeMap[RefinementKey(&coedge)] = RefinementKey(samples);
            const bool sense = coedge.GetOrientationWithLoop() == 1;
            // Chooses which of the edge's two UV lists belongs to this use. With sense, sameSense
            // and loopSense all true, the inner comparison is false and uvA is taken; flipping any
            // one of the three gives uvB.
            const bool isForward = sense != ((record.sameSense != 0) != loopSense);
            const Point2* uvs = isForward ? list.uvA : list.uvB;
            const bool onUV = !coedge.CurveUV().IsNull();
            const RkgCurve* curve = onUV ? coedge.CurveUV().GetPointer() : edge->Curve().GetPointer();
            if (curve == nullptr) {
                continue;
            }
            Interval range;
            if (onUV) {
                range = curve->GetInterval();
            } else {
                edge->GetInterval(range);
            }
            bool hasPrevious = false;
            double previous = 0.0;
            for (std::uint32_t step = 0; step < list.count; ++step) {
                // Samples are visited in coedge direction: for four samples against the edge, i
                // runs 3, 2, 1, 0.
                const std::uint32_t i = sense ? step : list.count - 1 - step;
                const float* f = &pool->Coordinates[static_cast<std::int32_t>(list.poolIndices[i])];
                (void)pool->Coordinates[static_cast<std::int32_t>(list.poolIndices[i] + 2)];
                // Pool coordinates are scaled; dividing returns to B-rep units, so 2500 at scale
                // 1000 is 2.5. The scale must not be zero.
                const Point3 point(f[0] / record.scale, f[1] / record.scale, f[2] / record.scale);
                const Point2 uv = uvs != nullptr ? uvs[i] : Point2(RkTessSamplePoint::kNoUV, RkTessSamplePoint::kNoUV);
                const Point3 target = onUV ? Point3(uv.x, uv.y, 0.0) : point;
                bool found = false;
                double parameter = 0.0;
                // End samples take the range ends exactly, without a search. The test uses the
                // list index i, not the step, so it holds in either direction.
                if (i == 0 || i + 1 == list.count) {
                    double t = i == 0 ? 0.0 : 1.0;
                    if (onUV) {
                        // The UV curve may run against the edge. Each reversed orientation flips
                        // t, and two flips cancel: on the range 2 to 5, the first list sample gets
                        // 5 after one flip and 2 after none or both.
                        if (coedge.GetOrientationWithLoop() == 0) {
                            t = 1.0 - t;
                        }
                        if (coedge.GetOrientationUV() == 0) {
                            t = 1.0 - t;
                        }
                    }
                    parameter = (1.0 - t) * range.min + t * range.max;
                    found = true;
                } else if (!onUV || uvs != nullptr) {
                    // Starting from the last parameter keeps the search near the preceding sample.
                    // If it finds nothing, the whole range is projected and the first foot is
                    // taken.
                    if (hasPrevious) {
                        std::uint8_t hit = 0;
                        CurveProjectionResult foot;
                        if (curve->FindParameter(range, target, previous, &tolerance, hit, foot) == 0 && hit != 0) {
                            parameter = foot.parameter;
                            found = true;
                        }
                    }
                    if (!found) {
                        RkgArray<CurveProjectionResult> feet;
                        if (curve->ProjectPoint(range, target, 0, nullptr, &tolerance, 0, feet) == 0 &&
                            feet.size > 0) {
                            parameter = feet.data[0].parameter;
                            found = true;
                        }
                    }
                }
                if (!found) {
                    // The sample is left out, so an array can be shorter than its edge list. The
                    // next interior sample is projected afresh instead of starting from an older
                    // parameter.
                    hasPrevious = false;
                    continue;
                }
                RkTessSamplePoint sample;
                sample.parameter = parameter;
                sample.point = point;
                sample.poolIndex = RkTessSamplePoint::kNoPoolIndex;
                sample.uv = uv;
                samples->Append(sample);
                previous = parameter;
                hasPrevious = true;
            }
        }
    }
    return 0;
}
