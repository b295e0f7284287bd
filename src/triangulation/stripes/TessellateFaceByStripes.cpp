/*
 * Turns one face into face data in its slot of the result, by one of three routes. A face without
 * loops, or one bounded by seams alone, goes to TessellateFaceOnDomain, which is handed the slots
 * itself. Other faces have their loops sampled into stripes, by the closed-face driver or, when
 * behaviour bit 0 of the context is set, by BuildFaceLoopStripes; both end in Complete, which
 * fills the remaining fields and stores the data. The edge map is shared between faces, so a loop
 * route that fails first takes the face's edges out of it.
 */
#include "triangulation/stripes/TessellateFaceByStripes.h"

#include <algorithm>
#include <functional>

#include "base/RkGraphics.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/closed/TessellateClosedFace.h"
#include "triangulation/loops/AddSingularLoopStripes.h"
#include "triangulation/loops/BuildFaceLoopStripes.h"
#include "triangulation/stripes/TessellateFaceOnDomain.h"

namespace {

using palvex::detail::NonNull;

// One pointer for the whole program: once set, it sees the first closed-face attempt of every
// later face, until it is set to null again.
palvex::detail::FirstClosedAttemptHook firstClosedAttemptHook = nullptr;

// The edges of every coedge of the face's loops, in loop order.
template <typename Visit>
void EachCoEdgeEdge(const RkFace& face, Visit&& visit) {
    // An edge shared by two coedges is visited twice and a coedge without an edge gives null.
    // IsSeamOnlyFace counts on the repeats, and every visitor has to expect the null.
    const RkFace::LoopList& loops = face.Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop& loop = NonNull(loops.data[l].GetPointer());
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            visit(NonNull(loop.CoEdges().data[c].GetPointer()).Edge().GetPointer());
        }
    }
}

// No neighbouring face may reuse samples of a face that failed.
void RemoveEdgeRecords(const RkFace& face, RkGraphicParameters& parameters) {
    RkEdgeTessellationMap* const map = parameters.EdgeMap.GetPointer();
    if (map == nullptr) {
        return;
    }
    // A seam edge comes up twice, so RemoveEdge has to accept an edge whose records are already
    // gone.
    EachCoEdgeEdge(face, [map](const RkEdge* edge) {
        if (edge != nullptr) {
            map->RemoveEdge(edge);
        }
    });
}

// A face without graphics leaves these fields as the face data had them.
void CopyGraphics(const RkFace& face, RkSolidFaceTessData& tessData) {
    const RkSpecificBaseData* const graphics = face.GetSpecificBaseData();
    if (graphics == nullptr) {
        return;
    }
    tessData.styleIndex = graphics->GetLineStyleIndex();
    tessData.behaviour = graphics->GetBehaviour();
    tessData.identifiers[0] = graphics->Identifiers().CadIdentifier;
    tessData.identifiers[1] = graphics->Identifiers().CadPersistentIdentifier;
    tessData.identifiers[2] = graphics->Identifiers().PrcUniqueIdentifier;
}

// Answers null for an empty slot and for data of another kind. The index is not checked here;
// TessellateFaceByStripes has done that.
RkSolidFaceTessData* FaceDataIn(RkArrayOfTessData& result, std::int32_t faceIndex) {
    RkTessData* const entry = result.Items.data[faceIndex].GetPointer();
    return entry != nullptr && entry->IsOfType(kRkSolidFaceTessDataType) ? static_cast<RkSolidFaceTessData*>(entry)
                                                                          : nullptr;
}

// Called only for a pool made for this one face. A pool handed in by the caller keeps its spare
// capacity for the faces still to come.
void ShrinkPool(RkPoolOfPoints& pool) {
    if (pool.IsOfType(kRkNormalizedPoolOfPointsType)) {
        static_cast<RkNormalizedPoolOfPoints&>(pool).ShrinkToFit();
    } else {
        pool.Coordinates.SetCapacity(pool.Coordinates.size);
    }
}

std::int32_t TessellateOnDomain(RkFace& face, const RkTopoContext& context, std::uint8_t orientation,
                                std::int32_t faceIndex, RkPoolOfPoints& pool, bool ownPool,
                                RkGraphicParameters& parameters, RkArrayOfTessData& result) {
    // The looser of the two tolerances counts: 0.01 on the face and 0.001 in the context give
    // 0.01.
    const double tolerance = std::max(face.GetTolerance(), context.GetTolerance());
    const std::int32_t status = TessellateFaceOnDomain(*face.Surface(), faceIndex, orientation, parameters,
                                                       tolerance, result.Items, &pool);
    // The call answers only a status, so its data is read back from the slot, which may be empty
    // after a failure.
    RkSolidFaceTessData* const stored = FaceDataIn(result, faceIndex);
    if (stored != nullptr) {
        CopyGraphics(face, *stored);
        if (ownPool) {
            // This face's slot only: the other slots belong to other calls.
            stored->orientation = orientation;
        }
    }
    if (ownPool) {
        ShrinkPool(pool);
    }
    // Callers see only 0 or -1 from this route, whereas the loop routes hand on the status of
    // their driver.
    return status == 0 ? 0 : -1;
}

