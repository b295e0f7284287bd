// The stripe tessellation of a whole B-rep data: every face through the face
// driver into one slot of the result on one shared pool, then the fill and
// iso-curve passes; a reuse run redoes only those passes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/util/PrefetchLines.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/surfaces/RkgSurfaceSearchScope.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkFaceLookAhead.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/swap/RkSwapState.h"
#include "triangulation/fill/BuildFillStripes.h"
#include "triangulation/fill/BuildIsoCurves.h"
#include "triangulation/fill/FillAdaptiveGrid.h"
#include "triangulation/loops/EdgeBendSpacing.h"
#include "triangulation/stripes/SideBandCheck.h"
#include "triangulation/stripes/TessellateFaceByStripes.h"

namespace {


constexpr std::uint32_t kFloatsPerFace = 300;

struct WalkedFace {
    RkShell* shell;
    RkFace* face;
    std::int32_t indexInShell;
};

// Connexes, their shells, the shells' faces, in order: the face index is
// the position in this list.
std::vector<WalkedFace> FacesInOrder(const RkBrepData& data) {
    std::vector<WalkedFace> faces;
    palvex::detail::ForEachShellFace(data.Connexes(),
                                     [&faces](RkShell& shell, RkFace& face, std::uint32_t j, std::uint32_t) {
                                         faces.push_back({&shell, &face, static_cast<std::int32_t>(j)});
                                     });
    return faces;
}

RkSolidFaceTessData* FaceDataOf(RkTessData* entry) {
    return entry != nullptr && entry->IsOfType(kRkSolidFaceTessDataType) ? static_cast<RkSolidFaceTessData*>(entry)
                                                                          : nullptr;
}

void AddTessBoxToSphere(RkTessData* entry) {
    RkSolidFaceTessData* const tessData = FaceDataOf(entry);
    const Box3* const box = GetTessBox();
    if (tessData != nullptr && box != nullptr) {
        (void)tessData->boundingSphere.AddBox(*box);
    }
}

std::int32_t RoundedFloatCount(const RkPoolOfPoints& pool) {
    return static_cast<std::int32_t>(pool.Coordinates.size - pool.Coordinates.size % 3);
}

void RemoveEdgeRecords(const RkFace& face, RkEdgeTessellationMap& map) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    (void)face.GetCoEdges(coedges);
    for (std::uint32_t c = 0; c < coedges.size; ++c) {
        const RkCoEdge* const coedge = coedges.data[c].GetPointer();
        if (coedge != nullptr && coedge->Edge()) {
            map.RemoveEdge(coedge->Edge().GetPointer());
        }
    }
}

// The steps of the look-ahead over a face's model data past the face
// chain's own (the face, its loop list, the loops, their coedge lists, the
// coedges), the one run farthest ahead first: the edges and the coedges
// across, then the edges' curves, the loops across and the edge map's
// buckets, then the buckets' newest entries.
constexpr std::uint32_t kEdgesStep = palvex::detail::kFaceChainSteps;
constexpr std::uint32_t kBucketsStep = kEdgesStep + 1;
constexpr std::uint32_t kLookAheadSteps = kEdgesStep + 3;

using palvex::detail::PrefetchLines;

// Starts loading, for the face and each of its edges, what the face's
// sampling will reach: its edges were first sampled a row of faces before.
void PrefetchFaceEdges(const RkFace& face, const RkEdgeTessellationMap& map, std::uint32_t step) {
    palvex::detail::PrefetchFaceChain(face, step, [&map, step](const RkCoEdge& coedge) {
        const RkEdge* const edge = coedge.Edge().GetPointer();
        const RkCoEdge* const across = coedge.GetNeighbour();
        if (edge == nullptr) {
            return;
        }
        const auto key = reinterpret_cast<std::uintptr_t>(edge);
        if (step == kEdgesStep) {
            PrefetchLines(edge, sizeof(RkEdge));
            if (across != nullptr) {
                PrefetchLines(across, sizeof(RkCoEdge));
            }
        } else if (step == kBucketsStep) {
            palvex::detail::PrefetchBucket(*map.EdgeRecordMap, key);
            palvex::detail::PrefetchBucket(*map.KeyMap, key);
            const RkgCurve* const curve = edge->Curve().GetPointer();
            if (curve != nullptr) {
                // The interval is read apart from the first line.
                palvex::detail::PrefetchLine(curve);
                PrefetchLines(&curve->GetParametrization(), sizeof(RkgParam1d));
            }
            if (across != nullptr && across->GetLoop() != nullptr) {
                PrefetchLines(across->GetLoop(), sizeof(RkLoop));
            }
        } else {
            palvex::detail::PrefetchBucketHead(*map.EdgeRecordMap, key);
            palvex::detail::PrefetchBucketHead(*map.KeyMap, key);
        }
    });
}

// The pool of the earlier run, cut back below the passes this run redoes.
// A mark never set leaves the pool as it is. Stripes and triangles made of
// the points cut away go with them: their indices would point past the pool.
RkPoolOfPoints& CutBackEarlierRun(RkArrayOfTessData& result, std::uint32_t options) {
    RkSolidFaceTessData* first = nullptr;
    for (std::uint32_t i = 0; i < result.Items.size && first == nullptr; ++i) {
        RkTessData* const entry = result.Items.data[i].GetPointer();
        if (entry != nullptr) {
            first = FaceDataOf(entry);
            if (first == nullptr) {
                break;
            }
        }
    }
    if (first == nullptr || first->pool.IsNull()) {
        RaiseStrongAssert();
    }
    RkPoolOfPoints& pool = *first->pool;
    const bool refill = (options & RkGraphicParameters::kSecondPass) != 0;
    const std::int32_t mark = refill ? pool.FirstPassMark : pool.SecondPassMark;
    if (mark < 0) {
        return pool;
    }
    if (static_cast<std::uint32_t>(mark) < pool.Coordinates.size) {
        pool.Coordinates.size = static_cast<std::uint32_t>(mark);
    }
    for (std::uint32_t i = 0; i < result.Items.size; ++i) {
        RkSolidFaceTessData* const tessData = FaceDataOf(result.Items.data[i].GetPointer());
        if (tessData == nullptr || tessData->pool.GetPointer() != &pool) {
            continue;
        }
        if (refill) {
            tessData->fillStripes.Clear();
        }
        tessData->auxStripes1.Clear();
        tessData->auxStripes2.Clear();
        tessData->triangles.Clear();
        tessData->triangleStrips.Clear();
    }
    return pool;
}

constexpr std::uint32_t kPassLookAhead = 4;

// One extra pass over the faces that still have a slot (the pass gets null
// for an entry that is no face data); a failure nulls it.
template <typename Pass>
std::uint32_t RunPass(RkArrayOfTessData& result, const std::vector<WalkedFace>& faces, bool extendSpheres,
                      Pass&& pass) {
    std::uint32_t failures = 0;
    for (std::uint32_t i = 0; i < result.Items.size && i < faces.size(); ++i) {
        // The face and its data a few faces ahead, out of cache on a large
        // model by the time a pass comes back to them.
        if (i + kPassLookAhead < result.Items.size && i + kPassLookAhead < faces.size()) {
            PrefetchLines(faces[i + kPassLookAhead].face, sizeof(RkFace));
            const RkTessData* const ahead = result.Items.data[i + kPassLookAhead].GetPointer();
            if (ahead != nullptr) {
                PrefetchLines(ahead, sizeof(RkSolidFaceTessData));
            }
        }
        RkgCountedPtr<RkTessData>& slot = result.Items.data[i];
        if (slot.IsNull()) {
            continue;
        }
        RkSolidFaceTessData* const tessData = FaceDataOf(slot.GetPointer());
        const RkgSurface* const surface = faces[i].face->Surface().GetPointer();
        if (extendSpheres) {
            ResetTessBox();
        }
        if (surface == nullptr || pass(tessData, *surface) != 0) {
            slot.Release();
            ++failures;
            continue;
        }
        if (extendSpheres && tessData != nullptr) {
            AddTessBoxToSphere(tessData);
        }
    }
    return failures;
}

// Side edges sampled coarse during the first pass, and the grids their band
// check placed, last no longer than the run, however it ends.
class SideEdgeRun {
public:
    SideEdgeRun() = default;
    SideEdgeRun(const SideEdgeRun&) = delete;
    SideEdgeRun& operator=(const SideEdgeRun&) = delete;
    ~SideEdgeRun() {
        palvex::detail::ArmSideEdges(false);
        palvex::detail::ForgetAdaptiveGrids();
    }
};

}  // namespace