// The UV box of every entry of the face data's loop stripes; false when they
// hold no entry.
bool LoopEntriesBox(const RkSolidFaceTessData& tessData, Box2& box) {
    // Tells Box2AddPoint whether the box already holds a point, so the first entry starts the box
    // and the later ones widen it.
    bool any = false;
    for (std::uint32_t l = 0; l < tessData.loopStripes.size; ++l) {
        const RkArrayOfStripes& loop = tessData.loopStripes.data[l];
        for (std::uint32_t s = 0; s < loop.stripes.size; ++s) {
            const RkStripe* const stripe = loop.stripes.data[s].GetPointer();
            if (stripe == nullptr) {
                continue;
            }
            for (std::uint32_t i = 0; i < stripe->uvs.size; ++i) {
                const UVFloatPair& uv = stripe->uvs.data[i];
                (void)Box2AddPoint(box, Point2(uv.u, uv.v), any);
                any = true;
            }
        }
    }
    return any;
}

// The retry of a flat first attempt on a copy of the face whose surface
// parameters are moved so that the flat value comes to 0. status is the
// first attempt's and is answered when the copy cannot be made.
std::int32_t RetryOnShiftedCopy(RkFace& face, RkTopoContext& context, RkShell& shell, std::int32_t faceIndex,
                                RkPoolOfPoints& pool, RkGraphicParameters& parameters,
                                RkgCountedPtr<RkSolidFaceTessData>& out, RkBrepData& data, bool flatU,
                                const Box2& box, std::int32_t status) {
    RkFace* raw = nullptr;
    if (face.CopyTopology(raw) != 0 || raw == nullptr) {
        return status;
    }
    // Takes hold of the copy at once, so each early return below releases it.
    const RkgCountedPtr<RkFace> copy(raw);
    if (copy->Surface().IsNull()) {
        return status;
    }
    RkgCountedPtr<RkgSurface> shifted;
    // The new domain goes to a clone, so it cannot reach a surface the copy may share with the
    // face.
    if (copy->Surface()->Clone(shifted) != 0 || shifted.IsNull()) {
        return status;
    }
    Box2 domain;
    shifted->GetUVDomain(domain);
    // Only the flat direction moves. With every u entry at 5 on a domain of 2 to 5, shiftU is 5
    // and the domain becomes -3 to 0, so the old 5 lies at 0; v keeps its range.
    const double shiftU = flatU ? box.max.x : 0.0;
    const double shiftV = flatU ? 0.0 : box.max.y;
    domain.min.x -= shiftU;
    domain.max.x -= shiftU;
    domain.min.y -= shiftV;
    domain.max.y -= shiftV;
    // A re-parameterisation: SetDomain would only restrict the surface.
    if (shifted->SetParameterDomain(domain) != 0) {
        return status;
    }
    copy->SetSurface(shifted);
    // From here the second attempt's status is the answer, replacing the one passed in.
    status = TessellateClosedFace(*copy, context, &shell, faceIndex, pool, parameters, out, &data);
    // The new entries are in the moved parameters. The amounts taken off, (5, 0) in the example
    // above, go with the face data so that its UVs can be related to the face's own surface.
    if (out) {
        (void)out->SetUVShift(shiftU, shiftV);
    }
    // The copy's loops are the face's, in order: the outer loop found on the
    // copy is the face's own (its callers read it from the face).
    if (status == 0 && copy->GetOuterLoopIndex() >= 0 && face.GetOuterLoopIndex() != copy->GetOuterLoopIndex()) {
        (void)data.Connexes();
        face.SetOuterLoopIndex(copy->GetOuterLoopIndex());
    }
    // The copy dies here: a later edge at the address of one of its edges
    // must not find its samples.
    RkEdgeTessellationMap* const map = parameters.EdgeMap.GetPointer();
    // Done after failure as well as success, and while the copy still holds the loops the walk
    // goes through.
    if (map != nullptr) {
        EachCoEdgeEdge(*copy, [map](const RkEdge* edge) {
            if (edge != nullptr) {
                map->RemoveEdge(edge);
            }
        });
    }
    return status;
}

// Runs the driver on the face itself and, if that fails with loop entries that have no extent in u
// or in v, once more on a shifted copy. Any other failure is answered as it came.
std::int32_t TessellateThroughClosedFaceDriver(RkFace& face, RkTopoContext& context, RkShell& shell,
                                               std::int32_t faceIndex, RkPoolOfPoints& pool,
                                               RkGraphicParameters& parameters,
                                               RkgCountedPtr<RkSolidFaceTessData>& out, RkBrepData& data) {
    std::int32_t status = TessellateClosedFace(face, context, &shell, faceIndex, pool, parameters, out, &data);
    // The hook's answer replaces the status before it is tested, so it can turn a success into a
    // failure and bring on the retry.
    if (firstClosedAttemptHook != nullptr) {
        status = firstClosedAttemptHook(status, out.GetPointer());
    }
    if (status == 0) {
        return 0;
    }
    // Comes before the retry is considered, so the failed attempt's samples are gone whichever way
    // this method returns.
    RemoveEdgeRecords(face, parameters);
    // A UV curve is given in the surface's present parameters and would not fit a moved domain, so
    // such a face gets no retry. Without face data there are no entries to measure.
    if (face.HasSomeUVCurve() || out.IsNull()) {
        return status;
    }
    Box2 box;
    // An attempt that left no entry is not flat: there is no value to move.
    if (!LoopEntriesBox(*out, box)) {
        return status;
    }
    // The test is exact, but on entries already narrowed to float: u values closer than float
    // spacing count as equal. If all entries share one point, both directions are flat and only u
    // is moved.
    const bool flatU = !(box.max.x > box.min.x);
    const bool flatV = !flatU && !(box.max.y > box.min.y);
    if (!flatU && !flatV) {
        return status;
    }
    return RetryOnShiftedCopy(face, context, shell, faceIndex, pool, parameters, out, data, flatU, box, status);
}

// The fields every loop driver's face data gets, then the store.
void Complete(RkFace& face, const RkTopoContext& context, std::uint8_t orientation, std::int32_t faceIndex,
              RkSolidFaceTessData& tessData, RkArrayOfTessData& result) {
    tessData.orientation = orientation;
    tessData.tolerance = context.GetTolerance();
    // Starts from the context's tolerance alone; the face's own tolerance, which the domain route
    // takes into account, plays no part here.
    tessData.vertexTolerance = RaiseToVertexTolerance(context.GetTolerance(), face);
    const RkFace::LoopList& loops = face.Loops();
    // Only the first loop is asked; a face without loops would get 0.
    tessData.hasOrientedLoop =
        loops.size > 0 && NonNull(loops.data[0].GetPointer()).GetOrientationWithSurface() != 2 ? 1 : 0;
    const double contextTolerance = context.GetTolerance();
    AddSingularLoopStripes(tessData, face, &contextTolerance);
    // Counted after the singular loops have been added, so that their stripes are included.
    const std::uint32_t loopCount = tessData.GetLoopStripes().size;
    // A high-water mark over all faces, never lowered here. It is held in 16 bits, so a count of
    // 70000 is stored as 65535 instead of wrapping to 4464.
    if (loopCount > TessMaxLoopCount) {
        TessMaxLoopCount = static_cast<std::uint16_t>(loopCount > 0xFFFF ? 0xFFFF : loopCount);
    }
    CopyGraphics(face, tessData);
    // The store comes last, so the slot keeps its earlier content until every field is set.
    result.Items.data[faceIndex] = RkgCountedPtr<RkTessData>(&tessData);
}

}  // namespace

void palvex::detail::SetFirstClosedAttemptHook(FirstClosedAttemptHook hook) { firstClosedAttemptHook = hook; }

// Answers the largest of the given tolerance and those of the vertices on the face's loops, so the
// result is never below the input: 0.001 with vertices at 0.0005 and 0.02 gives 0.02.
double RaiseToVertexTolerance(double tolerance, const RkFace& face) {
    const RkFace::LoopList& loops = face.Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop& loop = NonNull(loops.data[l].GetPointer());
        // Skipped before its coedges are read, so one without an edge does not reach NonNull
        // below.
        if (loop.IsSingular()) {
            continue;
        }
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            const RkEdge& edge = NonNull(NonNull(loop.CoEdges().data[c].GetPointer()).Edge().GetPointer());
            for (const RkVertex* vertex : {edge.StartVertex().GetPointer(), edge.EndVertex().GetPointer()}) {
                // An edge may lack either vertex; the other one still counts.
                if (vertex == nullptr) {
                    continue;
                }
                const double own = vertex->Tolerance();
                if (own > 0.0 && own > tolerance) {
                    tolerance = own;
                }
            }
        }
    }
    return tolerance;
}