std::uint32_t RkBrepData::GetTessellation(RkGraphicParameters& parameters, RkgCountedPtr<RkArrayOfTessData>& result) {
    // Without a context there is no topology to tessellate.
    if (result.IsNull() || TopoContext().IsNull()) {
        return 0xFFFFFFFFu;
    }
    RkTopoContext& context = *TopoContext();
    const RkInMemoryStateGuard guard(&context);
    (void)SwapInEntity(context);
    SetEntityModified(context, true);

    const std::vector<WalkedFace> faces = FacesInOrder(*this);
    const auto n = static_cast<std::uint32_t>(faces.size());
    RkArrayOfTessData& array = *result;
    // Slots beyond the size keep what an earlier run left there: a reuse
    // run finds its face data, a full run overwrites every slot.
    array.Items.Reserve(n);
    array.Items.size = n;
    SetTessContextFlag(GetNoSwapFlag());
    if (parameters.EdgeMap.IsNull()) {
        parameters.EdgeMap = new RkEdgeTessellationMap;
        parameters.EdgeMap->CreateMaps();
    }
    RkEdgeTessellationMap& map = *parameters.EdgeMap;

    const bool fullRun = (parameters.Options & RkGraphicParameters::kFirstPass) != 0;
    const SideEdgeRun sideEdges;
    std::uint32_t failures = 0;
    RkgCountedPtr<RkPoolOfPoints> pool;
    if (!fullRun) {
        pool = &CutBackEarlierRun(array, parameters.Options);
    } else {
        pool = new RkNormalizedPoolOfPoints;
        array.SetPoolOfPoints(pool.GetPointer());
        if (n == 0) {
            return 0xFFFFFFFFu;
        }
        pool->Coordinates.Reserve(kFloatsPerFace * n);
        // Records keyed by the edges of other B-rep data may name edges that
        // died; an edge made at such an address must not take their samples.
        if (map.LastData.GetPointer() != this) {
            map.DeleteRecords();
            map.LastData = this;
        }
        map.CreateMaps();
        // About two new edges a face, a grid's rim more: tables sized once,
        // not grown again and again through the run.
        palvex::detail::SizeBucketsFor(*map.EdgeRecordMap, std::size_t{5} * n / 2);
        palvex::detail::SizeBucketsFor(*map.KeyMap, std::size_t{5} * n / 2);
        ++map.UseCount;
        // The objects the faces make (their face data, stripes, loop lists)
        // lie one after the other in the run's own chunks, not scattered
        // through a heap that holds the whole model.
        const palvex::detail::OwnedObjectArena runArena;
        const palvex::detail::ObjectArenaScope arenaScope(runArena.Get());
        palvex::detail::ArmSideEdges(true);
        for (std::uint32_t i = 0; i < n; ++i) {
            const WalkedFace& walked = faces[i];
            for (std::uint32_t ahead = kLookAheadSteps; ahead >= 1; --ahead) {
                if (i + ahead < n) {
                    PrefetchFaceEdges(*faces[i + ahead].face, map, kLookAheadSteps - ahead);
                }
            }
            ResetTessBox();
            // A face's loop samples are projected onto its surface one after
            // the other: one seeding grid serves them all.
            const RkgSurface* surface = walked.face->Surface().GetPointer();
            const palvex::detail::SurfaceSearchScope search(surface);
            if (surface != nullptr && FillsByAdaptiveGrid(*surface)) {
                palvex::detail::NoteAdaptiveGridFace();
            }
            const std::int32_t status =
                TessellateFaceByStripes(*walked.face, context, *walked.shell, walked.indexInShell,
                                        static_cast<std::int32_t>(i), pool.GetPointer(), parameters, 1, result, *this);
            if (status == 0) {
                AddTessBoxToSphere(array.Items.data[i].GetPointer());
                continue;
            }
            RemoveEdgeRecords(*walked.face, map);
            array.Items.data[i].Release();
            ++failures;
        }
        RkgArray<RkFace*> walkedFaces;
        walkedFaces.Reserve(n);
        for (const WalkedFace& walked : faces) {
            walkedFaces.Append(walked.face);
        }
        SplitCoarseSideBands(array, walkedFaces, parameters);
        palvex::detail::ArmSideEdges(false);
        pool->FirstPassMark = RoundedFloatCount(*pool);
    }

    if ((parameters.Options & RkGraphicParameters::kSecondPass) != 0) {
        // Data of another kind gets the fill only on a plane, which needs none.
        const auto fill = [&parameters](RkSolidFaceTessData* tessData, const RkgSurface& surface) {
            return BuildFillStripes(surface, parameters, tessData);
        };
        failures += RunPass(array, faces, true, fill);
        pool->SecondPassMark = RoundedFloatCount(*pool);
    }
    if ((parameters.Options & RkGraphicParameters::kLastPass) != 0) {
        const auto isoCurves = [&parameters](RkSolidFaceTessData* tessData, const RkgSurface& surface) {
            return tessData != nullptr ? BuildIsoCurves(*tessData, surface, parameters) : -1;
        };
        failures += RunPass(array, faces, false, isoCurves);
    }
    if (fullRun) {
        static_cast<RkNormalizedPoolOfPoints&>(*pool).ShrinkToFit();
    }
    return failures;
}