// True when each edge of a torus with two loops, or of a sphere with one, is used by exactly two
// coedges. Such loops cut nothing off the surface, so the caller tessellates its domain and
// ignores them.
bool IsSeamOnlyFace(const RkFace& face) {
    const RkgSurface* const surface = face.Surface().GetPointer();
    const std::uint32_t loopCount = face.Loops().size;
    if (surface == nullptr || !((surface->IsOfType(RkgTypeTorus) && loopCount == 2) ||
                                (surface->IsOfType(RkgTypeSphere) && loopCount == 1))) {
        return false;
    }
    RkgArray<const RkEdge*> edges;
    EachCoEdgeEdge(face, [&edges](const RkEdge* edge) { edges.Append(edge); });
    // std::less orders unrelated pointers consistently, which a plain < does not promise. The
    // order itself has no meaning; it only brings equal edges together.
    const std::less<const RkEdge*> before;
    std::sort(edges.data, edges.data + edges.size, before);
    // Every run of equal edges holds exactly two: [a, a, a, b] has one edge
    // used thrice and one once, no seam pair.
    for (std::uint32_t i = 0; i < edges.size; i += 2) {
        // [a, a, b, b] passes in two steps, while [a, a, b] fails at i = 2, where no partner is
        // left. The null test comes first because two missing edges would otherwise pass as a
        // pair. With no edges at all the loop does not run and the answer is true.
        if (edges.data[i] == nullptr || i + 1 >= edges.size || edges.data[i + 1] != edges.data[i] ||
            (i + 2 < edges.size && edges.data[i + 2] == edges.data[i])) {
            return false;
        }
    }
    return true;
}

std::int32_t TessellateFaceByStripes(RkFace& face, RkTopoContext& context, RkShell& shell,
                                     std::int32_t indexInShell, std::int32_t faceIndex, RkPoolOfPoints* pool,
                                     RkGraphicParameters& parameters, std::uint8_t /*flag*/,
                                     RkgCountedPtr<RkArrayOfTessData>& result, RkBrepData& data) {
    // Two different indices: faceIndex picks the slot in the result, indexInShell the orientation
    // in the shell. Both are checked before anything is read through them.
    if (result.IsNull() || faceIndex < 0 || static_cast<std::uint32_t>(faceIndex) >= result->Items.size ||
        indexInShell < 0 || static_cast<std::uint32_t>(indexInShell) >= shell.FaceOrientations().size) {
        return -1;
    }
    // Holds the pool made here until the method returns; pool itself is a plain pointer and keeps
    // nothing alive.
    RkgCountedPtr<RkPoolOfPoints> ownPool;
    if (pool == nullptr) {
        ownPool = new RkNormalizedPoolOfPoints;
        pool = ownPool.GetPointer();
    }
    if (face.Surface().IsNull()) {
        return -1;
    }
    // Any non-zero orientation byte becomes 1.
    const std::uint8_t orientation = shell.FaceOrientations().data[indexInShell] != 0 ? 1 : 0;
    const std::uint32_t loopCount = face.Loops().size;
    if (loopCount == 0 || IsSeamOnlyFace(face)) {
        return TessellateOnDomain(face, context, orientation, faceIndex, *pool, !ownPool.IsNull(), parameters,
                                  *result);
    }
    RkgCountedPtr<RkSolidFaceTessData> tessData;
    std::int32_t status = 0;
    if (!context.IsBehaviourBit0Set()) {
        status = TessellateThroughClosedFaceDriver(face, context, shell, faceIndex, *pool, parameters, tessData, data);
    } else {
        status = BuildFaceLoopStripes(face, context, &shell, static_cast<std::uint32_t>(faceIndex), *pool,
                                      parameters, tessData, data);
        if (status != 0) {
            // The closed-face driver's route has already done this for itself, so only this branch
            // needs it.
            RemoveEdgeRecords(face, parameters);
        } else {
            tessData->outerLoopIndex = static_cast<std::uint16_t>(face.GetOuterLoopIndex());
        }
    }
    // The slot has not been written at this point. RkBrepData::GetTessellation empties it when it
    // sees the failure.
    if (status != 0) {
        return status;
    }
    // A status of 0 without face data counts as a failure, since Complete needs an object to fill.
    if (tessData.IsNull()) {
        return -1;
    }
    Complete(face, context, orientation, faceIndex, *tessData, *result);
    // Trimmed only after Complete, which still adds the singular loops' stripes.
    if (!ownPool.IsNull()) {
        ShrinkPool(*pool);
    }
    return 0;
}
